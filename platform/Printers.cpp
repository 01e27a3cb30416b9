#include "Printers.h"

#include "OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <type_traits>
#include <vector>

namespace {

// The print system's client library, the one Qt's printer support itself loads. Qt hands a
// printer's job to it without looking at the answer, so a job the queue refused would be lost
// without a word: the jobs are handed over here instead, where the answer is read.
PrintSystem LoadInstalled()
{
    PrintSystem calls;
    void* handle = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return calls;
    const auto take = [handle](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(handle, name));
    };
    take(calls.printFile, "cupsPrintFile");
    take(calls.lastError, "cupsLastError");
    take(calls.lastErrorString, "cupsLastErrorString");
    take(calls.getDests, "cupsGetDests2");
    take(calls.freeDests, "cupsFreeDests");
    return calls;
}

const PrintSystem* replaced = nullptr;

const PrintSystem& Calls()
{
    static const PrintSystem installed = LoadInstalled();
    return replaced ? *replaced : installed;
}

// The session's temporary folder as named: Qt's own answer is empty for a folder that is gone.
QString TemporaryFolder()
{
    const QString named = qEnvironmentVariable("TMPDIR");
    return named.isEmpty() ? QStringLiteral("/tmp") : QDir::cleanPath(named);
}

bool Loaded(const PrintSystem& calls) { return calls.printFile && calls.lastError && calls.lastErrorString; }

// The print system's status codes a user can act on.
constexpr int kNotFound = 0x0406, kGone = 0x0407;
constexpr int kInternalError = 0x0500, kServiceUnreachable = 0x0502;
constexpr int kNotAcceptingJobs = 0x0506, kDeactivated = 0x0507;

// Qt's key for the options its print dialog gathers for the queue (pages per sheet, banners,
// the printer's own settings); private to Qt, but fixed since Qt 5.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

} // namespace

void UsePrintSystem(const PrintSystem* system) { replaced = system; }

TPrinter::TPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

TPrinter::~TPrinter()
{
    if (painter_.isActive()) Abort();
}

AnsiString TPrinter::PrinterName() const
{
    const QString file = spool_ || output_ ? QString() : printer_->outputFileName();
    return file.isEmpty() ? printer_->printerName() : file;
}

QString TPrinter::SpoolName() const
{
    return QFile::decodeName(spool_ ? spool_->Name().c_str() : output_ ? output_->TemporaryName().c_str() : "");
}

