/*
 * Drives the engine's move generator through its root list and checks what lands there: order,
 * flags, order values, en-passant and castling data, and what the legality filter takes out. A
 * test sets a position, has the engine generate stage by stage or in one go, then reads the root
 * node back as copied moves or as texts. Generated moves may still leave the own king attacked
 * until FilterLegal has run, so the order generate, filter, read matters. Further tests hold the
 * values MakeMove updates against a fresh count, probe IsAttacked, fill the move buffer to its end
 * and sort the list.
 */
#include "ChessTestSupport.h"
#include "clsEngineZirvane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qlsChess;
using chesstest::Squares;

namespace {

class Moves : public ::testing::Test {
protected:
    // Declared before the engine, which is handed its address: members are built in this order and
    // destroyed in reverse, so the log outlives its user.
    chesstest::CapturedLog log;
    clsEngineZirvane engine{&log, "Zirvane", chesstest::kSmallTable};

    // The assertion returns from this helper alone; after a refused position the calling test
    // still runs on, with the failure recorded.
    void Set(const char* fen) { ASSERT_TRUE(engine.SetPosition(fen)) << fen; }
    // Returns copies, so a list taken here stays as it was when the engine generates again or a
    // test changes the board.
    std::vector<clsMove> RootList()
    {
        const clsSimpleNode& root = *engine.Root();
        return std::vector<clsMove>(root.begin, root.begin + root.count);
    }
    std::vector<std::string> RootTexts()
    {
        std::vector<std::string> texts;
        for (const clsMove& m : RootList()) texts.push_back(engine.MoveText(&m, true).c_str());
        return texts;
    }
    bool Has(const std::string& text)
    {
        for (const std::string& t : RootTexts())
            if (t == text) return true;
        return false;
    }
    // The entry just behind the counted moves has to carry kFlagIllegal. It is read at
    // begin[count], so a list needs one slot more than it has moves.
    bool SentinelAfterList()
    {
        const clsSimpleNode& root = *engine.Root();
        return (root.begin[root.count].flags & kFlagIllegal) != 0;
    }
};

} // namespace

TEST_F(Moves, StartPositionGivesItsTwentyMovesInStageOrder)
{
    Set("");
    // GenerateStage returns the length of the list so far, not the number it added: stages 0 to 3
    // find nothing here, stage 4 brings the four knight moves, and stage 5 raises the total to 20
    // with sixteen pawn moves.
    for (int stage = 0; stage <= 3; ++stage) {
        EXPECT_EQ(engine.GenerateStage(stage), 0) << stage;
        EXPECT_TRUE(SentinelAfterList());
    }
    EXPECT_EQ(engine.GenerateStage(4), 4);
    EXPECT_TRUE(SentinelAfterList());
    EXPECT_EQ(engine.GenerateStage(5), 20);
    EXPECT_TRUE(SentinelAfterList());
    // Taken before GenerateAll rebuilds the list, so that both ways of generating can be compared
    // with the same expected order.
    const std::vector<std::string> staged = RootTexts();

    EXPECT_EQ(engine.GenerateAll(), 20);
    EXPECT_TRUE(SentinelAfterList());
    const std::vector<std::string> expected = {
        "Ng1-h3", "Ng1-f3", "Nb1-c3", "Nb1-a3", "Ph2-h3", "Pg2-g3", "Pf2-f3", "Pe2-e3", "Pd2-d3", "Pc2-c3",
        "Pb2-b3", "Pa2-a3", "Ph2-h4", "Pg2-g4", "Pf2-f4", "Pe2-e4", "Pd2-d4", "Pc2-c4", "Pb2-b4", "Pa2-a4"};
    EXPECT_EQ(RootTexts(), expected);
    EXPECT_EQ(staged, expected);
    const std::vector<clsMove> list = RootList();
    for (size_t i = 0; i < list.size(); ++i) {
        // Four knight moves and eight single steps fill indices 0 to 11, so the double steps start
        // at 12.
        EXPECT_EQ(list[i].flags, i >= 12 ? kFlagDoubleStep : 0) << i;
        EXPECT_EQ(list[i].orderValue, 0);
        EXPECT_EQ(list[i].score, 0);
        EXPECT_EQ(list[i].extra, 0u);
    }
    EXPECT_EQ(engine.FilterLegal(), 20);
}

