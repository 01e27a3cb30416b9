// TOrtanisComboBox: edits a field holding the key of a row of another table and shows that row's
// text instead of the key. The view data source names the other table's dataset, whose field
// ViewKeyFieldName holds the keys and ViewFieldName the texts; keys match ignoring case. The
// combo box writes only when the user chooses an item or empties it with Backspace; leaving it
// writes nothing.
#pragma once

#include "OrtanisBoundControl.h"
#include "clsCStrings.h"

class QComboBox;

class TOrtanisComboBox : public TOrtanisBoundControl {
public:
    explicit TOrtanisComboBox(TComponent* owner);
    ~TOrtanisComboBox() override;
    MIBO_CLASS_NAME(TOrtanisComboBox, TOrtanisBoundControl)

    // Not owned; the combo box hears only its connecting (and its going).
    TOrtanisDataSource* GetViewDataSource() const { return viewDataSource_; }
    void SetViewDataSource(TOrtanisDataSource* dataSource);
    const clsString& GetViewFieldName() const { return viewFieldName_; }
    void SetViewFieldName(const clsString& name) { viewFieldName_ = name; }
    const clsString& GetViewKeyFieldName() const { return viewKeyFieldName_; }
    void SetViewKeyFieldName(const clsString& name) { viewKeyFieldName_ = name; }

    // The bound field at the current row; empty without a connected dataset.
    clsString GetCurrentKey() const;
    // Writes into the current row; appends no row when there is none.
    void SetCurrentKey(const clsString& key);

    AnsiString Text() const;
    int ItemCount() const;
    AnsiString Item(int index) const;
    int ItemIndex() const;

    // The list is about to open: the view dataset reloads and every row is listed.
    void DropDown();
    // The user chose the item: its key is written into the bound field.
    void Select(int index);
    // Backspace clears the choice and the field and answers true (consumed).
    bool KeyPress(char key);

protected:
    void ShowField() override;
    void ShowEmpty() override;
    void LinkedDestroyed(clsNotifyReceiver* component) override;

private:
    QComboBox* Box() const;

    TOrtanisDataSource* viewDataSource_ = nullptr;
    clsString viewFieldName_;
    clsString viewKeyFieldName_;
    quilbase::clsCStrings keys_;
    bool busy_ = false;
};
