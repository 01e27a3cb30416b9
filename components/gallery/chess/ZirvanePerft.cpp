// The node array's reset and the perft count: every move is made, tested and undone by a copy
// of the node's position, and en passant comes from the previous node's move.
#include "clsEngineZirvane.h"

#include <algorithm>

namespace qlsChess {

void clsEngineZirvane::ResetNodes()
{
    top_ = root_ = &nodes_[1];
    nodes_[0].begin = &moves_[0];
    nodes_[1].begin = &moves_[1];
    bool mover = board.side == kWhite;
    for (int i = 0; i < kNodeCount; ++i) {
        clsSimpleNode& node = nodes_[i];
        node.best = -15000;
        node.ply = i;
        node.current = nullptr;
        node.count = 0;
        node.legal = 0;
        node.stage = 0;
        node.pawnCacheKey = 1;
        node.sign = i % 2 ? 1 : -1;
        // Bit 0 is h1, so 0xFF00 is rank 2. Node 0 starts with the opponent's view; at the root
        // the first mask is therefore rank 7 when White is to move.
        node.seventhRanks[0] = mover ? 0xFF00ULL : 0x00FF000000000000ULL;
        node.seventhRanks[1] = mover ? 0x00FF000000000000ULL : 0xFF00ULL;
        mover = !mover;
    }
    SetRootPosition();
}

uint64_t clsEngineZirvane::Perft(int depth, uint8_t verbose)
{
    ResetNodes();
    nodeCounter_ = 0;
    if (depth > 0) {
        depth = std::min(depth, kMaxDepth);
        SetMaxDepth(depth);
        verbose_ = verbose;
        // Depth 0 in PerftCount already counts the moves of one ply, hence the minus one.
        nodeCounter_ = PerftCount(depth - 1);
    }
    return nodeCounter_;
}

uint64_t clsEngineZirvane::PerftCount(int depth)
{
    clsSimpleNode& node = *top_;
    node.position = board;
    node.castling = board.castling;
    GenerateAll();
    uint64_t count = 0;
    clsMove* const end = node.begin + node.count;
    for (clsMove* m = node.begin; m != end; ++m) {
        // If the king can be taken, the move leading here was not legal, so the whole node counts
        // nothing.
        if (m->Captured() == kKing) {
            board = node.position;
            return 0;
        }
        MakeMove(*m);
        // Tested before SwapSides, while board.us is still the mover.
        if (IsAttacked(board.kings & board.us, false)) {
            m->flags |= kFlagIllegal;
        } else if (depth > 0) {
            // The child's generator looks here for a double step, so it must be set before the
            // descent.
            node.current = m;
            board.SwapSides();
            ++top_;
            const uint64_t below = PerftCount(depth - 1);
            --top_;
            count += below;
            if (top_ == root_ && verbose_) {
                clsString number;
                number.SetNumber(below, false);
                const clsString line = MoveText(m, true) + " " + number;
                Output(line);
                clsOutBuffer::Push(line);
            }
        } else {
            ++count;
        }
        board = node.position;
    }
    return count;
}

} // namespace qlsChess
