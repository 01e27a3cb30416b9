/*
 * Checks the ways a move is turned into text and back. SAN is first made into a pattern with open
 * places, which is matched against the legal moves of the position to give a coordinate move; in
 * the other direction a move is printed in a long or a short form, alone, as a list or as a log
 * line. The last test plays coordinate texts on the board and compares the FEN that results, so it
 * shows both accepted and refused input. A position has to be set before a text is read, because
 * the same text means different moves in different positions.
 */
#include "ChessTestSupport.h"
#include "clsEngineZirvane.h"

#include <gtest/gtest.h>

#include <string>

using namespace qlsChess;
using chesstest::Squares;

namespace {

class Notation : public ::testing::Test {
protected:
    chesstest::CapturedLog log;
    clsEngineZirvane engine{&log, "Zirvane", chesstest::kSmallTable};

    void Set(const char* fen) { ASSERT_TRUE(engine.SetPosition(fen)) << fen; }
    // The flag asks for a freshly generated root list, since the position changes between calls.
    // The characters are copied into the returned string before the engine's temporary text is
    // gone.
    std::string San(const char* san) { return engine.SanToMove(san, true).c_str(); }
};

} // namespace

TEST_F(Notation, SanPatternsOfThePartsExamples)
{
    // The pattern has the layout of the long move text: piece, from file, from rank, '-' or 'x',
    // the captured piece after an 'x', then the target and a promotion. Places the SAN leaves open
    // become '?', so "Nbd2" fixes the file and "N1f3" the rank. The backslash in some patterns
    // keeps two question marks and a dash from being read as a trigraph.
    const struct {
        const char* san;
        const char* pattern;
    } cases[] = {
        {"e4", "P?\?-e4"},        {"Nf3", "N?\?-f3"},         {"Nxf3", "N??x?f3"},    {"exd5", "?e?x?d5"},
        {"Nbd2", "Nb?-d2"},      {"N1f3", "N?1-f3"},        {"Ng1f3", "Ng1-f3"},    {"e8=q", "P?\?-e8=q"},
        {"exd8=q", "Pe?x?d8=q"}, {"Kxe2", "K??x?e2"},       {"e7e8", "?e7-e8"},     {"Nf3+", "N?\?-f3"},
        {" Qh4# ", "Q?\?-h4"},    {"O-O", "Ke?-g?"},         {"O-O-O", "Ke?-c?"},    {"O-o+", "Ke?-g?"},
        {"O-O-", ""},            {"", ""},                  {"+", ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(clsEngineZirvane::SanPattern(c.san).c_str(), c.pattern) << c.san;
}

TEST_F(Notation, SanTextsBecomeCoordinateMoves)
{
    // Where several moves fit, the first legal one in list order wins. That gives a queen for
    // plain "b8", since the queen leads the promotions, and the knight from f1 for "Nd2". The
    // promotion letter is appended without '='.
    const struct {
        const char* fen;
        const char* san;
        const char* move;
    } cases[] = {
        {"", "Nf3", "g1f3"},
        {"", "e4", "e2e4"},
        {"", "Na3", "b1a3"},
        {"", "o-o", ""},
        {"", "Nf6", ""},
        {"", "e5", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O-O", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O+", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "O-O", "e8g8"},
        {"r3k3/1P6/8/8/8/8/8/4K3 w q -", "b8", "b7b8q"},
        {"r3k3/1P6/8/8/8/8/8/4K3 w q -", "b8=q", "b7b8q"},
        {"r3k3/1P6/8/8/8/8/8/4K3 w q -", "b8=n", "b7b8n"},
        {"r3k3/1P6/8/8/8/8/8/4K3 w q -", "bxa8=q", "b7a8q"},
        {"r3k3/1P6/8/8/8/8/8/4K3 w q -", "bxa8=b", "b7a8b"},  // the letter after '=' is no square
        {"r3k3/1P6/8/8/8/8/8/4K3 w q -", "b8=Q", ""},         // promotion letters are lower case
        {"4k3/8/8/8/8/8/8/1N2KN2 w - -", "Nd2", "f1d2"},      // the first in list order
        {"4k3/8/8/8/8/8/8/1N2KN2 w - -", "Nbd2", "b1d2"},
        {"4k3/4r3/8/1N6/8/8/4N3/4K3 w - -", "Nc3", "b5c3"},   // the pinned knight is passed over
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "exd6", "e5d6"},
    };
    for (const auto& c : cases) {
        Set(c.fen);
        EXPECT_EQ(San(c.san), c.move) << c.fen << " " << c.san;
    }
    // Without a refresh the root list is generated once when empty.
    Set("");
    EXPECT_STREQ(engine.SanToMove("Nc3", false).c_str(), "b1c3");
}

TEST_F(Notation, MovesTextListsTheRootMoves)
{
    Set("");
    const std::string text = engine.MovesText(true).c_str();
    // Searching backwards from position 0 can match at the start alone, so this tests the prefix.
    EXPECT_EQ(text.rfind("Ng1-h3 Ng1-f3 Nb1-c3 Nb1-a3 Ph2-h3 ", 0), 0u);
    // A move takes six characters in the long form and four in the short one, plus a space that
    // also follows the last move: 20 x 7 here and 20 x 5 below.
    EXPECT_EQ(text.size(), 20u * 7);
    EXPECT_EQ(text.back(), ' ');
    const std::string shortText = engine.MovesText(false).c_str();
    EXPECT_EQ(shortText.rfind("g1h3 g1f3 b1c3 ", 0), 0u);
    EXPECT_EQ(shortText.size(), 20u * 5);
}

TEST_F(Notation, MoveTextsInBothForms)
{
    clsMove m{};
    // One byte holds both pieces: the mover in the lower four bits, the captured piece in the
    // upper four.
    m.kind = kPawn | (kRook << 4);
    m.promotion = kQueen;
    m.from = Squares("b7");
    m.to = Squares("a8");
    EXPECT_STREQ(engine.MoveText(&m, true).c_str(), "Pb7xRa8=q");
    EXPECT_STREQ(engine.MoveText(&m, false).c_str(), "b7a8=q");
    // A promotion code without a letter is printed as '?' and does not drop the suffix.
    m.promotion = 1;
    EXPECT_STREQ(engine.MoveText(&m, false).c_str(), "b7a8=?");
    m = clsMove{};
    m.kind = kKing;
    m.flags = kFlagCastling;
    m.from = Squares("e1");
    m.to = Squares("g1");
    // Castling has no notation of its own here; it is written as the king's move.
    EXPECT_STREQ(engine.MoveText(&m, true).c_str(), "Ke1-g1");
    EXPECT_STREQ(engine.MoveText(&m, false).c_str(), "e1g1");
    // A missing move gives six dashes, as wide as a long text such as "Ng1-h3".
    EXPECT_STREQ(engine.MoveText(nullptr, true).c_str(), "------");
    m.kind = 0xFF; // codes beyond the letters read as none
    EXPECT_EQ(clsEngineZirvane::PieceLetter(m), '-');
    EXPECT_EQ(clsEngineZirvane::CapturedLetter(m), '-');
}

TEST_F(Notation, LogMoveLinesShowScoreValueAndMarks)
{
    clsMove m{};
    m.kind = kKnight;
    m.from = Squares("g1");
    m.to = Squares("f3");
    // Printed values are in units of 105: -210 becomes -2.00, and 303 / 105 = 2.886 is rounded to
    // 2.89.
    m.score = -210;
    m.orderValue = 303;
    engine.LogMoveLine(&m);
    // Setting the four flags at once fixes the order and spacing of the marks at the end of the
    // line.
    m.flags = kFlagIllegal | kFlagMated | kFlagMates | kFlagRefuted;
    engine.LogMoveLine(&m);
    engine.LogMoveLine(nullptr);
    EXPECT_EQ(log.Text(), "# Ng1-f3 a(-2.00) v(2.89)\n# Ng1-f3 a(-2.00) v(2.89) * ? # \\\n# ???\n");

    // A second engine with its own log keeps the two expected texts apart.
    chesstest::CapturedLog second;
    clsEngineZirvane other(&second, "Zirvane", chesstest::kSmallTable);
    ASSERT_TRUE(other.SetPosition("4k3/8/8/8/8/8/8/K7 w - -"));
    // Protocol 1 puts "info string" in front of a line where the first engine writes "#"; with
    // protocol 2, further down, the text does not reach the log.
    other.protocol = 1;
    other.GenerateAll();
    other.LogMoves(0);
    EXPECT_EQ(second.Text(), "info string  __moves__\ninfo string Ka1-b1 a(0.00) v(0.00)\n"
                             "info string Ka1-b2 a(0.00) v(0.00)\ninfo string Ka1-a2 a(0.00) v(0.00)\n"
                             "info string  ^^^\n");
    other.protocol = 2;
    other.Output("nothing");
    EXPECT_EQ(second.Text().find("nothing"), std::string::npos);
}

TEST_F(Notation, PlayMoveTextPlaysLegalMovesOnly)
{
    const struct {
        const char* text;
        bool played;
        const char* fen; // afterwards
    } cases[] = {
        {"e7e8q", true, "3kQ3/8/8/8/8/8/8/4K3 b - -"},
        {"e7e8=q", true, "3kQ3/8/8/8/8/8/8/4K3 b - -"},
        {"e7e8Q", true, "3kQ3/8/8/8/8/8/8/4K3 b - -"},
        {"e7e8=M", true, "3kQ3/8/8/8/8/8/8/4K3 b - -"},
        {"e7e8n", true, "3kN3/8/8/8/8/8/8/4K3 b - -"},
        {"e7e8=s", true, "3kB3/8/8/8/8/8/8/4K3 b - -"},
        {"e7e8", false, "3k4/4P3/8/8/8/8/8/4K3 w - -"},
        {"e7e8x", false, "3k4/4P3/8/8/8/8/8/4K3 w - -"},
        {"e1e3", false, "3k4/4P3/8/8/8/8/8/4K3 w - -"},
        {"e1", false, "3k4/4P3/8/8/8/8/8/4K3 w - -"},
        {"", false, "3k4/4P3/8/8/8/8/8/4K3 w - -"},
        {"e1d1", true, "3k4/4P3/8/8/8/8/8/3K4 b - -"},
    };
    for (const auto& c : cases) {
        // Set again for each row, because an accepted move changes the board. After a refused one
        // the FEN must still be this position, so a failed text may not leave a half-made move
        // behind.
        Set("3k4/4P3/8/8/8/8/8/4K3 w - -");
        EXPECT_EQ(engine.PlayMoveText(c.text), c.played) << c.text;
        EXPECT_STREQ(engine.GetFEN().c_str(), c.fen) << c.text;
    }

    // A king left in check is no move; a game goes on move after move.
    Set("4k3/4r3/8/8/8/8/4N3/4K3 w - -");
    EXPECT_FALSE(engine.PlayMoveText("e2c3"));
    Set("");
    for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1"})
        ASSERT_TRUE(engine.PlayMoveText(move)) << move;
    // Castling took White's rights and brought the rook to f1, while Black keeps both of its own.
    // The text ends after the en-passant field, without move counters.
    EXPECT_STREQ(engine.GetFEN().c_str(), "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq -");
    // Material is a balance between the sides, still level because nothing was captured.
    EXPECT_EQ(engine.board.material, 0);
    EXPECT_EQ(engine.Perft(1, 0), 29u);
}
