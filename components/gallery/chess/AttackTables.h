// Attack and ray tables: per-square sets that move generation, the attack test and the
// evaluation look up instead of walking the board. North is toward rank 8 (bit + 8), east toward
// the h-file (bit - 1). No ray holds its own square; rays stop at the board edge. The byte tables
// take an occupancy pattern of one rank or file (bit 0 = the h-file or rank-1 end) and give a
// mask repeated in all eight bytes.
#pragma once

#include "clsBoard.h"

namespace qlsChess {

enum AttackTable : int {
    kQueenLines,
    kRayN,
    kRayE,
    kRayW,
    kRayS,
    kRayNE,
    kRaySE,
    kRayNW,
    kRaySW,
    kRookLines,
    kBishopLines,
    kKnightSteps,
    kKingSteps,
    kKingZone,
    kWhitePawnCaptures,
    kBlackPawnCaptures,
    kAttackTableCount
};

extern Bitboard AttackTables[kAttackTableCount][64];
extern Bitboard FileOfHighBit[256];
extern Bitboard BetweenHighBits[256];
extern Bitboard BetweenLowBits[256];

inline Bitboard (&QueenLines)[64] = AttackTables[kQueenLines];
inline Bitboard (&RayN)[64] = AttackTables[kRayN];
inline Bitboard (&RayE)[64] = AttackTables[kRayE];
inline Bitboard (&RayW)[64] = AttackTables[kRayW];
inline Bitboard (&RayS)[64] = AttackTables[kRayS];
inline Bitboard (&RayNE)[64] = AttackTables[kRayNE];
inline Bitboard (&RaySE)[64] = AttackTables[kRaySE];
inline Bitboard (&RayNW)[64] = AttackTables[kRayNW];
inline Bitboard (&RaySW)[64] = AttackTables[kRaySW];
inline Bitboard (&RookLines)[64] = AttackTables[kRookLines];
inline Bitboard (&BishopLines)[64] = AttackTables[kBishopLines];
inline Bitboard (&KnightSteps)[64] = AttackTables[kKnightSteps];
inline Bitboard (&KingSteps)[64] = AttackTables[kKingSteps];
inline Bitboard (&KingZone)[64] = AttackTables[kKingZone];
// Indexed by colour, then square.
inline Bitboard (*const PawnCaptures)[64] = &AttackTables[kWhitePawnCaptures];

// Fills every table; later calls do nothing. The module calls it while the program starts.
void InitAttackTables();

} // namespace qlsChess
