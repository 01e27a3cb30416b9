// clsSqlRowSet: a cursor that runs one statement of the engine's small SQL language against the
// in-memory tables. A plain select fills it with forwarding rows onto the table's rows, so writes
// through the cursor reach the table; a join fills it with rows holding copies.
//
// Statements are normalised first (line ends become blanks, a blank stays only between two
// letters or digits outside single quotes) and cut into clauses by keywords:
//   select <columns> from <table> [where <condition>] [order by <keys>] [having <condition>]
//   delete from <table> [where <condition>]
//   insert into <table>(<fields>) values(<values>)
//   update <table> set <name>=<formula>,... [where <condition>] [order by <keys>]
// "where" and "order by" may come in either order. Conditions are comparisons joined by and, or,
// xor (or the shorthands ":", ";", "^"), evaluated left to right without precedence.
//
// Execute never raises: a failed statement leaves the cursor empty and gives -1 (-3 for a join
// without "on"). Values only enter as literals: nothing in a statement is ever evaluated except
// the formulas in braces, the update assignments and the table's row filter.
#pragma once

#include "clsRowSet.h"
#include "clsStrings.h"

#include <vector>

namespace ortanis {

class clsSqlRowSet : public clsRowSet {
public:
    explicit clsSqlRowSet(clsArchivio* owner);
    ~clsSqlRowSet() override;

    // select: result rows; delete: 0; insert: 1; update: rows selected and updated; -1 failure.
    int Execute(const clsString& sql, bool firstOnly);
    int ExecuteSelect(const clsString& sql, bool deleteMode, bool firstOnly);
    // The rows Execute in first-row mode would leave in the cursor. A select of one table
    // without ordering only counts its rows; any other statement runs as Execute runs it.
    int Count(const clsString& sql);
    int ExecuteDelete(const clsString& sql);
    int ExecuteInsert(const clsString& sql);
    int ExecuteUpdate(const clsString& sql);
    // Joins the table's rows (fields of it, "*" for all) to this cursor's rows on cursorField
    // equal to tableField; joinType 0 inner, 1 left, 2 right. 0, or -1 when a name is unknown.
    int JoinTable(int joinType, const clsString& fields, const clsString& cursorField, const clsString& tableField,
                  const clsString& table);
    // Re-runs a select with its where clause replaced by where and the master sources' keys.
    int Requery(const clsString& select, const clsString& where);
    // Runs the stored query text again.
    int Rerun();

    // The clauses of a select, stored under their keywords; returns the compacted text.
    static clsString SqlSplitClauses(const clsString& text, quilbase::clsStrings& clauses);
    static clsString SqlJoinClauses(const quilbase::clsStrings& clauses);
    // The statement as it runs: line ends, needless blanks and a star stuck to its keywords mended.
    static clsString Normalize(const clsString& sql);

private:
    // Statement modes of the select behind every statement.
    enum : int { kDelete = 1, kFirstOnly = 2, kStrict = 4, kCount = 8 };

    int Select(const clsString& sql, int mode);
    // A join's where clause on its first table's columns alone (written with prefix), applied to
    // that table's rows before any is joined. applied tells whether it could be; anyRow whether
    // any row would have been selected without it, as the joins need to know.
    struct Pushdown {
        clsString where, prefix;
        bool applied = false, anyRow = false;
    };
    int SelectTable(clsRowSet* table, const clsString& columns, const clsString& where, const clsString& orderBy,
                    int mode, Pushdown* pushdown = nullptr);
    int SelectJoin(const clsString& from, const clsString& columns, const clsString& where,
                   const clsString& orderBy, const clsString& having, int mode);
    int Join(const clsString& type, const clsString& table, const clsString& keys, const clsString& columns);
    // Keeps the rows of this row set that pass the condition; false when it cannot be compiled.
    bool FilterByCondition(const clsString& where);
    // Empties the cursor and answers result.
    int Fail(int result);
    struct Assignment {
        clsString name, formula;
    };
    // Whether every assignment is arithmetic on number literals alone.
    bool AllLiteral(const std::vector<Assignment>& assignments) const;
    // The values of assignments that AllLiteral accepts, computed once for the first row that
    // takes them.
    class Constants;
    // The update of the selected rows when AllLiteral holds; selected, or -1.
    int UpdateWithConstants(Constants& constants, int selected);
    // Whether every order key names a column of this row set.
    bool OrderKeysResolve(const clsString& orderBy) const;

    // Statements on tables linked to an external database (clsSqlRowSetOdbc.cpp).
    static constexpr int kNotLinked = -100;
    // A delete, insert or update of a linked table sent as the caller wrote it: 1, or -1 when
    // the database is not open or refuses it; kNotLinked for any other statement.
    int ForwardToLinkedDatabase(const clsString& text, const clsString& callerText);
    // The rows the database answers for the table's fields and condition (the caller's own text
    // with the table's PassThrough), ordered here.
    int SelectLinked(const clsRowSet& table, const clsString& condition, const clsString& orderBy);

    // The select as the caller wrote it, for a pass-through table; empty once the query changed.
    clsString callerText_;
    // Set while Count runs; counted_ is what the select counted, -1 when it built rows.
    bool countOnly_ = false;
    int counted_ = -1;
};

} // namespace ortanis
