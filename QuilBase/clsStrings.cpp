/*
 * Builds the keyed lists on clsCollection, whose slots point to heap copies that the list owns.
 * Strings are added through AddCopy or Put, which allocate the copy first and delete it again when
 * the collection did not take it. Text comes in through SplitAppend, where Split, SetLines,
 * ParseQuery and the separator constructor end up, and goes out through Join or SaveToFile.
 * Lookups pass the index from Find to GetValue, and a missing item or an empty slot shows as a
 * null value, so the loops test for null before using one.
 */
#include "clsStrings.h"

#include "ReplacingFile.h"
#include "clsCStrings.h"
#include "clsFile.h"

#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace quilbase {

namespace {

// Bytes of s before its first NUL.
int TextLength(const clsString& s)
{
    const char* p = s.Buffer();
    if (!p) return 0;
    // The search is bounded by the stored length, so a text without a NUL counts in full.
    const void* nul = std::memchr(p, 0, static_cast<size_t>(s.Length()));
    return nul ? static_cast<int>(static_cast<const char*>(nul) - p) : s.Length();
}

clsString Piece(const char* data, int n)
{
    clsString r;
    r.SetBytes(data, n);
    return r;
}

// The key or value as a line of the saved file writes it: up to its first NUL, and with quoted
// in double quotes with every backslash doubled.
clsString SavedText(const clsString& text, bool quoted)
{
    clsString r = text.Left(TextLength(text));
    if (quoted) {
        // Quoting comes before the doubling, so the replacement runs over the quoted text as a
        // whole.
        r = r.Quote('"');
        r.Replace("\\", "\\\\", false, true);
    }
    return r;
}

} // namespace

// ---- construction and copy ----

clsStrings::clsStrings() : clsCollection<clsString, clsString>(true, false, false, 0) {}

clsStrings::clsStrings(const clsString& text, char sep) : clsStrings()
{
    SplitAppend(text, sep, 0);
}

clsStrings::clsStrings(const char* const* texts, int count) : clsStrings()
{
    if (!texts) return;
    // Stops at the first text that cannot be added, which leaves a shorter list and no other sign
    // of the failure.
    for (int i = 0; i < count; ++i)
        if (AddCopy(clsString(texts[i])) < 0) break;
}

clsStrings::clsStrings(const clsStrings& other) : clsStrings()
{
    *this = other;
}

clsStrings& clsStrings::operator=(const clsStrings& other)
{
    // Without this test, Clear would destroy the source before the loop could read it.
    if (&other == this) return *this;
    Clear(true);
    for (int i = 0; i < other.Count(); ++i) {
        const clsString* key = other.GetKey(i);
        const clsString* value = other.GetValue(i);
        // With both flags false each pair is appended, so repeated keys survive the copy in their
        // order. A failed Put ends the copy with just the items stored so far.
        if (Put(key ? *key : EmptyString, value ? *value : EmptyString, false, false) < 0) break;
    }
    return *this;
}

clsStrings::~clsStrings()
{
    Clear(true);
}

// Each key is looked up in the list as it grows, so repeats inside other meet the item added
// before them. Merging a=1, a=2 into an empty list gives a=1 without replace and a=2 with it.
void clsStrings::Merge(const clsStrings& other, bool replace)
{
    const int n = other.Count(); // merging a list into itself sees only what it held before
    for (int i = 0; i < n; ++i) {
        const clsString* value = other.GetValue(i);
        if (!value) continue;
        const clsString* key = other.GetKey(i);
        if (!key) {
            if (replace) AddCopy(*value);
            continue;
        }
        const int at = Find(key);
        if (at < 0) Put(*key, *value, false, false);
        else if (replace && !SetValueAt(at, *value)) Put(*key, *value, true, false);
    }
}

// Items without a key or a value are passed over. The skip tests see what this loop has already
// added, so a key repeated in other goes in once with skipExistingKeys. The result is the size of
// the whole list, not the number added, and a failed Put does not stop the loop.
int clsStrings::AddFrom(const clsStrings& other, bool skipExistingKeys, bool skipExistingValues, bool replace)
{
    const int n = other.Count();
    for (int i = 0; i < n; ++i) {
        const clsString* key = other.GetKey(i);
        const clsString* value = other.GetValue(i);
        if (!key || !value) continue;
        if (skipExistingKeys && Find(key) >= 0) continue;
        if (skipExistingValues && FindValue(*value, scEqual) >= 0) continue;
        Put(*key, *value, replace, false);
    }
    return Count();
}

