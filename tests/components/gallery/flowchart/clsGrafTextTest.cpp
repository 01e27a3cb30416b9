/*
 * Checks the text form of a flowchart, which DataTo writes as a list of lines and DataFrom reads
 * back into boxes, links and nested graphs. The tests compare written lines with a stored example,
 * read handmade lines, and send graphs through both directions, where writing the graph again must
 * give the same lines. Reading creates boxes by class name, so the fixture registers the standard
 * classes before each test. Damaged input is expected to yield the boxes that can still be read.
 */
#include "FlowChartTestSupport.h"

#include <gtest/gtest.h>

using namespace flowchart_test;
using quilbase::clsCStrings;
using quilbase::clsString;

namespace {

// Copies each value with its stored length, so a zero byte inside a line would be compared too and
// not cut the line short.
std::vector<std::string> Lines(const clsCStrings& list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) lines.emplace_back(list.ValueAt(i).c_str(), list.ValueAt(i).Length());
    return lines;
}

// Each string becomes one entry as it stands, even if it holds a line break, which lets a test put
// "line\nbreak" into a single value.
clsConfig Config(const std::vector<std::string>& lines)
{
    clsConfig config;
    for (const std::string& line : lines) config.AddValue(clsString(line.c_str()));
    return config;
}

// Starts from an empty list because DataTo appends to what is already there.
clsConfig Written(const clsGraf& graf)
{
    clsConfig lines;
    graf.DataTo(lines);
    return lines;
}

// One box of the kind in its own graph block, with the given box lines.
clsConfig OneBox(const std::vector<std::string>& boxLines, const char* kind = "clsBoxRectangle")
{
    // The first brace opens the graph and the second one the box. The box lines go in between, and
    // the two closing braces added after them end the box first and then the graph.
    std::vector<std::string> lines{"{", "clsGraf=", "Title=", std::string("clsBox.Type=") + kind, "{"};
    lines.insert(lines.end(), boxLines.begin(), boxLines.end());
    lines.insert(lines.end(), {"}", "}"});
    return Config(lines);
}

struct FlowTextTest : ::testing::Test {
    // Runs for each test; registering the same classes again changes nothing. Without them
    // DataFrom would skip the boxes, as it does for a class it does not know.
    FlowTextTest() { clsGraf::RegisterStandardBoxes(); }

    // The example: Start linked to the group Group1, whose nested graph holds Inner.
    static void BuildExample(clsGraf& graf)
    {
        clsBox* start = AddBox(graf, "Start", {10, 10, 110, 60});
        auto* group = AddBox<clsBoxGroup>(graf, "Group1", {200, 10, 300, 60});
        AddBox(*group->Graf, "Inner");
        start->AddLink(group);
        start->Variables.Put("x", "5", false, false);
    }
};

} // namespace

TEST_F(FlowTextTest, WritesTheExampleLineForLine)
{
    clsCStrings golden;
    ASSERT_TRUE(golden.LoadLines(FLOWCHART_EXAMPLE));
    // Makes sure the whole example was loaded before its lines are compared.
    ASSERT_EQ(golden.Count(), 64);
    clsGraf graf(nullptr);
    BuildExample(graf);
    EXPECT_EQ(Lines(Written(graf)), Lines(golden));

    // Lines already in the list stay in front.
    clsConfig lines;
    lines.AddValue("before");
    graf.DataTo(lines);
    // The 64 lines of the example follow the one that was there before.
    EXPECT_EQ(lines.Count(), 65);
    EXPECT_STREQ(lines.ValueAt(0).c_str(), "before");
}

