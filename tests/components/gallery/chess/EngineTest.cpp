/*
 * Tests the engine's settings and reports around the search rather than the search itself:
 * choosing and mutating its 16 weights, handing over the best move, options and match logging. The
 * fixture gives each test a new engine with a small table and a captured log. Random steps are
 * made repeatable by seeding the shared generator, and the running clock is masked out of the info
 * text.
 */
#include "ChessTestSupport.h"
#include "clsEngineZirvane.h"
#include "clsRandom.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace qlsChess;
using chesstest::Squares;

namespace {

class Engine : public ::testing::Test {
protected:
    chesstest::CapturedLog log;
    // The engine is declared after the log it writes to, so it is destroyed first.
    clsEngineZirvane engine{&log, "Zirvane", chesstest::kSmallTable};

    std::vector<int> Weights() { return std::vector<int>(engine.weights, engine.weights + 16); }
    // InfoText with its time field, which runs with the clock, as "T".
    std::string Info()
    {
        // The time is the number after two fields and two spaces; the rest of the text stays as it
        // is, so it can be compared exactly.
        static const std::regex time("^(\\S+ \\S+  )[0-9]+ ");
        return std::regex_replace(std::string(engine.InfoText().c_str()), time, "$1T ");
    }
};

} // namespace

TEST_F(Engine, ParameterSetsAreChosenByName)
{
    engine.SelectParameters("");
    EXPECT_STREQ(engine.parameterSetName.c_str(), "Simple5");
    EXPECT_EQ(Weights(), (std::vector<int>{7, 20, 20, 5, 5, 8, 8, 10, 10, 20, 5, 1, 5, 15, 5, 10}));
    EXPECT_STREQ(engine.ParametersText().c_str(), "7\t20\t20\t5\t5\t8\t8\t10\t10\t20\t5\t1\t5\t15\t5\t10\t");

    engine.SelectParameters("gen_28_18_1");
    EXPECT_STREQ(engine.parameterSetName.c_str(), "GEN_28_18_1");
    EXPECT_EQ(Weights(), (std::vector<int>{7, 70, 20, 5, 5, 8, 8, 15, 87, 99, 5, 1, 5, 10, 5, 10}));

    engine.SelectParameters("Nobody");
    // An unknown name is taken over, but the weights stay those of the set before, as the 99
    // shows.
    EXPECT_STREQ(engine.parameterSetName.c_str(), "Nobody");
    EXPECT_EQ(engine.weights[9], 99);

    // Without a name: the "soul" option, then the "-soul" switch.
    engine.switches.Put("-soul", "GEN_26_12_3", true, false);
    engine.SelectParameters("");
    EXPECT_STREQ(engine.parameterSetName.c_str(), "GEN_26_12_3");
    EXPECT_EQ(engine.weights[0], 33);
    // The switch is still set, so this shows that the option goes first. SetDefaultParameters
    // below passes over both.
    engine.SetOption("soul", "gen_26_12_2");
    engine.SelectParameters("");
    EXPECT_EQ(engine.weights[13], 64);
    engine.SetDefaultParameters();
    EXPECT_STREQ(engine.parameterSetName.c_str(), "Simple5");

    engine.LoadParameters("Mine=1 2  x3 4");
    EXPECT_STREQ(engine.parameterSetName.c_str(), "Mine");
    // Repeated spaces count as one separator. A field that does not start with a number, such as
    // x3, becomes 0 but keeps its place, and missing fields become 0 too.
    EXPECT_EQ(Weights(), (std::vector<int>{1, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Engine, MutationFollowsTheDrawsOfTheSeededGenerator)
{
    chesstest::CapturedLog otherLog;
    clsEngineZirvane other(&otherLog, "Other", chesstest::kSmallTable);
    other.SelectParameters("GEN_26_12_2");
    engine.SelectParameters("Simple5");
    const std::vector<int> own = Weights();
    const std::vector<int> theirs(other.weights, other.weights + 16);

    // The same draws, replayed from the same seed.
    quilbase::SharedRandom.Seed(4242);
    std::vector<int> expected = own;
    for (int i = 0; i < 16; ++i) {
        // Each weight takes one draw, and a second only when a fresh value is due. This loop must
        // draw in the same order as MutateParameters, or every later weight would differ.
        const int r = quilbase::SharedRandom.Next(100);
        if (r <= 1) expected[i] = quilbase::SharedRandom.Next(105);
        else if (r <= 9) expected[i] = (theirs[i] + expected[i]) / 2;
        else if (r <= 69) expected[i] = theirs[i];
    }
    quilbase::SharedRandom.Seed(4242);
    engine.MutateParameters(other);
    EXPECT_EQ(Weights(), expected);

    // Against equal weights only the rare fresh draws change anything.
    engine.SelectParameters("Simple5");
    other.SelectParameters("Simple5");
    quilbase::SharedRandom.Seed(7);
    int changed = 0;
    for (int round = 0; round < 50; ++round) {
        engine.MutateParameters(other);
        for (int i = 0; i < 16; ++i) changed += engine.weights[i] != other.weights[i];
        engine.SelectParameters("Simple5");
    }
    // Averaging or copying equal weights changes nothing. About 2 in 100 of the 50 * 16 = 800
    // weights get a fresh value, some 16, well under the limit.
    EXPECT_LT(changed, 50);
}

TEST_F(Engine, BestMoveIsHandedOverOnce)
{
    int score = 123;
    EXPECT_STREQ(engine.BestMoveText(true, score).c_str(), "");
    // Without a best move the caller's score is left alone.
    EXPECT_EQ(score, 123);
    EXPECT_STREQ(engine.InfoText().c_str(), "");

    clsMove m{};
    m.kind = kPawn;
    m.from = Squares("e2");
    m.to = Squares("e4");
    m.score = 105;
    ASSERT_TRUE(engine.SetBestMove(&m));
    EXPECT_STREQ(engine.BestMoveText(false, score).c_str(), "e2e4");
    EXPECT_EQ(score, 105);
    // The shown score is in hundredths of a pawn, and a pawn is worth 105: 105 * 100 / 105 = 100.
    EXPECT_EQ(Info(), "0 100  T 0 Pe2-e4");
    EXPECT_STREQ(engine.BestMoveText(true, score).c_str(), "e2e4");
    EXPECT_STREQ(engine.BestMoveText(true, score).c_str(), "");

    const struct {
        uint8_t flags;
        uint8_t distance;
        int16_t score;
        // Mate scores ignore the score field: 100000 + 3 for mating and -100000 + 2 for being
        // mated. Otherwise the division cuts toward zero, so -1 shows as 0 and -210 as -200.
        const char* shown;
    } cases[] = {{kFlagMates, 3, 9999, "0 100003  T 0 Pe2-e4"},
                 {kFlagMated, 2, -9999, "0 -99998  T 0 Pe2-e4"},
                 {0, 0, -1, "0 0  T 0 Pe2-e4"},
                 {0, 0, -210, "0 -200  T 0 Pe2-e4"}};
    for (const auto& c : cases) {
        m.flags = c.flags;
        m.mateDistance = c.distance;
        m.score = c.score;
        engine.SetBestMove(&m);
        EXPECT_EQ(Info(), c.shown);
    }
    engine.SetBestMove(nullptr);
    EXPECT_STREQ(engine.InfoText().c_str(), "");
}

TEST_F(Engine, InterfaceOperationsAndMatchLog)
{
    EXPECT_EQ(engine.PawnValue(), 105);
    EXPECT_STREQ(engine.EmptyTextA().c_str(), "");
    EXPECT_STREQ(engine.EmptyTextB().c_str(), "");
    engine.SetMaxDepth(500);
    EXPECT_EQ(engine.searchDepth, 128);
    engine.StoreFlag(3);
    EXPECT_EQ(engine.storedFlag, 3);
    EXPECT_TRUE(engine.SetOption("Hash", "16"));
    EXPECT_TRUE(engine.SetOption("hash", "32"));
    // Option names ignore case, so the second call replaces the value instead of adding an entry.
    EXPECT_EQ(engine.options.Count(), 1);
    EXPECT_STREQ(engine.options.Value("HASH").c_str(), "32");
    EXPECT_TRUE(engine.Pause());
    EXPECT_TRUE(engine.IsPaused());

    engine.protocol = 1;
    engine.Output("x");
    EXPECT_EQ(log.Text(), "info string x\n");

    chesstest::CapturedLog matchLog;
    clsMatch match;
    match.log = &matchLog;
    match.gameNumber = 12;
    clsEngineInterface::WriteMatchLog(match, 1, "moves e2e4");
    clsEngineInterface::WriteMatchLog(match, 0, "loses by FORFEIT");
    clsEngineInterface::WriteMatchLog(match, 2, "Forfeits");
    // Every line is kept in the match, but the log receives only those that mention a forfeit in
    // either case, until logAll is set. Sides 0 and 1 are written as W and B, and 2 as a dash.
    EXPECT_EQ(match.lines.Count(), 3);
    EXPECT_STREQ(match.lines.ValueAt(0).c_str(), "B\tmoves e2e4");
    EXPECT_EQ(matchLog.Text(), "#\tG12\tW\tloses by FORFEIT\n#\tG12\t-\tForfeits\n");
    match.logAll = 1;
    clsEngineInterface::WriteMatchLog(match, 0, "e7e5");
    EXPECT_NE(matchLog.Text().find("Forfeits\n#\tG12\tW\te7e5\n"), std::string::npos);
}
