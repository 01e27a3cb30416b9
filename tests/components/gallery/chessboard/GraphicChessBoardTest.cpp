/*
 * Plays moves on a chess board through Move, SetSquare and simulated drags, then reads back the
 * position string, the two lists and the drawn pixels. The string holds the squares from a8 to h1,
 * small letters for White and capitals for Black, then the side to move at 64, the file of a
 * two-square pawn step at 65 and the castling rights from 66. Special cases start from Board(),
 * other tests from the starting position. The fixture's handlers write to fired, so the order of
 * events can be checked too.
 */
#include "ChessBoardTestSupport.h"
#include "GraphicChessBoard.h"

#include <gtest/gtest.h>

using namespace quilgrafica;
using namespace chessboardtest;

namespace {

const AnsiString Start = QString::fromLatin1(TChessBoardView::DefaultPosition);

// Counts the beeps instead of sounding them.
class QuietBoard : public TGraphicChessBoard {
public:
    using TGraphicChessBoard::TGraphicChessBoard;
    int beeps = 0;

protected:
    void Beep() override { ++beeps; }
};

// Members are destroyed in reverse order, so pictures, whose address the board is given, must stay
// declared before board, and widget after the board it comes from.
struct GraphicChessBoardTest : ::testing::Test {
    TImageList pictures = MakePictures();
    QuietBoard board{nullptr};
    QWidget* widget = board.Widget();
    std::vector<std::string> fired;

    GraphicChessBoardTest()
    {
        board.SetPictures(&pictures);
        // The handler leaves its bool alone and the move stands; a test that wants a refusal
        // replaces the handler and sets it to false.
        board.OnValidateMove = [this](TObject*, bool&) { fired.push_back("validate"); };
        board.AfterMove = [this](TObject*) {
            fired.push_back("after " + std::to_string(board.PositionList().size()));
        };
    }
    char At(const char* square) const
    {
        return board.GetPosition()[TChessBoardView::SquareIndex(square[0], square[1])].toLatin1();
    }
    // Four characters stand for the rooks on h1, a1, h8 and a8 in that order, '+' while the right
    // to castle remains and '-' once it is lost.
    std::string Rights() const { return board.GetPosition().mid(66).toStdString(); }
};

} // namespace

TEST_F(GraphicChessBoardTest, AMoveUpdatesBothListsAfterTheHandlers)
{
    EXPECT_TRUE(board.PositionList().isEmpty());
    EXPECT_TRUE(board.MoveList().isEmpty());
    ASSERT_TRUE(board.Move("e2e4"));
    EXPECT_EQ(At("e4"), 'p');
    EXPECT_EQ(At("e2"), '-');
    EXPECT_EQ(board.GetPosition()[65], 'e');
    EXPECT_EQ(board.GetSideToMove(), 'B');
    EXPECT_EQ(board.PositionList(), QStringList{board.GetPosition()});
    EXPECT_EQ(board.MoveList(), QStringList{"e2e4"});
    // AfterMove comes before the position is recorded.
    EXPECT_EQ(fired, (std::vector<std::string>{"validate", "after 0"}));
    EXPECT_EQ(Shown(board.BoardPicture(), 160, 160).second, PictureColour(7));

    // A move onto its own square is refused without touching LastMove, unlike a refusal by the
    // handler, which empties it.
    board.SetLastMove("kept");
    EXPECT_FALSE(board.Move("e2e2"));
    EXPECT_EQ(board.GetLastMove(), "kept");
    for (const char* move : {"i9a1", "e4", "a0a1"}) EXPECT_FALSE(board.Move(move)) << move;
    EXPECT_EQ(board.MoveList().size(), 1);
}

TEST_F(GraphicChessBoardTest, ARefusedMoveChangesNothingAndEmptiesLastMove)
{
    board.OnValidateMove = [](TObject*, bool& legal) { legal = false; };
    EXPECT_FALSE(board.Move("e2e4"));
    EXPECT_EQ(board.GetPosition(), Start);
    EXPECT_TRUE(board.PositionList().isEmpty());
    EXPECT_EQ(board.GetLastMove(), AnsiString());
}

