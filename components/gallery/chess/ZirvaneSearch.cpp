// The fixed-depth alpha-beta search in negamax form, run without recursion over the node array:
// each node's best is its lower bound, its parent's best negated its upper bound. Moves are
// generated stage by stage, so a cut-off after a capture spares the quiet moves.
#include "clsEngineZirvane.h"

#include <algorithm>

namespace qlsChess {

namespace {

constexpr int kUnsearched = -15000;
// Scores are seen from the side to move at the node, so a mated or stalemated node reaches its
// parent with the sign turned.
constexpr int kMated = -10000;
constexpr int kDraw = -52;
constexpr uint32_t kStored = 0x04;
constexpr uint32_t kOnPath = 0x10;

// The range is symmetric, so a stored score can be negated and still fit 16 bits.
int16_t Clamp16(int score)
{
    return static_cast<int16_t>(std::clamp(score, -32767, 32767));
}

} // namespace

void clsEngineZirvane::ClearCounters()
{
    nodeCounter_ = 0;
    tableHits_ = 0;
    repetitionHits_ = 0;
}

// Returns the score for the side to move at the entry node, with board and top_ put back. The
// caller clears that node's legal count, and a node must lie before it, since its best is read as
// a bound. The depth is compared with ply, which is 1 at the root: from there depth 1 evaluates
// right after the root's moves, and depth 3 opens two more plies.
int clsEngineZirvane::Search(int depth)
{
    const int a = std::min(depth, kMaxDepth);
    clsSimpleNode* const entry = top_;
    clsSimpleNode* n = top_;
    clsMove* m = nullptr;

enter:
    n = top_;
    n->position = board;
    // Two plies up the same side is to move, so its best is already assured and serves as the
    // lower bound.
    n->best = n->ply >= 2 ? nodes_[n->ply - 2].best : kUnsearched;
    n->count = 0;
    n->stage = 0;
    n->current = nullptr;
    n->key = PositionKey(board);
    {
        clsTTEntry& e = table_->Entry(n->key);
        n->tableEntry = &e;
        if (e.key != n->key) {
            e.key = n->key;
            std::fill(std::begin(e.reserved), std::end(e.reserved), 0);
            e.depth = -1;
            e.score = kUnsearched;
        } else {
            ++tableHits_;
            if (e.depth >= a && (e.flags & kStored)) {
                n->best = e.score;
                goto leave;
            }
        }
    }
    // The node's legal count was cleared by whoever entered it.

generate:
    for (;;) {
        if (n->stage > 5) {
            // With all stages tried and no legal move, the node is mate when in check and
            // stalemate otherwise.
            if (n->legal == 0) n->best = n->inCheck ? kMated : kDraw;
            goto leave;
        }
        GenerateStage(n->stage);
        // A stage without moves leaves current at the end of the list, and the loop goes on to the
        // next stage.
        if (n->current != n->begin + n->count) break;
        ++n->stage;
    }

play:
    m = n->current;
    MakeMove(*m);
    if (board.occupied == board.kings) {
        m->score = 0;
        goto update;
    }
    // The attack test is run only when the node is in check or the moving piece leaves a square in
    // checkLines; other moves skip its cost.
    if ((n->inCheck || (m->from & n->checkLines)) && IsAttacked(board.kings & board.us, false)) {
        m->flags |= kFlagIllegal;
        board = n->position;
        goto advance;
    }
    ++nodeCounter_;
    ++n->legal;
    // Descends by hand: n->current keeps the move being searched, and the code at leave takes it
    // up again when the child is done.
    if (n->ply < a) {
        n->tableEntry->flags |= kOnPath;
        board.SwapSides();
        ++top_;
        top_->legal = 0;
        goto enter;
    }
    // Sides have not been swapped, so the value is the mover's and needs no negation.
    m->score = Clamp16(Evaluate() + board.material);

update:
    if (m->score > n->best) {
        n->best = m->score;
        clsTTEntry& e = *n->tableEntry;
        if (e.flags == 0 || a - n->ply < e.depth) {
            e.flags = kStored;
            e.score = n->best;
            e.depth = a - n->ply;
        }
        const clsSimpleNode& parent = nodes_[n->ply - 1];
        // Cut-off: if the parent already has 50, a best of -50 or more here means it gains nothing
        // from this move. An unsearched parent gives no bound.
        if (parent.best != kUnsearched && n->best >= -parent.best) {
            board = n->position;
            // SearchRoot reads this flag to pass over moves that did not beat its best.
            if (parent.current) parent.current->flags |= kFlagRefuted;
            goto leave;
        }
        if (m->score >= 5000) {
            board = n->position;
            goto leave;
        }
    }
    board = n->position;

advance:
    ++n->current;
    if (n->current == n->begin + n->count) {
        ++n->stage;
        goto generate;
    }
    goto play;

leave:
    n = top_;
    if (n->tableEntry) n->tableEntry->flags &= ~kOnPath;
    // On a stop the nodes in between are abandoned, so their path marks are cleared down to the
    // entry. The value returned is then unfinished, and SearchRoot discards it.
    if (n == entry || stop_) {
        for (clsSimpleNode* p = top_; p >= entry; --p)
            if (p->tableEntry) p->tableEntry->flags &= ~kOnPath;
        top_ = entry;
        board = entry->position;
        return entry->best;
    }
    --top_;
    n = top_;
    m = n->current;
    board = n->position;
    // The child's best is the opponent's view, so it is negated before the parent compares it.
    m->score = Clamp16(-nodes_[n->ply + 1].best);
    goto update;
}

// Needs the root's moves already generated. Sorting comes before the scores are cleared, as it
// uses those of the previous pass. Moves flagged as mated are not searched again.
int clsEngineZirvane::SearchRoot()
{
    clsSimpleNode& root = *root_;
    top_ = root_;
    SortByScore();
    ++nodeCounter_;
    root.best = kUnsearched;
    root.position = board;
    clsMove* const end = root.begin + root.count;
    for (clsMove* m = root.begin; m != end; ++m) {
        m->score = kUnsearched;
        m->flags &= ~kFlagRefuted;
    }
    for (clsMove* m = root.begin; m != end && !stop_; ++m) {
        // Search marks a refuted root move through this pointer, so it is set before the call.
        root.current = m;
        if (m->Captured() == kKing) {
            m->flags |= kFlagMates;
            m->score = 9999; // so that the think sees the win it reports
            SetBestMove(m);
            return 9999;
        }
        int score = kUnsearched;
        if (!(m->flags & kFlagMated)) {
            ++root.legal;
            MakeMove(*m);
            board.SwapSides();
            top_ = root_ + 1;
            top_->legal = 0;
            score = -Search(iterationDepth_);
            if (stop_) score = kUnsearched;
            top_ = root_;
            board = root.position;
        }
        if (stop_) break;
        // A refuted move keeps the unsearched score and leaves the mailbox alone.
        if (m->flags & kFlagRefuted) continue;
        m->score = Clamp16(score);
        const clsMove mailbox = BestMove();
        const bool isMailbox =
            m->from == mailbox.from && m->to == mailbox.to && (m->promotion & 0x0F) == (mailbox.promotion & 0x0F);
        if (score < -4999) m->flags |= kFlagMated;
        // The mailbox move is stored again even when its score has dropped, so that the mailbox
        // does not hold an outdated value.
        if (score > root.best || isMailbox) {
            root.best = score;
            if (mailbox.score < score || isMailbox) SetBestMove((m->flags & kFlagIllegal) ? nullptr : m);
        }
        if (root.best > 4999) break;
    }
    return root.best;
}

// Searches the root as one node, without touching the mailbox. A depth of 0 or less gives score 0
// and no nodes.
int clsEngineZirvane::SearchPosition(int depth, uint64_t& nodeCount)
{
    ResetNodes();
    ClearCounters();
    int score = 0;
    if (depth > 0) {
        SetMaxDepth(depth);
        iterationDepth_ = std::min(depth, kMaxDepth);
        root_->legal = 0;
        score = Search(iterationDepth_);
    }
    nodeCount = nodeCounter_;
    return score;
}

// The key is taken after the base class has played the move, so it belongs to the new position.
bool clsEngineZirvane::PlayMoveText(const clsString& text)
{
    if (!clsEngineInterface::PlayMoveText(text)) return false;
    // The game's positions are entered in the table under their keys.
    const uint64_t key = PositionKey(board);
    clsTTEntry& e = table_->Entry(key);
    top_->tableEntry = &e;
    e.key = key;
    std::fill(std::begin(e.reserved), std::end(e.reserved), 0);
    e.depth = 1000;
    e.score = -52;
    e.flags = 0x28;
    return true;
}

} // namespace qlsChess
