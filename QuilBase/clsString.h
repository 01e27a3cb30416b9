// clsString: the system's one byte string, for text in the single-byte code page and for
// binary data alike. A buffer of capacity + 3 bytes holds length bytes of content followed
// by a NUL, so the content may be read as NUL-terminated text; content may contain NULs.
//
// Varints: unsigned integers as groups of 7 bits, least significant group first, bit 7 set
// on every byte but the last (300 -> AC 02). Compact form of a string: its length as a
// varint, then the bytes without terminator; readers refuse lengths above kMaxStringLength.
#pragma once

#include <cstdint>
#include <cstring>

namespace quilbase {

class clsCurrency;
class clsDateTime;
class clsFile;

// Flag bits of clsString::Compare; their values cross the remote protocol unchanged. The type is
// fixed so that any int a peer sends is a value of it, unknown bits included.
enum tagStringCompare : int {
    scOrder = 0x001,
    scEqual = 0x002,
    scContains = 0x010,
    scStartsWith = 0x020,
    scEndsWith = 0x040,
    scLike = 0x080,
    scIgnoreTrailingBlanks = 0x100,
    scExact = 0x200,
    scContainedIn = 0x400,
};

// Longest string the compact-form readers accept.
constexpr int kMaxStringLength = 10485760;

class clsString {
public:
    clsString() = default;
    clsString(const clsString& other);
    clsString(clsString&& other) noexcept;
    clsString(const char* text);
    // The amount's default number text; the date-time's text form (empty for the null date).
    clsString(const clsCurrency& amount);
    clsString(const clsDateTime& date);
    clsString(const void*) = delete;
    virtual ~clsString();

    clsString& operator=(const clsString& other);
    clsString& operator=(clsString&& other) noexcept;
    clsString& operator=(const char* text);
    clsString& operator=(int value);
    // A pointer where a number is expected is refused rather than converted.
    clsString& operator=(const void* pointer);

    // Slot order of the original class: Clear, LoadFromFile, SaveToFile.
    virtual char* Clear(bool freeBuffer = false, bool wipe = false);
    virtual int LoadFromFile(const clsString& path);
    virtual bool SaveToFile(const clsString& path, bool overwrite = true);

    // flags: 1 line ends become blanks, 2 trim blanks, 4 squeeze blanks; quoted text is kept.
    clsString& Assign(int count, const char* text, int flags = 0);
    clsString& Assign(const clsString& other, int flags = 0);
    clsString& AssignChar(const char* ch);
    clsString& SetBytes(const void* data, int n);
    // As Assign without flags, but a buffer too small is replaced by one without spare room
    // (capacity n): for values that are set once and kept, such as a row's texts.
    clsString& AssignFitted(const clsString& other);

    bool Reserve(int need, bool keep = true, bool zeroFill = false);
    void SetLength(int n, bool keep = true);
    void Truncate(int n);
    void TerminateAt(int n);

    int Length() const { return length_; }
    int Capacity() const { return capacity_; }
    // The raw buffer; null for a string that never allocated.
    char* Buffer() { return buffer_; }
    const char* Buffer() const { return buffer_; }
    // Never null: an empty string without buffer reads as "".
    const char* c_str() const { return buffer_ ? buffer_ : ""; }
    char operator[](int i) const { return (i >= 0 && i < length_) ? buffer_[i] : 0; }

    clsString& Append(const char* text, int n);
    clsString& operator+=(const clsString& other);
    clsString& operator+=(const char* text);
    clsString& operator+=(char ch) { return AppendChar(ch); }
    clsString& AppendChar(char ch);
    clsString operator+(const clsString& other) const;
    clsString operator+(const char* text) const;
    clsString operator+(int value) const;
    clsString operator+(const void* pointer) const;
    clsString& AppendSeparated(const clsString& text, const char* sep);
    clsString SuffixIfNotEmpty(const char* suffix) const;
    clsString& Insert(int pos, const clsString& other);
    char InsertChar(int pos, char ch);
    clsString& Delete(int pos, int count);
    clsString& DeleteLeft(int n);
    clsString& DropRight(int n);
    clsString& MoveChar(int from, int to);

    char FirstChar() const;
    char LastChar() const;
    bool IsEmpty() const { return buffer_ == nullptr || length_ == 0; }
    bool IsBlank() const;
    void CopyTo(char* dest, int size, bool terminate) const;

