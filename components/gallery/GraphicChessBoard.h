// The second chess board: the position text of TChessBoard with castling rights kept at 66-69
// (White king side, White queen side, Black king side, Black queen side; "+" standing, "-" lost),
// moves that capture en passant and promote to the letter of the move text without asking, a
// position set up square by square with short commands, and a lock against the mouse. Position
// and move lists grow side by side.
#pragma once

#include "ChessBoardView.h"

#include <functional>

namespace quilgrafica {

class TGraphicChessBoard : public TChessBoardView {
public:
    using TValidateMoveEvent = std::function<void(TObject* sender, bool& moveIsLegal)>;

    explicit TGraphicChessBoard(TComponent* owner);
    MIBO_CLASS_NAME(TGraphicChessBoard, TChessBoardView)

    AnsiString GetPosition() const { return position_; }
    // Only the squares that differ from the last drawing are drawn again.
    void SetPosition(const AnsiString& text);
    AnsiString StartingPosition;
    char GetSideToMove() const { return Letter(64); }
    // "W" or "B"; anything else is ignored.
    void SetSideToMove(char side);
    bool GetLocked() const { return locked_; }
    void SetLocked(bool locked);
    const QStringList& PositionList() const { return positions_; }

    static int IndiceCasa(const AnsiString& text);
    static AnsiString Coordinate(int index) { return QString::fromLatin1(CoordinateText(index).c_str()); }
    // Write only board squares and the side to move.
    void ImpostaPezzo(char letter, int index);
    void CancellaPezzo(int index) { ImpostaPezzo('-', index); }
    void CancellaPezzo(int column, int row) { CancellaPezzo(Casa(column, row)); }
    void SpostaPezzo(int from, int to);
    void SpostaPezzo(int from, int x, int y);
    void SpostaPezzo(const AnsiString& move);
    // Validates, carries out and records a move; false between the same square, off the board or
    // when refused.
    bool Move(const AnsiString& move);
    // "#" empties the board for White, "c" switches the colour, "K", "Q", "R", "B", "N", "P" with
    // a square put a piece of the colour there. False for an empty command.
    bool SetSquare(const AnsiString& command);
    void ClearPosition();
    void StorePosition();
    // Takes back n moves from both lists; beeps for each step without a move left.
    virtual void MoveBack(int n);
    void ResetGame();

    TNotifyEvent AfterMove;
    TValidateMoveEvent OnValidateMove;
    TNotifyEvent OnGameRestarted;

protected:
    char Letter(int index) const override;
    std::string PositionText() const override { return position_.toLatin1().toStdString(); }
    void MouseDown(TMouseButton button, int shift, int x, int y) override;
    void MouseMove(int shift, int x, int y) override;
    void MouseUp(TMouseButton button, int shift, int x, int y) override;
    virtual void Beep();

private:
    // The letter at the 1-based place of EngineInitials; NUL when it has no such place.
    char Initial(int place) const;
    void SetAt(int index, char letter) { position_[index] = QChar::fromLatin1(letter); }

    AnsiString position_;
    int setUpColour_ = 0;
    bool locked_ = false;
    QStringList positions_;
};

} // namespace quilgrafica
