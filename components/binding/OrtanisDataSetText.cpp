// The row text form through a dataset: files and pastes read as the windows read what is typed,
// and the fields a line cannot carry written in hexadecimal.
#include "OrtanisDataSet.h"

#include "OrtanisHelpers.h"
#include "OutputFile.h"
#include "clsRowSet.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <string_view>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// Marks a piece whose field is written as bytes in hexadecimal; kHexMarkLength must stay the
// length of this text.
constexpr const char kHexMark[] = "HEX:";
constexpr int kHexMarkLength = 4;

// Each byte becomes two digits, high half first, so the bytes 41 0D give "HEX:410D". An empty
// value gives the bare mark, which HexBytes reads back as an empty value, not as a piece in
// another form.
clsString HexText(const clsString& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    clsString text(kHexMark);
    for (int i = 0; i < bytes.Length(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text.AppendChar(digits[byte >> 4]);
        text.AppendChar(digits[byte & 15]);
    }
    return text;
}

// The bytes of a piece in the hexadecimal form; none for a piece in another form.
std::optional<clsString> HexBytes(const clsString& piece)
{
    const int n = piece.Length();
    if (n < kHexMarkLength || std::string_view(piece.c_str(), kHexMarkLength) != kHexMark ||
        (n - kHexMarkLength) % 2 != 0)
        return std::nullopt;
    clsString bytes;
    for (int i = kHexMarkLength; i < n; i += 2) {
        unsigned value = 0;
        const char* first = piece.c_str() + i;
        const auto [end, error] = std::from_chars(first, first + 2, value, 16);
        // from_chars stops at the first character that is no digit: "4G" yields 4 with end one
        // character on, so the end is tested as well as the error.
        if (error != std::errc() || end != first + 2) return std::nullopt;
        bytes.AppendChar(static_cast<char>(value));
    }
    return bytes;
}

bool IsMasterColumn(const clsCInts& masters, int column)
{
    for (int i = 0; i < masters.Count(); ++i)
        if (masters.ValueAt(i) == column) return true;
    return false;
}

// from_chars takes no leading blanks, so they are skipped here, and it stops at the first
// character that is no digit: "  12 " gives 12. Empty, unreadable or overflowing text leaves 0,
// which MergeReadRows does not map to a new key.
int KeyOfPiece(const clsString& piece)
{
    const std::string_view text(piece.c_str(), static_cast<size_t>(piece.Length()));
    const size_t first = text.find_first_not_of(' ');
    int key = 0;
    if (first != std::string_view::npos) std::from_chars(text.data() + first, text.data() + text.size(), key);
    return key;
}

clsString Joined(const std::vector<clsString>& pieces)
{
    clsString line;
    for (size_t p = 0; p < pieces.size(); ++p) {
        if (p) line.AppendChar('\t');
        line += pieces[p];
    }
    return line;
}

} // namespace

namespace {

AnsiString PiecesText(const QString& heading, const std::vector<TMergeRefusal>& pieces)
{
    constexpr size_t kListed = 20;
    AnsiString text = heading;
    // Column and piece go in through one arg call, so a "%3" inside the column's name stays text.
    // With 23 pieces the loop lists 20 and the closing line counts 3 more.
    for (size_t i = 0; i < pieces.size() && i < kListed; ++i)
        text += QStringLiteral("\nriga %1, colonna \"%2\": \"%3\"")
                    .arg(pieces[i].line)
                    .arg(ToAnsiString(clsString(pieces[i].column.c_str())),
                         ToAnsiString(clsString(pieces[i].piece.c_str())));
    if (pieces.size() > kListed) text += QStringLiteral("\n... e altri %1.").arg(pieces.size() - kListed);
    return text;
}

} // namespace

AnsiString MergeRefusalsText(const std::vector<TMergeRefusal>& refused)
{
    return PiecesText(QStringLiteral("Questi valori non sono numeri adatti alla loro colonna e non sono stati scritti:"),
                      refused);
}

AnsiString MergeUnlistedText(const std::vector<TMergeRefusal>& unlisted)
{
    return PiecesText(QString::fromUtf8("Questi testi non sono voci dell'elenco della loro colonna e non sono stati "
                                        "scritti:"),
                      unlisted);
}

AnsiString MergeWrittenText(int rows)
{
    return rows <= 0   ? QStringLiteral("Nessuna riga importata.")
           : rows == 1 ? QStringLiteral("Importata 1 riga.")
                       : QStringLiteral("Importate %1 righe.").arg(rows);
}

// Runs write with row as the temporary current row, then goes back to the remembered one. The
// writes passed in name no row, so they must not run when the row could not be reached: they would
// land on another.
template <class Write> void TOrtanisDataSet::WriteAsImported(int row, Write write)
{
    const int remembered = GetCurrentRow();
    if (SetTemporaryRow(row)) write();
    RestoreRow(remembered);
}

