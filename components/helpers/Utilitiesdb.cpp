/*
 * Reads, writes and repositions dataset fields by name, and turns most failures into neutral
 * results instead of exceptions. Reading goes through ActiveField, so a closed dataset behaves
 * like one without the field. RefreshDataSet joins the rest: it notes the auto-increment key,
 * reopens the dataset and looks for the same row again.
 */
#include "Utilitiesdb.h"

namespace {

// The field of an open dataset; null otherwise.
TField* ActiveField(TDataSet* dataSet, const AnsiString& fieldName)
{
    return dataSet && dataSet->Active() ? dataSet->FindField(fieldName) : nullptr;
}

} // namespace

int GetDataSetInt(TDataSet* dataSet, const AnsiString& fieldName)
{
    try {
        const TField* field = ActiveField(dataSet, fieldName);
        // A closed dataset, a missing field and a failed conversion all give 0, which a caller
        // cannot tell from a stored 0.
        return field ? field->AsInteger() : 0;
    } catch (const Exception&) {
        return 0;
    }
}

AnsiString GetDataSetText(TDataSet* dataSet, const AnsiString& fieldName)
{
    try {
        const TField* field = ActiveField(dataSet, fieldName);
        return field && !field->IsNull() ? field->AsString().trimmed() : AnsiString();
    } catch (const Exception&) {
        return {};
    }
}

void SetDataSetInt(TDataSet* dataSet, const AnsiString& fieldName, int value)
{
    try {
        // Unlike the readers, this does not ask for an open dataset. It neither starts an edit nor
        // posts one, and a refused assignment goes unreported.
        if (TField* field = dataSet ? dataSet->FindField(fieldName) : nullptr) field->SetAsInteger(value);
    } catch (const Exception&) {
    }
}

void SetDataSetText(TDataSet* dataSet, const AnsiString& fieldName, const AnsiString& text)
{
    try {
        if (TField* field = dataSet ? dataSet->FindField(fieldName) : nullptr) field->SetAsString(text);
    } catch (const Exception&) {
    }
}

bool IsDataSetFieldNull(TDataSet* dataSet, const AnsiString& fieldName)
{
    // No name, no dataset, a closed one or an unknown field all count as null.
    if (fieldName.isEmpty()) return true;
    const TField* field = ActiveField(dataSet, fieldName);
    return !field || field->IsNull();
}

void ClearDataSetField(TDataSet* dataSet, const AnsiString& fieldName)
{
    try {
        if (TField* field = fieldName.isEmpty() ? nullptr : ActiveField(dataSet, fieldName)) field->Clear();
    } catch (const Exception&) {
    }
}

void ReopenDataSet(TDataSet* dataSet)
{
    if (!dataSet) return;
    try {
        // If Open fails the dataset stays closed and nothing is thrown, so callers must check
        // Active afterwards.
        dataSet->Close();
        dataSet->Open();
    } catch (const Exception&) {
    }
}

int GetAutoIncFieldValue(TDataSet* dataSet, AnsiString& fieldName)
{
    // On either end mark the result is 0 and fieldName stays as it was.
    if (!dataSet || !dataSet->Active() || dataSet->Bof() || dataSet->Eof()) return 0;
    for (const TFieldDef& def : dataSet->FieldDefs()) {
        // The first auto-increment field decides; later ones are not looked at.
        if (def.DataType != ftAutoInc) continue;
        fieldName = def.Name;
        return GetDataSetInt(dataSet, def.Name);
    }
    return 0;
}

bool LocateDataSetInt(TDataSet* dataSet, const AnsiString& fieldName, int value)
{
    try {
        const TField* field = dataSet ? dataSet->FieldByName(fieldName) : nullptr;
        if (!field) return false;
        // When the current row already matches, the cursor is not moved.
        if (!field->IsNull() && field->AsInteger() == value) return true;
        // The field follows the current row, so reading it again confirms where Locate landed.
        return dataSet->Locate(fieldName, value, 0) && field->AsInteger() == value;
    } catch (const Exception&) {
        return false;
    }
}

void RefreshDataSet(TDataSet* dataSet)
{
    if (!dataSet) return;
    dataSet->DisableControls();
    try {
        if (dataSet->Active()) {
            AnsiString name;
            // Must be read before reopening, which loses the current row.
            const int value = GetAutoIncFieldValue(dataSet, name);
            ReopenDataSet(dataSet);
            // Zero means there is no key to return to, so the cursor stays where Open left it.
            if (value != 0 && dataSet->Active()) LocateDataSetInt(dataSet, name, value);
        } else {
            dataSet->Open();
        }
    } catch (const Exception&) {
    }
    // Reached after a caught Exception too, which keeps the calls to DisableControls and
    // EnableControls paired.
    dataSet->EnableControls();
}
