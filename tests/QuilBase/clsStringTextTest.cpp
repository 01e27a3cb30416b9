/*
 * Checks the text operations of clsString, mostly through tables of small inputs with the result
 * expected for each. Bytes turns a result into a std::string so that gtest can compare and print
 * it, and Tokens strings NextToken calls together into one list. Several calls share a cursor
 * passed by reference: it holds where to go on, and -1 once the text is used up. Operations that
 * change their object get a fresh clsString per table row, so one row cannot affect the next.
 */
#include "clsString.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace quilbase;

namespace {

// The length is passed along with the pointer, so a NUL inside the text stays part of the
// comparison instead of ending it.
std::string Bytes(const clsString& s) { return std::string(s.c_str(), s.Length()); }

// Every token NextToken yields from position 0, with the final position after each.
std::vector<std::string> Tokens(const char* text, char sep, bool protectQuoted, bool skipEmpty)
{
    const clsString src(text);
    std::vector<std::string> r;
    int pos = 0;
    // Ends only when NextToken sets pos to -1. Since pos starts at 0 the body runs at least once,
    // which is why an empty text still gives one entry, "@-1".
    while (pos >= 0) {
        const clsString t = clsString::NextToken(src, sep, pos, protectQuoted, skipEmpty);
        r.push_back(Bytes(t) + "@" + std::to_string(pos));
    }
    return r;
}

} // namespace

