// Program updates through the release list, remote assistance and the lesson launcher, against
// a loopback HTTPS server with a certificate the test makes and trusts.
#include "AppTestSupport.h"
#include "LoopbackHttps.h"
#include "OpenedUrls.h"
#include "Utilitiescomuni.h"
#include "clsMibo.h"
#include "clsPackage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace apptest;
namespace fs = std::filesystem;

namespace {

// Keeps the messages that the shell would show, in order, so the tests can compare the whole
// sequence.
class Program : public clsMibo {
public:
    std::vector<std::string> statuses;
    void ShowStatus(const clsString& text) override { statuses.push_back(S(text)); }
};

// Appended with its length, so that zero bytes in a package are part of the digest.
std::string Md5(const std::string& bytes)
{
    clsString text;
    text.Append(bytes.data(), static_cast<int>(bytes.size()));
    return S(text.MD5(false));
}

std::string Lower(std::string s)
{
    // tolower is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class Downloads : public HttpsSite {
protected:
    // The server comes first, because Site() depends on it. The settings are written before the
    // program is created, and the tests that change the site address afterwards build a new
    // program for the same reason.
    void SetUp() override
    {
        HttpsSite::SetUp();
        Trust("server.pem");
        WriteRegistryString("Software\\Quil\\Mibo", "SiteAddress", Site().c_str());
        program = std::make_unique<Program>();
    }
    void Trust(const char* certificate)
    {
        WriteRegistryString("Software\\Quil\\Mibo", "CAFile", (dir.path / certificate).c_str());
    }
    // Collects the messages from the callback given to DownloadAndRunSetup, apart from those the
    // program shows by itself. They are cleared first, so they describe one call.
    bool Update(const char* key = "[Mibo]")
    {
        statuses.clear();
        return program->DownloadAndRunSetup(key, setups.c_str(), nullptr, nullptr,
                                            [this](const clsString& text) { statuses.push_back(S(text)); });
    }
    std::vector<std::string> Texts(const ScriptedBoxes& boxes) const
    {
        std::vector<std::string> texts;
        for (const ShownBox& box : boxes.shown) texts.push_back(box.text);
        return texts;
    }

    std::unique_ptr<Program> program;
    std::vector<std::string> statuses;
    // The comma makes the folder first and then yields its path. The base class is already built,
    // so dir can be used here.
    fs::path setups = (fs::create_directories(dir.path / "setups"), dir.path / "setups");
    const std::string setup = "setup program bytes";
    const char* failure = "Non riesco a scaricare il file dal server.";
};

TEST_F(Downloads, TheFirstKeyLineNamesTheSetupAndALowerCaseDigestMatches)
{
    Serve("a/setup.exe", setup);
    Serve("b/altro.bin", "altro");
    // The wanted section is the second of three and is written in lower case; the later [MIBO]
    // must not win. Its line holds the address, a tab and the digest, and a third column is passed
    // over.
    Serve("release/release.txt", "[Altro]\r\n" + Site() + "/b/altro.bin\t" + Md5("altro") + "\r\n[mibo]\r\n" + Site() +
                                     "/a/setup.exe\t" + Lower(Md5(setup)) + "\tignorato\r\n[MIBO]\r\n" + Site() +
                                     "/b/altro.bin\t" + Md5("altro") + "\r\n");
    ScriptedBoxes boxes;
    // A Windows setup is never started on Linux, so even a good download ends in the failure box.
    EXPECT_FALSE(Update());
    const std::string path = (setups / "setup.exe").string();
    EXPECT_EQ(statuses, (std::vector<std::string>{"download di release.txt...", "download di setup.exe",
                                                  "verifica file...", "avvio setup..."}));
    EXPECT_EQ(ReadAll(path.c_str()), setup);
    // The other sections' file is served too, so its absence means it was not asked for.
    EXPECT_FALSE(fs::exists(setups / "altro.bin"));
    // The first box confirms the download, the second reports that the setup did not start.
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Il download del file \r\r" + path + "\r\r è stato completato.",
                                                      failure}));
}

TEST_F(Downloads, ADigestMismatchDeletesTheSetupAndSaysSoTwice)
{
    Serve("setup.bin", setup);
    Serve("release/release.txt", "[Mibo]\n" + Site() + "/setup.bin\t" + Md5("altro") + "\n");
    // An older file of the same name is already there, and it must not survive a failed check
    // either.
    WriteAll((setups / "setup.bin").c_str(), "vecchio");
    ScriptedBoxes boxes;
    EXPECT_FALSE(Update());
    const std::string path = (setups / "setup.bin").string();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(statuses.back(), "verifica fallita!");
    // One box for the failed check and one for the update as a whole.
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Errore: il download del file \r" + path + "\r non è riuscito!",
                                                      failure}));
    EXPECT_EQ(boxes.shown.back().flags & MB_ICONWARNING, MB_ICONWARNING);
}

