// Readers of outside bytes fed with damaged and random input from a fixed seed. Under the
// sanitizers of the test build any read outside a buffer, signed overflow or leak fails the run;
// the checks below add what each reader promises about its result.
#include "clsCStrings.h"
#include "clsCompress.h"
#include "clsDateTime.h"
#include "clsFormula.h"
#include "clsJSON.h"
#include "clsString.h"
#include "clsStrings.h"
#include "clsVariant.h"
#include "clsXML.h"

#include "CapturedStdout.h"
#include "EveryVariantKind.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace quilbase;

namespace {

// Every draw advances one generator, so adding, removing or reordering a call changes all the
// later inputs of that test.
class Noise {
public:
    explicit Noise(unsigned seed) : random_(seed) {}

    // Gives 0 to n - 1; n must be positive, since the remainder by zero is undefined.
    int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

    // Mostly bytes of the alphabet, now and then any byte at all (NUL included).
    std::string Text(const std::string& alphabet, int maxLength)
    {
        // The length is drawn once, when the loop starts, and may be 0 or maxLength itself. About
        // one byte in eight comes from the full range, so damage also turns up inside otherwise
        // plausible text.
        std::string s;
        for (int n = Below(maxLength + 1); n > 0; --n)
            s += Below(8) == 0 ? static_cast<char>(Below(256)) : alphabet[Below(static_cast<int>(alphabet.size()))];
        return s;
    }

    // A few byte edits: overwrite, insert, delete a run, cut the tail.
    std::string Damaged(std::string s)
    {
        for (int k = 1 + Below(4); k > 0; --k) {
            // An empty string has no byte to overwrite or delete, so it can only get an insertion
            // at 0. Later edits work on the result of the earlier ones, which is why the position
            // is drawn anew each time. Deleting a run near the end stops at the end, and the cut
            // keeps the first at bytes, possibly none.
            const int at = s.empty() ? 0 : Below(static_cast<int>(s.size()));
            switch (s.empty() ? 1 : Below(4)) {
            case 0: s[at] = static_cast<char>(Below(256)); break;
            case 1: s.insert(s.begin() + at, static_cast<char>(Below(256))); break;
            case 2: s.erase(at, 1 + Below(3)); break;
            default: s.resize(at);
            }
        }
        return s;
    }

private:
    std::mt19937 random_;
};

// Copies by length, so that a NUL in the noise stays part of the input instead of ending it.
clsString Bytes(const std::string& s)
{
    clsString r;
    r.SetBytes(s.data(), static_cast<int>(s.size()));
    return r;
}

constexpr int kRounds = 3000;

} // namespace

TEST(OutsideInput, XmlReaderAnswersEveryTextWithATreeOrAnError)
{
    // The seeds are a document with several node kinds, a text with two roots and one with crossed
    // end tags, so damage starts from both good and bad input.
    Noise noise(11);
    const std::string seeds[] = {
        "<?xml version=\"1.0\"?><r a=\"1\"><b>t &amp; &#65;</b><c/><!-- x --><![CDATA[d]]></r>",
        "<a id=\"1\"><b id=\"2\">x</b></a><a id=\"1\"><c/></a>",
        "<a><b></a></b>",
    };
    for (int i = 0; i < kRounds; ++i) {
        const std::string text = noise.Below(2) ? noise.Damaged(seeds[noise.Below(3)])
                                                : noise.Text("<>/=\"' ab!?[]-&;#CDAT", 60);
        clsXML doc(xkDocument, nullptr, clsString());
        // A result of zero or more is the number of top-level nodes; a negative one is an error
        // and promises nothing about the count.
        const int result = doc.Parse(Bytes(text), nullptr, true, noise.Below(2) == 1);
        if (result >= 0) {
            EXPECT_EQ(result, doc.Children().Count()) << text;
        }
        // Runs after failed parses too: whatever tree is left must still write out, and the reader
        // must take that text in turn.
        clsXML again(doc.ToString(clsString(), noise.Below(2) == 1), nullptr, nullptr);
    }
}

TEST(OutsideInput, JsonReaderNeverRunsOffItsTokens)
{
    Noise noise(12);
    const std::string seed = "{\"a\":[1,-2.5e3,{\"b\":\"x\\u00e9\\ud83d\\ude00\\n\"}],\"c\":null,\"d\":[[true]]}";
    CapturedStdout quiet; // bad tokens are reported on the shared log
    for (int i = 0; i < kRounds / 2; ++i) {
        const std::string text = noise.Below(2) ? noise.Damaged(seed) : noise.Text("{}[]:,\"\\u09ab- \r\n", 60);
        clsJSON json;
        // The result is not looked at. The tree below is built from whatever the reader kept, so a
        // half-read value must be fit to walk as well.
        json.Parse(Bytes(text));
        clsXML tree(xkDocument, nullptr, clsString());
        tree.FromJSON(json);
    }
}

