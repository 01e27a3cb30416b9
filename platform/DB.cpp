/*
 * Stores records as vectors of QVariant, converts field values to and from text, and passes
 * changes on to data links. A field's slot indexes both the records and the edit buffer, so adding
 * a field widens them together. Edits go into the buffer, which Post copies over the current
 * record and Cancel abandons. Changes travel from TDataSet::DataEvent through the data sources to
 * the links, which adjust their window of rows before telling the control. Delivery is
 * synchronous, so the cursor, the flags and the state are set before an event goes out.
 */
#include "DB.h"

#include "FormatSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// Includes the whole-number types, so callers that treat those differently test IsWhole first.
bool IsNumber(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return true;
    default: return false;
    }
}

bool IsWhole(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc || type == ftLargeint;
}

// Values of these types are stored as a double: whole days plus the time as a fraction of a day.
bool IsDate(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

// Splits the value into days and seconds of the day: 0.5 gives 43200 seconds, shown as 12:00:00
// for ftTime.
AnsiString DateText(TFieldType type, TDateTime value)
{
    const double days = std::floor(value.Val);
    const double fraction = value.Val - days;
    // Rounds because a whole second is seldom an exact binary fraction; truncating could show one
    // second too few.
    const int seconds = static_cast<int>(std::lround(fraction * 86400.0));
    const AnsiString time = QString("%1:%2:%3")
                                .arg(seconds / 3600, 2, 10, QChar('0'))
                                .arg(seconds / 60 % 60, 2, 10, QChar('0'))
                                .arg(seconds % 60, 2, 10, QChar('0'));
    if (type == ftTime) return time;
    const AnsiString date = FormatDate(TDateTime(days));
    // A date-time at exactly midnight is shown as the date alone; ParseDate reads that back, since
    // the time part is optional.
    return type == ftDate || seconds == 0 ? date : date + " " + time;
}

// dd/mm/yyyy (the date separator or "/"), optionally followed by hh:mm[:ss]; EConvertError else.
TDateTime ParseDate(const AnsiString& text, TFieldType type)
{
    const auto fail = [&text]() -> TDateTime { throw EConvertError("'" + text + "' is not a valid date"); };
    QString t = text.trimmed();
    // Both separators end up as "/", so the split below handles either form.
    t.replace(FormatSettings.DateSeparator, '/');
    const QStringList parts = t.split(' ', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 2) return fail();
    double value = 0;
    QString timePart = parts.size() == 2 ? parts[1] : QString();
    // A lone part is a time for ftTime and a date for the other types. With two parts the first is
    // the date whatever the type.
    if (type == ftTime && parts.size() == 1) timePart = parts[0];
    else {
        const QStringList dmy = parts[0].split('/');
        bool ok[3] = {false, false, false};
        if (dmy.size() != 3) return fail();
        const int day = dmy[0].toInt(&ok[0]);
        const int month = dmy[1].toInt(&ok[1]);
        int year = dmy[2].toInt(&ok[2]);
        if (!ok[0] || !ok[1] || !ok[2]) return fail();
        // Two-digit years fall in this century: 24 becomes 2024 and 99 becomes 2099.
        if (year < 100) year += 2000;
        value = EncodeDate(year, month, day).Val;
    }
    if (!timePart.isEmpty()) {
        const QStringList hms = timePart.split(FormatSettings.TimeSeparator);
        // Parts left out count as zero, so "9:30" is read as 09:30:00.
        int numbers[3] = {0, 0, 0};
        if (hms.size() > 3) return fail();
        for (int i = 0; i < hms.size(); ++i) {
            bool ok = false;
            numbers[i] = hms[i].toInt(&ok);
            if (!ok) return fail();
        }
        // The time is added to the day number as a fraction of a day; for a lone time the day part
        // stays 0.
        value += EncodeTime(numbers[0], numbers[1], numbers[2], 0).Val;
    }
    return TDateTime(value);
}

} // namespace

// ---- TField ----

TField::TField(TDataSet* dataSet, const AnsiString& name, TFieldType type, int slot)
    : dataSet_(dataSet), name_(name), type_(type), slot_(slot)
{
}

