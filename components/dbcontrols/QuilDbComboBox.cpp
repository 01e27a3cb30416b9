/*
 * Fills an editable Qt combo box from a dataset and keeps the dataset on the record of the
 * selected item. RefreshList reloads the items and ends in Click, which finds the record by key
 * and then refreshes the linked box, whose own Click carries the chain on. Typing goes through
 * Change instead, which selects a matching item without moving the dataset.
 */
#include "QuilDbComboBox.h"

#include "Utilitiesdb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

bool TQuilDbComboBox::changing_ = false;

TQuilDbComboBox::TQuilDbComboBox(TComponent* owner) : TWinControl(owner, new QComboBox)
{
    QComboBox* box = Box();
    box->setEditable(true);
    // Without this, Enter on an unknown text would add an item that carries no key.
    box->setInsertPolicy(QComboBox::NoInsert);
    // Qt emits activated only for a user's choice, so SetItemIndex does not run Click;
    // editTextChanged also follows changes made by code.
    QObject::connect(box, &QComboBox::activated, box, [this] {
        if (!IsDestroying()) Click();
    });
    QObject::connect(box, &QComboBox::editTextChanged, box, [this] {
        if (!IsDestroying()) Change();
    });
}

TQuilDbComboBox::~TQuilDbComboBox()
{
    Destroying();
    if (Box()) Box()->disconnect();
    SetDataSource(nullptr);
    SetLinkedTo(nullptr);
}

QComboBox* TQuilDbComboBox::Box() const { return static_cast<QComboBox*>(Widget()); }

void TQuilDbComboBox::SetDataSource(TDataSource* dataSource)
{
    // Removing before adding keeps the registration when the same source is set again.
    if (dataSource_) dataSource_->RemoveFreeNotification(this);
    dataSource_ = dataSource;
    if (dataSource_) dataSource_->FreeNotification(this);
}

void TQuilDbComboBox::SetLinkedTo(TQuilDbComboBox* linkedTo)
{
    if (linkedTo_) linkedTo_->RemoveFreeNotification(this);
    linkedTo_ = linkedTo;
    if (linkedTo_) linkedTo_->FreeNotification(this);
}

void TQuilDbComboBox::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == dataSource_) dataSource_ = nullptr;
    if (component == linkedTo_) linkedTo_ = nullptr;
}

int TQuilDbComboBox::ItemCount() const { return Box() ? Box()->count() : 0; }
AnsiString TQuilDbComboBox::Items(int index) const { return Box() ? Box()->itemText(index) : AnsiString(); }
int TQuilDbComboBox::ItemObject(int index) const { return Box() ? Box()->itemData(index).toInt() : 0; }
int TQuilDbComboBox::ItemIndex() const { return Box() ? Box()->currentIndex() : -1; }
AnsiString TQuilDbComboBox::Text() const { return Box() ? Box()->currentText() : AnsiString(); }

void TQuilDbComboBox::SetItemIndex(int index)
{
    if (Box()) Box()->setCurrentIndex(index);
}

void TQuilDbComboBox::RefreshList()
{
    if (!Box()) return;
    const int selected = ItemIndex();
    // The key is remembered, not the index, because records may have moved. With keys 3, 7, 9 and
    // 7 selected, a reload without 7 falls back to index 0, key 3.
    const bool hadKey = selected >= 0;
    const int key = hadKey ? ItemObject(selected) : 0;
    {
        const QSignalBlocker quiet(Box());
        Box()->clear();
    }
    if (TDataSet* dataSet = dataSource_ ? dataSource_->DataSet() : nullptr) {
        RefreshDataSet(dataSet);
        dataSet->DisableControls();
        try {
            const QSignalBlocker quiet(Box());
            int select = -1;
            for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
                const int itemKey = GetDataSetInt(dataSet, keyField_);
                // ItemCount is read before addItem, so it is the index the new item will get; the
                // first of several equal keys wins.
                if (hadKey && itemKey == key && select < 0) select = ItemCount();
                Box()->addItem(GetDataSetText(dataSet, listField_), itemKey);
            }
            Box()->setCurrentIndex(select >= 0 ? select : ItemCount() > 0 ? 0 : -1);
        } catch (const std::exception&) {
        }
        dataSet->EnableControls();
    }
    // The walk left the dataset at its end; Click brings it back to the selected record.
    Click();
}

void TQuilDbComboBox::Click()
{
    TDataSet* dataSet = dataSource_ ? dataSource_->DataSet() : nullptr;
    // The busy flag ends a circle of linked boxes: when the chain comes back here, Click returns.
    if (!dataSet || busy_) return;
    busy_ = true;
    dataSet->DisableControls();
    try {
        const int key = ItemIndex() >= 0 ? ItemObject(ItemIndex()) : 0;
        dataSet->First();
        while (!dataSet->Eof() && GetDataSetInt(dataSet, keyField_) != key) dataSet->Next();
        // No record has the key, so the selection is dropped.
        if (dataSet->Eof()) SetItemIndex(-1);
    } catch (const std::exception&) {
    }
    dataSet->EnableControls();
    try {
        // Runs after the dataset has reached its record, so a list that depends on that record is
        // read for the new one.
        if (linkedTo_) linkedTo_->RefreshList();
    } catch (const std::exception&) {
    }
    busy_ = false;
}

void TQuilDbComboBox::Change()
{
    if (!changing_ && Box()) {
        changing_ = true;
        QLineEdit* edit = Box()->lineEdit();
        // Selecting an item can rewrite the edit text, so the caret is put back afterwards. A text
        // without a match leaves the current index as it was.
        const int caret = edit ? edit->cursorPosition() : 0;
        const int found = Box()->findText(Box()->currentText(), Qt::MatchExactly);
        if (found >= 0) {
            Box()->setCurrentIndex(found);
            if (edit) edit->setCursorPosition(caret);
        }
        changing_ = false;
    }
    if (OnChange) OnChange(this);
}

void TDBQuilLookupComboBox::KeyPress(char& key)
{
    TDBLookupComboBox::KeyPress(key);
    if ((key != '\b' && key != ' ') || !Enabled() || !DataSource()) return;
    try {
        // A record already being edited or inserted stays in that state; the cleared field is not
        // posted here.
        if (DataSource()->State() != dsEdit && DataSource()->State() != dsInsert) DataSource()->Edit();
        if (TField* field = Field()) field->Clear();
        CloseUp();
    } catch (const std::exception&) {
    }
}
