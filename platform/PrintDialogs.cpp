#include "PrintDialogs.h"

#include "Printers.h"

#include <QChildEvent>
#include <QComboBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace {

TPrinter& TargetOf(TPrinter* target) { return target ? *target : *Printer(); }

// The sheet itself when the printer's queue has it, or lists no sheets at all (Qt's dialog then
// offers every size); the queue's own default sheet otherwise.
QPageSize SheetOfQueue(const QPrinter& device, const QPageSize& sheet)
{
    if (device.outputFormat() != QPrinter::NativeFormat || device.printerName().isEmpty()) return sheet;
    const QPrinterInfo queue(device);
    const QList<QPageSize> sizes = queue.supportedPageSizes();
    if (sizes.isEmpty()) return sheet;
    const QSizeF wanted = sheet.size(QPageSize::Millimeter);
    for (const QPageSize& size : sizes) {
        const QSizeF offered = size.size(QPageSize::Millimeter);
        if (std::abs(offered.width() - wanted.width()) < 1 && std::abs(offered.height() - wanted.height()) < 1)
            return size;
    }
    const QPageSize fallback = queue.defaultPageSize();
    return fallback.isValid() ? fallback : sizes.first();
}

// A sheet standing, and how it lies.
struct Sheet {
    QPageSize size;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

// Puts the sheet on the printer, as the queue has it.
void PutSheet(QPrinter& device, const Sheet& sheet)
{
    if (sheet.size.isValid()) device.setPageSize(SheetOfQueue(device, sheet.size));
    device.setPageOrientation(sheet.orientation);
}

// The sheet given, or the one the printer object holds, as it lies.
Sheet OfferedSheet(TPrinter& target, int widthDmm, int heightDmm)
{
    if (widthDmm > 0 && heightDmm > 0) target.Orientation = widthDmm > heightDmm ? poLandscape : poPortrait;
    Sheet sheet;
    sheet.orientation = target.Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (widthDmm > 0 && heightDmm > 0) {
        const QSizeF upright(std::min(widthDmm, heightDmm) / 10.0, std::max(widthDmm, heightDmm) / 10.0);
        sheet.size = QPageSize(upright, QPageSize::Millimeter);
    }
    return sheet;
}

// What the user chose ("Proprietà", the page set-up) is what the next job prints on; a queue
// chosen in the dialog that has not the sheet prints on its own.
void TakeSheet(TPrinter& target, int& widthDmm, int& heightDmm)
{
    QPrinter& device = *target.Device();
    const QPageSize chosen = device.pageLayout().pageSize();
    const QPageSize sheet = SheetOfQueue(device, chosen);
    if (!sheet.isEquivalentTo(chosen)) device.setPageSize(sheet);
    const QPageLayout layout = device.pageLayout();
    target.Orientation = layout.orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
    const QSizeF lies = layout.fullRect(QPageLayout::Millimeter).size();
    widthDmm = static_cast<int>(std::lround(lies.width() * 10));
    heightDmm = static_cast<int>(std::lround(lies.height() * 10));
}

// Qt's print dialog opens its page set-up ("Proprietà") at the default sheet of a queue that lists
// sheets of its own, whatever the printer holds: the sheet offered is chosen there as the page
// set-up shows, and stays the job's when the user never opens it.
class SheetKeeper : public QObject {
public:
    SheetKeeper(QPrintDialog& dialog, const Sheet& sheet) : dialog_(&dialog), sheet_(sheet)
    {
        dialog.installEventFilter(this);
    }
    bool Opened() const { return opened_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == dialog_ && event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType()) child->installEventFilter(this);
        } else if (watched != dialog_ && event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            if (auto* page = qobject_cast<QDialog*>(watched)) Preset(*page);
        }
        return false;
    }

private:
    void Preset(QDialog& page)
    {
        auto* sizes = page.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
        if (!sizes) return;
        opened_ = true;
        if (sheet_.size.isValid()) {
            const QString name = SheetOfQueue(*dialog_->printer(), sheet_.size).name();
            const int index = sizes->findText(name);
            if (index >= 0) sizes->setCurrentIndex(index);
        }
        const bool lying = sheet_.orientation == QPageLayout::Landscape;
        if (auto* button = page.findChild<QRadioButton*>(lying ? QStringLiteral("landscape") : QStringLiteral("portrait")))
            button->setChecked(true);
    }

    QPointer<QPrintDialog> dialog_;
    Sheet sheet_;
    bool opened_ = false;
};

} // namespace

bool TPrintDialog::Execute(QWidget* parent)
{
    TPrinter& target = TargetOf(Target);
    target.ResetJobOptions();
    QPrinter* printer = target.Device();
    // The dialog reads the count and the sheet of a queue when it is built.
    printer->setCopyCount(std::max(1, Copies));
    const Sheet offered = OfferedSheet(target, SheetWidthDmm, SheetHeightDmm);
    PutSheet(*printer, offered);
    QPrintDialog dialog(printer, parent);
    const SheetKeeper keeper(dialog, offered);
    const bool pageNums = (Options & poPageNums) != 0;
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, pageNums);
    if (pageNums) {
        const int low = std::max(1, MinPage);
        const int high = std::max(low, MaxPage);
        const int from = std::clamp(FromPage > 0 ? FromPage : low, low, high);
        dialog.setMinMax(low, high);
        dialog.setFromTo(from, std::clamp(ToPage > 0 ? ToPage : high, from, high));
        dialog.setPrintRange(PrintRange == prPageNums ? QAbstractPrintDialog::PageRange
                                                      : QAbstractPrintDialog::AllPages);
    } else {
        dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    if (!keeper.Opened()) PutSheet(*printer, offered);
    TakeSheet(target, SheetWidthDmm, SheetHeightDmm);
    if (pageNums && dialog.printRange() == QAbstractPrintDialog::PageRange) {
        PrintRange = prPageNums;
        FromPage = dialog.fromPage();
        ToPage = dialog.toPage();
    } else {
        PrintRange = prAllPages;
        if (pageNums) {
            FromPage = MinPage;
            ToPage = MaxPage;
        }
    }
    Copies = printer->copyCount();
    return true;
}

bool TPrinterSetupDialog::Execute(QWidget* parent)
{
    TPrinter& target = TargetOf(Target);
    PutSheet(*target.Device(), OfferedSheet(target, SheetWidthDmm, SheetHeightDmm));
    QPageSetupDialog dialog(target.Device(), parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    TakeSheet(target, SheetWidthDmm, SheetHeightDmm);
    return true;
}