// A lookup field stores nothing itself: each read takes the key from its own dataset and searches
// the lookup dataset. Other fields read their slot in the record that ActiveIndex names, or null
// without one.
QVariant TField::Value() const
{
    if (kind_ == fkLookup) {
        const TField* key = dataSet_->FindField(keyFields_);
        if (!key || key->IsNull() || !lookupDataSet_) return {};
        return lookupDataSet_->Lookup(lookupKeyFields_, key->Value(), lookupResultField_);
    }
    const int index = dataSet_->ActiveIndex();
    if (index < 0) return {};
    // During an edit the current record is read from the buffer, so unposted values show at once.
    // Other rows, reached through a link's SetActiveRecord, still come from the stored records.
    const TDataSet::Record& record =
        dataSet_->state_ != dsBrowse && index == dataSet_->current_ ? dataSet_->buffer_ : dataSet_->records_[index];
    return record[static_cast<size_t>(slot_)];
}

// Converts the value to the storage form of the field's type before writing it, because Matches
// and the As... readers rely on that form. An invalid QVariant is stored unchanged and means null.
void TField::SetValue(const QVariant& value)
{
    if (kind_ == fkLookup) throw EDatabaseError("Field '" + name_ + "' cannot be modified");
    // Raises outside the edit and insert states, before anything has changed. Writes go to the
    // buffer, even while a link has pointed the fields at another row.
    TDataSet::Record* record = dataSet_->EditRecord();
    QVariant stored = value;
    if (value.isValid()) {
        if (IsWhole(type_)) stored = value.toLongLong();
        else if (IsNumber(type_) || IsDate(type_)) stored = value.toDouble();
        else if (type_ == ftBoolean) stored = value.toBool();
        else stored = value.toString();
    }
    (*record)[static_cast<size_t>(slot_)] = stored;
    // The field travels as an integer in the event's info; TDataLink::DataEvent and
    // TDataSource::DataEvent cast it back for deFieldChange.
    dataSet_->DataEvent(deFieldChange, reinterpret_cast<intptr_t>(this));
}

int TField::AsInteger() const
{
    const QVariant value = Value();
    if (!value.isValid()) return 0;
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const int number = value.toString().trimmed().toInt(&ok);
        if (!ok) throw EConvertError("'" + value.toString() + "' is not a valid integer value");
        return number;
    }
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(value.toDouble()));
}

void TField::SetAsInteger(int value) { SetValue(value); }

double TField::AsFloat() const
{
    const QVariant value = Value();
    if (!value.isValid()) return 0;
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double number = QString(value.toString()).replace(FormatSettings.DecimalSeparator, '.').toDouble(&ok);
        if (!ok) throw EConvertError("'" + value.toString() + "' is not a valid floating point value");
        return number;
    }
    return value.toDouble();
}

void TField::SetAsFloat(double value) { SetValue(value); }

AnsiString TField::AsString() const
{
    const QVariant value = Value();
    if (!value.isValid()) return {};
    if (kind_ == fkLookup || type_ == ftString || type_ == ftMemo) return value.toString();
    if (IsWhole(type_)) return QString::number(value.toLongLong());
    // Fifteen significant digits hide binary rounding noise: the sum of 0.1 and 0.2 shows as 0.3,
    // with the locale's separator.
    if (IsNumber(type_)) return QString::number(value.toDouble(), 'g', 15).replace('.', FormatSettings.DecimalSeparator);
    if (IsDate(type_)) return DateText(type_, TDateTime(value.toDouble()));
    if (type_ == ftBoolean) return value.toBool() ? "True" : "False";
    return value.toString();
}

void TField::SetAsString(const AnsiString& text)
{
    // Empty text means null for types that would have to parse it. Text and memo fields go on to
    // the last line and store the text as it is.
    if (text.isEmpty() && type_ != ftString && type_ != ftMemo) return Clear();
    if (IsWhole(type_)) {
        bool ok = false;
        const qlonglong number = text.trimmed().toLongLong(&ok);
        if (!ok) throw EConvertError("'" + text + "' is not a valid integer value");
        return SetValue(number);
    }
    if (IsNumber(type_)) {
        bool ok = false;
        const double number = QString(text.trimmed()).replace(FormatSettings.DecimalSeparator, '.').toDouble(&ok);
        if (!ok) throw EConvertError("'" + text + "' is not a valid floating point value");
        return SetValue(number);
    }
    if (IsDate(type_)) return SetValue(ParseDate(text, type_).Val);
    // "True" in any letter case stores true; any other non-empty text stores false without an
    // error.
    if (type_ == ftBoolean) return SetValue(text.compare("True", Qt::CaseInsensitive) == 0);
    SetValue(text);
}

