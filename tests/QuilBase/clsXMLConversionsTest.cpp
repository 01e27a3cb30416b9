/*
 * Exercises how vk directives, form text and JSON become element trees, by comparing a compact
 * dump of the tree with an expected string. In a dump the leading digit is the node kind (0
 * document, 1 element, 2 empty, 3 text), followed by the name, attributes in square brackets,
 * quoted text, and children in round brackets. The directive tests share a fixture that builds a
 * scratch folder, writes the document into it and loads it from there, so relative names resolve
 * against that folder. Loading a document returns the number of top-level nodes, or a negative
 * position when reading stops early.
 */
#include "clsXML.h"

#include "CapturedStdout.h"
#include "Mutations.h"
#include "XmlTestHelpers.h"
#include "clsCStrings.h"
#include "clsJSON.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace quilbase;
using xmltest::C;
using xmltest::Dump;
using xmltest::S;
namespace fs = std::filesystem;

namespace {

// A document folder "doc" with a subfolder, and a folder "outside" beside it.
class Directives : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time in separate folders. Tests
        // in one process reuse the same folder, so it is wiped before each one; otherwise
        // create_symlink below would throw on a link left behind by a run that never reached
        // TearDown.
        base_ = fs::path(testing::TempDir()) / ("xml_directives_" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_ / "doc" / "sub");
        fs::create_directories(base_ / "outside");
        Write("doc/inc.xml", "<root><a/><b/></root>");
        Write("doc/sub/inner.xml", "<root><deep/></root>");
        Write("outside/secret.xml", "<root><secret/></root>");
        // The link lies inside doc but leads out of it, so a check of the written path alone would
        // let it through.
        fs::create_symlink(base_ / "outside" / "secret.xml", base_ / "doc" / "link.xml");
    }
    void TearDown() override { fs::remove_all(base_); }

    void Write(const std::string& name, const std::string& text)
    {
        // The stream is a temporary that closes at the end of this statement, so the text is in
        // the file before a load opens it. An existing file is overwritten, but a missing folder
        // is not created.
        std::ofstream(base_ / name, std::ios::binary) << text;
    }
    std::string Path(const std::string& name) const { return (base_ / name).string(); }

    // Loads doc/main.xml holding text; the file's folder is the search folder.
    std::string Load(const std::string& text, int* result = nullptr)
    {
        Write("doc/main.xml", text);
        // A new tree for each call means that nothing from an earlier document in the same test
        // can show up in the dump.
        clsXML root(xkDocument, nullptr, clsString());
        const int r = root.LoadFromFile(Path("doc/main.xml").c_str(), false, nullptr);
        if (result) *result = r;
        return Dump(root);
    }

    fs::path base_;
};

} // namespace

TEST_F(Directives, IncludeReplacesTheChildrenOfTheCurrentElement)
{
    int result = 0;
    // The included file gives the children of its root element, not the root itself: z is dropped
    // and a and b take its place inside x. The result 2 counts x and y.
    EXPECT_EQ(Load("<x><z/><?vk include=\"inc.xml\"?></x><y/>", &result), "0:(1:x(2:a 2:b) 2:y)");
    EXPECT_EQ(result, 2);
    // Text after the directive belonged to a discarded node: it goes nowhere.
    EXPECT_EQ(Load("<x><z/>zt<?vk include=\"inc.xml\"?>after</x>"), "0:(1:x(2:a 2:b))");
    EXPECT_EQ(Load("<x><?vk include=\"sub/inner.xml\"?></x>"), "0:(1:x(2:deep))");
    // A backslash works as a path separator, so this reaches the same file as the line before.
    EXPECT_EQ(Load("<x><?vk include=\"sub\\inner.xml\"?></x>"), "0:(1:x(2:deep))");
    EXPECT_EQ(Load("<x><?vk include=\"" + Path("doc/inc.xml") + "\"?></x>"), "0:(1:x(2:a 2:b))")
        << "an absolute path inside the folder";
}

