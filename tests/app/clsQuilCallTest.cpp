// The call bridge: the command document a request carries, the reply read back in pieces, the
// missing library, and the standard library against a loopback HTTPS server with a certificate
// the test makes and trusts.
#include "AppTestSupport.h"
#include "LoopbackHttps.h"
#include "clsMibo.h"
#include "clsQuilCall.h"
#include "clsXML.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace apptest;
using quilbase::clsXML;
namespace fs = std::filesystem;

namespace {

// Kept outside the fake library, because the bridge owns and destroys that object while the test
// still has to read what happened. It also sets what the fake will answer.
struct LibraryState {
    std::vector<std::string> names;
    std::vector<std::string> requests;
    std::vector<std::string> pieces;
    int executeResult = 0;
    int user = 5;
    // Counts the calls to CallFreeUser, so a handle given back twice shows up as 2.
    int freed = 0;
};

// Stands in for the loaded library: it records requests and hands out the scripted pieces one at a
// time. It holds only a reference to the state, which must outlive it.
class FakeLibrary : public clsQuilCallLibrary {
public:
    explicit FakeLibrary(LibraryState& state) : state_(state) {}
    int CallRegisterUser() override { return state_.user; }
    void CallFreeUser(int user) override
    {
        EXPECT_EQ(user, state_.user);
        ++state_.freed;
    }
    int CallExecute(int, const char* request, int length) override
    {
        // Copied by the given length, so a zero byte in the scrambled text cannot cut it short.
        state_.requests.emplace_back(request, static_cast<size_t>(length));
        // The queue is filled again at every request, so a test that sends several gets the same
        // reply each time and nothing is left over from the one before.
        queue_.assign(state_.pieces.begin(), state_.pieces.end());
        return state_.executeResult;
    }
    // Zero means either no piece left or a next piece that is empty. The size alone therefore
    // cannot mark the end of a reply; the result of CallPopBuffer does.
    int CallGetBufferSize(int) override { return queue_.empty() ? 0 : static_cast<int>(queue_.front().size()); }
    // Gives 1 once nothing is left and 0 after handing over a piece. It writes exactly the size
    // announced, with no closing zero, so the caller must supply room and keep the length.
    int CallPopBuffer(int, char* destination) override
    {
        if (queue_.empty()) return 1;
        queue_.front().copy(destination, queue_.front().size());
        queue_.pop_front();
        return 0;
    }

private:
    LibraryState& state_;
    std::deque<std::string> queue_;
};

struct Command {
    std::string type;
    std::string url;
    std::vector<std::pair<std::string, std::string>> fields;
    // Tells an empty fields element from one that is absent, since fields is empty in both cases.
    bool hasFields = false;
};

// Undoes what the bridge did to a request: unscrambles it with the default key, then parses it and
// reads the first command. If there is none, the blank Command returned fails the caller's
// comparisons.
Command Decode(const std::string& request)
{
    clsString text;
    text.Append(request.data(), static_cast<int>(request.size()));
    // Has to come before the parsing, as the scrambled text is not XML.
    text.Unscramble(clsQuilCallOptions::kDefaultKey);
    clsXML document(text, nullptr, nullptr);
    Command command;
    clsXML* node = document.Find("quil/commands/command");
    if (!node) return command;
    command.type = S(node->Attribute("type"));
    command.url = S(node->ChildText("url"));
    if (clsXML* fields = node->Child("fields")) {
        command.hasFields = true;
        for (int i = 0; i < fields->Children().Count(); ++i) {
            const clsXML* field = fields->Children().Item(i);
            command.fields.emplace_back(S(field->Attribute("name")), S(field->Text()));
        }
    }
    return command;
}

class Bridge : public ScratchHome {
protected:
    void SetUp() override
    {
        // Called by the bridge whenever it tries to load, so names holds one item for each
        // attempt, failed ones included. A null result plays the library that is not there.
        program.QuilCall().SetLoader([this](const clsString& name) -> std::unique_ptr<clsQuilCallLibrary> {
            state.names.push_back(S(name));
            if (missing) return nullptr;
            return std::make_unique<FakeLibrary>(state);
        });
    }