TEST_F(FlowTextTest, ReadsTheExampleBackWhole)
{
    clsCStrings golden;
    ASSERT_TRUE(golden.LoadLines(FLOWCHART_EXAMPLE));
    clsConfig config;
    for (int i = 0; i < golden.Count(); ++i) config.AddValue(golden.ValueAt(i));
    clsGraf graf(nullptr);
    // Reading replaces the content of the graph, so this box must be gone and the count below is
    // 2, not 3.
    AddBox(graf, "replaced");
    graf.DataFrom(config);

    ASSERT_EQ(graf.GetBoxCount(), 2);
    clsBox* start = graf.GetBox(0);
    auto* group = dynamic_cast<clsBoxGroup*>(graf.GetBox(1));
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(start->ClassName(), "clsBoxRectangle");
    EXPECT_STREQ(start->Name.c_str(), "Start");
    EXPECT_EQ(graf.GetBox(clsString("group1")), group);
    EXPECT_EQ(std::vector<int>({start->Frame.Left, start->Frame.Top, start->Frame.Right, start->Frame.Bottom}),
              std::vector<int>({10, 10, 110, 60}));
    EXPECT_EQ(group->Frame.Left, 200);
    EXPECT_EQ(start->FillColor, clAqua);
    EXPECT_EQ(start->LinkLineColor, clBlue);
    EXPECT_EQ(start->ShadowColor, clGray);
    EXPECT_EQ(Names(start->Links), std::vector<std::string>{"Group1"});
    EXPECT_EQ(Names(group->BackLinks), std::vector<std::string>{"Start"});
    ASSERT_EQ(start->Variables.Count(), 1);
    EXPECT_STREQ(start->Variables.KeyAt(0).c_str(), "x");
    EXPECT_STREQ(start->Variables.ValueAt(0).c_str(), "5");
    EXPECT_EQ(start->Script.Count(), 0);

    ASSERT_EQ(group->Graf->GetBoxCount(), 1);
    EXPECT_STREQ(group->Graf->GetBox(0)->Name.c_str(), "Inner");
    EXPECT_EQ(group->Graf->Owner, group);
    // A box inside the group belongs to the nested graph, not to the outer one.
    EXPECT_EQ(group->Graf->GetBox(0)->OwnerGraf, group->Graf.get());
    // Writing the graph again also covers the settings that are not checked one by one above.
    EXPECT_EQ(Lines(Written(graf)), Lines(golden));
}

TEST_F(FlowTextTest, EverySettingAndThreeLevelsOfGroupsSurviveWritingAndReading)
{
    clsGraf graf(nullptr);
    graf.Name = "not written back";
    // Top 300 lies below bottom -2 on purpose: a frame is stored as given and its edges are not
    // put in order.
    auto* line = AddBox<clsBoxLine>(graf, "Line", {-5, 300, 40, -2});
    auto* outer = AddBox<clsBoxGroup>(graf, "Outer", {0, 0, 50, 50});
    auto* middle = AddBox<clsBoxGroup>(*outer->Graf, "Middle", {1, 2, 3, 4});
    auto* inner = AddBox<clsBoxGroup>(*middle->Graf, "Inner", {5, 6, 7, 8});
    clsBox* deepest = AddBox(*inner->Graf, "Deepest", {9, 10, 11, 12});
    clsBox* sibling = AddBox<clsBoxPicture>(*inner->Graf, "Sibling");
    // The two boxes link to each other, so whichever is read first names a box that does not exist
    // yet.
    deepest->AddLink(sibling);
    sibling->AddLink(deepest);
    line->Text = "two=words";
    line->FontName = "DejaVu Sans";
    // Zero, clNone and the -1 further down are values in their own right and must not be replaced
    // by defaults on reading.
    line->FontSize = 0;
    line->FontColor = clNone;
    line->LinkSize = 7;
    line->LinkLineColor = clFuchsia;
    line->LinkSrcColor = clGreen;
    line->FillColor = clWhite;
    line->ShadowWidth = -1;
    line->ShadowColor = clSilver;
    line->Script.AddCopy("first");
    // An empty line in the middle of a script has to survive, as "first||third" shows below.
    line->Script.AddCopy("");
    line->Script.AddCopy("third");
    line->Variables.Put("v", "1", false, false);
    // With these flags Put keeps both entries for the key v instead of replacing the first. The
    // value holds an equals sign of its own, so only the first one after the key may split the
    // line.
    line->Variables.Put("v", "2=3", false, false);
    line->AddLink(outer);

    const clsConfig written = Written(graf);
    clsGraf read(nullptr);
    read.DataFrom(written);
    // Everything comes back but the graph's own name.
    std::vector<std::string> expected = Lines(written);
    // Index 1 is the line after the opening brace. The graph that was read has no name, so it
    // writes this line without a value.
    expected[1] = "clsGraf=";
    EXPECT_EQ(Lines(Written(read)), expected);

    clsBox* l = read.GetBox(clsString("line"));
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->ClassName(), "clsBoxLine");
    EXPECT_STREQ(l->Text.c_str(), "two=words");
    EXPECT_EQ(l->Frame.Top, 300);
    EXPECT_EQ(l->Frame.Bottom, -2);
    EXPECT_EQ(l->FontSize, 0);
    EXPECT_EQ(l->FontColor, clNone);
    EXPECT_EQ(l->ShadowWidth, -1);
    EXPECT_EQ(l->Script.Join("|").c_str(), std::string("first||third"));
    EXPECT_EQ(l->Variables.Count(), 2);
    EXPECT_STREQ(l->Variables.ValueAt(1).c_str(), "2=3");

    // Down three levels of groups.
    const clsGraf* level = &read;
    for (const char* name : {"Outer", "Middle", "Inner"}) {
        auto* group = dynamic_cast<clsBoxGroup*>(level->GetBox(clsString(name)));
        ASSERT_NE(group, nullptr) << name;
        EXPECT_EQ(group->Graf->Owner, group);
        level = group->Graf.get();
    }
    // Three steps down give 3, so Depth counts the groups above a graph and is 0 for the outermost
    // one.
    EXPECT_EQ(level->Depth(), 3);
    ASSERT_EQ(level->GetBoxCount(), 2);
    EXPECT_STREQ(level->GetBox(1)->ClassName(), "clsBoxPicture");
    EXPECT_EQ(Names(level->GetBox(0)->Links), std::vector<std::string>{"Sibling"});
    EXPECT_EQ(Names(level->GetBox(0)->BackLinks), std::vector<std::string>{"Sibling"});
}