// The source table's auto-increment field, or an empty name when the table is unknown or has none.
// MergeReadRows then works without keys, and SaveToTxt gives up if it has fields to write in
// hexadecimal.
clsString TOrtanisDataSet::SourceKeyField()
{
    clsTableInfo source;
    if (!GetSourceTableInfo(source) || source.AutoIncIndex < 0 || source.AutoIncIndex >= source.Fields.Count())
        return clsString();
    return source.Fields.ValueAt(source.AutoIncIndex);
}

// Maps each key to its row number, good until the rows are reloaded. emplace keeps the first row
// of a repeated key, and a negative column gives an empty map.
std::unordered_map<int, int> TOrtanisDataSet::RowsOfKeys(int column)
{
    std::unordered_map<int, int> rows;
    for (int r = 0, n = column >= 0 ? GetRowCount() : 0; r < n; ++r) rows.emplace(GetIntFieldByColumn(column, r, -1), r);
    return rows;
}

std::vector<int> TOrtanisDataSet::HexColumns() const
{
    std::vector<int> columns;
    int pos = 0;
    while (pos >= 0 && pos < hexFields_.Length()) {
        clsString name = clsString::NextToken(hexFields_, ',', pos, false, true);
        name.Trim(' ', true, false);
        if (const int column = GetFieldColumn(name); column >= 0) columns.push_back(column);
    }
    return columns;
}

// The last merge's results are cleared before the first test, so a failure here leaves no old ones
// to be reported. A plain merge with a header has its links checked, since a file may name keys
// this cursor does not show.
bool TOrtanisDataSet::MergeFromTxt(const clsString& fileName, bool trim, bool header, bool clear, bool pivot)
{
    mergeRefusals_.clear();
    mergeUnlinked_.clear();
    mergeMissingColumns_.clear();
    mergeWritten_ = 0;
    if (!Writable()) return false;
    clsCStrings lines;
    if (!lines.LoadTextLines(fileName)) return false;
    if (header && !pivot && !clear) return MergeReadRows(lines, trim, true);
    return MergeFromList(lines, trim, header, clear, pivot);
}

bool TOrtanisDataSet::MergeFromList(const clsCStrings& lines, bool trim, bool header, bool clear, bool pivot)
{
    mergeRefusals_.clear();
    mergeUnlinked_.clear();
    mergeMissingColumns_.clear();
    mergeWritten_ = 0;
    if (!Writable()) return false;
    // Pieces a user wrote are read here as typed numbers. Without a header the pieces are the
    // table's columns, which the engine alone knows.
    if (header && !pivot && !clear) return MergeReadRows(lines, trim, false);
    // Pivoted, clearing and headerless merges go to the engine whole: the refusals and the count
    // of written rows are not filled on this path.
    const bool merged = archive_->SqlMergeFromList(handle_, lines, trim, header, clear, pivot);
    Reload(true);
    return merged;
}

