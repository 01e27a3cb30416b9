// Saving over a symbolic link: every whole-file save keeps the link and replaces its target.
#include "TempDir.h"
#include "clsCStrings.h"
#include "clsString.h"
#include "clsStrings.h"
#include "clsXML.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace quilbase;

// Each saver writes through a chain of two links, chain.txt to link.txt to real/data.txt. A save
// that replaced the name it was given would turn a link into a regular file and leave the old
// target behind.
TEST(ReplacingFile, SavesThroughASymbolicLinkReplaceItsTargetAndKeepTheLink)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path / "real");
    struct Case {
        const char* what;
        std::function<bool(const clsString&)> save;
        std::string expected;
    };
    clsStrings strings;
    strings.AddCopy("uno");
    clsCStrings cstrings;
    cstrings.AddValue("due");
    clsXML xml("<tre>quattro</tre>", nullptr, nullptr);
    // The expected XML is the writer's own text, so the check below first makes sure that it holds
    // the content; two empty texts would otherwise match.
    const std::string xmlText(xml.ToString(clsString(), false).c_str());
    ASSERT_NE(xmlText.find("quattro"), std::string::npos);
    // The expected line ends differ: clsStrings writes CR LF, while clsCStrings writes the
    // separator it is passed.
    const Case cases[] = {
        {"clsString", [](const clsString& p) { return clsString("zero").SaveToFile(p); }, "zero"},
        {"clsStrings", [&](const clsString& p) { return strings.SaveToFile(p); }, "uno\r\n"},
        {"clsCStrings", [&](const clsString& p) { return cstrings.SaveToFile(p, "\n"); }, "due\n"},
        {"clsXML", [&](const clsString& p) { return xml.SaveToFile(p); }, xmlText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path target = dir.path / "real" / "data.txt";
        const std::filesystem::path link = dir.path / "link.txt";
        const std::filesystem::path chain = dir.path / "chain.txt";
        // Puts the old content back, so a save that writes nothing cannot pass on the previous
        // case's result.
        WriteAll(clsString(target.c_str()), "old");
        // Links from the previous case must go first, since create_symlink fails on an existing
        // name. Removing a link leaves its target alone.
        std::filesystem::remove(link);
        std::filesystem::remove(chain);
        std::filesystem::create_symlink(target, link);
        std::filesystem::create_symlink(link, chain);

        ASSERT_TRUE(c.save(clsString(chain.c_str())));
        EXPECT_TRUE(std::filesystem::is_symlink(chain));
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(ReadAll(clsString(target.c_str())), c.expected);
        // Nothing was left beside the link or the target.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path / "real"),
                                std::filesystem::directory_iterator()),
                  1);
    }
}
