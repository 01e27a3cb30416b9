// The chess board control: a position text of 70 characters (squares a8 to h1, "-" empty,
// lowercase White and uppercase Black; side to move at 64, en-passant file at 65, four state
// characters carried along), moves given as coordinate texts ("e2e4", "e7e8q") with their
// castling, en-passant and promotion side effects, pieces dragged by the side to move, a move list
// and a position history for taking moves back. It never judges legality: OnValidateMove may
// refuse any move.
#pragma once

#include "ChessBoardView.h"
#include "clsStrings.h"

#include <functional>

namespace quilgrafica {

class TChessBoard : public TChessBoardView {
public:
    using TValidateMoveEvent = std::function<void(TObject* sender, bool& moveIsLegal)>;
    using TMoveEvent = std::function<void(TObject* sender, const AnsiString& move)>;
    // The answer to "Promote to:"; the first character picks by Italian or English initial.
    using TPromotionQuestion = std::function<AnsiString()>;

    explicit TChessBoard(TComponent* owner);
    MIBO_CLASS_NAME(TChessBoard, TChessBoardView)

    AnsiString GetPosition() const { return ToAnsiString(position_); }
    // Not validated; the whole board is drawn again.
    void SetPosition(const AnsiString& text);
    // The board and side-to-move fields; false, the board unchanged, when a piece follows the
    // 64th square.
    bool SetPositionFromFEN(const quilbase::clsString& fen);
    AnsiString GetStartingPosition() const { return ToAnsiString(startingPosition_); }
    void SetStartingPosition(const AnsiString& text) { startingPosition_ = ToClsString(text); }
    char GetSideToMove() const { return Pezzo(64); }
    // "W" or "B"; anything else is ignored.
    void SetSideToMove(char side);
    void SwapSideToMove();
    void StorePosition() { history_.AddCopy(position_); }
    const quilbase::clsStrings& History() const { return history_; }

    char Pezzo(int index) const { return position_[index]; }
    char Pezzo(int column, int row) const { return Pezzo(Casa(column, row)); }
    static int IndiceCasa(const quilbase::clsString& text) { return SquareIndex(text[0], text[1]); }
    static quilbase::clsString Coordinate(int index) { return CoordinateText(index).c_str(); }
    // Writes only inside the position text.
    void ImpostaPezzo(int index, char letter);
    void CancellaPezzo(int index) { ImpostaPezzo(index, '-'); }
    void CancellaPezzo(int column, int row) { CancellaPezzo(Casa(column, row)); }
    // A move between board squares with its side effects; nothing for another square.
    void SpostaPezzo(int from, int to, char promotion);
    void SpostaPezzo(const quilbase::clsString& move);
    void SpostaPezzoXY(int from, int x, int y) { SpostaPezzo(from, Casa(Colonna(x), Riga(y)), 0); }

    // Validates, carries out and records a move; false when refused or not between board squares.
    bool ExecMove(const quilbase::clsString& move);
    // Takes back n positions of the history, never its first; the move list stays.
    virtual void MoveBack(int n);
    void ResetGame();

    bool ScegliPezzo(int x, int y);
    bool PezzoSceltoOk() const;

    TValidateMoveEvent OnValidateMove;
    TNotifyEvent OnGameRestarted;
    TMoveEvent OnAfterMove;
    TMoveEvent OnAfterUserMove;
    // Asked when a pawn reaches the last rank without a promotion letter; unset, an input box.
    TPromotionQuestion PromotionQuestion;

protected:
    char Letter(int index) const override { return Pezzo(index); }
    std::string PositionText() const override { return position_.c_str(); }
    void MouseDown(TMouseButton button, int shift, int x, int y) override;
    void MouseMove(int shift, int x, int y) override;
    void MouseUp(TMouseButton button, int shift, int x, int y) override;

private:
    char AskPromotion();

    quilbase::clsString position_;
    quilbase::clsString startingPosition_;
    quilbase::clsStrings history_;
};

} // namespace quilgrafica
