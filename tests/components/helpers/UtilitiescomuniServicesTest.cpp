/*
 * Tests the services that reach outside the process: strings kept in a registry-like INI file,
 * programs started through ShellRun, and mail handed to xdg-email. The fixtures point environment
 * variables at a fresh temporary folder, so that settings and files land where a test can read
 * them back. The mail tests compare two results of one call: the command file below TMPDIR, and
 * the arguments written down by a recorder program that takes the composer's name.
 */
#include "Utilitiescomuni.h"

#include "ScopedEnv.h"
#include "ArgumentRecorder.h"
#include "TempDir.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <thread>

using quilbase::clsString;
namespace fs = std::filesystem;

namespace {

// The one file of the one folder made below parent.
fs::path OnlyFileBelow(const fs::path& parent)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(parent))
        if (entry.is_regular_file()) found.push_back(entry.path());
    // Two or more files give the same empty path as none, so a caller that needs exactly one file
    // checks empty().
    return found.size() == 1 ? found.front() : fs::path();
}

class RegistryStrings : public ::testing::Test {
protected:
    TempDir dir;
    // Members are built in the order they are declared, so dir has to stay above this guard, which
    // reads its path.
    ScopedEnv config{"XDG_CONFIG_HOME", dir.path.c_str()};
};

class MailHandOff : public ::testing::Test {
protected:
    TempDir dir;
    fs::path bin = dir.path / "bin";
    fs::path tmp = dir.path / "tmp";
    // PATH holds bin alone, so a program is found by name just when the test has put it there. The
    // guards read bin and tmp, which must therefore be declared first.
    ScopedEnv path{"PATH", bin.c_str()};
    ScopedEnv tmpdir{"TMPDIR", tmp.c_str()};

    void SetUp() override
    {
        fs::create_directories(bin);
        fs::create_directories(tmp);
        MakeRecorder(bin / "xdg-email", dir.path / "args");
    }
};

} // namespace

TEST_F(RegistryStrings, DefaultsForAnythingButAStoredString)
{
    EXPECT_STREQ(ReadRegistryString("Software\\Quil\\Mibo", "Archivio", "def").c_str(), "def");
    // The byte 0x80 is the euro sign in code page 1252. It comes back as the same byte, while the
    // INI file holds the real character, as the last check shows.
    WriteRegistryString("Software\\Quil\\Mibo", "Archivio", "/home/u/Mibo \x80.dat");
    EXPECT_STREQ(ReadRegistryString("Software\\Quil\\Mibo", "Archivio", "def").c_str(), "/home/u/Mibo \x80.dat");
    EXPECT_STREQ(ReadRegistryString("Software\\Quil\\Mibo", "Missing", "def").c_str(), "def");
    EXPECT_STREQ(ReadRegistryString("Software\\Quil\\Mibo", "Archivio", "def", HKEY_LOCAL_MACHINE).c_str(), "def");

    {
        QSettings ini(TRegistry::FileOf(HKEY_CURRENT_USER), QSettings::IniFormat);
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end. The block closes before the next read because QSettings writes its changes
        // out when it is destroyed.
        ini.setValue(QStringLiteral("Software/Quil/Mibo/Binary"), QByteArray("\x00\x01", 2));
    }
    EXPECT_STREQ(ReadRegistryString("Software\\Quil\\Mibo", "Binary", "def").c_str(), "def");
    // The text is stored as text, readable by people and other programs.
    QSettings ini(TRegistry::FileOf(HKEY_CURRENT_USER), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("Software/Quil/Mibo/Archivio")).toString(), QStringLiteral("/home/u/Mibo €.dat"));
}

TEST_F(RegistryStrings, EitherKeyAndFailedWrites)
{
    EXPECT_TRUE(WriteRegistryString("Software\\Second", "v", "second"));
    EXPECT_STREQ(ReadRegistryStringEither("Software\\First", "Software\\Second", "v", "def").c_str(), "second");
    EXPECT_STREQ(ReadRegistryStringEither("Software\\First", "Software\\Third", "v", "def").c_str(), "def");
    WriteRegistryString("Software\\First", "v", "first");
    EXPECT_STREQ(ReadRegistryStringEither("Software\\First", "Software\\Second", "v", "def").c_str(), "first");
    WriteRegistryString("Software\\First", "v", "");
    // An empty text under the first key counts as no value, so the second key answers.
    EXPECT_STREQ(ReadRegistryStringEither("Software\\First", "Software\\Second", "v", "def").c_str(), "second");

    // A key that cannot be opened is skipped without an exception, and said.
    fs::remove_all(dir.path / "Quil");
    // The folder has to be removed first, because a file cannot be created under the name of an
    // existing folder.
    WriteAll(dir.File("Quil"), "a file where the folder belongs");
    // Starts as true, so the check below proves that false was really returned.
    bool written = true;
    EXPECT_NO_THROW(written = WriteRegistryString("Software\\First", "v", "x"));
    EXPECT_FALSE(written);
    EXPECT_STREQ(ReadRegistryString("Software\\First", "v", "def").c_str(), "def");
}