TDateTime TField::AsDateTime() const
{
    const QVariant value = Value();
    if (!value.isValid()) return TDateTime(0);
    // Text is parsed as a date-time, so it needs a date part; a time alone raises EConvertError.
    if (value.typeId() == QMetaType::QString) return ParseDate(value.toString(), ftDateTime);
    return TDateTime(value.toDouble());
}

void TField::SetAsDateTime(TDateTime value) { SetValue(value.Val); }

// ---- TDataSet ----

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet()
{
    Destroying();
    // Two passes, so that no source still points at this dataset when the first handler runs. The
    // sources are called directly, which means disabled controls do not hold this event back.
    for (TDataSource* source : sources_) source->dataSet_ = nullptr;
    for (TDataSource* source : sources_) source->DataEvent(deDataSetChange, 0);
}

TField* TDataSet::AddField(const AnsiString& name, TFieldType type)
{
    if (FindField(name)) throw EDatabaseError("Duplicate field name '" + name + "'");
    defs_.push_back({name, type});
    // The slot is the field count before the insertion, so it equals the field's index in fields_
    // and in each record.
    fields_.push_back(std::make_unique<TField>(this, name, type, FieldCount()));
    // Existing records gain a null value for the new field; without it, reading the new slot would
    // run past their end.
    for (Record& record : records_) record.emplace_back();
    if (buffer_.size() < fields_.size()) buffer_.resize(fields_.size());
    return fields_.back().get();
}

TField* TDataSet::AddLookupField(const AnsiString& name, const AnsiString& keyField, TDataSet* lookupDataSet,
                                 const AnsiString& lookupKeyField, const AnsiString& resultField)
{
    if (FindField(name)) throw EDatabaseError("Duplicate field name '" + name + "'");
    // A lookup field takes a slot too, although its value is never stored there, so that slots and
    // field indexes stay aligned. It gets no entry in defs_.
    fields_.push_back(std::make_unique<TField>(this, name, ftString, FieldCount()));
    for (Record& record : records_) record.emplace_back();
    if (buffer_.size() < fields_.size()) buffer_.resize(fields_.size());
    TField* field = fields_.back().get();
    field->kind_ = fkLookup;
    field->keyFields_ = keyField;
    field->lookupDataSet_ = lookupDataSet;
    field->lookupKeyFields_ = lookupKeyField;
    field->lookupResultField_ = resultField;
    return field;
}

TField* TDataSet::Fields(int index) const
{
    return index >= 0 && index < FieldCount() ? fields_[static_cast<size_t>(index)].get() : nullptr;
}

TField* TDataSet::FindField(const AnsiString& name) const
{
    for (const auto& field : fields_)
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) return field.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const AnsiString& name) const
{
    TField* field = FindField(name);
    if (!field) throw EDatabaseError(Name() + ": Field '" + name + "' not found");
    return field;
}

// Opening stands on the first record, with Eof set at once if there is none. Closing does not
// post, so values still in the buffer never reach the record.
void TDataSet::SetActive(bool active)
{
    if (active == Active()) return;
    activeOverride_ = -1;
    if (active) {
        state_ = dsBrowse;
        current_ = 0;
        bof_ = true;
        eof_ = records_.empty();
    } else {
        state_ = dsInactive;
    }
    // The state goes first, so links handle becoming active or inactive before they hear about the
    // records.
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
}

void TDataSet::CheckActive() const
{
    if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

// Called before the cursor moves or a record is added. Posting here matters because the buffer
// belongs to current_; moving first would make Post write it over another record.
void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert) Post();
}

void TDataSet::CheckRecord() const
{
    if (records_.empty()) throw EDatabaseError("Cannot perform this operation on an empty dataset");
}

// Ends any row override, so fields follow the cursor again. Callers set bof_ and eof_ beforehand,
// since handlers run inside this call and may read them.
void TDataSet::MoveTo(int index)
{
    activeOverride_ = -1;
    current_ = index;
    DataEvent(deDataSetScroll);
}

void TDataSet::First()
{
    CheckBrowseMode();
    bof_ = true;
    eof_ = records_.empty();
    MoveTo(0);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    eof_ = true;
    bof_ = records_.empty();
    MoveTo(std::max(0, RecordCount() - 1));
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

// Clamps the target to the existing records and sets Bof or Eof when the full distance could not
// be covered. With five records and current_ at 2, a distance of 4 stops at index 4, returns 2 and
// sets Eof.
int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    if (distance == 0 || records_.empty()) {
        if (records_.empty()) bof_ = eof_ = true;
        return 0;
    }
    const int target = std::clamp(current_ + distance, 0, RecordCount() - 1);
    const int moved = target - current_;
    // Landing exactly on the last record leaves Eof false; the next step forward moves 0 and sets
    // it. A loop that runs until Eof therefore still visits the last record.
    bof_ = distance < 0 && moved != distance;
    eof_ = distance > 0 && moved != distance;
    if (moved != 0) MoveTo(target);
    return moved;
}

