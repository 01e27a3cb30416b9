/*
 * Plays a chess game on the position text: 64 square letters, the side to move at 64, the file of
 * a pawn's double step at 65 and castling rights from 66 to 69. White's letters are lower case,
 * Black's upper case. A mouse press lifts the piece out of the text, dragging only moves its
 * image, and the release puts it back and hands both squares to Move. Move asks OnValidateMove,
 * edits the text square by square and stores a copy, which MoveBack uses to return to earlier
 * positions.
 */
#include "GraphicChessBoard.h"

#include <QApplication>

#include <cstdlib>

namespace quilgrafica {

TGraphicChessBoard::TGraphicChessBoard(TComponent* owner)
    : TChessBoardView(owner), StartingPosition(QString::fromLatin1(DefaultPosition)),
      position_(StartingPosition)
{
    SetLocked(false);
}

void TGraphicChessBoard::SetPosition(const AnsiString& text)
{
    position_ = text;
    RePaint();
}

void TGraphicChessBoard::SetSideToMove(char side)
{
    if ((side == 'W' || side == 'B') && position_.size() > 64) SetAt(64, side);
}

void TGraphicChessBoard::SetLocked(bool locked)
{
    SetCursor(locked ? CursorLocked : CursorReady);
    locked_ = locked;
}

// "e2" gives 4 + 8 * 6 = 52. A missing character counts as 0, which puts the index beyond 63, so
// the square methods ignore it.
int TGraphicChessBoard::IndiceCasa(const AnsiString& text)
{
    const QByteArray bytes = text.toLatin1();
    return SquareIndex(bytes.size() > 0 ? bytes[0] : 0, bytes.size() > 1 ? bytes[1] : 0);
}

char TGraphicChessBoard::Letter(int index) const
{
    return index >= 0 && index < position_.size() ? position_[index].toLatin1() : 0;
}

char TGraphicChessBoard::Initial(int place) const
{
    return place >= 1 && place <= EngineInitials.size() ? EngineInitials[place - 1].toLatin1() : 0;
}

void TGraphicChessBoard::ImpostaPezzo(char letter, int index)
{
    if (!OnBoard(index) || index >= position_.size()) return;
    SetAt(index, letter);
    DisegnaPezzo(index);
}

// The letter is copied before the origin is emptied, so equal squares would end up empty.
void TGraphicChessBoard::SpostaPezzo(int from, int to)
{
    if (!OnBoard(from) || !OnBoard(to)) return;
    ImpostaPezzo(Letter(from), to);
    CancellaPezzo(from);
}

void TGraphicChessBoard::SpostaPezzo(int from, int x, int y) { SpostaPezzo(from, Casa(Colonna(x), Riga(y))); }

void TGraphicChessBoard::SpostaPezzo(const AnsiString& move) { SpostaPezzo(IndiceCasa(move), IndiceCasa(move.mid(2, 2))); }

bool TGraphicChessBoard::Move(const AnsiString& move)
{
    const QByteArray text = move.toLatin1();
    const int from = IndiceCasa(move.left(2)), to = IndiceCasa(move.mid(2, 2));
    // "i8" would give index 8, which is a7, so the characters are checked and not just the index.
    // The length of 70 covers the writes up to 69.
    if (from == to) return false;
    // Any two characters make an index: only board squares may change the text.
    if (text.size() < 4 || !OnBoard(text.constData()) || position_.size() < 70) return false;
    const char piece = Letter(from);
    // Set before the event so that the handler can read the move under test; a refusal clears it
    // again.
    lastMove_ = move;
    bool legal = true;
    if (OnValidateMove) OnValidateMove(this, legal);
    if (!legal) {
        lastMove_.clear();
        return false;
    }
    const bool white = GetSideToMove() == 'W';
    // A double step counts for one move only, so the mark is cleared before this move may set it.
    SetAt(65, '+');
    int enPassant = -1;
    // Initial returns NUL for a missing place, so an empty letter must not be compared with it.
    if (piece && (piece == Initial(6) || piece == Initial(12))) {
        const int d = white ? -8 : 8;
        // Pawn steps straight ahead differ by 8 or 16, diagonal ones by 7 or 9. A diagonal step to
        // an empty square is en passant: e5d6 goes from 28 to 19, and the captured pawn stands on
        // 19 + 8 = 27.
        if ((to - from) % 2 != 0 && Letter(to) == '-') enPassant = to - d;
        else if (std::abs(to - from) == 16) SetAt(65, text[0]);
    }
    const int s = white ? 0 : 2;
    // A king moving two columns is castling, and the rook is moved here. For e1c1, to is 58 and
    // the rook goes from 56 to 59; for e1g1 it goes from 63 to 61.
    if (piece && (piece == Initial(1) || piece == Initial(7)) && std::abs(to - from) == 2) {
        if (to % 8 == 2) SpostaPezzo(to - 2, to + 1);
        else SpostaPezzo(to + 1, to - 1);
        SetAt(66 + s, '-');
        SetAt(67 + s, '-');
    }
    if (piece && (piece == Initial(3) || piece == Initial(9))) {
        if (from == 0 || from == 56) SetAt(67 + s, '-');
        if (from == 7 || from == 63) SetAt(66 + s, '-');
    }
    if (text.size() > 4) {
        const QChar promotion = move[4];
        // Written on the origin so that the move below carries the new letter to the target.
        SetAt(from, (white ? promotion.toLower() : promotion.toUpper()).toLatin1());
    }
    SpostaPezzo(from, to);
    if (OnBoard(enPassant)) CancellaPezzo(enPassant);
    // 'W' is 0x57 and 'B' is 0x42, so the exclusive or with 0x15 turns each into the other.
    SetAt(64, static_cast<char>(Letter(64) ^ 0x15));
    // The handler sees the new position, but the lists do not hold it until StorePosition has run.
    if (AfterMove) AfterMove(this);
    StorePosition();
    return true;
}

bool TGraphicChessBoard::SetSquare(const AnsiString& command)
{
    if (command.isEmpty()) return false;
    const AnsiString square = command.mid(1, 2);
    const char first = command[0].toLatin1();
    static const std::string kinds = "KQRBNP";
    if (first == '#') {
        setUpColour_ = 0;
        ClearPosition();
    } else if (first == 'c') {
        setUpColour_ = setUpColour_ ? 0 : 6;
    } else if (const auto kind = kinds.find(first); first && kind != std::string::npos) {
        // A square that is not on the board changes nothing.
        const QByteArray at = square.toLatin1();
        // The kinds follow the order of EngineInitials, with Black's six places later: after "c",
        // "Ng8" takes place 6 + 4 + 1 = 11, the letter 'N'.
        if (at.size() == 2 && IsSquare(at[0], at[1]))
            ImpostaPezzo(Initial(setUpColour_ + static_cast<int>(kind) + 1), IndiceCasa(square));
    }
    return true;
}

void TGraphicChessBoard::ClearPosition()
{
    for (int i = 0; i < 64; ++i) CancellaPezzo(i);
}

void TGraphicChessBoard::StorePosition()
{
    positions_.append(position_);
    moves_.append(lastMove_);
}

// After ResetGame the position list holds one entry more than the move list, so taking back past
// the first move removes the starting entry and beeps. An emptied list falls back to
// StartingPosition. A negative n runs until no position is left.
void TGraphicChessBoard::MoveBack(int n)
{
    for (; n != 0 && !positions_.isEmpty(); --n) {
        positions_.removeLast();
        if (!moves_.isEmpty()) moves_.removeLast();
        else Beep();
    }
    SetPosition(positions_.isEmpty() ? StartingPosition : positions_.last());
    // Squares drawn one at a time do not update the drawn text, so the comparison could miss some;
    // the whole board is drawn.
    ForgetDrawn();
    RePaint();
}

void TGraphicChessBoard::ResetGame()
{
    moves_.clear();
    positions_.clear();
    SetPosition(StartingPosition);
    positions_.append(position_);
    if (OnGameRestarted) OnGameRestarted(this);
}

void TGraphicChessBoard::Beep() { QApplication::beep(); }

void TGraphicChessBoard::MouseDown(TMouseButton button, int, int x, int y)
{
    if (locked_ || button != mbLeft) return;
    selectedSquare_ = SquareAt(x, y);
    if (selectedSquare_ < 0 || Letter(selectedSquare_) == '-') {
        selectedSquare_ = -1;
        return;
    }
    lastMove_ = Coordinate(selectedSquare_);
    selectedPiece_ = static_cast<signed char>(Letter(selectedSquare_));
    const char side = GetSideToMove();
    // Only the side to move can lift a piece. Its square is emptied in the text too, so the drag
    // shows it vacated.
    if ((selectedPiece_ >= 97 && side == 'W') || (selectedPiece_ < 97 && side == 'B')) CancellaPezzo(selectedSquare_);
    else selectedSquare_ = -1;
}

void TGraphicChessBoard::MouseMove(int shift, int x, int y)
{
    if (!locked_ && (shift & ssLeft) && selectedSquare_ >= 0) DragTo(x, y);
}

void TGraphicChessBoard::MouseUp(TMouseButton button, int, int x, int y)
{
    if (locked_ || button != mbLeft || selectedSquare_ < 0) return;
    // Off the board the piece goes back to its square.
    int target = SquareAt(x, y);
    if (target < 0) target = selectedSquare_;
    // The order matters: the covered pixels come back first, then the piece returns to its square,
    // where Move reads it. A release on the same square makes Move return false and leaves the
    // piece there.
    EndDrag();
    ImpostaPezzo(static_cast<char>(selectedPiece_), selectedSquare_);
    Move(Coordinate(selectedSquare_) + Coordinate(target));
}

} // namespace quilgrafica
