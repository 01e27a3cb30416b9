/*
 * Plays a game on one position text: moves rewrite single characters of it, and each finished move
 * is stored as a whole new position. A mouse press lifts a piece out of the text, and the release
 * puts it back and hands the two squares to ExecMove as a coordinate move. ExecMove asks the
 * validator, moves the piece, changes the side and only then records the result. The last entry of
 * the history is therefore the current position, which MoveBack relies on.
 */
#include "ChessBoard.h"

#include <QInputDialog>

#include <cstdlib>

namespace quilgrafica {

using quilbase::clsString;

TChessBoard::TChessBoard(TComponent* owner)
    : TChessBoardView(owner), position_(DefaultPosition), startingPosition_(DefaultPosition)
{
    // The first entry is the position to which MoveBack can always return.
    StorePosition();
}

// Leaves the history alone; a caller who wants the position remembered calls StorePosition
// afterwards.
void TChessBoard::SetPosition(const AnsiString& text)
{
    ForgetDrawn();
    position_ = ToClsString(text);
    RePaint();
}

bool TChessBoard::SetPositionFromFEN(const clsString& fen)
{
    clsString working;
    for (int i = 0; i < 64; ++i) working += '-';
    working += "W+++++";
    int n = 0;
    for (int i = 0; i < fen.Length(); ++i) {
        const char c = fen[i];
        if (c == ' ') {
            // Any letter but a small w gives the move to Black.
            working.Buffer()[64] = fen[i + 1] == 'w' ? 'W' : 'B';
            break;
        }
        if (c >= '0' && c <= '9') {
            n += c - '0';
        } else if (c == '/') {
            // Fills up a short row: after 13 squares the next row starts at 16.
            if (n % 8) n += 8 - n % 8;
        } else {
            if (n >= 64) return false;
            // FEN writes White in capitals, this board in small letters, so the case is turned: K
            // becomes k.
            working.Buffer()[n++] = static_cast<char>(c ^ 0x20);
        }
    }
    SetPosition(ToAnsiString(working));
    return true;
}

void TChessBoard::SetSideToMove(char side)
{
    if ((side == 'W' || side == 'B') && position_.Length() > 64) position_.Buffer()[64] = side;
}

void TChessBoard::SwapSideToMove()
{
    // W and B differ by exactly 0x15, so the same step turns each into the other.
    if (position_.Length() > 64) position_.Buffer()[64] = static_cast<char>(position_[64] ^ 0x15);
}

void TChessBoard::ImpostaPezzo(int index, char letter)
{
    if (index < 0 || index >= position_.Length()) return;
    position_.Buffer()[index] = letter;
    DisegnaPezzo(index);
}

void TChessBoard::SpostaPezzo(int from, int to, char promotion)
{
    if (!OnBoard(from) || !OnBoard(to)) return;
    // Both squares are read before anything is written, since the target decides below whether a
    // pawn took en passant.
    const char piece = Pezzo(from);
    const char target = Pezzo(to);
    // The en-passant right lasts for one move, so the old file is cleared before this move may set
    // a new one.
    ImpostaPezzo(65, '-');
    CancellaPezzo(to);
    ImpostaPezzo(to, piece);
    CancellaPezzo(from);
    if (piece == 'K' || piece == 'k') {
        // A king moving two squares brings its rook along: from 60 to 62 the rook goes from 63 to
        // 61, from 60 to 58 it goes from 56 to 59.
        if (to - from == -2) SpostaPezzo(to - 2, to + 1, 0);
        else if (to - from == 2) SpostaPezzo(to + 1, from + 1, 0);
    }
    if (piece != 'P' && piece != 'p') return;
    if (ColonnaCasa(to) != ColonnaCasa(from) && target == '-') {
        // A pawn that changes column onto an empty square took en passant: the captured pawn
        // stands in the new column but the old row, as on d5 for e5 to d6.
        CancellaPezzo(ColonnaCasa(to), RigaCasa(from));
    } else if (RigaCasa(to) == 0 || RigaCasa(to) == 7) {
        const char letter = promotion ? promotion : AskPromotion();
        // The case comes from the pawn and the letter from the choice, so p with Q gives q and P
        // with q gives Q.
        ImpostaPezzo(to, static_cast<char>((piece & 0x20) | (letter & 0xDF)));
    } else if (std::abs(RigaCasa(to) - RigaCasa(from)) > 1) {
        ImpostaPezzo(65, static_cast<char>(97 + ColonnaCasa(to)));
    }
}

void TChessBoard::SpostaPezzo(const clsString& move)
{
    const char to[] = {move[2], move[3], 0};
    SpostaPezzo(IndiceCasa(move), IndiceCasa(to), move.Length() >= 5 ? move[4] : 0);
}

char TChessBoard::AskPromotion()
{
    AnsiString answer = QStringLiteral("Q");
    if (PromotionQuestion) {
        answer = PromotionQuestion();
    } else {
        bool ok = false;
        const AnsiString given = QInputDialog::getText(Widget(), QStringLiteral("Promote to:"),
                                                       QStringLiteral("Queen/Rook/Bishop/Nut"), QLineEdit::Normal,
                                                       answer, &ok);
        // A cancelled box leaves the queen.
        if (ok) answer = given;
    }
    switch (answer.isEmpty() ? 'Q' : answer[0].toLatin1()) {
    case 'A': case 'B': case 'a': case 'b': return 'b';
    case 'C': case 'N': case 'c': case 'n': return 'n';
    case 'R': case 'T': case 'r': case 't': return 'r';
    // An empty or unknown answer takes the offered default, the queen.
    default: return 'q';
    }
}

bool TChessBoard::ExecMove(const clsString& move)
{
    // Any two characters make an index: only board squares may change the text.
    if (move.Length() < 4 || !OnBoard(move.c_str()) || position_.Length() < 70) {
        lastMove_.clear();
        return false;
    }
    // Set before the validator runs, because its event carries no move text; a refusal clears it
    // again.
    lastMove_ = ToAnsiString(move);
    bool legal = true;
    if (OnValidateMove) OnValidateMove(this, legal);
    if (!legal) {
        lastMove_.clear();
        return false;
    }
    SpostaPezzo(move);
    // The side changes before the position is stored, so that taking a move back also restores
    // whose turn it was.
    SwapSideToMove();
    StorePosition();
    moves_.append(lastMove_);
    if (OnAfterMove) OnAfterMove(this, lastMove_);
    return true;
}

void TChessBoard::MoveBack(int n)
{
    if (history_.Count() <= 1) return;
    // The last entry is the position on the board: with 5 entries and n = 2, three remain and the
    // third is shown.
    for (int i = 0; i < n && history_.Count() > 1; ++i) history_.RemoveAt(history_.Count() - 1, true);
    SetPosition(ToAnsiString(history_.ValueAt(history_.Count() - 1)));
}

void TChessBoard::ResetGame()
{
    moves_.clear();
    history_.Clear();
    SetPosition(ToAnsiString(startingPosition_));
    // Makes the starting position the first entry again after the history was emptied.
    StorePosition();
    if (OnGameRestarted) OnGameRestarted(this);
}

bool TChessBoard::ScegliPezzo(int x, int y)
{
    selectedSquare_ = Casa(Colonna(x), Riga(y));
    if (Pezzo(selectedSquare_) == '-') selectedSquare_ = -1;
    else selectedPiece_ = static_cast<signed char>(Pezzo(selectedSquare_));
    return selectedPiece_ >= 0;
}

bool TChessBoard::PezzoSceltoOk() const
{
    const char side = GetSideToMove();
    return (side == 'W' && selectedPiece_ >= 'a' && selectedPiece_ <= 'z') ||
           (side == 'B' && selectedPiece_ >= 'A' && selectedPiece_ <= 'Z');
}

void TChessBoard::MouseMove(int shift, int x, int y)
{
    // With a piece in hand and the button down this is a drag; otherwise the piece under the
    // pointer is picked only to choose the cursor and let go again, so that a later release finds
    // no selection.
    if (selectedPiece_ >= 0 && (shift & ssLeft)) {
        DragTo(x, y);
        return;
    }
    SetCursor(ScegliPezzo(x, y) && PezzoSceltoOk() ? CursorReady : CursorLocked);
    selectedSquare_ = -1;
    selectedPiece_ = -1;
}

void TChessBoard::MouseDown(TMouseButton button, int, int x, int y)
{
    if (button != mbLeft) return;
    ScegliPezzo(x, y);
    // A press on an empty square keeps the last piece but has no square to take it from.
    if (selectedSquare_ < 0 || SquareAt(x, y) < 0 || !PezzoSceltoOk()) {
        selectedSquare_ = -1;
        selectedPiece_ = -1;
        return;
    }
    lastMove_ = ToAnsiString(Coordinate(selectedSquare_));
    // Until the button is released the square is empty in the position text as well.
    CancellaPezzo(selectedSquare_);
}

void TChessBoard::MouseUp(TMouseButton button, int, int x, int y)
{
    if (button != mbLeft || selectedSquare_ < 0) return;
    // Off the board the piece goes back to its square.
    int target = SquareAt(x, y);
    if (target < 0) target = selectedSquare_;
    EndDrag();
    // The piece must be back before ExecMove, which reads it from the text; after a refusal it
    // simply stays there.
    ImpostaPezzo(selectedSquare_, static_cast<char>(selectedPiece_));
    if (target == selectedSquare_) return;
    if (ExecMove(Coordinate(selectedSquare_) + Coordinate(target)) && OnAfterUserMove)
        OnAfterUserMove(this, lastMove_);
}

} // namespace quilgrafica
