/*
 * Translates between the integer key in the bound field and a text in another table by two
 * opposite queries. Reading takes the key from the field and selects its text; writing selects the
 * key of the typed text and stores that key in the field, so the linked table is only read.
 */
#include "OrtaEditTcpLinked.h"

#include "OrtanisDataSet.h"

using quilbase::clsString;

TOrtaEditTcpLinked::TOrtaEditTcpLinked(TComponent* owner) : TOrtaEditTcp(owner) {}

TOrtaEditTcpLinked::~TOrtaEditTcpLinked()
{
    Destroying();
    BeginDestroy();
}

AnsiString TOrtaEditTcpLinked::GetTextFieldQuery()
{
    try {
        TOrtanisDataSet* dataSet = BoundDataSet();
        if (!dataSet) return {};
        linkedId_ = dataSet->GetIntFieldByColumn(GetColumn(), -3, -1);
        // With the names Title, Books and Id and the key 7 this gives: select Title from Books
        // where Id=7.
        return "select " + textFieldName_ + " from " + textFieldTable_ + " where " + textFieldIdName_ + "=" +
               QString::number(linkedId_);
    } catch (...) {
        return {};
    }
}

AnsiString TOrtaEditTcpLinked::GetSourceText()
{
    try {
        TOrtanisDataSet* dataSet = BoundDataSet();
        if (!dataSet || !dataSet->GetOrtanisArchive()) return {};
        const AnsiString query = GetTextFieldQuery();
        return ToAnsiString(dataSet->GetOrtanisArchive()->QueryStr(ToClsString(query), clsString(), false));
    } catch (...) {
        return {};
    }
}

void TOrtaEditTcpLinked::SetSourceText(const AnsiString& text)
{
    try {
        TOrtanisDataSet* dataSet = BoundDataSet();
        if (!dataSet || !dataSet->GetOrtanisArchive()) return;
        const clsString query = ToClsString("select " + textFieldIdName_ + " from " + textFieldTable_ + " where " +
                                            textFieldName_ + "=") +
                                ToClsString(text).Quote('\'');
        // The lookup comes before the write, so when it throws the field keeps its key.
        linkedId_ = dataSet->GetOrtanisArchive()->QueryInt(query, 0, false);
        dataSet->SetIntFieldByColumn(GetColumn(), linkedId_, -3, -1);
    } catch (...) {
    }
}