TEST_F(Moves, PromotionsComeAsQueenKnightBishopRook)
{
    // The pawn on b7 can take the rook on a8 or step to b8. With four promotions for either move
    // that makes eight pawn moves; the king's moves are left out of the comparison.
    Set("r3k3/1P6/8/8/8/8/8/4K3 w q -");
    engine.GenerateAll();
    std::vector<clsMove> pawnMoves;
    for (const clsMove& m : RootList())
        if (m.Piece() == kPawn) pawnMoves.push_back(m);
    ASSERT_EQ(pawnMoves.size(), 8u);
    const int promotions[4] = {kQueen, kKnight, kBishop, kRook};
    // The order value follows the promoted piece alone: the capture on a8 and the push to b8 share
    // the same four numbers, so the rook taken adds nothing. Generation order is not value order
    // either, as the rook with 395 comes after knight and bishop with 198.
    const int values[4] = {835, 198, 198, 395};
    for (size_t i = 0; i < 8; ++i) {
        const clsMove& m = pawnMoves[i];
        const bool capture = i < 4; // captures come in stage 0, the push in stage 5
        EXPECT_EQ(m.Captured(), capture ? kRook : kNone) << i;
        EXPECT_EQ(m.to, Squares(capture ? "a8" : "b8")) << i;
        EXPECT_EQ(m.promotion, promotions[i % 4]) << i;
        EXPECT_EQ(m.orderValue, values[i % 4]) << i;
    }
    EXPECT_EQ(RootList()[0].promotion, kQueen); // the capturing promotions open the list
}

