// The parser's stack of variable scopes: scope 0 holds the archive's constants, scope 1 the
// caller's values, further scopes are opened around a piece of work. A name is looked up from
// the innermost scope outwards, so an inner scope hides an outer name.
#include "clsParser.h"

namespace ortanis {

// Rebuilds the stack from nothing, dropping pushed scopes too, and leaves scope 1 as the current
// one.
bool clsParser::ClearVariables()
{
    scopes_.Clear(true, false);
    scopes_.Add(new clsVariabili);
    // Must be 0 before the constants load, because AddVariable2 writes to the scope at
    // scopeIndex_; they would otherwise miss scope 0.
    scopeIndex_ = 0;
    if (archive_) archive_->LoadConstants(*this);
    scopes_.Add(new clsVariabili);
    scopeIndex_ = 1;
    return true;
}

// Makes a new scope the target of AddVariable2, SetVariables and SetRowSet until the matching
// PopVariables. On failure the current scope stays, and there is nothing to pop.
bool clsParser::PushVariables()
{
    if (scopes_.Add(new clsVariabili) < 0) return false;
    scopeIndex_ = scopes_.Count() - 1;
    return true;
}

bool clsParser::PopVariables()
{
    // Scope 0 cannot be popped, so the constants stay in place.
    if (scopeIndex_ <= 0) return false;
    scopes_.RemoveAt(scopeIndex_, true);
    --scopeIndex_;
    return true;
}

// Writes to scope 0 however deep the stack is; a variable of the same name in an inner scope still
// hides the new value.
int clsParser::AddGlobalVariable(const clsString& name, const clsString& text)
{
    clsVariabili* scope = scopes_.Get(0);
    return scope ? scope->Set(name, clsOperando(text)) : -1;
}

// Splits "name=value" at the first "=" outside single quotes, so "A=b=c" sets A to "b=c". A
// leading "?" has the value evaluated once, now, and its result stored: "?T=2+3" sets T to 5.
// Without "=" the value is empty.
int clsParser::AddVariable(const clsString& line)
{
    const bool evaluate = line.FirstChar() == '?';
    const int start = evaluate ? 1 : 0;
    int equal = -1;
    bool quoted = false;
    for (int i = start; i < line.Length(); ++i) {
        const char c = line[i];
        if (c == '\'') quoted = !quoted;
        else if (c == '=' && !quoted) {
            equal = i;
            break;
        }
    }
    const clsString name = equal < 0 ? line.Mid(start) : line.SubString(start, equal - start);
    clsString value = equal < 0 ? clsString() : line.Mid(equal + 1);
    if (evaluate) value = SolveText(value, false, false);
    // Tested after the evaluation, so a "?" line without a name is still evaluated, but stores
    // nothing.
    if (name.IsEmpty()) return 0;
    return AddVariable2(name, clsOperando(value));
}

// Returns 1 when stored, 0 for an empty name or no scope. An outer variable of the same name is
// hidden, not changed, and shows again after PopVariables.
int clsParser::AddVariable2(const clsString& name, const clsOperando& value)
{
    clsVariabili* scope = scopes_.Get(scopeIndex_);
    if (name.IsEmpty() || !scope) return 0;
    scope->Set(name, value);
    return 1;
}

// Adds in order, so a "?" line can use variables set by the lines before it. The result counts the
// lines, including those that stored nothing.
int clsParser::AddVariables(const quilbase::clsCStrings& lines)
{
    for (int i = 0; i < lines.Count(); ++i)
        if (const clsString* line = lines.Get(i)) AddVariable(*line);
    return lines.Count();
}

// Replaces the contents of the current scope only; outer variables remain visible.
int clsParser::SetVariables(const clsStrings& lines)
{
    if (clsVariabili* scope = scopes_.Get(scopeIndex_)) scope->Clear();
    for (int i = 0; i < lines.Count(); ++i)
        if (const clsString* line = lines.GetValue(i)) AddVariable(*line);
    return lines.Count();
}

// Returns 1 even when the query fails. Rows go to the current scope, which is scope 0 only while
// scopeIndex_ is 0, as when ClearVariables loads the constants. As AddVariable reads each row, a
// Nome starting with "?" has its Valore evaluated.
int clsParser::SetConstantsFromTable(const clsString& table)
{
    if (!archive_) return 1;
    const int handle = archive_->SqlQuery("select * from " + table, 0, clsString());
    if (handle < 0) return 1;
    // A query that found rows starts on its first one.
    for (; !archive_->SqlEof(handle); archive_->SqlNext(handle))
        AddVariable(archive_->SqlGetTextFieldByName(handle, "Nome", -1) + "=" +
                    archive_->SqlGetTextFieldByName(handle, "Valore", -1));
    archive_->SqlClose(handle);
    return 1;
}

// The binding belongs to the current scope, so a PushVariables before it and a PopVariables after
// it confine it to one piece of work.
void clsParser::SetRowSet(clsParserRowSet* rowSet, int row)
{
    if (clsVariabili* scope = scopes_.Get(scopeIndex_)) scope->SetRowSet(rowSet, row);
}

clsString clsParser::VariableKey(const clsString& name)
{
    // Reduces a dotted "$" name to a single leading "$": "$A.$B" becomes "$A.B". The dot must
    // stand at offset 2 or later, so "$.x" stays as it is.
    if (name.FirstChar() == '$' && name.IndexOf('.', 2) >= 0) return "$" + name.WithoutChar('$');
    return name;
}

clsVariabili* clsParser::FindVariable(const clsString& name, int& index) const
{
    return FindVariableKey(VariableKey(name), index);
}

// The index is meaningful only in the returned scope; a miss gives null and -1.
clsVariabili* clsParser::FindVariableKey(const clsString& key, int& index) const
{
    index = -1;
    for (int s = scopeIndex_; s >= 0; --s) {
        clsVariabili* scope = scopes_.Get(s);
        if (!scope) continue;
        const int found = scope->Find(key);
        if (found >= 0) {
            index = found;
            return scope;
        }
    }
    return nullptr;
}

// Finds a formula's variable like FindVariableKey, but keeps the answer in the token together with
// the scopes walked and their stamps. The token's name is used as the key directly, without
// VariableKey.
const clsVariabili* clsParser::LookUpVariableToken(const clsFormulaToken& token, int& index) const
{
    const int depth = token.memoDepth;
    // An equal top also keeps scopeIndex_ - k from going below 0. Scopes outside the one that
    // answered need no check, since they cannot change the result.
    if (depth > 0 && token.memoTop == scopeIndex_) {
        bool same = true;
        for (int k = 0; k < depth && same; ++k) {
            const clsVariabili* scope = scopes_.Get(scopeIndex_ - k);
            same = scope == token.memoScopes[k] && scope->Stamp() == token.memoStamps[k];
        }
        if (same) {
            index = token.memoIndex;
            return token.memoScopes[depth - 1];
        }
    }
    // The memo is void while its arrays are rewritten; depth is set again only after a hit, so a
    // missing name is searched anew each time.
    token.memoDepth = 0;
    const clsString& key = token.name;
    index = -1;
    // The lookup is remembered only through scopes whose answer depends on their stamp alone:
    // a bound row set's fields can change under the same stamp.
    bool remember = true;
    for (int s = scopeIndex_, k = 0; s >= 0; --s, ++k) {
        const clsVariabili* scope = scopes_.Get(s);
        // Once false it stays false for this walk, as a gap in the chain could hide a change. The
        // bound on k also protects the array writes below.
        if (!scope || k >= clsFormulaToken::kMemoScopes || scope->ReadsRowSetFor(key)) remember = false;
        if (remember) {
            token.memoScopes[k] = scope;
            token.memoStamps[k] = scope->Stamp();
        }
        if (!scope) continue;
        const int found = scope->Find(key);
        if (found < 0) continue;
        index = found;
        if (remember) {
            token.memoTop = scopeIndex_;
            token.memoIndex = found;
            // A name found in scope 1 with scopeIndex_ 3 has k = 2, so three scopes are kept and
            // the last is the answer.
            token.memoDepth = k + 1;
        }
        return scope;
    }
    return nullptr;
}

// Leaves value untouched when the name is missing, so callers set their own default.
bool clsParser::GetVariable(const clsString& name, clsOperando& value) const
{
    int index = -1;
    const clsVariabili* scope = FindVariable(name, index);
    if (!scope) return false;
    value = scope->GetValue(index);
    return true;
}

int clsParser::ListVariables(quilbase::clsPCollection<clsVariabili>& list) const
{
    list.AssignShared(scopes_);
    return list.Count();
}

} // namespace ortanis