TEST(ShellRunTest, ResultIsFalseOnSuccessAndTrueOnFailure)
{
    TempDir dir;
    MakeRecorder(dir.path / "tool", dir.path / "args");
    EXPECT_FALSE(ShellRun(clsString((dir.path / "tool").c_str()), "\"a b\" c"));
    // Quotes hold words together and are then dropped: "a b" c arrives as two arguments.
    EXPECT_EQ(Recorded(dir.path / "args"), (std::vector<std::string>{"a b", "c"}));
    EXPECT_TRUE(ShellRun(dir.File("missing.doc")));
    EXPECT_TRUE(ShellRun(dir.File("Strevo.exe")));
    // The same tool ran above, so here it is the verb print that makes the call fail.
    EXPECT_TRUE(ShellRun(clsString((dir.path / "tool").c_str()), "", 0, "print"));
}

TEST_F(MailHandOff, CommandFileIsByteExactAndTheComposerGetsTheSameValues)
{
    ASSERT_TRUE(SendMailViaHelper("a", "", "", "Prova", "uno\r\ndue"));
    const fs::path file = OnlyFileBelow(tmp);
    ASSERT_FALSE(file.empty());
    // The line break in the body becomes a bar here, but a single line feed for the composer.
    // Empty copies keep their lines in the file and give no argument.
    EXPECT_EQ(ReadAll(file.c_str()),
              "command=send\r\nsilent=true\r\nsubject=Prova\r\nbody=uno|due\r\nto=a\r\ncc=\r\nhidden_cc=\r\n");
    EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex("quil\\.[0-9]{14}_[0-9A-F]{8}\\.txt")));
    struct stat st;
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    // Open to its owner alone; the mask drops the file-type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(file.parent_path().parent_path(), tmp);
    EXPECT_EQ(Recorded(dir.path / "args"),
              (std::vector<std::string>{"--utf8", "--subject", "Prova", "--body", "uno\ndue", "a"}));
}

TEST_F(MailHandOff, LineEndsInAnyValueCannotAddALine)
{
    // CR LF counts as one break, and so does a lone CR or LF: x, CR LF, CR LF, y, LF, z becomes
    // x||y|z. That keeps to=evil inside the subject line.
    ASSERT_TRUE(SendMailViaHelper("a@x.it;b@x.it\r\nsilent=false", "c@x.it", "d@x.it, e@x.it",
                                  "Ciao\r\nto=evil\nx\ry", "x\r\n\r\ny\nz \x80"));
    EXPECT_EQ(ReadAll(OnlyFileBelow(tmp).c_str()),
              "command=send\r\nsilent=true\r\nsubject=Ciao|to=evil|x|y\r\nbody=x||y|z \x80\r\n"
              "to=a@x.it;b@x.it|silent=false\r\ncc=c@x.it\r\nhidden_cc=d@x.it, e@x.it\r\n");
    // Semicolons and commas part the addresses into arguments of their own.
    EXPECT_EQ(Recorded(dir.path / "args"),
              (std::vector<std::string>{"--utf8", "--cc", "c@x.it", "--bcc", "d@x.it", "--bcc", "e@x.it", "--subject",
                                        "Ciao|to=evil|x|y", "--body", "x\n\ny\nz €", "a@x.it",
                                        "b@x.it|silent=false"}));
}

TEST_F(MailHandOff, NothingIsWrittenWithoutTheComposer)
{
    fs::remove(bin / "xdg-email");
    EXPECT_FALSE(SendMailViaHelper("a", "", "", "s", "b"));
    EXPECT_TRUE(fs::is_empty(tmp));
}

TEST_F(MailHandOff, AMissingTemporaryFolderIsAFailure)
{
    fs::remove_all(tmp);
    EXPECT_FALSE(SendMailViaHelper("a", "", "", "s", "b"));
    EXPECT_FALSE(fs::exists(tmp));
    // The recorder would have written args, so its absence shows that the composer was not
    // started.
    EXPECT_FALSE(fs::exists(dir.path / "args"));
}
