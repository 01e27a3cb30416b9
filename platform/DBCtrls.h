// The class library's data-aware edit and lookup combo box over the in-memory datasets (DB.h).
// The edit is only a binding here: it holds the field's text and tells of every change, and is
// never shown. The lookup combo box lists ListField of the list source's records and writes the
// chosen record's KeyField into the bound field (putting the dataset into edit state, not posting).
#pragma once

#include "Controls.h"
#include "DB.h"

#include <memory>
#include <vector>

class TDBEdit : public TComponent {
public:
    explicit TDBEdit(TComponent* owner);
    ~TDBEdit() override;
    MIBO_CLASS_NAME(TDBEdit, TComponent)

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
    const AnsiString& DataField() const { return link_.FieldName(); }
    void SetDataField(const AnsiString& name) { link_.SetFieldName(name); }
    TField* Field() const { return link_.Field(); }
    // The field's text at the last change; empty without a field.
    const AnsiString& Text() const { return text_; }

    // Every time the field's shown value may have changed: opening, moving, a new value.
    TNotifyEvent OnChange;

private:
    void DataChange();

    TFieldDataLink link_;
    AnsiString text_;
};

class TDBLookupComboBox : public TWinControl {
public:
    explicit TDBLookupComboBox(TComponent* owner);
    ~TDBLookupComboBox() override;
    MIBO_CLASS_NAME(TDBLookupComboBox, TWinControl)

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
    const AnsiString& DataField() const { return link_.FieldName(); }
    void SetDataField(const AnsiString& name) { link_.SetFieldName(name); }
    TField* Field() const { return link_.Field(); }
    TDataSource* ListSource() const { return listSource_; }
    void SetListSource(TDataSource* source);
    const AnsiString& KeyField() const { return keyField_; }
    void SetKeyField(const AnsiString& name);
    const AnsiString& ListField() const { return listField_; }
    void SetListField(const AnsiString& name);

    // The text of the record whose key the field holds; empty when none has it.
    AnsiString Text() const;
    int ItemCount() const;
    AnsiString Item(int index) const;
    bool ListVisible() const;
    // Opens the list of every record of the list source.
    void DropDown();
    void CloseUp();
    // As the user choosing the item: its key goes into the field.
    void Select(int index);

protected:
    // Every key typing a character, before the combo box's own handling; 0 ends it.
    virtual void KeyPress(char& key);
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class LookupComboWidget;
    void Fill();
    void ShowField();

    TFieldDataLink link_;
    TDataSource* listSource_ = nullptr;
    AnsiString keyField_;
    AnsiString listField_;
    std::vector<QVariant> keys_;
};