    // Declared before program, so it is destroyed after it: the bridge may still call CallFreeUser
    // on the fake while program goes away.
    LibraryState state;
    bool missing = false;
    clsMibo program;
};

TEST_F(Bridge, AnAddressWithAQueryIsPostedAsFieldsAndOneWithoutIsAGet)
{
    state.pieces = {"ok"};
    EXPECT_TRUE(program.FetchUrl("https://sito.test/dir/x.php?type=archive&dat=Mibo", ""));
    EXPECT_TRUE(program.FetchUrl("https://sito.test/dir/x.php", ""));
    // ASSERT, because both elements are read below and indexing past the end would be undefined.
    ASSERT_EQ(state.requests.size(), 2u);
    // The request travels scrambled.
    EXPECT_EQ(state.requests[0].find("<quil>"), std::string::npos);

    const Command post = Decode(state.requests[0]);
    EXPECT_EQ(post.type, "post");
    EXPECT_EQ(post.url, "https://sito.test/dir/x.php");
    EXPECT_EQ(post.fields, (std::vector<std::pair<std::string, std::string>>{{"type", "archive"}, {"dat", "Mibo"}}));

    const Command get = Decode(state.requests[1]);
    EXPECT_EQ(get.type, "get");
    EXPECT_EQ(get.url, "https://sito.test/dir/x.php");
    // A get still carries the fields element, only with nothing in it.
    EXPECT_TRUE(get.hasFields);
    EXPECT_TRUE(get.fields.empty());
    // One name for two requests: the library is loaded at the first and then kept.
    EXPECT_EQ(state.names, (std::vector<std::string>{"QuilCall.dll"}));
}

TEST_F(Bridge, ACommandTypeNamesItsMethod)
{
    // 1 and 2 have their own names; 0 and a number with no meaning such as 7 both fall back to
    // post.
    const std::pair<int, const char*> cases[] = {{1, "get"}, {2, "patch"}, {0, "post"}, {7, "post"}};
    for (const auto& [type, name] : cases) {
        clsXML document(quilbase::xkDocument, nullptr, clsString());
        quilbase::clsStrings fields;
        // Characters that XML must escape, in the name as well as in the value, to show that they
        // come back unchanged.
        fields.Put("a&b", "<1>", false, false);
        ASSERT_TRUE(clsVCLApplication::BuildCommandXml(document, "https://sito.test/p", fields, type));
        clsString text = document.ToString(clsString(), true);
        // BuildCommandXml gives a plain document, so it is scrambled here as Decode expects it.
        const Command command = Decode(S(text.Scramble(clsQuilCallOptions::kDefaultKey)));
        EXPECT_EQ(command.type, name);
        EXPECT_EQ(command.fields, (std::vector<std::pair<std::string, std::string>>{{"a&b", "<1>"}}));
    }
    clsXML document(quilbase::xkDocument, nullptr, clsString());
    // Without an address no command is built, and the caller is told by false.
    EXPECT_FALSE(clsVCLApplication::BuildCommandXml(document, "", quilbase::clsStrings(), 1));
}

TEST_F(Bridge, AReplyInPiecesIsJoinedInOrderAndReplacesTheTarget)
{
    // The empty second piece must not be taken for the end of the reply.
    state.pieces = {"prima ", "", "seconda ", "terza"};
    const clsString target = dir.File("risposta.txt");
    // Longer than the new reply, so that writing over it without cutting the file would leave a
    // tail that the comparison sees.
    WriteAll(target, "vecchio contenuto che era piu' lungo");
    EXPECT_TRUE(program.FetchUrl("https://sito.test/file.txt", target));
    EXPECT_EQ(ReadAll(target), "prima seconda terza");

    clsString reply;
    EXPECT_TRUE(program.SendRequest("https://sito.test/file.txt", reply, quilbase::clsStrings(), 1));
    EXPECT_EQ(S(reply), "prima seconda terza");
}

TEST_F(Bridge, AFailedOrEmptyReplyWritesNoFile)
{
    const clsString target = dir.File("tenuto.dat");
    WriteAll(target, "buono");
    state.pieces = {"parziale"};
    // A non-zero result is a failure even though a piece is waiting to be read.
    state.executeResult = 3;
    // Starts with old text, to show that a failed request empties the reply and does not leave the
    // caller with a stale one.
    clsString reply = "resto";
    EXPECT_FALSE(program.SendRequest("https://sito.test/a", reply, quilbase::clsStrings(), 1));
    EXPECT_EQ(S(reply), "");
    EXPECT_FALSE(program.FetchUrl("https://sito.test/a", target));
    state.executeResult = 0;
    // Now the call itself succeeds but brings nothing, which must also count as a failure and
    // leave the file alone.
    state.pieces.clear();
    EXPECT_FALSE(program.FetchUrl("https://sito.test/a", target));
    EXPECT_EQ(ReadAll(target), "buono");
}

TEST_F(Bridge, AnEmptyAddressSendsNothing)
{
    clsString reply;
    EXPECT_FALSE(program.SendRequest("", reply, quilbase::clsStrings(), 1));
    EXPECT_FALSE(program.FetchUrl("", ""));
    EXPECT_TRUE(state.requests.empty());
}

TEST_F(Bridge, AMissingLibraryIsSaidAtEveryRequestAndLoadedAgainNextTime)
{
    missing = true;
    ScriptedBoxes boxes;
    clsString reply;
    clsXML document(quilbase::xkDocument, nullptr, clsString());
    // CallService reports the missing library as 1, while the two calls below turn it into false.
    EXPECT_EQ(program.CallService(document, reply), 1);
    EXPECT_FALSE(program.SendRequest("https://sito.test/a", reply, quilbase::clsStrings(), 1));
    EXPECT_FALSE(program.FetchUrl("https://sito.test/a?b=c", ""));
    ASSERT_EQ(boxes.shown.size(), 3u);
    for (const ShownBox& box : boxes.shown) {
        EXPECT_EQ(box.text, "Non trovo QuilCall.DLL - contattare l'assistenza.");
        // The mask picks out the icon bits, so the check does not depend on the buttons in the
        // same flags.
        EXPECT_EQ(box.flags & MB_ICONMASK, MB_ICONINFORMATION);
    }
    // Three attempts for three requests: a failed load is not remembered, which is what lets the
    // next request find a library that has since appeared.
    EXPECT_EQ(state.names.size(), 3u);

    missing = false;
    state.pieces = {"x"};
    EXPECT_TRUE(program.FetchUrl("https://sito.test/a", ""));
    EXPECT_EQ(boxes.shown.size(), 3u);
}

TEST_F(Bridge, AUserHandleOfZeroIsAFailedLoad)
{
    state.user = 0;
    ScriptedBoxes boxes;
    EXPECT_FALSE(program.FetchUrl("https://sito.test/a", ""));
    EXPECT_EQ(boxes.shown.size(), 1u);
    // The loader did return a library here, yet the bridge must not consider itself loaded without
    // a user.
    EXPECT_FALSE(program.QuilCall().Loaded());
}

TEST_F(Bridge, TheUserIsFreedOnceWhenTheBridgeGoes)
{
    {
        // A bridge of its own in an inner scope, so that its destructor has run before the count
        // is read.
        clsQuilCall bridge;
        bridge.SetLoader([this](const clsString&) { return std::make_unique<FakeLibrary>(state); });
        EXPECT_TRUE(bridge.Load("QuilCall.dll"));
        // The second load finds the library already there and must not leave a second user to be
        // freed.
        EXPECT_TRUE(bridge.Load("QuilCall.dll"));
    }
    EXPECT_EQ(state.freed, 1);
}

TEST_F(Bridge, TheStartAnnouncementIsAPostOfPageAndNumberUnlessTurnedOff)
{
    clsVCLApplication shell("Mibo", "MIB", "https://sito.test");
    // The loader belongs to each application's bridge, so the one set in the fixture does not
    // serve this shell.
    shell.QuilCall().SetLoader([this](const clsString&) { return std::make_unique<FakeLibrary>(state); });
    state.pieces = {"pong"};
    shell.AnnounceStart();
    ASSERT_EQ(state.requests.size(), 1u);
    const Command ping = Decode(state.requests[0]);
    EXPECT_EQ(ping.type, "post");
    EXPECT_EQ(ping.url, "https://sito.test");
    ASSERT_EQ(ping.fields.size(), 2u);
    EXPECT_EQ(ping.fields[0], (std::pair<std::string, std::string>{"page", "ping"}));
    EXPECT_EQ(ping.fields[1].first, "rnd");
    // The number is not known beforehand, so only its form is checked: present, and made of
    // decimal digits.
    EXPECT_FALSE(ping.fields[1].second.empty());
    EXPECT_EQ(ping.fields[1].second.find_first_not_of("0123456789"), std::string::npos);

    // The setting is read at each announcement, so changing it works on the same shell without
    // building another.
    ASSERT_TRUE(shell.WriteSetting("Announce", "false"));
    shell.AnnounceStart();
    program.AnnounceStart(); // no site address
    // Still the one request from before: neither the setting turned off nor the missing address
    // sent anything.
    EXPECT_EQ(state.requests.size(), 1u);
}

// ---- the standard library over HTTPS ----

class LoopbackHttps : public HttpsSite {
protected:
    void SetUp() override
    {
        // The base class comes first, since it sets up the server that Serve then gives a page to.
        HttpsSite::SetUp();
        Serve("archivio.dat", body);
    }

