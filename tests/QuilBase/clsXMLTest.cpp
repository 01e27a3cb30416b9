/*
 * Tests the XML tree itself: writing, tolerant reading, lookup, cloning, merging, and loading and
 * saving files. Many checks build a tree by parsing or by adding nodes, then compare either the
 * written text or a dump of kinds, names, attributes, text and children. The kinds in a dump are 0
 * document, 1 element, 2 empty, 3 text, 4 instruction and 5 comment. Parsing returns the number of
 * nodes read at the top level, or a negative position for an error, and what was read before the
 * error stays in the tree.
 */
#include "clsXML.h"

#include "CapturedStdout.h"
#include "Mutations.h"
#include "XmlTestHelpers.h"
#include "clsCStrings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace quilbase;
using xmltest::C;
using xmltest::Dump;
using xmltest::S;

namespace {

// Parses into a fresh document without a search folder and returns the dump; the parse result is
// handed out only when the caller asks for it.
std::string Read(const std::string& text, int* result = nullptr)
{
    clsXML root(0, nullptr, clsString());
    const int r = root.Parse(C(text), nullptr, true, false);
    if (result) *result = r;
    return Dump(root);
}

} // namespace

TEST(clsXML, WritesEachKindByteExact)
{
    clsXML root(xkDocument, nullptr, clsString());
    root.AddTextElement("a", "t")->SetAttribute("x", "1");
    clsXML* outer = root.AddElement("outer");
    outer->AddTextElement("a", "t")->SetAttribute("x", "1");
    outer->AddElement("empty");
    // An empty node is written without a space before the slash, whereas an ordinary element with
    // no content gets one. The name given to a CDATA node is not written.
    outer->AddChild(xkEmpty, "br");
    outer->AddChild(xkCData, "ignored")->SetText("raw <x> & \"q\"");
    root.AddChild(xkInstruction, "xml")->SetAttribute("version", "1.0")->SetAttribute("encoding", "UTF-8");
    clsXML* comment = root.AddChild(xkComment, "--");
    comment->SetAttribute("note --", "");
    // A double hyphen in an element name is written as two equals signs. Line breaks inside an
    // attribute value become numeric entities, so they survive the whitespace folding done on
    // reading.
    root.AddElement("a--b")->SetAttribute("k", "<&'\"\r\n>");

    EXPECT_EQ(S(root.ToString()),
              "<a x=\"1\">t</a>\r\n"
              "<outer>\r\n"
              "\t<a x=\"1\">t</a>\r\n"
              "\t<empty />\r\n"
              "\t<br/>\r\n"
              "\t<![CDATA[raw <x> & \"q\"]]>\r\n"
              "</outer>\r\n"
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<!--== note --=\"\"-->\r\n"
              "<a==b k=\"&lt;&amp;&apos;&quot;&#13;&#10;&gt;\" />\r\n");
    EXPECT_EQ(S(root.ToString("", true)),
              "<a x=\"1\">t</a><outer><a x=\"1\">t</a><empty /><br/><![CDATA[raw <x> & \"q\"]]></outer>"
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!--== note --=\"\"--><a==b k=\"&lt;&amp;&apos;&quot;&#13;&#10;&gt;\" />");
    // The argument is the indentation of the outermost node; its children get one tab more.
    EXPECT_EQ(S(outer->ToString("\t")), "\t<outer>\r\n\t\t<a x=\"1\">t</a>\r\n\t\t<empty />\r\n\t\t<br/>\r\n"
                                         "\t\t<![CDATA[raw <x> & \"q\"]]>\r\n\t</outer>\r\n");
    EXPECT_EQ(S(outer->ToString("\t", true)).substr(0, 8), "<outer><") << "compact ignores the indentation";
}

TEST(clsXML, TextOfAnElementWithoutTextKindIsNotWritten)
{
    clsXML root(xkDocument, nullptr, clsString());
    root.AddElement("a")->AddElement("b");
    // Setting text on an existing element stores it without changing the kind. The element a still
    // counts as a container, so its children are written and the text is not, though Text()
    // returns it. A child created by the same call gets the text kind and is written with its
    // text.
    EXPECT_EQ(root.SetChildText("a", "hidden"), root.Child("a"));
    EXPECT_EQ(S(root.Child("a")->Text()), "hidden");
    clsXML* added = root.SetChildText("x/y", "shown");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(S(added->Name()), "x/y") << "a path that reaches nothing names one new child";
    EXPECT_EQ(S(root.ToString()), "<a>\r\n\t<b />\r\n</a>\r\n<x/y>shown</x/y>\r\n");
}

