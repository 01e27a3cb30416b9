/*
 * Checks the precomputed attack sets of a chess board, where a set of squares is a 64-bit number
 * with h1 as bit 0, a1 as bit 7 and a8 as bit 63. Expected sets are written as square names and
 * turned into bits by Squares. Every test calls InitAttackTables itself, so that it can run alone,
 * and the last one checks that a repeated call leaves the tables as they were.
 */
#include "AttackTables.h"
#include "ChessTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qlsChess;
using chesstest::Squares;

namespace {

// One bit in each rank, which is the h-file. Multiplying by a byte repeats that byte in all eight
// ranks, without carries.
constexpr Bitboard kEveryByte = 0x0101010101010101ULL;

// The name must hold exactly one square, since the set is turned into a single index.
int Sq(const char* name)
{
    return SquareIndex(Squares(name));
}

} // namespace

TEST(AttackTables, HoldTheExampleSets)
{
    InitAttackTables();
    struct Case {
        AttackTable table;
        const char* square;
        const char* expected;
    } cases[] = {
        {kRayN, "h1", "h2 h3 h4 h5 h6 h7 h8"},
        {kRayE, "e4", "f4 g4 h4"},
        {kRayW, "e4", "d4 c4 b4 a4"},
        {kRayS, "e4", "e3 e2 e1"},
        {kRaySE, "e4", "f3 g2 h1"},
        {kRayNE, "e4", "f5 g6 h7"},
        {kRayNW, "e4", "d5 c6 b7 a8"},
        {kRaySW, "e4", "d3 c2 b1"},
        {kKingZone, "e4", "d2 e2 f2 c3 d3 e3 f3 g3 c4 d4 e4 f4 g4 c5 d5 e5 f5 g5 d6 e6 f6"},
        {kKingZone, "h1", "h1 g1 f1 h2 g2 f2 h3 g3"},
        {kKnightSteps, "h1", "f2 g3"},
        {kKnightSteps, "a8", "b6 c7"},
        {kKnightSteps, "d4", "c2 e2 b3 f3 b5 f5 c6 e6"},
        {kKingSteps, "a8", "b7 a7 b8"},
        {kKingSteps, "e4", "d3 e3 f3 d4 f4 d5 e5 f5"},
        {kWhitePawnCaptures, "e4", "d5 f5"},
        {kWhitePawnCaptures, "a2", "b3"},
        {kWhitePawnCaptures, "c8", ""},
        {kBlackPawnCaptures, "e4", "d3 f3"},
        {kBlackPawnCaptures, "h7", "g6"},
        {kRookLines, "a1", "a2 a3 a4 a5 a6 a7 a8 b1 c1 d1 e1 f1 g1 h1"},
        {kBishopLines, "a1", "b2 c3 d4 e5 f6 g7 h8"},
        {kQueenLines, "b2", "a1 c3 d4 e5 f6 g7 h8 a3 c1 b1 b3 b4 b5 b6 b7 b8 a2 c2 d2 e2 f2 g2 h2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttackTables[c.table][Sq(c.square)], Squares(c.expected)) << c.table << " " << c.square;
    EXPECT_EQ(PawnCaptures[kBlack][Sq("e4")], Squares("d3 f3"));
    // The zone is the 5 x 5 block around the king without its four corners, 25 - 4 = 21, and it
    // includes the king's own square.
    EXPECT_EQ(PopCount(KingZone[Sq("e4")]), 21);
}

TEST(AttackTables, RaysStopAtTheEdge)
{
    InitAttackTables();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(RayN[56 + i], 0u) << "rank 8";
        EXPECT_EQ(RayS[i], 0u) << "rank 1";
        EXPECT_EQ(RayE[8 * i], 0u) << "h-file";
        EXPECT_EQ(RayW[8 * i + 7], 0u) << "a-file";
    }
    for (int q = 0; q < 64; ++q) {
        EXPECT_EQ(QueenLines[q] & (Bitboard(1) << q), 0u);
        // On an empty board a rook reaches 7 squares along its file and 7 along its rank from any
        // square.
        EXPECT_EQ(PopCount(RookLines[q]), 14);
    }
}

TEST(AttackTables, ByteTablesGiveFileMasks)
{
    InitAttackTables();
    EXPECT_EQ(FileOfHighBit[255], 0x80 * kEveryByte); // the a-file
    EXPECT_EQ(FileOfHighBit[1], kEveryByte);          // the h-file
    EXPECT_EQ(FileOfHighBit[0], 0u);
    // 144 has bits 7 and 4 set, and bits 6 and 5 between them make 0x60. With a single bit set, as
    // in 16, the result is everything below it, 0x0F; the low-bit table likewise gives everything
    // above, 0xFE for 1.
    EXPECT_EQ(BetweenHighBits[144], 0x60 * kEveryByte);
    EXPECT_EQ(BetweenHighBits[16], 0x0F * kEveryByte);
    EXPECT_EQ(BetweenLowBits[1], 0xFE * kEveryByte);
    EXPECT_EQ(BetweenLowBits[0x11], 0x0E * kEveryByte);
    EXPECT_EQ(BetweenLowBits[128], 0u);
    EXPECT_EQ(BetweenLowBits[0], 0u);
}

TEST(AttackTables, ASecondStartUpChangesNothing)
{
    InitAttackTables();
    Bitboard before[kAttackTableCount][64];
    std::memcpy(before, AttackTables, sizeof before);
    InitAttackTables();
    EXPECT_EQ(std::memcmp(before, AttackTables, sizeof before), 0);
}