// Rewrites the lines before the engine merges them: unknown keys are blanked, typed values
// converted, hexadecimal pieces set aside. After the reload the rows are found again by id, to
// write those bytes and learn the new keys. rows, fileKeys and hexValues share one index, and ids
// is matched to it in the same order.
bool TOrtanisDataSet::MergeReadRows(const clsCStrings& lines, bool trim, bool checkLinks)
{
    if (lines.Count() < 1) return false;
    // A text's line breaks are in the file as they are (see SaveToTxt).
    std::vector<ortanis::clsTextRow> rows = ortanis::clsRowSet::ReadTextRows(lines, 1, "\r\n", true);
    std::vector<clsString> names = ortanis::clsRow::SplitAtTabs(lines.ValueAt(0));
    // Runs parallel to the pieces of a line: columns[p] is the column of piece p, negative for a
    // heading the dataset does not know.
    std::vector<int> columns;
    for (clsString& name : names) {
        name.Unquote(true, 0);
        columns.push_back(GetFieldColumn(name));
    }
    // The key's piece, and the keys this cursor (the current condominium's rows) shows.
    const clsString keyField = SourceKeyField();
    const int keyColumn = keyField.IsEmpty() ? -1 : GetFieldColumn(keyField);
    int keyPiece = -1;
    for (size_t p = 0; keyColumn >= 0 && p < columns.size(); ++p)
        if (columns[p] == keyColumn) keyPiece = static_cast<int>(p);
    // The fields a row's values go to: not its key, the master's fields nor the rows' order.
    clsCInts masterColumns;
    archive_->SqlGetMasterDestFields(handle_, masterColumns);
    const auto holdsValues = [&](int column) {
        return column >= 0 && column != keyColumn && !IsMasterColumn(masterColumns, column) &&
               GetFieldName(column).CompareNoCase("Ordine") != 0;
    };
    // A file with no usable column is turned away before anything is written, and
    // mergeMissingColumns_ receives the columns it could have had.
    if (checkLinks && std::none_of(columns.begin(), columns.end(), holdsValues)) {
        for (int column = 0; column < GetColCount(); ++column)
            if (holdsValues(column)) mergeMissingColumns_.push_back(Std(GetFieldName(column)));
        return false;
    }
    // A line with no value for any of them is no row.
    std::erase_if(rows, [&](const ortanis::clsTextRow& row) {
        for (size_t p = 0; p < row.pieces.size() && p < columns.size(); ++p)
            if (holdsValues(columns[p]) && !clsString(row.pieces[p]).Trim(' ', true, false).IsEmpty()) return false;
        return true;
    });
    const std::unordered_map<int, int> rowOfKey = RowsOfKeys(keyPiece >= 0 ? keyColumn : -1);
    const std::vector<int> hex = HexColumns();

    clsCStrings read;
    read.AddValue(lines.ValueAt(0));
    std::vector<int> fileKeys(rows.size(), 0);
    std::vector<std::vector<std::pair<int, clsString>>> hexValues(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<clsString>& pieces = rows[i].pieces;
        int row = -1;
        if (keyPiece >= 0 && keyPiece < static_cast<int>(pieces.size())) {
            const int key = KeyOfPiece(pieces[static_cast<size_t>(keyPiece)]);
            const auto found = rowOfKey.find(key);
            if (found != rowOfKey.end()) {
                row = found->second;
            } else {
                // A key no row of this cursor has may be another condominium's: the row is a new one.
                fileKeys[i] = key;
                // With its key blanked the row can get one of its own. If the cursor shows keys 1
                // to 9 and the line says 15, fileKeys[i] keeps 15, to be paired after the merge
                // with the key the row received, 42 say.
                pieces[static_cast<size_t>(keyPiece)].Clear();
            }
        }
        for (size_t p = 0; p < pieces.size() && p < columns.size(); ++p) {
            if (columns[p] < 0 || static_cast<int>(p) == keyPiece) continue;
            if (std::find(hex.begin(), hex.end(), columns[p]) != hex.end()) {
                // Written after the merge, byte for byte: the line form would change its line ends.
                if (std::optional<clsString> bytes = HexBytes(pieces[p])) {
                    hexValues[i].emplace_back(columns[p], *bytes);
                    pieces[p].Clear();
                }
                continue;
            }
            if (clsString(pieces[p]).Trim(' ', true, false).IsEmpty()) continue;
            const std::optional<clsString> value = PastedFieldText(GetFieldTypeByColumn(columns[p]), pieces[p]);
            if (value) {
                pieces[p] = *value;
                continue;
            }
            // The refusal is recorded before the piece is replaced. An existing row then gets its
            // stored text back, so the merge leaves that field as it was; a new row gets an empty
            // one.
            mergeRefusals_.push_back({rows[i].number, Std(names[p]), Std(pieces[p])});
            pieces[p] = row >= 0 ? GetTextFieldByColumn(columns[p], row, -1) : clsString();
        }
        read.AddValue(Joined(pieces));
    }
    clsCInts ids;
    const int written = archive_->SqlMergeTextLines(handle_, read, trim, true, ids);
    mergeWritten_ = std::max(written, 0);
    // Row numbers taken before the merge may no longer hold after the reload, so from here on rows
    // are found by the ids the engine returned.
    Reload(true);
    std::unordered_map<int, int> keyOfFileKey;
    for (int i = 0; i < ids.Count() && i < static_cast<int>(rows.size()); ++i) {
        const int r = archive_->SqlFindRowByIdObj(handle_, static_cast<unsigned int>(ids.ValueAt(i)));
        if (r < 0) continue;
        for (const auto& [column, bytes] : hexValues[static_cast<size_t>(i)])
            WriteAsImported(r, [&, &column = column, &bytes = bytes] { archive_->SqlSetTextFieldByColumn(handle_, column, bytes, -1); });
        // Pairs the file's key with the new row's, 15 with 42 in the example above; if two lines
        // carry the same file key, the first wins.
        if (fileKeys[static_cast<size_t>(i)] > 0 && keyPiece >= 0)
            keyOfFileKey.emplace(fileKeys[static_cast<size_t>(i)], GetIntFieldByColumn(columns[keyPiece], r, -1));
    }
    if (checkLinks) CheckImportedLinks(columns, ids, keyOfFileKey);
    return written > 0;
}

