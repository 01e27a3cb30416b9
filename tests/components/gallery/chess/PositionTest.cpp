/*
 * Sets positions from FEN text and checks what the engine then holds: the written FEN, piece sets,
 * counters, EPD operations, key and diagram. Each test gets a fresh fixture, but inside one test
 * the engine keeps its state from one SetPosition to the next, and several checks rely on that. A
 * square is a single bit, with h1 as bit 0 and a8 as bit 63. The sets us and them belong to the
 * side to move and its opponent, not to White and Black.
 */
#include "ChessTestSupport.h"
#include "clsEngineZirvane.h"

#include <gtest/gtest.h>

#include <string>

using namespace qlsChess;
using chesstest::Squares;

namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr const char* kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

class Position : public ::testing::Test {
protected:
    chesstest::CapturedLog log;
    clsEngineZirvane engine{&log, "Zirvane", chesstest::kSmallTable};
    std::string Fen() { return engine.GetFEN().c_str(); }
};

} // namespace

TEST_F(Position, ReadsAndWritesFenAsThePartsSay)
{
    // The written text differs from the input where the parser is lenient: missing ranks come out
    // as 8, S and M are written back as B and Q, and a leading 9 moves on by one square only, so
    // that king lands on b8 and reads 1k6. Counters and operations are not written.
    struct Case {
        const char* fen;
        const char* written; // GetFEN afterwards
        int side;
        const char* white;   // white's squares, or null when not checked
        const char* enPassant;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", kStart, kWhite, nullptr, ""},
        {"", kStart, kWhite, nullptr, ""},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", kBlack, nullptr, "e3"},
        {"rnbqkbnr/pppppppp/8 b", "rnbqkbnr/pppppppp/8/8/8/8/8/8 b - -", kBlack, "", ""},
        {"SMsm4/8/8/8/8/8/8/8 w - -", "BQbq4/8/8/8/8/8/8/8 w - -", kWhite, "a8 b8", ""},
        {"9k6/8/8/8/8/8/8/8 w - -", "1k6/8/8/8/8/8/8/8 w - -", kWhite, "", ""},
        {"r3k3/8/8/8/8/8/8/4K2R w Kq -", "r3k3/8/8/8/8/8/8/4K2R w Kq -", kWhite, "e1 h1", ""},
        {"4k3/8/8/8/8/8/8/4K3 w - - bm e4", "4k3/8/8/8/8/8/8/4K3 w - -", kWhite, "e1", ""},
        {"8/8/8/8/8/8/8/8 w - -", "8/8/8/8/8/8/8/8 w - -", kWhite, "", ""},
        {"4k3/8/8/2pP4/8/8/8/4K3 w - c6", "4k3/8/8/2pP4/8/8/8/4K3 w - c6", kWhite, "e1 d5", "c6"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(engine.SetPosition(c.fen)) << c.fen;
        EXPECT_EQ(Fen(), c.written) << c.fen;
        EXPECT_EQ(engine.board.side, c.side) << c.fen;
        EXPECT_EQ(engine.IsWhiteToMove(), c.side == kWhite);
        if (c.white) {
            EXPECT_EQ(engine.board.White(), Squares(c.white)) << c.fen;
        }
        EXPECT_EQ(engine.board.enPassant, Squares(c.enPassant)) << c.fen;
        EXPECT_EQ(engine.board.occupied, engine.board.us | engine.board.them);
        EXPECT_EQ(engine.board.us & engine.board.them, 0u);
    }
}

TEST_F(Position, StartPositionHoldsItsSetsAndCounts)
{
    ASSERT_TRUE(engine.SetPosition(""));
    const clsBoard& b = engine.board;
    EXPECT_EQ(b.us, 0xFFFFu);
    EXPECT_EQ(b.them, 0xFFFF000000000000u);
    // A castling right is kept as the squares of its king and rook, so full rights take six
    // squares, with each king's square shared by two rights.
    EXPECT_EQ(b.castling, Squares("a1 e1 h1 a8 e8 h8"));
    EXPECT_EQ(b.material, 0);
    for (int colour : {kWhite, kBlack}) {
        EXPECT_EQ(b.pawnCount[colour], 8);
        // The king counts here: two rooks, two knights, two bishops, queen and king make 8.
        EXPECT_EQ(b.nonPawnCount[colour], 8);
    }
    EXPECT_EQ(b.Pieces(kKing), Squares("e1 e8"));

    ASSERT_TRUE(engine.SetPosition("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
    // With Black to move, us is ranks 7 and 8: the sides change places, but the squares are not
    // turned round.
    EXPECT_EQ(engine.board.us, 0xFFFF000000000000u);
    // Material is from the side to move's view.
    ASSERT_TRUE(engine.SetPosition("4k3/8/8/8/8/8/8/3QK3 b - -"));
    // White is a queen ahead, worth 940, and Black is to move, so the sign is negative.
    EXPECT_EQ(engine.board.material, -940);
}

TEST_F(Position, KeepsEpdOperationsAndAbsentCounters)
{
    ASSERT_TRUE(engine.SetPosition("4k3/8/8/8/8/8/8/4K3 w - - 7 30"));
    EXPECT_EQ(engine.halfMoveClock, 7);
    EXPECT_EQ(engine.fullMoveNumber, 30);
    EXPECT_EQ(engine.epdOperations.Count(), 0);

    ASSERT_TRUE(engine.SetPosition("4k3/8/8/8/8/8/8/4K3 w - - bm Nf3 Nc3; c0 x ; ; noop;bm e4"));
    // The second text has no counters, so 7 and 30 stay from the position before.
    EXPECT_EQ(engine.halfMoveClock, 7);
    EXPECT_EQ(engine.fullMoveNumber, 30);
    const quilbase::clsStrings& ops = engine.epdOperations;
    // Splitting at the semicolons gives five parts. The blank one is dropped, the second bm is
    // kept beside the first, and noop has a key with an empty value.
    ASSERT_EQ(ops.Count(), 4);
    const char* expected[4][2] = {{"bm", "Nf3 Nc3"}, {"c0", "x"}, {"noop", ""}, {"bm", "e4"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(ops.KeyAt(i).c_str(), expected[i][0]);
        EXPECT_STREQ(ops.ValueAt(i).c_str(), expected[i][1]);
    }

    ASSERT_TRUE(engine.SetPosition("4k3/8/8/8/8/8/8/4K3 w - - 12 bm d4"));
    // A lone number sets the half-move clock. The move number stays at 30, and the one new
    // operation replaces the earlier list.
    EXPECT_EQ(engine.halfMoveClock, 12);
    EXPECT_EQ(engine.fullMoveNumber, 30);
    ASSERT_EQ(engine.epdOperations.Count(), 1);
    EXPECT_STREQ(engine.epdOperations.ValueAt(0).c_str(), "d4");
}

TEST_F(Position, RefusedPositionsLeaveEverythingAsItWas)
{
    // Gives the clock, move number and operations values of their own, so that a refused text that
    // overwrites even one of them shows.
    ASSERT_TRUE(engine.SetPosition(std::string(kKiwipete).append(" 3 9 id k").c_str()));
    const std::string before = Fen();
    const char* refused[] = {
        "4k3/8/8/8/8/8/8/3KK3 w - -",        // two white kings
        "3kk3/8/8/8/8/8/8/4K3 w - -",        // two black kings
        "4k3/8/8/8/8/8/8/4K3 w K -",         // a right without its rook
        "4k3/8/8/8/8/8/8/R3K3 w K -",        // the other rook
        "r6k/8/8/8/8/8/8/4K3 b q -",         // black's right without its king
        "4k3/8/8/8/8/8/8/4KR2 w K -",        // the rook beside its square
        "4k3/8/8/8/4P3/8/8/4K3 b - e4",      // off the third and sixth ranks
        "4k3/8/8/8/4P3/8/8/4K3 w - e3",      // the third rank with white to move
        "4k3/8/8/3pP3/8/8/8/4K3 b - d6",     // the sixth rank with black to move
    };
    for (const char* fen : refused) {
        EXPECT_FALSE(engine.SetPosition(fen)) << fen;
        EXPECT_EQ(Fen(), before) << fen;
        EXPECT_EQ(engine.halfMoveClock, 3);
        EXPECT_EQ(engine.fullMoveNumber, 9);
        EXPECT_EQ(engine.epdOperations.Count(), 1);
    }
    // This position has 48 legal moves, so the count shows that the board still works for move
    // generation, not just for writing the FEN.
    EXPECT_EQ(engine.Perft(1, 0), 48u);
}

// SetPosition accepts a side without a king, so move generation has to return nothing for it, even
// when it has pawns that could move. In the third case the king on e1 has five squares to go to,
// and depth 2 counts 0 because Black cannot reply.
TEST_F(Position, ASideWithoutAKingGetsNoMoves)
{
    const struct {
        const char* fen;
        uint64_t depth1;
        uint64_t depth2;
    } cases[] = {
        {"8/8/8/8/8/8/8/8 w - -", 0, 0},
        {"4k3/8/8/8/8/8/PPPP4/4X3 w - -", 0, 0},  // white's king given as an unknown letter
        {"4x3/8/8/8/8/8/8/4K3 w - -", 5, 0},      // white moves, black then has none
        {"4x3/8/8/8/8/8/8/4K3 b - -", 0, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(engine.SetPosition(c.fen)) << c.fen;
        EXPECT_EQ(engine.GenerateAll(), static_cast<int>(c.depth1)) << c.fen;
        EXPECT_EQ(engine.Perft(1, 0), c.depth1) << c.fen;
        EXPECT_EQ(engine.Perft(2, 0), c.depth2) << c.fen;
    }
}

TEST_F(Position, DiagramHasEightLinesOfEightCharacters)
{
    ASSERT_TRUE(engine.SetPosition("8/8/8/8/8/8/8/8 w - -"));
    std::string empty;
    // The line break stands between lines only: 8 times 8 characters and 7 breaks of two, 78 in
    // all.
    for (int i = 0; i < 8; ++i) empty += i ? "\r\n--------" : "--------";
    EXPECT_EQ(engine.BoardDiagram().c_str(), empty);

    ASSERT_TRUE(engine.SetPosition("4k3/8/8/8/4P3/8/8/4K3 w - -"));
    EXPECT_STREQ(engine.BoardDiagram().c_str(),
                 "----k---\r\n--------\r\n--------\r\n--------\r\n----P---\r\n--------\r\n--------\r\n----K---");
    engine.PrintPosition();
    EXPECT_EQ(log.Text(), "# ----k---\n# --------\n# --------\n# --------\n# ----P---\n# --------\n# --------\n"
                          "# ----K---\n# white [4k3/8/8/8/4P3/8/8/4K3 w - -]\n# \n");
}

TEST_F(Position, CastlingLettersNeedBothSquaresOfAPair)
{
    ASSERT_TRUE(engine.SetPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"));
    // The rook squares stay in the set, yet no letter is written without the king's square.
    // Putting e8 back revives both k and q, since a8 and h8 were not taken out.
    engine.board.castling &= ~Squares("e1 e8");
    EXPECT_EQ(Fen(), "r3k2r/8/8/8/8/8/8/R3K2R w - -");
    engine.board.castling |= Squares("e8");
    EXPECT_EQ(Fen(), "r3k2r/8/8/8/8/8/8/R3K2R w kq -");
}

TEST_F(Position, KeysTellPositionsApart)
{
    ASSERT_TRUE(engine.SetPosition(kStart));
    const uint64_t start = PositionKey(engine.board);
    clsBoard copy = engine.board;
    EXPECT_EQ(ComputeKey(copy), engine.board.key);
    ASSERT_TRUE(engine.SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"));
    EXPECT_NE(PositionKey(engine.board), start);
    ASSERT_TRUE(engine.SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq -"));
    EXPECT_NE(PositionKey(engine.board), start);
    ASSERT_TRUE(engine.SetPosition(kStart));
    EXPECT_EQ(PositionKey(engine.board), start);
}

TEST_F(Position, SquareTextsAndSetHelpers)
{
    // Bits run from h to a within a rank and then up the ranks, so e4 is bit 3 * 8 + 3 = 27.
    EXPECT_EQ(engine.ParseSquare("h1"), 1u);
    EXPECT_EQ(engine.ParseSquare("a8"), Bitboard(1) << 63);
    EXPECT_EQ(engine.ParseSquare("e4x"), Squares("e4"));
    // Text after the second character is ignored, but a text that is too short, off the board or
    // in upper case gives the empty set.
    for (const char* bad : {"", "e", "i4", "e9", "E4", "-"}) EXPECT_EQ(engine.ParseSquare(bad), 0u) << bad;
    EXPECT_STREQ(engine.SquareText(Squares("c7")).c_str(), "c7");
    EXPECT_EQ(FileOf(Squares("a5")), 0);
    EXPECT_EQ(FileOf(Squares("h2")), 7);
    EXPECT_EQ(RankOf(Squares("d8")), 7);
    EXPECT_EQ(HighestBit(Squares("a1 b8 h8")), Squares("b8"));
    EXPECT_EQ(HighestBit(0), 0u);
    EXPECT_EQ(PopCount(~Bitboard(0)), 64);
    EXPECT_EQ(PopCount8[0xB5], 5);
    EXPECT_EQ(BitLength8[1], 1);
    // The length is the place of the highest set bit counted from 1, so 128 gives 8 and 0 gives 0.
    EXPECT_EQ(BitLength8[128], 8);
    EXPECT_EQ(BitLength8[0], 0);
}
