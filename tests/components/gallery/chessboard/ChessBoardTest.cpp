/*
 * Drives the board control by position text, by ExecMove and by mouse events sent to its widget,
 * then checks the position, history, move list and drawn picture. The position is one text of 70
 * characters: 64 squares from a8 to h1, White in lower case and Black in upper, then the side to
 * move at 64 and, after a pawn's double step, its file at 65. The fixture's handlers write to
 * fired, so a test can check which of them ran and in what order.
 */
#include "ChessBoard.h"
#include "ChessBoardTestSupport.h"

#include <gtest/gtest.h>

using namespace quilgrafica;
using namespace chessboardtest;
using quilbase::clsString;

namespace {

const AnsiString Start = QString::fromLatin1(TChessBoard::DefaultPosition);

struct ChessBoardTest : ::testing::Test {
    TImageList pictures = MakePictures();
    TChessBoard board{nullptr};
    QWidget* widget = board.Widget();
    std::vector<std::string> fired;
    QStringList answers;

    ChessBoardTest()
    {
        board.SetPictures(&pictures);
        // Leaves the flag as it comes, so moves pass; a test that wants a refusal puts its own
        // handler here.
        board.OnValidateMove = [this](TObject*, bool&) { fired.push_back("validate"); };
        board.OnAfterMove = [this](TObject*, const AnsiString& move) { fired.push_back("after " + move.toStdString()); };
        board.OnAfterUserMove = [this](TObject*, const AnsiString& move) {
            fired.push_back("user " + move.toStdString());
        };
        board.PromotionQuestion = [this] {
            fired.push_back("asked");
            return answers.isEmpty() ? AnsiString() : answers.takeFirst();
        };
    }
    // Turns a square name into its index in the text. Counting from 0 at the top left, e4 is row 4
    // and column 4, so 4 * 8 + 4 = 36.
    char At(const char* square) const { return board.Pezzo(TChessBoardView::SquareIndex(square[0], square[1])); }
};

} // namespace

TEST_F(ChessBoardTest, ANewBoardHoldsTheStartWithOneHistoryEntryAndNoMoves)
{
    TChessBoard fresh(nullptr);
    EXPECT_EQ(fresh.GetPosition(), Start);
    EXPECT_EQ(fresh.GetSideToMove(), 'W');
    // The starting position itself is the first history entry, so the count is one more than the
    // number of moves that can be taken back.
    EXPECT_EQ(fresh.History().Count(), 1);
    EXPECT_TRUE(fresh.MoveList().isEmpty());
    EXPECT_EQ(fresh.GetMove(1), AnsiString());
}

TEST_F(ChessBoardTest, PicturesSizeTheControlAndDrawEachSquareAndPiece)
{
    EXPECT_EQ(board.Width(), 320);
    EXPECT_EQ(board.Height(), 320);
    const QImage& shown = board.BoardPicture();
    using Pair = std::pair<QColor, QColor>;
    EXPECT_EQ(Shown(shown, 0, 0), Pair(PictureColour(0), PictureColour(10)));   // a8, Black's rook
    EXPECT_EQ(Shown(shown, 40, 0), Pair(PictureColour(1), PictureColour(12)));  // b8, Black's knight
    EXPECT_EQ(Shown(shown, 0, 280), Pair(PictureColour(1), PictureColour(4)));   // a1, White's rook
    EXPECT_EQ(Shown(shown, 0, 120), Pair(PictureColour(1), PictureColour(1)));   // a5, empty

    // Turning the board moves a8 from the top left corner to the bottom right, 7 * 40 = 280 pixels
    // each way.
    board.SetBlackAtBottom(true);
    EXPECT_EQ(Shown(board.BoardPicture(), 280, 280), Pair(PictureColour(0), PictureColour(10)));
    EXPECT_EQ(Shown(board.BoardPicture(), 0, 0), Pair(PictureColour(0), PictureColour(4)));  // h1
    // What a paint shows is the board picture.
    EXPECT_EQ(widget->grab().toImage().pixelColor(300, 300), PictureColour(10));
}

TEST_F(ChessBoardTest, RePaintDrawsOnlyChangedSquaresAndSetPositionTheWholeBoard)
{
    // A picture put over a5 behind the position's back shows what each drawing redraws.
    board.DisegnaPezzo(13, 0, 120, false);
    board.RePaint();
    // The position has a5 empty before and after, so RePaint skips the square and the foreign
    // picture stays. SetPosition draws it again even though the text is the same.
    EXPECT_EQ(Shown(board.BoardPicture(), 0, 120).second, PictureColour(13));
    board.SetPosition(Start);
    EXPECT_EQ(Shown(board.BoardPicture(), 0, 120).second, PictureColour(1));
}

