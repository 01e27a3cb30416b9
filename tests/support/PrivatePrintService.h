// A print service of the test's own: the system's print daemon started on a folder of its own
// with one queue, "Ufficio", that takes its jobs as they come and lists no sheets, and any
// queues of named sheets asked for, which take PDF documents as they are. The service keeps
// each job's document; the program's printer support and the test reach it, and only it,
// through its socket; it stops with the object.
#pragma once

#include "Patience.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

class PrivatePrintService {
public:
    static constexpr const char* kQueue = "Ufficio";

    // A queue that offers the sheets named ("A3", "A4", "A5", "Letter"), the first its default.
    struct SheetQueue {
        std::string name;
        std::vector<std::string> sheets;
    };

    explicit PrivatePrintService(const std::vector<SheetQueue>& more = {})
    {
        // A socket's path has room for about a hundred bytes: a short folder of its own.
        folder_ = std::filesystem::path("/tmp") / ("mibo-cups-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        for (const char* sub : {"spool", "tmp", "cache", "state", "ppd"})
            std::filesystem::create_directories(folder_ / sub);
        socket_ = (folder_ / "cups.sock").string();
        Write("cupsd.conf", "Listen " + socket_ +
                                "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                "PreserveJobFiles Yes\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        const std::string root = folder_.string();
        Write("cups-files.conf", "ServerRoot " + root + "\nRequestRoot " + root + "/spool\nTempDir " + root +
                                     "/tmp\nCacheDir " + root + "/cache\nStateDir " + root + "/state\nErrorLog " +
                                     root + "/error_log\nAccessLog " + root + "/access_log\nPageLog " + root +
                                     "/page_log\nFileDevice Yes\nSandboxing Relaxed\n");
        std::string printers = std::string("<DefaultPrinter ") + kQueue + ">\nInfo " + kQueue +
                               "\nState Idle\nAccepting Yes\nDeviceURI file://" + root + "/uscita.prn\n"
                               "</DefaultPrinter>\n";
        for (const SheetQueue& queue : more) {
            printers += "<Printer " + queue.name + ">\nInfo " + queue.name + "\nState Idle\nAccepting Yes\nDeviceURI file://" +
                        root + "/" + queue.name + ".prn\n</Printer>\n";
            Write(("ppd/" + queue.name + ".ppd").c_str(), Ppd(queue));
        }
        Write("printers.conf", printers);
        ::setenv("CUPS_SERVER", socket_.c_str(), 1);
        cupsSetServer(socket_.c_str());
        Start();
    }
    ~PrivatePrintService()
    {
        Stop();
        cupsSetServer(nullptr);
        ::unsetenv("CUPS_SERVER");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    PrivatePrintService(const PrivatePrintService&) = delete;
    PrivatePrintService& operator=(const PrivatePrintService&) = delete;

    bool Running() const { return running_; }

    // Starts the daemon again after Stop, with the queues it kept.
    void Start()
    {
        const std::string root = folder_.string();
        daemon_.setProcessChannelMode(QProcess::MergedChannels);
        daemon_.start(QStringLiteral("/usr/sbin/cupsd"),
                      {QStringLiteral("-f"), QStringLiteral("-c"), QString::fromStdString(root + "/cupsd.conf"),
                       QStringLiteral("-s"), QString::fromStdString(root + "/cups-files.conf")});
        if (!daemon_.waitForStarted(kEventPatienceMs)) {
            ADD_FAILURE() << "the print daemon /usr/sbin/cupsd does not start (is the cups-daemon package installed?)";
            return;
        }
        running_ = QTest::qWaitFor([this] { return Queues() > 0; }, kEventPatienceMs);
        if (!running_) ADD_FAILURE() << "the print daemon lists no queue: " << daemon_.readAll().toStdString();
    }

    void Stop()
    {
        running_ = false;
        if (daemon_.state() == QProcess::NotRunning) return;
        daemon_.terminate();
        if (!daemon_.waitForFinished(kEventPatienceMs)) daemon_.kill();
        daemon_.waitForFinished(kEventPatienceMs);
    }

    // The jobs the service took for the queue (null: for any queue), as the print system numbers
    // them, the last last.
    std::vector<int> Jobs(const char* queue = kQueue) const
    {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
        std::vector<int> ids;
        for (int i = 0; i < count; ++i) ids.push_back(jobs[i].id);
        cupsFreeJobs(count, jobs);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The copies a job asked for; 0 when the service does not know the job.
    int Copies(int job) const
    {
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
        ipp_t* answer = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
        ipp_attribute_t* copies = ippFindAttribute(answer, "copies", IPP_TAG_INTEGER);
        // A job that asked for no count prints one.
        const int count = copies ? ippGetInteger(copies, 0) : answer && Known(answer) ? 1 : 0;
        ippDelete(answer);
        return count;
    }

    // A job attribute as the service gives it ("landscape", "A4", "reverse"); empty when the job
    // has none.
    std::string JobAttribute(int job, const char* name) const
    {
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
        ipp_t* answer = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
        std::string value;
        if (ipp_attribute_t* attribute = ippFindAttribute(answer, name, IPP_TAG_ZERO)) {
            char text[1024];
            ippAttributeString(attribute, text, sizeof text);
            value = text;
        }
        ippDelete(answer);
        return value;
    }
    // The document of a job as the queue took it.
    std::filesystem::path Document(int job) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "d%05d-001", job);
        return folder_ / "spool" / name;
    }

private:
    static std::string Ppd(const SheetQueue& queue)
    {
        struct Sheet {
            const char* name;
            const char* text;
            int width, height;
        };
        static const Sheet known[] = {{"A3", "A3", 842, 1191}, {"A4", "A4", 595, 842}, {"A5", "A5", 420, 595},
                                      {"Letter", "US Letter", 612, 792}};
        std::string sizes, regions, areas, dimensions;
        for (const std::string& name : queue.sheets)
            for (const Sheet& sheet : known) {
                if (name != sheet.name) continue;
                const std::string entry = std::string(sheet.name) + "/" + sheet.text + ": ";
                const std::string measures = std::to_string(sheet.width) + " " + std::to_string(sheet.height);
                sizes += "*PageSize " + entry + "\"<</PageSize[" + measures + "]>>setpagedevice\"\n";
                regions += "*PageRegion " + entry + "\"<</PageSize[" + measures + "]>>setpagedevice\"\n";
                areas += "*ImageableArea " + entry + "\"0 0 " + measures + "\"\n";
                dimensions += "*PaperDimension " + entry + "\"" + measures + "\"\n";
            }
        const std::string first = queue.sheets.empty() ? "A4" : queue.sheets.front();
        return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
               "*LanguageEncoding: ISOLatin1\n*PCFileName: \"PROVA.PPD\"\n*Manufacturer: \"Prova\"\n"
               "*Product: \"(" + queue.name + ")\"\n*ModelName: \"" + queue.name + "\"\n*ShortNickName: \"" +
               queue.name + "\"\n*NickName: \"" + queue.name + "\"\n*PSVersion: \"(3010.000) 0\"\n"
               "*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: RGB\n*FileSystem: False\n"
               "*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
               "*cupsFilter: \"application/pdf 0 -\"\n"
               "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
               "*DefaultPageSize: " + first + "\n" + sizes + "*CloseUI: *PageSize\n"
               "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n"
               "*DefaultPageRegion: " + first + "\n" + regions + "*CloseUI: *PageRegion\n"
               "*DefaultImageableArea: " + first + "\n" + areas +
               "*DefaultPaperDimension: " + first + "\n" + dimensions;
    }

    static bool Known(ipp_t* answer) { return ippGetStatusCode(answer) < IPP_STATUS_REDIRECTION_OTHER_SITE; }

    int Queues() const
    {
        cups_dest_t* destinations = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinations);
        cupsFreeDests(count, destinations);
        return count;
    }
    void Write(const char* name, const std::string& text) const { std::ofstream(folder_ / name) << text; }

    std::filesystem::path folder_;
    std::string socket_;
    QProcess daemon_;
    bool running_ = false;
};
