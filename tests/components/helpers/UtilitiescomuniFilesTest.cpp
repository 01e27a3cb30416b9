/*
 * Exercises the file, temporary name, version and environment helpers against the real file
 * system. The file tests work in a folder of their own and check results by reading the bytes
 * back, so a returned success is compared with what is on disk. Names that hold a time or a random
 * part are matched by pattern. Environment variables are set through scoped objects, which must
 * stay alive while the helper under test reads them.
 */
#include "Utilitiescomuni.h"

#include "ScopedEnv.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <sys/stat.h>

using quilbase::clsString;

TEST(UtilitiescomuniFilesTest, WholeFilesComeWithTrailingZeros)
{
    TempDir dir;
    int size = -1;
    WriteAll(dir.File("empty"), "");
    std::unique_ptr<char[]> bytes = ReadWholeFile(dir.File("empty"), size);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(size, 0);
    // An empty file still gives a buffer, with at least 16 readable zero bytes, so callers can
    // treat it as an empty text.
    EXPECT_EQ(std::memcmp(bytes.get(), std::string(16, '\0').data(), 16), 0);

    // Sizes around the rounding of the buffer all end in at least three zero bytes.
    for (const int n : {1, 13, 14, 15, 16, 30, 31, 1000}) {
        const std::string content(static_cast<size_t>(n), 'x');
        WriteAll(dir.File("f"), content);
        bytes = ReadWholeFile(dir.File("f"), size);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(size, n);
        EXPECT_EQ(std::string(bytes.get(), static_cast<size_t>(n)), content);
        // The bytes just after the content are zero, which ends the text for readers of narrow or
        // wider characters.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(bytes[static_cast<size_t>(n + i)], 0) << n;
    }

    // The size still holds 1000 from the loop, so the zero below shows that a failed read resets
    // it.
    bytes = ReadWholeFile(dir.File("missing"), size);
    EXPECT_FALSE(bytes);
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(ReadWholeFile(clsString(dir.path.c_str()), size)); // a folder is no file
}

TEST(UtilitiescomuniFilesTest, WritingWholeFiles)
{
    TempDir dir;
    EXPECT_TRUE(WriteWholeFile(dir.File("a"), "abc", 3, false));
    EXPECT_EQ(ReadAll(dir.File("a")), "abc");
    EXPECT_TRUE(WriteWholeFile(dir.File("a"), nullptr, 0, false)); // truncates
    EXPECT_EQ(ReadAll(dir.File("a")), "");

    const clsString deep = dir.File("x/y/z.txt");
    // The last argument decides whether missing folders are made. Without it the write fails
    // because x/y does not exist yet.
    EXPECT_FALSE(WriteWholeFile(deep, "1", 1, false));
    EXPECT_TRUE(WriteWholeFile(deep, "1", 1, true));
    EXPECT_EQ(ReadAll(deep), "1");

    EXPECT_TRUE(FileEqualsBuffer("1", 1, deep));
    EXPECT_FALSE(FileEqualsBuffer("12", 2, deep));
    EXPECT_FALSE(FileEqualsBuffer("2", 1, deep));
    // A missing file is not equal to an empty buffer, whereas the existing empty file in the next
    // line is, even when the buffer is null.
    EXPECT_FALSE(FileEqualsBuffer("", 0, dir.File("missing")));
    EXPECT_TRUE(FileEqualsBuffer(nullptr, 0, dir.File("a")));
}

TEST(UtilitiescomuniFilesTest, VerifiedCopies)
{
    TempDir dir;
    const clsString source = dir.File("source");
    const clsString target = dir.File("target");
    // The length is given because the content has a zero byte in the middle; a plain literal would
    // stop after "da". It shows that copies do not treat the data as text.
    WriteAll(source, std::string("da\0ta", 5));

    EXPECT_TRUE(CopyFileVerified(source, target, true, false, false));
    EXPECT_EQ(ReadAll(target), std::string("da\0ta", 5));

    // An identical target is not written: a read-only one stays untouched and counts as done.
    ::chmod(target.c_str(), 0444);
    struct stat before;
    ::stat(target.c_str(), &before);
    EXPECT_TRUE(CopyFileVerified(source, target, true, false, true));
    struct stat after;
    ::stat(target.c_str(), &after);
    // The same inode means that the target was not replaced by a new file.
    EXPECT_EQ(before.st_ino, after.st_ino);

    // A read-only target that differs cannot be written.
    WriteAll(source, "new");
    EXPECT_FALSE(CopyFileVerified(source, target, true, false, true));
    EXPECT_FALSE(CopyFileVerified(source, target, false, false, false));
    // After the refused copies the target still has its old content, neither truncated nor half
    // written.
    EXPECT_EQ(ReadAll(target), std::string("da\0ta", 5));
    ::chmod(target.c_str(), 0644);
    EXPECT_TRUE(CopyFileVerified(source, target, false, false, true));
    EXPECT_EQ(ReadAll(target), "new");

    // Two empty files are equal; a missing source fails; folders are made when asked.
    WriteAll(source, "");
    WriteAll(target, "");
    EXPECT_TRUE(CopyFileVerified(source, target, true, false, true));
    EXPECT_FALSE(CopyFileVerified(dir.File("missing"), target, true, true, false));
    // The fourth argument asks for the folders: the same copy fails without it and succeeds with
    // it in the next line.
    EXPECT_FALSE(CopyFileVerified(source, dir.File("new/dir/t"), true, false, false));
    EXPECT_TRUE(CopyFileVerified(source, dir.File("new/dir/t"), true, true, false));
}