// Compares against stored records, not the edit buffer. Numbers and dates must be equal as
// doubles, so the case and partial-key options affect only the remaining types.
bool TDataSet::Matches(const TField& field, int record, const QVariant& value, int options) const
{
    // A lookup field has no stored value and counts as null here, so it matches nothing but a null
    // value.
    const QVariant stored = field.kind_ == fkLookup ? QVariant() : records_[record][static_cast<size_t>(field.slot_)];
    if (!stored.isValid() || !value.isValid()) return !stored.isValid() && !value.isValid();
    if (IsNumber(field.type_) || IsDate(field.type_)) {
        bool ok = false;
        const double wanted = value.toDouble(&ok);
        return ok && stored.toDouble() == wanted;
    }
    const Qt::CaseSensitivity cs = options & loCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString text = stored.toString();
    return options & loPartialKey ? text.startsWith(value.toString(), cs) : text.compare(value.toString(), cs) == 0;
}

// Posts a pending edit, then scans from the first record wherever the cursor stands. When nothing
// matches, the cursor and the flags stay as they were.
bool TDataSet::Locate(const AnsiString& keyField, const QVariant& value, int options)
{
    CheckBrowseMode();
    const TField* field = FieldByName(keyField);
    for (int i = 0; i < RecordCount(); ++i) {
        if (!Matches(*field, i, value, options)) continue;
        bof_ = eof_ = false;
        MoveTo(i);
        return true;
    }
    return false;
}

// Reads stored records, so an edit in progress shows up here only after Post. A closed dataset
// gives null, while an unknown field name raises even when there are no records.
QVariant TDataSet::Lookup(const AnsiString& keyField, const QVariant& value, const AnsiString& resultField) const
{
    if (!Active()) return {};
    const TField* key = FieldByName(keyField);
    const TField* result = FieldByName(resultField);
    for (int i = 0; i < RecordCount(); ++i)
        if (Matches(*key, i, value, 0)) return records_[i][static_cast<size_t>(result->slot_)];
    return {};
}

int TDataSet::ActiveIndex() const
{
    if (!Active()) return -1;
    // An override beyond the last record is ignored and the current record is read instead.
    if (activeOverride_ >= 0 && activeOverride_ < RecordCount()) return activeOverride_;
    return records_.empty() ? -1 : current_;
}

TDataSet::Record* TDataSet::EditRecord()
{
    if (state_ != dsEdit && state_ != dsInsert) throw EDatabaseError("Dataset not in edit or insert mode");
    return &buffer_;
}

void TDataSet::SetState(TDataSetState state)
{
    if (state == state_) return;
    state_ = state;
    DataEvent(deUpdateState);
}

// The new record enters records_ at once as a row of nulls, so it already counts in RecordCount
// and links can show it. Post overwrites that row and Cancel removes it.
void TDataSet::Append()
{
    CheckBrowseMode();
    records_.emplace_back(fields_.size());
    buffer_.assign(fields_.size(), QVariant());
    current_ = RecordCount() - 1;
    activeOverride_ = -1;
    bof_ = eof_ = false;
    state_ = dsInsert;
    // The change goes out before the state, so links have brought the new row into their window by
    // the time they hear that editing began.
    DataEvent(deDataSetChange);
    DataEvent(deUpdateState);
}

void TDataSet::Insert()
{
    CheckBrowseMode();
    // The new row takes the current index and pushes the current record down: at index 2, the old
    // record becomes index 3. Cancel removes the row, which leaves the cursor on the old record
    // again.
    const int at = records_.empty() ? 0 : current_;
    records_.insert(records_.begin() + at, Record(fields_.size()));
    buffer_.assign(fields_.size(), QVariant());
    current_ = at;
    activeOverride_ = -1;
    bof_ = eof_ = false;
    state_ = dsInsert;
    DataEvent(deDataSetChange);
    DataEvent(deUpdateState);
}

