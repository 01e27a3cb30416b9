// FSEARCH and FTSEARCH: the names of the archive's tables, their folders, the tables with a row
// for which a formula holds, and the tables holding some values (the archive's value search). Values are compared as
// they are, never put into a statement, so any text (an apostrophe included) is searched safely.
#include "clsParser.h"

#include "clsCStrings.h"

namespace ortanis {

namespace {

// The tables among the archive's whose field (every field when empty) holds one of the values.
clsString TablesHolding(clsParserArchive* archive, const clsString& field, const clsStrings& values)
{
    clsStrings names;
    quilbase::clsCInts hits;
    if (archive) archive->SearchTablesByValues(field, values, names, hits, quilbase::scEqual);
    return names.Join(",");
}

} // namespace

int clsParser::FnSearch(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc < 1) return SetError(peParameterCount, entry.position);
    const clsString command = Arg(0).ToString();
    clsStrings names;
    if (command.CompareNoCase("table") == 0) {
        if (argc != 2) return SetError(peParameterCount, entry.position);
        Arg(0).SetText(archive_ ? archive_->GetTableFolderPath(Arg(1).ToString()) : clsString());
    } else if (command.CompareNoCase("tables") == 0) {
        if (archive_) archive_->ListTables(names, -1, false, false);
        Arg(0).SetText(names.Join(","));
    } else if (command.CompareNoCase("tables formula") == 0) {
        if (argc != 2) return SetError(peParameterCount, entry.position);
        const clsString formula = Arg(1).ToString();
        clsStrings found;
        if (archive_) {
            archive_->ListTables(names, -1, false, false);
            PushState();
            for (int i = 0; i < names.Count(); ++i) {
                // A scope per table: the row bound for one table must not answer for the next.
                PushVariables();
                if (archive_->CountTableRowsWhere(names.ValueAt(i), formula, true) > 0) found.AddCopy(names.ValueAt(i));
                PopVariables();
            }
            PopState();
        }
        Arg(0).SetText(found.Join(","));
    } else if (command.CompareNoCase("folder") == 0) {
        Arg(0).SetText("#" + command + "#");
    } else if (command.CompareNoCase("value") == 0) {
        if (argc < 3) return SetError(peParameterCount, entry.position);
        clsStrings values;
        for (int i = 2; i < argc; ++i) values.AddCopy(Arg(i).ToString());
        Arg(0).SetText(TablesHolding(archive_, Arg(1).ToString(), values));
    } else {
        return SetError(peParameterCount, entry.position);
    }
    return 0;
}

int clsParser::FnTableSearch(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc < 1) return SetError(peParameterCount, entry.position);
    clsStrings values;
    for (int i = 0; i < argc; ++i) values.AddCopy(Arg(i).ToString());
    Arg(0).SetText(TablesHolding(archive_, FtField(), values));
    return 0;
}

} // namespace ortanis
