// clsBoard: a chess position as 64-bit square sets, and clsMove, the engine's move record.
// Square numbering: bit 8 * rank + (7 - file), so h1 is bit 0, a1 bit 7 and a8 bit 63; one rank
// up is a left shift by 8, one file toward h a right shift by 1. The board holds no pointers and
// is copied as one 128-byte block into and out of the search nodes.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace qlsChess {

using Bitboard = uint64_t;

enum : uint8_t { kNone = 0, kPawn = 2, kKnight = 3, kBishop = 4, kRook = 5, kQueen = 6, kKing = 7 };
enum : int { kWhite = 0, kBlack = 1 };

// Move flags.
enum : uint8_t {
    kFlagCastling = 0x01,
    kFlagIllegal = 0x02,   // also the end sentinel of a list and an empty best-move copy
    kFlagMated = 0x04,     // at the root: loses to a mate
    kFlagMates = 0x08,     // at the root: captures the king
    kFlagRefuted = 0x10,
    kFlagDoubleStep = 0x20,
    kFlagEnPassant = 0x40,
};

constexpr int kPieceValue[8] = {0, 0, 105, 303, 303, 500, 940, 0};
constexpr const char* kPieceLetters = "--PNBRQK";

struct alignas(64) clsBoard {
    Bitboard us;
    Bitboard them;
    Bitboard pawns;
    Bitboard knights;
    Bitboard bishops;
    Bitboard rooks;
    Bitboard queens;
    Bitboard kings;
    Bitboard castling;  // rights as the king's and rooks' squares: h1+e1, e1+a1, h8+e8, e8+a8
    Bitboard enPassant; // the square a pawn passed over in a double step
    Bitboard occupied;
    uint64_t key;
    int side;
    int material;        // from the side to move's point of view
    int nonPawnCount[2]; // per colour, the king included
    int pawnCount[2];

    // Piece sets by code 2 ... 7 (pawns ... kings) through one index.
    Bitboard& Pieces(int code) { return (&pawns)[code - kPawn]; }
    Bitboard Pieces(int code) const { return (&pawns)[code - kPawn]; }
    Bitboard White() const { return side == kWhite ? us : them; }
    Bitboard Black() const { return side == kWhite ? them : us; }
    // The side to move changes: sets exchanged, side flipped, balance negated.
    void SwapSides()
    {
        const Bitboard t = us;
        us = them;
        them = t;
        side ^= 1;
        material = -material;
    }
};
static_assert(sizeof(clsBoard) == 128, "the board is restored by one 128-byte copy");

struct clsMove {
    uint8_t kind;         // low nibble the moving piece, high nibble the captured one
    uint8_t promotion;    // the piece a pawn becomes
    uint8_t flags;
    uint8_t mateDistance; // only in the best-move copy
    int16_t orderValue;
    int16_t score;
    Bitboard from;
    Bitboard to;
    Bitboard extra; // en passant: the captured pawn's square; castling: the rook's two squares

    int Piece() const { return kind & 0x0F; }
    int Captured() const { return kind >> 4; }
};
static_assert(sizeof(clsMove) == 32, "move records are 32 bytes");

// Key tables of fixed values. PieceKeys is indexed by square, board set (pawns ... kings,
// castling, en passant) and colour.
using PieceKeyTable = std::array<std::array<std::array<uint64_t, 2>, 8>, 64>;
extern const PieceKeyTable PieceKeys;
extern const std::array<uint64_t, 2> SideKeys;

// Bit-count tables of one byte.
extern const std::array<uint8_t, 256> PopCount8;
extern const std::array<uint8_t, 256> BitLength8;

inline int PopCount(Bitboard set)
{
    return std::popcount(set);
}
// The lowest square of a set; the set must not be empty.
inline int SquareIndex(Bitboard square)
{
    return std::countr_zero(square);
}

// The set reduced to its highest bit; 0 for an empty set.
inline Bitboard HighestBit(Bitboard set)
{
    return set ? Bitboard(1) << (63 - std::countl_zero(set)) : 0;
}
int FileOf(Bitboard square); // a = 0 ... h = 7
int RankOf(Bitboard square); // rank 1 = 0 ... rank 8 = 7
uint64_t ComputeKey(clsBoard& board);
uint64_t PositionKey(const clsBoard& board);
int CountMaterial(clsBoard& board);
// The board's pawn and piece counts of both colours, from its sets.
void CountPieces(clsBoard& board);

} // namespace qlsChess