TEST_F(GraphicChessBoardTest, CastlingAndRookMovesClearTheRightsOfTheSideToMove)
{
    // The king's two-square move must bring the rook along: h1 to f1 here, a8 to d8 for Black
    // below. Both rights of the castling side go, the other side's stay.
    board.SetPosition(Board({{"e1", 'k'}, {"h1", 'r'}}));
    ASSERT_TRUE(board.Move("e1g1"));
    EXPECT_EQ(At("f1"), 'r');
    EXPECT_EQ(At("h1"), '-');
    EXPECT_EQ(At("g1"), 'k');
    EXPECT_EQ(Rights(), "--++");

    board.SetPosition(Board({{"e8", 'K'}, {"a8", 'R'}}, 'B'));
    ASSERT_TRUE(board.Move("e8c8"));
    EXPECT_EQ(At("d8"), 'R');
    EXPECT_EQ(At("a8"), '-');
    EXPECT_EQ(Rights(), "++--");

    struct Case {
        const char* move;
        char side;
        const char* rights;
    };
    // A rook leaving its corner costs just the right on that side. The last two cases start beside
    // a corner, at b1 and a7, and keep all four.
    for (const Case& c : {Case{"a1a4", 'W', "+-++"}, Case{"h1h4", 'W', "-+++"}, Case{"h8h4", 'B', "++-+"},
                          Case{"a8a4", 'B', "+++-"}, Case{"b1b4", 'W', "++++"}, Case{"a7a4", 'B', "++++"}}) {
        SCOPED_TRACE(c.move);
        const char rook = c.side == 'W' ? 'r' : 'R';
        board.SetPosition(Board({{std::string(c.move, 2), rook}}, c.side));
        ASSERT_TRUE(board.Move(c.move));
        EXPECT_EQ(Rights(), c.rights);
    }
}

TEST_F(GraphicChessBoardTest, EnPassantAndPromotionFromTheMoveText)
{
    // Board() puts '+' rather than a file letter at index 65, yet the diagonal pawn move to the
    // empty d6 still takes the pawn on d5.
    board.SetPosition(Board({{"e5", 'p'}, {"d5", 'P'}}));
    ASSERT_TRUE(board.Move("e5d6"));
    EXPECT_EQ(At("d6"), 'p');
    EXPECT_EQ(At("d5"), '-');

    board.SetPosition(Board({{"e7", 'p'}}));
    ASSERT_TRUE(board.Move("e7e8q"));
    EXPECT_EQ(At("e8"), 'q');
    // The fifth character is a small letter for either side; Black's knight is still stored as the
    // capital 'N'.
    board.SetPosition(Board({{"d2", 'P'}}, 'B'));
    ASSERT_TRUE(board.Move("d2d1n"));
    EXPECT_EQ(At("d1"), 'N');
    EXPECT_EQ(At("d2"), '-');
}

TEST_F(GraphicChessBoardTest, SetSquareSetsUpAPositionInTheCurrentColour)
{
    // '#' empties the board, a capital piece letter with a square places a piece, and 'c' switches
    // the colour, so the second king is Black's.
    for (const char* command : {"#", "Ke1", "Pe2", "c", "Ke8"}) EXPECT_TRUE(board.SetSquare(command)) << command;
    EXPECT_EQ(board.GetPosition().left(64).toStdString(), Board({{"e1", 'k'}, {"e2", 'p'}, {"e8", 'K'}}).left(64).toStdString());
    const AnsiString before = board.GetPosition();
    // An unknown piece, a square off the board and a missing square answer true but change
    // nothing; the empty command answers false.
    EXPECT_TRUE(board.SetSquare("Xe4"));
    EXPECT_TRUE(board.SetSquare("Kz9"));
    EXPECT_TRUE(board.SetSquare("K"));
    EXPECT_EQ(board.GetPosition(), before);
    EXPECT_FALSE(board.SetSquare(""));
    // The drawing follows: e8 shows Black's king.
    EXPECT_EQ(Shown(board.BoardPicture(), 160, 0).second, PictureColour(8));
    EXPECT_EQ(Shown(board.BoardPicture(), 0, 0).second, PictureColour(0));
}

