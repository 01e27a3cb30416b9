/*
 * Gives the archive's operations a remote form: each is overridden by a generated stub that runs
 * the base class's version when no TCP client is set, and otherwise sends the call to a server and
 * waits for the reply. All stubs go through Run, which packs the operation's code and arguments,
 * then unpacks the error code, the result and the output arguments in a fixed order. Remote calls
 * share the TCP client's one packet, so they cannot overlap. Connecting sets host and port, opens
 * the link and logs in before the archive counts as connected. A load test at the end drives the
 * same operations.
 */
#include "OrtanisClient.h"

#include "Baseutils.h"
#include "SysUtils.h"

#include <atomic>

using qsockets::clsTcpPacket;

namespace oc = ortaniscommands;
using namespace ortaniscommands;

namespace {

// Each stub below takes one __COUNTER__ value, so its distance from this base is its position in
// the operation list: the first stub gets 1, the second 2. Another use of __COUNTER__ in between
// would shift every later position.
constexpr int kCounterBase = __COUNTER__;

// The peer name of a login: any number unique within the process; the server replaces it.
int NextPeerNumber()
{
    // Atomic, so that logins from several threads draw different numbers.
    static std::atomic<int> next{1};
    return next++;
}

} // namespace

TOrtanisClient::TOrtanisClient(TComponent* owner) : TOrtanisArchive(owner)
{
    random_.Seed(0);
}

TOrtanisClient::~TOrtanisClient() = default;

// Zero means success. Any other code is thrown as a pointer to a heap object holding the code in
// decimal, so whoever catches it must delete it.
void TOrtanisClient::TestError(int code)
{
    if (code == 0) return;
    clsString text;
    text.SetInt(code);
    throw new quilbase::clsThrowString(text.c_str());
}

void TOrtanisClient::GetNotify(clsTcpPacket* /*packet*/) const {}

void TOrtanisClient::SetQuilTcpClient(TQuilTcpClient* client)
{
    if (client == tcpClient_) return;
    // Closes the old client's link while tcpClient_ still points to it. The new client is not
    // connected here; that is left to the caller.
    SetTcpConnected(false);
    tcpClient_ = client;
}

void TOrtanisClient::SetTcpConnected(bool connected)
{
    // An existing link is dropped first, so asking for true with a client set reconnects even when
    // already connected. Exceptions end here, so a caller learns of a failed connection only from
    // the state.
    try {
        if (tcpClient_) {
            tcpConnected_ = false;
            tcpClient_->SetConnected(false);
        }
        if (connected == tcpConnected_) return;
        if (tcpClient_ && connected) {
            try {
                tcpClient_->SetConnected(true);
                tcpConnected_ = true;
                Notifier()->BroadcastKind(nmReloaded);
            } catch (...) {
            }
        }
    } catch (...) {
    }
}

bool TOrtanisClient::ImpostaClient(TQuilTcpClient* client, const clsString& hostPort, const clsString& user,
                                   const clsString& password)
{
    // Done first, so that an early return or a throw from Login does not leave the archive marked
    // connected from before.
    TOrtanisArchive::SetConnected(false);
    if (!client) return GetConnected();
    const std::string text(hostPort.c_str(), static_cast<size_t>(hostPort.Length()));
    const size_t colon = text.find(':');
    // "host:8100" gives port 8100, while "host" and "host:" keep the default. The digit loop stops
    // once the value reaches 65536, so a long run of digits cannot overflow the int.
    int port = kDefaultPort;
    if (colon != std::string::npos && colon + 1 < text.size()) {
        port = 0;
        for (size_t i = colon + 1; i < text.size() && text[i] >= '0' && text[i] <= '9' && port < 65536; ++i)
            port = port * 10 + (text[i] - '0');
    }
    client->SetHost(AnsiString(text.substr(0, colon).c_str()));
    client->SetPort(port);
    // Needed when the same client is passed again: SetQuilTcpClient then returns at once, and only
    // this closes the link to the old host and port.
    if (tcpClient_) tcpClient_->SetConnected(false);
    SetQuilTcpClient(client);
    client->SetConnected(true);
    if (!client->Connected()) return GetConnected();
    clsString peer;
    peer.SetInt(NextPeerNumber());
    Login(peer, user, password);
    TOrtanisArchive::SetConnected(true);
    return GetConnected();
}