// ---- adding and setting ----

int clsStrings::AddCopy(const clsString& value)
{
    clsString* copy = new (std::nothrow) clsString(value);
    if (!copy) return -1;
    const int index = Add(copy);
    // The list owns the copy once Add has given it an index; until then it must be freed here.
    if (index < 0) delete copy;
    return index;
}

int clsStrings::AddCopy(const char* data, int n)
{
    return AddCopy(Piece(data, n));
}

// The copy is made before the list is touched, so value may refer to an item of this same list.
// Every branch returns early once the list has taken the copy, and reaching the delete means it
// was not stored. With unique, the index of an existing key is still returned then, so a result of
// 0 or more does not prove that value went in.
int clsStrings::Put(const clsString& key, const clsString& value, bool replace, bool unique)
{
    clsString* copy = new (std::nothrow) clsString(value);
    if (!copy) return -1;
    int index;
    if (unique) {
        index = AddUnique(&key, copy);
        // An existing key kept its own value and the copy was not stored.
        if (index >= 0 && GetValue(index) == copy) return index;
    } else if (replace) {
        index = Set(&key, copy);
        if (index >= 0) return index;
    } else {
        index = AddKeyValue(&key, copy);
        if (index >= 0) return index;
    }
    delete copy;
    return index;
}

int clsStrings::Put(const char* key, const clsString& value, bool replace, bool unique)
{
    return Put(clsString(key), value, replace, unique);
}

bool clsStrings::SetValue(const clsString& key, const clsString& value)
{
    return Put(key, value, true, false) >= 0;
}

bool clsStrings::SetValueAt(int index, const clsString& value)
{
    clsString* target = GetValue(index);
    if (!target) return false;
    // The text is assigned into the existing object, so the slot keeps its pointer; assigning a
    // value to itself is skipped.
    if (target != &value) *target = value;
    return true;
}

// ---- reading ----

clsString clsStrings::Value(const clsString& key) const
{
    const clsString* value = GetValue(Find(&key));
    return value ? *value : clsString();
}

clsString clsStrings::ValueAt(int index) const
{
    const clsString* value = GetValue(index);
    return value ? *value : clsString();
}

clsString clsStrings::Extract(const clsString& key)
{
    const int index = Find(&key);
    clsString* value = GetValue(index);
    if (!value) return clsString();
    // The text is moved out before RemoveAt gives up the object. Removal is without shift, so
    // later items keep their indexes.
    clsString r(std::move(*value));
    RemoveAt(index, false, false, false);
    return r;
}

int clsStrings::FindValue(const clsString& text, int flags) const
{
    for (int i = 0; i < Count(); ++i) {
        const clsString* value = GetValue(i);
        // Compare answers nonzero when the test in flags holds, unlike strcmp, where zero means
        // equal.
        if (value && value->Compare(text, flags) != 0) return i;
    }
    return -1;
}

// ---- removing ----

int clsStrings::RemoveValues(const clsString& text, bool shift)
{
    int removed = 0;
    // Each search starts again from the front, which is right with and without shift: an emptied
    // slot has a null value, and FindValue passes over it, so the loop ends.
    for (int index = FindValue(text, scEqual); index >= 0; index = FindValue(text, scEqual)) {
        RemoveAt(index, shift, false, false);
        ++removed;
    }
    return removed;
}

void clsStrings::RemoveEmpty(bool blankToo)
{
    // Runs from the end because each removal shifts the later items down; going upward would skip
    // the item that moves into the freed place.
    for (int i = Count() - 1; i >= 0; --i) {
        const clsString* value = GetValue(i);
        if (!value || value->IsEmpty() || (blankToo && value->IsBlank())) RemoveAt(i, true, false, false);
    }
}

void clsStrings::ClearSecure()
{
    for (int i = 0; i < Count(); ++i)
        if (clsString* value = GetValue(i)) value->SecureClear();
    Clear(true);
}

// ---- text ----