    int CompareNoCase(const clsString& other) const;
    int CompareNoCaseFrom(int pos, const clsString& other) const;
    int CompareNoCase(const char* text) const;
    int CompareNoCaseAt(int pos, const char* text) const;
    int Compare(const char* text, int flags, int textLength = -1) const;
    int Compare(const clsString& other, int flags) const;
    bool Contains(const clsString& other) const;
    bool StartsWith(const clsString& other) const;
    bool EndsWith(const clsString& other) const;

    char ReadChar(int& pos) const;
    int64_t ReadInt64(int& pos) const;
    uint64_t ReadVarUInt64(int& pos) const;
    static clsString ReadBytes(const clsString& src, int& pos, int n);
    clsString& AppendVarUInt(unsigned int value);
    clsString& AppendVarUInt64(uint64_t value);

    // ---- text operations ----
    // Letters and digits are the ASCII ones unless a member says otherwise. Members that change
    // the string return a reference to it; the others return a new string. A position passed by
    // reference is advanced; -1 means the text is exhausted.

    int IndexOf(char ch, int start = 0) const;
    // Case-insensitive search that skips runs quoted by quote1 or quote2 (0: none); with markup
    // quotes count only inside a "<...>" tag.
    int FindOutsideQuotes(const clsString& other, int start = 0, char quote1 = 0, char quote2 = 0,
                          bool markup = false) const;
    // mode 0 every ch outside quotes, 1 the run at the start, 2 the run at the end.
    int CountChar(char ch, int mode = 0, char quote = 0) const;
    // mode 0 no quotes, 2 both quotes inside markup tags only, any other both quotes.
    static clsString TextBetween(const clsString& text, const clsString& open, const clsString& close,
                                 int start = 0, int mode = 0, int* foundAt = nullptr);

    static clsString NextToken(const clsString& src, char sep, int& pos, bool protectQuoted = false,
                               bool skipEmpty = false, char quote = '\'');
    clsString FirstToken(char sep) const;
    static clsString TokenAt(const clsString& src, char sep, int& pos, int count);
    clsString AfterFirst(char ch, bool emptyWhenAbsent = false) const;
    clsString AfterLast(char ch, bool flag = false) const;
    clsString BeforeLast(char ch, bool flag = false) const;
    int KeepAfterLast(char ch, bool flag = false);
    int KeepBeforeLast(char ch, bool flag = false);
    clsString Between(char open, char close, int& pos) const;
    clsString FromPos(int pos) const;

    // A long string is searched in pieces; before each, stop (when given) may end the work, and
    // the string is left as it was.
    clsString& Replace(const clsString& text, const clsString& with, bool firstOnly = false,
                       bool caseSensitive = false, bool wordStart = false, bool (*stop)() = nullptr);
    clsString Replaced(const clsString& text, const clsString& with, bool firstOnly = false,
                       bool caseSensitive = false, bool wordStart = false) const;
    clsString ReplaceChar(char from, char to, bool bothCases = false) const;

    clsString& Trim(char ch = ' ', bool both = true, bool rightOnly = false);
    clsString& TrimLeft(char ch = ' ');
    clsString& TrimRight(char ch = ' ');
    // Blanks, CR and LF.
    clsString& TrimBlanks(bool left = true);
    clsString& PadRight(char fill, int width);
    clsString& PadLeft(char fill, int width);
    static clsString Fill(char ch, int count);
    clsString Left(int n) const;
    clsString Right(int n) const;
    clsString Mid(int start) const;
    clsString SubString(int start, int count = -1) const;
    static clsString CopyOf(const clsString* p);
    clsString& ReverseBlocks(int size);

    // Windows-1252 case mapping (accented letters included), whatever the process locale.
    clsString ToUpper() const;
    clsString ToLower() const;
    clsString UpperFirst() const;
    clsString Capitalize() const;
    clsString Quote(char q = '\'') const;
    // q 0 means both the single and the double quote.
    clsString& Unquote(bool removeEnclosing = true, char q = 0);

    clsString& RemoveChar(char ch);
    clsString WithoutChar(char ch) const;
    // replacement 0 removes the bytes instead.
    clsString& Filter(const clsString& allowed, char replacement = 0);
    clsString& FilterAlnum(char replacement = 0, char extra = 0);
    clsString& Compact(bool tightPunctuation = false);
    clsString Compacted(bool tightPunctuation = false) const;