TEST_F(FlowTextTest, ReadsEachBoxLineAsTheFormatSays)
{
    struct Case {
        // The line is split at its first equals sign, and the key ignores case. A variable line
        // has ":" as its key, and its value is split once more, so ":=k=v=w" gives the key k and
        // the value v=w.
        const char* line;
        // Picks out the one setting the case is about, as text, so that numbers and strings fit
        // the same table.
        std::string (*read)(const clsBox&);
        // Numbers skip leading blanks and stop at the first character that does not fit: "  -12pt"
        // gives -12 and "abc" gives 0. Script lines are separated by tabs; an empty one is kept in
        // the middle but dropped at the end, so "a\t" counts 1.
        const char* expected;
    } const cases[] = {
        {"NAME=A", [](const clsBox& b) { return std::string(b.Name.c_str()); }, "A"},
        {"Text=a=b", [](const clsBox& b) { return std::string(b.Text.c_str()); }, "a=b"},
        {":=k=v=w", [](const clsBox& b) { return std::string((b.Variables.KeyAt(0) + "|" + b.Variables.ValueAt(0)).c_str()); },
         "k|v=w"},
        {"Frame=5,6",
         [](const clsBox& b) {
             // Numbers missing from the line become 0, and a fifth one is ignored.
             return std::to_string(b.Frame.Left) + "," + std::to_string(b.Frame.Top) + "," +
                    std::to_string(b.Frame.Right) + "," + std::to_string(b.Frame.Bottom);
         },
         "5,6,0,0"},
        {"frame=1,2,3,4,5", [](const clsBox& b) { return std::to_string(b.Frame.Bottom); }, "4"},
        {"FontSize=  -12pt", [](const clsBox& b) { return std::to_string(b.FontSize); }, "-12"},
        {"LinkSize=abc", [](const clsBox& b) { return std::to_string(b.LinkSize); }, "0"},
        {"FillColor=+255", [](const clsBox& b) { return std::to_string(b.FillColor); }, "255"},
        {"Script=", [](const clsBox& b) { return std::to_string(b.Script.Count()); }, "0"},
        {"Script=a\tb", [](const clsBox& b) { return std::to_string(b.Script.Count()); }, "2"},
        {"Script=a\t", [](const clsBox& b) { return std::to_string(b.Script.Count()); }, "1"},
        {"Script=a\t\tc", [](const clsBox& b) { return std::string(b.Script.Join("|").c_str()); }, "a||c"},
        {"Nonsense=1", [](const clsBox& b) { return std::string(b.Name.c_str()); }, "N"},
        {"no equals sign", [](const clsBox& b) { return std::string(b.Name.c_str()); }, "N"},
        {"Type=clsBoxLine", [](const clsBox& b) { return std::string(b.ClassName()); }, "clsBoxRectangle"},
        {"Text=line\nbreak", [](const clsBox& b) { return std::string(b.Text.c_str()); }, "line\nbreak"},
    };
    for (const Case& c : cases) {
        clsGraf graf(nullptr);
        // The name N is set first, so a line that is ignored leaves N behind, while "NAME=A"
        // replaces it.
        graf.DataFrom(OneBox({"Name=N", c.line}));
        ASSERT_EQ(graf.GetBoxCount(), 1) << c.line;
        EXPECT_EQ(c.read(*graf.GetBox(0)), c.expected) << c.line;
    }
}

