// The class library's own dataset family, kept in memory: a dataset holds records of typed fields
// for as long as it lives (closing it keeps them; opening it again stands on the first record);
// a data source joins a dataset to data links, and a data link is what a control hears changes
// through. Changes reach the links synchronously unless the dataset's controls are disabled;
// enabling them again tells every link that the whole dataset changed. Misuse (editing a closed
// dataset, an unknown field name, a value a field cannot take) raises EDatabaseError or
// EConvertError, as the class library did.
#pragma once

#include "Classes.h"
#include "SysUtils.h"

#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

// Field types, at the class library's numbers.
enum TFieldType {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftAutoInc = 14,
    ftMemo = 16,
    ftLargeint = 25,
    ftTimeStamp = 36,
    ftFMTBcd = 37
};

enum TDataSetState { dsInactive = 0, dsBrowse, dsEdit, dsInsert };
enum TFieldKind { fkData = 0, fkCalculated, fkLookup };
// What a data link is told, in the class library's order.
enum TDataEvent { deFieldChange = 0, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange, deUpdateRecord, deUpdateState };

// Locate's options.
constexpr int loCaseInsensitive = 1;
constexpr int loPartialKey = 2;

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

class TDataSet;
class TDataSource;
class TDataLink;

// A field of the dataset's current record (or of the record a data link points the dataset at).
// Reading a dataset without a record gives null; writing needs the edit or insert state.
class TField {
public:
    TField(TDataSet* dataSet, const AnsiString& name, TFieldType type, int slot);
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet* DataSet() const { return dataSet_; }
    const AnsiString& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    TFieldKind FieldKind() const { return kind_; }
    // Of a lookup field: the field of its own dataset holding the key, and where the key leads.
    const AnsiString& KeyFields() const { return keyFields_; }
    TDataSet* LookupDataSet() const { return lookupDataSet_; }
    const AnsiString& LookupKeyFields() const { return lookupKeyFields_; }
    const AnsiString& LookupResultField() const { return lookupResultField_; }

    bool IsNull() const { return !Value().isValid(); }
    QVariant Value() const;
    void SetValue(const QVariant& value);
    void Clear() { SetValue(QVariant()); }

    // 0, empty, false when null. Texts that are no number raise EConvertError.
    int AsInteger() const;
    void SetAsInteger(int value);
    double AsFloat() const;
    void SetAsFloat(double value);
    AnsiString AsString() const;
    void SetAsString(const AnsiString& text);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value);
    // The text a user edits and reads; numbers use the locale's decimal separator, dates dd/mm/yyyy.
    AnsiString Text() const { return AsString(); }
    // Parses the text by the field's type; an empty text makes the field null.
    void SetText(const AnsiString& text) { SetAsString(text); }
    AnsiString DisplayText() const { return AsString(); }

private:
    friend class TDataSet;

    TDataSet* dataSet_;
    AnsiString name_;
    TFieldType type_;
    int slot_;
    TFieldKind kind_ = fkData;
    AnsiString keyFields_;
    TDataSet* lookupDataSet_ = nullptr;
    AnsiString lookupKeyFields_;
    AnsiString lookupResultField_;
};

class TFieldDef {
public:
    AnsiString Name;
    TFieldType DataType = ftUnknown;
};

class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* owner);
    ~TDataSet() override;
    MIBO_CLASS_NAME(TDataSet, TComponent)

    // ---- structure; fields live as long as the dataset ----
    // Raises EDatabaseError for a name in use.
    TField* AddField(const AnsiString& name, TFieldType type);
    // A field showing resultField of the record of lookupDataSet whose lookupKeyField holds this
    // dataset's keyField.
    TField* AddLookupField(const AnsiString& name, const AnsiString& keyField, TDataSet* lookupDataSet,
                           const AnsiString& lookupKeyField, const AnsiString& resultField);
    const std::vector<TFieldDef>& FieldDefs() const { return defs_; }
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField* Fields(int index) const;
    // Null for a name the dataset lacks; names match ignoring case.
    TField* FindField(const AnsiString& name) const;
    // Raises EDatabaseError for a name the dataset lacks.
    TField* FieldByName(const AnsiString& name) const;

    // ---- opening ----
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    // Drops an unposted edit.
    void Close() { SetActive(false); }
    TDataSetState State() const { return state_; }

    // ---- moving; an edit in progress is posted first ----
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const { return records_.empty(); }
    int RecordCount() const { return static_cast<int>(records_.size()); }
    // 1-based; 0 without a record.
    int RecNo() const { return Active() && !records_.empty() ? current_ + 1 : 0; }
    void First();
    void Last();
    void Next();
    void Prior();
    // The number of records actually moved.
    int MoveBy(int distance);
    // The first record whose field holds the value becomes current; false, not moving, when
    // none does. One field name only.
    bool Locate(const AnsiString& keyField, const QVariant& value, int options);
    // resultField of the first record whose keyField holds the value, without moving; null
    // when none does.
    QVariant Lookup(const AnsiString& keyField, const QVariant& value, const AnsiString& resultField) const;

    // ---- changing ----
    void Append();
    // A new record before the current one.
    void Insert();
    // On an empty dataset: Append.
    void Edit();
    // Auto-increment fields of a new record take the next number.
    void Post();
    void Cancel();
    void Delete();

    // ---- controls ----
    // Nested; nothing reaches the links until the count is back to 0.
    void DisableControls() { ++disabled_; }
    void EnableControls();
    bool ControlsDisabled() const { return disabled_ > 0; }