    // Splits the whole text for the SQL subset and the JSON reader; returns the token count.
    // open and close (null or empty: none) delimit runs kept as one token.
    // (The elaborated type names the array class of the same namespace without a forward declaration.)
    int Tokenize(const char* separators, class clsCStrings& out, bool keepQuoted = true, char quote1 = '\'',
                 char quote2 = '"', char escape = 0, const char* open = nullptr, const char* close = nullptr) const;

    // ---- number and path text ----
    // Numbers never follow the process locale: a decimal-comma flag picks the convention.

    // Digits 0-9 then A-Z; letters mode numbers bijectively from "A" (spreadsheet columns).
    clsString& SetNumber(uint64_t magnitude, bool negative, int radix = 10, int minDigits = 0, bool letters = false);
    clsString& SetNumber64(int64_t value, int radix = 10, int minDigits = 0, bool letters = false);
    clsString& SetInt(int value, int radix = 10, int minDigits = 0, bool letters = false);
    clsString& SetInteger(double value, int radix = 10, int minDigits = 0, bool letters = false);
    clsString& SetHex(unsigned int value, bool noLeadingZeros = false, int width = 8);
    // decimals -1: up to 10 decimals without trailing zeros.
    clsString& SetDouble(double value, int decimals = -1, bool decimalComma = false, bool group = false);
    clsString& operator=(double value);
    clsString& SetColumnName(int column);
    // flags: 2 "$" before the column letters, 1 "$" before the row.
    static clsString CellName(int row, int column, int flags = 0);
    int ParseCellName(int& row, int& column) const;

    // A "0x" or "0b" at the first or second byte selects radix 16 or 2; skip is a byte to ignore.
    static uint64_t ParseUInt64(const char* text, const char** end = nullptr, char skip = static_cast<char>(0xFF));
    // end, when given, gets where the reading stopped: after the number's last character, or text
    // when nothing of a number was read.
    static double ParseDouble(const char* text, bool decimalComma = false, const char** end = nullptr);
    double ToDouble(double defaultValue = 0, bool decimalComma = false) const;
    uint64_t ToUInt64(uint64_t defaultValue = 0) const;
    int64_t ToInt64(int64_t defaultValue = 0) const;
    // Unvalidated: every byte is a digit, a "-" anywhere negates.
    int ToIntRadix(int radix = 10, bool letters = false) const;
    int32_t ToLongRadix(int radix = 10, bool letters = false) const;
    uint64_t ToUInt64Radix(int radix = 10, bool letters = false) const;
    int64_t ToInt64Radix(int radix = 10, bool letters = false) const;
    bool ToBool(bool defaultValue = false) const;
    void ToValue(clsString& out) const;
    void ToValue(short& out) const;
    void ToValue(int& out) const;
    void ToValue(char& out) const;
    void ToValue(bool& out) const;
    void ToValue(uint64_t& out) const;
    void ToValue(float& out) const;
    void ToValue(double& out) const;

    // Paths split on both "/" and "\"; joined paths are written with "/".
    clsString& AppendPath(const clsString& part);
    clsString& PrependPath(const clsString& dir);
    static clsString CombinePath(const clsString& dir, const clsString& name);
    clsString DirectoryOf(char sep = '/') const;
    clsString FileName(bool keepExtension = true, bool withDirectory = false) const;
    clsString& SetExtension(const clsString& ext);
    clsString FileExtension() const;

    // ---- encodings and digests ----
    int Utf8DecodeAt(int pos) const;
    int Utf8Advance(int pos, int n) const;
    int Utf8Next(int& pos) const;
    clsString Utf8ToAnsi() const;
    clsString& RemoveBOM();
    clsString HtmlEncode(bool quoteResult = false, bool highBytes = false, bool basicOnly = false) const;
    clsString HtmlDecode(bool insideQuotesToo = false) const;
    clsString UrlEncode() const;
    clsString UrlDecode() const;
    clsString UnescapeC() const;
    clsString EscapeLowBytes() const;
    clsString UnescapeLowBytes() const;
    static clsString ToHex(const clsString& data, const char* sep = "", bool lowerCase = false, bool quoted = false);
    clsString& Base64Encode(int lineLength = 0, const char* lineBreak = nullptr);
    clsString& Base64Decode();
    clsString MD5(bool lowerCase = false) const;
    static int32_t StringHash(const clsString& key);
    // Obfuscation of stored values under a 64-bit key; key 0 changes nothing.
    clsString& Scramble(uint64_t key);
    clsString& Unscramble(uint64_t key);
    clsString& ScrambleToHex(const clsString& keyText);
    clsString& UnscrambleFromHex(const clsString& keyText);
    clsString& KeyedTransform(uint64_t key, uint64_t& check);

