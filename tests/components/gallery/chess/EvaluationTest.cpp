#include "ChessTestSupport.h"
#include "clsEngineZirvane.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qlsChess;

namespace {

class Evaluation : public ::testing::Test {
protected:
    chesstest::CapturedLog log;
    clsEngineZirvane engine{&log, "Zirvane", chesstest::kSmallTable};

    // The evaluation from the side to move's view, with only the given weight set.
    int Only(const char* fen, int weight, int value = 1)
    {
        EXPECT_TRUE(engine.SetPosition(fen)) << fen;
        std::fill(std::begin(engine.weights), std::end(engine.weights), 0);
        engine.weights[weight] = value;
        engine.GenerateStage(0); // a fresh node: its pawn cache is empty
        return engine.Evaluate();
    }
};

} // namespace

TEST_F(Evaluation, DrawnEndingsScoreTheDrawValue)
{
    const struct {
        const char* fen;
        bool drawn;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", true},
        {"4k3/8/8/8/8/8/8/3NK3 w - -", true},
        {"4k3/8/8/8/8/8/8/3BK3 w - -", true},
        {"4k3/8/8/8/8/8/8/3RK3 w - -", false},
        {"4k3/8/8/8/8/8/8/2NNK3 w - -", true},
        {"4k3/8/8/8/8/4B3/8/2B1K3 w - -", true},  // both on dark squares (c1, e3)
        {"4k3/8/8/8/8/8/8/2B1KB2 w - -", false},  // one light, one dark
        {"4k3/8/8/8/8/8/8/2NBK3 w - -", false},
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", false},   // a pawn is never a draw here
        {"4k3/8/8/8/8/8/8/3NK3 b - -", false},    // the mover is the lone king
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(engine.SetPosition(c.fen)) << c.fen;
        engine.SetDefaultParameters();
        engine.GenerateStage(0);
        EXPECT_EQ(engine.Evaluate() == -52, c.drawn) << c.fen;
    }
}

TEST_F(Evaluation, LoneKingIsDrivenToItsCorner)
{
    // w14 counts: once for the lone king, once on the edge, 4 times in the bishop's corner.
    EXPECT_EQ(Only("k7/8/8/8/8/8/8/3QKBR1 w - -", 14), 1 + 1 + 4);
    EXPECT_EQ(Only("k7/8/8/8/8/8/8/3QBKR1 w - -", 14), 1 + 1);
    EXPECT_EQ(Only("7k/8/8/8/8/8/8/3QBKR1 w - -", 14), 1 + 1 + 4);
    EXPECT_EQ(Only("4k3/8/8/8/8/8/8/3QBKR1 w - -", 14), 1); // e8 is no edge square of the list
    EXPECT_EQ(Only("8/8/8/3k4/8/3K4/8/3QBR2 w - -", 14), 1 + 1); // own king near the lone one
}

TEST_F(Evaluation, PassedAndDoubledPawns)
{
    // Passed pawns count by file, for the mover, with w4.
    EXPECT_EQ(Only("4k3/8/8/3pP3/8/8/8/4K3 w - -", 4), 0);
    EXPECT_EQ(Only("4k3/8/8/4P3/3p4/8/8/4K3 w - -", 4), 0); // both pass
    EXPECT_EQ(Only("4k3/8/8/4P3/8/8/3p4/4K3 w - -", 4), 0);
    EXPECT_EQ(Only("4k3/3p4/8/4P3/8/8/8/4K3 w - -", 4), 0);  // e5 guards d7's path
    EXPECT_EQ(Only("4k3/3p4/8/8/8/8/8/4K3 w - -", 4), -1);
    EXPECT_EQ(Only("4k3/3p4/8/8/8/8/8/4K3 b - -", 4), 1);
    EXPECT_EQ(Only("4k3/8/8/8/8/8/P7/4K3 w - -", 4), 1);
    // Doubled: the upper pawn of e2 and e3 counts, with w5.
    EXPECT_EQ(Only("4k3/8/8/8/8/4P3/4P3/4K3 w - -", 5), -1);
    EXPECT_EQ(Only("4k3/8/8/8/8/4P3/4P3/4K3 b - -", 5), 1);
    EXPECT_EQ(Only("4k3/8/8/8/8/4P3/3P4/4K3 w - -", 5), 0);
}

TEST_F(Evaluation, PawnCacheGivesTheFreshValue)
{
    ASSERT_TRUE(engine.SetPosition("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"));
    engine.GenerateAll();
    clsSimpleNode& root = *engine.Root();
    const clsBoard start = engine.board;
    for (const clsMove* m = root.begin; m != root.begin + root.count; ++m) {
        engine.MakeMove(*m);
        const int cached = engine.Evaluate();
        root.pawnCacheKey = 1;
        EXPECT_EQ(engine.Evaluate(), cached) << engine.MoveText(m, true).c_str();
        engine.board = start;
    }
}

TEST_F(Evaluation, KingSafetyAndDevelopmentNeedMaterial)
{
    // No queen and fewer than six pieces: neither term counts.
    EXPECT_EQ(Only("4k3/4p3/8/8/4K3/8/8/RN6 w - -", 15), 0);
    EXPECT_EQ(Only("4k3/4p3/8/8/8/8/8/RNB1KBN1 w - -", 1), 0);
    // With queens: the king in the centre costs, the shield pays.
    EXPECT_EQ(Only("3qk3/4p3/8/8/4K3/8/8/3Q4 w - -", 15), -1);
    EXPECT_EQ(Only("3qk3/4p3/8/8/8/8/5PPP/3Q2K1 w - -", 15), 4);
    // Two pieces at home with the queen at home count double.
    EXPECT_EQ(Only("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1), 0);
    EXPECT_EQ(Only("rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq -", 1), 1);
}