void TDataSet::Edit()
{
    CheckActive();
    // Returning here keeps values already typed; copying the record again would overwrite them.
    if (state_ == dsEdit || state_ == dsInsert) return;
    if (records_.empty()) return Append();
    activeOverride_ = -1;
    // Edits change this copy, which is why Cancel has nothing to restore in the stored record.
    buffer_ = records_[current_];
    SetState(dsEdit);
}

void TDataSet::Post()
{
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert) throw EDatabaseError("Dataset not in edit or insert mode");
    if (state_ == dsInsert) {
        // Numbering continues from the highest value stored or handed out so far: with 4 and 9
        // stored and a counter of 0, the new record gets 10. The counter never goes back, so
        // deleting that record makes the next one 11. A value already set in the buffer is
        // replaced.
        for (const auto& field : fields_) {
            if (field->type_ != ftAutoInc) continue;
            for (const Record& record : records_)
                if (record[static_cast<size_t>(field->slot_)].isValid())
                    lastAutoInc_ = std::max(lastAutoInc_, record[static_cast<size_t>(field->slot_)].toInt());
            buffer_[static_cast<size_t>(field->slot_)] = ++lastAutoInc_;
        }
    }
    records_[current_] = buffer_;
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
}

void TDataSet::Cancel()
{
    if (state_ == dsInsert) {
        records_.erase(records_.begin() + current_);
        // Removing an appended last row would leave the cursor past the end: with four rows and
        // current_ at 3, it moves to 2.
        if (current_ >= RecordCount()) current_ = std::max(0, RecordCount() - 1);
    }
    if (state_ == dsEdit || state_ == dsInsert) {
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
    }
}

// While inserting, this removes just the new row, by way of Cancel. Otherwise the stored record
// goes, along with any unposted edit of it, and the cursor keeps its index and so lands on the
// following record, or on the last one if none follows.
void TDataSet::Delete()
{
    CheckActive();
    if (state_ == dsInsert) return Cancel();
    CheckRecord();
    records_.erase(records_.begin() + current_);
    if (current_ >= RecordCount()) current_ = std::max(0, RecordCount() - 1);
    eof_ = bof_ = records_.empty();
    activeOverride_ = -1;
    state_ = dsBrowse;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
}

void TDataSet::EnableControls()
{
    // Surplus calls are ignored at 0, so the count never turns negative.
    if (disabled_ == 0 || --disabled_ > 0) return;
    if (!pendingChange_) return;
    // Cleared before the events, so that a handler which disables the controls again can record
    // new changes. One state event and one change event stand for whatever was held back.
    pendingChange_ = false;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
}

void TDataSet::DataEvent(TDataEvent event, intptr_t info)
{
    if (IsDestroying()) return;
    // Held events are not queued: their kind and field are lost, and just the fact that something
    // happened is kept.
    if (disabled_ > 0) {
        pendingChange_ = true;
        return;
    }
    // A link may drop its source while it hears the event.
    const std::vector<TDataSource*> sources = sources_;
    // The copy keeps the iteration valid while handlers change sources_; looking each source up in
    // the live list skips those removed meanwhile.
    for (TDataSource* source : sources)
        if (std::find(sources_.begin(), sources_.end(), source) != sources_.end()) source->DataEvent(event, info);
}

// ---- TDataSource ----

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    Destroying();
    // Leaves the dataset's list, so the dataset no longer calls this source. The links then lose
    // their pointer and are not notified.
    SetDataSet(nullptr);
    for (TDataLink* link : links_) link->source_ = nullptr;
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == dataSet_) return;
    if (dataSet_) std::erase(dataSet_->sources_, this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->sources_.push_back(this);
    if (!IsDestroying()) DataEvent(deUpdateState, 0);
    if (!IsDestroying()) DataEvent(deDataSetChange, 0);
}

void TDataSource::Edit()
{
    // A closed dataset or one already being edited is left alone, so this does not raise for a
    // closed dataset as TDataSet::Edit would.
    if (dataSet_ && dataSet_->State() == dsBrowse) dataSet_->Edit();
}

