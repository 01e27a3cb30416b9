/*
 * Pins how the string and integer lists split, join, load and pack text, mostly through tables of
 * cases. Items and Values turn a list into a plain vector, so that one comparison covers count,
 * order and content. Lists that are to be refilled start with an old entry, which shows up in the
 * result if the call appends instead of replacing. The loading tests read real files written by
 * TempFile, and the last test follows nested blocks in a clsConfig.
 */
#include "clsCStrings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

using namespace quilbase;

namespace {

const char* const kSqlSeparators = "+-*/~,()<>=#&[] \t\n\r";

std::vector<std::string> Items(const clsCStrings& list)
{
    std::vector<std::string> r;
    for (int i = 0; i < list.Count(); ++i) {
        // A slot emptied without closing the gap holds a null pointer. It is shown as <null>, so
        // it cannot pass for an empty string.
        const clsString* s = list.Get(i);
        r.push_back(s ? std::string(s->c_str(), s->Length()) : "<null>");
    }
    return r;
}

std::vector<int> Values(const clsCInts& list)
{
    std::vector<int> r;
    for (int i = 0; i < list.Count(); ++i) r.push_back(list.ValueAt(i));
    return r;
}

std::string Bytes(const clsString& s) { return std::string(s.c_str(), s.Length()); }

// The file lives as long as the object. Its name comes from the process and the running test, so
// parallel runs do not collide, but two objects alive in one test would share one file.
struct TempFile {
    std::filesystem::path path;
    explicit TempFile(const std::string& content)
    {
        path = std::filesystem::temp_directory_path() /
               ("cstrings-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
        // The stream is a temporary, closed at the end of this statement, so the content is on
        // file before anything reads it.
        std::ofstream(path, std::ios::binary) << content;
    }
    ~TempFile() { std::filesystem::remove(path); }
    clsString Name() const { return clsString(path.c_str()); }
};

} // namespace

TEST(clsCStrings, TokenizeSplitsSqlAndJsonText)
{
    // Separators come back as tokens, and a text read to its end closes with an empty token: a+b
    // gives a, +, b and an empty one. Two separators side by side have nothing between them, not
    // even an empty token. With keepQuoted the closing quote ends the piece, text before the quote
    // included, so ab'c d'e splits after d'.
    struct Case {
        const char* text;
        const char* separators;
        bool keepQuoted;
        char q1, q2, escape;
        const char* open;
        const char* close;
        std::vector<std::string> tokens;
    } cases[] = {
        {"x = 'a b'", kSqlSeparators, true, '\'', '"', 0, nullptr, nullptr, {"x", " ", "=", " ", "'a b'", ""}},
        {"a+b", kSqlSeparators, true, '\'', '"', 0, nullptr, nullptr, {"a", "+", "b", ""}},
        {"f('it''s',\"q\")", kSqlSeparators, true, '\'', '"', 0, nullptr, nullptr,
         {"f", "(", "'it''s'", ",", "\"q\"", ")", ""}},
        // Without keepQuoted the run stays inside the pending piece.
        {"ab'c d'e,f", ",", false, '\'', '"', 0, nullptr, nullptr, {"ab'c d'e", ",", "f", ""}},
        {"ab'c d'e,f", ",", true, '\'', '"', 0, nullptr, nullptr, {"ab'c d'", "e", ",", "f", ""}},
        // A piece of blanks gives an empty token; pieces are trimmed.
        {"a, ,b", ",", true, '\'', '"', 0, nullptr, nullptr, {"a", ",", "", ",", "b", ""}},
        {"  a  =1", "=", true, '\'', '"', 0, nullptr, nullptr, {"a", "=", "1", ""}},
        {"", ",", true, '\'', '"', 0, nullptr, nullptr, {""}},
        // A quote left open: dropped without an escape character, kept with one.
        {"a='x", "=", true, '\'', '"', 0, nullptr, nullptr, {"a", "="}},
        {"a:\"x", ":", true, '"', '"', '\\', nullptr, nullptr, {"a", ":", "\"x"}},
        {"{\"a\":\"x\\\"y\",b:[1,2]}", ":{[,]}", true, '"', '"', '\\', nullptr, nullptr,
         {"{", "\"a\"", ":", "\"x\\\"y\"", ",", "b", ":", "[", "1", ",", "2", "]", "}", ""}},
        // Delimited runs are one token, delimiters excluded.
        {"x [a, b] y", ", ", true, '\'', '"', 0, "[", "]", {"x", " ", "a, b", " ", "y", ""}},
        {"k<%a,b%>,c", ",", true, '\'', '"', 0, "<%", "%>", {"a,b", ",", "c", ""}},
    };
    for (const Case& c : cases) {
        clsCStrings out;
        out.AddValue(clsString("stale"));
        // The return value is the full token count, with separators and the closing empty token.
        const int n = clsString(c.text).Tokenize(c.separators, out, c.keepQuoted, c.q1, c.q2, c.escape, c.open, c.close);
        EXPECT_EQ(Items(out), c.tokens) << c.text;
        EXPECT_EQ(n, out.Count());
    }
}

TEST(clsCStrings, ConstructorsSplitTextAndLines)
{
    // A separator at the very end adds no item, while one in the middle makes an empty item. An
    // empty text gives one empty item here, whereas Set gives none for it.
    struct Case { const char* text; char sep; bool trim; char unquote; bool protect; std::vector<std::string> items; } cases[] = {
        {"a, b ,c", ',', true, 0, false, {"a", "b", "c"}},
        {"a, b ,c", ',', false, 0, false, {"a", " b ", "c"}},
        {"a,,b", ',', false, 0, false, {"a", "", "b"}},
        {"a,", ',', false, 0, false, {"a"}},
        {"", ',', false, 0, false, {""}},
        {"'x,y',z", ',', false, '\'', true, {"x,y", "z"}},
        {"'x,y',z", ',', false, 0, false, {"'x", "y'", "z"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Items(clsCStrings(c.text, c.sep, c.trim, c.unquote, c.protect)), c.items) << c.text;

    // The constructor without a separator splits into lines, at LF or CR LF. The line break at the
    // end of the last line adds no further line.
    EXPECT_EQ(Items(clsCStrings(clsString("one\r\ntwo"))), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(Items(clsCStrings(clsString("a\n\nb\n"))), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Items(clsCStrings(clsString(""))), (std::vector<std::string>{""}));
    EXPECT_EQ(EmptyCStrings.Count(), 0);
    EXPECT_EQ(EmptyCInts.Count(), 0);
}

TEST(clsCStrings, SetAndGetRoundTripDelimitedText)
{
    struct Case { const char* text; char sep; bool trim; char unquote; int count; std::vector<std::string> items; } cases[] = {
        {"a, b ,c", ',', true, 0, 3, {"a", "b", "c"}},
        {"a, b ,c", ',', false, 0, 3, {"a", " b ", "c"}},
        {"a,,b", ',', false, 0, 3, {"a", "", "b"}},
        {"", ',', false, 0, 0, {}},
        {"a,", ',', false, 0, 1, {"a"}},
        {",a", ',', false, 0, 2, {"", "a"}},
        {"'x';'y''z'", ';', false, '\'', 2, {"x", "y'z"}},
        {" 'x' ", ';', true, '\'', 1, {"'x'"}}, // unquoting comes before trimming
    };
    // Set replaces the old items and returns the new count. In 'y''z' the doubled quote inside the
    // quoted item becomes a single one, giving y'z.
    for (const Case& c : cases) {
        clsCStrings list(clsString("old,items"), ',');
        EXPECT_EQ(list.Set(c.text, c.sep, c.trim, c.unquote), c.count) << c.text;
        EXPECT_EQ(Items(list), c.items) << c.text;
    }
    // Split at the comma, the text stays one item, p|q. Set then reads from that item while
    // replacing the list, so it must not free its items before it has finished with the text.
    clsCStrings self(clsString("p|q"), ',');
    EXPECT_EQ(self.Set(*self.Get(0), '|'), 2); // the text may be one of the items
    EXPECT_EQ(Items(self), (std::vector<std::string>{"p", "q"}));

    clsCStrings list;
    list.Set("a,b,c,d", ',');
    EXPECT_EQ(Bytes(list.Get(", ")), "a, b, c, d");
    EXPECT_EQ(Bytes(list.Get("-", '\'', 1, 2)), "b-c"); // the quote argument leaves strings alone
    // A range reaching past the end stops at the last item; one that starts past the end gives an
    // empty text.
    EXPECT_EQ(Bytes(list.Get("-", 0, 2, 99)), "c-d");
    EXPECT_EQ(Bytes(list.Get("-", 0, 5, -1)), "");
    // The false argument leaves an empty slot and moves nothing, so index 2 below is still c. An
    // empty slot inside the range adds neither text nor separator, hence b,d from slots 1 to 3.
    list.RemoveAt(0, false);
    EXPECT_EQ(Bytes(list.Get(",")), ",b,c,d"); // an empty first slot leaves a leading separator
    list.RemoveAt(2, false);
    EXPECT_EQ(Bytes(list.Get(",", 0, 1)), "b,d");

    clsCInts ints;
    // Text that is no number still takes its place, as 0, so positions keep matching the source.
    EXPECT_EQ(ints.Set("1;x;3", ';'), 3);
    EXPECT_EQ(Values(ints), (std::vector<int>{1, 0, 3}));
    EXPECT_EQ(ints.Set(" 4 , -5 ,'6'", ',', true, '\''), 3);
    EXPECT_EQ(Values(ints), (std::vector<int>{4, -5, 6}));
    ints.Set("1,2,3", ',');
    // Unlike the string list, the integer list does put the quote character around each value.
    EXPECT_EQ(Bytes(ints.Get(", ", '\'')), "'1', '2', '3'");
    EXPECT_EQ(Bytes(ints.Get(",")), "1,2,3");
    EXPECT_EQ(Bytes(ints.Get(",", 0, 1, 1)), "2");
    EXPECT_EQ(ints.Set("", ','), 0);
    EXPECT_EQ(ints.Count(), 0);

    // Through the interface, as callers that take any such array use it.
    clsC_GetSet_Interface& any = list;
    EXPECT_EQ(any.Set("x|y", '|'), 2);
    EXPECT_EQ(Bytes(any.Get("+")), "x+y");
}

TEST(clsCStrings, LoadLinesReadsCrLfAndLastLine)
{
    // Only LF ends a line; a CR goes with it when directly before it and is content elsewhere. A
    // NUL cuts its line short, but reading resumes at the next line. The long lines put the line
    // break close to and far beyond 64 KB, where reading in pieces could split CR from LF.
    struct Case { std::string content; std::vector<std::string> lines; } cases[] = {
        {"one\r\ntwo\r\n\r\nlast", {"one", "two", "", "last"}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"", {}},
        {"cr\rinside\r\n", {"cr\rinside"}},
        {std::string(65533, 'x') + "\r\nnext", {std::string(65533, 'x'), "next"}},
        // A line of any length comes whole, its CR LF wherever it falls.
        {std::string(70000, 'y') + "\r\nend", {std::string(70000, 'y'), "end"}},
        {std::string(3 << 20, 'z') + "\r\n" + std::string(65535, 'w'),
         {std::string(3 << 20, 'z'), std::string(65535, 'w')}},
        {std::string("nul\0after", 9) + "\r\nnext", {"nul", "next"}},
    };
    for (const Case& c : cases) {
        TempFile file(c.content);
        clsCStrings list(clsString("stale"), ',');
        EXPECT_TRUE(list.LoadLines(file.Name()));
        EXPECT_EQ(Items(list), c.lines) << c.content.substr(0, 20);
    }
    clsCStrings list(clsString("stale"), ',');
    // A file that cannot be opened still empties the list, so a caller who ignores the result sees
    // no old lines.
    EXPECT_FALSE(list.LoadLines("/nonexistent/folder/file.txt"));
    EXPECT_EQ(list.Count(), 0);
}

TEST(clsCStrings, LoadTextLinesReadsUtf8FilesAsTheCodePage)
{
    // A file that is not valid UTF-8 is kept byte for byte, like the lone E0. In valid UTF-8 a
    // character the code page lacks becomes a question mark and is counted: the third case has
    // two, while its euro sign maps to 80. A leading byte order mark is dropped.
    struct Case { std::string content; std::vector<std::string> lines; int replaced; } cases[] = {
        {"\xEF\xBB\xBFNome\r\nUnit\xC3\xA0\r\n", {"Nome", "Unit\xE0"}, 0},
        {"Unit\xE0\nD'Angelo", {"Unit\xE0", "D'Angelo"}, 0},
        {"\xE3\x81\x82\t\xE2\x82\xAC\n\xE3\x81\x82", {"?\t\x80", "?"}, 2},
        {"\xEF\xBB\xBF", {}, 0},
        {"", {}, 0},
        // The encoding is the whole file's, whichever line holds the multi-byte sequence.
        {std::string(70000, 'y') + "\n\xC3\xA8", {std::string(70000, 'y'), "\xE8"}, 0},
    };
    for (const Case& c : cases) {
        TempFile file(c.content);
        clsCStrings list(clsString("stale"), ',');
        // Starts at -1 so the test sees that the count is written even when it is 0.
        int replaced = -1;
        EXPECT_TRUE(list.LoadTextLines(file.Name(), &replaced));
        EXPECT_EQ(Items(list), c.lines) << c.content.substr(0, 20);
        EXPECT_EQ(replaced, c.replaced) << c.content.substr(0, 20);
    }
    clsCStrings list(clsString("stale"), ',');
    EXPECT_FALSE(list.LoadTextLines("/nonexistent/folder/file.txt"));
    EXPECT_EQ(list.Count(), 0);
}

TEST(clsCStrings, RemoveEmptyPacksTheArray)
{
    clsCStrings list;
    // The items are a, an empty one, two blanks, x and b, and x is then emptied in place. Without
    // the flag the blanks survive; with it they count as empty too.
    list.Set("a,,  ,x,b", ',');
    list.RemoveAt(3, false); // an empty slot counts as empty
    clsCStrings copy(list);
    list.RemoveEmpty(false);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "  ", "b"}));
    copy.RemoveEmpty(true);
    EXPECT_EQ(Items(copy), (std::vector<std::string>{"a", "b"}));
}

TEST(clsConfig, ExtractBlockFollowsNesting)
{
    clsConfig config;
    config.AddOpen();
    config.AddValue(clsString("a"));
    config.AddOpen();
    config.AddValue(clsString("b"));
    config.AddClose();
    config.AddClose();
    config.AddValue(clsString("c"));
    ASSERT_EQ(Items(config), (std::vector<std::string>{"{", "a", "{", "b", "}", "}", "c"}));

    // The opens are at 0 and 2 and the closes at 4 and 5. From 0 the depth goes 1, 2, 1, 0 and the
    // block ends at 5; from 2 it ends at 4. A start on any other line gives that line alone, and
    // an index outside the list gives an empty block.
    struct Case { int start; std::vector<std::string> lines; } cases[] = {
        {0, {"{", "a", "{", "b", "}", "}"}},
        {2, {"{", "b", "}"}},
        {1, {"a"}},
        {4, {"}"}}, // a close line alone
        {6, {"c"}},
        {7, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        // The block is a new object that the caller must delete. It is dereferenced unchecked, so
        // a bad start must give an empty list and not a null pointer.
        const std::unique_ptr<clsConfig> block(config.ExtractBlock(c.start));
        EXPECT_EQ(Items(*block), c.lines) << "start " << c.start;
    }
    clsConfig open;
    open.AddOpen();
    open.AddValue(clsString("x"));
    open.AddValue(clsString("y"));
    const std::unique_ptr<clsConfig> rest(open.ExtractBlock(0));
    EXPECT_EQ(Items(*rest), (std::vector<std::string>{"{", "x", "y"})); // the end of the list ends the block
}