TEST_F(Downloads, AListWithoutAUsableKeyLineFailsWithoutDownloading)
{
    Serve("setup.bin", setup);
    const std::string line = Site() + "/setup.bin\t" + Md5(setup);
    // In the first list no line names the key, in the second the key is the last line with nothing
    // after it. In the third the address ends in "..", which as a file name would lead out of the
    // setups folder.
    for (const std::string& list : {line + "\n[Altro]\n" + line + "\n", "[Altro]\n" + line + "\n[Mibo]",
                                    "[Mibo]\n" + Site() + "/..\t" + Md5(setup) + "\n"}) {
        SCOPED_TRACE(list);
        Serve("release/release.txt", list);
        ScriptedBoxes boxes;
        EXPECT_FALSE(Update());
        // Only the list's own message: the work stops before a setup download is announced.
        EXPECT_EQ(statuses, std::vector<std::string>{"download di release.txt..."});
        EXPECT_EQ(Texts(boxes), std::vector<std::string>{failure});
        EXPECT_TRUE(fs::is_empty(setups));
    }
}

TEST_F(Downloads, UpdateProgramReportsThroughTheShell)
{
    Serve("setup.bin", setup);
    Serve("release/release.txt", "[Mibo]\n" + Site() + "/setup.bin\t" + Md5("altro") + "\n");
    ScriptedBoxes boxes;
    EXPECT_FALSE(program->UpdateProgram(nullptr, nullptr, setups.c_str()));
    // Here the messages go to the program's own status line and not to a callback, which is why
    // the other list is read.
    EXPECT_EQ(program->statuses.back(), "verifica fallita!");
    // A single box with its own text, where the direct call above shows two.
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Errore: non riesco ad aggiornare il programma."});
}

TEST_F(Downloads, WithoutASiteAddressNeitherUpdateAsksTheNetwork)
{
    WriteRegistryString("Software\\Quil\\Mibo", "SiteAddress", "");
    // Built again so that it starts with the emptied address.
    program = std::make_unique<Program>();
    for (const bool shell : {false, true}) {
        SCOPED_TRACE(shell);
        statuses.clear();
        ScriptedBoxes boxes;
        EXPECT_FALSE(shell ? program->UpdateProgram(nullptr, nullptr, setups.c_str()) : Update());
        ASSERT_EQ(boxes.shown.size(), 1u);
        // rfind from position 0 can only match at the start, so this checks how the text begins.
        EXPECT_EQ(boxes.shown[0].text.rfind("L'indirizzo del sito non è impostato", 0), 0u);
        EXPECT_TRUE(statuses.empty());
        EXPECT_TRUE(program->statuses.empty());
    }
    EXPECT_TRUE(fs::is_empty(setups));
    // The bridge did not even load its library, so no request can have gone out.
    EXPECT_FALSE(program->QuilCall().Loaded());
}

// ---- remote assistance ----

class Assistance : public Downloads {
protected:
    OpenedUrls links{"https"};
    fs::path help = dir.path / "data" / "QUIL" / "Help";
    // Adds the closing message of an attempt that could not start the tool, so each test lists
    // only the steps before it.
    std::vector<std::string> Failed(std::vector<std::string> before) const
    {
        before.push_back("Software di Assistenza non disponibile.");
        return before;
    }
    // A package with one stored entry, put together by hand in the layout the reader expects:
    // signature, name length, name, eight header words, one block and the closing zero.
    std::string Package() const
    {
        const std::string name = "Supp008.exe";
        std::string p = "QUIL0001";
        auto le = [&p](uint32_t v) {
            for (int i = 0; i < 4; ++i) p += static_cast<char>(v >> (8 * i));
        };
        le(static_cast<uint32_t>(name.size()));
        p += name;
        const auto position = static_cast<uint32_t>(p.size());
        // The length is 32 for the header and 8 for the block: 4 of block header and 4 of data.
        // The extension word of 4 means none, 1 says the blocks have headers, and the checksum can
        // stay 0 because its flag is not set.
        for (uint32_t w : {clsPackageFormat::kNoExtension, position, 0u, 32u + 8u, 4u, 1u, 0u, 0u}) le(w);
        // Kind 0 in the top byte and a size of 4. A block of a single word is never descrambled,
        // so the package reads the same under any password.
        le(4);
        p += "MZ!!";
        le(0);
        return p;
    }
};

