// TOrtaEditTcpLinked: a bound self-drawn edit that shows, in place of an integer key, a text of
// the linked table read by a query on the key; a changed text is looked up in the linked table
// and its key is stored (0 when no row has that text). The text enters the query as a quoted
// literal with its quotes doubled, so it can never widen the query.
#pragma once

#include "OrtaEditTcp.h"

class TOrtaEditTcpLinked : public TOrtaEditTcp {
public:
    explicit TOrtaEditTcpLinked(TComponent* owner);
    ~TOrtaEditTcpLinked() override;
    MIBO_CLASS_NAME(TOrtaEditTcpLinked, TOrtaEditTcp)

    const AnsiString& GetTextFieldTable() const { return textFieldTable_; }
    void SetTextFieldTable(const AnsiString& table) { textFieldTable_ = table; }
    const AnsiString& GetTextFieldName() const { return textFieldName_; }
    void SetTextFieldName(const AnsiString& name) { textFieldName_ = name; }
    const AnsiString& GetTextFieldIdName() const { return textFieldIdName_; }
    void SetTextFieldIdName(const AnsiString& name) { textFieldIdName_ = name; }
    // The key last read from or written to the bound field.
    int GetLinkedId() const { return linkedId_; }
    // The select of the shown text for the bound key; empty while not connected.
    AnsiString GetTextFieldQuery();

    AnsiString GetSourceText() override;
    void SetSourceText(const AnsiString& text) override;

private:
    AnsiString textFieldTable_;
    AnsiString textFieldName_;
    AnsiString textFieldIdName_;
    int linkedId_ = 0;
};
