// A table's block in the archive file (layout in ArchiveFile.h) and the table entries of the
// row-update blocks.
#include "ArchiveFile.h"
#include "clsRowData.h"
#include "clsRowSet.h"

#include "Baseutils.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <string>
#include <vector>

using quilbase::clsFile;

namespace ortanis {

using namespace archivefile;

namespace {

// The smallest row record is a deleted-row record: its kind and a one-byte id.
constexpr int64_t kMinRecordBytes = 2;

// What the block reader accepts of a description: a name, one known letter per field, and a
// name list that splits back into as many names as there are fields.
bool ReadsBack(const clsTableInfo& info)
{
    if (info.Name.IsEmpty() || clsTableInfo::HoldsNul(info.Name) || info.Types.Length() != info.GetFieldCount())
        return false;
    for (int i = 0; i < info.Types.Length(); ++i)
        if (!clsTableInfo::IsStorableType(info.Types[i]) || !clsTableInfo::IsCarriedName(info.GetFieldName(i)))
            return false;
    return true;
}

int StoredWidth(int width) { return width < 1 || width > kMaxColumnWidth ? kDefaultColumnWidth : width; }

// A count read from the file that cannot fit in what is left of it, each item taking at least
// itemBytes, is damage; a file of unknown size takes the count as it is.
bool CountFits(const clsFile& file, uint32_t count, int64_t itemBytes)
{
    const int64_t left = file.BytesLeft(static_cast<int64_t>(count) * itemBytes);
    return left < 0 || static_cast<int64_t>(count) <= left / itemBytes;
}

} // namespace

int clsRowSet::WriteTable(clsFile& file, int key, bool structureOnly, bool updateMode)
{
    // A description the loader would refuse is not written, so no save reports it stored.
    if (!ReadsBack(info_)) return 0;
    const uint64_t wideKey = WideKey(key);

    std::vector<const clsRow*> rows;
    if (!structureOnly) {
        for (int i = 0; i < rows_.Count(); ++i) {
            const clsRow* row = rows_.Get(i);
            if (!row || row->IsMarked()) continue;
            if (updateMode ? row->IsModified() : !row->IsDeleted()) rows.push_back(row);
        }
    }
    if (updateMode && rows.empty()) return file.WriteVarInt(kTableSkipped) > 0 ? 1 : 0;

    const clsString linkedFields = info_.GetLinkedFieldsText();
    const clsString properties = info_.GetPropertiesText();
    uint32_t flags = tfWidths;
    if (!info_.OrderBy.IsEmpty()) flags |= tfOrderBy;
    if (info_.AutoIncIndex >= 0) flags |= tfAutoIncrement;
    if (!info_.KeyFields.IsEmpty()) flags |= tfKeyFields;
    if (info_.RowFilterOn) flags |= tfRowFilter;
    if (!info_.OdbcLink.IsEmpty()) flags |= tfOdbcLink;
    if (info_.PassThrough) flags |= tfPassThrough;
    if (!linkedFields.IsEmpty()) flags |= tfLinkedFields;
    if (!info_.Text.IsEmpty()) flags |= tfText;
    if (!properties.IsEmpty()) flags |= tfProperties;

    bool ok = true;
    auto number = [&](uint32_t value) { ok = file.WriteVarInt(value) > 0 && ok; };
    auto text = [&](const clsString& value) { ok = WriteKeyedString(file, wideKey, value) && ok; };

    const int fieldCount = info_.GetFieldCount();
    number(kTableStart);
    number(flags);
    text(info_.Name);
    number(static_cast<uint32_t>(fieldCount));
    number(static_cast<uint32_t>(rows.size()));
    text(info_.GetFieldsText());
    text(info_.Types);
    if (!ok) return 0;
    // The records of data rows go to the file in large pieces rather than value by value.
    clsString pending;
    for (const clsRow* row : rows) {
        const clsRowData* data = row->GetRowData();
        const bool written = data == row ? data->WriteRecord(wideKey, file, pending, updateMode)
                                         : clsRowData::FlushPending(file, pending) && row->WriteToFile(wideKey, file, updateMode);
        if (!written) return 0;
    }
    if (!clsRowData::FlushPending(file, pending)) return 0;

    number(static_cast<uint32_t>(info_.Folder));
    if (flags & tfOrderBy) text(info_.OrderBy);
    for (int i = 0; i < fieldCount; ++i) number(static_cast<uint32_t>(StoredWidth(info_.Widths.ValueAt(i))));
    if (flags & tfAutoIncrement) {
        number(static_cast<uint32_t>(info_.AutoIncIndex));
        number(static_cast<uint32_t>(info_.AutoIncValue));
    }
    if (flags & tfKeyFields) text(info_.KeyFields);
    if (flags & tfRowFilter) text(info_.RowFilter);
    if (flags & tfOdbcLink) text(info_.OdbcLink);
    if (flags & tfLinkedFields) text(linkedFields);
    if (flags & tfText) text(info_.Text);
    if (flags & tfProperties) text(properties);
    number(kTableEnd);
    return ok && file.IsGood() ? 1 : 0;
}

clsString clsRowSet::UnstorableContent() const
{
    // A NUL would end the message where it is shown.
    const auto shown = [](const clsString& name) {
        std::string text;
        for (int i = 0; i < name.Length(); ++i) text += name.c_str()[i] == '\0' ? std::string("\\0") : std::string(1, name.c_str()[i]);
        return clsString(text.c_str());
    };
    const clsString table = clsString("table ") + shown(info_.Name);
    if (info_.Name.IsEmpty() || clsTableInfo::HoldsNul(info_.Name)) return table + ": a name the file cannot carry";
    for (int f = 0; f < info_.GetFieldCount(); ++f) {
        const clsString field = table + ", field " + shown(info_.GetFieldName(f));
        if (!clsTableInfo::IsCarriedName(info_.GetFieldName(f))) return field + ": a name the file cannot carry";
        if (f >= info_.Types.Length() || !clsTableInfo::IsStorableType(info_.Types[f]))
            return field + ": a type the file does not know";
        // Arrays keep their elements apart, each short enough where it was set.
        if (info_.Types[f] >= 'a' && info_.Types[f] <= 'z') continue;
        for (int i = 0; i < rows_.Count(); ++i) {
            const clsRow* row = rows_.Get(i);
            if (row && !row->IsDeleted() && row->GetText(f, 0).Length() > quilbase::kMaxStringLength)
                return field + ": a text longer than the file can carry";
        }
    }
    if (info_.Types.Length() != info_.GetFieldCount()) return table + ": not one type letter for each field";
    return {};
}

uint32_t clsRowSet::ReadTable(clsFile& file, uint64_t key, int version)
{
    Clear();
    info_.Bad = false;
    try {
        if (version <= 6) quilbase::ThrowRuntimeError("ARCHIVE TOO OLD!");
        uint32_t value = file.ReadVarInt();
        if (value != kTableStart) return value;
        while (value == kTableStart) value = file.ReadVarInt();
        if (value & 0x80000000u) return 0;
        const bool statusByte = (value & tfStatusByte) != 0;
        const uint32_t flags = value & ~static_cast<uint32_t>(tfStatusByte);

        // Files before format 27 kept these strings plain.
        const uint64_t headKey = version < 27 ? 0 : key;
        info_.Name = ReadKeyedString(file, headKey);
        const uint32_t fieldCount = file.ReadVarInt();
        const uint32_t rowCount = file.ReadVarInt();
        info_.SetFieldsText(ReadKeyedString(file, headKey));
        if (fieldCount != static_cast<uint32_t>(info_.GetFieldCount())) return 0;
        clsString types = ReadKeyedString(file, headKey);
        // Every row is built from the letters, one field each: a mismatch would misread them all.
        if (types.Length() != info_.GetFieldCount()) {
            info_.Bad = true;
            return 0;
        }
        for (int i = 0; i < types.Length(); ++i) {
            // Older files used D for floating point.
            if (version < 16 && types[i] == 'D') types.Buffer()[i] = 'F';
            if (!clsTableInfo::IsStorableType(types[i])) {
                info_.Bad = true;
                quilbase::ThrowRuntimeError("clsRowSet: bad field type!");
            }
        }
        info_.Types = types;

        if (!CountFits(file, rowCount, kMinRecordBytes)) {
            info_.Bad = true;
            return 0;
        }
        // A count the file's size vouches for: the list takes it in one step, not by copies.
        if (file.BytesLeft() >= 0 && rowCount <= static_cast<uint32_t>(INT_MAX)) rows_.Reserve(static_cast<int>(rowCount));
        // Counted as read, so that the first count after opening the file reads no row.
        int live = 0;
        const quilbase::clsKeyStreamHead keys(key);
        // A block of room serves a file's many rows; a small table's rows are allocated one by one.
        constexpr uint32_t kRowsForRoom = 16384;
        rowLayouts_.WantRowRoom(rowCount >= kRowsForRoom);
        for (uint32_t i = 0; i < rowCount; ++i) {
            // The kind comes first so that a deleted record gets a row without room for fields.
            const int kind = file.GetChar();
            clsRowData* row = clsRowData::ForRecord(this, kind);
            if (AppendRow(row) < 0) row = nullptr;
            if (!row || !row->ReadRecordOfKind(kind, keys, file, statusByte)) {
                info_.Bad = true;
                return 0;
            }
            row->ClearModified();
            live += !row->IsDeleted() && !row->IsMarked();
        }
        rowLayouts_.WantRowRoom(false);
        KnowLiveRows(live);
        currentRow_ = -1;

        const int folder = static_cast<int>(file.ReadVarInt());
        info_.Folder = folder <= 0 ? 1 : folder;
        info_.OrderBy.Clear();
        if (flags & tfOrderBy) info_.OrderBy = ReadKeyedString(file, key);
        info_.Widths.Clear();
        for (int i = 0; i < info_.GetFieldCount(); ++i) {
            const int width = (flags & tfWidths) ? static_cast<int>(file.ReadVarInt()) : kDefaultColumnWidth;
            info_.Widths.AddValue(width < 0 || width > kMaxColumnWidth ? kDefaultColumnWidth : width);
        }
        if (flags & tfAutoIncrement) {
            const int column = version >= 9 ? static_cast<int>(file.ReadVarInt()) : 0;
            int next = static_cast<int>(file.ReadVarInt());
            if (column >= 0 && column < info_.GetFieldCount()) {
                // The counter never falls behind a key already given out.
                for (int i = 0; i < rows_.Count(); ++i)
                    if (const clsRow* row = rows_.Get(i)) next = std::max(next, row->GetInt(column, 0));
                SetAutoIncIndex(column);
                SetAutoIncValue(next);
            }
        }
        if (flags & tfPairs) {
            const uint32_t pairs = file.ReadVarInt();
            if (!CountFits(file, pairs, 2)) {
                info_.Bad = true;
                return 0;
            }
            for (uint32_t i = 0; i < 2 * pairs; ++i) file.ReadVarInt();
        }
        if (flags & tfKeyFields) info_.KeyFields = ReadKeyedString(file, key);
        if (version >= 14) {
            if (version <= 16 || (flags & tfRowFilter)) info_.RowFilter = ReadKeyedString(file, key);
            info_.RowFilterOn = (flags & tfRowFilter) != 0 && !info_.RowFilter.IsEmpty();
        }
        if (flags & tfOdbcLink) info_.OdbcLink = ReadKeyedString(file, key);
        info_.PassThrough = (flags & tfPassThrough) != 0;
        if (flags & tfLinkedFields) info_.SetLinkedFieldsText(ReadKeyedString(file, key));
        if (flags & tfText) info_.Text = ReadKeyedString(file, key);
        if (flags & tfProperties) info_.SetPropertiesText(ReadKeyedString(file, key));

        if (file.ReadVarInt() == kTableEnd) return kTableStart;
        info_.Bad = true;
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
}

uint32_t clsRowSet::LoadTable(clsFile& file, uint64_t key, int version, bool recover)
{
    const uint32_t result = ReadTable(file, key, version);
    // What stands in a block's place is no damage; anything else is.
    info_.Bad = result != kTableStart && result != kTableSkipped && result != kTableEnd && result != kFileEnd;
    if (!info_.Bad) return result;
    // Files before format 23 could hold a blob table no reader understands; it is rebuilt anyway.
    const bool oldBlobs = version < 23 && info_.Name.CompareNoCase("ZSYSBLOBS") == 0;
    if (!recover && !oldBlobs) return result;
    const int start = file.Tell();
    // The whole rest of the file, as it is now.
    const int64_t left = file.BytesLeft(INT64_MAX);
    if (start < 0 || left < 0) return 0;
    for (int64_t at = start; at < start + left; ++at) {
        if (!file.Seek(static_cast<int>(at))) return 0;
        if (file.ReadVarInt() == kTableEnd) return kTableEnd;
    }
    return 0;
}

clsRowData* clsRowSet::ReadRowSlot()
{
    // Without fields: the record read into it decides whether it needs them.
    auto* row = new clsRowData(this, false);
    return AppendRow(row) >= 0 ? row : nullptr;
}

bool clsRowSet::ReadRowUpdates(clsFile& file, uint64_t key)
{
    // Updated records may change a row's state without the table hearing of it.
    ForgetLiveRows();
    try {
        for (;;) {
            const int kind = file.GetChar();
            if (kind != ruRow) return kind == ruTableEnd;
            const int id = static_cast<int>(file.ReadVarInt());
            const int index = FindRowByIdObj(id);
            clsRowData* row = index >= 0 ? (GetRow(index) ? GetRow(index)->GetRowData() : nullptr) : ReadRowSlot();
            if (!row) return false;
            if (!row->ReplaceFromFile(key, file)) {
                // A row made for the record goes again rather than stay half read.
                if (index < 0) RemoveRow(rows_.IndexOf(row));
                return false;
            }
            row->ClearModified();
        }
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace ortanis
