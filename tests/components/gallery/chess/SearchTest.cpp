/*
 * Runs the engine's search on chosen positions and checks its scores, moves, log lines and
 * reaction to a stop. Some tests call SearchPosition for a bare score; others think on the calling
 * thread and then read the best move, the root node's move list or the log. The last two start the
 * search with Resume and end it with StopThinking, and a watchdog guards the loop of quick starts
 * and stops.
 */
#include "ChessTestSupport.h"
#include "clsEngineZirvane.h"
#include "clsRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

using namespace qlsChess;

namespace {

constexpr const char* kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

class Search : public ::testing::Test {
protected:
    chesstest::CapturedLog log;
    clsEngineZirvane engine{&log, "Zirvane", 1 << 16};

    void Set(const char* fen) { ASSERT_TRUE(engine.SetPosition(fen)) << fen; }
    // One think to a fixed depth, on the calling thread.
    bool ThinkTo(int depth, bool single = true)
    {
        // Both settings stay in the engine until they are set again; a depth of 0 leaves the
        // search without a fixed limit.
        engine.fixedDepth = depth;
        engine.singleIteration = single ? 1 : 0;
        return engine.Think();
    }
    std::string Best()
    {
        int score = 0;
        return engine.BestMoveText(false, score).c_str();
    }
};

// Fails a test instead of letting it hang on a lost stop: past its limit it keeps asking the
// search to stop, so that the host's join returns and the test can report.
class StopWatchdog {
public:
    // The thread uses the other members as soon as it starts, which works because thread_ is
    // declared last and so built last. It also refers to the engine, so it must be joined before
    // the engine goes.
    StopWatchdog(clsEngineZirvane& engine, std::chrono::seconds limit)
        : thread_([this, &engine, limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (wake_.wait_for(lock, limit, [this] { return done_; })) return;
              fired_ = true;
              while (!done_) {
                  engine.RequestStopSearch();
                  wake_.wait_for(lock, std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~StopWatchdog() { Finish(); }
    bool Fired() const { return fired_; }
    // Whether it had to stop the search itself.
    bool Finish()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the mutex, so the change can't slip in between the waiter's check of done_
            // and its sleep, where the notification would be missed.
            done_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

} // namespace

// Being mated scores -10000 for the side to move. Stalemate gives -52 at depth 3, not 0, while
// depth 0 returns 0 and counts no nodes.
TEST_F(Search, MateAndStalemateAtTheNode)
{
    uint64_t nodes = 0;
    Set("k7/1Q6/1K6/8/8/8/8/8 b - -");
    EXPECT_EQ(engine.SearchPosition(3, nodes), -10000);
    Set("k7/8/1Q6/8/8/8/8/7K b - -");
    EXPECT_EQ(engine.SearchPosition(3, nodes), -52);
    EXPECT_EQ(engine.SearchPosition(0, nodes), 0);
    EXPECT_EQ(nodes, 0u);
}

// Works out separately what a one-ply search should return: play each legal move, add evaluation
// and material, put the board back and keep the largest sum.
TEST_F(Search, DepthOneScoresEvaluationPlusMaterial)
{
    Set(kKiwipete);
    engine.GenerateAll();
    engine.FilterLegal();
    const clsSimpleNode& root = *engine.Root();
    const int legal = root.count;
    int best = -15000;
    const clsBoard start = engine.board;
    for (const clsMove* m = root.begin; m != root.begin + root.count; ++m) {
        engine.Root()->pawnCacheKey = 1;
        engine.MakeMove(*m);
        best = std::max(best, engine.Evaluate() + engine.board.material);
        engine.board = start;
    }
    uint64_t nodes = 0;
    EXPECT_EQ(engine.SearchPosition(1, nodes), best);
    // One node for each legal move, 48 in this position.
    EXPECT_EQ(nodes, static_cast<uint64_t>(legal));
    EXPECT_STREQ(engine.GetFEN().c_str(), kKiwipete);
}

TEST_F(Search, TakingTheKingWinsAtOnce)
{
    // White is to move while the rook on e2 already attacks the king on e8, which no legal game
    // reaches. SetPosition takes it all the same, and the search captures the king.
    Set("4k3/8/8/8/8/8/4R3/4K3 w - -");
    EXPECT_TRUE(ThinkTo(2));
    const clsMove best = engine.BestMove();
    EXPECT_EQ(best.Captured(), kKing);
    EXPECT_EQ(best.score, 9999);
    EXPECT_TRUE(best.flags & kFlagMates);
    EXPECT_EQ(Best(), "e2e8");
}

TEST_F(Search, MatesInOneAndTwoAreFound)
{
    engine.verbose = 1;
    // The pawns on f7, g7 and h7 shut the king in, so the rook mates on a8. The logged number
    // counts moves still needed after this one, hence 0.
    Set("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -");
    EXPECT_TRUE(ThinkTo(0, false));
    EXPECT_EQ(Best(), "a1a8");
    EXPECT_NE(log.Text().find("# I'll win in 0 moves playing a1a8\n"), std::string::npos) << log.Text();
    EXPECT_TRUE(engine.BestMove().flags & kFlagMates);

    // After a1a6, taking the rook allows b6b7 mate, and a bishop move allows the rook to take on
    // a7 with mate, so one more move is needed.
    Set("kbK5/pp6/1P6/8/8/8/8/R7 w - -");
    EXPECT_TRUE(ThinkTo(0, false));
    EXPECT_EQ(Best(), "a1a6");
    EXPECT_NE(log.Text().find("# I'll win in 1 moves playing a1a6\n"), std::string::npos) << log.Text();
    EXPECT_EQ(engine.BestMove().mateDistance, 1);

    // The mated side says so.
    Set("k7/2K5/8/8/8/8/8/1R6 b - -");
    EXPECT_TRUE(ThinkTo(0, false));
    EXPECT_EQ(Best(), "a8a7");
    EXPECT_TRUE(engine.BestMove().flags & kFlagMated);
    EXPECT_NE(log.Text().find("# I'll lose in 1 moves\n"), std::string::npos) << log.Text();
}

TEST_F(Search, NoLegalMoveEndsTheThinkAtOnce)
{
    engine.verbose = 1;
    Set("k7/1Q6/1K6/8/8/8/8/8 b - -");
    EXPECT_TRUE(ThinkTo(0, false));
    Set("k7/8/1Q6/8/8/8/8/7K b - -");
    // A mated side still makes Think return true, a stalemated one false with an empty best move.
    // Neither gets as far as logging moves to analyze.
    EXPECT_FALSE(ThinkTo(0, false));
    EXPECT_EQ(Best(), "");
    EXPECT_EQ(log.Text().find("moves to analyze"), std::string::npos);
    EXPECT_EQ(log.Text().find("engine stopped"), std::string::npos);
}

TEST_F(Search, KiwipeteSearchLeavesThePositionAsItWas)
{
    Set(kKiwipete);
    EXPECT_TRUE(ThinkTo(6));
    EXPECT_FALSE(Best().empty());
    EXPECT_STREQ(engine.GetFEN().c_str(), kKiwipete);
    EXPECT_GT(engine.NodeCounter(), 1000u);
    // Every root move was searched and the list is sorted by score.
    const clsSimpleNode& root = *engine.Root();
    for (const clsMove* m = root.begin + 1; m != root.begin + root.count; ++m) EXPECT_GE(m[-1].score, m->score);
    EXPECT_EQ(root.begin[0].score, engine.BestMove().score);
}

TEST_F(Search, RandomChoicesComeFromTheSeededGenerator)
{
    Set("");
    engine.switches.Put("-random", "", true, false);
    quilbase::SharedRandom.Seed(99);
    EXPECT_TRUE(engine.Think());
    const std::string first = Best();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(engine.Root()->count, 20);
    // The generator is shared, so it is seeded again right before the second think: the same draws
    // must lead to the same move.
    quilbase::SharedRandom.Seed(99);
    EXPECT_TRUE(engine.Think());
    EXPECT_EQ(Best(), first);

    // Proportional 100 takes the best move above -940; 0 takes a move one time in a hundred,
    // else the search's own choice stays.
    engine.switches.Put("-proportional", "100", true, false);
    engine.fixedDepth = 2; // proportional alone would deepen until stopped
    EXPECT_TRUE(engine.Think());
    const clsSimpleNode& root = *engine.Root();
    EXPECT_EQ(Best(), engine.MoveText(root.begin, false).c_str());
    engine.switches.Put("-proportional", "0", true, false);
    int kept = 0;
    quilbase::SharedRandom.Seed(5);
    for (int i = 0; i < 20; ++i) {
        engine.Think();
        kept += Best() == engine.MoveText(root.begin, false).c_str();
    }
    EXPECT_GT(kept, 10);
}

TEST_F(Search, StatisticsTexts)
{
    Set(kKiwipete);
    ThinkTo(2);
    const uint64_t nodes = engine.NodeCounter();
    ASSERT_GT(nodes, 0u);
    const std::string noTime = engine.SearchStatistics(0).c_str();
    // Searching backwards from place 0 can match only at the start, so this asks whether the text
    // begins that way. With 0 ms, time and rate are left out.
    EXPECT_EQ(noTime.rfind(", TT hits: ", 0), 0u);
    EXPECT_NE(noTime.find("%, Rept.Hits: 0"), std::string::npos);
    const std::string timed = engine.SearchStatistics(10).c_str();
    // Nodes per millisecond equal thousands of nodes per second: 5000 nodes in 10 ms would read
    // 500 Knps.
    EXPECT_EQ(timed.rfind(std::to_string(10) + " ms " + std::to_string(nodes / 10) + " Knps, TT hits: ", 0), 0u);

    Set("k7/8/1Q6/8/8/8/8/7K b - -");
    ThinkTo(2);
    EXPECT_STREQ(engine.SearchStatistics(500).c_str(), "500 ms 0 Knps");
}

TEST_F(Search, StopFromTheHostKeepsThePartialBest)
{
    Set(kKiwipete);
    // Deep enough that the moves after the first take seconds: a test thread that a busy machine
    // wakes late still stops a search with moves left.
    engine.fixedDepth = 7;
    engine.singleIteration = 1;
    ASSERT_TRUE(engine.Resume());
    // Wait for the first root move's result, then stop.
    for (int i = 0; i < 6000 && engine.InfoText().IsEmpty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(engine.StopThinking());
    EXPECT_FALSE(engine.IsRunning());
    EXPECT_TRUE(engine.ThinkResult());
    EXPECT_FALSE(Best().empty());
    const clsSimpleNode& root = *engine.Root();
    int unsearched = 0;
    // A root move still at -15000 was not searched. At least one must remain, or the search had
    // ended by itself and the stop proved nothing.
    for (const clsMove* m = root.begin; m != root.begin + root.count; ++m) unsearched += m->score == -15000;
    EXPECT_GT(unsearched, 0);
    EXPECT_STREQ(engine.GetFEN().c_str(), kKiwipete);
}

TEST_F(Search, EveryStopRightAfterAStartIsSeen)
{
    // No fixed depth: a lost stop leaves the search deepening toward the maximum depth.
    Set("");
    engine.fixedDepth = 0;
    engine.singleIteration = 0;
    const std::string start = engine.GetFEN().c_str();
    // With no delay the stop can arrive before the new thread has begun to search; 200
    // microseconds give it time to get further.
    for (const auto delay : {std::chrono::microseconds(0), std::chrono::microseconds(200)}) {
        // The 30 seconds cover all the rounds of one delay, not a single round.
        StopWatchdog watchdog(engine, std::chrono::seconds(30));
        int round = 0;
        for (; round < 300 && !watchdog.Fired(); ++round) {
            ASSERT_TRUE(engine.Resume()) << "round " << round;
            if (delay.count() > 0) std::this_thread::sleep_for(delay);
            EXPECT_TRUE(engine.StopThinking()) << "round " << round;
            EXPECT_FALSE(engine.IsRunning()) << "round " << round;
        }
        EXPECT_FALSE(watchdog.Finish()) << "a stop was lost; delay " << delay.count() << " us, rounds run " << round;
        EXPECT_EQ(engine.GetFEN().c_str(), start);
    }
}
