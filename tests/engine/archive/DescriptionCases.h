// Changes of description offered to table "T", whose two rows hold a (L: 1 and 2) and b (T: "uno"
// and "due"): those that its rows do not fit or the file cannot carry, which every way of setting
// a description must refuse, and those whose saved file loads back with every row. Shared by the
// engine's, the archive component's and the server's tests.
#pragma once

#include "clsArchivio.h"
#include "clsRowSet.h"
#include "clsUser.h"

#include <set>
#include <string>
#include <vector>

namespace descriptioncases {

using ortanis::clsTableInfo;
using quilbase::clsString;

inline clsTableInfo TableT(const char* fields = "a,b", const char* types = "LT")
{
    return clsTableInfo(nullptr, "T", fields, types, nullptr, nullptr, clsString(), 0, nullptr, 1, -1, 0, 0, nullptr,
                        clsString(), 0);
}

// A name of these bytes, NULs and all.
inline clsString Bytes(const std::string& bytes)
{
    clsString text;
    text.SetBytes(bytes.data(), static_cast<int>(bytes.size()));
    return text;
}

// Names offered for a table or a field: those the file cannot carry, which every operation that
// makes or renames one must refuse, and those it stores and loads back byte for byte.
struct NameCase {
    const char* what;
    clsString name;
    bool storable;
};

inline std::vector<NameCase> NameCases()
{
    using namespace std::string_literals;
    return {
        {"an empty name", clsString(), false},
        {"a comma in a name", "b,c", false},
        {"a NUL first", Bytes("\0\xff"s), false},
        {"a NUL inside", Bytes("a\0b"s), false},
        {"a NUL before a comma", Bytes("x\0,y"s), false},
        {"256 bytes", Bytes(std::string(256, 'n')), false},
        {"255 bytes", Bytes(std::string(255, 'n')), true},
        {"control bytes and 0xFF", Bytes("\x01\t\x1f\x7f\xff\xfe"s), true},
    };
}

struct Change {
    const char* what;
    clsTableInfo info;
    bool fits;
};

inline std::vector<Change> Changes()
{
    // Fields and letters set as given, whatever their counts.
    const auto with = [](const char* fields, const char* types) {
        clsTableInfo info = TableT();
        info.SetFieldsText(fields);
        info.Types = types;
        return info;
    };
    const auto named = [](const clsString& second) {
        clsTableInfo info = TableT();
        info.Fields.SetValueAt(1, second);
        return info;
    };
    clsTableInfo moved = TableT();
    moved.Folder = 3;
    std::vector<Change> changes{
        {"no fields", with("", ""), false},
        {"one field", with("a", "L"), false},
        {"three fields", with("a,b,c", "LTL"), false},
        {"an unknown letter", with("a,b", "LZ"), false},
        {"fewer letters than fields", with("a,b", "L"), false},
        {"more letters than fields", with("a,b", "LTT"), false},
        {"another type", with("a,b", "LL"), false},
        {"an array of the type", with("a,b", "lT"), false},
        {"fields renamed", with("x,y", "LT"), true},
        {"a text column as a formula", with("a,b", "L="), true},
        {"another folder", moved, true},
    };
    for (const NameCase& name : NameCases()) changes.push_back({name.what, named(name.name), name.storable});
    return changes;
}

// Every byte of a text.
inline std::string Text(const clsString& text) { return std::string(text.c_str(), static_cast<size_t>(text.Length())); }

// What a load of the file finds of table T: its fields and letters and each row's a, or why
// it found none.
inline std::string Loaded(const clsString& path)
{
    ortanis::clsArchivio back;
    if (back.LoadArchiveFile(path) != 1) return "not loaded";
    if (back.IsCorrupted()) return "damaged";
    ortanis::clsRowSet* t = back.FindRowSet("T");
    if (!t) return "no table";
    const clsString fields = t->GetFields();
    const clsString types = t->GetFieldTypes();
    std::string out = Text(fields) + " " + types.c_str() + ":";
    for (int r = 0; r < t->GetRowCount(); ++r)
        if (!t->GetDeleted(r)) out += " " + std::to_string(t->GetIntFieldByColumn(0, r, 0));
    return out;
}

// Every table and field name of the archive file, byte for byte; empty when it does not load.
inline std::set<std::string> NamesIn(const clsString& path)
{
    std::set<std::string> names;
    ortanis::clsArchivio back;
    if (back.LoadArchiveFile(path) != 1) return names;
    const ortanis::clsUser::TableIndex& tables = back.GetMainUser()->GetTables();
    for (int i = 0; i < tables.Count(); ++i) {
        const ortanis::clsRowSet* table = tables.GetValue(i);
        if (!table) continue;
        names.insert(Text(table->GetName()));
        for (int f = 0; f < table->GetFieldCount(); ++f) names.insert(Text(table->GetFieldName(f)));
    }
    return names;
}

// What Loaded gives after a change: the description taken, or the old one when refused.
inline std::string Expected(const Change& change, bool taken)
{
    if (!taken) return "a,b LT: 1 2";
    return Text(change.info.GetFieldsText()) + " " + change.info.Types.c_str() + ": 1 2";
}

} // namespace descriptioncases