// Links hear the event before the source's own handlers, so a handler finds them up to date.
// OnDataChange depends on the order of TDataEvent: deFieldChange to deDataSetScroll pass,
// deLayoutChange and deUpdateRecord do not.
void TDataSource::DataEvent(TDataEvent event, intptr_t info)
{
    const std::vector<TDataLink*> links = links_;
    for (TDataLink* link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->DataEvent(event, info);
    if (event == deUpdateState) {
        if (OnStateChange) OnStateChange(this);
    } else if (event <= deDataSetScroll && OnDataChange) {
        OnDataChange(this, event == deFieldChange ? reinterpret_cast<TField*>(info) : nullptr);
    }
}

// ---- TDataLink ----

TDataLink::~TDataLink()
{
    if (source_) std::erase(source_->links_, this);
}

// The link sends itself both events even when the new source is null, so a control also learns
// that it lost its data.
void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == source_) return;
    if (source_) std::erase(source_->links_, this);
    source_ = source;
    if (source_) source_->links_.push_back(this);
    first_ = 0;
    DataEvent(deUpdateState, 0);
    DataEvent(deDataSetChange, 0);
}

void TDataLink::SetBufferCount(int count)
{
    bufferCount_ = std::max(1, count);
    // UpdateWindow stands first because it must run in either case; the other way round, an active
    // link would skip it and keep a window of the old size.
    if (UpdateWindow() != 0 || Active()) DataSetChanged();
}

int TDataLink::RecordCount() const
{
    if (!Active()) return 0;
    // With 3 records and room for 5 rows this gives 3; with 10 records it is capped at 5.
    return std::clamp(DataSet()->RecordCount() - first_, 0, bufferCount_);
}

int TDataLink::ActiveRecord() const
{
    const TDataSet* dataSet = DataSet();
    if (!dataSet || dataSet->ActiveIndex() < 0) return 0;
    return dataSet->ActiveIndex() - first_;
}

void TDataLink::SetActiveRecord(int row)
{
    TDataSet* dataSet = DataSet();
    if (!dataSet) return;
    // With first_ at 4, row 2 reads record 6. The row is not checked here: ActiveIndex falls back
    // to the current record if the index is out of range. -1 means that the fields follow the
    // cursor.
    const int index = first_ + row;
    dataSet->activeOverride_ = index == dataSet->current_ ? -1 : index;
}

// Shifts the window no further than needed. With 5 rows, first_ at 0 and the cursor at 7, first_
// becomes 3, the current record fills the last row and the result is 3. An inactive link goes back
// to 0.
int TDataLink::UpdateWindow()
{
    if (!Active()) {
        const int distance = -first_;
        first_ = 0;
        return distance;
    }
    const TDataSet* dataSet = DataSet();
    const int old = first_;
    const int current = dataSet->current_;
    if (current < first_) first_ = current;
    else if (current >= first_ + bufferCount_) first_ = current - bufferCount_ + 1;
    // A window that runs past the last record takes the records before it instead.
    first_ = std::max(0, std::min(first_, dataSet->RecordCount() - bufferCount_));
    return first_ - old;
}

void TDataLink::DataEvent(TDataEvent event, intptr_t info)
{
    switch (event) {
    case deFieldChange:
    case deRecordChange: RecordChanged(event == deFieldChange ? reinterpret_cast<TField*>(info) : nullptr); break;
    // Called even for distance 0, since the cursor may have moved within the window.
    case deDataSetScroll: DataSetScrolled(UpdateWindow()); break;
    case deDataSetChange:
    case deLayoutChange: {
        const int distance = UpdateWindow();
        // The shift is reported before the change, so a control has the new position when it
        // rereads the rows.
        if (distance != 0) DataSetScrolled(distance);
        DataSetChanged();
        break;
    }
    case deUpdateState:
        // Compares with the last known state, because this event also arrives when nothing changed
        // for the link. Opening or closing is reported as ActiveChanged alone; starting or ending
        // an edit on an open dataset gives EditingChanged.
        if (Active() != wasActive_) {
            wasActive_ = Active();
            wasEditing_ = Editing();
            ActiveChanged();
        } else if (Editing() != wasEditing_) {
            wasEditing_ = Editing();
            EditingChanged();
        }
        break;
    default: break;
    }
}

// ---- TFieldDataLink ----

void TFieldDataLink::SetFieldName(const AnsiString& name)
{
    if (name == fieldName_) return;
    fieldName_ = name;
    Changed();
}

// Looked up by name on each call, so switching the dataset or adding the field later needs no
// update here.
TField* TFieldDataLink::Field() const { return DataSet() ? DataSet()->FindField(fieldName_) : nullptr; }

void TFieldDataLink::RecordChanged(TField* field)
{
    // A null field means the whole record changed, which concerns this link too; a change to
    // another field is ignored.
    if (!field || field == Field()) Changed();
}

void TFieldDataLink::Changed()
{
    if (OnDataChange) OnDataChange();
}