template <int Code, typename Local, typename R, typename... P, typename... Args>
R TOrtanisClient::Run(std::string_view name, Local local, oc::Signature<R, P...>, Args&... args) const
{
    // These codes run locally even when a TCP client is set.
    if constexpr (Code == 0 || Code == oc::kDebugLogCode) {
        return local();
    } else {
        if (!tcpClient_) return local();
        if constexpr (oc::IsLocalOnly(Code)) {
            throw Exception(AnsiString(("Function " + std::string(name) + " is not available in TCP mode!").c_str()));
        } else {
            clsTcpPacket& packet = *tcpClient_->Packet();
            packet.Reset();
            // The code goes first, then the arguments from left to right; the comma fold
            // guarantees that order.
            packet.Pack_int(Code);
            (oc::PackValue(packet, args), ...);
            if (!tcpClient_->SendPacket(&packet, true) || !tcpClient_->GetPacket(&packet)) {
                // The stream may be out of step with a late reply: the link goes.
                tcpClient_->SetConnected(false);
                throw Exception("no connection");
            }
            // If nothing of the reply has been read yet, a leading int and a time stamp are
            // skipped, so that the next int is the error code.
            if (packet.ReadPosition() == 0) {
                packet.UnPack_int();
                quilbase::clsDateTime stamp;
                packet.UnPack_datetime(stamp);
            }
            // Throws before anything more is unpacked, so a failed call leaves the caller's output
            // arguments as they were.
            TestError(packet.UnPack_int());
            if constexpr (std::is_void_v<R>) {
                oc::UnPackOuts<P...>(packet, args...);
            } else {
                // The result comes before the output arguments in the reply, so it must be read
                // first.
                R result{};
                oc::UnPackValue(packet, result);
                oc::UnPackOuts<P...>(packet, args...);
                return result;
            }
        }
    }
}