int clsStrings::Split(const clsString& text, char sep, int mode, bool trim, bool protectQuoted, bool unquote,
                      char quote, bool prefixKey, bool urlDecode)
{
    const clsString source(text); // text may be one of the values about to be cleared
    Clear(true);
    return SplitAppend(source, sep, mode, trim, protectQuoted, unquote, quote, prefixKey, urlDecode);
}

// Cuts the text in one pass and stores each piece as mode asks. Empty pieces count: "a,,b," gives
// "a", "" and "b", with nothing after the last comma. An empty text adds no item at all. The items
// already in the list stay, and the returned count includes them.
int clsStrings::SplitAppend(const clsString& text, char sep, int mode, bool trim, bool protectQuoted, bool unquote,
                            char quote, bool prefixKey, bool urlDecode)
{
    const char* p = text.Buffer();
    const int n = TextLength(text);
    if (n == 0) return Count();
    const char quoteChar = quote ? quote : '\'';
    bool inside = false;
    int pos = 0;
    while (pos < n) {
        // Leading spaces go before the separator is looked for, so with a space as separator a run
        // of them acts as one. In "a, " the skip reaches the end of the text, and an empty second
        // item is still added.
        if (trim)
            while (pos < n && p[pos] == ' ') ++pos;
        const int start = pos;
        while (pos < n) {
            const char c = p[pos];
            // The quote test comes first, and the quote stays in the piece. With protectQuoted,
            // a,'b,c',d gives three pieces, the middle one 'b,c'; a quote that is never closed
            // takes the rest of the text into one piece.
            if (c == quoteChar) inside = !inside;
            else if (c == sep && !(protectQuoted && inside)) break;
            ++pos;
        }
        clsString piece = Piece(p + start, pos - start);
        if (pos < n) ++pos; // past the separator; nothing follows a final one
        if (unquote) piece.Unquote(true, quote);
        if (trim) piece.Trim(' ');
        if (mode == 2 || mode == 3) {
            const int eq = piece.IndexOf('=');
            // A piece without "=" is all name: "flag" gets an empty value in mode 2 and the value
            // "flag" in mode 3.
            clsString name = eq < 0 ? piece : piece.Left(eq);
            if (mode == 2) {
                clsString value = eq < 0 ? clsString() : piece.Mid(eq + 1);
                if (unquote) {
                    name.Unquote(true, 0);
                    value.Unquote(true, 0);
                }
                // Decoding waits until the text has been cut, so an encoded separator or "=" in
                // the value, such as %26 or %3D, stays part of it. The name is stored undecoded.
                if (urlDecode) value = value.UrlDecode();
                if (trim) {
                    name.Trim(' ');
                    value.Trim(' ');
                }
                if (prefixKey) name.InsertChar(0, sep);
                // Appending keeps repeated names, so "a=1&a=2" makes two items.
                Put(name, value, false, false);
            } else {
                if (trim) name.Trim(' ');
                if (prefixKey) name.InsertChar(0, sep);
                Put(name, piece, false, false);
            }
        } else if (mode == 1) {
            Put(piece, piece, false, false);
        } else {
            AddCopy(piece);
        }
    }
    return Count();
}

int clsStrings::SetLines(const clsString& text, int mode, bool unquote)
{
    if (text.IsEmpty()) {
        Clear(true);
        return 0;
    }
    // Turning CR LF into LF first lets Split work with a single separator character; a CR on its
    // own stays in its line.
    const clsString lines = text.Replaced("\r\n", "\n", false, true);
    return Split(lines, '\n', mode, false, false, unquote);
}

// For "p?x=1&y=2" the result is "p", and x=1 and y=2 are appended, with names "&x" and "&y" under
// prefixKey. A url without "?" comes back whole and adds nothing. A "#" part after the query is
// not cut off, so it ends up in the last value.
clsString clsStrings::ParseQuery(const clsString& url, bool urlDecode, bool prefixKey)
{
    const int at = url.IndexOf('?');
    if (at < 0) return url;
    const clsString query = url.Mid(at + 1);
    SplitAppend(query, '&', 2, false, false, false, 0, prefixKey, urlDecode);
    return url.Left(at);
}