TEST(OutsideInput, DateAndNumberTextsGiveValidValuesOrNothing)
{
    Noise noise(13);
    for (int i = 0; i < kRounds; ++i) {
        const clsString text = Bytes(noise.Text("0123456789-/.: T", 24));
        clsDateTime date;
        // The return value and IsValid must agree, and a refused text must leave the date at 0
        // rather than at a partly read value.
        const bool valid = date.Parse(text);
        EXPECT_EQ(valid, date.IsValid()) << text.c_str();
        if (!valid) {
            EXPECT_EQ(date.ToInt64(), 0);
        }

        const clsString number = Bytes(noise.Text("0123456789-+.,eExb ", 40));
        // The conversions have no expected value here; they only have to return without a
        // sanitizer report. The radix runs from 2 to 36.
        int asInt = 0;
        number.ToValue(asInt);
        float asFloat = 0;
        number.ToValue(asFloat);
        number.ToDouble(0, noise.Below(2) == 1);
        number.ToUInt64Radix(2 + noise.Below(35), noise.Below(2) == 1);
        // The number may lie far outside any date, as with 1e30, and must then give 0 and not an
        // invalid date.
        date.FromDouble(number.ToDouble());
        EXPECT_TRUE(date.IsValid() || date.ToInt64() == 0);
    }
}

TEST(OutsideInput, VariantBinaryFormsReadWithinTheBuffer)
{
    Noise noise(14);
    // Made once and reused in every round, so after the first round each read goes over a value
    // left by an earlier one.
    const auto readers = EveryVariantKind();
    for (int i = 0; i < kRounds; ++i) {
        // The explicit length of 24 covers the whole alphabet and leaves out the literal's closing
        // NUL.
        std::string bytes = noise.Text(std::string("BCDELMNO0123456789.-\t\x80\xFF\x01", 24), 20);
        if (!bytes.empty() && noise.Below(2)) bytes[0] = "BCDELMNO"[noise.Below(8)];
        const clsString buffer = Bytes(bytes);
        for (const auto& v : readers) {
            // Starts from -1 to 2, while the buffer may hold fewer bytes or none, so a reader
            // meets positions before the start and past the end.
            int pos = noise.Below(4) - 1;
            v->Deserialize(buffer, pos);
            // Whatever was read is a value of the kind: it converts and writes back.
            for (const auto& other : readers) v->Compare(*other);
            v->ToLiteral();
            clsString back;
            EXPECT_TRUE(v->Serialize(back));
        }
    }
}

TEST(OutsideInput, DamagedCompressedBlocksFailAndLeaveTheContent)
{
    Noise noise(15);
    clsString plain;
    // Four different characters in 3000 bytes give many repeats, so the block holds matches to
    // damage and not only literals.
    for (int i = 0; i < 3000; ++i) plain.AppendChar("abcab c"[noise.Below(7)]);
    clsString block(plain);
    block.CompressLZ(false);
    const std::string seed(block.Buffer(), block.Length());
    for (int i = 0; i < kRounds / 3; ++i) {
        const std::string damaged = noise.Damaged(seed);
        clsString s = Bytes(damaged);
        // Damage can still leave a block that decodes, so success is not checked. On failure the
        // string must hold its compressed bytes unchanged.
        if (!s.DecompressLZ()) {
            EXPECT_EQ(std::string(s.c_str(), s.Length()), damaged);
        }
        clsCompress stored(9);
        // The separate decompressor must report no output after a failure, so that a caller cannot
        // take a partial result for a whole one.
        if (!stored.Decompress(damaged.data(), static_cast<uint32_t>(damaged.size()))) {
            EXPECT_EQ(stored.OutputLength(), 0);
        }
    }
}

TEST(OutsideInput, TextDecodersAndTokenizersStayInsideTheText)
{
    Noise noise(16);
    for (int i = 0; i < kRounds; ++i) {
        const clsString text = Bytes(noise.Text("ab ,;'\"\\\t\r\n&#%x09{}:()-=*\xC3\xA9", 50));
        clsCStrings tokens;
        text.Tokenize(",;: ", tokens, noise.Below(2) == 1, '\'', '"', noise.Below(2) ? '\\' : 0,
                      noise.Below(2) ? "{" : nullptr, noise.Below(2) ? "}" : nullptr);
        // NextToken moves pos itself and a negative value ends the walk; a negative start skips
        // it. The limit of 60 steps keeps a position that stops advancing from hanging the run.
        for (int pos = noise.Below(8) - 2, k = 0; pos >= 0 && k < 60; ++k)
            clsString::NextToken(text, ",;"[noise.Below(2)], pos, noise.Below(2) == 1, noise.Below(2) == 1);
        text.HtmlDecode(noise.Below(2) == 1);
        text.UrlDecode();
        text.UnescapeC();
        text.Utf8ToAnsi();
        // These two work on temporary copies, so the calls after them still see the text as it was
        // drawn.
        clsString(text).Base64Decode();
        clsString(text).BraceTextToXml(0);
        clsStrings pairs;
        pairs.Split(text, '&', 2, true, true, true, 0, false, true);
        clsFormula formula(text, true);
        clsStrings names;
        formula.Names(names, true);
    }
}
