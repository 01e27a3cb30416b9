/*
 * Checks conversions between encodings and escaped forms: UTF-8 and Windows-1252, HTML, URL and C
 * escapes, hex, Base64, MD5 digests and keyed scrambling. Bytes go in through B and come out
 * through S, both working by length so that NUL bytes survive. Tables give fixed expected results,
 * and reversible conversions are also run there and back. Several of them change the string they
 * are called on and return it, so calls can be chained or the string read afterwards.
 */
#include "TextEncoding.h"
#include "Windows1252.h"
#include "clsString.h"

#include <gtest/gtest.h>

#include <string>

using namespace quilbase;

namespace {

clsString B(const std::string& bytes)
{
    clsString s;
    s.SetBytes(bytes.data(), static_cast<int>(bytes.size()));
    return s;
}

std::string S(const clsString& s) { return std::string(s.c_str(), s.Length()); }

} // namespace

TEST(clsStringEncoding, Utf8DecodesToTheCodePage)
{
    // In C3 A9 the lead byte gives 3 and the follower 0x29, so 3 * 64 + 41 = 233, or E9. Some
    // literals are split because a hex escape takes in every hex digit after it: "\x80b" would be
    // read as one number.
    struct Case { std::string in; std::string out; } cases[] = {
        {"\xC3\xA9", "\xE9"},             // é keeps its Latin-1 byte
        {"\xE2\x82\xAC", "\x80"},         // the euro sign is the code page's 0x80
        {"\xE2\x80\x9C" "x\xE2\x80\x9D", "\x93x\x94"},
        {"\xC5\x93", "\x9C"},             // œ
        {"\xE4\xB8\xAD", "?"},            // outside the code page
        {"a\x80" "b", "ab"},              // a lone continuation byte gives nothing
        {"\xC3", "\x03"},                 // a cut sequence keeps the bits read so far
        {"plain", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(S(B(c.in).Utf8ToAnsi()), c.out) << c.in;

    clsString s = B("a\xC3\xA9" "b");
    // Positions are bytes but steps are characters. The characters start at 0, 1 and 3, so two
    // steps from 0 lead to 3 and one step back from 3 leads to 1. Five steps stop at the end, 4.
    EXPECT_EQ(s.Utf8Advance(0, 2), 3);
    EXPECT_EQ(s.Utf8Advance(3, -1), 1);
    EXPECT_EQ(s.Utf8Advance(3, 5), 4);
    int pos = 1;
    // Returns the code point and moves pos past both of its bytes.
    EXPECT_EQ(s.Utf8Next(pos), 0xE9);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(S(B("\xEF\xBB\xBFx").RemoveBOM()), "x");
    EXPECT_EQ(Windows1252ToUnicode(0x80), 0x20AC);
    EXPECT_EQ(UnicodeToWindows1252(0x20AC), 0x80);
}

TEST(clsStringEncoding, TextFromOtherProgramsIsReadAsUtf8OnlyWhenItIsUtf8)
{
    struct Case { std::string in; bool utf8; std::string out; int replaced; } cases[] = {
        {"\xEF\xBB\xBFUnit\xC3\xA0", true, "Unit\xE0", 0},            // the mark, dropped
        {"\xEF\xBB\xBF", true, "", 0},                                  // a file of the mark alone
        {"\xEF\xBB\xBFplain", true, "plain", 0},
        {"plain ASCII?\r\n", false, "plain ASCII?\r\n", 0},
        {"", false, "", 0},
        {"Unit\xC3\xA0 D'Angelo", true, "Unit\xE0 D'Angelo", 0},
        {"Unit\xE0 D'Angelo", false, "Unit\xE0 D'Angelo", 0},           // Windows-1252 as it was
        {"\xE0\xA8\xE8", false, "\xE0\xA8\xE8", 0},                    // a lead byte and a bad follower
        {"Unit\xC3", false, "Unit\xC3", 0},                              // cut at the end
        {"\xC3\xA0 and \xE0", false, "\xC3\xA0 and \xE0", 0},            // one stray byte spoils it all
        {"\xE2\x82\xAC 5?", true, "\x80 5?", 0},                         // the euro sign is in the code page
        {"\xE3\x81\x82 e \xF0\x9F\x98\x80?", true, "? e ??", 2},      // a kana and an emoji are not
        {"\xC0\xA0", false, "\xC0\xA0", 0},                              // overlong
        {"\xED\xA0\x80", false, "\xED\xA0\x80", 0},                    // a surrogate
        {"\xF4\x90\x80\x80", false, "\xF4\x90\x80\x80", 0},            // above U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUtf8Text(c.in.data(), static_cast<int>(c.in.size())), c.utf8) << c.in;
        // Starts at -1 so that a call that never sets the count fails the comparison with 0.
        int replaced = -1;
        EXPECT_EQ(S(TextToAnsi(B(c.in), &replaced)), c.out) << c.in;
        EXPECT_EQ(replaced, c.replaced) << c.in;
    }
    EXPECT_FALSE(IsUtf8Text(nullptr, 3));
}

TEST(clsStringEncoding, EntitiesAndEscapes)
{
    EXPECT_EQ(S(clsString("a<b & 'q'").HtmlEncode()), "a&lt;b &amp; &apos;q&apos;");
    EXPECT_EQ(S(clsString("\"x\"\r\n").HtmlEncode()), "&quot;x&quot;&#13;&#10;");
    // With these arguments only the bracket is encoded and the apostrophes stay.
    EXPECT_EQ(S(clsString("a<'b'").HtmlEncode(false, false, true)), "a&lt;'b'");
    EXPECT_EQ(S(B("\xE9").HtmlEncode(true, true)), "\"&#233;\"");
    // An entity that is not recognised loses just its ampersand, so &nbsp; becomes nbsp;.
    EXPECT_EQ(S(clsString("&lt;x&gt; &#65; &nbsp;").HtmlDecode()), "<x> A nbsp;");
    // Entities between double quotes are left alone unless the argument is true, as in the next
    // check.
    EXPECT_EQ(S(clsString("\"&lt;\" &lt;").HtmlDecode()), "\"&lt;\" <");
    EXPECT_EQ(S(clsString("\"&lt;\"").HtmlDecode(true)), "\"<\"");
    // Numbers are Unicode code points: 8364 is the euro sign, byte 0x80 here, and 20013 has no
    // place in the code page. The last entity works without its semicolon at the end of the text.
    EXPECT_EQ(S(clsString("&#8364;&#20013;&#65").HtmlDecode()), "\x80?A");
    for (const char* text : {"a<b>&'\"\r\nz", "plain", "&amp;"})
        EXPECT_EQ(S(clsString(text).HtmlEncode().HtmlDecode(true)), text);

    EXPECT_EQ(S(B("a b/\xE7").UrlEncode()), "a%20b%2F%E7");
    // An incomplete escape at the end is dropped.
    EXPECT_EQ(S(clsString("a%20b%2").UrlDecode()), "a b");
    // A plus sign stays a plus sign and is not read as a space.
    EXPECT_EQ(S(clsString("a+b%2f").UrlDecode()), "a+b/");

    EXPECT_EQ(S(clsString("a\\tb\\101").UnescapeC()), "a\tb" "A");
    EXPECT_EQ(S(clsString("\\/\\u00e9\\\"").UnescapeC()), "/u00e9\"");
    // A backslash with nothing after it turns into a NUL byte, which only a comparison by length
    // can see.
    EXPECT_EQ(S(clsString("x\\").UnescapeC()), std::string("x\0", 2));
    EXPECT_EQ(S(clsString("\\1").UnescapeC()).size(), 1u); // octal digits past the end count as 0

    // The bytes 00 and 01 become 01 followed by the byte plus 0x80, giving 01 80 and 01 81. Since
    // 01 is the mark, it has to be escaped too, or the way back would be ambiguous.
    const std::string low("\x41\x00\x01\x42", 4);
    const std::string escaped("\x41\x01\x80\x01\x81\x42", 6);
    EXPECT_EQ(S(B(low).EscapeLowBytes()), escaped);
    EXPECT_EQ(S(B(escaped).UnescapeLowBytes()), low);
}

TEST(clsStringEncoding, HexAndBase64)
{
    // The separator follows every byte, the last one included.
    EXPECT_EQ(S(clsString::ToHex(B("\x0A\xFF"), "-")), "0A-FF-");
    EXPECT_EQ(S(clsString::ToHex(B("\x0A\xFF"), "-", true)), "0a-ff-");
    EXPECT_EQ(S(clsString::ToHex(B("\x0A\xFF"), "-", false, true)), "\"0A-FF-\"");

    // RFC 4648 test vectors.
    struct Case { const char* plain; const char* encoded; } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        clsString s(c.plain);
        EXPECT_EQ(S(s.Base64Encode()), c.encoded);
        // Works on what Base64Encode left in s, so the order of these two checks matters.
        EXPECT_EQ(S(s.Base64Decode()), c.plain);
    }
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    clsString lines = B(all);
    // Breaks the output after every 8 characters, which is 6 input bytes to a line.
    lines.Base64Encode(8, "\r\n");
    EXPECT_EQ(S(lines).substr(0, 10), "AAECAwQF\r\n");
    clsString spaced = lines;
    // Puts a space, a tab and a stray equals sign inside a group; the decoder must skip them
    // together with the line breaks.
    spaced.Insert(3, clsString(" \t="));
    EXPECT_EQ(S(spaced.Base64Decode()), all);
}

TEST(clsStringEncoding, Md5MatchesTheStandardVectors)
{
    // RFC 1321 test suite.
    struct Case { std::string in; const char* digest; } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Case& c : cases) EXPECT_EQ(S(B(c.in).MD5()), c.digest) << c.in;
    EXPECT_EQ(S(clsString().MD5(true)), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(clsStringEncoding, KeyedTransformsRoundTrip)
{
    std::string bytes;
    // Multiplying by 7 and keeping the low eight bits runs through all 256 byte values before
    // repeating.
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 7);
    for (uint64_t key : {uint64_t{1}, uint64_t{0xFFFFFFFFFFFFFFFFull}, uint64_t{0x1234}}) {
        // Lengths just below, at and just above 8 are included, together with a single byte and a
        // long run.
        for (size_t n : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{300}}) {
            std::string buf = bytes.substr(0, n);
            ScrambleBytes(key, buf.data(), static_cast<int>(n));
            // Without this check a transform that did nothing would pass the round trip.
            EXPECT_NE(buf, bytes.substr(0, n));
            UnscrambleBytes(key, buf.data(), static_cast<int>(n));
            EXPECT_EQ(buf, bytes.substr(0, n));
        }
    }
    // The head made once undoes every length as UnscrambleBytes does, beyond the head too.
    for (uint64_t key : {uint64_t{0}, uint64_t{1}, uint64_t{0x5A17C3E9}}) {
        const clsKeyStreamHead head(key);
        for (int n = 0; n <= 130; ++n) {
            std::string once = bytes.substr(0, static_cast<size_t>(n));
            std::string each = once;
            head.Unscramble(once.data(), n);
            UnscrambleBytes(key, each.data(), n);
            EXPECT_EQ(once, each) << key << " " << n;
        }
    }
    std::string same = bytes;
    // Key 0 leaves the bytes unchanged.
    ScrambleBytes(0, same.data(), static_cast<int>(same.size()));
    EXPECT_EQ(same, bytes);
    // Nothing is compared here; the call only has to return when given a null pointer.
    ScrambleBytes(5, nullptr, 10);

    clsString s = B(bytes);
    s.Scramble(42).Unscramble(42);
    EXPECT_EQ(S(s), bytes);

    clsString secret("password");
    secret.ScrambleToHex(clsString("key"));
    // Eight bytes become two hex digits each, with no separator.
    EXPECT_EQ(secret.Length(), 16);
    secret.UnscrambleFromHex(clsString("key"));
    EXPECT_EQ(S(secret), "password");
    clsString empty;
    EXPECT_TRUE(empty.ScrambleToHex(clsString("key")).IsEmpty());

    uint64_t written = 0, read = 0;
    clsString record("record body");
    // The same call undoes itself, so writing and reading use one function with the same key.
    record.KeyedTransform(99, written);
    record.KeyedTransform(99, read);
    EXPECT_EQ(S(record), "record body");
    // Starts at 7 to show that an empty text still sets the second argument, to 0.
    uint64_t none = 7;
    clsString().KeyedTransform(99, none);
    EXPECT_EQ(none, 0u);
}
