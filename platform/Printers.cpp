#include "Printers.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>
#include <QTemporaryFile>

#include <cerrno>
#include <dlfcn.h>
#include <vector>

namespace {

// The print system's client library, the one Qt's printer support itself loads. Qt hands a
// printer's job to it without looking at the answer, so a job the queue refused would be lost
// without a word: the jobs are handed over here instead, where the answer is read.
struct CupsOption {
    char* name;
    char* value;
};
struct CupsLibrary {
    int (*printFile)(const char*, const char*, const char*, int, CupsOption*) = nullptr;
    const char* (*lastErrorString)() = nullptr;
    bool Loaded() const { return printFile && lastErrorString; }
};

const CupsLibrary& Cups()
{
    static const CupsLibrary cups = [] {
        CupsLibrary library;
        void* handle = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return library;
        library.printFile = reinterpret_cast<decltype(library.printFile)>(::dlsym(handle, "cupsPrintFile"));
        library.lastErrorString =
            reinterpret_cast<decltype(library.lastErrorString)>(::dlsym(handle, "cupsLastErrorString"));
        return library;
    }();
    return cups;
}

// Qt's key for the options its print dialog gathers for the queue (pages per sheet, banners,
// the printer's own settings); private to Qt, but fixed since Qt 5.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

} // namespace

TPrinter::TPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

TPrinter::~TPrinter()
{
    if (painter_.isActive()) Abort();
}

AnsiString TPrinter::PrinterName() const
{
    const QString file = spool_ ? QString() : printer_->outputFileName();
    return file.isEmpty() ? printer_->printerName() : file;
}

bool TPrinter::BeginDoc()
{
    if (painter_.isActive()) return false;
    submitError_.clear();
    writeError_ = 0;
    printer_->setDocName(Title);
    printer_->setPageOrientation(Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QString file = printer_->outputFileName();
    if (!file.isEmpty()) {
        // Tried first, so a folder that is gone gives its cause rather than a painter's warning.
        errno = 0;
        QFile probe(file);
        if (!probe.open(QIODevice::WriteOnly)) {
            writeError_ = errno != 0 ? errno : EIO;
            return false;
        }
    } else if (printer_->outputFormat() == QPrinter::NativeFormat && Cups().Loaded()) {
        // No ".pdf" in the name: that would turn the printer into a PDF file printer.
        spool_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/mibo-stampa-XXXXXX"));
        if (!spool_->open()) {
            writeError_ = EIO;
            spool_.reset();
            return false;
        }
        printer_->setOutputFileName(spool_->fileName());
    }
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
    if (!spool_) return ended;
    const bool submitted = ended && Submit();
    DropSpool();
    return submitted;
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
    if (!spool_) return;
    printer_->setOutputFileName(QString());
    spool_.reset();
}

// The options Qt itself passes with a job, so the queue prints the same as through Qt.
bool TPrinter::Submit()
{
    std::vector<std::pair<QByteArray, QByteArray>> options;
    const QPageLayout layout = printer_->pageLayout();
    options.emplace_back("media", layout.pageSize().key().toLocal8Bit());
    const int copies = printer_->copyCount();
    if (copies > 1) {
        options.emplace_back("copies", QByteArray::number(copies));
        if (printer_->collateCopies()) options.emplace_back("Collate", "True");
    }
    switch (printer_->duplex()) {
    case QPrinter::DuplexNone: options.emplace_back("sides", "one-sided"); break;
    case QPrinter::DuplexAuto:
        options.emplace_back("sides", layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge"
                                                                                     : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide: options.emplace_back("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: options.emplace_back("sides", "two-sided-short-edge"); break;
    }
    if (layout.orientation() == QPageLayout::Landscape) options.emplace_back("landscape", "");
    const QStringList chosen = printer_->printEngine()->property(kCupsOptions).toStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        options.emplace_back(chosen[i].toLocal8Bit(), chosen[i + 1].toLocal8Bit());

    std::vector<CupsOption> list;
    for (auto& [name, value] : options) list.push_back({name.data(), value.data()});
    // A printer's instance ("Ufficio/bozza") is known to the queue by the printer's own name.
    const QByteArray queue = printer_->printerName().section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const QByteArray file = QFile::encodeName(spool_->fileName());
    const int job = Cups().printFile(queue.constData(), file.constData(), Title.toUtf8().constData(),
                                     static_cast<int>(list.size()), list.empty() ? nullptr : list.data());
    if (job > 0) return true;
    const char* reason = Cups().lastErrorString();
    submitError_ = reason && *reason ? QString::fromLocal8Bit(reason)
                                     : QStringLiteral("La coda di stampa non ha accettato il lavoro.");
    return false;
}

TPrinter* Printer()
{
    static TPrinter printer;
    return &printer;
}
