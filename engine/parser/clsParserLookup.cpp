// FT, FTY, FMIN, FMAX, FINTER, FGET, FGETX, FGETF, FGETV, FLIST and FRCOUNT: values read out of
// the archive's tables through statements of the SQL subset. Every cursor opened here is closed
// before the function returns. Argument texts put between quotes have their quotes doubled, and
// an element index enters as a checked number, so that no argument can widen a statement.
#include "clsParser.h"
#include "clsParserCursor.h"

#include "Baseutils.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace ortanis {

namespace {

// The first-row mode serves FnTableLookup, which reads a single row. Functions that walk through
// rows or count them open with kQuery.
constexpr int kFirstOnly = 1; // the archive's first-row open mode
constexpr int kQuery = 2;

// For example, O'Neil becomes 'O''Neil', which the statement reads back as one text value.
clsString Quoted(const clsString& text) { return text.Quote('\''); }

// Accepts a text whose first word is select in any letter case, after leading blanks, tabs or line
// ends. "select*" passes too, but "selected" does not, since the character after the word must be
// a blank, a line end or a star.
bool IsSelect(const clsString& sql)
{
    int i = 0;
    while (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\r' || sql[i] == '\n') ++i;
    // The length is tested first, so the comparison of six characters never starts on a text too
    // short to hold them.
    if (i + 6 > sql.Length() || quilbase::Baseutils::CompareNoCaseN(sql.c_str() + i, "select", 6) != 0) return false;
    const char next = sql[i + 6];
    return next == ' ' || next == '\t' || next == '\r' || next == '\n' || next == '*';
}

// The text is taken by value, so the caller's copy keeps its blanks. It lets a key list be written
// as "A=, B=" and still give "B=" as its second name.
clsString Trimmed(clsString text)
{
    text.Trim(' ');
    return text;
}

} // namespace

// The fallback keeps the select list from being empty when no field has been set.
clsString clsParser::FtField() const { return ftField_.Length() > 0 ? ftField_ : clsString("@0"); }

// Failures here become an error operand in the result slot while the function returns 0, so the
// evaluation goes on and an enclosing function such as AND reads the error as 0. FnInter and
// FnRowCount instead return the code of SetError.
int clsParser::FnTableLookup(clsStack& stack, const clsOperatorEntry& entry, int argc, bool)
{
    const int code = entry.code;
    bool countOk = false;
    // FTY needs one argument more than FT because the element index stands between table and X.
    // FLIST has two forms: four arguments, or seven when the rows are also filtered by ranges.
    switch (code) {
    case 258: countOk = argc == 3 || argc == 4; break;
    case 268: countOk = argc >= 1; break;
    case 269:
    case 270: countOk = argc >= 3; break;
    case 271: countOk = argc >= 2; break;
    case 272: countOk = argc == 4 || argc == 7; break;
    default: countOk = argc == 2 || argc == 3; break;
    }
    if (argc <= 0) {
        // Without arguments there is no slot to write into: the error operand is pushed.
        clsOperando error;
        error.SetError(entry.position);
        stack.Push(error);
        return 0;
    }
    // The result shares its slot with the table name, so the name is copied out below before
    // anything is written. After a SetError or SetText the first argument is gone.
    clsOperando& result = Arg(0);
    if (!countOk) {
        result.SetError(entry.position);
        return 0;
    }
    clsString table = Arg(0).ToString();
    // A final "?" asks for the statement instead of its answer: "PRICES?" works on table PRICES
    // and returns the SQL text without opening a cursor.
    const bool textOnly = table.Length() > 0 && table[table.Length() - 1] == '?';
    if (textOnly) table = table.Left(table.Length() - 1);
    bool badArgument = table.Length() == 0;
    for (int i = 1; i < argc && i <= 3; ++i) badArgument = badArgument || Arg(i).IsError();
    if (badArgument) {
        result.SetError(entry.position);
        return 0;
    }

    const clsString f = FtField();
    clsString sql;
    clsString field; // empty: the first column
    bool built = true;
    switch (code) {
    case 257:
    case 258:
    case 259:
    case 260: {
        // The longest permitted form carries a Y value. FT with table, X and Y has three
        // arguments; FTY with table, index, X and Y has four, and its X is then argument 2.
        const bool withY = argc == (code == 258 ? 4 : 3);
        const int xi = code == 258 ? 2 : 1;
        // With rows at X 10, 20 and 30 and the value 25, FMIN asks for X<='25' in descending order
        // and so reads 20 first; FMAX asks for X>='25' in ascending order and reads 30. The
        // operator and the order belong together, because only the first row is read.
        const char* op = code == 259 ? "<=" : code == 260 ? ">=" : "=";
        // The value is later fetched under the bare field name, also for FTY, whose select list
        // carries an index: element 2 with the default field gives "select @0[2],X from ...".
        field = f;
        sql = "select ";
        sql += f;
        if (code == 258) {
            // The element index enters as a number, never as the argument's text.
            clsString index;
            index.SetNumber64(Arg(1).AsInt());
            sql += "[";
            sql += index;
            sql += "]";
        }
        sql += withY ? ",X,Y from " : ",X from ";
        sql += table;
        sql += " where X";
        sql += op;
        sql += Quoted(Arg(xi).ToString());
        if (withY) {
            sql += " and Y";
            sql += op;
            sql += Quoted(Arg(xi + 1).ToString());
        }
        if (code == 259) sql += withY ? " order by X desc,Y desc" : " order by X desc";
        if (code == 260) sql += withY ? " order by X asc,Y asc" : " order by X asc";
        break;
    }
    case 268:
        if (argc == 1) {
            sql = table;
            // A whole statement from a formula may only read.
            built = IsSelect(sql);
        } else if (argc == 2) {
            // Two arguments would be a table and a field without a condition, a form that is
            // answered with an error.
            built = false;
        } else {
            // Table T, field A and condition B=1 give "select A from T where B=1". A fifth
            // argument extends the select list, but the value returned is still that of the first
            // field. The texts enter as written, so quotes inside the condition are up to the
            // formula.
            field = Arg(1).ToString();
            sql = "select ";
            sql += field;
            if (argc >= 5) {
                sql += ",";
                sql += Arg(4).ToString();
            }
            sql += " from ";
            sql += table;
            sql += " where ";
            sql += Arg(2).ToString();
        }
        break;
    case 269:
    case 270:
    case 271:
        // The field name stays empty for these codes, so the answer is read from the first column.
        built = BuildConditionSelect(code, table, argc, sql);
        break;
    case 272:
        // The list has its own text form, cursor and error handling, so it leaves here and skips
        // the single-value reading below.
        return ListRows(table, argc, textOnly, entry);
    default: built = false; break;
    }
    if (!built) {
        result.SetError(entry.position);
        return 0;
    }
    // This comes after the test of built, so "?" cannot show a refused statement, and before the
    // cursor, so it also works without an archive.
    if (textOnly) {
        result.SetText(sql);
        return 0;
    }
    const clsParserCursor cursor(archive_, sql, kFirstOnly);
    // Open is false without an archive as well, which makes the uses of archive_ below valid. A
    // refused statement and one that finds nothing both give the same error operand.
    if (!cursor.Open() || cursor.Rows() <= 0) {
        result.SetError(entry.position);
        return 0;
    }
    const clsString value = field.Length() > 0 ? archive_->SqlGetTextFieldByName(cursor.Handle(), field, -1)
                                               : archive_->SqlGetTextFieldByColumn(cursor.Handle(), 0, -1);
    result.SetText(value);
    return 0;
}

// Puts together "name value and name value ..." from alternating pieces. FGETX takes both from its
// arguments, FGETF takes the names from the table's key text, and FGETV takes them from the first
// fields of the table. It returns false when FGETV has no field left to read.
bool clsParser::BuildConditionSelect(int code, const clsString& table, int argc, clsString& sql)
{
    clsString select = code == 271 ? clsString() : Arg(1).ToString();
    clsString keys;
    bool useKeys = false;
    bool quoteValues = code == 271;
    int next = code == 271 ? 1 : 2;
    if (code == 270) {
        if (archive_) archive_->GetTableKeyText(table, keys);
        useKeys = true;
    } else if (code == 271) {
        clsString names;
        if (archive_ && archive_->GetTableFieldNames(table, names)) {
            // Each argument after the table is the value of one leading field. With fields A,B,C
            // and values 1 and 2, keys becomes "A=,B=", C is selected, and the statement is
            // "select C from T where A='1' and B='2'".
            const int keyCount = argc - 1;
            int pos = 0;
            for (int i = 0; i < keyCount; ++i) {
                const clsString name = (pos >= 0 && pos < names.Length()) ? clsString::NextToken(names, ',', pos)
                                                                          : clsString();
                if (i > 0) keys += ",";
                keys += name;
                keys += "=";
            }
            select = (pos >= 0 && pos < names.Length()) ? clsString::NextToken(names, ',', pos) : clsString();
            // No field after the keys: there is nothing to read.
            if (select.Length() == 0) return false;
            useKeys = true;
        } else {
            select = Arg(1).ToString();
        }
    }

    clsString where;
    clsString previous;
    // True when the next piece is a name with its operator, false when it is a value. The pieces
    // are joined without a blank, so the operator must be part of the name, as in "A=".
    bool nameTurn = true;
    bool appended = false;
    int keyPos = 0;
    while ((useKeys && keyPos >= 0 && keyPos < keys.Length()) || next < argc) {
        clsString piece;
        if (nameTurn && useKeys) {
            // More key names than values: the condition ends with the last value given.
            if (next >= argc) break;
            // When the names run out before the values, the piece stays empty and the value stands
            // as a condition of its own: "A=1" and "B=2" without any names give "A=1 and B=2".
            if (keyPos >= 0 && keyPos < keys.Length()) piece = Trimmed(clsString::NextToken(keys, ',', keyPos));
        } else {
            if (next >= argc) break;
            piece = Arg(next++).ToString();
            // Only FGETV quotes its values. In the other forms a text value must bring its own
            // quotes.
            if (quoteValues) piece = Quoted(piece);
        }
        // A leading "_" stands for the value used last. For FGETX the pieces "X<=", "5" and "_<=Y"
        // give "X<=5 and 5<=Y", so one value is tested against both ends of a span.
        if (nameTurn && piece.Length() > 0 && piece[0] == '_') {
            where += " and ";
            where += previous;
            where += piece.Mid(1);
            // No value was taken, so the turn is not passed on and the next piece is again a name.
            continue;
        }
        // The word goes in front of a name only, never between a name and its value, and not
        // before the first pair.
        if (nameTurn && appended) where += " and ";
        where += piece;
        appended = true;
        previous = piece;
        nameTurn = !nameTurn;
    }
    sql = "select ";
    sql += select;
    sql += " from ";
    sql += table;
    sql += " where ";
    sql += where;
    return true;
}

// Joins the chosen fields of every matching row into one text. In the form with seven arguments,
// argument 4 names the key field of these rows, argument 5 the range table and argument 6 the code
// whose ranges count.
int clsParser::ListRows(const clsString& table, int argc, bool textOnly, const clsOperatorEntry& entry)
{
    clsOperando& result = Arg(0);
    if (argc != 4 && argc != 7) {
        result.SetError(entry.position);
        return 0;
    }
    const clsString fields = Arg(1).ToString();
    const bool ranged = argc == 7;
    const clsString keyField = ranged ? Arg(4).ToString() : clsString();
    clsString sql = "select ";
    sql += fields;
    // The key field is selected so that its column can be found, but it does not appear in the
    // output unless it is also among the requested fields.
    if (ranged) {
        sql += ",";
        sql += keyField;
    }
    sql += " from ";
    sql += table;
    sql += " where ";
    sql += Arg(2).ToString();
    // Only the main statement is shown; the range statement is built later and is not part of the
    // text.
    if (textOnly) {
        result.SetText(sql);
        return 0;
    }
    const clsString separator = Arg(3).ToString();
    const clsParserCursor cursor(archive_, sql, kQuery);
    if (!cursor.Open() || cursor.Rows() <= 0) {
        result.SetError(entry.position);
        return 0;
    }
    const int handle = cursor.Handle();
    // The ranges: rows of the range table for one code, each an X..Y span of keys. A refused
    // statement leaves every row in.
    int ranges = -1;
    int keyColumn = -1;
    clsString rangeSql;
    if (ranged) {
        const clsString f = FtField();
        rangeSql = "select ";
        rangeSql += f;
        rangeSql += ",X,Y from ";
        rangeSql += Arg(5).ToString();
        rangeSql += " where ";
        rangeSql += f;
        rangeSql += "=";
        rangeSql += Quoted(Arg(6).ToString());
        rangeSql += " order by X,Y";
        keyColumn = archive_->SqlGetFieldColumn(handle, keyField);
    }
    // Declared in both forms so that it lives until the function ends; without ranges it opens
    // nothing and its handle stays -1, which switches the filter off.
    const clsParserCursor rangeCursor(archive_, rangeSql, kQuery, ranged);
    if (rangeCursor.Open()) ranges = rangeCursor.Handle();
    // Columns are looked up once, before the rows are walked. A requested field that the result
    // does not have is left out without an error.
    std::vector<int> columns;
    for (int pos = 0; pos >= 0 && pos < fields.Length();) {
        const int column = archive_->SqlGetFieldColumn(handle, clsString::NextToken(fields, ',', pos));
        if (column >= 0) columns.push_back(column);
    }
    clsString joined;
    bool first = true;
    // The cursor stands on its first row when it opens.
    for (bool more = true; more; more = archive_->SqlNext(handle) >= 0) {
        // A row is dropped only when its key has text and no range holds it: with a range 10..20
        // the key 15 stays and 25 goes. Rows with an empty key stay, and so do all rows when the
        // key field is unknown.
        if (ranges >= 0) {
            const clsString key = keyColumn >= 0 ? archive_->SqlGetTextFieldByColumn(handle, keyColumn, -1) : clsString();
            if (key.Length() > 0 && archive_->SqlFindRowByRange(ranges, "X", "Y", key, false, false) < 0) continue;
        }
        // One separator serves between fields and between rows: rows (a,b) and (c,d) with ";" give
        // "a;b;c;d".
        for (const int column : columns) {
            if (!first) joined += separator;
            joined += archive_->SqlGetTextFieldByColumn(handle, column, -1);
            first = false;
        }
    }
    // When the ranges drop every row the result is an empty text, not the error given for a
    // statement without rows.
    result.SetText(joined);
    return 0;
}

// Draws a straight line between the nearest rows below and above x. With points (10,100) and
// (20,200), x = 15 gives (15-10)*(200-100)/(20-10)+100 = 150.
int clsParser::FnInter(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 2) return SetError(peParameterCount, entry.position);
    const clsString table = Arg(0).ToString();
    const clsString xText = Arg(1).ToString();
    const double x = Arg(1).AsDouble();
    const clsString f = FtField();
    double px[2] = {0, 0};
    double py[2] = {0, 0};
    bool found[2] = {false, false};
    for (int side = 0; side < 2; ++side) {
        clsString sql = "select X,";
        sql += f;
        sql += " from ";
        sql += table;
        sql += side == 0 ? " where X<=" : " where X>=";
        sql += Quoted(xText);
        sql += side == 0 ? " order by X desc" : " order by X asc";
        const clsParserCursor cursor(archive_, sql, kQuery);
        if (!cursor.Open()) return SetError(peFINTER, entry.position);
        // No row on one side is normal at the ends of the table, so it only leaves that side
        // unfound; a refused statement is an error.
        if (cursor.Rows() <= 0) continue;
        const clsString xs = archive_->SqlGetTextFieldByName(cursor.Handle(), "X", -1);
        if (side == 0 && xs.Length() >= 8192) return SetError(peFINTER, entry.position);
        px[side] = xs.ToDouble();
        py[side] = archive_->SqlGetTextFieldByName(cursor.Handle(), f, -1).ToDouble();
        found[side] = true;
    }
    // With one neighbour only, both sides take its values, so the result stays flat beyond the
    // table: x = 5 in the example gives 100.
    if (!found[0] && found[1]) px[0] = px[1], py[0] = py[1];
    if (!found[1] && found[0]) px[1] = px[0], py[1] = py[0];
    // Covers an exact hit, a single neighbour and a table without rows on either side, which gives
    // 0. The value is stored as it is, so an exact hit on 12.5 keeps its fraction, unlike an
    // interpolated value.
    if (py[1] == py[0]) {
        Arg(0).SetDouble(py[0]);
        return 0;
    }
    // Two rows with the same X but different values would lead to a division by zero.
    if (px[1] == px[0]) return SetError(peFINTER, entry.position);
    const double value = (x - px[0]) * (py[1] - py[0]) / (px[1] - px[0]) + py[0];
    // Cuts toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    const double whole = std::trunc(value);
    // Out of the 32-bit range (or not a number) the result is 0.
    const bool fits = whole >= -2147483648.0 && whole <= 2147483647.0;
    // The range is tested before the cast, as converting a double that does not fit is undefined
    // in C++. A value that is not a number fails both comparisons.
    Arg(0).SetInt(fits ? static_cast<int32_t>(whole) : 0);
    return 0;
}

// An empty condition counts the whole table, since the where part is then left out.
int clsParser::FnRowCount(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 2) return SetError(peParameterCount, entry.position);
    const clsString where = Arg(1).ToString();
    clsString sql = "select * from ";
    sql += Arg(0).ToString();
    if (where.Length() > 0) {
        sql += " where ";
        sql += where;
    }
    const clsParserCursor cursor(archive_, sql, kQuery);
    // Only a refused statement is an error; a condition that matches nothing gives the count 0.
    if (!cursor.Open()) return SetError(peParameterCount, entry.position);
    Arg(0).SetInt(cursor.Rows());
    return 0;
}

} // namespace ortanis
