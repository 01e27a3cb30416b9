// The class library's printer object over QPrinter: one print job between BeginDoc and EndDoc,
// drawn through Canvas, a new sheet at each NewPage. Printer() is the printer a print dialog
// last chose; the job goes to the system's default printer until one is chosen. A job the
// printer's queue refuses, or a file that cannot be written, makes EndDoc or BeginDoc false and
// leaves the reason behind. A file printed to is written as OutputFile writes it.
#pragma once

#include "Graphics.h"

#include <QPainter>

#include <memory>
#include <vector>

class QPrinter;

namespace quilbase {
class JobTemporary;
class OutputFile;
} // namespace quilbase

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
    // The pages first to last (from 1) in the order the job's sheets take them. A queue makes
    // the copies and the order from the job's options; a file has them drawn: copy after copy
    // when collated, else each page's copies together, and last page first when asked.
    std::vector<int> PageSequence(int first, int last) const;
    // Back to what a print dialog opens at: one copy, the collation and page order a fresh
    // printer of the same queue has, and none of the queue's own options an earlier dialog chose.
    void ResetJobOptions();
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
    // True when the file printed to, written in place, may have been left cut by a failed write.
    bool TargetCut() const { return targetCut_; }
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
    // Where the job is being drawn.
    QString SpoolName() const;
    // Whether the spool holds a whole document; when not, writeError_ says why.
    bool SpoolComplete();
    // The spool's document written over the file asked for, or the file left as it was.
    bool Deliver();

    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    std::unique_ptr<TCanvas> canvas_;
    // The job of a printer queue, written here and handed to the queue by EndDoc.
    std::unique_ptr<quilbase::JobTemporary> spool_;
    // A job to a file, written here and made the file's content by EndDoc.
    std::unique_ptr<quilbase::OutputFile> output_;
    // The file a job to a file goes to once whole; empty for a queue.
    QString target_;
    AnsiString submitError_;
    int writeError_ = 0;
    AnsiString spoolFolder_;
    bool targetCut_ = false;
};

TPrinter* Printer();