// Runs once all lines have their new keys, so a line may refer to one further down. In a link into
// this same table the file's key is first turned into the new one; then a link its row is not
// offered is emptied and counted under its field in mergeUnlinked_.
void TOrtanisDataSet::CheckImportedLinks(const std::vector<int>& columns, const clsCInts& ids,
                                         const std::unordered_map<int, int>& keyOfFileKey)
{
    clsTableInfo source;
    if (!GetSourceTableInfo(source)) return;
    const clsString keyField = SourceKeyField();
    // The fields the master fills take its value: they are no links of the file's.
    clsCInts masterColumns;
    archive_->SqlGetMasterDestFields(handle_, masterColumns);
    std::set<int> checked;
    for (const int column : columns) {
        // A column named twice in the header is handled once; otherwise a link mapped from 15 to
        // 42 would be mapped again if the file also had a key 42.
        if (column < 0 || !checked.insert(column).second || IsMasterColumn(masterColumns, column)) continue;
        const clsString name = GetFieldName(column);
        clsString table, linkKey;
        if (name.CompareNoCase(keyField) == 0 || !archive_->SqlGetLinkTarget(handle_, name, table, linkKey)) continue;
        const bool toItself = table.CompareNoCase(source.Name) == 0 && linkKey.CompareNoCase(keyField) == 0;
        int emptied = 0;
        for (int i = 0; i < ids.Count(); ++i) {
            const int r = archive_->SqlFindRowByIdObj(handle_, static_cast<unsigned int>(ids.ValueAt(i)));
            if (r < 0) continue;
            int key = GetIntFieldByColumn(column, r, -1);
            if (key == 0) continue;
            if (const auto mapped = keyOfFileKey.find(key); toItself && mapped != keyOfFileKey.end()) {
                key = mapped->second;
                WriteAsImported(r, [&] { archive_->SqlSetIntFieldByColumn(handle_, column, key, -1); });
            }
            if (archive_->SqlLinkOffers(handle_, name, r, clsString().SetInt(key))) continue;
            WriteAsImported(r, [&] { archive_->SqlSetTextFieldByColumn(handle_, column, clsString(), -1); });
            ++emptied;
        }
        if (emptied > 0) mergeUnlinked_.push_back({Std(name), emptied});
    }
}

namespace {

// A file the user names for an export is written as a direct write of it would be.
bool WriteLines(const clsCStrings& lines, const clsString& fileName, bool* cut)
{
    const clsString text = lines.Joined("\r\n");
    return quilbase::WriteOutputBytes(fileName.c_str(), text.Buffer(), static_cast<size_t>(text.Length()), cut);
}

} // namespace

bool TOrtanisDataSet::SaveToTxt(const clsString& fileName, bool trim, int separatorCode, bool selectedOnly,
                                const clsCInts& columns, bool header, bool* cut)
{
    if (cut) *cut = false;
    if (!Ready()) return false;
    // Only a whole export with a header and no separator code is built here; the engine writes the
    // other forms itself, and cut then stays false.
    if (separatorCode != 0 || !header || selectedOnly)
        return archive_->SqlSaveToTxt(handle_, fileName, trim, separatorCode, selectedOnly, columns, header);
    // Texts keep their line breaks, so the array separator never stands for one.
    clsCStrings lines;
    if (!archive_->SqlSaveTextLines(handle_, lines, trim, header)) return false;
    const std::vector<int> hex = HexColumns();
    if (hex.empty()) return WriteLines(lines, fileName, cut);
    // The rows' own bytes, found by their key, take the place of the line form of those fields.
    const clsString keyField = SourceKeyField();
    // Without a key the rows behind the lines cannot be told, and the line form would lose the
    // bytes the hexadecimal is there to keep, so nothing is written.
    if (keyField.IsEmpty()) return false;
    const int keyColumn = GetFieldColumn(keyField);
    const std::unordered_map<int, int> rowOfKey = RowsOfKeys(keyColumn);
    clsCStrings out;
    for (int i = 0; i < lines.Count(); ++i) {
        if (i == 0) {
            out.AddValue(lines.ValueAt(0));
            continue;
        }
        clsCStrings line;
        line.AddValue(lines.ValueAt(i));
        std::vector<ortanis::clsTextRow> row = ortanis::clsRowSet::ReadTextRows(line, 0, archive_->GetArraySeparator(), true);
        if (row.empty()) {
            out.AddValue(lines.ValueAt(i));
            continue;
        }
        std::vector<clsString>& pieces = row.front().pieces;
        // The exported pieces stand in column order, so a column number is also the index of its
        // piece. A line whose key is not found keeps its line form.
        const auto found = keyColumn >= 0 && keyColumn < static_cast<int>(pieces.size())
                               ? rowOfKey.find(KeyOfPiece(pieces[static_cast<size_t>(keyColumn)]))
                               : rowOfKey.end();
        if (found != rowOfKey.end())
            for (const int column : hex)
                if (column < static_cast<int>(pieces.size()))
                    pieces[static_cast<size_t>(column)] = HexText(GetTextFieldByColumn(column, found->second, -1));
        out.AddValue(Joined(pieces));
    }
    return WriteLines(out, fileName, cut);
}