TEST_F(Directives, FilesOutsideTheDocumentsFolderAreRefused)
{
    Write("doc/self.xml", "<r><before/><?vk include=\"self.xml\"?></r>");
    const std::string main = "<x><?vk include=\"";
    // The names climb out with either kind of slash, use absolute paths, follow a link to an
    // outside target, or point at a folder or at nothing. They all end the same way: x stays empty
    // and reading stops.
    struct Case {
        std::string name;
    } cases[] = {
        {"../outside/secret.xml"},
        {"sub/../../outside/secret.xml"},
        {"..\\outside\\secret.xml"},
        {Path("outside/secret.xml")},
        {"link.xml"},
        {"sub"},
        {"missing.xml"},
        {"/etc/passwd"},
    };
    for (const Case& c : cases) {
        const std::string text = main + c.name + "\"?></x>";
        int result = 0;
        EXPECT_EQ(Load(text, &result), "0:(1:x)") << c.name;
        // A refusal is reported as minus the index of the bracket that closes the directive. For
        // the name "sub" the question mark is at 21 and the bracket at 22, so the result is -22.
        EXPECT_EQ(result, -static_cast<int>(text.find("?>") + 1)) << c.name;
    }
    // Without a search folder no directive file is read at all.
    clsXML root(xkDocument, nullptr, clsString());
    EXPECT_LT(root.Parse(C("<x><?vk include=\"" + Path("doc/inc.xml") + "\"?></x>"), nullptr, true, false), 0);
    // A file that includes itself: the inner read is refused and the rest stays.
    EXPECT_EQ(Load("<x><?vk include=\"self.xml\"?></x>"), "0:(1:x(2:before))");
}

TEST_F(Directives, FilesIncludingEachOtherManyTimesStayBounded)
{
    // Each file includes the next four times over (any key but the known ones includes).
    for (int i = 0; i < 12; ++i) {
        const std::string next = "f" + std::to_string(i + 1) + ".xml";
        Write("doc/f" + std::to_string(i) + ".xml", "<r><n" + std::to_string(i) + "/><?vk include=\"" + next +
                                                       "\" a=\"" + next + "\" b=\"" + next + "\" c=\"" + next +
                                                       "\"?></r>");
    }
    Write("doc/f12.xml", "<r><leaf/></r>");
    // Every include replaces what the one before it brought; without a bound on the reads
    // this would read 4^12 files.
    int result = 0;
    EXPECT_EQ(Load("<x><?vk include=\"f0.xml\"?></x>", &result), "0:(1:x(2:leaf))");
    EXPECT_EQ(result, 1);
}

TEST_F(Directives, MergeJoinsByIdAndAppendsTheRest)
{
    Write("doc/merge.xml", "<m><i id=\"1\" k=\"v\">new</i><i id=\"3\"/><n k2=\"w\">nt</n></m>");
    // The item with id 1 is found in p and takes the attribute k and the new text, while id 3 has
    // no partner and is appended. The element n has no id at all, so its attribute and text go
    // into p itself.
    EXPECT_EQ(Load("<p><i id=\"1\">old</i><i id=\"2\"/><?vk merge=\"merge.xml\"?></p>"),
              "0:(1:p[k2=w]\"nt\"(3:i[id=1,k=v]\"new\" 2:i[id=2] 2:i[id=3]))");
}

TEST_F(Directives, ClassCopiesAPatternOrLogsWhereItIsMissing)
{
    // The class value is a path to the pattern, then a colon and the attribute that selects it.
    // The box keeps its own name and color, and gains only what it lacks: size, the text and a
    // copy of the child f.
    EXPECT_EQ(Load("<d><classes><c name=\"big\" size=\"10\" color=\"red\">pt<f id=\"1\"/></c></classes>"
                   "<box name=\"b1\" color=\"blue\"><?vk class=\"d/classes/c:name=big\"?></box></d>"),
              "0:(1:d(1:classes(3:c[name=big,size=10,color=red]\"pt\"(2:f[id=1])) "
              "1:box[name=b1,color=blue,size=10]\"pt\"(2:f[id=1])))");

    const std::string text = "<d><x><?vk class=\"nope/c:name=big\"?></x><y/></d>";
    // Here the closing bracket is at index 35, and that number appears both in the log line and,
    // negated, in the result.
    const int pos = static_cast<int>(text.find("?>") + 1);
    // Created before the load so that the message printed during it is caught.
    CapturedStdout log;
    int result = 0;
    // The element y is absent because the missing pattern ends the reading at the directive.
    EXPECT_EQ(Load(text, &result), "0:(1:d(1:x))");
    EXPECT_EQ(result, -pos);
    EXPECT_EQ(log.Text(), "** class not found at " + std::to_string(pos) + ": nope/c:name=big\n");
}