TEST_F(Moves, EnPassantComesFromThePreviousMove)
{
    // At the root the previous move is made from the board's en-passant square.
    Set("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    EXPECT_EQ(engine.GenerateStage(0), 1);
    const clsMove m = RootList()[0];
    EXPECT_EQ(m.flags, kFlagEnPassant);
    EXPECT_EQ(m.orderValue, 105);
    EXPECT_EQ(m.Captured(), kPawn);
    EXPECT_EQ(m.from, Squares("e5"));
    EXPECT_EQ(m.to, Squares("d6"));
    // The pawn taken stands on d5 and not on the target square d6, so the move carries that square
    // separately in extra.
    EXPECT_EQ(m.extra, Squares("d5"));
    EXPECT_STREQ(engine.MoveText(&m, true).c_str(), "Pe5xPd6");

    // After a double step played on the board, from both sides of the advanced pawn.
    Set("4k3/3p4/8/2P1P3/8/8/8/4K3 b - -");
    ASSERT_TRUE(engine.PlayMoveText("d7d5"));
    EXPECT_EQ(engine.board.enPassant, Squares("d6"));
    EXPECT_EQ(engine.GenerateStage(0), 2);
    EXPECT_EQ(RootList()[0].from, Squares("c5")); // west of the advanced pawn first
    EXPECT_EQ(RootList()[1].from, Squares("e5"));
    ASSERT_TRUE(engine.PlayMoveText("c5d6"));
    // The pawn on d5 is gone although the capture landed on d6, and the en-passant square has been
    // cleared again.
    EXPECT_STREQ(engine.GetFEN().c_str(), "4k3/8/3P4/4P3/8/8/8/4K3 b - -");

    // A single step gives none.
    Set("4k3/3p4/8/4P3/8/8/8/4K3 b - -");
    ASSERT_TRUE(engine.PlayMoveText("d7d6"));
    EXPECT_EQ(engine.GenerateStage(0), 1); // e5xd6 only
    // Pawn takes pawn on d6 here too, but as a plain capture: without a double step before it the
    // en-passant flag must stay off.
    EXPECT_EQ(RootList()[0].flags, 0);
}

TEST_F(Moves, CastlingIsRefusedWhereTheRulesSay)
{
    const struct {
        const char* fen;
        bool kingSide;
        bool queenSide;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", true, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w kq -", false, false},   // the king without its right
        {"r3k2r/8/8/8/8/8/8/R3K2R w K -", true, false},
        {"4k3/4r3/8/8/8/8/8/R3K2R w KQ -", false, false},   // in check
        {"4k3/8/8/8/8/8/8/RN2K1NR w KQ -", false, false},   // squares between occupied
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ -", true, false},
        {"4kr2/8/8/8/8/8/8/R3K2R w KQ -", false, true},     // f1 attacked
        {"3rk3/8/8/8/8/8/8/R3K2R w KQ -", true, false},     // d1 attacked
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", true, true},   // black castles on rank 8
    };
    // The list is checked unfiltered, so these refusals come from the generator itself: right,
    // check, occupied squares and the square the king passes over. A knight on b1 stops the queen
    // side although the king does not cross b1.
    for (const auto& c : cases) {
        Set(c.fen);
        engine.GenerateAll();
        const bool white = engine.board.side == kWhite;
        EXPECT_EQ(Has(white ? "Ke1-g1" : "Ke8-g8"), c.kingSide) << c.fen;
        EXPECT_EQ(Has(white ? "Ke1-c1" : "Ke8-c8"), c.queenSide) << c.fen;
        EXPECT_TRUE(SentinelAfterList());
    }

    Set("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    engine.GenerateAll();
    const std::vector<clsMove> list = RootList();
    const clsMove& castle = list[list.size() - 1]; // castling comes last
    EXPECT_EQ(castle.flags, kFlagCastling);
    // For castling, extra is a set of two squares, the rook's start and its goal: a1 and d1 on the
    // queen side, h1 and f1 for the king side entry just before it.
    EXPECT_EQ(castle.extra, Squares("a1 d1"));
    EXPECT_EQ(list[list.size() - 2].extra, Squares("h1 f1"));
}

TEST_F(Moves, FilterLegalRemovesWhatLeavesTheKingAttacked)
{
    // Castling into an attacked square is generated, then filtered.
    Set("4k1r1/8/8/8/8/8/8/R3K2R w KQ -");
    engine.GenerateAll();
    EXPECT_TRUE(Has("Ke1-g1"));
    engine.FilterLegal();
    EXPECT_FALSE(Has("Ke1-g1"));
    EXPECT_TRUE(Has("Ke1-c1"));
    EXPECT_TRUE(SentinelAfterList());

    // A pinned knight keeps no move; the list keeps its order.
    Set("4k3/4r3/8/8/8/8/4N3/4K3 w - -");
    engine.GenerateAll();
    const std::vector<std::string> all = RootTexts();
    const int legal = engine.FilterLegal();
    std::vector<std::string> kept;
    // The expected list is picked from the unfiltered one to test the order as well. The six
    // knight moves open the e-file to the rook on e7 and must go; the king keeps d1, d2, f1 and
    // f2.
    for (const std::string& t : all)
        if (t[0] == 'K' && t != "Ke1-e2") kept.push_back(t);
    EXPECT_EQ(RootTexts(), kept);
    EXPECT_EQ(legal, static_cast<int>(kept.size()));

    // Stalemate and mate leave nothing.
    for (const char* fen : {"k7/8/1Q6/8/8/8/8/7K b - -", "k7/1Q6/1K6/8/8/8/8/8 b - -"}) {
        Set(fen);
        // Before the filter the king on a8 still has a7, b7 and b8, so the count above 0 shows
        // that FilterLegal empties the list, not the generator. In the mate, b7 means taking a
        // queen guarded by the king on b6.
        EXPECT_GT(engine.GenerateAll(), 0) << fen;
        EXPECT_EQ(engine.FilterLegal(), 0) << fen;
        // With no move left the closing entry has to stand in the very first slot.
        EXPECT_TRUE(SentinelAfterList());
    }
}

TEST_F(Moves, MakeMoveKeepsKeyMaterialAndCountsAsARecount)
{
    // The rows bring in castling, captures, an en-passant capture and a black pawn on b2 that
    // promotes on b1 or by taking the rook on a1, so MakeMove has to do more than shift one piece.
    const char* positions[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 b kq - 0 1",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
    };
    for (const char* fen : positions) {
        Set(fen);
        engine.GenerateAll();
        // The moves are not filtered, so the bookkeeping must also hold for those that leave the
        // own king attacked.
        for (const clsMove& m : RootList()) {
            const clsBoard before = engine.board;
            engine.MakeMove(m);
            engine.SetEnPassant(m); // as every caller does: the old square may hold a piece now
            // The copy gets its key, piece counts and material worked out from scratch, while the
            // engine's board holds what MakeMove and SetEnPassant kept up step by step. A
            // difference means that one of the updates was missed.
            clsBoard recount = engine.board;
            ComputeKey(recount);
            CountPieces(recount);
            CountMaterial(recount);
            const std::string text = engine.MoveText(&m, true).c_str();
            EXPECT_EQ(engine.board.key, recount.key) << fen << " " << text;
            EXPECT_EQ(engine.board.material, recount.material) << fen << " " << text;
            EXPECT_EQ(engine.board.occupied, engine.board.us | engine.board.them) << text;
            for (int colour : {kWhite, kBlack}) {
                EXPECT_EQ(engine.board.pawnCount[colour], recount.pawnCount[colour]) << text;
                EXPECT_EQ(engine.board.nonPawnCount[colour], recount.nonPawnCount[colour]) << text;
            }
            // Together the sets per piece kind must cover exactly the occupied squares; a captured
            // piece left in its set, or a moved one missing from it, shows here.
            Bitboard pieces = 0;
            for (int code = kPawn; code <= kKing; ++code) pieces |= engine.board.Pieces(code);
            EXPECT_EQ(pieces, engine.board.occupied) << text;
            // Castling rights are kept as squares, so a move from or to such a square has to drop
            // it: a king leaving e1 as much as a rook captured at home.
            EXPECT_EQ(engine.board.castling & (m.from | m.to), 0u) << text;
            // The next move starts from the same position again; restoring the saved copy takes
            // the place of an undo.
            engine.board = before;
        }
    }
}

TEST_F(Moves, AttackTestSeesEveryKindOfAttacker)
{
    // White is to move in these rows, so byOther asks about Black's attacks and byMover about
    // White's. The pawn rows fix the direction: a black pawn on d5 attacks e4, one on d3 does not.
    const struct {
        const char* fen;
        const char* square;
        bool byOther;
        bool byMover;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", "e4", false, false},
        {"4k3/8/8/3p4/8/8/8/4K3 w - -", "e4", true, false},   // a black pawn takes downward
        {"4k3/8/8/8/8/3p4/8/4K3 w - -", "e4", false, false},
        {"4k3/8/8/8/8/8/3P4/4K3 w - -", "e3", false, true},   // a white pawn takes upward
        {"4k3/8/5n2/8/8/8/8/4K3 w - -", "e4", true, false},
        {"4k3/8/8/8/8/8/8/b3K3 w - -", "e5", true, false},
        {"4k3/8/8/8/8/2P5/8/b3K3 w - -", "e5", false, false}, // blocked diagonal
        {"4k3/8/8/8/8/8/8/q3K3 w - -", "a8", true, false},
        {"4k3/8/8/8/8/8/8/r3K3 w - -", "d1", true, true},
        {"4k3/8/8/8/8/8/8/r2NK3 w - -", "e1", false, false},  // blocked line
        {"4k3/8/8/8/8/8/8/R3K3 w - -", "a8", false, true},
        {"8/8/8/8/8/5k2/8/4K3 w - -", "e2", true, true},      // both kings
    };
    for (const auto& c : cases) {
        Set(c.fen);
        EXPECT_EQ(engine.IsAttacked(Squares(c.square), false), c.byOther) << c.fen << " " << c.square;
        EXPECT_EQ(engine.IsAttacked(Squares(c.square), true), c.byMover) << c.fen << " " << c.square;
    }
    // An empty set of squares is attacked by nobody.
    EXPECT_FALSE(engine.IsAttacked(0, false));
}

TEST_F(Moves, TheMoveBufferIsNeverWrittenPastItsEnd)
{
    // Appending the quiet stages again and again fills the buffer; writers stop at its end.
    Set("QQQQQQQQ/QQQQQQQQ/8/8/8/8/8/k6K w - -");
    engine.GenerateAll();
    int count = 0;
    for (int i = 0; i < 400; ++i) count = engine.GenerateStage(5);
    // The list stops two entries short of the buffer size, which leaves room for the closing entry
    // read next.
    EXPECT_EQ(count, clsEngineZirvane::kMoveBufferSize - 2);
    EXPECT_TRUE(SentinelAfterList());
    EXPECT_EQ(engine.Perft(2, 0), engine.Perft(2, 0));
}

TEST_F(Moves, SortsOrderByValueAndByScore)
{
    Set("r3k3/1P6/8/8/8/8/8/4K3 w q -");
    engine.GenerateAll();
    engine.SortByValue();
    const std::vector<clsMove> byValue = RootList();
    // Comparing neighbours is enough to show a descending order, and it allows equal values:
    // capture and push with the same promotion share theirs.
    for (size_t i = 1; i < byValue.size(); ++i) EXPECT_GE(byValue[i - 1].orderValue, byValue[i].orderValue);
    EXPECT_EQ(byValue[0].orderValue, 835);

    clsSimpleNode& root = *engine.Root();
    // Scrambles the scores so that the sort has work to do: 0, 7, 3, 10, 6 and so on. The
    // remainder repeats after eleven moves, so among these thirteen the last two tie with the
    // first two.
    for (int i = 0; i < root.count; ++i) root.begin[i].score = static_cast<int16_t>(i * 7 % 11);
    engine.SortByScore();
    const std::vector<clsMove> byScore = RootList();
    for (size_t i = 1; i < byScore.size(); ++i) EXPECT_GE(byScore[i - 1].score, byScore[i].score);
}
