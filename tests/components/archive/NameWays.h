// Every way the archive component makes or renames a table or a field, applied to an archive
// that holds table T of DescriptionCases with its rows; each answers whether the name was taken.
// Shared by the component's tests and the server's, whose peer goes the same ways.
#pragma once

#include "../../engine/archive/DescriptionCases.h"
#include "OrtanisArchive.h"

#include <functional>
#include <string>

namespace descriptioncases {

struct NameWay {
    const char* name;
    std::function<bool(TOrtanisArchive&, const clsString&)> apply;
    // A name taken reaches the file: a cursor's own field does not.
    bool saved = true;
};

inline std::vector<NameWay> NameWays()
{
    return {
        {"AddField", [](TOrtanisArchive& a, const clsString& n) { return a.AddField("T", n, 'T', "") >= 0; }},
        {"SqlAddField",
         [](TOrtanisArchive& a, const clsString& n) {
             const int cursor = a.SqlQuery("select * from T", "");
             const bool taken = a.SqlAddField(cursor, n, 'L', "", false) >= 0;
             a.SqlClose(cursor);
             return taken;
         },
         false},
        {"RenameField", [](TOrtanisArchive& a, const clsString& n) { return a.RenameField("T", "b", n) == 1; }},
        {"RenameTable", [](TOrtanisArchive& a, const clsString& n) { return a.RenameTable("T", n) == 1; }},
        {"CreateTable",
         [](TOrtanisArchive& a, const clsString& n) {
             clsTableInfo info = TableT();
             info.Name = n;
             return a.CreateTable(info);
         }},
        {"CreateTable with a field of the name",
         [](TOrtanisArchive& a, const clsString& n) {
             clsTableInfo info = TableT();
             info.Name = "U";
             info.Fields.SetValueAt(1, n);
             return a.CreateTable(info);
         }},
        {"CreateTables",
         [](TOrtanisArchive& a, const clsString& n) {
             quilbase::clsStrings items;
             for (const clsString& item : {n, clsString("a,b"), clsString("LT"), clsString(), clsString(),
                                           clsString("80,80"), clsString()})
                 items.AddCopy(item);
             a.CreateTables(items);
             clsTableInfo info;
             return a.GetTableInfo(n, info) && Text(info.Name) == Text(n);
         }},
    };
}

} // namespace descriptioncases
