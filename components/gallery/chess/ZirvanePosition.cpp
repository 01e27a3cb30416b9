// The engine's object and its position as text: FEN with trailing EPD operations.
#include "AttackTables.h"
#include "clsEngineZirvane.h"

#include <climits>

namespace qlsChess {

namespace {

constexpr const char* kStartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Bit 0 is h1 and bit 63 is a8, files running from h up to a: e1 is 8 * 0 + (7 - 4), bit 3.
constexpr Bitboard Square(char file, char rank)
{
    return Bitboard(1) << (8 * (rank - '1') + (7 - (file - 'a')));
}

// The next field of blanks-separated text from pos; pos is left after it.
clsString NextField(const clsString& text, int& pos)
{
    while (pos < text.Length() && text[pos] == ' ') ++pos;
    const int start = pos;
    while (pos < text.Length() && text[pos] != ' ') ++pos;
    return text.SubString(start, pos - start);
}

bool StartsWithDigit(const clsString& text)
{
    return text[0] >= '0' && text[0] <= '9';
}

// Reads digits up to the first other character and stops at INT_MAX. The check after each digit
// keeps the 64-bit sum from overflowing however long the text is.
int LeadingInt(const clsString& text)
{
    int64_t n = 0;
    for (int i = 0; i < text.Length() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(n);
}

// Expects upper case; SetPosition converts Black's letters first.
int PieceOfLetter(char upper)
{
    switch (upper) {
    case 'P': return kPawn;
    case 'N': return kKnight;
    case 'B':
    case 'S': return kBishop;
    case 'R': return kRook;
    case 'Q':
    case 'M': return kQueen;
    case 'K': return kKing;
    default: return kNone;
    }
}

// Each castling letter needs its king and rook, of its colour, on their squares.
struct CastlingLetter {
    char letter;
    int colour;
    Bitboard king;
    Bitboard rook;
};
constexpr CastlingLetter kCastlingLetters[] = {
    {'K', kWhite, Square('e', '1'), Square('h', '1')},
    {'Q', kWhite, Square('e', '1'), Square('a', '1')},
    {'k', kBlack, Square('e', '8'), Square('h', '8')},
    {'q', kBlack, Square('e', '8'), Square('a', '8')},
};

} // namespace

clsEngineZirvane::clsEngineZirvane(quilbase::clsTSafeOutput* log_, const clsString& name_, uint64_t tableEntries)
    : clsEngineInterface(log_, name_), moves_(kMoveBufferSize), table_(std::make_unique<clsTT>(tableEntries))
{
    InitAttackTables();
    limit_ = moves_.data() + moves_.size() - 1;
    // The illegal flag marks the mailbox as empty: BestMoveText and InfoText return empty text
    // while it is set.
    bestMove_.flags = kFlagIllegal;
    bestMove_.score = -15000;
    SetDefaultParameters();
    // An empty text means the start position.
    SetPosition(clsString());
}

clsEngineZirvane::~clsEngineZirvane()
{
    // Search and SearchRoot poll this flag, so it is raised before Join to let a running search
    // unwind early.
    stop_ = 1;
    Stop(false);
    Join();
}

// Everything is read into a local board and committed only at the end, so a false return leaves
// the current position, clocks and operations as they were. It refuses a castling letter without
// its king and rook, an en passant square on the wrong rank, and more than one king of a colour.
bool clsEngineZirvane::SetPosition(const clsString& fen)
{
    const clsString text = fen.IsEmpty() ? clsString(kStartPosition) : fen;
    clsBoard b{};
    Bitboard colours[2] = {0, 0};

    int pos = 0;
    // Walks from a8 down to h1 and becomes 0 once shifted past it.
    Bitboard square = Bitboard(1) << 63;
    for (; pos < text.Length() && text[pos] != ' '; ++pos) {
        if (!square) continue; // past h1: the rest of the field is ignored
        const char c = text[pos];
        if (c == '/') continue;
        // A '1' is left to the code below, where it names no piece and moves on by one square, as
        // does an unknown letter.
        if (c >= '2' && c <= '8') {
            const int n = c - '0';
            square = n >= 64 ? 0 : square >> n;
            continue;
        }
        const bool white = c >= 'A' && c <= 'Z';
        const int piece = PieceOfLetter(white ? c : static_cast<char>(c - 'a' + 'A'));
        if (piece != kNone && (white || (c >= 'a' && c <= 'z'))) {
            b.Pieces(piece) |= square;
            colours[white ? kWhite : kBlack] |= square;
        }
        square >>= 1;
    }

    // Only a 'b' means Black; a missing field means White. The us and them boards depend on this
    // choice, so they are filled after it.
    b.side = NextField(text, pos)[0] == 'b' ? kBlack : kWhite;
    b.us = colours[b.side];
    b.them = colours[b.side ^ 1];

    const clsString rights = NextField(text, pos);
    for (int i = 0; i < rights.Length(); ++i) {
        for (const CastlingLetter& l : kCastlingLetters) {
            if (rights[i] != l.letter) continue;
            if (!(b.kings & colours[l.colour] & l.king) || !(b.rooks & colours[l.colour] & l.rook)) return false;
            // Rights are stored as the squares of king and rook. K and Q share e1, so GetFEN asks
            // for both bits before it writes a letter.
            b.castling |= l.king | l.rook;
        }
    }

    b.enPassant = ParseSquare(NextField(text, pos));
    // Ranks count from 0: with White to move the passed square is on the sixth rank, index 5, and
    // with Black to move on the third, index 2.
    if (b.enPassant && RankOf(b.enPassant) != (b.side == kWhite ? 5 : 2)) return false;
    if (PopCount(b.kings & colours[kWhite]) > 1 || PopCount(b.kings & colours[kBlack]) > 1) return false;

    int halfMove = halfMoveClock;
    int fullMove = fullMoveNumber;
    // Looks ahead while pos stays put, and pos moves on only past a number. In an EPD line such as
    // "... - - bm Nf3;" the field "bm" is therefore still there for the operations, and both
    // clocks keep their former values.
    int rest = pos;
    clsString field = NextField(text, rest);
    if (StartsWithDigit(field)) {
        halfMove = LeadingInt(field);
        pos = rest;
        field = NextField(text, rest);
        if (StartsWithDigit(field)) {
            fullMove = LeadingInt(field);
            pos = rest;
        }
    }

    quilbase::clsStrings operations;
    quilbase::clsCStrings pieces(text.Mid(pos), ';');
    for (int i = 0; i < pieces.Count(); ++i) {
        clsString piece = pieces.ValueAt(i);
        piece.Trim(' ');
        if (piece.IsEmpty()) continue;
        // The first blank parts opcode from operand: "bm Nf3" gives "bm" and "Nf3". An opcode
        // alone gets an empty operand.
        const int blank = piece.IndexOf(' ');
        const clsString opcode = blank >= 0 ? piece.Left(blank) : piece;
        clsString operand = blank >= 0 ? piece.Mid(blank + 1) : clsString();
        operand.TrimLeft(' ');
        operations.Put(opcode, operand, false, false);
    }

    b.occupied = b.us | b.them;
    ComputeKey(b);
    CountPieces(b);
    CountMaterial(b);

    board = b;
    halfMoveClock = halfMove;
    fullMoveNumber = fullMove;
    epdOperations = operations;
    // Comes after the board is assigned, because the nodes take side, castling and en passant from
    // it.
    ResetNodes();
    return true;
}

// Writes placement, side, castling and en passant only; the move clocks and the EPD operations are
// left out.
clsString clsEngineZirvane::GetFEN()
{
    static constexpr struct {
        int code;
        char letter;
    } kOrder[] = {{kPawn, 'P'}, {kKnight, 'N'}, {kQueen, 'Q'}, {kBishop, 'B'}, {kRook, 'R'}, {kKing, 'K'}};
    const Bitboard black = board.Black();
    clsString fen;
    int empty = 0;
    for (int q = 63; q >= 0; --q) {
        const Bitboard s = Bitboard(1) << q;
        if (board.occupied & s) {
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            char letter = '.';
            for (const auto& o : kOrder) {
                if (board.Pieces(o.code) & s) {
                    letter = o.letter;
                    break;
                }
            }
            fen += (black & s) && letter != '.' ? static_cast<char>(letter - 'A' + 'a') : letter;
        } else {
            ++empty;
        }
        // Index q is on the h-file here, so the row ends: the open count of empty squares is
        // written before the '/'. The slash after rank 1 is dropped below the loop.
        if (q % 8 == 0) {
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += '/';
        }
    }
    fen.DropRight(1);
    fen += board.side == kWhite ? " w " : " b ";
    const Bitboard c = board.castling;
    clsString rights;
    for (const CastlingLetter& l : kCastlingLetters)
        if ((c & l.king) && (c & l.rook)) rights += l.letter;
    fen += rights.IsEmpty() ? clsString("-") : rights;
    fen += ' ';
    fen += board.enPassant ? SquareText(board.enPassant) : clsString("-");
    return fen;
}

bool clsEngineZirvane::IsWhiteToMove()
{
    return board.side == kWhite;
}

} // namespace qlsChess