TEST_F(Directives, DfmDescribesTheFieldsOfATable)
{
    // The five fields cover the type mapping: integer and auto-increment fields give integer,
    // string gives string, BCD gives currency. The calculated field is left out. A leading "Id"
    // becomes "id", so IdUnita is listed as idUnita, and Size is not carried over.
    const std::string form = "object DataModule1: TDataModule1\r\n"
                             "  object Table1: TTable\r\n"
                             "    TableName = 'unita'\r\n"
                             "    object Table1IdUnita: TIntegerField\r\n"
                             "      FieldName = 'IdUnita'\r\n"
                             "    end\r\n"
                             "    object Table1Nome: TStringField\r\n"
                             "      FieldName = 'Nome'\r\n"
                             "      Size = 40\r\n"
                             "    end\r\n"
                             "    object Table1Conto: TAutoIncField\r\n"
                             "      FieldName = 'Conto'\r\n"
                             "    end\r\n"
                             "    object Table1Quota: TBCDField\r\n"
                             "      FieldName = 'Quota'\r\n"
                             "    end\r\n"
                             "    object Table1Calc: TFloatField\r\n"
                             "      FieldName = 'Calc'\r\n"
                             "      Calculated = True\r\n"
                             "    end\r\n"
                             "  end\r\n"
                             "end\r\n";
    Write("doc/form.dfm", form);
    const std::string expected = "0:(1:t(1:field[id=idUnita,type=integer] 1:field[id=Nome,type=string] "
                                 "1:field[id=Conto,type=integer] 1:field[id=Quota,type=currency]))";
    // The directive value holds the file name and the component name, separated by a bar. A
    // component that is not in the form adds nothing, as the next check shows.
    EXPECT_EQ(Load("<t><?vk dfm=\"form.dfm|Table1\"?></t>"), expected);
    EXPECT_EQ(Load("<t><?vk dfm=\"form.dfm|Missing\"?></t>"), "0:(1:t)");
    // The converted form is kept: a changed file is not read again.
    Write("doc/form.dfm", "object X: TTable\r\nend\r\n");
    // Load makes a new root each time, so the kept form outlives the tree that first asked for it.
    EXPECT_EQ(Load("<t><?vk dfm=\"form.dfm|Table1\"?></t>"), expected);
}

TEST(clsXMLForms, FormTextBecomesElements)
{
    const std::string path = testing::TempDir() + "form_text.dfm";
    // The form covers the value syntaxes in turn: quoted strings with #nn character codes,
    // numbers, sets, string lists in round brackets, item collections in angle brackets and hex
    // data in braces. The line without an equals sign leaves no trace in the tree.
    std::ofstream(path, std::ios::binary) << "inherited Form1: TForm1\r\n"
                                             "  Caption = 'A'#39'B'\r\n"
                                             "  Hint = 'x'#13#10'y'\r\n"
                                             "  Width = 320\r\n"
                                             "  Font.Style = [fsBold]\r\n"
                                             "  object Memo1: TMemo\r\n"
                                             "    Lines.Strings = (\r\n"
                                             "      'first'\r\n"
                                             "      'sec' +\r\n"
                                             "      'ond'\r\n"
                                             "      'last')\r\n"
                                             "  end\r\n"
                                             "  object Grid: TDBGrid\r\n"
                                             "    Columns = <\r\n"
                                             "      item\r\n"
                                             "        FieldName = 'A'\r\n"
                                             "      end\r\n"
                                             "      item\r\n"
                                             "        FieldName = 'B&C'\r\n"
                                             "      end>\r\n"
                                             "  end\r\n"
                                             "  object Img: TImage\r\n"
                                             "    Picture.Data = {\r\n"
                                             "      0A544A504547496D\r\n"
                                             "      6167650000}\r\n"
                                             "  end\r\n"
                                             "  not a property\r\n"
                                             "end\r\n";
    clsXML root(xkDocument, nullptr, clsString());
    // The form is added after existing children instead of replacing them.
    root.AddElement("kept");
    EXPECT_EQ(root.LoadFormText(path.c_str()), -1);
    // Form values are stored already escaped: #39 arrives as the characters of an entity. Of the
    // pair #13#10 only the carriage return remains. A plus sign joins 'sec' and 'ond' into one
    // item, while each line of hex data stays a separate data child.
    EXPECT_EQ(Dump(root), "0:(1:kept 1:TForm1[Name=Form1,Inherited=true](3:Caption\"A&apos;B\" 3:Hint\"x&#13;y\" "
                          "3:Width\"320\" 3:Font.Style\"fsBold\" "
                          "1:TMemo[Name=Memo1](1:Lines.Strings[dfm_array=true](3:item\"first\" 3:item\"second\" "
                          "3:item\"last\")) "
                          "1:TDBGrid[Name=Grid](1:Columns(1:Columns.item(3:FieldName\"A\") "
                          "1:Columns.item(3:FieldName\"B&amp;C\"))) "
                          "1:TImage[Name=Img](1:Picture.Data[dfm_data=true](3:data\"0A544A504547496D\" "
                          "3:data\"6167650000\"))))");
    std::remove(path.c_str());
}

