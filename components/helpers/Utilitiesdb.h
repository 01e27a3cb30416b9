// Small reads, writes and searches of the class library's datasets by field name. Each is
// defensive: a missing or closed dataset, a field the dataset lacks or a failing conversion give
// the neutral result (0, an empty text, false, nothing done) and never raise. The setters
// neither put the dataset into edit state nor post: their callers do.
#pragma once

#include "DB.h"

int GetDataSetInt(TDataSet* dataSet, const AnsiString& fieldName);
// Without blanks at either end; empty for a null field.
AnsiString GetDataSetText(TDataSet* dataSet, const AnsiString& fieldName);
void SetDataSetInt(TDataSet* dataSet, const AnsiString& fieldName, int value);
void SetDataSetText(TDataSet* dataSet, const AnsiString& fieldName, const AnsiString& text);
// True also for an empty name, a missing or closed dataset and a field it lacks.
bool IsDataSetFieldNull(TDataSet* dataSet, const AnsiString& fieldName);
// Sets the field to null.
void ClearDataSetField(TDataSet* dataSet, const AnsiString& fieldName);
void ReopenDataSet(TDataSet* dataSet);
// Away from the beginning and the end of an open dataset: the value of its first auto-increment
// field, whose name goes into fieldName; 0 otherwise.
int GetAutoIncFieldValue(TDataSet* dataSet, AnsiString& fieldName);
// True when the cursor stands on a record whose int field holds the value afterwards.
bool LocateDataSetInt(TDataSet* dataSet, const AnsiString& fieldName, int value);
// Reopens the dataset with its cursor back on the same record (found by its auto-increment
// field), or opens a closed one; its controls are disabled meanwhile.
void RefreshDataSet(TDataSet* dataSet);
