/*
 * Parses JSON texts, flattens the resulting node tree into one compact line and compares that
 * line, with whatever went to standard output, against tables of expected results. ReadJson does
 * the parsing and capturing, and Dump writes the tree by calling itself for each level. The
 * remaining tests look at the tree directly, for its keys, its XML form, a missing file and
 * mutated input. Each text is parsed into a fresh root, so no case depends on the one before it.
 */
#include "clsJSON.h"

#include "CapturedStdout.h"
#include "Mutations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace quilbase;

namespace {

// Copies by length, so a NUL byte inside the text would not shorten the result.
std::string S(const clsString& s)
{
    return std::string(s.c_str(), s.Length());
}

// name=value, children in parentheses; unnamed nodes show as "-".
std::string Dump(const clsJSON& node)
{
    // The node passed in is not printed itself, only its children, so an empty root gives "". For
    // {"m":[1,2]} the unnamed object prints as -, its member as m and the elements as -=1 and -=2,
    // which makes -(m(-=1,-=2)).
    std::string out;
    for (int i = 0; i < node.Children().Count(); ++i) {
        const clsJSON* child = node.Item(i);
        // Skipping comes before the comma is added, so an empty slot leaves no trace in the
        // output.
        if (!child) continue;
        if (!out.empty()) out += ",";
        out += child->Name().IsEmpty() ? "-" : S(child->Name());
        // An empty value prints no equals sign: "q":"" shows as plain q, while a null shows as its
        // text, b=null.
        if (!child->Value().IsEmpty()) out += "=" + S(child->Value());
        if (child->Children().Count() > 0) out += "(" + Dump(*child) + ")";
    }
    return out;
}

struct Read {
    bool ok;
    std::string tree;
    std::string log;
};

Read ReadJson(const std::string& text)
{
    // Must be in place before Parse, because a rejected token is reported on standard output while
    // parsing.
    CapturedStdout capture;
    clsJSON root;
    const bool ok = root.Parse(clsString(text.c_str()));
    return {ok, Dump(root), capture.Text()};
}

} // namespace

TEST(clsJSON, ReadsObjectsArraysAndScalarsIntoNamedNodes)
{
    struct Case {
        const char* text;
        const char* tree;
    } cases[] = {
        {"", ""},
        {"{\"a\":\"x\",\"b\":null}", "-(a=x,b=null)"},
        {"{\"m\":[1,2]}", "-(m(-=1,-=2))"},
        {"{\"o\":{\"p\":true,\"q\":\"\"},\"n\":1.5e3}", "-(o(p=true,q),n=1.5e3)"},
        {"[{\"a\":1},{\"b\":2}]", "-(-(a=1),-(b=2))"},
        {"{\"a\":1}{\"b\":2}", "-(a=1),-(b=2)"},
        // Inside an object a string without ":" ends the object with the token after it.
        {"{\"a\",\"b\":1}", "-(a),b=1"},
        // A surplus closing bracket at the top ends the reading.
        {"{\"a\":1}]{\"b\":2}", "-(a=1)"},
        {"{\r\n  \"a\": 1,\r\n  \"b\": \"two words\"\r\n}", "-(a=1,b=two words)"},
        // Escapes, a doubled quote, octal and Unicode escapes (to the code page's bytes).
        {"{\"s\":\"a\\\"b\\\\c\\/d\\n\"}", "-(s=a\"b\\c/d\n)"},
        {"{\"s\":\"\\101\\u00e9\\u20ac\\ud83d\\ude00\"}", "-(s=A\xE9\x80?)"},
        {"{\"s\":\"x\\u12\"}", "-(s=xu12)"},
    };
    for (const Case& c : cases) {
        const Read r = ReadJson(c.text);
        EXPECT_TRUE(r.ok) << c.text;
        EXPECT_EQ(r.tree, c.tree) << c.text;
        EXPECT_EQ(r.log, "") << "tokens are not traced: " << c.text;
    }
}

TEST(clsJSON, ReadsValidJsonWithStringArraysNegativeNumbersAndAnyWhiteSpace)
{
    // A string without a colon becomes an unnamed node with a value when it stands in an array or
    // at the top; inside an object, as in the test above, it becomes a name. Numbers keep their
    // spelling, so -2.5e-3 is not normalised.
    struct Case {
        const char* text;
        const char* tree;
    } cases[] = {
        {"{\"d\":[\"x\",\"y\"],\"e\":1}", "-(d(-=x,-=y),e=1)"},
        {"[\"only\"]", "-(-=only)"},
        {"\"top\"", "-=top"},
        {"[-1, -2.5e-3, 0]", "-(-=-1,-=-2.5e-3,-=0)"},
        {"{\"v\": -7}", "-(v=-7)"},
        {"{\n\t\"a\": 1,\n\t\"b\": [\n\t\t\"x\"\n\t]\n}\n", "-(a=1,b(-=x))"},
        {"{\r\t\"a\"\t:\t\"t\"\r}", "-(a=t)"},
    };
    for (const Case& c : cases) {
        const Read r = ReadJson(c.text);
        EXPECT_TRUE(r.ok) << c.text;
        EXPECT_EQ(r.tree, c.tree) << c.text;
        EXPECT_EQ(r.log, "") << c.text;
    }
}