TEST(clsStringText, NextTokenSplitsWithQuoteRules)
{
    // In "'a;b';c" the quoted run fills positions 0 to 4, so with protection the first cut is the
    // separator at 5 and the next token starts at 6. Without protection the cut falls at 2. A
    // separator at the very end adds no empty token ("a," gives just "a"), while one at the start
    // does. If skipping empties leaves nothing, as for ",,", a single empty token with -1 comes
    // back.
    struct Case {
        const char* text;
        char sep;
        bool protect, skip;
        std::vector<std::string> tokens; // token@position after it
    } cases[] = {
        {"a;b", ';', false, false, {"a@2", "b@-1"}},
        {"'a;b';c", ';', true, false, {"'a;b'@6", "c@-1"}},
        {"'a;b';c", ';', false, false, {"'a@3", "b'@6", "c@-1"}},
        {"\"a,b\",c", ',', true, false, {"\"a,b\"@6", "c@-1"}},
        {"a,,b", ',', false, false, {"a@2", "@3", "b@-1"}},
        {"a,,b", ',', true, true, {"a@2", "b@-1"}},
        {"a,", ',', false, false, {"a@-1"}},
        {",a", ',', false, false, {"@1", "a@-1"}},
        {"", ',', false, false, {"@-1"}},
        {",,", ',', false, true, {"@-1"}},
        // An unclosed quote does not protect the last byte of the text.
        {"'a,", ',', true, false, {"'a@-1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(c.text, c.sep, c.protect, c.skip), c.tokens) << c.text;

    // A NUL inside the text ends a token just as the separator does. The text is a, NUL, b, c, so
    // the first token is "a" and the cursor moves to 2, past the NUL, though there is no comma.
    // The length 4 has to be given because the literal holds that NUL.
    clsString withNul;
    withNul.Assign(4, "a\0bc", 0);
    int pos = 0;
    EXPECT_EQ(Bytes(clsString::NextToken(withNul, ',', pos)), "a");
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(Bytes(clsString::NextToken(withNul, ',', pos)), "bc");
    // A cursor beyond the four bytes is accepted and gives an empty token and -1, not a read past
    // the end.
    pos = 7;
    EXPECT_TRUE(clsString::NextToken(withNul, ',', pos).IsEmpty());
    EXPECT_EQ(pos, -1);
}

TEST(clsStringText, TokenHelpersCutAroundSeparators)
{
    const clsString s("k=v=w");
    EXPECT_EQ(Bytes(s.FirstToken('=')), "k");
    // With the separator absent the whole text counts as the first token.
    EXPECT_EQ(Bytes(s.FirstToken(';')), "k=v=w");
    int pos = 0;
    // The index counts from 0, so 2 picks the third piece; it is also the last, hence the -1.
    EXPECT_EQ(Bytes(clsString::TokenAt(s, '=', pos, 2)), "w");
    EXPECT_EQ(pos, -1);
    // A count far past the tokens ends with the text, never counting on to the int's limit.
    pos = 0;
    EXPECT_EQ(Bytes(clsString::TokenAt(s, '=', pos, INT_MAX)), "");
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(Bytes(s.AfterFirst('=')), "v=w");
    EXPECT_EQ(Bytes(s.AfterFirst(';')), "k=v=w");
    // The second argument decides what a missing separator means: the whole text by default, an
    // empty result when true.
    EXPECT_EQ(Bytes(s.AfterFirst(';', true)), "");
    EXPECT_EQ(Bytes(s.AfterLast('=')), "w");
    EXPECT_EQ(Bytes(s.BeforeLast('=')), "k=v");

    // The flag means something different in each method. For KeepAfterLast it matters when nothing
    // follows the last dot: "a.b." stays whole with false and becomes empty with true, while a
    // text without a dot stays as it is. For KeepBeforeLast it matters when there is no dot: "abc"
    // stays with false and becomes empty with true. A dot at position 0 does count as found, so
    // ".abc" gives an empty text.
    struct Case { const char* text; bool after, flag; const char* expected; } cases[] = {
        {"a.b.c", true, false, "c"},  {"a.b.", true, false, "a.b."}, {"a.b.", true, true, ""},
        {"abc", true, true, "abc"},   {"a.b.c", false, false, "a.b"}, {"abc", false, false, "abc"},
        {"abc", false, true, ""},     {".abc", false, false, ""},
    };
    for (const Case& c : cases) {
        clsString t(c.text);
        const int n = c.after ? t.KeepAfterLast('.', c.flag) : t.KeepBeforeLast('.', c.flag);
        EXPECT_EQ(Bytes(t), c.expected) << c.text << " after " << c.after << " flag " << c.flag;
        // Both methods return the length left after the cut.
        EXPECT_EQ(n, t.Length());
    }

    const clsString b("x(ab)y(cd");
    pos = 0;
    // The closing bracket is at 4, so the cursor goes to 5 and the next call starts behind it. The
    // second bracket is not closed: the rest of the text is returned and the cursor becomes -1. A
    // missing opening mark also gives -1, but with an empty result.
    EXPECT_EQ(Bytes(b.Between('(', ')', pos)), "ab");
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(Bytes(b.Between('(', ')', pos)), "cd");
    EXPECT_EQ(pos, -1);
    pos = 0;
    EXPECT_EQ(Bytes(b.Between('[', ']', pos)), "");
    EXPECT_EQ(pos, -1);
}

TEST(clsStringText, ReplaceRewritesEveryMatch)
{
    // With wordStart a match counts only where no letter stands before it. In "b_b bb" the
    // underscore and the blank both open a word, so three of the four b's are replaced and the
    // last one, behind another b, stays.
    struct Case {
        const char* text;
        const char* find;
        const char* with;
        bool firstOnly, caseSensitive, wordStart;
        const char* expected;
    } cases[] = {
        {"aXbxc", "x", "yy", false, false, false, "ayybyyc"},
        {"aXbxc", "x", "yy", false, true, false, "aXbyyc"},
        {"ab xb", "b", "Q", false, false, true, "ab xb"},
        {"ab xb", "x", "Q", false, false, true, "ab Qb"},
        {"b_b bb", "b", "Q", false, false, true, "Q_Q Qb"},
        {"xxxx", "xx", "y", false, false, false, "yy"},
        {"xxx", "xx", "y", false, false, false, "yx"}, // matches never overlap
        {"axbxc", "x", "", false, false, false, "abc"},
        {"axbxc", "x", "x", true, false, false, "axbxc"},
        {"axbxc", "X", "--", true, false, false, "a--bxc"},
        {"abc", "abcd", "z", false, false, false, "abc"},
        {"abc", "", "z", false, false, false, "abc"},
        {"aa", "a", "aa", false, false, false, "aaaa"}, // inserted text is not scanned again
        {"Il Sig. ROSSI", "rossi", "Bianchi", false, false, false, "Il Sig. Bianchi"},
    };
    for (const Case& c : cases) {
        clsString s(c.text);
        s.Replace(c.find, c.with, c.firstOnly, c.caseSensitive, c.wordStart);
        EXPECT_EQ(Bytes(s), c.expected) << c.text << " / " << c.find << " -> " << c.with;
        EXPECT_EQ(s.c_str()[s.Length()], 0);
        const clsString src(c.text);
        // Replaced must give the same result as Replace but return it, leaving its source as it
        // was.
        EXPECT_EQ(Bytes(src.Replaced(c.find, c.with, c.firstOnly, c.caseSensitive, c.wordStart)), c.expected);
        EXPECT_EQ(Bytes(src), c.text);
    }
    // A growing replacement ends with two NULs; a shrinking one keeps the buffer.
    clsString g("a-b-c");
    g.Replace("-", "+++");
    // The text grows from 5 to 9 bytes, so the buffer needs at least 11 and the second NUL sits at
    // index 10.
    EXPECT_GE(g.Capacity(), g.Length() + 2);
    EXPECT_EQ(g.Buffer()[g.Length() + 1], 0);
    clsString sh("a--b--c");
    // The pointer is kept to show that going from 7 to 5 bytes is done in place, without a new
    // allocation.
    const char* before = sh.Buffer();
    sh.Replace("--", "-");
    EXPECT_EQ(sh.Buffer(), before);
    EXPECT_EQ(Bytes(sh), "a-b-c");
    clsString self("ab");
    // The text to find is the object being rewritten, so Replace must not lose the search text
    // while it changes the buffer.
    self.Replace(self, "x");
    EXPECT_EQ(Bytes(self), "x");
    // Here true means that case is ignored, the opposite sense of the caseSensitive argument of
    // Replace.
    EXPECT_EQ(Bytes(clsString("aAb").ReplaceChar('a', '*', true)), "**b");
    EXPECT_EQ(Bytes(clsString("aAb").ReplaceChar('a', '*', false)), "*Ab");
}

TEST(clsStringText, ALongReplacementAsksItsStopBetweenPiecesAndStopsUnchanged)
{
    // The counters are static so that the lambdas can use them without a capture; only a lambda
    // without captures converts to the plain function pointer that Replace takes.
    static int asked = 0;
    static int askedBeforeStop = 0;
    const auto stopAfter = [](int times) {
        asked = 0;
        askedBeforeStop = times;
    };
    // Says no for the first askedBeforeStop questions and yes from the next one on.
    bool (*const stop)() = [] { return ++asked > askedBeforeStop; };
    const std::string text = std::string(3 << 20, 'a') + "b";
    // A short text is never asked about; a long one between its pieces, every one of them.
    for (const auto& [length, times] : {std::pair{size_t{1000}, 0}, {text.size(), 3}}) {
        // A limit of 100 is far above the three questions expected, so the replacement runs to its
        // end and asked shows how often it looked.
        stopAfter(100);
        // Takes the tail of the text, so both lengths end in the single "b" that is left once the
        // a's are gone.
        clsString s(text.substr(text.size() - length).c_str());
        s.Replace("A", "", false, false, false, stop);
        EXPECT_EQ(Bytes(s), "b") << length;
        EXPECT_EQ(asked, times) << length;
    }
    // The first question lets the work go on and the second stops it. By then a piece has been
    // passed, yet the text must come back whole, not half replaced.
    stopAfter(1);
    clsString s(text.c_str());
    s.Replace("a", "x", false, false, false, stop);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Bytes(s), text);
}

TEST(clsStringText, FindOutsideQuotesSkipsQuotedRuns)
{
    // The search ignores case. In the third row the single quote at 4 stands inside double quotes
    // and opens nothing, so the x at 11 is found. In the first markup row the apostrophe at 2 is
    // plain text, and the > at 16 is inside a quoted attribute and does not end the tag; the x
    // after the real end, at 19, is the match. A negative start finds nothing.
    struct Case { const char* text; const char* find; int start; char q1, q2; bool markup; int expected; } cases[] = {
        {"a 'from' FROM", "from", 0, '\'', '"', false, 9},
        {"a 'from' FROM", "from", 0, 0, 0, false, 3},
        {"a \"x'\" 'y' x", "x", 0, '\'', '"', false, 11},
        {"abc", "bc", -1, 0, 0, false, -1},
        {"abc", "abcd", 0, 0, 0, false, -1},
        {"abc", "", 1, 0, 0, false, 1},
        // With markup, quotes count only inside tags; text between tags is searched plainly.
        {"it's <a title='x>'>x", "x", 0, '\'', '"', true, 19},
        {"it's x", "x", 0, '\'', '"', true, 5},
        {"'ab' ab", "'", 0, '\'', 0, false, 3}, // the closing quote is compared
    };
    for (const Case& c : cases)
        EXPECT_EQ(clsString(c.text).FindOutsideQuotes(c.find, c.start, c.q1, c.q2, c.markup), c.expected) << c.text;
    // An empty search text matches at the start position, as in the row giving 1, but not in an
    // empty string.
    EXPECT_EQ(clsString().FindOutsideQuotes("", 0), -1);

    int at = 0;
    EXPECT_EQ(Bytes(clsString::TextBetween("x [a] [b]", "[", "]", 0, 0, &at)), "a");
    // The position reported is that of the opening mark, not of the text behind it.
    EXPECT_EQ(at, 2);
    // With 1 as the fifth argument the closing mark inside quotes is passed over, and the quotes
    // stay in the result.
    EXPECT_EQ(Bytes(clsString::TextBetween("<k>'</k>'v</k>", "<k>", "</k>", 0, 1, &at)), "'</k>'v");
    EXPECT_EQ(Bytes(clsString::TextBetween("x []", "[", "]", 0, 0, &at)), "");
    // An empty pair and a missing or unclosed one both return an empty text; only the position, 2
    // or -1, tells them apart.
    EXPECT_EQ(at, 2);
    EXPECT_EQ(Bytes(clsString::TextBetween("x [a", "[", "]", 0, 0, &at)), "");
    EXPECT_EQ(at, -1);
}

TEST(clsStringText, CountCharCountsOutsideQuotes)
{
    // Mode 0 counts in the whole text, mode 1 only the run at the start and mode 2 only the run at
    // the end. "  a b " holds four blanks, of which mode 1 counts two. A quote character leaves
    // out what it encloses: two commas instead of three.
    struct Case { const char* text; char ch; int mode; char quote; int expected; } cases[] = {
        {"a,'b,c',d", ',', 0, '\'', 2}, {"a,'b,c',d", ',', 0, 0, 3}, {"  a b ", ' ', 1, 0, 2},
        {"  a b   ", ' ', 2, 0, 3},     {"", ' ', 0, 0, 0},          {"xxx", 'x', 1, 0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clsString(c.text).CountChar(c.ch, c.mode, c.quote), c.expected) << c.text << " mode " << c.mode;
}

TEST(clsStringText, TrimPadAndCut)
{
    // Both pads set an exact width, so they also cut. PadRight keeps the first four bytes ("abcd")
    // and PadLeft the last four ("3456").
    struct Case { const char* text; int op; const char* expected; } cases[] = {
        // op: 0 Trim both, 1 TrimLeft, 2 TrimRight, 3 TrimBlanks(left), 4 TrimBlanks(right only),
        //     5 PadRight('.', 4), 6 PadLeft('0', 4)
        {"xxaxx", 0, "a"},      {"xxaxx", 1, "axx"},    {"xxaxx", 2, "xxa"},  {"xxxx", 0, ""},
        {"\r\n a b \r\n", 3, "a b"}, {"\r\n a \r\n", 4, "\r\n a"}, {" \r\n", 4, ""},
        {"ab", 5, "ab.."},      {"abcdef", 5, "abcd"},  {"7", 6, "0007"},      {"123456", 6, "3456"},
        {"", 5, "...."},
    };
    for (const Case& c : cases) {
        clsString s(c.text);
        switch (c.op) {
        case 0: s.Trim('x', true, false); break;
        case 1: s.TrimLeft('x'); break;
        case 2: s.TrimRight('x'); break;
        case 3: s.TrimBlanks(true); break;
        case 4: s.TrimBlanks(false); break;
        case 5: s.PadRight('.', 4); break;
        case 6: s.PadLeft('0', 4); break;
        }
        EXPECT_EQ(Bytes(s), c.expected) << c.text << " op " << c.op;
    }
    const clsString s("abcdef");
    EXPECT_EQ(Bytes(s.Left(2)), "ab");
    EXPECT_EQ(Bytes(s.Left(99)), "abcdef");
    EXPECT_EQ(Bytes(s.Right(2)), "ef");
    // Asking Right for more than the text holds gives an empty result, whereas Left returns the
    // whole text.
    EXPECT_EQ(Bytes(s.Right(7)), "");
    EXPECT_EQ(Bytes(s.Mid(4)), "ef");
    EXPECT_EQ(Bytes(s.Mid(-1)), "");
    // The arguments are a start and a count, not an end: 1 and 3 give positions 1 to 3. A count
    // past the end is cut to what is there.
    EXPECT_EQ(Bytes(s.SubString(1, 3)), "bcd");
    EXPECT_EQ(Bytes(s.SubString(4, 10)), "ef");
    EXPECT_EQ(Bytes(s.SubString(6, 1)), "");
    EXPECT_EQ(Bytes(s.FromPos(3)), "def");
    EXPECT_EQ(Bytes(clsString::Fill('-', 3)), "---");
    EXPECT_TRUE(clsString::Fill('-', 0).IsEmpty());
    EXPECT_TRUE(clsString::CopyOf(nullptr).IsEmpty());
    EXPECT_EQ(Bytes(clsString::CopyOf(&s)), "abcdef");

    // Whole blocks trade places from the two ends inwards, and the bytes inside a block keep their
    // order. In "abcde" by 2, "ab" and "de" swap and the odd "c" stays in the middle. "abc" has no
    // two whole blocks to swap, and a size of 0 changes nothing.
    struct Rev { const char* text; int size; const char* expected; } revs[] = {
        {"aabbcc", 2, "ccbbaa"}, {"abcde", 2, "decab"}, {"abc", 2, "abc"}, {"abc", 0, "abc"}, {"ab", 1, "ba"}};
    for (const Rev& r : revs) {
        clsString t(r.text);
        t.ReverseBlocks(r.size);
        EXPECT_EQ(Bytes(t), r.expected) << r.text << " by " << r.size;
    }
}

TEST(clsStringText, CaseMappingFollowsWindows1252)
{
    // The distance between the cases is not constant: 0x20 from E0 to C0, 0x10 from 9A to 8A and
    // 0x60 from FF to 9F. A single offset, as used for ASCII, would therefore map some of these
    // bytes wrongly.
    struct Case { const char* lower; const char* upper; } pairs[] = {
        {"\xE0\xE8\xE9\xEC\xF2\xF9", "\xC0\xC8\xC9\xCC\xD2\xD9"}, // àèéìòù
        {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"},                 // š œ ž ÿ
        {"abc xyz", "ABC XYZ"},
    };
    for (const Case& c : pairs) {
        EXPECT_EQ(Bytes(clsString(c.lower).ToUpper()), c.upper);
        EXPECT_EQ(Bytes(clsString(c.upper).ToLower()), c.lower);
    }
    // Bytes without a single-byte partner stay: ß, ×, ÷, µ, digits and signs.
    const char* fixed = "\xDF\xD7\xF7\xB5" "09-_";
    // The literal is written in two parts because a hex escape takes all hex digits that follow,
    // and would swallow the "09".
    EXPECT_EQ(Bytes(clsString(fixed).ToUpper()), fixed);
    EXPECT_EQ(Bytes(clsString(fixed).ToLower()), fixed);

    EXPECT_EQ(Bytes(clsString("mario rossi").UpperFirst()), "Mario rossi");
    EXPECT_EQ(Bytes(clsString("\xE0x").UpperFirst()), "\xE0x"); // only ASCII for the first byte
    // The apostrophe, the hyphen and the blank each start a new word, and the other letters are
    // lowered. A digit belongs to its word, so the b in "2b" stays small.
    EXPECT_EQ(Bytes(clsString("mARIO d'aMICO-2b x").Capitalize()), "Mario D'Amico-2b X");
}

TEST(clsStringText, QuoteAndUnquote)
{
    EXPECT_EQ(Bytes(clsString("it's").Quote('\'')), "'it''s'");
    EXPECT_EQ(Bytes(clsString("").Quote('"')), "\"\"");
    EXPECT_EQ(Bytes(clsString("it's").Quote(0)), "it's");

    // With q at 0 the first quote met sets the kind. remove drops the outer quotes; without it
    // they stay and only doubled quotes inside are halved. That halving also reaches doubled
    // double quotes within single ones when remove is false, but not when it is true.
    struct Case { const char* text; bool remove; char q; const char* expected; } cases[] = {
        {"'it''s'", true, 0, "it's"},
        {"'it''s'", false, 0, "'it's'"},
        {"\"say \"\"hi\"\"\"", true, '"', "say \"hi\""},
        {"\"it's\"", true, 0, "it's"},   // after a double quote opens, single quotes are plain
        {"'a\"\"b'", true, 0, "a\"\"b"},
        {"'a\"\"b'", false, 0, "'a\"b'"},
        {"abc", true, 0, "abc"},
        {"'", true, 0, ""},
    };
    for (const Case& c : cases) {
        clsString s(c.text);
        s.Unquote(c.remove, c.q);
        EXPECT_EQ(Bytes(s), c.expected) << c.text;
    }
    // Round trip through Quote.
    clsString back = clsString("a'b''c").Quote('\'');
    // Quote has turned the text into 'a''b''''c', so the pair that was there from the start must
    // survive the halving.
    back.Unquote(true, '\'');
    EXPECT_EQ(Bytes(back), "a'b''c");
}

TEST(clsStringText, FiltersAndCompact)
{
    clsString s("a-b-c");
    s.RemoveChar('-');
    EXPECT_EQ(Bytes(s), "abc");
    EXPECT_EQ(Bytes(clsString("a-b").WithoutChar('-')), "ab");
    clsString f("12a3.4");
    // With a second argument each rejected byte is replaced and the length stays; without one it
    // is dropped.
    f.Filter("0123456789.", '_');
    EXPECT_EQ(Bytes(f), "12_3.4");
    clsString g("12a3.4");
    g.Filter("0123456789");
    EXPECT_EQ(Bytes(g), "1234");
    clsString h("ab c_d\xE0!");
    // The first argument replaces what is rejected, the second is one more character to accept.
    // The accented letter does not count as alphanumeric and becomes a dot.
    h.FilterAlnum('.', '_');
    EXPECT_EQ(Bytes(h), "ab.c_d..");
    clsString k("ab c_d");
    k.FilterAlnum();
    EXPECT_EQ(Bytes(k), "abcd");

    // Blanks and line ends in a row shrink to one blank, also at the start. Tight mode removes the
    // blanks around a comma and behind an opening bracket too, but leaves one before a closing
    // bracket. Quoted text is not touched, and an unclosed quote shields all that follows.
    struct Case { const char* text; bool tight; const char* expected; } cases[] = {
        {"  select \r\n a,  b  ", false, " select a, b"},
        {"select a,  b\r\n\r\n from t", true, "select a,b from t"},
        {"x = 'a   b'   y", false, "x = 'a   b' y"},
        {"count( *  ) ,  x", true, "count(* ),x"},
        {"f(\"a  , b\" ,  c)", true, "f(\"a  , b\",c)"},
        {"'open  quote", false, "'open  quote"},
        {"", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(clsString(c.text).Compacted(c.tight)), c.expected) << c.text;
}
