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

TEST_F(Evaluation, EachTermScoresItsPairOfPositions)
{
    constexpr Bitboard kRank2 = 0xFF00ULL;
    constexpr Bitboard kRank7 = 0x00FF000000000000ULL;
    // One weight at 1, the others 0; the black pawn on h7 keeps the lone-king step out of the way.
    // The node's seventh-rank sets are those the node reset gives the side to move; the rook term
    // set is what the node holds unless a row fills it.
    const struct Case {
        const char* term;
        int weight;
        const char* a;
        int scoreA;
        const char* b;
        int scoreB;
        Bitboard rookTermSet = 0;
    } cases[] = {
        // King zone: Nd7 stands in the zone of e8 (+1); the pawn on f3 in the zone of e1 (-1).
        {"king zone", 10, "4k3/3N3p/8/8/8/8/8/4K3 w - -", 1, "4k3/7p/8/8/8/5p2/8/N3K3 w - -", -1},
        // Lone king: lone, on the edge, in the corner of the f1 bishop (1 + 1 + 4); with the
        // bishop on e1 the corner counts for h8 only (1 + 1).
        {"lone king", 14, "k7/8/8/8/8/8/8/3QKBR1 w - -", 6, "k7/8/8/8/8/8/8/3QBKR1 w - -", 2},
        // Passed pawns, counted by file: a2 for the mover and h7 for the other side (1 - 1); a7 and
        // h7 for the other side (0 - 2).
        {"passed pawns", 4, "4k3/7p/8/8/8/8/P7/4K3 w - -", 0, "4k3/p6p/8/8/8/8/8/4K3 w - -", -2},
        // Doubled pawns: White's e3 is doubled; it costs the mover White 1 and pays Black 1.
        {"doubled pawns", 5, "4k3/8/8/8/8/4P3/4P3/4K3 b - -", 1, "4k3/8/8/8/8/4P3/4P3/4K3 w - -", -1},
        // Centre: Nd5 counts, the queen on c4 does not (+1); the black pawn on e5 (-1).
        {"centre", 0, "4k3/7p/8/3N4/2Q5/8/8/4K3 w - -", 1, "4k3/7p/8/4p3/8/7Q/8/4K3 w - -", -1},
        // Rook term: nothing fills the node's set, so rooks anywhere count nothing...
        {"rook term", 8, "r3k2r/7p/8/8/8/8/R7/R3K2R w - -", 0, "4k3/7p/8/8/8/8/8/4K3 w - -", 0},
        // ... and a filled set counts own rooks less theirs: 3 - 2 and 0 - 2.
        {"rook term set", 8, "r3k2r/7p/8/8/8/8/R7/R3K2R w - -", 1, "r3k2r/7p/8/8/8/8/8/4K3 w - -", -2,
         ~Bitboard(0)},
        // Poor squares: their knight on b6 (+1); the own bishop on b3 is poor for a knight only.
        // The own bishop on a3 is poor (-1).
        {"poor squares", 3, "4k3/7p/1n6/8/8/1B6/8/4K3 w - -", 1, "4k3/7p/8/8/8/B7/8/4K3 w - -", -1},
        // Seventh ranks: 8 - (own rooks on rank 2 + their rooks on rank 7): a2 and b7 give 6;
        // a7 and b2 are on the other ranks and give 8.
        {"seventh ranks", 6, "4k3/1r5p/8/8/8/8/R7/4K3 w - -", 6, "4k3/R6p/8/8/8/8/1r6/4K3 w - -", 8},
        // King safety, mover White: e4 is central and no corner (-2), e8 is central and no corner
        // (+2), e7 shields e8 (-1). With g1 behind f2, g2, h2: +3 for the shield, e8 as before.
        {"king safety", 15, "3qk3/4p3/8/8/4K3/8/8/3Q4 w - -", -1, "3qk3/4p3/8/8/8/8/5PPP/3Q2K1 w - -", 4},
        // Mover Black, the second position mirrored: shield f7, g7, h7 (+3), e1 (+2), e2 (-1).
        // The first with Black to move: e8 (-2), e4 (+2), e7 shields e8 (+1).
        {"king safety black", 15, "3q2k1/5ppp/8/8/8/8/4P3/3QK3 b - -", 4, "3qk3/4p3/8/8/4K3/8/8/3Q4 b - -", 1},
        // Undeveloped: Black 4 at home with the queen there, White 3 (+1); without the black queen
        // its 4 count 6 against White's 4 (+2).
        {"undeveloped", 1, "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq -", 1,
         "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 2},
        // Undeveloped, mover Black: own 4, theirs 3 (-1); without the white queen theirs are 6 (+2).
        {"undeveloped black", 1, "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq -", -1,
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR b KQkq -", 2},
        // Back rank: e1 above h1 in bit order (+1); e1 between a1 and h1 (0).
        {"back rank", 7, "4k3/7p/8/8/8/8/8/4K2R w - -", 1, "4k3/7p/8/8/8/8/8/R3K2R w - -", 0},
        // Back rank: a1, the lowest rook, above g1 (+1); no rook on a back rank (0).
        {"back rank low rook", 7, "4k3/7p/8/8/8/8/8/R5K1 w - -", 1, "4k3/7p/8/8/8/8/R7/6K1 w - -", 0},
        // Castling rights: the own king's square (+1); their king's (-1).
        {"castling", 12, "r3k2r/7p/8/8/8/8/8/R3K2R w KQ -", 1, "r3k2r/7p/8/8/8/8/8/R3K2R w kq -", -1},
        // Bishops, at most two a side: 2 - 1 and 0 - 2.
        {"bishops", 13, "4k3/2b4p/8/8/8/8/8/2B1KBB1 w - -", 1, "2b1k3/2b4p/8/8/8/8/8/4K3 w - -", -2},
        // Pawns against pieces: 3 pawns - 2 x 1 (the king) = 1, added when ahead (material 210),
        // taken off when level.
        {"pawns against pieces", 11, "4k3/7p/8/8/8/8/PPP5/4K3 w - -", 1, "4k3/5ppp/8/8/8/8/PPP5/4K3 w - -", -1},
    };
    for (const Case& c : cases) {
        const auto score = [&](const char* fen) {
            EXPECT_TRUE(engine.SetPosition(fen)) << fen;
            std::fill(std::begin(engine.weights), std::end(engine.weights), 0);
            engine.weights[c.weight] = 1;
            engine.GenerateStage(0);
            clsSimpleNode& node = *engine.Top();
            if (engine.board.side == kWhite) {
                node.seventhRanks[0] = kRank7;
                node.seventhRanks[1] = kRank2;
            } else {
                node.seventhRanks[0] = kRank2;
                node.seventhRanks[1] = kRank7;
            }
            if (c.rookTermSet) node.rookTermSet = c.rookTermSet;
            return engine.Evaluate();
        };
        const int a = score(c.a);
        const int b = score(c.b);
        EXPECT_EQ(a, c.scoreA) << c.term;
        EXPECT_EQ(b, c.scoreB) << c.term;
        EXPECT_EQ(a - b, c.scoreA - c.scoreB) << c.term;
    }
}