TEST(clsXMLJson, JsonBecomesElementsBelowObjectWrappers)
{
    CapturedStdout log;
    clsXML root(xkDocument, nullptr, clsString());
    // The outer wrapper stands for the document and the inner one for the object. Array members
    // have no names, so they become wrappers too. A null becomes an empty element, and runs of
    // spaces in a string shrink to one.
    EXPECT_EQ(root.LoadJSONText("{\"a\":\"x\",\"b\":null,\"s\":\"  two   words \",\"m\":[1,-2],\"d\":[\"p\",\"q\"]}"), 1);
    EXPECT_EQ(Dump(root), "0:(1:_object_(1:_object_(3:a\"x\" 2:b 3:s\"two words\" 1:m(3:_object_\"1\" 3:_object_\"-2\") "
                          "1:d(3:_object_\"p\" 3:_object_\"q\"))))");
    // DescendObjects walks down through the nested wrappers; an empty name returns the innermost
    // one, and a name is looked up among its children.
    EXPECT_EQ(root.DescendObjects(""), root.Child("_object_")->Child("_object_"));
    EXPECT_EQ(S(root.DescendObjects("a")->Text()), "x");
    EXPECT_EQ(root.DescendObjects("zz"), nullptr);

    // A rejected text is converted as far as it was read.
    EXPECT_EQ(root.LoadJSONText("{\"a\":1, bad}"), 1);
    EXPECT_EQ(Dump(root), "0:(1:_object_(1:_object_(3:a\"1\")))");
    EXPECT_EQ(log.Text(), "# bad JSON token: 'bad'\n");

    const std::string path = testing::TempDir() + "doc.json";
    std::ofstream(path, std::ios::binary) << "[{\"n\":\"<&>\"}]";
    EXPECT_EQ(root.LoadJSONFile(path.c_str()), 1);
    EXPECT_EQ(S(root.DescendObjects("n")->Text()), "<&>");
    std::remove(path.c_str());
    clsJSON empty;
    // An empty JSON value still gives one wrapper, hence the result 1.
    EXPECT_EQ(root.FromJSON(empty), 1);
    EXPECT_EQ(Dump(root), "0:(1:_object_)");
}

TEST_F(Directives, MalformedInputsNeverCrashOrReadOutOfBounds)
{
    Write("doc/merge.xml", "<m><i id=\"1\" k=\"v\">new</i><n>t</n></m>");
    Write("doc/form.dfm", "object D: TD\r\n object T: TTable\r\n  object F: TIntegerField\r\n   FieldName = 'IdX'\r\n"
                          "  end\r\n end\r\nend\r\n");
    // The seeds use all four known directives, with files that exist in the fixture, so lightly
    // changed inputs can still reach the code that reads and merges files.
    const std::vector<std::string> documents = {
        "<d><c name=\"k\"><f id=\"1\"/></c><x id=\"1\"><z/>t<?vk include=\"inc.xml\" merge=\"merge.xml\"?>a"
        "<![CDATA[c]]><?vk class=\"d/c:name=k\" dfm=\"form.dfm|T\"?></x></d>",
    };
    const std::vector<std::string> forms = {
        "inherited F: TF\r\n  C = 'a'#39'b'#0'c'\r\n  L = (\r\n    'x' +\r\n    'y')\r\n  object G: TG\r\n"
        "    Cols = <\r\n      item\r\n        N = 'A'\r\n      end>\r\n    D = {\r\n      0A0B\r\n      0C}\r\n"
        "  end\r\nend\r\n",
    };
    Mutations mutations(4242);
    CapturedStdout quiet;
    // These loops compare nothing: the test passes when no input causes a crash or an uncaught
    // exception. Writing the form tree and searching the JSON tree also walk the nodes built from
    // damaged input.
    for (const std::string& text : mutations.Inputs(documents, 300)) {
        Load(text);
    }
    for (const std::string& text : mutations.Inputs(forms, 300)) {
        Write("doc/mutated.dfm", text);
        clsXML root(xkDocument, nullptr, clsString());
        root.LoadFormText(Path("doc/mutated.dfm").c_str());
        root.ToString();
    }
    const std::vector<std::string> json = {"{\"a\":[1,\"x\",{\"b\":null}],\"c\":\"<&>\",\"d\":-1}"};
    for (const std::string& text : mutations.Inputs(json, 300)) {
        clsXML root(xkDocument, nullptr, clsString());
        root.LoadJSONText(C(text));
        root.DescendObjects("a");
    }
}
