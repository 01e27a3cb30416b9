#include "clsString.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace quilbase;

namespace {

std::string Convert(const std::string& text, int mode = 0)
{
    clsString s;
    s.SetBytes(text.data(), static_cast<int>(text.size()));
    s.BraceTextToXml(mode);
    return std::string(s.c_str(), s.Length());
}

// Element tags opened minus tags closed; an item's value is entity-encoded, so every "<" is a tag.
int OpenTagBalance(const std::string& xml)
{
    int balance = 0;
    for (size_t i = 0; i + 1 < xml.size(); ++i)
        if (xml[i] == '<') balance += xml[i + 1] == '/' ? -1 : 1;
    return balance;
}

} // namespace

TEST(clsStringModule, ConvertsModuleTextToXml)
{
    struct Case { std::string in; std::string out; } cases[] = {
        // the brace after a star closes both the star element and the one inside it
        {"*Page\tWidth=100\t{Font\tFontStyle=65536\t}\t}",
         "<Module Name=\"Page\"><Width>100</Width><Font><Style>BOLD</Style></Font></Module>"},
        // a second star at the top level closes the first module and opens another
        {"*A\tX=1\t*B\tY=2\t}", "<Module Name=\"A\"><X>1</X></Module><Module Name=\"B\"><Y>2</Y></Module>"},
        {"{M\t{Styles\t{Title\tColor=255\t}\t}\t}",
         "<Module Name=\"M\"><Styles><Style Name=\"Title\"><Color>#000000FF</Color></Style></Styles></Module>"},
        {"{M\t{variables\tA=1\t}\t}", "<Module Name=\"M\"><Parameters><A>1</A></Parameters></Module>"},
        // the parent prefix goes whatever its case; the parent of a renamed section is its new name
        {"{M\t{Pen\tPenColor=-2147483648\tpenWidth=2\tWidthPen=3\t}\t}",
         "<Module Name=\"M\"><Pen><Color>#FFFFFFFFFFFFFFFF</Color><Width>2</Width><WidthPen>3</WidthPen></Pen></Module>"},
        {"{M\t{Variables\tVariablesA=1\t}\t}",
         "<Module Name=\"M\"><Parameters><VariablesA>1</VariablesA></Parameters></Module>"},
        {"{Say \"hi\" & <go>\t}", "<Module Name=\"Say \"\"hi\"\" & <go>\"></Module>"},
        {"{M\t\r\nA=1\t\r\n}", "<Module Name=\"M\"><A>1</A></Module>"},
        // items outside any element are written at the top level
        {"A=1\tB=x<y & 'z'\"", "<A>1</A><B>x&lt;y &amp; &apos;z&apos;&quot;</B>"},
        {"Gap=-2147483648\tGap2=-21474836480", "<Gap>-1</Gap><Gap2>-21474836480</Gap2>"},
        // an element with an empty name opens nothing
        {"{\tA=1\t}", "<A>1</A>"},
        {"*\t{M\t}", "<Module Name=\"M\"></Module>"},
        // unbalanced braces: surplus closes pop nothing, missing ones are closed at the end
        {"}}{M\t}}}", "<Module Name=\"M\"></Module>"},
        {"{M\t{F\tA=1", "<Module Name=\"M\"><F><A>1</A></F></Module>"},
        // truncated items
        {"{M\tA=", "<Module Name=\"M\"><A></A></Module>"},
        {"{M\tAb", "<Module Name=\"M\"><Ab></Ab></Module>"},
        {"{M", "<Module Name=\"M\"></Module>"},
        {"{", ""},
        {"", ""},
        {std::string("{M\t\0A=1\t}", 9), "<Module Name=\"M\"><>A=1</></Module>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Convert(c.in), c.out) << c.in;
}

TEST(clsStringModule, TurnsColoursAndFontStylesIntoReadableValues)
{
    struct Case { std::string item; std::string name; std::string value; } cases[] = {
        {"Color=255", "Color", "#000000FF"},
        {"COLOR=0", "COLOR", "#00000000"},
        {"Color=", "Color", "#00000000"},
        {"Color=4294967296", "Color", "#100000000"},
        {"Color=-2147483648", "Color", "#FFFFFFFFFFFFFFFF"},
        {"FontColor=16711680", "Color", "#00FF0000"},
        {"Style=65536", "Style", "BOLD"},
        {"FontStyle=458754", "Style", "BOLD|ITALIC|UNDERLINED|STRIKEOUT"},
        {"fontstyle=131074", "style", "ITALIC|STRIKEOUT"},
        {"Style=262144", "Style", "UNDERLINED"},
        {"Style=1", "Style", ""},
        {"Style=0", "Style", ""},
        {"Style=-2147483648", "Style", "BOLD|ITALIC|UNDERLINED|STRIKEOUT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert("{M\t{Font\t" + c.item + "\t}\t}"),
                  "<Module Name=\"M\"><Font><" + c.name + ">" + c.value + "</" + c.name + "></Font></Module>")
            << c.item;
    // style bits are named only under a font; colours are converted under any parent
    EXPECT_EQ(Convert("{M\t{Brush\tStyle=65536\tColor=255\t}\t}"),
              "<Module Name=\"M\"><Brush><Style>65536</Style><Color>#000000FF</Color></Brush></Module>");
    EXPECT_EQ(Convert("Color=255"), "<Color>#000000FF</Color>");
}

TEST(clsStringModule, ModeOtherThanZeroLeavesTheStringEmpty)
{
    for (int mode : {1, -1, 2})
        EXPECT_EQ(Convert("*Page\tWidth=100\t}", mode), "") << mode;
}

TEST(clsStringModule, EveryTruncationClosesWhatItOpened)
{
    const std::string module =
        "*Report\tReportWidth=2100\t\r\n{Variables\tA=1\t}\r\n{Styles\t{Title\tColor=255\t"
        "{Font\tFontStyle=196608\tFontColor=-2147483648\t}\t}\t}\r\n*Page\t{Band\tBandHeight=40\t}\t}\t}";
    for (size_t n = 0; n <= module.size(); ++n) {
        const std::string xml = Convert(module.substr(0, n));
        EXPECT_EQ(OpenTagBalance(xml), 0) << n << ": " << xml;
    }
}

TEST(clsStringModule, ArbitraryBytesAndDeepNestingConvertSafely)
{
    const char alphabet[] = {'*', '{', '}', '\t', '=', '\r', '\n', 'C', 'o', 'l', 'r', 'F', 'n', 't',
                             'S', 'y', 'e', '-', '1', '6', '\0', '\xFF', '"', '&', '<'};
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 48, ' ');
        for (char& c : text) c = alphabet[random() % sizeof alphabet];
        const std::string once = Convert(text);
        EXPECT_EQ(Convert(text), once);
    }

    std::string deep;
    const int depth = 100000;
    for (int i = 0; i < depth; ++i) deep += "{a\t";
    const std::string xml = Convert(deep);
    EXPECT_EQ(xml.size(), std::string("<Module Name=\"a\"></Module>").size() + (depth - 1) * std::string("<a></a>").size());
    EXPECT_EQ(OpenTagBalance(xml), 0);
}