private:
    friend class TField;
    friend class TDataSource;
    friend class TDataLink;

    using Record = std::vector<QVariant>;

    void CheckActive() const;
    void CheckBrowseMode();
    void CheckRecord() const;
    bool Matches(const TField& field, int record, const QVariant& value, int options) const;
    // The record fields read: the one a link points at, else the current one; -1 for none.
    int ActiveIndex() const;
    Record* EditRecord();
    void SetState(TDataSetState state);
    void DataEvent(TDataEvent event, intptr_t info = 0);
    void MoveTo(int index);

    std::vector<TFieldDef> defs_;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<Record> records_;
    // The record under edit: a copy of the current one, or the new one of Append and Insert.
    Record buffer_;
    int current_ = 0;
    int activeOverride_ = -1;
    int lastAutoInc_ = 0;
    bool bof_ = true;
    bool eof_ = true;
    TDataSetState state_ = dsInactive;
    int disabled_ = 0;
    bool pendingChange_ = false;
    std::vector<TDataSource*> sources_;
};

class TDataSource : public TComponent {
public:
    using TDataChangeEvent = std::function<void(TObject* sender, TField* field)>;

    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;
    MIBO_CLASS_NAME(TDataSource, TComponent)

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    // dsInactive without a dataset.
    TDataSetState State() const { return dataSet_ ? dataSet_->State() : dsInactive; }
    void Edit();

    // A field, the record, the cursor or the whole dataset changed.
    TDataChangeEvent OnDataChange;
    TNotifyEvent OnStateChange;

private:
    friend class TDataSet;
    friend class TDataLink;

    void DataEvent(TDataEvent event, intptr_t info);

    TDataSet* dataSet_ = nullptr;
    std::vector<TDataLink*> links_;
};

// A control's hold on a data source. It keeps a window of BufferCount records around the
// current one (a grid's rows); every move of the window is reported to DataSetScrolled with its
// distance, and so is every move of the cursor inside it, with distance 0.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return source_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const { return source_ ? source_->DataSet() : nullptr; }
    bool Active() const { return DataSet() && DataSet()->Active(); }
    bool Editing() const { return Active() && (DataSet()->State() == dsEdit || DataSet()->State() == dsInsert); }

    int BufferCount() const { return bufferCount_; }
    void SetBufferCount(int count);
    // The records in the window, at most BufferCount.
    int RecordCount() const;
    // The dataset record shown at the window's first row.
    int FirstRecord() const { return first_; }
    // The window row of the current record, or the one the dataset's fields now read.
    int ActiveRecord() const;
    // Makes the dataset's fields read the record of that window row, without moving the cursor;
    // pointing back at the current record's row ends it.
    void SetActiveRecord(int row);

protected:
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() {}
    virtual void DataSetScrolled(int) {}
    virtual void RecordChanged(TField*) {}
    virtual void EditingChanged() {}

private:
    friend class TDataSource;

    void DataEvent(TDataEvent event, intptr_t info);
    // Brings the current record into the window; the distance it moved.
    int UpdateWindow();

    TDataSource* source_ = nullptr;
    int bufferCount_ = 1;
    int first_ = 0;
    bool wasActive_ = false;
    bool wasEditing_ = false;
};

// A link to one field of the data source's dataset, named by FieldName; OnDataChange follows
// every change of what the field shows (opening, moving, a new value).
class TFieldDataLink : public TDataLink {
public:
    const AnsiString& FieldName() const { return fieldName_; }
    void SetFieldName(const AnsiString& name);
    // Null while the dataset is missing or lacks the field.
    TField* Field() const;

    std::function<void()> OnDataChange;

protected:
    void ActiveChanged() override { Changed(); }
    void DataSetChanged() override { Changed(); }
    void DataSetScrolled(int) override { Changed(); }
    void RecordChanged(TField* field) override;

private:
    void Changed();

    AnsiString fieldName_;
};