TEST(clsJSON, KeysAreMemberNamesOrObjectForScalarElements)
{
    CapturedStdout quiet;
    clsJSON root;
    ASSERT_TRUE(root.Parse("[{\"Name\":1},2,\"s\"]"));
    const clsJSON* array = root.Item(0);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(root.Children().GetKey(0), nullptr) << "an object or array has no key";
    EXPECT_EQ(array->Children().GetKey(0), nullptr);
    EXPECT_EQ(S(*array->Item(0)->Children().GetKey(0)), "Name");
    EXPECT_EQ(S(*array->Children().GetKey(1)), "_object_");
    EXPECT_EQ(S(*array->Children().GetKey(2)), "_object_");
    clsString key("name");
    EXPECT_NE(array->Item(0)->Children().GetValueOf(&key), nullptr) << "looked up ignoring case";
}

TEST(clsJSON, BadTokenLogsOneLineAndKeepsWhatWasRead)
{
    // Reading stops at the bad token, but finished nodes stay: in the first case a is kept and b
    // is missing. An array still open at that point stays too, as the lone "-" of the last case
    // shows. A quote inside the token is doubled in the log.
    struct Case {
        const char* text;
        const char* tree;
        const char* log;
    } cases[] = {
        {"{\"a\":1, bad, \"b\":2}", "-(a=1)", "# bad JSON token: 'bad'\n"},
        {"{\"a\":[1, it's]}", "-(a(-=1))", "# bad JSON token: 'it''s'\n"},
        {"[+1]", "-", "# bad JSON token: '+1'\n"},
    };
    for (const Case& c : cases) {
        const Read r = ReadJson(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.tree, c.tree) << c.text;
        EXPECT_EQ(r.log, c.log) << c.text;
    }
}

TEST(clsJSON, NestingBeyondTheLimitIsRefused)
{
    // Exactly kMaxDepth open brackets are accepted and one more is refused. The log then names the
    // bracket that went over the limit, not the 1 behind it.
    std::string deep(clsJSON::kMaxDepth, '['), deeper(clsJSON::kMaxDepth + 1, '[');
    deep += std::string(clsJSON::kMaxDepth, ']');
    const Read ok = ReadJson(deep);
    EXPECT_TRUE(ok.ok);
    const Read refused = ReadJson(deeper + "1");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.log, "# bad JSON token: '['\n");
    const Read member = ReadJson(std::string(clsJSON::kMaxDepth, '[') + "{\"a\":{\"b\":1}}");
    EXPECT_FALSE(member.ok) << "a member's object counts as a level";
}

TEST(clsJSON, WritesXmlTwoTabsDeeperEachLevel)
{
    // The root stands at one tab, its children at three, theirs at five. A null is written as a
    // self-closed tag and an empty string as an open and close pair, so the two stay distinct.
    // Names are escaped in the same way as values.
    struct Case {
        const char* text;
        const char* xml;
    } cases[] = {
        {"{\"a\":\"x\",\"b\":null}",
         "\r\n\t<_object_>\r\n\t\t\t<_object_>\r\n\t\t\t\t\t<a>x</a>\r\n\t\t\t\t\t<b />\r\n\t\t\t</_object_>"
         "\r\n\t</_object_>"},
        {"{\"m\":[1,2],\"e\":\"\"}",
         "\r\n\t<_object_>\r\n\t\t\t<_object_>\r\n\t\t\t\t\t<m>\r\n\t\t\t\t\t\t\t<_object_>1</_object_>"
         "\r\n\t\t\t\t\t\t\t<_object_>2</_object_>\r\n\t\t\t\t\t</m>\r\n\t\t\t\t\t<e></e>\r\n\t\t\t</_object_>"
         "\r\n\t</_object_>"},
        {"{\"a<&b\":\"1 < 2 & 'q'\"}",
         "\r\n\t<_object_>\r\n\t\t\t<_object_>\r\n\t\t\t\t\t<a&lt;&amp;b>1 &lt; 2 &amp; &apos;q&apos;</a&lt;&amp;b>"
         "\r\n\t\t\t</_object_>\r\n\t</_object_>"},
        {"", "\r\n\t<_object_></_object_>"},
    };
    for (const Case& c : cases) {
        CapturedStdout quiet;
        clsJSON root;
        root.Parse(c.text);
        EXPECT_EQ(S(root.ToXml()), c.xml) << c.text;
    }
}

TEST(clsJSON, MissingFileReadsAsEmptyText)
{
    clsJSON root;
    // Empty text parses successfully, so the return value alone cannot tell a missing file from an
    // empty one.
    EXPECT_TRUE(root.LoadFromFile("/nonexistent/none.json"));
    EXPECT_EQ(root.Children().Count(), 0);
}

TEST(clsJSON, MalformedTextNeverCrashesOrReadsOutOfBounds)
{
    const std::vector<std::string> seeds = {
        "{\"a\":\"x\",\"b\":null,\"m\":[1,2,-3],\"o\":{\"p\":true}}",
        "[{\"s\":\"esc \\\" \\\\ \\u00e9 \\101\"},[\"x\",\"y\"],[[[]]]]",
        "{\r\n  \"k\": \"v\",\r\n  \"n\": 12.5e-1\r\n}",
    };
    Mutations mutations(20240611);
    CapturedStdout quiet;
    int rejected = 0;
    for (const std::string& text : mutations.Inputs(seeds, 600)) {
        clsString input;
        // Passing the length keeps a NUL byte in a mutated text from cutting it short.
        input.SetBytes(text.data(), static_cast<int>(text.size()));
        clsJSON root;
        if (!root.Parse(input)) ++rejected;
        // Runs after a failed parse as well, since a partly read tree must still be fit to walk.
        const clsString xml = root.ToXml();
        // Even a root without children writes its own tag, so the XML is never empty.
        EXPECT_GE(xml.Length(), 1);
    }
    EXPECT_GT(rejected, 0) << "the mutations reach the error paths";
}