TEST(clsXML, ReadsTheTolerantForms)
{
    // Negative results count positions after runs of whitespace have been folded to one character.
    // In the case with two spaces before a wrong end tag, the folded text has its last bracket at
    // index 7, not 8, which gives -7. Text belongs to the last child read, so "tail" replaces the
    // "1" in a. A tag ends at the first closing bracket, even one inside quotes. When a name is
    // repeated, the last value wins.
    struct Case {
        const char* text;
        const char* tree;
        int result;
    } cases[] = {
        {"", "0:", 0},
        {"<a> x  y </a>", "0:(3:a\"x y\")", 1},
        {"\t<a>\r\n  x\t\ty\n</a>", "0:(3:a\"x y\")", 1},
        {"\xEF\xBB\xBF<a>t</a>", "0:(3:a\"t\")", 1},
        {"<a><b/>t</a>", "0:(1:a(3:b\"t\"))", 1},
        {"<r><a>1</a>tail</r>", "0:(1:r(3:a\"tail\"))", 1},
        {"before<a>in</a>", "0:(3:a\"in\")", 1},
        {"<br/><br />", "0:(2:br 2:br)", 2},
        {"<a b c=\"1\" d>", "0:(1:a[b c=1,d=])", 1},
        {"<a k=\"1\" k=\"2\" j=\"&lt;&#65;\"/>", "0:(2:a[k=2,j=<A])", 1},
        {"<a k=\"x> y\"/>", "0:(1:a[k=x])", 1},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", "0:(4:xml[version=1.0,encoding=UTF-8] 2:r)", 2},
        {"<!-- a comment --><r/>", "0:(5:--[a comment --=] 2:r)", 2},
        {"<a><b>", "0:(1:a(1:b))", 1},
        {"<a>x &amp; &lt;y&gt; &apos;&quot; &bogus; \"&bogus;\"</a>",
         "0:(3:a\"x & <y> '\" bogus; \"&bogus;\"\")", 1},
        {"<a>&#13;&#10;x</a>", "0:(3:a\"\r\nx\")", 1},
        {"<a><![CDATA[one  <b>]]><![CDATA[two]]></a>", "0:(3:a\"one <b>two\")", 1},
        {"<![CDATA[dropped]]><a/>", "0:(2:a)", 1},
        {"<a/><!-- c --><b/>", "0:(2:a 5:--[c --=] 2:b)", 3},
        {"<><!><?><a/>", "0:(2:a)", 1},
        {"<a/></ >", "0:(2:a)", -7},
        {"<a><b></a>", "0:(1:a(1:b))", -9},
        {"<a></b>", "0:(1:a)", -6},
        {"<a>  </b>", "0:(1:a)", -7},
        {"</a>", "0:", -3},
        {"<a/></>", "0:(2:a)", -6},
        {"<a><![CDATA[open > still open", "0:(1:a)", -2},
        // At the very start the scan position is 0, and an error must still read as one.
        {"<![CDATA[open > still open", "0:", -1},
        {"<a><![CDATA[open", "0:(1:a)", 1},
        {"<a>t</a><b", "0:(3:a\"t\")", 1},
    };
    for (const Case& c : cases) {
        int result = 0;
        EXPECT_EQ(Read(c.text, &result), c.tree) << c.text;
        EXPECT_EQ(result, c.result) << c.text;
    }
}

