/*
 * Turns a definition string into the parts of a lookup, then fills a key-to-text cache from the
 * listed codes or from a query built on demand. Parsing happens once, in the constructor, and a
 * non-empty enumeration_ decides from then on which way Reload goes. GetValue and GetKey answer
 * from the cache and trigger a rowless load first if none has succeeded. A condition that depends
 * on a row's fields therefore needs an explicit Reload with that row before the lookups.
 */
#include "clsLinkedField.h"

#include "clsArchivio.h"
#include "clsRowSet.h"
#include "clsUser.h"

#include <exception>

namespace ortanis {

using quilbase::clsString;

// pos is carried from token to token, so the parts must be taken in the order they stand.
// "city=Towns.id?active:name" gives field city, table Towns, then the piece "id?active", whose '?'
// at index 2 parts key id from condition active, and last the shown field name.
clsLinkedField::clsLinkedField(clsRowSet* owner, const clsString& definition) : owner_(owner)
{
    int pos = 0;
    fieldName_ = clsString::NextToken(definition, '=', pos, false, false);
    // A '|' straight after the '=' marks the list form; the table parts then stay empty.
    if (pos >= 0 && pos < definition.Length() && definition[pos] == '|') {
        enumeration_ = definition.Mid(pos + 1);
        return;
    }
    table_ = clsString::NextToken(definition, '.', pos, false, false);
    const clsString t = clsString::NextToken(definition, ':', pos, false, false);
    const int question = t.IndexOf('?', 0);
    if (question < 0) {
        keyField_ = t;
    } else {
        keyField_ = t.Left(question);
        condition_ = t.Mid(question + 1);
    }
    shownField_ = clsString::NextToken(definition, ',', pos, false, false);
}

// A leading sign and one point are accepted, but at least one digit is required: "-12.5" passes
// unchanged, while "1.2.3", "-" and an empty text are quoted.
clsString clsLinkedField::SqlLiteral(const clsString& value)
{
    const int n = value.Length();
    int i = (n > 0 && (value[0] == '-' || value[0] == '+')) ? 1 : 0;
    int digits = 0;
    bool point = false;
    bool number = i < n;
    for (; i < n && number; ++i) {
        const char c = value[i];
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.' && !point) point = true;
        else number = false;
    }
    if (number && digits > 0) return value;
    return value.Quote('\'');
}

// The condition is cut at each '#', so plain SQL and references alternate. With "region=#Region#"
// and a row whose Region is North, the result is region='North'.
clsString clsLinkedField::BuildQuery(int row)
{
    clsString where;
    int pos = 0;
    const int n = condition_.Length();
    while (pos >= 0 && pos < n) {
        where += clsString::NextToken(condition_, '#', pos, false, false);
        if (pos < 0 || pos >= n) break;
        clsString reference = clsString::NextToken(condition_, '#', pos, false, false);
        reference.Trim(' ', true, false);
        if (reference.IsEmpty()) break;
        if (row == -2) {
            where += "=0";
        } else if (reference[0] == '@') {
            clsArchivio* archive = owner_ ? owner_->GetArchive() : nullptr;
            clsUser* user = archive ? archive->GetCurrentUser() : nullptr;
            if (user) {
                clsString result;
                try {
                    result = user->SolveText(reference, false, false);
                } catch (const std::exception&) {
                    // A reference that fails to resolve counts as an empty text, so the query is
                    // still built.
                    result.Clear();
                }
                where += SqlLiteral(result);
            }
        } else if (owner_) {
            where += SqlLiteral(owner_->GetTextFieldByName(reference, row, -1));
        }
    }
    clsString query = "select " + keyField_ + "," + shownField_ + " from " + table_;
    if (!where.IsEmpty()) query += " where " + where;
    query += " order by " + shownField_;
    return query;
}

int clsLinkedField::Reload(int row)
{
    // Cleared first, so a reload that fails leaves an empty cache marked unloaded and the next
    // lookup tries again.
    loaded_ = false;
    cache_.Clear(true);
    if (!enumeration_.IsEmpty()) {
        int pos = 0;
        const int n = enumeration_.Length();
        while (pos >= 0 && pos < n) {
            const clsString item = clsString::NextToken(enumeration_, '|', pos, false, false);
            int at = 0;
            const clsString code = item.Between('\'', '\'', at);
            // A code without a quoted text after a colon is still cached, with an empty text.
            clsString text;
            if (at >= 0) {
                const int colon = item.IndexOf(':', at);
                if (colon >= 0) {
                    int next = colon + 1;
                    text = item.Between('\'', '\'', next);
                }
            }
            cache_.Put(code, text, false, false);
        }
        loaded_ = true;
        return cache_.Count();
    }
    clsArchivio* archive = owner_ ? owner_->GetArchive() : nullptr;
    if (!archive) return 0;
    const clsString query = BuildQuery(row);
    const int handle = archive->SqlQuery(query, clsArchivio::omExecute, clsString());
    // No handle was obtained, so there is nothing to close.
    if (handle < 0) return 0;
    for (int r = archive->SqlFirst(handle); r >= 0; r = archive->SqlNext(handle))
        cache_.Put(archive->SqlGetTextFieldByName(handle, keyField_, -1),
                   archive->SqlGetTextFieldByName(handle, shownField_, -1), false, false);
    archive->SqlClose(handle);
    loaded_ = true;
    return cache_.Count();
}

clsString clsLinkedField::GetValue(const clsString& key)
{
    if (!loaded_) Reload(-2);
    return cache_.Value(key);
}

// The reverse search goes through the cached texts; a negative index means no match.
clsString clsLinkedField::GetKey(const clsString& text)
{
    if (!loaded_) Reload(-2);
    const int index = cache_.FindValue(text, quilbase::scEqual);
    if (index < 0) return clsString();
    return cache_.KeyAt(index);
}

} // namespace ortanis
