#include "clsCStrings.h"

#include "TextEncoding.h"

#include <cstdio>
#include <cstdlib>

namespace quilbase {

const clsCStrings EmptyCStrings;
const clsCInts EmptyCInts;

namespace {

// The pieces of text between separators, a piece after a final separator left out.
template <typename AddPiece>
int SplitPieces(const clsString& text, char sep, bool trim, char unquote, AddPiece add)
{
    int count = 0;
    const int n = text.Length();
    int start = 0;
    for (int i = 0; i <= n; ++i) {
        if (i < n && text[i] != sep) continue;
        if (i == n && start >= n) break;
        clsString piece = text.SubString(start, i - start);
        if (unquote) piece.Unquote(true, unquote);
        if (trim) piece.Trim(' ', true, false);
        if (!add(piece)) return -1;
        ++count;
        start = i + 1;
    }
    return count;
}

// Items start..end joined with sep before every written item whose index is above start.
template <typename T, typename Write>
clsString JoinItems(const clsPCollection<T>& items, const clsString& sep, int start, int end, Write write)
{
    clsString r;
    const int last = items.Count() - 1;
    if (end < 0 || end > last) end = last;
    if (start < 0) start = 0;
    for (int i = start; i <= end; ++i) {
        const T* item = items.Get(i);
        if (!item) continue;
        if (i > start) r += sep;
        write(r, *item);
    }
    return r;
}

} // namespace

// ---- clsCStrings ----

clsCStrings::clsCStrings(const clsString& text, char sep, bool trim, char unquote, bool protectQuoted)
{
    int pos = 0;
    while (pos >= 0) {
        clsString token = clsString::NextToken(text, sep, pos, protectQuoted, false, '\'');
        if (unquote) token.Unquote(true, unquote);
        if (trim) token.Trim(' ', true, false);
        if (AddValue(token) < 0) break;
    }
}

clsCStrings::clsCStrings(const clsString& text)
{
    int pos = 0;
    while (pos >= 0) {
        clsString line = clsString::NextToken(text, '\n', pos, false, false);
        line.TrimRight('\r');
        if (AddValue(line) < 0) break;
    }
}

clsCStrings::~clsCStrings() = default;

int clsCStrings::Set(const clsString& text, char sep, bool trim, char unquote)
{
    // Split a copy: text may be one of our own items.
    const clsString source(text);
    Clear(true, true);
    return SplitPieces(source, sep, trim, unquote, [this](const clsString& piece) { return AddValue(piece) >= 0; });
}

clsString clsCStrings::Get(const clsString& sep, char, int start, int end) const
{
    return JoinItems<clsString>(*this, sep, start, end, [](clsString& r, const clsString& item) { r += item; });
}

bool clsCStrings::LoadLines(const clsString& path)
{
    Clear(true, true);
    if (path.IsEmpty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    const bool ok = ReadLines(f);
    std::fclose(f);
    return ok;
}

bool clsCStrings::LoadTextLines(const clsString& path, int* replaced)
{
    Clear(true, true);
    if (replaced) *replaced = 0;
    if (path.IsEmpty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // The encoding is told by the whole file, so the file is read whole before it is cut into lines.
    clsString bytes;
    char buffer[16384];
    bool ok = true;
    while (ok) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, f);
        if (n == 0) break;
        const int before = bytes.Length();
        bytes.Append(buffer, static_cast<int>(n));
        ok = bytes.Length() == before + static_cast<int>(n);
    }
    ok = ok && !std::ferror(f);
    std::fclose(f);
    if (!ok) return false;
    clsString text = TextToAnsi(bytes, replaced);
    if (text.IsEmpty()) return true;
    std::FILE* lines = fmemopen(text.Buffer(), static_cast<size_t>(text.Length()), "r");
    if (!lines) return false;
    ok = ReadLines(lines);
    std::fclose(lines);
    return ok;
}

bool clsCStrings::ReadLines(std::FILE* f)
{
    // Grown to the longest line, so a line of any length comes whole.
    struct Line {
        char* bytes = nullptr;
        size_t capacity = 0;
        ~Line() { std::free(bytes); }
    } line;
    for (ssize_t read; (read = getline(&line.bytes, &line.capacity, f)) > 0;) {
        auto n = static_cast<size_t>(read);
        if (line.bytes[n - 1] == '\n') {
            --n;
            if (n > 0 && line.bytes[n - 1] == '\r') --n; // a CR LF line end reads as LF
        }
        line.bytes[n] = 0;
        // Up to its first NUL, as a text line holds no other.
        if (AddValue(clsString(line.bytes)) < 0) return false;
    }
    return true;
}

void clsCStrings::RemoveEmpty(bool blankToo)
{
    for (int i = Count() - 1; i >= 0; --i) {
        const clsString* item = Get(i);
        if (!item || item->IsEmpty() || (blankToo && item->IsBlank())) RemoveAt(i, false);
    }
    Pack();
}

// ---- clsCInts ----

clsCInts::~clsCInts() = default;

int clsCInts::Set(const clsString& text, char sep, bool trim, char unquote)
{
    Clear(true, true);
    return SplitPieces(text, sep, trim, unquote, [this](const clsString& piece) {
        int value = 0;
        piece.ToValue(value);
        return AddValue(value) >= 0;
    });
}

clsString clsCInts::Get(const clsString& sep, char quote, int start, int end) const
{
    return JoinItems<int>(*this, sep, start, end, [quote](clsString& r, int item) {
        clsString number;
        number.SetInt(item);
        r += quote ? number.Quote(quote) : number;
    });
}

// ---- clsConfig ----

clsConfig::~clsConfig() = default;

clsConfig* clsConfig::ExtractBlock(int start) const
{
    clsConfig* block = new clsConfig();
    int depth = 0;
    for (int i = start; i < Count(); ++i) {
        const clsString* line = Get(i); // null for an empty slot or a negative start
        if (!line) break;
        if (line->CompareNoCase(open_) == 0) ++depth;
        else if (line->CompareNoCase(close_) == 0) --depth;
        block->AddValue(*line);
        // A start line that is not an open line (a close line included) is a block by itself.
        if (depth <= 0) break;
    }
    return block;
}

void clsConfig::AddOpen() { AddValue(open_); }
void clsConfig::AddClose() { AddValue(close_); }

} // namespace quilbase
