// A print service of the test's own: the system's print daemon started on a folder of its own
// with one queue, "Ufficio", that writes its jobs to a file. The program's printer support and
// the test reach it, and only it, through its socket; it stops with the object.
#pragma once

#include "Patience.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

class PrivatePrintService {
public:
    static constexpr const char* kQueue = "Ufficio";

    PrivatePrintService()
    {
        // A socket's path has room for about a hundred bytes: a short folder of its own.
        folder_ = std::filesystem::path("/tmp") / ("mibo-cups-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        for (const char* sub : {"spool", "tmp", "cache", "state", "ppd"})
            std::filesystem::create_directories(folder_ / sub);
        socket_ = (folder_ / "cups.sock").string();
        Write("cupsd.conf", "Listen " + socket_ +
                                "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        const std::string root = folder_.string();
        Write("cups-files.conf", "ServerRoot " + root + "\nRequestRoot " + root + "/spool\nTempDir " + root +
                                     "/tmp\nCacheDir " + root + "/cache\nStateDir " + root + "/state\nErrorLog " +
                                     root + "/error_log\nAccessLog " + root + "/access_log\nPageLog " + root +
                                     "/page_log\nFileDevice Yes\nSandboxing Relaxed\n");
        Write("printers.conf", std::string("<DefaultPrinter ") + kQueue + ">\nInfo " + kQueue +
                                   "\nState Idle\nAccepting Yes\nDeviceURI file://" + root + "/uscita.prn\n"
                                   "</DefaultPrinter>\n");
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

    // The jobs the service took, as the print system numbers them, the last last.
    std::vector<int> Jobs() const
    {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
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

private:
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