    // ---- files and random bytes ----
    // Writes the content, preceded by its varint length when asked; returns the bytes written.
    int Save(clsFile& file, bool withLength = true) const;
    // Reads the compact form; raises "clsString: length overflow!" above kMaxStringLength.
    bool Load(clsFile& file);
    bool ReadFrom(clsFile& file, int n);
    clsString& RandomFill(int n, int low = 0, int high = 255, bool setLength = true);
    // Overwrites the buffer with random bytes, then frees it: for keys and passwords.
    void SecureClear();

    // ---- compression ----
    // Compress replaces the content by its block, unless onlyIfShorter and the block is no
    // shorter; Decompress replaces a block by its bytes. A failure leaves the content unchanged.
    clsString& Compress(class clsCompress& compressor, bool onlyIfShorter);
    clsString& CompressLZ(bool onlyIfShorter);
    bool Decompress(class clsCompress& compressor);
    bool DecompressLZ();

    // ---- module text ----
    // Old print modules: "*" or "{" opens an element named by the text up to the next tab, "}"
    // closes it, and every other run is a name=value item ending at a tab. Mode 0 replaces the
    // text by the element text of the XML form; any other mode empties the string.
    clsString& BraceTextToXml(int mode);

    // ---- amounts and dates ----
    // An amount with 2 decimals from the text read with the decimal point.
    clsCurrency ToCurrency() const;
    void ToValue(clsCurrency& out) const;
    // The text parsed as a date-time; the null date when it names none.
    clsDateTime ToDateTime() const;
    void ToValue(clsDateTime& out) const;
    // A name for temporary files: the current time (YYYYMMDDHHMMSS), "_", 8 hexadecimal digits
    // of a random digest, then "." and ext when ext is not empty. Only a name: files are created
    // exclusively by whoever opens them.
    static clsString UniqueName(const clsString& ext);

    // ---- word measures ----
    // Cuts the text at the keywords, each searched in list order from the end of the last one
    // found, outside quotes and ignoring case; the text before each keyword found goes to out
    // under the previous keyword (the first under an empty key). Returns out's count.
    int SplitByKeywords(const class clsCStrings& keywords, class clsStrings& out) const;
    // One bit for each word of two or more letters or digits that follows another byte.
    unsigned int WordSignature() const;
    // The start positions of the text's hyphenation units by Italian rules, then the length;
    // out is left empty for a single unit. Returns out's count.
    int Syllables(class clsCInts& out) const;

protected:
    char* buffer_ = nullptr;
    int length_ = 0;
    int capacity_ = 0;
};

clsString operator+(const char* text, const clsString& s);
clsString PrefixIfNotEmpty(const char* prefix, const clsString& s);

// The keyed byte transforms of stored values: length-preserving, UnscrambleBytes undoes
// ScrambleBytes under the same key, and key 0 leaves the bytes as they are.
void ScrambleBytes(uint64_t key, char* buffer, int n);
void UnscrambleBytes(uint64_t key, char* buffer, int n);

// UnscrambleBytes under one key for many short values: the head of the key's stream is made
// once, and a value no longer than it is undone here without a call.
class clsKeyStreamHead {
public:
    static constexpr int kBytes = 64;
    explicit clsKeyStreamHead(uint64_t key);
    uint64_t Key() const { return key_; }
    void Unscramble(char* buffer, int n) const
    {
        if (key_ == 0 || n <= 0) return;
        if (n > kBytes) {
            UnscrambleBytes(key_, buffer, n);
            return;
        }
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t a, b;
            std::memcpy(&a, buffer + i, 8);
            std::memcpy(&b, head_ + i, 8);
            a ^= b;
            std::memcpy(buffer + i, &a, 8);
        }
        for (; i < n; ++i) buffer[i] ^= static_cast<char>(head_[i]);
    }

private:
    uint64_t key_;
    unsigned char head_[kBytes];
};

// The process-wide empty string returned where a result is empty.
extern const clsString EmptyString;

} // namespace quilbase