clsString clsStrings::Join(const clsString& sep, bool useSep, bool withKeys, const clsString& keySep, int start,
                           int end, char quote) const
{
    clsString r;
    if (start < 0) start = 0;
    // An end past the list is brought back to the last item; for an empty list it becomes -1 and
    // the loop does not run.
    if (end < 0 || end >= Count()) end = Count() - 1;
    for (int i = start; i <= end; ++i) {
        const clsString* value = GetValue(i);
        if (!value) continue;
        if (useSep && i > start) r += sep;
        if (withKeys) {
            if (const clsString* key = GetKey(i)) r += quote ? key->Quote(quote) : *key;
            // Written for a keyless item too, so with the default keySep the value v comes out as
            // "=v".
            r += keySep;
        }
        r += quote ? value->Quote(quote) : *value;
    }
    return r;
}

bool clsStrings::LoadFromFile(const clsString& path, int chunk)
{
    Clear(true);
    if (path.IsEmpty()) return false;
    // clsString::LoadFromFile gives 0 both for an empty file and for one it could not read.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), R_OK) != 0) return false;
    clsString text;
    // The number of bytes read must match the size stat reported, so a partial read fails, while
    // an empty file passes with 0 on both sides and leaves an empty list.
    if (text.LoadFromFile(path) != st.st_size) return false;
    if (chunk <= 0) {
        SetLines(text, 0, false);
        return true;
    }
    // The last value takes what remains: 10 bytes with chunk 4 give values of 4, 4 and 2 bytes.
    // Line mode differs in that SplitAppend stops at the first NUL.
    for (int i = 0; i < text.Length(); i += chunk) {
        const int n = text.Length() - i < chunk ? text.Length() - i : chunk;
        if (AddCopy(text.Buffer() + i, n) < 0) {
            Clear(true);
            return false;
        }
    }
    return true;
}

bool clsStrings::SaveToFile(const clsString& path, bool withKeys, bool quoted, bool overwrite, char keySep) const
{
    if (path.IsEmpty()) return false;
    clsString text;
    for (int i = 0; i < Count(); ++i) {
        const clsString* value = GetValue(i);
        if (!value) continue;
        if (withKeys) {
            const clsString* key = GetKey(i);
            text += SavedText(key ? *key : EmptyString, quoted);
            if (keySep) text += keySep;
        }
        // A value that never held a buffer is an empty line even when quoted.
        if (value->Buffer()) text += SavedText(*value, quoted);
        // LoadFromFile does not undo withKeys: a saved "k=v" line comes back as one keyless value
        // "k=v".
        text += "\r\n";
    }
    return WriteFileBytes(path.c_str(), text.Buffer(), static_cast<size_t>(text.Length()), overwrite);
}

// ---- cutting a text at keywords ----

int clsString::SplitByKeywords(const clsCStrings& keywords, clsStrings& out) const
{
    // Keywords are looked for in the order of the list, each from the end of the last one found,
    // and one that is not found is passed over. With select, from, where, the text "select a from
    // b" puts "" under the empty key, " a " under select and " b" under from. Items already in out
    // stay and are counted in the result.
    clsString previous; // the key of the text before the first keyword found is empty
    int from = 0;
    for (int i = 0; i < keywords.Count(); ++i) {
        const clsString* keyword = keywords.Get(i);
        if (!keyword) continue;
        const int at = FindOutsideQuotes(*keyword, from, '\'', '"', false);
        if (at < 0) continue;
        out.Put(previous, SubString(from, at - from), false, false);
        previous = *keyword;
        from = at + keyword->Length();
    }
    out.Put(previous, Mid(from), false, false);
    return out.Count();
}

// ---- clsIntegers ----

clsIntegers::clsIntegers() : clsCollection<int, clsString>(true, false, false, 0) {}

clsIntegers::~clsIntegers()
{
    Clear(true);
}

int clsIntegers::AddInt(const clsString& key, int value)
{
    int* copy = new (std::nothrow) int(value);
    if (!copy) return -1;
    // The pair is appended even when the key exists, so repeated keys are kept side by side.
    const int index = AddKeyValue(&key, copy);
    if (index < 0) delete copy;
    return index;
}

int clsIntegers::ValueAt(int index) const
{
    const int* value = GetValue(index);
    return value ? *value : 0;
}

// A stored 0 and a missing key give the same answer; a caller that must tell them apart has to use
// Find.
int clsIntegers::Value(const clsString& key) const
{
    const int* value = GetValue(Find(&key));
    return value ? *value : 0;
}

} // namespace quilbase
