// QuilDbEdit: a memo bound to one field of a class-library dataset that writes every change of
// its text into the field at once. With Formatted, numbers get thousands separators while they
// are typed (a text starting with "=" is a formula, evaluated by the engine when the control is
// left) and dates get their separators; the caret keeps its place among the digits. A hidden
// field edit carries the binding; its changes are copied into the control.
#pragma once

#include "DBCtrls.h"
#include "StdCtrls.h"

#include <utility>

class QuilDbEdit : public TCustomMemo {
public:
    explicit QuilDbEdit(TComponent* owner);
    ~QuilDbEdit() override;
    MIBO_CLASS_NAME(QuilDbEdit, TCustomMemo)

    bool GetFormatted() const { return formatted_; }
    // Turning it on also turns WantReturns, WantTabs and WordWrap off.
    void SetFormatted(bool formatted);
    TDataSource* GetDataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* dataSource);
    const AnsiString& GetDataField() const { return dataField_; }
    void SetDataField(const AnsiString& dataField);
    bool PointToComma = false;
    bool MultiLine = false;
    bool SelectAllOnEnter = true;
    bool AcceptTime = false;

    void LinkDataSource();
    // The field's text copied into the control.
    void DataChange();

    // The text to show and the value without formatting; the caret follows the separators.
    std::pair<AnsiString, AnsiString> FormatNumeric(const AnsiString& text, int& caret);
    // The value without separators (a formula evaluated) and the index of its decimal separator.
    std::pair<AnsiString, int> DeleteFormat(const AnsiString& text, int& caret);
    AnsiString FormatDate(const AnsiString& text, int& caret);
    // Writes into the bound field without posting.
    void SaveField(const AnsiString& text);

protected:
    void DoEnter() override;
    void DoExit() override;
    void Change() override;
    void KeyPress(char& key) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    enum class Kind { Text, Numeric, AutoInc, Date };
    Kind FieldKind() const;
    void SelectAll();

    bool formatted_ = false;
    TDataSource* dataSource_ = nullptr;
    AnsiString dataField_;
    TDBEdit* hidden_ = nullptr;
    // Both set until the first link, so nothing is written before the binding exists.
    bool changing_ = true;
    bool loading_ = true;
};