    // The scheme can be changed, so that the same server and path can be asked for without
    // encryption.
    clsString Url(const char* scheme = "https") const
    {
        return clsString((std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/archivio.dat").c_str());
    }

    // 40004 bytes, more than two TLS records of 16384 can hold, so the reply has to be put
    // together from several reads. The different ending shows that the tail arrived.
    const std::string body = std::string(40000, 'a') + "fine";
};

TEST_F(LoopbackHttps, ADownloadFromATrustedServerArrivesWhole)
{
    clsMibo program;
    ASSERT_TRUE(program.WriteSetting("CAFile", (dir.path / "server.pem").c_str()));
    const clsString target = dir.File("scaricato.dat");
    ScriptedBoxes boxes;
    EXPECT_TRUE(program.FetchUrl(Url(), target));
    EXPECT_EQ(ReadAll(target), body);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LoopbackHttps, AServerWhoseCertificateIsNotTrustedIsRefused)
{
    // First a certificate that is not the server's, then no certificate named at all.
    for (const char* trusted : {"estraneo.pem", ""}) {
        SCOPED_TRACE(trusted);
        clsMibo program;
        // The temporary path lives until the end of the whole expression, so the pointer stays
        // good during the call.
        ASSERT_TRUE(program.WriteSetting("CAFile", *trusted ? (dir.path / trusted).c_str() : ""));
        const clsString target = dir.File("rifiutato.dat");
        EXPECT_FALSE(program.FetchUrl(Url(), target));
        EXPECT_FALSE(fs::exists(target.c_str()));
    }
}

TEST_F(LoopbackHttps, PlainHttpIsNeverUsed)
{
    clsMibo program;
    // The right certificate is set, so a lack of trust cannot be the reason for the refusal.
    ASSERT_TRUE(program.WriteSetting("CAFile", (dir.path / "server.pem").c_str()));
    EXPECT_FALSE(program.FetchUrl(Url("http"), ""));
}

TEST(SilentServer, AnAnnouncementGivesUpAtItsTimeOut)
{
    // Connections wait in the backlog and never get an answer.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The braces leave the port at zero, which lets the system choose a free one at bind.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // From here the system completes connections by itself. The client gets through and then waits
    // for a handshake that nobody answers, as accept is not called.
    ASSERT_EQ(::listen(listener, 4), 0);
    // Goes in as the room available for the address. The address read back holds the port the
    // system chose, which the URL below needs.
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    // Must be declared before the bridge: the loader keeps a reference to it.
    clsQuilCallOptions options;
    options.PingTimeoutSeconds = 1;
    clsQuilCall bridge;
    bridge.SetLoader([&options](const clsString& name) { return LoadStandardQuilCall(name, options); });
    ASSERT_TRUE(bridge.Load("QuilCall.dll"));
    clsXML document(quilbase::xkDocument, nullptr, clsString());
    quilbase::clsStrings fields;
    // The same field that the start announcement sends; with type 0 below it travels as a post.
    fields.Put("page", "ping", false, false);
    const std::string url = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    ASSERT_TRUE(clsVCLApplication::BuildCommandXml(document, url.c_str(), fields, 0));
    clsString reply;
    // The steady clock is not moved by changes to the system time, so the difference can be relied
    // on.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(bridge.Execute(document, reply));
    // A guard against hanging, not a measure of speed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    ::close(listener);
}

TEST(StandardLibrary, OnlyQuilCallIsKnown)
{
    EXPECT_NE(LoadStandardQuilCall("QuilCall.dll", {}), nullptr);
    EXPECT_EQ(LoadStandardQuilCall("Altro.dll", {}), nullptr);
}

} // namespace
