// clsSimpleNode: the per-ply frame of the search. The engine holds 128 of them, node 0 a
// sentinel below the root (node 1). A node's move list runs from its begin to the next node's
// begin, so the lists of all plies lie back to back in the engine's one move buffer.
#pragma once

#include "clsBoard.h"

namespace qlsChess {

struct clsTTEntry;

struct clsSimpleNode {
    clsMove* begin;
    clsMove* current;       // the move being searched; the previous node's leads here
    Bitboard castling;      // copy of the board's rights, taken at stage 0
    Bitboard pawnCacheKey;  // the pawn set of the cached pawn term; 1 matches no position
    Bitboard rookTermSet;   // read by the evaluation; nothing fills it
    Bitboard seventhRanks[2]; // the mover's and the other side's rank 7
    Bitboard kingRing;
    Bitboard ownKing;
    Bitboard checkLines;    // moves from elsewhere cannot expose the king
    uint64_t key;
    clsTTEntry* tableEntry;
    uint8_t inCheck;
    int best;
    int pawnTerm;
    int sign;
    int count;
    int ply;
    int legal;
    int stage;
    clsBoard position;      // the board when the node was entered; restored after every move
};

} // namespace qlsChess
