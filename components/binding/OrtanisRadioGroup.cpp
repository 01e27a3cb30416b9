#include "OrtanisRadioGroup.h"

#include "OrtanisDataSet.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

#include <algorithm>

TOrtanisRadioGroup::TOrtanisRadioGroup(TComponent* owner)
    : TOrtanisBoundControl(owner, new QGroupBox), buttons_(new QButtonGroup(Widget()))
{
    new QGridLayout(Box());
    QObject::connect(buttons_, &QButtonGroup::idToggled, Box(), [this] { MarkEdited(); });
}

TOrtanisRadioGroup::~TOrtanisRadioGroup()
{
    Destroying();
    BeginDestroy();
}

QGroupBox* TOrtanisRadioGroup::Box() const { return static_cast<QGroupBox*>(Widget()); }

AnsiString TOrtanisRadioGroup::Caption() const { return Box()->title(); }
void TOrtanisRadioGroup::SetCaption(const AnsiString& caption) { Box()->setTitle(caption); }
int TOrtanisRadioGroup::ItemCount() const { return static_cast<int>(buttons_->buttons().size()); }

AnsiString TOrtanisRadioGroup::Item(int index) const
{
    QAbstractButton* button = buttons_->button(index);
    return button ? button->text() : AnsiString();
}

void TOrtanisRadioGroup::AddItem(const AnsiString& text)
{
    auto* button = new QRadioButton(text, Box());
    buttons_->addButton(button, ItemCount());
    Arrange();
}

void TOrtanisRadioGroup::ClearItems()
{
    for (QAbstractButton* button : buttons_->buttons()) {
        buttons_->removeButton(button);
        delete button;
    }
}

void TOrtanisRadioGroup::SetColumns(int columns)
{
    columns_ = std::max(1, columns);
    Arrange();
}

void TOrtanisRadioGroup::Arrange()
{
    auto* grid = static_cast<QGridLayout*>(Box()->layout());
    const int count = ItemCount();
    const int rows = (count + columns_ - 1) / columns_;
    for (int index = 0; index < count; ++index) {
        QAbstractButton* button = buttons_->button(index);
        grid->removeWidget(button);
        grid->addWidget(button, index % rows, index / rows);
    }
}

int TOrtanisRadioGroup::GetItemIndex() const { return buttons_->checkedId(); }

void TOrtanisRadioGroup::SetItemIndex(int index)
{
    index = std::clamp(index, -1, ItemCount() - 1);
    if (index >= 0) {
        buttons_->button(index)->setChecked(true);
        return;
    }
    // An exclusive group never lets its checked button go by itself.
    buttons_->setExclusive(false);
    if (QAbstractButton* checked = buttons_->checkedButton()) checked->setChecked(false);
    buttons_->setExclusive(true);
}

void TOrtanisRadioGroup::ShowEmpty() { SetItemIndex(-1); }

void TOrtanisRadioGroup::ShowField()
{
    TOrtanisDataSet* dataSet = ConnectedDataSet();
    SetItemIndex(dataSet ? dataSet->GetIntFieldByName(GetFieldName(), -3, -1) : -1);
}

void TOrtanisRadioGroup::WriteBack(TOrtanisDataSet& dataSet, int row)
{
    const int index = GetItemIndex();
    if (row == -3 && !EnsureCurrentRow(dataSet, [&] { SetItemIndex(index); })) return;
    dataSet.SetIntFieldByName(GetFieldName(), index, row, -1);
}