bool TPrinter::BeginDoc()
{
    if (painter_.isActive()) return false;
    submitError_.clear();
    writeError_ = 0;
    spoolFolder_.clear();
    targetCut_ = false;
    printer_->setDocName(Title);
    printer_->setPageOrientation(Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QString file = printer_->outputFileName();
    const bool queue = file.isEmpty() && printer_->outputFormat() == QPrinter::NativeFormat && Loaded(Calls());
    if (queue) {
        // The document is drawn into a spool of its own and goes to the queue only once whole.
        const QString folder = TemporaryFolder();
        const std::string name = QFile::encodeName(folder).toStdString();
        quilbase::RemoveJobLeftovers(name);
        spool_ = std::make_unique<quilbase::JobTemporary>(name);
        if (!spool_->IsOpen()) {
            writeError_ = spool_->Error();
            spoolFolder_ = folder;
            spool_.reset();
            return false;
        }
    } else if (!file.isEmpty()) {
        // Drawn apart and made the file's content once whole: a failed or stopped job leaves an
        // older file as it was, and a file that may not be written is refused here.
        output_ = std::make_unique<quilbase::OutputFile>(QFile::encodeName(file).constData());
        if (!output_->IsOpen()) {
            writeError_ = output_->Error();
            output_.reset();
            return false;
        }
        target_ = file;
    }
    // No ".pdf" in the spool's name: that would turn the printer into a PDF file printer.
    if (spool_ || output_) printer_->setOutputFileName(SpoolName());
    if (!painter_.begin(printer_.get())) {
        DropSpool();
        return false;
    }
    canvas_ = std::make_unique<TCanvas>(&painter_);
    return true;
}

bool TPrinter::NewPage() { return painter_.isActive() && printer_->newPage(); }

bool TPrinter::EndDoc()
{
    canvas_.reset();
    if (!painter_.isActive()) return false;
    const bool ended = painter_.end();
    if (!spool_ && !output_) return ended;
    const bool whole = ended && SpoolComplete();
    if (!whole && spool_) spoolFolder_ = QFileInfo(SpoolName()).absolutePath();
    bool done = whole;
    if (done) done = spool_ ? Submit() : Deliver();
    DropSpool();
    if (!whole) Renew();
    return done;
}

std::vector<int> TPrinter::PageSequence(int first, int last) const
{
    std::vector<int> pages;
    for (int page = first; page <= last; ++page) pages.push_back(page);
    // During a job the printer's file name is the spool's.
    const bool queue = spool_ || (!output_ && printer_->outputFormat() == QPrinter::NativeFormat &&
                                  printer_->outputFileName().isEmpty());
    if (queue) return pages;
    if (printer_->pageOrder() == QPrinter::LastPageFirst) std::reverse(pages.begin(), pages.end());
    const int copies = std::max(1, printer_->copyCount());
    std::vector<int> sheets;
    if (printer_->collateCopies()) {
        for (int copy = 0; copy < copies; ++copy) sheets.insert(sheets.end(), pages.begin(), pages.end());
    } else {
        for (const int page : pages) sheets.insert(sheets.end(), static_cast<size_t>(copies), page);
    }
    return sheets;
}

void TPrinter::ResetJobOptions()
{
    if (painter_.isActive()) return;
    QPrinter fresh(QPrinter::HighResolution);
    fresh.setOutputFormat(printer_->outputFormat());
    if (printer_->outputFormat() == QPrinter::NativeFormat) fresh.setPrinterName(printer_->printerName());
    printer_->setCopyCount(1);
    printer_->setCollateCopies(fresh.collateCopies());
    printer_->setPageOrder(fresh.pageOrder());
    printer_->printEngine()->setProperty(kCupsOptions, QStringList());
}

void TPrinter::Renew()
{
    // The PDF engine keeps a failed write's state for the rest of its life, so every later job
    // would come out empty: the printer is made again with the settings it had.
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& old = *printer_;
    fresh->setOutputFormat(old.outputFormat());
    if (old.outputFormat() == QPrinter::NativeFormat) fresh->setPrinterName(old.printerName());
    fresh->setOutputFileName(old.outputFileName());
    fresh->setPageLayout(old.pageLayout());
    fresh->setCopyCount(old.copyCount());
    fresh->setCollateCopies(old.collateCopies());
    fresh->setDuplex(old.duplex());
    fresh->setColorMode(old.colorMode());
    fresh->setFullPage(old.fullPage());
    fresh->setPageOrder(old.pageOrder());
    fresh->setDocName(old.docName());
    fresh->setCreator(old.creator());
    fresh->printEngine()->setProperty(kCupsOptions, old.printEngine()->property(kCupsOptions));
    printer_ = std::move(fresh);
}

bool TPrinter::SpoolComplete()
{
    // The engine answers success whatever its writes did: a document cut short lacks its end.
    QFile spool(SpoolName());
    if (spool.open(QIODevice::ReadOnly) && spool.size() > 0) {
        spool.seek(std::max<qint64>(0, spool.size() - 64));
        if (spool.readAll().contains("%%EOF")) return true;
    }
    spool.close();
    // What refuses the missing bytes is what the engine met.
    errno = 0;
    const QByteArray name = QFile::encodeName(SpoolName());
    if (std::FILE* probe = std::fopen(name.constData(), "ab")) {
        const bool taken = std::fputc('\n', probe) != EOF && std::fflush(probe) == 0;
        const int error = errno;
        std::fclose(probe);
        writeError_ = taken || error == 0 ? EIO : error;
    } else {
        writeError_ = errno != 0 ? errno : EIO;
    }
    return false;
}

bool TPrinter::Deliver()
{
    if (output_->Commit()) return true;
    writeError_ = output_->Error() != 0 ? output_->Error() : EIO;
    targetCut_ = output_->TargetCut();
    return false;
}

void TPrinter::Abort()
{
    canvas_.reset();
    if (painter_.isActive()) {
        printer_->abort();
        painter_.end();
    }
    DropSpool();
}

void TPrinter::DropSpool()
{
    if (!spool_ && !output_) return;
    printer_->setOutputFileName(target_);
    target_.clear();
    spool_.reset();
    output_.reset();
}

// The options Qt itself passes with a job, so the queue prints the same as through Qt, and what
// else the dialog offered: the collation, the page order and the sheet's orientation, each said
// whichever way it was chosen.
bool TPrinter::Submit()
{
    std::vector<std::pair<QByteArray, QByteArray>> options;
    const QPageLayout layout = printer_->pageLayout();
    options.emplace_back("media", layout.pageSize().key().toLocal8Bit());
    const int copies = printer_->copyCount();
    if (copies > 1) options.emplace_back("copies", QByteArray::number(copies));
    const bool collate = printer_->collateCopies();
    options.emplace_back("multiple-document-handling",
                         collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies");
    options.emplace_back("Collate", collate ? "True" : "False");
    options.emplace_back("outputorder", printer_->pageOrder() == QPrinter::LastPageFirst ? "reverse" : "normal");
    switch (printer_->duplex()) {
    case QPrinter::DuplexNone: options.emplace_back("sides", "one-sided"); break;
    case QPrinter::DuplexAuto:
        options.emplace_back("sides", layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge"
                                                                                     : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide: options.emplace_back("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: options.emplace_back("sides", "two-sided-short-edge"); break;
    }
    // The pages are drawn as they lie: 3 is portrait, 4 landscape.
    options.emplace_back("orientation-requested", layout.orientation() == QPageLayout::Landscape ? "4" : "3");
    const QStringList chosen = printer_->printEngine()->property(kCupsOptions).toStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        options.emplace_back(chosen[i].toLocal8Bit(), chosen[i + 1].toLocal8Bit());

    std::vector<PrintOption> list;
    for (auto& [name, value] : options) list.push_back({name.data(), value.data()});
    // A printer's instance ("Ufficio/bozza") is known to the queue by the printer's own name.
    const QByteArray queue = printer_->printerName().section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const QByteArray file = QFile::encodeName(SpoolName());
    const PrintSystem& calls = Calls();
    const int job = calls.printFile(queue.constData(), file.constData(), Title.toUtf8().constData(),
                                    static_cast<int>(list.size()), list.empty() ? nullptr : list.data());
    if (job > 0) return true;
    submitError_ = RefusalCause(queue, calls.lastError(), calls.lastErrorString());
    return false;
}

AnsiString TPrinter::RefusalCause(const QByteArray& queue, int status, const char* text) const
{
    const PrintSystem& calls = Calls();
    // The client library answers a missing queue and a service it cannot reach alike; the
    // service's list of queues tells them apart.
    if (status == kInternalError && calls.getDests && calls.freeDests) {
        PrintDestination* destinations = nullptr;
        const int count = calls.getDests(nullptr, &destinations);
        const int listed = calls.lastError();
        bool known = false;
        for (int i = 0; i < count; ++i) known = known || queue == destinations[i].name;
        if (destinations) calls.freeDests(count, destinations);
        if (count == 0 && listed == kServiceUnreachable) status = kServiceUnreachable;
        else if (!known) status = kNotFound;
    }
    if (status == kNotAcceptingJobs || status == kDeactivated) return QStringLiteral("La stampante non accetta lavori.");
    if (status == kNotFound || status == kGone) return QStringLiteral("La stampante non esiste.");
    if (status == kServiceUnreachable) return QStringLiteral("La stampante o il servizio di stampa non è raggiungibile.");
    AnsiString cause = QStringLiteral("La coda di stampa non ha accettato il lavoro.");
    if (text && *text) cause += QStringLiteral(" (") + QString::fromLocal8Bit(text) + QStringLiteral(")");
    return cause;
}

TPrinter* Printer()
{
    static TPrinter printer;
    return &printer;
}
