// A peer's long computation against the bramel program with RequestSeconds=1: it is stopped and
// refused, another peer's login and request wait no longer than the budget meanwhile, and the
// archive saves and loads afterwards.
#include "BramelProgram.h"
#include "ServerSupport.h"
#include "SlowFormula.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

using namespace servertest;
using Clock = std::chrono::steady_clock;
namespace oc = ortaniscommands;

namespace {

constexpr auto kRequestSeconds = std::chrono::seconds(1);
// A hang guard: far above a stopped computation and a login that waits for it on a busy
// machine, far below the computations unbounded (minutes in the sanitizer tree).
constexpr auto kGuard = std::chrono::seconds(20);
constexpr int kCells = 3000;

// Cells of column A, each referring to itself, so that no pass of the sheets ever settles.
void AddSelfReferringCells(TOrtanisArchive& archive)
{
    const int cells = archive.SqlQuery("select * from ZSYST_CELLS", "");
    for (int row = 1; row <= kCells; ++row) {
        archive.SqlNewDataRow(cells, false);
        archive.SqlSetIntFieldByName(cells, "idSheet", 1, -1);
        archive.SqlSetIntFieldByName(cells, "Row", row, -1);
        archive.SqlSetIntFieldByName(cells, "Column", 1, -1);
        archive.SqlSetTextFieldByName(cells, "Formula", ("A" + std::to_string(row) + "+1").c_str(), -1);
        archive.SqlSetTextFieldByName(cells, "Value", "0", -1);
    }
    archive.SqlClose(cells);
}

struct Answer {
    int error;
    Clock::duration took;
};

Answer Timed(const std::function<void()>& call)
{
    const auto start = Clock::now();
    const int error = ErrorOf(call);
    return {error, Clock::now() - start};
}

} // namespace

TEST(BramelBudget, AComputationPastRequestSecondsIsRefusedAndHoldsNoOtherPeer)
{
    TempDir dir;
    ScratchCredentials credentials(dir.path);
    const clsString file = dir.File("servito.qls");
    {
        TOrtanisArchive archive(nullptr);
        Fill(archive, file);
        AddSelfReferringCells(archive);
        ASSERT_TRUE(archive.Save(false));
    }
    Program program(ProgramSettings(dir, file, "RequestSeconds=1\n"), dir.File("output.txt"));
    const int port = ListeningPort(dir.File("bramel.log"));
    ASSERT_GT(port, 0);
    Client computing;
    ASSERT_GE(computing.LogIn(port), 0);
    const std::string formula = SlowFormula();
    struct Case {
        const char* what;
        std::function<void()> compute;
    };
    const Case cases[] = {
        {"ComputeSheets", [&] { computing.archive.ComputeSheets(); }},
        {"Compute", [&] { computing.archive.Compute(formula.c_str()); }},
    };
    for (const Case& c : cases) {
        const auto started = Clock::now();
        auto computed = std::async(std::launch::async, [&] { return Timed(c.compute); });
        // The other peer comes while the computation holds the archive (for the budget whole).
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto otherStarted = Clock::now();
        int count = -1;
        const Answer other = Timed([&] {
            Client client;
            if (client.LogIn(port) >= 0) count = client.archive.SqlExecuteCount("select * from T");
        });
        const Answer first = computed.get();
        EXPECT_EQ(first.error, oc::reRefused) << c.what;
        EXPECT_LT(first.took, kRequestSeconds + kGuard) << c.what;
        EXPECT_EQ(other.error, oc::reNone) << c.what;
        EXPECT_EQ(count, 3) << c.what;
        EXPECT_LT(other.took, kRequestSeconds + kGuard) << c.what;
        EXPECT_LT(otherStarted, started + first.took) << c.what << ": the other peer came after the computation";
    }
    EXPECT_TRUE(computing.archive.Save(false));
    EXPECT_EQ(computing.archive.SqlExecuteCount("select * from ZSYST_CELLS"), kCells);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(loopback::kPatienceMs), 0);
    const std::string log = ReadAll(dir.File("bramel.log"));
    // The log names each stopped request, so that whoever needs it raises the setting.
    for (const char* name : {"ComputeSheets", "Compute"}) {
        const size_t at = log.find(std::string("\t") + name + "\r\n");
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_NE(log.rfind("request stopped (RequestSeconds)\t127.0.0.1:", at), std::string::npos) << name;
    }
    TOrtanisArchive reloaded(nullptr);
    reloaded.SetArchive(file);
    reloaded.SetConnected(true);
    ASSERT_TRUE(reloaded.GetConnected());
    EXPECT_EQ(reloaded.SqlExecuteCount("select * from ZSYST_CELLS"), kCells);
    EXPECT_EQ(reloaded.SqlExecuteCount("select * from T"), 3);
}
