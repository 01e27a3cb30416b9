// The owning arrays of strings and of ints that the whole system passes around (field names,
// record values, column widths, lines of a text file, token lists), each able to fill itself
// from one delimited text and to write itself back to one; and clsConfig, lines of a
// configuration text with brace-delimited blocks.
#pragma once

#include "clsC.h"
#include "clsString.h"

#include <cstdio>

namespace quilbase {

// Any array that reads and writes one delimited text.
class clsC_GetSet_Interface {
public:
    virtual ~clsC_GetSet_Interface() = default;
    // Clears, then appends one item per piece of text cut at every sep; returns the count or -1.
    virtual int Set(const clsString& text, char sep, bool trim = false, char unquote = 0) = 0;
    // Items start..end (end -1: the last) joined with sep.
    virtual clsString Get(const clsString& sep, char quote = 0, int start = 0, int end = -1) const = 0;
};

class clsCStrings : public clsC<clsString>, public clsC_GetSet_Interface {
public:
    clsCStrings() = default;
    // Splits text with clsString::NextToken, empty tokens kept; an empty text gives one empty item.
    clsCStrings(const clsString& text, char sep, bool trim = false, char unquote = 0, bool protectQuoted = false);
    // One item per line; a CR before each LF is dropped.
    explicit clsCStrings(const clsString& text);
    clsCStrings(const clsCStrings& other) = default;
    clsCStrings& operator=(const clsCStrings& other) = default;
    ~clsCStrings() override;

    using clsC<clsString>::Get;
    using clsC<clsString>::Set;
    int Set(const clsString& text, char sep, bool trim = false, char unquote = 0) override;
    // The text of the items does not depend on quote.
    clsString Get(const clsString& sep, char quote = 0, int start = 0, int end = -1) const override;

    // Clears and reads the file as text lines (CR LF or LF), a last line without LF included.
    bool LoadLines(const clsString& path);
    // LoadLines of a file from another program: UTF-8 is read as Windows-1252 (TextToAnsi), with
    // replaced set to the count of characters that became '?'.
    bool LoadTextLines(const clsString& path, int* replaced = nullptr);
    // Every item followed by lineEnd (an empty slot writes lineEnd alone).
    // The items, each followed by lineEnd.
    clsString Joined(const clsString& lineEnd) const;
    bool SaveToFile(const clsString& path, const clsString& lineEnd, bool overwrite = true) const;
    // Removes empty items (with blankToo also those of blanks only) and packs the array.
    void RemoveEmpty(bool blankToo = false);

private:
    bool ReadLines(std::FILE* f);
};

class clsCInts : public clsC<int>, public clsC_GetSet_Interface {
public:
    clsCInts() = default;
    clsCInts(const clsCInts& other) = default;
    clsCInts& operator=(const clsCInts& other) = default;
    ~clsCInts() override;

    using clsC<int>::Get;
    using clsC<int>::Set;
    // A piece that is not a number gives 0.
    int Set(const clsString& text, char sep, bool trim = false, char unquote = 0) override;
    // Decimal numbers, each quoted with quote when it is not 0.
    clsString Get(const clsString& sep, char quote = 0, int start = 0, int end = -1) const override;
};

class clsConfig : public clsCStrings {
public:
    clsConfig() : open_("{"), close_("}") {}
    ~clsConfig() override;

    // The block from the line at start through its matching close line, nested blocks
    // included; a start line that is not an open line gives that one line. The caller owns it.
    clsConfig* ExtractBlock(int start) const;
    void AddOpen();
    void AddClose();

private:
    clsString open_;
    clsString close_;
};

// Empty arrays to hand out where a result has no items.
extern const clsCStrings EmptyCStrings;
extern const clsCInts EmptyCInts;

} // namespace quilbase
