// What the two chess boards share: the square numbering (index = column + 8 x row, a8 first), the
// off-screen board picture drawn from a picture list (0 light square, 1 dark square, 2 on the
// pieces in the order of EngineInitials) and the image of a dragged piece. The board picture is
// the control's state; a paint only stretches it over the control.
#pragma once

#include "Controls.h"
#include "ImgList.h"

#include <QImage>
#include <QRect>
#include <QStringList>

#include <string>

class TList;

namespace quilgrafica {

class TChessBoardView : public TCustomControl {
public:
    static constexpr const char* DefaultPosition = "RNBQKBNRPPPPPPPP--------------------------------pppppppprnbqkbnrW+++++";

    explicit TChessBoardView(TComponent* owner);
    MIBO_CLASS_NAME(TChessBoardView, TCustomControl)

    TColor GetBackColor() const { return backColor_; }
    void SetBackColor(TColor color);
    // Not owned. Sizes the control to eight pictures by eight and draws the whole board.
    TImageList* GetPictures() const { return pictures_; }
    void SetPictures(TImageList* pictures);
    // Turns the board by 180 degrees: a8 at the bottom right.
    bool GetBlackAtBottom() const { return blackAtBottom_; }
    void SetBlackAtBottom(bool blackAtBottom);
    AnsiString GetLastMove() const { return lastMove_; }
    void SetLastMove(const AnsiString& move) { lastMove_ = move; }
    // Counted from 1; empty outside 1 to the count.
    AnsiString GetMove(int i) const;
    const QStringList& MoveList() const { return moves_; }

    AnsiString EngineInitials = QStringLiteral("kqrbnpKQRBNP");
    // Kept for the owner; not consulted.
    AnsiString StandardInitials = QStringLiteral("kqrbnpKQRBNP");
    TList* ListForMoves = nullptr;
    TCursor CursorLocked = crNo;
    TCursor CursorReady = crHandPoint;

    // Pixels to squares and back; divisions truncate toward zero.
    int Colonna(int x) const;
    int Riga(int y) const;
    int CoordinataX(int column) const;
    int CoordinataY(int row) const;
    static int ColonnaCasa(int index) { return index % 8; }
    static int RigaCasa(int index) { return index / 8; }
    static int Casa(int column, int row) { return column + 8 * row; }
    // The file letter's column plus 8 times the rank digit's row; not validated.
    static int SquareIndex(char file, char rank) { return (file - 97) + 8 * (56 - rank); }
    static std::string CoordinateText(int index);
    static bool IsSquare(char file, char rank) { return file >= 'a' && file <= 'h' && rank >= '1' && rank <= '8'; }
    // True when the move text's first four characters name two board squares.
    static bool OnBoard(const char* move) { return IsSquare(move[0], move[1]) && IsSquare(move[2], move[3]); }
    static bool OnBoard(int index) { return index >= 0 && index < 64; }

    // The letter's picture: its 1-based place in EngineInitials plus one, 1 when absent.
    int IconaPezzo(char letter) const;
    // One picture at a pixel position of the board picture; moving first restores what the last
    // dragged image covered and saves what this one covers. A negative picture draws nothing.
    void DisegnaPezzo(int picture, int x, int y, bool moving);
    // One square from its letter: the square's picture when empty, else only the piece's.
    void DisegnaPezzo(int column, int row);
    void DisegnaPezzo(int index);
    // Draws the squares whose letter changed since the last drawing, then asks for a paint.
    void RePaint();
    const QImage& BoardPicture() const { return board_; }

    // Stretches the board picture over the control; the background colour without pictures.
    void Paint(TCanvas& canvas) override;

protected:
    // The position text's character at the index; NUL outside the text.
    virtual char Letter(int index) const = 0;
    virtual std::string PositionText() const = 0;
    // The next RePaint draws the whole board.
    void ForgetDrawn() { drawn_.clear(); }
    // The square under a pixel, or -1 off the control.
    int SquareAt(int x, int y) const;
    int PictureWidth() const { return board_.isNull() ? 0 : board_.width() / 8; }
    int PictureHeight() const { return board_.isNull() ? 0 : board_.height() / 8; }
    // The dragged image centred on the pointer.
    void DragTo(int x, int y);
    // Restores what the dragged image covered and moves it off the board.
    void EndDrag();

    QStringList moves_;
    AnsiString lastMove_;
    int selectedSquare_ = -1;
    signed char selectedPiece_ = -1;

private:
    TColor backColor_ = clWhite;
    TImageList* pictures_ = nullptr;
    bool blackAtBottom_ = false;
    std::string drawn_;
    QImage board_;
    QImage underDrag_;
    QRect drag_;
};

} // namespace quilgrafica