TEST_F(Assistance, APresentToolIsNotDownloadedAndNeverStartedHere)
{
    fs::create_directories(help);
    WriteAll((help / "Supp008.exe").c_str(), "MZ");
    // The package is there to be had, so the missing .dat below shows that it was not asked for.
    Serve("download/Supp008.zip", Package());
    EXPECT_FALSE(program->RunRemoteAssistance());
    EXPECT_EQ(program->statuses, Failed({"Attendi...", "Apro l'assistenza remota..."}));
    EXPECT_FALSE(fs::exists(help / "Supp008.dat"));
    EXPECT_EQ(links.LastAddress(), Site() + "/index-assistenza-quil.php");
}

TEST_F(Assistance, AVerifiedPackageIsUnpackedAndABadOneDeleted)
{
    Serve("download/Supp008.zip", Package());
    // The bad digest goes first, so that files left by the good pass cannot hide a failure.
    for (bool good : {false, true}) {
        SCOPED_TRACE(good);
        program->WriteSetting("Supp008MD5", good ? Lower(Md5(Package())).c_str() : Md5("altro").c_str());
        program->statuses.clear();
        // False in both passes, as the tool is not started here. The files and the messages are
        // what tell the two apart.
        EXPECT_FALSE(program->RunRemoteAssistance());
        EXPECT_EQ(fs::exists(help / "Supp008.exe"), good);
        // The downloaded package stays beside the unpacked tool when its digest matches, and is
        // deleted when it does not.
        EXPECT_EQ(fs::exists(help / "Supp008.dat"), good);
        EXPECT_EQ(program->statuses,
                  good ? Failed({"Attendi...", "Scarico l'assistenza remota...", "Apro l'assistenza remota..."})
                       : Failed({"Attendi...", "Scarico l'assistenza remota...", "verifica fallita!"}));
    }
}

TEST_F(Assistance, AFailedOrUntrustedDownloadEndsQuietly)
{
    // Nobody listens there. (The test server answers a missing file with a page of its own.)
    WriteRegistryString("Software\\Quil\\Mibo", "SiteAddress", ("https://127.0.0.1:" + std::to_string(FreePort())).c_str());
    program = std::make_unique<Program>();
    EXPECT_FALSE(program->RunRemoteAssistance());
    // The messages stop at the download: unlike a failed check, this does not add that the
    // assistance is unavailable.
    EXPECT_EQ(program->statuses, (std::vector<std::string>{"Attendi...", "Scarico l'assistenza remota..."}));
    EXPECT_EQ(links.LastAddress(), "");

    WriteRegistryString("Software\\Quil\\Mibo", "SiteAddress", Site().c_str());
    Serve("download/Supp008.zip", Package());
    // Set before the new program is built, so that its first request already meets the wrong
    // certificate.
    Trust("estraneo.pem");
    program = std::make_unique<Program>();
    EXPECT_FALSE(program->RunRemoteAssistance());
    EXPECT_EQ(program->statuses, (std::vector<std::string>{"Attendi...", "Scarico l'assistenza remota..."}));
    EXPECT_FALSE(fs::exists(help / "Supp008.dat"));
}

// ---- lessons ----

TEST_F(Downloads, LessonsNotInstalledAskAndNoSaysTheyCannotRun)
{
    // The path names a file that does not exist, which must count the same as lessons never
    // installed.
    WriteRegistryString("Software\\Quil\\Vorzel", "ExePath", dir.File("sparito"));
    ScriptedBoxes boxes({IDNO});
    EXPECT_FALSE(program->RunVideoLessons(nullptr, nullptr, false));
    EXPECT_EQ(Texts(boxes),
              (std::vector<std::string>{"Il modulo per le video lezioni \"Vorzel\" non è stato installato. Vuoi "
                                        "scaricarlo gratuitamente dal nostro sito?",
                                        "Non riesco ad eseguire il modulo per le video lezioni \"Vorzel\"."}));
    // Masked with the expected bits, so other flags on the box do not matter.
    EXPECT_EQ(boxes.shown[0].flags & (MB_YESNOCANCEL | MB_ICONQUESTION), MB_YESNOCANCEL | MB_ICONQUESTION);
}

TEST_F(Downloads, TheLessonInstallerIsCheckedAndNeverStartedHere)
{
    Serve("download/setup.vorzel.exe", "installer");
    const fs::path installer = dir.path / "data" / "QUIL" / "Vorzel" / "setup.vorzel.exe";
    // The bad digest is tried first; the installer it fetched must be gone before the good one
    // puts it back.
    for (bool good : {false, true}) {
        program->WriteSetting("VorzelMD5", good ? Md5("installer").c_str() : Md5("altro").c_str());
        ScriptedBoxes boxes({IDYES});
        EXPECT_FALSE(program->RunVideoLessons(nullptr, nullptr, false));
        EXPECT_EQ(fs::exists(installer), good);
        // The question answered with yes and one more box, whether the check failed or the
        // installer could not be started.
        EXPECT_EQ(boxes.shown.size(), 2u);
    }
}

} // namespace
