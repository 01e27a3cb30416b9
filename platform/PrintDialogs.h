// The class library's print and printer set-up dialogs over Qt's print dialog, both working on
// the printer object of Printer(): what the user chooses there (device, copies, sheet,
// orientation) is what the next print job uses, the orientation through Printer()->Orientation.
// Pages count from 1.
#pragma once

class QWidget;

// Option bits, in the class library's numbers.
constexpr int poPageNums = 0x2;
constexpr int poWarning = 0x80;

class TPrintDialog {
public:
    int Options = 0;
    int FromPage = 0;
    int ToPage = 0;
    int MinPage = 0;
    int MaxPage = 0;
    int Copies = 1;

    // True when confirmed; the range and the copies then hold the user's choice. Without
    // poPageNums the whole document is printed and no range is offered.
    bool Execute(QWidget* parent = nullptr);
};

class TPrinterSetupDialog {
public:
    bool Execute(QWidget* parent = nullptr);
};