TEST(clsXML, EntitiesRoundTrip)
{
    // The texts avoid runs of plain spaces, which reading would fold. The line break comes through
    // because it is written as entities, and the single bytes above 0x7F pass unchanged.
    const std::vector<std::string> texts = {"<&''>", "a \"quoted\" & more", "x\r\ny", "caf\xE9 \x80"};
    for (const std::string& text : texts) {
        clsXML root(xkDocument, nullptr, clsString());
        root.AddTextElement("t", C(text))->SetAttribute("v", C(text));
        const clsString written = root.ToString();
        clsXML back(written, nullptr, nullptr);
        ASSERT_NE(back.Child("t"), nullptr) << text;
        EXPECT_EQ(S(back.Child("t")->Text()), text);
        // The attribute was stored as "v", so this also shows that attribute names are matched
        // without regard to case.
        EXPECT_EQ(S(back.Child("t")->Attribute("V")), text);
        EXPECT_EQ(S(back.ToString()), S(written));
    }
    clsXML root(xkDocument, nullptr, clsString());
    root.AddTextElement("t", "a<b&c''");
    EXPECT_EQ(S(root.ToString()), "<t>a&lt;b&amp;c&apos;&apos;</t>\r\n");
}

TEST(clsXML, ReadWriteKeepsTheSystemsOwnFiles)
{
    // The sample already has the layout the writer produces: tabs, CRLF line ends, no space in
    // empty tags, and apostrophes as entities. A self-closing tag is read as the empty kind, which
    // is why it is written back without the space.
    const std::string file = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
                             "<modulo nome=\"Tabella &amp; prova\">\r\n"
                             "\t<campo id=\"a\" tipo=\"integer\"/>\r\n"
                             "\t<campo id=\"b\">testo con &apos;apici&apos;</campo>\r\n"
                             "\t<vuoto/>\r\n"
                             "\t<gruppo>\r\n"
                             "\t\t<x>1</x>\r\n"
                             "\t</gruppo>\r\n"
                             "</modulo>\r\n";
    clsXML root(C(file), nullptr, nullptr);
    EXPECT_EQ(S(root.ToString()), file);
}

TEST(clsXML, ConstructorRefusesUnknownKinds)
{
    for (int kind : {-1, 7}) {
        try {
            // Reaching the line after this one means the constructor accepted the kind, which is
            // the failure being looked for.
            clsXML bad(kind, nullptr, "x");
            ADD_FAILURE() << kind;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "invalid xml type");
        }
    }
}

TEST(clsXML, BuildsListsAndClones)
{
    // A name is added only when a comma or bracket ends it. That is why the trailing z in "a(b)z"
    // and the b in the unclosed "a(b" are missing from the trees. The returned pointer is the
    // starting node only if the brackets balance and a name comes before the first one.
    struct Case {
        const char* list;
        const char* tree;
        bool returnsRoot;
    } cases[] = {
        {"a(b,d(e))", "0:(1:a(1:b 1:d(1:e)))", true},
        {"a(b)z", "0:(1:a(1:b))", true},
        {"(a)", "0:", false},
        {"a(b", "0:(1:a)", false},
    };
    for (const Case& c : cases) {
        clsXML root(xkDocument, nullptr, clsString());
        clsXML* end = root.AddList(c.list);
        EXPECT_EQ(Dump(root), c.tree) << c.list;
        EXPECT_EQ(end == &root, c.returnsRoot) << c.list;
    }
    clsXML root(xkDocument, nullptr, clsString());
    root.AddList("a(b,d(e))");
    root.Child("a")->SetAttribute("k", "v")->SetText("t");
    // The copy is deep: its inner nodes point to parents within the copy. It has no parent of its
    // own, so the caller must delete it.
    clsXML* copy = root.Child("a")->Clone(nullptr);
    EXPECT_EQ(Dump(*copy), Dump(*root.Child("a")));
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_EQ(copy->Find("d/e")->Parent()->Parent(), copy);
    delete copy;
    // An element needs a name, and none is created without one; a CDATA node drops the name it is
    // given.
    EXPECT_EQ(root.AddChild(xkElement, ""), nullptr);
    EXPECT_EQ(S(root.AddChild(xkCData, "named")->Name()), "");
}

