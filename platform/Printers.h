// The class library's printer object over QPrinter: one print job between BeginDoc and EndDoc,
// drawn through Canvas, a new sheet at each NewPage. Printer() is the printer a print dialog
// last chose; the job goes to the system's default printer until one is chosen.
#pragma once

#include "Graphics.h"

#include <QPainter>

#include <memory>

class QPrinter;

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
    // Null outside a job.
    TCanvas* Canvas() const { return canvas_.get(); }
    QPrinter* Device() const { return printer_.get(); }

private:
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    std::unique_ptr<TCanvas> canvas_;
};

TPrinter* Printer();
