#include "OrtanisListBox.h"

#include "OrtanisDataSet.h"

#include <QListWidget>

TOrtanisListBox::TOrtanisListBox(TComponent* owner) : TOrtanisBoundControl(owner, new QListWidget)
{
    List()->setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection, not the current row: a view given the focus makes its first row current
    // without selecting it, and that is no choice of the user's.
    QObject::connect(List(), &QListWidget::itemSelectionChanged, List(), [this] { MarkEdited(); });
}

TOrtanisListBox::~TOrtanisListBox()
{
    Destroying();
    BeginDestroy();
}

QListWidget* TOrtanisListBox::List() const { return static_cast<QListWidget*>(Widget()); }

int TOrtanisListBox::ItemCount() const { return List()->count(); }

AnsiString TOrtanisListBox::Item(int index) const
{
    const QListWidgetItem* item = List()->item(index);
    return item ? item->text() : AnsiString();
}

void TOrtanisListBox::AddItem(const AnsiString& text) { List()->addItem(text); }
void TOrtanisListBox::ClearItems() { List()->clear(); }
int TOrtanisListBox::GetItemIndex() const
{
    const QList<QListWidgetItem*> selected = List()->selectedItems();
    return selected.isEmpty() ? -1 : List()->row(selected.first());
}

void TOrtanisListBox::SetItemIndex(int index)
{
    if (index >= 0 && index < ItemCount()) {
        List()->setCurrentRow(index);
        return;
    }
    List()->clearSelection();
    List()->setCurrentRow(-1);
}

void TOrtanisListBox::ShowEmpty() { SetItemIndex(-1); }

void TOrtanisListBox::ShowField()
{
    TOrtanisDataSet* dataSet = ConnectedDataSet();
    SetItemIndex(dataSet && !dataSet->Eof() ? dataSet->GetIntFieldByName(GetFieldName(), -3, -1) : -1);
}

void TOrtanisListBox::WriteBack(TOrtanisDataSet& dataSet, int row)
{
    const int index = GetItemIndex();
    if (row == -3 && !EnsureCurrentRow(dataSet, [&] { SetItemIndex(index); })) return;
    dataSet.SetIntFieldByName(GetFieldName(), index, row, -1);
}