TEST(UtilitiescomuniFilesTest, TemporaryNames)
{
    TempDir dir;
    ScopedEnv tmp("TMPDIR", (dir.path.string() + "/").c_str());
    // The variable ends in a slash and the result does not, so callers add their own separator.
    EXPECT_STREQ(TempFolder(false).c_str(), dir.path.c_str());

    const std::string part = TempUniquePart().c_str();
    // Digits and the letters A to P are the 26 symbols of base 26.
    EXPECT_TRUE(std::regex_match(part, std::regex("[0-9A-P]{14,}"))) << part;
    // The date-time part: today's value times 10000 in base 26 has eight digits.
    EXPECT_EQ(part.size(), 14u) << part;

    const std::string name = TempFileName("quil", "txt", false).c_str();
    // The name is the prefix, a dot, fourteen digits, an underscore, eight hexadecimal digits and
    // the extension.
    EXPECT_TRUE(std::regex_match(name, std::regex(dir.path.string() + "/quil\\.[0-9]{14}_[0-9A-F]{8}\\.txt"))) << name;
    const std::string bare = TempFileName("", "", false).c_str();
    EXPECT_TRUE(std::regex_match(bare, std::regex(dir.path.string() + "/[0-9]{14}_[0-9A-F]{8}"))) << bare;

    const clsString folder = TempFolder(true);
    // With true the call makes a new folder under the temporary one and returns its path. The
    // pattern allows extra digits after the unique part.
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_TRUE(std::regex_match(std::string(folder.c_str()), std::regex(dir.path.string() + "/[0-9A-P]{14}[0-9]*")));
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask keeps the permission bits: the owner has full access, group and others none.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // With true the file name is placed in a unique folder of its own, below the temporary folder.
    const std::string inside = TempFileName("Snap", "bmp", true).c_str();
    EXPECT_TRUE(std::regex_match(inside, std::regex(dir.path.string() + "/[0-9A-P]{14}[0-9]*/Snap\\.[0-9_A-F]+\\.bmp")))
        << inside;
}

TEST(UtilitiescomuniFilesTest, ProgramFolderVersionAndEnvironment)
{
    const std::string folder = ProgramFolder().c_str();
    ASSERT_FALSE(folder.empty());
    // Unlike the temporary folder, this path ends in a slash, so a file name can be appended
    // directly, as the next line does with the test program's own name.
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(folder + "components_helpers_tests"));

    const std::string full = ProgramVersion(true).c_str();
    EXPECT_TRUE(std::regex_match(full, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+"))) << full;
    EXPECT_STREQ(VersionInfoValue("FileVersion").c_str(), full.c_str());
    const std::string first = full.substr(0, full.find('.'));
    const std::string last = full.substr(full.rfind('.') + 1);
    EXPECT_EQ(std::string(ProgramVersion(false).c_str()), first + "." + last);
    // An unknown key gives this marker instead of an empty text. The spelling is part of what is
    // compared, so it must be the same here and in the helper.
    EXPECT_STREQ(VersionInfoValue("CompanyName").c_str(), "__uncknown__");
    EXPECT_STREQ(VersionInfoValue("").c_str(), "__uncknown__");

    ScopedEnv set("MIBO_TEST_VALUE", "valore");
    EXPECT_STREQ(EnvironmentVariable("MIBO_TEST_VALUE").c_str(), "valore");
    ScopedEnv missing("MIBO_TEST_MISSING", nullptr);
    EXPECT_TRUE(EnvironmentVariable("MIBO_TEST_MISSING").IsEmpty());
    // The longest value returned has 259 characters. One more gives an empty result, not a
    // shortened one.
    ScopedEnv longest("MIBO_TEST_LONG", std::string(259, 'x').c_str());
    EXPECT_EQ(EnvironmentVariable("MIBO_TEST_LONG").Length(), 259);
    ScopedEnv tooLong("MIBO_TEST_LONG", std::string(260, 'x').c_str());
    EXPECT_TRUE(EnvironmentVariable("MIBO_TEST_LONG").IsEmpty());
    ScopedEnv data("XDG_DATA_HOME", "/data/home");
    // The name APPDATA is answered from XDG_DATA_HOME.
    EXPECT_STREQ(EnvironmentVariable("APPDATA").c_str(), "/data/home");
}