TEST_F(ChessBoardTest, FenTextsGiveTheBoardAndTheSideToMove)
{
    ASSERT_TRUE(board.SetPositionFromFEN("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
    const std::string position = board.GetPosition().toStdString();
    EXPECT_EQ(position.substr(0, 16), "RNBQKBNRPPPPPPPP");
    EXPECT_EQ(position[36], 'p');
    EXPECT_EQ(position[52], '-');
    // The e3 field of the FEN leaves no trace here: the side to move is followed by five plus
    // signs, whereas a double step made with ExecMove puts its file at 65.
    EXPECT_EQ(position.substr(64), "B+++++");

    struct Case {
        const char* fen;
        int index;
        char letter;
    };
    // Incomplete texts are accepted. A missing side means White, and a slash goes on to the next
    // row, so the p of 3/p lands at index 8. Nine pawns in the first row spill over to index 8 as
    // well.
    for (const Case& c : {Case{"", 64, 'W'}, Case{"", 0, '-'}, Case{"8/8/8/8/8/8/8/K7", 64, 'W'},
                          Case{"3/p", 8, 'P'}, Case{"ppppppppp/8", 8, 'P'}, Case{"k w", 64, 'W'}}) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(board.SetPositionFromFEN(c.fen));
        EXPECT_EQ(board.Pezzo(c.index), c.letter);
        EXPECT_EQ(board.GetPosition().size(), 70);
    }
    board.SetPosition(Start);
    // The same overflow in the last row has nowhere to go: seven full rows and nine pieces need 65
    // squares, so the text is refused and the old position stays.
    EXPECT_FALSE(board.SetPositionFromFEN("8/8/8/8/8/8/8/RNBQKBNRR w"));
    EXPECT_EQ(board.GetPosition(), Start);
}

TEST_F(ChessBoardTest, AMoveIsValidatedCarriedOutAndRecorded)
{
    ASSERT_TRUE(board.ExecMove("e2e4"));
    EXPECT_EQ(board.Pezzo(36), 'p');
    EXPECT_EQ(board.Pezzo(52), '-');
    EXPECT_EQ(board.Pezzo(64), 'B');
    EXPECT_EQ(board.Pezzo(65), 'e');
    EXPECT_EQ(board.History().Count(), 2);
    EXPECT_EQ(board.MoveList(), QStringList{"e2e4"});
    EXPECT_EQ(board.GetMove(1), "e2e4");
    EXPECT_EQ(board.GetMove(2), AnsiString());
    // Validation comes before the move is reported, and the user handler stays silent because the
    // move did not come from the mouse.
    EXPECT_EQ(fired, (std::vector<std::string>{"validate", "after e2e4"}));
    // The drawing follows the text.
    EXPECT_EQ(Shown(board.BoardPicture(), 160, 160).second, PictureColour(7));
    EXPECT_EQ(Shown(board.BoardPicture(), 160, 240).second, PictureColour(0));
}

TEST_F(ChessBoardTest, ARefusedMoveChangesNothingAndEmptiesLastMove)
{
    board.OnValidateMove = [](TObject*, bool& legal) { legal = false; };
    EXPECT_FALSE(board.ExecMove("e2e4"));
    EXPECT_EQ(board.GetPosition(), Start);
    EXPECT_EQ(board.History().Count(), 1);
    EXPECT_TRUE(board.MoveList().isEmpty());
    EXPECT_EQ(board.GetLastMove(), AnsiString());
    EXPECT_TRUE(fired.empty());
}

TEST_F(ChessBoardTest, MovesOffTheBoardAreRefusedBeforeAnythingChanges)
{
    for (const char* move : {"i9a1", "e2", "", "a0a1", "h1i1"}) {
        SCOPED_TRACE(move);
        EXPECT_FALSE(board.ExecMove(move));
        EXPECT_EQ(board.GetPosition(), Start);
    }
    EXPECT_TRUE(fired.empty());
    // Index 70 is the first one past the text and -1 the one before it; both writes are ignored.
    board.ImpostaPezzo(70, 'x');
    board.ImpostaPezzo(-1, 'x');
    EXPECT_EQ(board.GetPosition(), Start);
}

TEST_F(ChessBoardTest, CastlingMovesTheRookAndEnPassantRemovesThePawn)
{
    board.SetPosition(Board({{"e1", 'k'}, {"h1", 'r'}, {"a1", 'r'}}));
    ASSERT_TRUE(board.ExecMove("e1g1"));
    EXPECT_EQ(At("f1"), 'r');
    EXPECT_EQ(At("h1"), '-');
    board.SetPosition(Board({{"e1", 'k'}, {"a1", 'r'}}));
    ASSERT_TRUE(board.ExecMove("e1c1"));
    EXPECT_EQ(At("d1"), 'r');
    EXPECT_EQ(At("a1"), '-');
    EXPECT_EQ(At("c1"), 'k');

    // A pawn that goes diagonally to an empty square takes the pawn beside its starting square:
    // e5d6 clears d5, though no double step was played before it.
    board.SetPosition(Board({{"e5", 'p'}, {"d5", 'P'}}));
    ASSERT_TRUE(board.ExecMove("e5d6"));
    EXPECT_EQ(At("d6"), 'p');
    EXPECT_EQ(At("d5"), '-');
    EXPECT_EQ(board.Pezzo(65), '-');
}

TEST_F(ChessBoardTest, PromotionTakesTheLetterOfTheMoveOrAsks)
{
    struct Case {
        const char* move;
        char pawn;
        const char* answer;
        char expected;
        bool asked;
    };
    // The new piece takes the pawn's colour, so Black's comes out in upper case. The answer t
    // gives a rook, a gives a bishop and cavallo a knight; an empty answer or a question mark
    // gives a queen.
    for (const Case& c : {Case{"e7e8q", 'p', nullptr, 'q', false}, Case{"e7e8", 'p', "t", 'r', true},
                          Case{"e7e8", 'p', "R", 'r', true}, Case{"d2d1", 'P', "a", 'B', true},
                          Case{"d2d1", 'P', "cavallo", 'N', true}, Case{"e7e8", 'p', "", 'q', true},
                          Case{"e7e8", 'p', "?", 'q', true}}) {
        SCOPED_TRACE(std::string(c.move) + " " + (c.answer ? c.answer : "-"));
        const std::string from(c.move, 2);
        board.SetPosition(Board({{from, c.pawn}}, c.pawn == 'p' ? 'W' : 'B'));
        fired.clear();
        answers = c.answer ? QStringList{c.answer} : QStringList{};
        ASSERT_TRUE(board.ExecMove(c.move));
        EXPECT_EQ(board.Pezzo(TChessBoardView::SquareIndex(c.move[2], c.move[3])), c.expected);
        // A letter in the move itself makes the question unnecessary; without one it is asked
        // exactly once.
        EXPECT_EQ(std::count(fired.begin(), fired.end(), "asked"), c.asked ? 1 : 0);
    }
}

TEST_F(ChessBoardTest, MoveBackAndResetGameRestoreTheHistory)
{
    board.ExecMove("e2e4");
    const AnsiString afterFirst = board.GetPosition();
    board.ExecMove("e7e5");
    board.MoveBack(1);
    EXPECT_EQ(board.GetPosition(), afterFirst);
    // Three entries have become two: the position after the move taken back is dropped.
    EXPECT_EQ(board.History().Count(), 2);
    EXPECT_EQ(board.MoveList().size(), 2);  // the move list keeps what was played
    board.MoveBack(5);
    EXPECT_EQ(board.GetPosition(), Start);
    EXPECT_EQ(board.History().Count(), 1);
    board.SetPosition(Board({}));
    board.MoveBack(1);  // nothing to take back: nothing happens
    EXPECT_EQ(board.GetPosition(), Board({}));

    int restarted = 0;
    board.OnGameRestarted = [&](TObject*) { ++restarted; };
    board.SetStartingPosition(Board({{"e2", 'p'}}));
    board.ResetGame();
    EXPECT_EQ(restarted, 1);
    EXPECT_EQ(board.GetPosition(), Board({{"e2", 'p'}}));
    EXPECT_EQ(board.History().Count(), 1);
    EXPECT_TRUE(board.MoveList().isEmpty());
    board.ExecMove("e2e4");
    board.MoveBack(1);
    // Taking back leads to the position that the reset installed, not to the default start.
    EXPECT_EQ(board.GetPosition(), Board({{"e2", 'p'}}));
}

TEST_F(ChessBoardTest, SideToMoveAcceptsOnlyWhiteOrBlack)
{
    board.SetSideToMove('B');
    EXPECT_EQ(board.GetSideToMove(), 'B');
    board.SetSideToMove('x');
    EXPECT_EQ(board.GetSideToMove(), 'B');
    board.SwapSideToMove();
    EXPECT_EQ(board.GetSideToMove(), 'W');
}

TEST_F(ChessBoardTest, DraggingAPieceMakesTheMoveAndTellsTheUserMoveHandler)
{
    Drag(widget, Centre("e2"), Centre("e4"));
    EXPECT_EQ(At("e4"), 'p');
    EXPECT_EQ(At("e2"), '-');
    // A drag runs the same handlers as ExecMove and then adds the user handler, last of the three.
    EXPECT_EQ(fired, (std::vector<std::string>{"validate", "after e2e4", "user e2e4"}));
    // The dragged image is gone: the board shows the squares and pieces of the position.
    EXPECT_EQ(Shown(board.BoardPicture(), 160, 200), std::make_pair(PictureColour(1), PictureColour(1)));
    EXPECT_EQ(Shown(board.BoardPicture(), 160, 160).second, PictureColour(7));
    EXPECT_EQ(Shown(board.BoardPicture(), 160, 240), std::make_pair(PictureColour(0), PictureColour(0)));
}

TEST_F(ChessBoardTest, WhileDraggingThePieceFollowsThePointerAndItsSquareShowsEmpty)
{
    Send(widget, QEvent::MouseButtonPress, Centre("e2"), Qt::LeftButton);
    // This point lies over c5, which the pawn on e2 could not reach: the piece follows the pointer
    // without any check of the move.
    Send(widget, QEvent::MouseMove, {100, 150}, Qt::LeftButton);
    EXPECT_EQ(board.BoardPicture().pixelColor(100, 150), PictureColour(7));
    EXPECT_EQ(Shown(board.BoardPicture(), 160, 240).second, PictureColour(0));
    Send(widget, QEvent::MouseMove, {20, 150}, Qt::LeftButton);
    EXPECT_EQ(board.BoardPicture().pixelColor(100, 150), PictureColour(1));  // restored
    // A release off the board puts the piece back.
    Send(widget, QEvent::MouseButtonRelease, {400, 150}, Qt::NoButton);
    EXPECT_EQ(board.GetPosition(), Start);
    EXPECT_EQ(board.BoardPicture().pixelColor(20, 150), PictureColour(1));
    EXPECT_TRUE(fired.empty());
}

TEST_F(ChessBoardTest, ADropOnItsOwnSquareOrAPressOnTheWrongSideChangesNothing)
{
    Drag(widget, Centre("e2"), Centre("e2"));
    EXPECT_EQ(board.GetPosition(), Start);
    EXPECT_TRUE(board.MoveList().isEmpty());
    // No move is made, yet the starting square is left as the last move, unlike a move refused by
    // validation, which empties it.
    EXPECT_EQ(board.GetLastMove(), "e2");
    // Black's pawn cannot be picked up while White is to move, so the drop does not get as far as
    // validation.
    Drag(widget, Centre("e7"), Centre("e5"));
    EXPECT_EQ(board.GetPosition(), Start);
    EXPECT_TRUE(fired.empty());
    // A press on an empty square right after a release has no piece to take.
    Send(widget, QEvent::MouseButtonPress, Centre("e2"), Qt::LeftButton);
    Send(widget, QEvent::MouseButtonRelease, Centre("e2"), Qt::NoButton);
    // If the pawn from e2 were still remembered after its release, this drag could move it; the
    // position must stay as it was.
    Send(widget, QEvent::MouseButtonPress, Centre("e4"), Qt::LeftButton);
    Send(widget, QEvent::MouseButtonRelease, Centre("e5"), Qt::NoButton);
    EXPECT_EQ(board.GetPosition(), Start);
}

TEST_F(ChessBoardTest, HoveringShowsWhetherThePieceMayMove)
{
    Send(widget, QEvent::MouseMove, Centre("e2"), Qt::NoButton);
    // The hand is for a piece of the side to move; a piece of the other side and an empty square
    // both give the refusing cursor.
    EXPECT_EQ(widget->cursor().shape(), CursorShape(crHandPoint));
    Send(widget, QEvent::MouseMove, Centre("e7"), Qt::NoButton);
    EXPECT_EQ(widget->cursor().shape(), CursorShape(crNo));
    Send(widget, QEvent::MouseMove, Centre("e4"), Qt::NoButton);
    EXPECT_EQ(widget->cursor().shape(), CursorShape(crNo));
}