TEST(clsXML, LooksUpByPathNameAndAttribute)
{
    clsXML root(C("<cfg><a id=\"1\"><b id=\"2\" kind=\"x\">two</b></a><a id=\"3\" mode=\"m\"><c id=\"4\"/></a></cfg>"),
                nullptr, nullptr);
    clsXML* cfg = root.Child("CFG");
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(root.Find(""), &root);
    // An empty path is the node itself, but a path made only of slashes finds nothing.
    EXPECT_EQ(root.Find("//"), nullptr);
    EXPECT_EQ(root.Find("cfg/a/b"), cfg->Child("a")->Child("b"));
    EXPECT_EQ(root.Find("/cfg//a/"), cfg->Child("a")) << "empty steps are skipped";
    EXPECT_EQ(root.Find("cfg/z"), nullptr);
    EXPECT_EQ(S(root.GetText("cfg/a/b", "none")), "two");
    EXPECT_EQ(S(root.GetText("cfg/a/q", "none")), "none");
    EXPECT_EQ(S(cfg->Child("a")->ChildText("B")), "two");
    // With an attribute and a value, the search goes through the levels below the path: c sits two
    // levels under cfg, inside the second a.
    EXPECT_EQ(S(root.Find("cfg", "id", "4")->Name()), "c");
    EXPECT_EQ(root.Find("cfg", "id", "9"), nullptr);

    clsXML* c = root.Find("cfg", "id", "4");
    // The number is how many ancestors may be asked when the node lacks the attribute. The mode is
    // set on the parent of c, so 0 finds nothing while 1 and 2 find it. The kind belongs to b,
    // which is not an ancestor, so it stays empty.
    EXPECT_EQ(S(c->Attribute("mode", 0)), "");
    EXPECT_EQ(S(c->Attribute("mode", 1)), "m");
    EXPECT_EQ(S(c->Attribute("MODE", 2)), "m");
    EXPECT_EQ(S(c->Attribute("kind", 2)), "");
    EXPECT_EQ(c->Root(), &root);

    // A match by name skips matches of other names and the rest of their subtree.
    EXPECT_EQ(cfg->FindByAttribute("id", "2", "b", false), cfg->Child("a")->Child("b"));
    EXPECT_EQ(cfg->FindByAttribute("id", "4", "b", false), nullptr);
    // With the last argument true, a failed search adds a child to the node searched, with the
    // given name and attribute.
    clsXML* created = cfg->FindByAttribute("id", "5", "new", true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Dump(*created), "1:new[id=5]");
    EXPECT_EQ(created->Parent(), cfg);

    clsXMLCollection found;
    EXPECT_EQ(root.FindAll("a", found, scEqual), 2);
    EXPECT_EQ(found.Get(1), root.Find("cfg", "id", "3"));
    clsPCollection<clsXML> owning(1);
    EXPECT_EQ(root.FindAll("a", owning, scEqual), 0) << "an owning list is left alone";

    clsCStrings lines, keys;
    keys.AddValue("id");
    keys.AddValue("kind");
    // A line is built from the prefix, the element name, the value of each key and the text. Only
    // b has text, so it is the only line.
    EXPECT_EQ(root.CollectLines("p.", keys, lines), 1);
    EXPECT_EQ(S(lines.ValueAt(0)), "p.b:2:x=two");
}

