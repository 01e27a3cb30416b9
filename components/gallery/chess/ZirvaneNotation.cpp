// Moves as text and text as played moves: coordinate and long forms, SAN patterns matched
// against the root's moves, and coordinate input.
#include "clsEngineZirvane.h"

namespace qlsChess {

namespace {

// Codes outside 0 to 7 give '-', the same character MoveText takes to mean that nothing was
// captured.
char LetterOf(int code)
{
    return code >= 0 && code < 8 ? kPieceLetters[code] : '-';
}

char PromotionLetter(int code)
{
    switch (code) {
    case kKnight: return 'n';
    case kBishop: return 'b';
    case kRook: return 'r';
    case kQueen: return 'q';
    default: return '?';
    }
}

// Takes either case, with S also standing for the bishop and M for the queen. Any other character,
// NUL included, gives kNone, and PlayMove then matches only moves whose own promotion code equals
// kNone.
int PromotionCode(char letter)
{
    switch (letter) {
    case 'B':
    case 'S':
    case 'b':
    case 's': return kBishop;
    case 'M':
    case 'Q':
    case 'm':
    case 'q': return kQueen;
    case 'N':
    case 'n': return kKnight;
    case 'R':
    case 'r': return kRook;
    default: return kNone;
    }
}

// Scores count 105 to the pawn-sized unit shown, so 210 becomes 2. InfoText applies the same scale
// in whole numbers.
clsString Hundredths(int value)
{
    clsString s;
    s.SetDouble(value / 105.0, 2);
    return s;
}

} // namespace

char clsEngineZirvane::PieceLetter(const clsMove& move)
{
    return LetterOf(move.Piece());
}

char clsEngineZirvane::CapturedLetter(const clsMove& move)
{
    return LetterOf(move.Captured());
}

// The long form has fixed places: piece letter, from square, then '-' or 'x' with the captured
// letter, then the to square, as in "Ng1-f3" or "Ng1xPf3". SanPattern builds its patterns for
// exactly this layout, so the two must change together.
clsString clsEngineZirvane::MoveText(const clsMove* move, bool longForm)
{
    if (!move) return "------";
    clsString text;
    if (longForm) {
        text += PieceLetter(*move);
        text += SquareText(move->from);
        const char captured = CapturedLetter(*move);
        if (captured == '-') {
            text += '-';
        } else {
            text += 'x';
            text += captured;
        }
    } else {
        text += SquareText(move->from);
    }
    text += SquareText(move->to);
    if (move->promotion) {
        text += '=';
        // The piece code is in the low four bits; PlayMove masks the same way before it compares.
        text += PromotionLetter(move->promotion & 0x0F);
    }
    return text;
}

// Gives the top node a made-up predecessor, since en passant is read from the previous node's move
// and a fresh position has none. It uses moves_[0], which lies before the root's own list.
void clsEngineZirvane::SetRootPosition()
{
    clsSimpleNode& node = *top_;
    node.castling = board.castling;
    clsMove* previous = &moves_[0];
    nodes_[node.ply > 0 ? node.ply - 1 : 0].current = previous;
    *previous = clsMove{};
    if (const Bitboard ep = board.enPassant) {
        previous->flags = kFlagDoubleStep;
        previous->extra = ep;
        // Rebuilds the double step around the passed square: with White to move and e6 passed, the
        // pawn came from e7 (ep << 8) and stands on e5 (ep >> 8).
        previous->from = board.side == kBlack ? ep >> 8 : ep << 8;
        previous->to = board.side == kBlack ? ep << 8 : ep >> 8;
    }
    node.position = board;
}

clsString clsEngineZirvane::MovesText(bool longForm)
{
    if (top_ != root_) return clsString();
    if (root_->count == 0) GenerateAll();
    clsString text;
    for (const clsMove* m = root_->begin; m != root_->begin + root_->count; ++m) {
        text += MoveText(m, longForm);
        text += ' ';
    }
    return text;
}

clsString clsEngineZirvane::SanPattern(const clsString& san)
{
    clsString t = san;
    t.Trim(' ');
    t.RemoveChar('+');
    t.RemoveChar('#');
    if (t.IsEmpty()) return clsString();

    // Past the end reads as NUL (operator[]); inserting past the end appends.
    auto insert = [&t](int pos, const char* s) { t.Insert(pos < t.Length() ? pos : t.Length(), s); };
    auto between = [](char c, char low, char high) { return c >= low && c <= high; };

    if (t[0] == 'O') {
        // Castling is listed as the king's own two-file move; the open ranks let one pattern serve
        // both colours.
        if (t.CompareNoCase("O-O") == 0) return "Ke?-g?";
        if (t.CompareNoCase("O-O-O") == 0) return "Ke?-c?";
        return clsString();
    }
    const bool promotion = t.IndexOf('=') >= 0;
    if (t.Length() == 2 || promotion) insert(0, "P");
    else if (!between(t[0], 'A', 'Z')) insert(0, "?");

    if ((t.Length() == 3 && t[1] != 'x') || (promotion && t.Length() < 6)) {
        insert(1, "??");
    } else if (t[1] == 'x') {
        insert(1, "??");
    } else {
        // A partial origin keeps what it says: "Nbd2" becomes "Nb?d2" and "N1f3" becomes "N?1f3".
        if (!between(t[1], 'a', 'h')) insert(1, "?");
        if (t[2] == 'x') insert(2, "?");
        else if (!between(t[2], '1', '8')) insert(2, "?");
    }

    // Index of the destination's file: 4 after a '-', 5 after an 'x' because the captured piece's
    // letter comes between.
    int target = 4;
    if (t[3] == 'x') {
        if (!between(t[4], 'A', 'Z')) insert(4, "?");
        target = 5;
    } else if (t[3] != '-') {
        insert(3, "-");
    }
    if (!between(t[target], 'a', 'h')) insert(target, "?");
    if (!between(t[target + 1], '1', '8')) insert(target + 1, "?");
    return t;
}

// The attack test needs board.us to be still the side that moved, so it runs without swapping
// sides. The saved copy undoes the move whatever the outcome.
bool clsEngineZirvane::IsLegalAtRoot(const clsMove& move)
{
    const clsBoard saved = board;
    MakeMove(move);
    const bool legal = !IsAttacked(board.kings & board.us, false);
    board = saved;
    return legal;
}

// Returns the first legal match in list order as coordinates, "g1f3" for "Ng1-f3". Only the
// pattern's length is compared, so a longer move text can match too. Away from the root the answer
// is empty.
clsString clsEngineZirvane::MatchPattern(const clsString& san)
{
    const clsString pattern = SanPattern(san);
    if (pattern.IsEmpty() || top_ != root_) return clsString();
    if (root_->count == 0) GenerateAll();
    for (const clsMove* m = root_->begin; m != root_->begin + root_->count; ++m) {
        // Only a legal move answers: a pinned piece's move would be refused when played.
        if (m->flags & kFlagIllegal) continue;
        const clsString text = MoveText(m, true);
        bool match = true;
        for (int i = 0; i < pattern.Length() && match; ++i)
            match = pattern[i] == '?' ? i < text.Length() : (i < text.Length() && pattern[i] == text[i]);
        if (!match || !IsLegalAtRoot(*m)) continue;

        // The squares come from before the '=': a bishop promotion's 'b' is no file.
        const int equals = text.IndexOf('=');
        const clsString squares = equals >= 0 ? text.Left(equals) : text;
        clsString result;
        for (int i = 0; i < squares.Length(); ++i) {
            // Piece letters are upper case, so they drop out here together with '-' and 'x'.
            const char c = squares[i];
            if ((c >= 'a' && c <= 'h') || (c >= '1' && c <= '8')) result += c;
        }
        if (equals >= 0) result += text.Mid(equals + 1);
        return result;
    }
    return clsString();
}

// With refresh, the one-ply perft rebuilds the root's list and flags its illegal moves, which
// MatchPattern then skips.
clsString clsEngineZirvane::SanToMove(const clsString& san, bool refresh)
{
    if (refresh) Perft(1, 0);
    return MatchPattern(san);
}

// Both squares are single-bit boards and must equal the move's exactly. When no legal move fits,
// the result is false and no move is made on the board.
bool clsEngineZirvane::PlayMove(Bitboard from, Bitboard to, char promotion)
{
    top_ = root_;
    SetRootPosition();
    if (GenerateAll() == 0 || FilterLegal() == 0) return false;
    const int code = PromotionCode(promotion);
    for (const clsMove* m = root_->begin; m != root_->begin + root_->count; ++m) {
        if (m->from != from || m->to != to || (m->promotion & 0x0F) != code || (m->flags & kFlagIllegal)) continue;
        const clsMove move = *m;
        MakeMove(move);
        SetEnPassant(move);
        // The swap has to come before ResetNodes, which reads the side to move, the castling
        // rights and the en passant square from the board.
        board.SwapSides();
        // The root stands for the new position, its list to be generated afresh.
        ResetNodes();
        return true;
    }
    return false;
}

void clsEngineZirvane::LogMoveLine(const clsMove* move)
{
    if (!move) {
        Output("???");
        return;
    }
    clsString line = MoveText(move, true) + " a(" + Hundredths(move->score) + ") v(" + Hundredths(move->orderValue) + ")";
    if (move->flags & kFlagIllegal) line += " *";
    if (move->flags & kFlagMated) line += " ?";
    if (move->flags & kFlagMates) line += " #";
    if (move->flags & kFlagRefuted) line += " \\";
    Output(line);
}

// Prints the list as the top node holds it now; nothing is generated for it.
void clsEngineZirvane::LogMoves(int)
{
    Output(" __moves__");
    const clsSimpleNode& node = *top_;
    for (const clsMove* m = node.begin; m != node.begin + node.count; ++m) LogMoveLine(m);
    Output(" ^^^");
}

} // namespace qlsChess