TEST_F(GraphicChessBoardTest, MoveBackTakesBackBothListsAndBeepsPastTheStart)
{
    board.ResetGame();
    board.Move("e2e4");
    const AnsiString afterFirst = board.GetPosition();
    board.Move("e7e5");
    board.MoveBack(1);
    EXPECT_EQ(board.GetPosition(), afterFirst);
    EXPECT_EQ(board.MoveList(), QStringList{"e2e4"});
    board.MoveBack(1);
    EXPECT_EQ(board.GetPosition(), Start);
    EXPECT_EQ(board.beeps, 0);
    // Both moves are already taken back, so this step beeps once and leaves the starting position.
    board.MoveBack(1);
    EXPECT_TRUE(board.PositionList().isEmpty());
    EXPECT_EQ(board.beeps, 1);
    EXPECT_EQ(board.GetPosition(), Start);

    QuietBoard fresh(nullptr);
    fresh.Move("e2e4");
    fresh.MoveBack(1);
    EXPECT_TRUE(fresh.PositionList().isEmpty());
    EXPECT_TRUE(fresh.MoveList().isEmpty());
    EXPECT_EQ(fresh.GetPosition(), Start);
    EXPECT_EQ(fresh.beeps, 0);
}

TEST_F(GraphicChessBoardTest, SetPositionRedrawsOnlyTheSquaresThatChanged)
{
    board.DisegnaPezzo(13, 0, 120, false);  // a5, behind the position's back
    board.SetPosition(Board({{"e4", 'p'}}));
    // a5 is empty both before and after SetPosition, so the picture painted there survives, while
    // e4 and e2 did change and are redrawn.
    EXPECT_EQ(Shown(board.BoardPicture(), 0, 120).second, PictureColour(13));
    EXPECT_EQ(Shown(board.BoardPicture(), 160, 160).second, PictureColour(7));
    EXPECT_EQ(Shown(board.BoardPicture(), 160, 240).second, PictureColour(0));
    board.MoveBack(1);  // draws the whole board
    EXPECT_EQ(Shown(board.BoardPicture(), 0, 120).second, PictureColour(1));
}

TEST_F(GraphicChessBoardTest, DraggingMakesTheMoveAndADropOnItsSquareNothing)
{
    Drag(widget, Centre("e2"), Centre("e2"));
    EXPECT_EQ(board.GetPosition(), Start);
    EXPECT_EQ(board.GetLastMove(), "e2");
    EXPECT_TRUE(board.MoveList().isEmpty());
    Drag(widget, Centre("e7"), Centre("e5"));  // Black's pawn with White to move
    EXPECT_EQ(board.GetPosition(), Start);

    Drag(widget, Centre("e2"), Centre("e4"));
    EXPECT_EQ(At("e4"), 'p');
    EXPECT_EQ(board.MoveList(), QStringList{"e2e4"});
    EXPECT_EQ(Shown(board.BoardPicture(), 160, 240), std::make_pair(PictureColour(0), PictureColour(0)));
    EXPECT_EQ(Shown(board.BoardPicture(), 160, 160).second, PictureColour(7));
}

TEST_F(GraphicChessBoardTest, ALockedBoardIgnoresTheMouse)
{
    EXPECT_EQ(widget->cursor().shape(), CursorShape(crHandPoint));
    board.SetLocked(true);
    EXPECT_EQ(widget->cursor().shape(), CursorShape(crNo));
    Send(widget, QEvent::MouseButtonPress, Centre("e2"), Qt::LeftButton);
    Send(widget, QEvent::MouseMove, Centre("e3"), Qt::LeftButton);
    // Read while the button is still down: the pawn must still be drawn on e2, not lifted by the
    // drag.
    EXPECT_EQ(Shown(board.BoardPicture(), 160, 240).second, PictureColour(7));
    Send(widget, QEvent::MouseButtonRelease, Centre("e4"), Qt::NoButton);
    EXPECT_EQ(board.GetPosition(), Start);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(board.GetLastMove(), AnsiString());
}