TEST(clsXML, MergesChildrenByKeyAndAppliesClasses)
{
    clsXML target(C("<t><i id=\"a\" x=\"1\">old</i><i id=\"b\"><j id=\"c\"/></i></t>"), nullptr, nullptr);
    clsXML source(C("<s><i id=\"A\" x=\"2\" y=\"3\">new</i><i id=\"c\" z=\"4\"><k id=\"d\"/></i><i id=\"e\"/></s>"),
                  nullptr, nullptr);
    clsXML* t = target.Child("t");
    // Ids match regardless of case and at any depth. Source A joins a: x keeps its value 1, y is
    // added and the text is replaced. Source c joins the nested j although the names differ,
    // bringing z and the child k. Only e finds no partner and is appended.
    t->MergeChildren(source.Child("s"), "id", false, false);
    EXPECT_EQ(Dump(*t), "1:t(3:i[id=a,x=1,y=3]\"new\" 1:i[id=b](2:j[id=c,z=4](2:k[id=d])) 2:i[id=e])");
    // The two flags are replace and noAdd. This time x takes the source value 2.
    t->MergeChildren(source.Child("s"), "id", true, true);
    EXPECT_EQ(S(t->Child("i")->Attribute("x")), "2") << "replace";
    EXPECT_EQ(t->Children().Count(), 3) << "noAdd";

    // A child without the key goes into a parent that has none.
    clsXML loose(C("<p><q/></p>"), nullptr, nullptr);
    clsXML extra(C("<s><n k=\"v\">txt<m id=\"m1\"/></n></s>"), nullptr, nullptr);
    loose.Child("p")->MergeChildren(extra.Child("s"), "id", false, false);
    EXPECT_EQ(Dump(*loose.Child("p")), "1:p[k=v]\"txt\"(2:q 2:m[id=m1])");

    clsXML doc(C("<d><pattern id=\"p\" cls=\"P\" color=\"red\">pt<f id=\"1\"/></pattern>"
                 "<use cls=\"U\" color=\"blue\"/></d>"),
               nullptr, nullptr);
    clsXML* use = doc.Find("d/use");
    // The named key attribute is never taken from the pattern, so cls stays U even when the last
    // flag lets the pattern overwrite color in the second call.
    use->ApplyClass(doc.Find("d/pattern"), "cls", false, false);
    EXPECT_EQ(Dump(*use), "2:use[cls=U,color=blue,id=p]\"pt\"(2:f[id=1])");
    use->ApplyClass(doc.Find("d/pattern"), "cls", false, true);
    EXPECT_EQ(S(use->Attribute("color")), "red");
    EXPECT_EQ(S(use->Attribute("cls")), "U");

    // A source that holds the target is read as it was before the merge.
    clsXML self(C("<a id=\"1\"><b id=\"2\"/><d id=\"3\"><e/></d></a>"), nullptr, nullptr);
    // The target b is itself a child of the source a. It receives a copy of d but none of itself,
    // as its own id already matches.
    self.Find("a/b")->MergeChildren(self.Child("a"), "id", false, false);
    EXPECT_EQ(Dump(self), "0:(1:a[id=1](2:b[id=2](1:d[id=3](2:e)) 1:d[id=3](2:e)))");
    // Merging a node into itself finds every id in place and changes nothing.
    self.Child("a")->MergeChildren(self.Child("a"), "id", false, false);
    EXPECT_EQ(Dump(self), "0:(1:a[id=1](2:b[id=2](1:d[id=3](2:e)) 1:d[id=3](2:e)))");
}

TEST(clsXML, ParsesIntoMatchingIdsWhenMerging)
{
    clsXML root(C("<r><a id=\"1\">x</a></r>"), nullptr, nullptr);
    // With these flags the present children stay, and elements read are matched to them by id. The
    // first a gains k and keeps its text, the second is new. The result 2 counts both, not only
    // the added one.
    const int n = root.Child("r")->Parse("<a id=\"1\" k=\"v\"/><a id=\"2\"/>", nullptr, false, true);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(Dump(*root.Child("r")), "1:r(3:a[id=1,k=v]\"x\" 2:a[id=2])");
}

TEST(clsXML, NestingIsBounded)
{
    std::string deep;
    for (int i = 0; i < clsXML::kMaxDepth; ++i) deep += "<a>";
    int result = 0;
    clsXML root(xkDocument, nullptr, clsString());
    EXPECT_EQ(root.Parse(C(deep), nullptr, true, false), 1);
    result = root.Parse(C(deep + "<a>"), nullptr, true, false);
    // The error points at the closing bracket of the one tag too many. The accepted tags fill
    // indexes up to size - 1, so that bracket is at size + 2.
    EXPECT_EQ(result, -(static_cast<int>(deep.size()) + 2));
}

