// clsStrings: the keyed list of strings behind name=value settings, URL and report parameters,
// XML attributes and SQL clauses. Items are an optional key and an owned value; keys compare
// ignoring case and need not be unique. On top of the collection it cuts texts into items or
// name=value pairs, joins items back, and reads and writes text files of lines (CR LF).
// clsIntegers: the same idea with int values.
#pragma once

#include "clsCollection.h"
#include "clsString.h"

namespace quilbase {

class clsStrings : public clsCollection<clsString, clsString> {
public:
    clsStrings();
    // One value per piece of text cut at every sep (up to the first NUL); empty pieces are kept,
    // nothing follows a final separator.
    clsStrings(const clsString& text, char sep);
    clsStrings(const char* const* texts, int count);
    // Copies turn a missing key into an empty one and an empty slot into an empty value.
    clsStrings(const clsStrings& other);
    clsStrings& operator=(const clsStrings& other);
    ~clsStrings() override;

    // Keyless items of other come in only with replace; a present key gets other's value only
    // with replace; an absent key is appended.
    void Merge(const clsStrings& other, bool replace);
    // Appends the keyed items of other through Put(key, value, replace, false), skipping those
    // whose key (skipExistingKeys) or value, ignoring case (skipExistingValues), is present.
    // Returns the list's count.
    int AddFrom(const clsStrings& other, bool skipExistingKeys, bool skipExistingValues, bool replace);

    // A copy appended without key; its index, or -1 when the list cannot grow.
    int AddCopy(const clsString& value);
    int AddCopy(const char* data, int n);
    // A copy of value under key: with unique an existing key keeps its value, else with replace
    // an existing key's value is replaced, else the pair is appended. The index, or -1.
    int Put(const clsString& key, const clsString& value, bool replace, bool unique);
    int Put(const char* key, const clsString& value, bool replace, bool unique);
    bool SetValue(const clsString& key, const clsString& value);
    bool SetValueAt(int index, const clsString& value);

    // Copies; empty when there is no such item.
    clsString Value(const clsString& key) const;
    clsString ValueAt(int index) const;
    // The first value under key; its slot is left empty.
    clsString Extract(const clsString& key);
    // The first value for which clsString::Compare(text, flags) holds; -1 when none.
    int FindValue(const clsString& text, int flags) const;

    // Removes every value equal to text ignoring case; returns how many.
    int RemoveValues(const clsString& text, bool shift);
    // Removes with shift every empty item (and empty slot); with blankToo also blank ones.
    void RemoveEmpty(bool blankToo);
    // Overwrites every value with random bytes before freeing it: for keys and passwords.
    void ClearSecure();

    // mode 0 values, 1 piece as key and value, 2 name=value, 3 name before "=" and the whole
    // piece as value. The quote character (0: the single quote) protects separators with
    // protectQuoted; prefixKey puts sep in front of each name. Both return the count.
    int Split(const clsString& text, char sep, int mode = 0, bool trim = false, bool protectQuoted = false,
              bool unquote = false, char quote = 0, bool prefixKey = false, bool urlDecode = false);
    int SplitAppend(const clsString& text, char sep, int mode = 0, bool trim = false, bool protectQuoted = false,
                    bool unquote = false, char quote = 0, bool prefixKey = false, bool urlDecode = false);
    // The lines of text (LF or CR LF) split with mode.
    int SetLines(const clsString& text, int mode = 0, bool unquote = false);
    // Returns url up to the first "?" and appends the "&"-separated name=value pairs after it.
    clsString ParseQuery(const clsString& url, bool urlDecode = false, bool prefixKey = false);
    // Values of items start..end (end -1: the last), skipping empty slots.
    clsString Join(const clsString& sep, bool useSep = true, bool withKeys = false, const clsString& keySep = "=",
                   int start = 0, int end = -1, char quote = 0) const;

    // Clears, then stores the file as lines (chunk <= 0) or as values of chunk bytes. False
    // when the file could not be read; the list is then empty.
    bool LoadFromFile(const clsString& path, int chunk = 0);
    // Every item with a value as one CR LF line, its key and keySep first with withKeys, each
    // part in double quotes (backslashes doubled) with quoted. With overwrite the file is
    // replaced only once completely written, else the lines are appended. False on any failure.
    bool SaveToFile(const clsString& path, bool withKeys = false, bool quoted = false, bool overwrite = true,
                    char keySep = '=') const;
};

class clsIntegers : public clsCollection<int, clsString> {
public:
    clsIntegers();
    ~clsIntegers() override;

    clsIntegers(const clsIntegers&) = delete;
    clsIntegers& operator=(const clsIntegers&) = delete;

    // The index, or -1 when the list cannot grow.
    int AddInt(const clsString& key, int value);
    // 0 when there is no such item.
    int ValueAt(int index) const;
    int Value(const clsString& key) const;
};

} // namespace quilbase