TEST_F(FlowTextTest, LinksAreResolvedByNameOnceAndUnknownOrEmptyNamesAreDropped)
{
    clsGraf graf(nullptr);
    // A names B before B has been read, so links can be resolved only once the boxes exist. "B"
    // and "b" are the same box and give one link. The text holds no back links; they follow from
    // the Link lines.
    graf.DataFrom(Config({"{", "clsBox.Type=clsBoxRectangle", "{", "Name=A", "Link=B", "Link=b", "Link=nobody", "Link=",
                          "}", "clsBox.Type=clsBoxRectangle", "{", "Name=B", "Link=A", "}", "}"}));
    ASSERT_EQ(graf.GetBoxCount(), 2);
    EXPECT_EQ(Names(graf.GetBox(0)->Links), std::vector<std::string>{"B"});
    EXPECT_EQ(Names(graf.GetBox(1)->Links), std::vector<std::string>{"A"});
    EXPECT_EQ(Names(graf.GetBox(1)->BackLinks), std::vector<std::string>{"A"});

    // A link to a box without a name is written empty and not restored.
    clsGraf unnamed(nullptr);
    clsBox* source = AddBox(unnamed, "S");
    // The box itself is written and read back, which makes the count 2, but an empty name gives
    // the link nothing to find.
    source->AddLink(AddBox(unnamed, ""));
    clsGraf read(nullptr);
    read.DataFrom(Written(unnamed));
    ASSERT_EQ(read.GetBoxCount(), 2);
    EXPECT_EQ(read.GetBox(0)->Links.Count(), 0);
}

TEST_F(FlowTextTest, EmptyListsStrayLinesAndUnregisteredClassesGiveWhatCanBeRead)
{
    struct Case {
        // A block of an unknown class is skipped whole, even with a known class named inside it. A
        // block still open at the end of the lines counts as closed there, and a class line with
        // no block after it gives a box without a name.
        std::vector<std::string> lines;
        // Names of the outermost boxes only, in order; the rectangle nested in G is therefore not
        // listed.
        std::vector<std::string> names;
    } const cases[] = {
        {{}, {}},
        {{"{", "}"}, {}},
        {{"clsBox.Type=clsBoxUnknown", "{", "Name=X", "clsBox.Type=clsBoxRectangle", "}", "clsBox.Type=clsBoxLine", "{",
          "Name=Y", "}"},
         {"Y"}},
        {{"stray", "Name=Z", "clsBox.Type=clsBoxLine"}, {""}},
        {{"clsBox.Type=clsBoxRectangle", "{", "Name=open to the end"}, {"open to the end"}},
        {{"clsBox.Type=clsBoxGroup", "{", "{", "Name=G", "Graf=", "{", "clsBox.Type=clsBoxRectangle"}, {"G"}},
        {{"clsBox.Type=clsBoxGroup", "{", "Graf="}, {""}},
        {{"}", "}", "clsBox.Type=clsBoxRectangle", "Name=unwrapped", "}"}, {"unwrapped"}},
    };
    for (const Case& c : cases) {
        clsGraf graf(nullptr);
        graf.DataFrom(Config(c.lines));
        std::vector<std::string> names;
        for (int i = 0; i < graf.GetBoxCount(); ++i) names.push_back(graf.GetBox(i)->Name.c_str());
        EXPECT_EQ(names, c.names) << testing::PrintToString(c.lines);
    }
}

TEST_F(FlowTextTest, AHostileDepthOfGroupsIsReadOnlyDownToTheLimit)
{
    const int levels = 200;
    std::vector<std::string> lines;
    // Each level opens three braces, one more than a plain box inside its graph, and the second
    // loop closes the same three.
    for (int i = 0; i < levels; ++i) lines.insert(lines.end(), {"clsBox.Type=clsBoxGroup", "{", "{", "Graf=", "{"});
    for (int i = 0; i < levels; ++i) lines.insert(lines.end(), {"}", "}", "}"});
    clsGraf graf(nullptr);
    graf.DataFrom(Config(lines));
    int depth = 0;
    const clsGraf* level = &graf;
    while (level->GetBoxCount() == 1) {
        // The cast to a reference throws if the box is not a group, so a wrong class ends the test
        // instead of giving a null pointer.
        level = dynamic_cast<const clsBoxGroup&>(*level->GetBox(0)).Graf.get();
        ++depth;
    }
    // The walk stops at the first graph without exactly one box. Graphs at depth 0 to 64 each hold
    // a group, which makes 65 steps; the group at depth 64 has an empty graph, and the other 135
    // levels are dropped.
    EXPECT_EQ(depth, 65);
}
