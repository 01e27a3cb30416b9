#include "PrintDialogs.h"

#include "Printers.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace {

// The dialogs show the sheet as the printer object holds it and give back what the user chose
// ("Proprietà", the page set-up), so the next job prints it.
void ShowOrientation(QPrinter& device)
{
    device.setPageOrientation(Printer()->Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TakeOrientation(const QPrinter& device)
{
    Printer()->Orientation = device.pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
}

} // namespace

bool TPrintDialog::Execute(QWidget* parent)
{
    QPrinter* printer = Printer()->Device();
    // The dialog reads the count and the sheet of a queue when it is built.
    printer->setCopyCount(std::max(1, Copies));
    ShowOrientation(*printer);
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
    if (dialog.exec() != QDialog::Accepted) return false;
    TakeOrientation(*printer);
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
    QPrinter* printer = Printer()->Device();
    ShowOrientation(*printer);
    QPageSetupDialog dialog(printer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    TakeOrientation(*printer);
    return true;
}
