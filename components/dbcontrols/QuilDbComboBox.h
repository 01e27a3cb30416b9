// Combo boxes over the class library's datasets. TQuilDbComboBox lists ListField of every record
// of its data source's dataset, each item carrying its record's KeyField as its object, and moves
// the dataset to the picked item's record; LinkedTo, a second combo box, is refreshed after each
// pick, so two of them form a master and a detail list. TDBQuilLookupComboBox is the class
// library's lookup combo box on which Backspace or Space empties the bound field.
#pragma once

#include "Controls.h"
#include "DB.h"
#include "DBCtrls.h"

class QComboBox;

class TQuilDbComboBox : public TWinControl {
public:
    explicit TQuilDbComboBox(TComponent* owner);
    ~TQuilDbComboBox() override;
    MIBO_CLASS_NAME(TQuilDbComboBox, TWinControl)

    // The setters store the value; nothing is reloaded.
    TDataSource* GetDataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* dataSource);
    const AnsiString& GetListField() const { return listField_; }
    void SetListField(const AnsiString& name) { listField_ = name; }
    const AnsiString& GetKeyField() const { return keyField_; }
    void SetKeyField(const AnsiString& name) { keyField_ = name; }
    TQuilDbComboBox* GetLinkedTo() const { return linkedTo_; }
    void SetLinkedTo(TQuilDbComboBox* linkedTo);

    int ItemCount() const;
    AnsiString Items(int index) const;
    // The key an item carries; 0 outside the items.
    int ItemObject(int index) const;
    int ItemIndex() const;
    void SetItemIndex(int index);
    AnsiString Text() const;

    // Rebuilds the items from the dataset, keeping the selected key when it is still there.
    void RefreshList();
    // Moves the dataset to the selected item's record; runs when the user picks an item.
    void Click();
    // Selects the item equal to the typed text; runs at every change of the text.
    void Change();

    TNotifyEvent OnChange;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    QComboBox* Box() const;

    TDataSource* dataSource_ = nullptr;
    AnsiString listField_;
    AnsiString keyField_;
    TQuilDbComboBox* linkedTo_ = nullptr;
    bool busy_ = false;
    // One for every instance: a change made while another combo box's Change runs is not followed.
    static bool changing_;
};

class TDBQuilLookupComboBox : public TDBLookupComboBox {
public:
    explicit TDBQuilLookupComboBox(TComponent* owner) : TDBLookupComboBox(owner) {}
    MIBO_CLASS_NAME(TDBQuilLookupComboBox, TDBLookupComboBox)

protected:
    void KeyPress(char& key) override;
};
