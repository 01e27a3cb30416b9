// Query scripts: lines of "keyword rest" run from the first. A query opens named cursors, loop
// binds a query's row as variables and marks where its body starts, next and seek jump back to
// it, copy, update and new pick the row that set lines write, print and printl fill the output.
// A statement whose conditions are not met is skipped; a failing formula only sets the result.
// A spent work budget ends the script before its next line.
#include "clsArchivio.h"

#include "clsCollection.h"
#include "clsScriptQuery.h"
#include "clsUser.h"
#include "clsWorkBudget.h"

namespace ortanis {

using quilbase::clsStrings;

namespace {

using Queries = quilbase::clsCollection<clsScriptQuery, clsString>;

// The next blank-separated word; two blanks in a row give an empty word.
clsString NextWord(const clsString& line, int& pos)
{
    if (pos < 0) return clsString();
    return clsString::NextToken(line, ' ', pos, false, false, '\'');
}

clsString Rest(const clsString& line, int pos) { return pos < 0 ? clsString() : line.Mid(pos); }

bool IsWord(const clsString& word, const char* keyword) { return word.CompareNoCase(keyword) == 0; }

clsScriptQuery* Find(const Queries& queries, const clsString& name) { return queries.GetValueOf(&name); }

// A row number at the start of a value: -1 when empty, 0 when it has no leading digits.
int LeadingNumber(const clsString& text)
{
    if (text.IsEmpty()) return -1;
    int value = 0;
    for (int i = 0; i < text.Length() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > 100000000) return value;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

int clsArchivio::ExecuteScript(const clsStrings& lines, clsStrings& output)
{
    if (!currentUser_) return -1;
    return currentUser_->ExecuteScript(lines, output);
}

int clsArchivio::RunScript(clsParser& parser, const clsStrings& lines, clsStrings& output)
{
    int result = 0;
    Queries queries;
    quilbase::clsIntegers loops;
    int jumps = 0;
    // A formula of its own level: the script may run from inside another evaluation.
    const auto solve = [&](const clsString& formula) {
        clsString value;
        result = parser.Solve(formula, value, false, true);
        return result == 0 ? value : clsString();
    };
    const auto bind = [&](int handle, const clsString& prefix) { SqlAddVariables(handle, prefix); };

    for (int i = 0; i < lines.Count(); ++i) {
        // What the lines so far did stays done.
        if (quilbase::clsWorkBudget::Spent()) {
            result = parser.SetErrorCode(peParser);
            break;
        }
        clsString line = lines.ValueAt(i).ReplaceChar('\t', ' ');
        line.Trim(' ');
        if (line.IsEmpty()) continue;
        int pos = 0;
        const clsString keyword = NextWord(line, pos);

        if (IsWord(keyword, "query")) {
            const clsString name = NextWord(line, pos);
            const clsString as = NextWord(line, pos);
            const clsString sql = parser.SolveText(Rest(line, pos), false, true);
            if (name.IsEmpty() || !IsWord(as, "as") || sql.IsEmpty()) continue;
            auto* query = new clsScriptQuery(this, sql, true);
            if (queries.AddPair(&name, query) < 0) delete query;
        } else if (IsWord(keyword, "close")) {
            const clsString name = Rest(line, pos);
            queries.Remove(&name, true);
        } else if (IsWord(keyword, "loop")) {
            if (!IsWord(NextWord(line, pos), "on")) continue;
            const clsString name = Rest(line, pos);
            const clsScriptQuery* query = Find(queries, name);
            if (!query) continue;
            SqlFirst(query->ReadHandle());
            bind(query->ReadHandle(), name);
            loops.AddInt(name, i);
        } else if (IsWord(keyword, "next") || IsWord(keyword, "seek")) {
            const clsString name = NextWord(line, pos);
            const clsString formula = Rest(line, pos);
            const clsScriptQuery* query = Find(queries, name);
            const int at = loops.Find(&name);
            if (!query || at < 0) continue;
            if (!formula.IsEmpty()) {
                const int row = LeadingNumber(solve(formula));
                if (row >= 0) SqlSetCurrentRow(query->ReadHandle(), row);
            }
            if (IsWord(keyword, "next") && SqlNext(query->ReadHandle()) < 0) continue;
            bind(query->ReadHandle(), name);
            if (++jumps > kMaxScriptJumps) {
                // A body that never moves its cursor would loop for ever.
                result = parser.SetErrorCode(peParser);
                break;
            }
            i = loops.ValueAt(at);
        } else if (IsWord(keyword, "copy") || IsWord(keyword, "update") || IsWord(keyword, "new")) {
            const clsString name = NextWord(line, pos);
            const clsScriptQuery* query = Find(queries, name);
            if (!query || query->ReadHandle() < 0 || query->WriteHandle() < 0) continue;
            const int row = SqlGetCurrentRow(query->ReadHandle());
            if (row < 0) continue;
            const int write = query->WriteHandle();
            if (IsWord(keyword, "copy")) {
                bind(query->ReadHandle(), name + "$");
                SqlSetCurrentRow(write, SqlDuplicateRow(write, row, false));
                bind(write, name);
            } else if (IsWord(keyword, "update")) {
                SqlSetCurrentRow(write, row);
            } else {
                bind(write, name + "$");
                SqlNewDataRow(write, false);
                bind(write, name);
            }
        } else if (IsWord(keyword, "set")) {
            const clsString rest = Rest(line, pos);
            const int equal = rest.IndexOf('=', 0);
            if (equal < 0) continue;
            clsString target = rest.Left(equal);
            target.Trim(' ');
            clsString formula = rest.Mid(equal + 1);
            formula.Trim(' ');
            const int dot = target.IndexOf('.', 0);
            if (dot == 0 || target.IsEmpty()) continue;
            const clsString value = solve(formula);
            if (dot > 0) {
                const clsScriptQuery* query = Find(queries, target.Left(dot));
                if (!query || query->WriteHandle() < 0 || SqlEof(query->WriteHandle())) continue;
                SqlSetTextFieldByName(query->WriteHandle(), target.Mid(dot + 1), value, -1);
                output.AddCopy(value);
            } else {
                parser.AddVariable2(target, clsOperando(value));
                output.Put(target, value, false, false);
            }
        } else if (IsWord(keyword, "print")) {
            output.AddCopy(solve(Rest(line, pos)));
        } else if (IsWord(keyword, "printl")) {
            const clsString value = solve(Rest(line, pos));
            if (output.Count() == 0) output.AddCopy(value);
            else output.SetValueAt(output.Count() - 1, output.ValueAt(output.Count() - 1) + value);
        }
    }
    return result;
}

} // namespace ortanis
