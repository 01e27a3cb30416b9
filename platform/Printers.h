// The class library's printer object over QPrinter: one print job between BeginDoc and EndDoc,
// drawn through Canvas, a new sheet at each NewPage. Printer() is the printer a print dialog
// last chose; the job goes to the system's default printer until one is chosen. A job the
// printer's queue refuses, or a file that cannot be written, makes EndDoc or BeginDoc false and
// leaves the reason behind.
#pragma once

#include "Graphics.h"

#include <QPainter>

#include <memory>

class QPrinter;
class QTemporaryFile;

// The calls of the print system's client library a queue's job goes through, laid out as that
// library has them. The installed library's are used unless a test hands its own.
struct PrintOption {
    char* name;
    char* value;
};
struct PrintDestination {
    char* name;
    char* instance;
    int isDefault;
    int optionCount;
    PrintOption* options;
};
struct PrintSystem {
    // The job id, or 0 when the queue did not take the job.
    int (*printFile)(const char* queue, const char* file, const char* title, int optionCount,
                     PrintOption* options) = nullptr;
    // The status code of the last request and its text.
    int (*lastError)() = nullptr;
    const char* (*lastErrorString)() = nullptr;
    // The queues the service knows (the first argument is the connection, null for the default).
    // May be null: a refusal whose code does not tell is then said as it is.
    int (*getDests)(void* connection, PrintDestination** destinations) = nullptr;
    void (*freeDests)(int count, PrintDestination* destinations) = nullptr;
};
// Null puts the installed library back.
void UsePrintSystem(const PrintSystem* system);

enum TPrinterOrientation { poPortrait = 0, poLandscape };

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    TPrinterOrientation Orientation = poPortrait;
    AnsiString Title;

    // False, and no job, when the device cannot be opened.
    bool BeginDoc();
    bool NewPage();
    bool EndDoc();
    // Ends the job without printing what was drawn.
    void Abort();
    bool Printing() const { return painter_.isActive(); }
    // Where the job goes: the printer's name, or the file when it prints to one.
    AnsiString PrinterName() const;
    // Why the last job failed when the queue did not take it, said by what the print system's
    // answer means; empty otherwise.
    AnsiString SubmitError() const { return submitError_; }
    // An errno value when the file printed to, or the spool of a queue's job, could not be
    // written; 0 otherwise.
    int WriteError() const { return writeError_; }
    // The folder of the spool that could not be written, for a queue's job; empty otherwise.
    AnsiString SpoolFolder() const { return spoolFolder_; }
    // Null outside a job.
    TCanvas* Canvas() const { return canvas_.get(); }
    // Made anew after a job whose writes failed: not to be kept across jobs.
    QPrinter* Device() const { return printer_.get(); }

private:
    bool Submit();
    // What the queue's refusal means, asking the service again when its code does not say.
    AnsiString RefusalCause(const QByteArray& queue, int status, const char* text) const;
    void DropSpool();
    void Renew();
    // Whether the spool holds a whole document; when not, writeError_ says why.
    bool SpoolComplete();
    // The spool's document written over the file asked for, or the file left as it was.
    bool Deliver();

    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    std::unique_ptr<TCanvas> canvas_;
    // The job of a printer queue, written here and handed to the queue by EndDoc.
    std::unique_ptr<QTemporaryFile> spool_;
    // The file a job to a file goes to once whole; empty for a queue.
    QString target_;
    AnsiString submitError_;
    int writeError_ = 0;
    AnsiString spoolFolder_;
};

TPrinter* Printer();