// Strips the parentheses from an argument list and puts a comma before it only if it is not empty:
// "(a, b)" becomes ", a, b" and "()" becomes nothing.
#define TORTANIS_CLIENT_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
// The static_assert stops the build if the operation list and the name table fall out of step,
// which would send the wrong code. The qualified call in the lambda reaches the base version
// instead of recursing into the stub, and the cast picks the right overload and supplies the
// parameter types Run needs.
#define TORTANIS_CLIENT_STUB(name, result, params, args, qualifier)                                                \
    result TOrtanisClient::name params qualifier                                                                   \
    {                                                                                                              \
        constexpr int kPosition = __COUNTER__ - kCounterBase;                                                       \
        static_assert(oc::kNames[kPosition] == #name);                                                              \
        return Run<oc::CodeOf(kPosition)>(                                                                          \
            #name, [&]() -> result { return TOrtanisArchive::name args; },                                          \
            oc::SignatureOf(static_cast<result (TOrtanisArchive::*) params qualifier>(&TOrtanisArchive::name))     \
                TORTANIS_CLIENT_ARGS args);                                                                        \
    }
TORTANIS_ARCHIVE_OPERATIONS(TORTANIS_CLIENT_STUB)
#undef TORTANIS_CLIENT_STUB
#undef TORTANIS_CLIENT_ARGS

// ---- load test ----

namespace {

constexpr int kStressTrashFolder = 6;

std::string Key(const clsString& text) { return std::string(text.c_str(), static_cast<size_t>(text.Length())); }

clsString Decimal(int value)
{
    clsString text;
    text.SetInt(value);
    return text;
}

} // namespace

void TOrtanisClient::StressProgress(int value, int max, int subValue, int subMax)
{
    if (onStress_) onStress_(this, value, max, subValue, subMax);
}

// The caller owns the list of created tables, so after a throw it still knows which ones to
// remove.
void TOrtanisClient::StressCycles(int cycles, int passes, std::vector<clsString>& created)
{
    const clsString tag = Decimal(random_.Next(1000000000));
    for (int i = 0; i < cycles; ++i) {
        const int count = (passes != 0 ? random_.Next(passes) : 0) + 1;
        const char letter = static_cast<char>('A' + random_.Next(26));
        // The cycle number keeps names distinct within a run, and the random tag makes a clash
        // with another run unlikely: letter K, draw 3, cycle 2 and tag 4711 give
        // "K3_2_DUMMY_STRESS_4711".
        const clsString name = clsString(std::string(1, letter).c_str()) + Decimal(random_.Next(count)) + "_" +
                               Decimal(i) + "_DUMMY_STRESS_" + tag;
        clsTableInfo info(nullptr, name.c_str(), "idTest,Testo,Numero", "LTD", "idTest", "Testo", clsString(), 0,
                          nullptr, kStressTrashFolder, 0, 0, 0, nullptr, clsString(), 0);
        if (CreateTable(info)) {
            // Recorded before any row is written, so that a failing insert cannot leave the table
            // forgotten.
            created.push_back(name);
            int inserted = 0;
            for (int k = 0; k < count; ++k) {
                const int draw = random_.Next(10);
                if (draw >= 8) {
                    const int handle = SqlQuery(clsString("select * from ") + name, clsString());
                    if (handle >= 0) SqlDeleteRow(handle, inserted != 0 ? random_.Next(inserted) : 0);
                    SqlClose(handle);
                } else {
                    const int u = random_.Next(count);
                    const int v = random_.Next(count);
                    const int t = k + random_.Next(count);
                    clsString x;
                    // The added 0.1 keeps the divisor from being zero: u = 3 and v = 0 give about
                    // 30.
                    x.SetDouble(u / (v + 0.1));
                    SqlExecute(clsString("insert into ") + name + "(Testo,Numero) values('" + Decimal(t) + "'," + x +
                               ")");
                    ++inserted;
                }
                StressProgress(i, cycles, k, count);
            }
        }
        // A removal with nothing created would ask for a table without a name.
        if (random_.Next(10) < 3 && !created.empty()) {
            const size_t p = static_cast<size_t>(random_.Next(static_cast<int>(created.size())));
            // Removed before it is erased from the list, so if the removal throws, the name is
            // still there for the cleanup in Stress.
            RemoveTable(created[p], false);
            created.erase(created.begin() + static_cast<std::ptrdiff_t>(p));
        }
    }
}

// Walks every row of every table listed, not just those of the test, and gives up with false at
// the first query that yields a negative handle.
bool TOrtanisClient::StressRead(int passes)
{
    for (int l = 0; l < passes; ++l) {
        clsStrings tables;
        ListTables(tables, -1, false, true);
        const int n = tables.Count();
        for (int m = 0; m < n; ++m) {
            const int handle = SqlQuery(clsString("select * from ") + *tables.GetValue(m), clsString());
            if (handle < 0) return false;
            const int rows = SqlGetRowCount(handle);
            for (int r = 0; r < rows; ++r) {
                StressProgress(l, passes, m, n);
                SqlNext(handle);
            }
            SqlClose(handle);
        }
    }
    return true;
}

bool TOrtanisClient::Stress(int cycles, int /*unused*/, int passes)
{
    // Only an archive its caller marked: the run creates and removes tables.
    if (stressArchive_.IsEmpty() || Key(stressArchive_) != Key(GetArchive())) return false;
    std::vector<clsString> created;
    // Turns a throw into false, so that one failed step does not end the cleanup.
    const auto guarded = [](auto&& step) {
        try {
            step();
            return true;
        } catch (quilbase::clsThrowString* error) {
            delete error; // the catcher owns it
        } catch (...) {
        }
        return false;
    };
    bool result = false;
    if (guarded([&] {
            StressCycles(cycles, passes, created);
            for (const clsString& name : created) RemoveTable(name, false);
            // Emptied before the read pass: if that throws, the cleanup below does not try to
            // remove the same tables again.
            created.clear();
            result = StressRead(passes);
        }))
        return result;
    // The link may be gone: every table is still tried.
    for (const clsString& name : created) guarded([&] { RemoveTable(name, false); });
    return false;
}
