#include "PrintDialogs.h"

#include "Printers.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

bool TPrintDialog::Execute(QWidget* parent)
{
    QPrinter* printer = Printer()->Device();
    QPrintDialog dialog(printer, parent);
    const bool pageNums = (Options & poPageNums) != 0;
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, pageNums);
    if (pageNums) {
        dialog.setMinMax(std::max(1, MinPage), std::max({1, MinPage, MaxPage}));
        dialog.setFromTo(FromPage, ToPage);
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
    } else {
        dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    }
    printer->setCopyCount(std::max(1, Copies));
    if (dialog.exec() != QDialog::Accepted) return false;
    if (pageNums && dialog.printRange() == QAbstractPrintDialog::PageRange) {
        FromPage = dialog.fromPage();
        ToPage = dialog.toPage();
    } else if (pageNums) {
        FromPage = MinPage;
        ToPage = MaxPage;
    }
    Copies = printer->copyCount();
    return true;
}

bool TPrinterSetupDialog::Execute(QWidget* parent)
{
    QPageSetupDialog dialog(Printer()->Device(), parent);
    return dialog.exec() == QDialog::Accepted;
}
