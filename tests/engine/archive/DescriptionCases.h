// Changes of description offered to table "T", whose two rows hold a (L: 1 and 2) and b (T: "uno"
// and "due"): those that its rows do not fit or the file cannot carry, which every way of setting
// a description must refuse, and those whose saved file loads back with every row. Shared by the
// engine's, the archive component's and the server's tests.
#pragma once

#include "clsArchivio.h"
#include "clsRowSet.h"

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
    const auto named = [](const char* second) {
        clsTableInfo info = TableT();
        info.Fields.SetValueAt(1, second);
        return info;
    };
    clsTableInfo moved = TableT();
    moved.Folder = 3;
    return {
        {"no fields", with("", ""), false},
        {"one field", with("a", "L"), false},
        {"three fields", with("a,b,c", "LTL"), false},
        {"a comma in a name", named("b,c"), false},
        {"an empty name", named(""), false},
        {"an unknown letter", with("a,b", "LZ"), false},
        {"fewer letters than fields", with("a,b", "L"), false},
        {"more letters than fields", with("a,b", "LTT"), false},
        {"another type", with("a,b", "LL"), false},
        {"an array of the type", with("a,b", "lT"), false},
        {"fields renamed", with("x,y", "LT"), true},
        {"a text column as a formula", with("a,b", "L="), true},
        {"another folder", moved, true},
    };
}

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
    std::string out = std::string(fields.c_str()) + " " + types.c_str() + ":";
    for (int r = 0; r < t->GetRowCount(); ++r)
        if (!t->GetDeleted(r)) out += " " + std::to_string(t->GetIntFieldByColumn(0, r, 0));
    return out;
}

// What Loaded gives after a change: the description taken, or the old one when refused.
inline std::string Expected(const Change& change, bool taken)
{
    if (!taken) return "a,b LT: 1 2";
    return std::string(change.info.GetFieldsText().c_str()) + " " + change.info.Types.c_str() + ": 1 2";
}

} // namespace descriptioncases
