/*
 * Computes the lookup tables once, while the program starts, from plain coordinate arithmetic. A
 * static initialiser calls InitAttackTables, which runs Fill under a once flag; Fill writes the
 * per-square sets first and then the tables indexed by an occupancy byte. Within one square the
 * order matters, since the rook, bishop and queen lines are unions of rays stored just before.
 * Readers use the tables without a lock, so nothing may write to them after the fill.
 */
#include "AttackTables.h"

#include <cstdlib>
#include <mutex>

namespace qlsChess {

Bitboard AttackTables[kAttackTableCount][64];
Bitboard FileOfHighBit[256];
Bitboard BetweenHighBits[256];
Bitboard BetweenLowBits[256];

namespace {

constexpr Bitboard kEveryByte = 0x0101010101010101ULL;
constexpr Bitboard kFileA = 0x8080808080808080ULL;
constexpr Bitboard kFileH = 0x0101010101010101ULL;

Bitboard SquareAt(int file, int rank)
{
    // Off the board the result is the empty set. That ends the loop in Walk and lets Fill combine
    // neighbours without edge tests. On the board h1 is bit 0, e1 bit 3 and a1 bit 7.
    if (file < 0 || file > 7 || rank < 0 || rank > 7) return 0;
    return Bitboard(1) << (8 * rank + (7 - file));
}

// The squares from (file, rank) stepping by (df, dr) up to the edge, the start excluded.
Bitboard Walk(int file, int rank, int df, int dr)
{
    Bitboard set = 0;
    for (int f = file + df, r = rank + dr; SquareAt(f, r); f += df, r += dr) set |= SquareAt(f, r);
    return set;
}

// One square in each of the eight directions, without wrapping across the a/h files.
Bitboard Spread(Bitboard b)
{
    const Bitboard west = (b & ~kFileA) << 1;
    const Bitboard east = (b & ~kFileH) >> 1;
    const Bitboard row = b | west | east;
    return row | (row << 8) | (row >> 8);
}

Bitboard KnightFrom(Bitboard b)
{
    // Each shift drops the files from which it would wrap: << 17 goes two ranks up and one file
    // west, so only the a-file is masked, while << 10 goes two files west and needs a and b
    // masked.
    constexpr Bitboard kFilesAB = kFileA | (kFileA >> 1);
    constexpr Bitboard kFilesGH = kFileH | (kFileH << 1);
    return ((b & ~kFileA) << 17) | ((b & ~kFileH) << 15) | ((b & ~kFilesAB) << 10) | ((b & ~kFilesGH) << 6) |
           ((b & ~kFileH) >> 17) | ((b & ~kFileA) >> 15) | ((b & ~kFilesGH) >> 10) | ((b & ~kFilesAB) >> 6);
}

void Fill()
{
    for (int q = 0; q < 64; ++q) {
        const Bitboard b = Bitboard(1) << q;
        const int file = 7 - q % 8;
        const int rank = q / 8;
        Bitboard* t[kAttackTableCount];
        // The multiplication copies the bit into every higher rank and the xor takes out the
        // start. Division by 255 does the same downward: e3 is bit 19, and 524288 / 255 = 2056,
        // which is bits 11 and 3, e2 and e1.
        for (int k = 0; k < kAttackTableCount; ++k) t[k] = &AttackTables[k][q];
        *t[kRayN] = (b * kEveryByte) ^ b;
        *t[kRayS] = b / 255;
        *t[kRayE] = Walk(file, rank, 1, 0);
        *t[kRayW] = Walk(file, rank, -1, 0);
        *t[kRayNE] = Walk(file, rank, 1, 1);
        *t[kRaySE] = Walk(file, rank, 1, -1);
        *t[kRayNW] = Walk(file, rank, -1, 1);
        *t[kRaySW] = Walk(file, rank, -1, -1);
        *t[kRookLines] = *t[kRayN] | *t[kRayE] | *t[kRayS] | *t[kRayW];
        *t[kBishopLines] = *t[kRayNE] | *t[kRaySE] | *t[kRayNW] | *t[kRaySW];
        *t[kQueenLines] = *t[kRookLines] | *t[kBishopLines];
        *t[kKnightSteps] = KnightFrom(b);
        *t[kKingSteps] = Spread(b) & ~b;
        // The king zone is the 5 x 5 block around the square without its four corners, the square
        // itself included: 21 squares in the middle of the board, 8 for h1.
        Bitboard zone = 0;
        for (int df = -2; df <= 2; ++df)
            for (int dr = -2; dr <= 2; ++dr)
                if (std::abs(df) != 2 || std::abs(dr) != 2) zone |= SquareAt(file + df, rank + dr);
        *t[kKingZone] = zone;
        *t[kWhitePawnCaptures] = SquareAt(file - 1, rank + 1) | SquareAt(file + 1, rank + 1);
        *t[kBlackPawnCaptures] = SquareAt(file - 1, rank - 1) | SquareAt(file + 1, rank - 1);
    }
    // Pattern 41 has bits 5, 3 and 0: the high gap is bit 4, the low gap bits 1 and 2. With a
    // single bit the gaps run to the ends of the byte. Entry 0 stays zero.
    for (int j = 1; j < 256; ++j) {
        const int high = std::bit_width(static_cast<unsigned>(j)) - 1;
        const unsigned rest = static_cast<unsigned>(j) & ~(1u << high);
        const int below = rest ? std::bit_width(rest) - 1 : -1;
        const int low = std::countr_zero(static_cast<unsigned>(j));
        const unsigned above = static_cast<unsigned>(j) & ~(1u << low);
        const int next = above ? std::countr_zero(above) : 8;
        FileOfHighBit[j] = (Bitboard(1) << high) * kEveryByte;
        const unsigned upToBelow = below < 0 ? 0 : (2u << below) - 1;
        BetweenHighBits[j] = Bitboard(((1u << high) - 1) & ~upToBelow) * kEveryByte;
        BetweenLowBits[j] = Bitboard(((1u << next) - 1) & ~((2u << low) - 1)) * kEveryByte;
    }
}

// The flag needs no run-time construction, so InitAttackTables also works when another static
// initialiser calls it before startUp is reached.
std::once_flag filled;

// The tables stand before any engine object exists.
[[maybe_unused]] const bool startUp = (InitAttackTables(), true);

} // namespace

void InitAttackTables()
{
    std::call_once(filled, Fill);
}

} // namespace qlsChess
