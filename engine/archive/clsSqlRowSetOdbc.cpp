// Statements on tables linked to an external database (a table whose description names an
// OdbcLink). A select sends "select <the table's fields> from <table> where <condition>" (the
// caller's own select for a PassThrough table) and copies each answered row into a row of the
// cursor, field by field as text, taking for each field the result column at the position of its
// name in the linked table's description. Deletes, inserts and updates go to the database as the
// caller wrote them and are committed at once.
#include "clsArchivio.h"
#include "clsRowData.h"
#include "clsSqlRowSet.h"

#include <vector>

namespace ortanis {

namespace {

// Word number index (from 0) of the normalised statement, cut at its first "(".
clsString StatementWord(const clsString& text, int index)
{
    int from = 0;
    for (int i = 0; i < index; ++i) {
        const int blank = text.IndexOf(' ', from);
        if (blank < 0) return clsString();
        from = blank + 1;
    }
    int end = text.IndexOf(' ', from);
    if (end < 0) end = text.Length();
    const int open = text.IndexOf('(', from);
    if (open >= 0 && open < end) end = open;
    return text.SubString(from, end - from);
}

clsString Trimmed(const clsString& text)
{
    clsString t = text;
    t.Trim(' ', true, false);
    return t;
}

} // namespace

int clsSqlRowSet::ForwardToLinkedDatabase(const clsString& text, const clsString& callerText)
{
    const char kind = static_cast<char>(text.FirstChar() | 0x20);
    const int word = kind == 'd' || kind == 'i' ? 2 : kind == 'u' ? 1 : -1;
    clsArchivio* archive = GetArchive();
    if (word < 0 || !archive) return kNotLinked;
    const clsRowSet* table = archive->FindRowSet(StatementWord(text, word));
    if (!table || table->GetTableInfo().OdbcLink.IsEmpty()) return kNotLinked;
    qsodbc::clsOdbcDatabase* database = archive->GetOdbcDatabase(table->GetTableInfo().OdbcLink);
    if (!database) return -1;
    ClearRows();
    SetLinkedDatabase(true);
    return database->Execute(Trimmed(callerText), true) ? 1 : -1;
}

int clsSqlRowSet::SelectLinked(const clsRowSet& table, const clsString& condition, const clsString& orderBy)
{
    const clsTableInfo& linked = table.GetTableInfo();
    clsArchivio* archive = GetArchive();
    qsodbc::clsOdbcDatabase* database = archive ? archive->GetOdbcDatabase(linked.OdbcLink) : nullptr;
    if (!database) return Fail(-1);
    SetLinkedDatabase(true);

    clsString sql;
    if (linked.PassThrough) {
        sql = callerText_.IsEmpty() ? GetQuery() : Trimmed(callerText_);
    } else {
        sql = "select " + table.GetFields() + " from " + table.GetName();
        if (!condition.IsEmpty()) sql += " where " + condition;
    }
    std::unique_ptr<qsodbc::clsOdbcSql> query = database->Query(sql);
    if (!query) return Fail(-1);

    std::vector<int> columns;
    for (int f = 0; f < GetFieldCount(); ++f) columns.push_back(table.GetFieldIndex(GetFieldName(f)));
    while (query->Fetch()) {
        auto* row = new clsRowData(this, true);
        if (AppendRow(row) < 0) return Fail(-1);
        for (size_t f = 0; f < columns.size(); ++f)
            if (const qsodbc::clsOdbcColumn* column = query->GetColumn(columns[f]))
                row->SetText(static_cast<int>(f), column->GetText(), 0);
        row->ClearModified();
    }
    query.reset();

    if (GetRowCount() > 0) {
        if (!Sort(orderBy)) return Fail(-1);
        SetCurrentRow(0);
    } else {
        SetCurrentRow(-1);
    }
    return GetRowCount();
}

} // namespace ortanis
