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
    // Why the last job failed: the print system's own words when the queue did not take it;
    // empty otherwise.
    AnsiString SubmitError() const { return submitError_; }
    // An errno value when the file printed to could not be written; 0 otherwise.
    int WriteError() const { return writeError_; }
    // Null outside a job.
    TCanvas* Canvas() const { return canvas_.get(); }
    QPrinter* Device() const { return printer_.get(); }

private:
    bool Submit();
    void DropSpool();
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
};

TPrinter* Printer();