TEST(clsXML, ExtractsDocumentsFromEnvelopes)
{
    const std::string dir = testing::TempDir() + "xml_envelopes/";
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    const std::string document = "<?xml version=\"1.0\"?>\r\n<p:Doc versione=\"1\"><Body>dati</Body></p:Doc>";
    const std::string expected = "0:(4:xml[version=1.0] 1:p:Doc[versione=1](3:Body\"dati\"))";
    auto write = [&](const std::string& name, const std::string& bytes) {
        clsString path((dir + name).c_str());
        C(bytes).SaveToFile(path, true);
        return path;
    };
    clsString base64 = C(document);
    base64.Base64Encode(76, "\r\n");
    // An octet-string split into chunks: 0x04, a length, and that many bytes of content.
    const std::string chunked = std::string("0\x80\x06\x09*\x86H", 8) + document.substr(0, 30) + "\x04\x05" +
                                document.substr(30, 5) + "\x04\x81\x03" + document.substr(35, 3) +
                                std::string("\x04\x82\x00\x04", 4) + document.substr(38, 4) + "\x04\x10" +
                                document.substr(42) + std::string("\0\0\x01\x02", 4);
    struct Case {
        std::string name, bytes, tree;
    } cases[] = {
        {"plain.p7m", "\x30\x82signature bytes " + document + "\x00\xA0 trailing", expected},
        {"base64.txt", S(base64), expected},
        {"chunked.p7m", chunked, expected},
        {"bare.p7m", "junk<?xml version=\"1.0\"?><r><x/></r>junk", "0:(4:xml[version=1.0] 1:r(2:x))"},
        {"noroot.p7m", "<?xml version=\"1.0\"?> nothing", "0:"},
        {"noend.p7m", "<?xml version=\"1.0\"?><r><x/>", "0:"},
        {"none.p7m", "no document here", "0:"},
    };
    for (const Case& c : cases) {
        clsXML root(xkDocument, nullptr, clsString());
        // The flag true asks for the document to be cut out of surrounding bytes. Without a root
        // element or its end tag, nothing is taken, unlike plain parsing, which keeps unclosed
        // elements.
        root.LoadFromFile(write(c.name, c.bytes), true, nullptr);
        EXPECT_EQ(Dump(root), c.tree) << c.name;
    }
    clsXML root(xkDocument, nullptr, clsString());
    // A missing file and an empty one both give 0, so the result alone does not tell them apart.
    EXPECT_EQ(root.LoadFromFile(clsString((dir + "missing.xml").c_str()), false, nullptr), 0);
    EXPECT_EQ(root.LoadFromFile(write("empty.xml", ""), false, nullptr), 0);
    EXPECT_EQ(root.LoadFromFile(write("doc.xml", "<a><b/></a>"), false, nullptr), 1);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(clsXML, SavesTheWrittenText)
{
    const std::string dir = testing::TempDir();
    clsXML root(C("<a>t</a>"), nullptr, nullptr);
    const clsString path((dir + "saved.xml").c_str());
    // The file holds the same text as ToString, including the final line break.
    EXPECT_TRUE(root.SaveToFile(path, true));
    clsString back;
    back.LoadFromFile(path);
    EXPECT_EQ(S(back), "<a>t</a>\r\n");
    std::remove(path.c_str());
}

TEST(clsXML, MalformedTextNeverCrashesOrReadsOutOfBounds)
{
    // The last seed has surplus end tags and stray brackets. The directives have no search folder
    // here, so they read no files.
    const std::vector<std::string> seeds = {
        "<?xml version=\"1.0\"?>\r\n<r a=\"1\" b='2'>\r\n\t<x>t &amp; &#65; &lt;</x><y/><z k=\"v\" /></r>",
        "<a><!-- c --><![CDATA[ raw ]]><b id=\"1\">x</b>tail</a><?pi x=\"y\"?>",
        "<a><?vk include=\"x.xml\" merge=\"y.xml\" class=\"a:id=1\" dfm=\"f.dfm|T\"?><b/></a>",
        "<l><i id=\"1\"><j/></i></l></l></q><<>>\"'",
    };
    Mutations mutations(77);
    CapturedStdout quiet;
    for (const std::string& text : mutations.Inputs(seeds, 800)) {
        clsXML root(xkDocument, nullptr, clsString());
        root.Parse(C(text), nullptr, true, false);
        // The written form of a damaged tree is parsed again, then the same input is merged into
        // the tree it came from. This covers reading, writing and id matching on odd structures
        // without comparing any result.
        const clsString written = root.ToString();
        clsXML again(written, nullptr, nullptr);
        root.Parse(C(text), nullptr, false, true);
        root.ToString("", true);
    }
}
