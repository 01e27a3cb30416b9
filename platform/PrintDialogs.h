// The class library's print and printer set-up dialogs over Qt's print dialog, both working on
// a printer object (Printer() unless another is given): what the user chooses there (device,
// copies, collation, order, pages, sheet, orientation) is what the next job of that printer
// uses, the orientation through its Orientation. Pages count from 1.
#pragma once

class QWidget;
class TPrinter;

// Option bits, in the class library's numbers.
constexpr int poPageNums = 0x2;
constexpr int poWarning = 0x80;

enum TPrintRange { prAllPages = 0, prPageNums = 2 };

class TPrintDialog {
public:
    int Options = 0;
    // Which pages the dialog opens at, and which the user chose.
    TPrintRange PrintRange = prAllPages;
    int FromPage = 0;
    int ToPage = 0;
    int MinPage = 0;
    int MaxPage = 0;
    int Copies = 1;
    // The sheet the dialog opens at, as it lies, in tenths of a millimetre; 0 keeps the
    // printer's. A queue that has no such sheet offers its own default one. A confirmed dialog
    // leaves here the sheet chosen.
    int SheetWidthDmm = 0;
    int SheetHeightDmm = 0;
    // Printer() when null.
    TPrinter* Target = nullptr;

    // Opens at the copies given, with the collation and page order of a fresh printer of the
    // queue and none of the queue options an earlier dialog chose. True when confirmed; the
    // range and the copies then hold the user's choice. Without poPageNums the whole document
    // is printed and no range is offered.
    bool Execute(QWidget* parent = nullptr);
};

class TPrinterSetupDialog {
public:
    // As TPrintDialog's.
    int SheetWidthDmm = 0;
    int SheetHeightDmm = 0;
    TPrinter* Target = nullptr;

    bool Execute(QWidget* parent = nullptr);
};
