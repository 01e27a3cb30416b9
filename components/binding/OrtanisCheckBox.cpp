/*
 * Maps an integer field to a check box and back through two state conversions. Every state change
 * reaches MarkEdited, and the base class decides whether it counts as an edit and when WriteBack
 * runs.
 */
#include "OrtanisCheckBox.h"

#include "OrtanisDataSet.h"

#include <QCheckBox>

namespace {

// The class library's box cycles unchecked -> checked -> unchecked when greyed is not allowed.
class clsCheckBoxWidget : public QCheckBox {
protected:
    // QCheckBox turns its tristate mode on when set to PartiallyChecked, so its own cycle would
    // then offer greyed to clicks. Here a greyed box becomes checked.
    void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
};

// A cast would swap two states: field value 2 is greyed, while Qt's 2 is Checked. A value such as
// 7 falls to unchecked.
Qt::CheckState ToQtState(int state)
{
    switch (state) {
    case cbChecked: return Qt::Checked;
    case cbGrayed: return Qt::PartiallyChecked;
    default: return Qt::Unchecked;
    }
}

TCheckBoxState FromQtState(Qt::CheckState state)
{
    switch (state) {
    case Qt::Checked: return cbChecked;
    case Qt::PartiallyChecked: return cbGrayed;
    default: return cbUnchecked;
    }
}

} // namespace

TOrtanisCheckBox::TOrtanisCheckBox(TComponent* owner) : TOrtanisBoundControl(owner, new clsCheckBoxWidget)
{
    QObject::connect(Box(), &QCheckBox::stateChanged, Box(), [this] { MarkEdited(); });
}

TOrtanisCheckBox::~TOrtanisCheckBox()
{
    Destroying();
    BeginDestroy();
}

QCheckBox* TOrtanisCheckBox::Box() const { return static_cast<QCheckBox*>(Widget()); }

TCheckBoxState TOrtanisCheckBox::GetState() const { return FromQtState(Box()->checkState()); }
void TOrtanisCheckBox::SetState(TCheckBoxState state) { Box()->setCheckState(ToQtState(state)); }
AnsiString TOrtanisCheckBox::Caption() const { return Box()->text(); }
void TOrtanisCheckBox::SetCaption(const AnsiString& caption) { Box()->setText(caption); }

void TOrtanisCheckBox::ShowEmpty() { SetState(cbUnchecked); }

void TOrtanisCheckBox::ShowField()
{
    TOrtanisDataSet* dataSet = ConnectedDataSet();
    Box()->setCheckState(dataSet ? ToQtState(dataSet->GetIntFieldByName(GetFieldName(), -3, -1)) : Qt::Unchecked);
}

void TOrtanisCheckBox::WriteBack(TOrtanisDataSet& dataSet, int row)
{
    // Taken before a row is appended, because the new row's notifications reset the box. With no
    // row and the box just checked, state holds 1, the append shows unchecked, the restore checks
    // it again and 1 is stored.
    const TCheckBoxState state = GetState();
    if (row == -3 && !EnsureCurrentRow(dataSet, [&] { SetState(state); })) return;
    dataSet.SetIntFieldByName(GetFieldName(), state, row, -1);
}
