// Move generation in stages, the attack test, the legality filter and playing a move.
// Every set is walked from its lowest bit upward, so pieces and targets come from h1 to a8.
#include "AttackTables.h"
#include "clsEngineZirvane.h"

#include <algorithm>

namespace qlsChess {

namespace {

constexpr Bitboard kFileA = 0x8080808080808080ULL;
constexpr Bitboard kFileH = 0x0101010101010101ULL;
constexpr Bitboard kRank1 = 0x00000000000000FFULL;
constexpr Bitboard kRank3 = 0x0000000000FF0000ULL;
constexpr Bitboard kRank6 = 0x0000FF0000000000ULL;
constexpr Bitboard kRank8 = 0xFF00000000000000ULL;
constexpr Bitboard kCastlingSquares = 0x8900000000000089ULL; // a1 e1 h1 a8 e8 h8

inline Bitboard Lowest(Bitboard set)
{
    // Two's complement leaves just the lowest set bit: 10100 gives 00100, and an empty set gives
    // an empty set.
    return set & (0 - set);
}

inline int Index(Bitboard square)
{
    // The generators also pass whole sets, so the index has to be that of the lowest bit, the one
    // Lowest picks.
    return SquareIndex(square);
}

// The nearest occupied square of a ray: toward higher bits the lowest one, else the highest.
template <bool kUpward>
inline Bitboard Nearest(Bitboard blockers)
{
    if constexpr (kUpward) return Lowest(blockers);
    else return HighestBit(blockers);
}

// The empty squares of a ray from its start to the nearest occupied square.
template <bool kUpward>
inline Bitboard EmptyRun(Bitboard ray, const Bitboard (&rays)[64], Bitboard occupied)
{
    // From e1 northward with a piece on e4, the ray e2 to e8 loses e4 and everything beyond it,
    // which leaves e2 and e3.
    const Bitboard blockers = ray & occupied;
    if (!blockers) return ray;
    const Bitboard b = Nearest<kUpward>(blockers);
    return ray & ~(b | rays[Index(b)]);
}

// The first piece set, pawns ... kings, that holds the square: its code, or 0.
inline int CapturedAt(const clsBoard& b, Bitboard square)
{
    for (int code = kPawn; code <= kKing; ++code)
        if (b.Pieces(code) & square) return code;
    return kNone;
}

// Indexed by piece code and stored in orderValue, which SortByValue reads. MakeMove counts
// material with kPieceValue instead.
constexpr int16_t kCaptureValue[8] = {0, 0, 105, 303, 303, 500, 940, 5000};

} // namespace

// ---- record writers ----

inline void clsEngineZirvane::Write(Bitboard to)
{
    // A full buffer drops the move without a report. Callers that go on to change the record
    // compare write_ with its earlier value to learn whether one was written.
    if (write_ >= limit_) return;
    *write_ = template_;
    write_->to = to;
    ++write_;
}

// Writes a capture of whatever enemy piece stands on the target. The low four bits of kind hold
// the moving piece and the high four the captured one; both the high bits and the value are
// cleared again because the template serves the next moves too. True means an enemy was there,
// even if the buffer had no room.
bool clsEngineZirvane::AddCapture(Bitboard target)
{
    if (!(target & board.them)) return false;
    const int captured = CapturedAt(board, target);
    template_.kind = static_cast<uint8_t>(template_.kind | (captured << 4));
    template_.orderValue = kCaptureValue[captured];
    Write(target);
    template_.kind &= 0x0F;
    template_.orderValue = 0;
    return true;
}

bool clsEngineZirvane::AddQuiet(Bitboard target)
{
    if (target & board.occupied) return false;
    Write(target);
    return true;
}

void clsEngineZirvane::AddQuietSet(Bitboard targets)
{
    for (; targets; targets &= targets - 1) Write(Lowest(targets));
}

// Turns the record just written into a queen promotion and appends copies for the lesser pieces.
// The values are the new piece's capture value less the pawn's: 940 - 105 = 835, 500 - 105 = 395
// and 303 - 105 = 198. For a promoting capture they replace the captured piece's value.
void clsEngineZirvane::Promotion(clsMove* record)
{
    static constexpr struct {
        uint8_t piece;
        int16_t value;
    } kLesser[] = {{kKnight, 198}, {kBishop, 198}, {kRook, 395}};
    record->promotion = kQueen;
    record->orderValue = 835;
    for (const auto& p : kLesser) {
        if (write_ >= limit_) return;
        *write_ = *record;
        write_->promotion = p.piece;
        write_->orderValue = p.value;
        ++write_;
    }
}

void clsEngineZirvane::AddPawnCapture(Bitboard target)
{
    clsMove* const record = write_;
    // When the buffer is full, record points at a slot that was never filled, so the pointer test
    // has to come before Promotion.
    if (AddCapture(target) && write_ != record && (target & (kRank1 | kRank8))) Promotion(record);
}

void clsEngineZirvane::AddPawnPush(Bitboard target)
{
    clsMove* const record = write_;
    if (AddQuiet(target) && write_ != record && (target & (kRank1 | kRank8))) Promotion(record);
}

void clsEngineZirvane::AddEnPassant(Bitboard from, Bitboard to, Bitboard victim)
{
    if (write_ >= limit_) return;
    clsMove& m = *write_++;
    // The record starts from a blank one rather than from the template. The captured pawn does not
    // stand on the target square, so extra carries its square for MakeMove.
    m = clsMove{};
    m.kind = kPawn | (kPawn << 4);
    m.flags = kFlagEnPassant;
    m.orderValue = 105;
    m.from = from;
    m.to = to;
    m.extra = victim;
}

// ---- generators ----

void clsEngineZirvane::PawnCaptures()
{
    const Bitboard own = board.pawns & board.us;
    if (!own) return;
    template_.kind = kPawn;

    // En passant comes from the move that led here, not from the board's set.
    const clsMove* previous = nodes_[top_->ply - 1].current;
    if (previous && (previous->flags & kFlagDoubleStep) && previous->from && previous->to) {
        const Bitboard victim = previous->to;
        // The skipped square is the mean of both ends: e2 is 11 and e4 is 27, so (11 + 27) / 2 =
        // 19, e3. A capturing pawn stands beside the victim, and the file masks keep that
        // neighbour on the same rank.
        const Bitboard passed = Bitboard(1) << ((Index(previous->from) + Index(victim)) / 2);
        // A victim that is no enemy pawn (a hand-made position) gives no capture.
        if ((victim & board.them & board.pawns) && !(passed & board.occupied)) {
            if (const Bitboard west = ((victim & ~kFileA) << 1) & own) AddEnPassant(west, passed, victim);
            if (const Bitboard east = ((victim & ~kFileH) >> 1) & own) AddEnPassant(east, passed, victim);
        }
    }

    const Bitboard them = board.them;
    if (board.side == kWhite) {
        // All pawns are shifted at once and the loop walks the targets; shifting a target back
        // gives its pawn. A pawn on e4 (bit 27) reaches d5 (bit 36), and the a-file is masked
        // because its pawns would wrap to the h-file.
        for (Bitboard t = ((own & ~kFileA) << 9) & them; t; t &= t - 1) {
            template_.from = Lowest(t) >> 9;
            AddPawnCapture(Lowest(t));
        }
        for (Bitboard t = ((own & ~kFileH) << 7) & them; t; t &= t - 1) {
            template_.from = Lowest(t) >> 7;
            AddPawnCapture(Lowest(t));
        }
    } else {
        for (Bitboard t = ((own & ~kFileH) >> 9) & them; t; t &= t - 1) {
            template_.from = Lowest(t) << 9;
            AddPawnCapture(Lowest(t));
        }
        for (Bitboard t = ((own & ~kFileA) >> 7) & them; t; t &= t - 1) {
            template_.from = Lowest(t) << 7;
            AddPawnCapture(Lowest(t));
        }
    }
}

void clsEngineZirvane::PawnPushes()
{
    const Bitboard own = board.pawns & board.us;
    if (!own) return;
    template_.kind = kPawn;
    const Bitboard empty = ~board.occupied;
    const bool white = board.side == kWhite;
    const Bitboard single = (white ? own << 8 : own >> 8) & empty;
    // Only a pawn from its home rank can have a single step that lands on rank 3, or rank 6 for
    // Black. Since single holds empty squares only, the square passed over is known to be free.
    const Bitboard twice = (white ? (single & kRank3) << 8 : (single & kRank6) >> 8) & empty;
    for (Bitboard t = single; t; t &= t - 1) {
        template_.from = white ? Lowest(t) >> 8 : Lowest(t) << 8;
        AddPawnPush(Lowest(t));
    }
    for (Bitboard t = twice; t; t &= t - 1) {
        template_.from = white ? Lowest(t) >> 16 : Lowest(t) << 16;
        clsMove* const record = write_;
        AddPawnPush(Lowest(t));
        // PawnCaptures reads this flag from the previous move to offer en passant. A double step
        // never reaches the last rank, so record is the only one written.
        if (write_ != record) record->flags |= kFlagDoubleStep;
    }
}

// Serves knights and kings, whose targets depend on no squares in between. The lowest piece is
// handled and then cleared from the set.
void clsEngineZirvane::StepCaptures(int kind, Bitboard pieces, const Bitboard (&steps)[64])
{
    template_.kind = static_cast<uint8_t>(kind);
    for (; pieces; pieces &= pieces - 1) {
        template_.from = Lowest(pieces);
        for (Bitboard t = steps[Index(pieces)] & board.them; t; t &= t - 1) AddCapture(Lowest(t));
    }
}

void clsEngineZirvane::StepQuiets(int kind, Bitboard pieces, const Bitboard (&steps)[64])
{
    template_.kind = static_cast<uint8_t>(kind);
    for (; pieces; pieces &= pieces - 1) {
        template_.from = Lowest(pieces);
        AddQuietSet(steps[Index(pieces)] & ~board.occupied);
    }
}

void clsEngineZirvane::DiagonalCaptures(int kind)
{
    template_.kind = static_cast<uint8_t>(kind);
    const Bitboard occ = board.occupied;
    for (Bitboard pieces = board.Pieces(kind) & board.us; pieces; pieces &= pieces - 1) {
        const int q = Index(pieces);
        // A piece with no enemy anywhere on its diagonals is skipped before the four ray lookups.
        if (!(BishopLines[q] & board.them)) continue;
        template_.from = Lowest(pieces);
        // Bits fall toward the south, so the nearest piece on a southern ray is its highest bit
        // and on a northern ray its lowest. The nearest piece may be our own; AddCapture then
        // refuses it.
        if (const Bitboard o = RaySW[q] & occ) AddCapture(Nearest<false>(o));
        if (const Bitboard o = RayNW[q] & occ) AddCapture(Nearest<true>(o));
        if (const Bitboard o = RayNE[q] & occ) AddCapture(Nearest<true>(o));
        if (const Bitboard o = RaySE[q] & occ) AddCapture(Nearest<false>(o));
    }
}

void clsEngineZirvane::DiagonalQuiets(int kind)
{
    template_.kind = static_cast<uint8_t>(kind);
    const Bitboard occ = board.occupied;
    for (Bitboard pieces = board.Pieces(kind) & board.us; pieces; pieces &= pieces - 1) {
        const int q = Index(pieces);
        template_.from = Lowest(pieces);
        AddQuietSet(EmptyRun<false>(RaySW[q], RaySW, occ));
        AddQuietSet(EmptyRun<true>(RayNW[q], RayNW, occ));
        AddQuietSet(EmptyRun<false>(RaySE[q], RaySE, occ));
        AddQuietSet(EmptyRun<true>(RayNE[q], RayNE, occ));
    }
}

void clsEngineZirvane::LineCaptures(int kind)
{
    template_.kind = static_cast<uint8_t>(kind);
    const Bitboard occ = board.occupied;
    for (Bitboard pieces = board.Pieces(kind) & board.us; pieces; pieces &= pieces - 1) {
        const int q = Index(pieces);
        if (!(RookLines[q] & board.them)) continue;
        template_.from = Lowest(pieces);
        // East runs to lower bits and west to higher ones. For a rook on e1 (bit 3) the eastern
        // ray is bits 2 to 0, so f1, the highest, is the nearest.
        if (const Bitboard o = RayE[q] & occ) AddCapture(Nearest<false>(o));
        if (const Bitboard o = RayN[q] & occ) AddCapture(Nearest<true>(o));
        if (const Bitboard o = RayW[q] & occ) AddCapture(Nearest<true>(o));
        if (const Bitboard o = RayS[q] & occ) AddCapture(Nearest<false>(o));
    }
}

void clsEngineZirvane::LineQuiets(int kind)
{
    template_.kind = static_cast<uint8_t>(kind);
    const Bitboard occ = board.occupied;
    for (Bitboard pieces = board.Pieces(kind) & board.us; pieces; pieces &= pieces - 1) {
        const int q = Index(pieces);
        template_.from = Lowest(pieces);
        AddQuietSet(EmptyRun<false>(RayE[q], RayE, occ));
        AddQuietSet(EmptyRun<true>(RayW[q], RayW, occ));
        AddQuietSet(EmptyRun<true>(RayN[q], RayN, occ));
        AddQuietSet(EmptyRun<false>(RayS[q], RayS, occ));
    }
}

// Offers castling from the set of home squares that still carry the right. Both the king's square
// and the rook's must be in it, and the king must not be in check; inCheck comes from PrepareNode,
// so the node has to be prepared first.
void clsEngineZirvane::Castling()
{
    const Bitboard rights = board.castling;
    if (!(rights & kCastlingSquares)) return;
    const bool white = board.side == kWhite;
    const Bitboard home = white ? 0x08ULL : 0x08ULL << 56; // e1 or e8
    const Bitboard king = board.kings & board.us;
    if (!(king & home & rights)) return;
    const Bitboard hRook = rights & board.us & (white ? 0x01ULL : 0x01ULL << 56);
    const Bitboard aRook = rights & board.us & (white ? 0x80ULL : 0x80ULL << 56);
    if (!(hRook | aRook) || top_->inCheck) return;

    auto step = [&](Bitboard rook, Bitboard kingTo, Bitboard rookTo, Bitboard between) {
        // The square the king crosses, which is the rook's target, is tested here. The king's own
        // target is left to the legality test after the move.
        if ((between & board.occupied) || IsAttacked(rookTo, false) || write_ >= limit_) return;
        clsMove& m = *write_++;
        m = clsMove{};
        m.kind = kKing;
        m.flags = kFlagCastling;
        m.from = king;
        m.to = kingTo;
        // Both rook squares go into extra; MakeMove tells them apart by which one is occupied.
        m.extra = rook | rookTo;
    };
    if (hRook) step(hRook, king >> 2, king >> 1, (king >> 1) | (king >> 2));
    // The third square, b1 or b8, has to be empty for the rook to pass, but an attack on it does
    // not matter.
    if (aRook) step(aRook, king << 2, king << 1, (king << 1) | (king << 2) | (king << 3));
}

// ---- stage driver ----

void clsEngineZirvane::PrepareNode(clsSimpleNode& node)
{
    node.castling = board.castling;
    node.ownKing = board.kings & board.us;
    // Bit 0 is h1, where no pawn can stand, so this key matches no real pawn set and forces
    // PawnTerm to compute. A zero would match a board without pawns.
    node.pawnCacheKey = 1;
    node.kingRing = node.ownKing ? KingSteps[Index(node.ownKing)] : 0;
    node.inCheck = node.ownKing && IsAttacked(node.ownKing, false);
    node.checkLines = node.ownKing;
    if (node.ownKing && !node.inCheck) {
        const int k = Index(node.ownKing);
        // The entire lines through the king are added as soon as an enemy slider stands on them,
        // with or without pieces in between. For a king in check the set stays at its own square.
        if (RookLines[k] & board.them & (board.rooks | board.queens)) node.checkLines |= RookLines[k];
        if (BishopLines[k] & board.them & (board.bishops | board.queens)) node.checkLines |= BishopLines[k];
    }
}

// Stages 0 and -1 start the node's list afresh, and stages 1 to 5 append to it, so stage 0 must
// run first on a node. The return value is the length of the whole list, not of this stage alone.
int clsEngineZirvane::GenerateStage(int stage)
{
    clsSimpleNode& node = *top_;
    if (stage == 0 || stage == -1) {
        PrepareNode(node);
        node.legal = 0;
        node.count = 0;
        write_ = node.begin;
    } else {
        write_ = node.begin + node.count;
    }
    // The node's current move is set to the first move of this stage, so a caller can go on from
    // there without seeing the earlier ones again.
    node.current = write_;

    // A side without a king gets no moves.
    if (node.ownKing) {
        const Bitboard us = board.us;
        // All stages (-1) run the capture stages in order, then the quiet moves in the order
        // of stage 5 except that the king's steps come before the pawn pushes.
        switch (stage) {
        case -1:
        case 0:
            PawnCaptures();
            if (stage == 0) break;
            [[fallthrough]];
        case 1:
            StepCaptures(kKnight, board.knights & us, KnightSteps);
            DiagonalCaptures(kBishop);
            if (stage == 1) break;
            [[fallthrough]];
        case 2:
            LineCaptures(kRook);
            if (stage == 2) break;
            [[fallthrough]];
        case 3:
            LineCaptures(kQueen);
            DiagonalCaptures(kQueen);
            StepCaptures(kKing, board.kings & us, KingSteps);
            if (stage == 3) break;
            [[fallthrough]];
        case 4:
            StepQuiets(kKnight, board.knights & us, KnightSteps);
            DiagonalQuiets(kBishop);
            LineQuiets(kRook);
            if (stage == 4) break;
            LineQuiets(kQueen);
            DiagonalQuiets(kQueen);
            StepQuiets(kKing, board.kings & us, KingSteps);
            PawnPushes();
            Castling();
            break;
        case 5:
            LineQuiets(kQueen);
            DiagonalQuiets(kQueen);
            PawnPushes();
            StepQuiets(kKing, board.kings & us, KingSteps);
            Castling();
            break;
        default: break;
        }
    }

    node.count = static_cast<int>(write_ - node.begin);
    // The lists of all plies lie one behind the other in one buffer. Appending a stage here
    // overwrites the next ply's moves, so work on the deeper node must be finished by then.
    if (node.ply + 1 < kNodeCount) nodes_[node.ply + 1].begin = write_;
    // The record after the last move is marked as an end. It may lie at limit_ itself, so the
    // buffer needs room for one record beyond the limit.
    write_->flags = kFlagIllegal;
    return node.count;
}

// ---- attack test, playing and filtering ----

bool clsEngineZirvane::IsAttacked(Bitboard square, bool byMover) const
{
    // A missing king gives an empty square and so counts as not attacked.
    if (!square) return false;
    const clsBoard& b = board;
    const Bitboard a = byMover ? b.us : b.them;
    // Pawns are found with the opposite colour's captures: a white pawn on e4 would take on d5 and
    // f5, which are just the squares from which black pawns attack e4.
    const int colour = byMover ? b.side ^ 1 : b.side;
    const int q = Index(square);
    if (((KnightSteps[q] & b.knights) | (qlsChess::PawnCaptures[colour][q] & b.pawns) | (KingSteps[q] & b.kings)) & a)
        return true;
    const Bitboard occ = b.occupied;
    // The rays are followed only when a fitting slider stands somewhere on the lines. It attacks
    // if it is the first piece met; an empty ray must yield an empty set.
    if (const Bitboard d = (b.queens | b.bishops) & a & BishopLines[q]) {
        if (const Bitboard o = RayNE[q] & occ; Nearest<true>(o) & d) return true;
        if (const Bitboard o = RayNW[q] & occ; Nearest<true>(o) & d) return true;
        if (const Bitboard o = RaySE[q] & occ; Nearest<false>(o) & d) return true;
        if (const Bitboard o = RaySW[q] & occ; Nearest<false>(o) & d) return true;
    }
    if (const Bitboard d = (b.queens | b.rooks) & a & RookLines[q]) {
        if (const Bitboard o = RayN[q] & occ; Nearest<true>(o) & d) return true;
        if (const Bitboard o = RayW[q] & occ; Nearest<true>(o) & d) return true;
        if (const Bitboard o = RayE[q] & occ; Nearest<false>(o) & d) return true;
        if (const Bitboard o = RayS[q] & occ; Nearest<false>(o) & d) return true;
    }
    return false;
}

namespace {

// The castling-set part of the key on the given squares.
inline uint64_t CastlingKey(const clsBoard& b, Bitboard squares)
{
    uint64_t key = 0;
    const Bitboard white = b.White();
    // Only occupied squares count. After castling the rook's old square is still in the castling
    // set but empty, and this mask keeps it out of the key.
    for (Bitboard s = squares & b.castling & b.occupied; s; s &= s - 1) {
        const int q = SquareIndex(s);
        key ^= PieceKeys[q][6][(white >> q) & 1 ? kWhite : kBlack];
    }
    return key;
}

} // namespace

// Applies a move to the board and updates the key, the material and the counts along with it. The
// sides are not swapped, so board.us is still the mover and the king test can follow directly;
// callers then run SetEnPassant and SwapSides. There is no reverse step: callers restore the board
// from a saved position.
void clsEngineZirvane::MakeMove(const clsMove& m)
{
    clsBoard& b = board;
    const int colour = b.side;
    const int other = colour ^ 1;
    const int piece = m.Piece();
    const int captured = m.Captured();
    const Bitboard touched = m.from | m.to | m.extra;
    const bool castlingKey = (touched & b.castling) != 0;
    uint64_t key = b.key;
    // The old castling part is taken out while the board still shows the old position; the new
    // part goes in after the change below.
    if (castlingKey) key ^= CastlingKey(b, touched);

    b.us ^= m.from | m.to;
    b.Pieces(piece) ^= m.from;
    key ^= PieceKeys[Index(m.from)][piece - kPawn][colour];
    if (captured) {
        const Bitboard at = (m.flags & kFlagEnPassant) ? m.extra : m.to;
        b.them &= ~at;
        // The captured piece must go before the mover is placed. When a rook takes a rook both are
        // in the same set, and the other order would erase the piece that has just arrived.
        b.Pieces(captured) &= ~at;
        key ^= PieceKeys[Index(at)][captured - kPawn][other];
        b.material += kPieceValue[captured];
        if (captured == kPawn) --b.pawnCount[other];
        else --b.nonPawnCount[other];
    }
    const int placed = m.promotion ? m.promotion : piece;
    b.Pieces(placed) |= m.to;
    key ^= PieceKeys[Index(m.to)][placed - kPawn][colour];
    if (m.promotion) {
        b.material += kPieceValue[placed] - kPieceValue[kPawn];
        --b.pawnCount[colour];
        ++b.nonPawnCount[colour];
    }
    if (m.flags & kFlagCastling) {
        // The king has already moved in b.us, so the rook's old square is the one of the two still
        // held by our side. The xor then moves the rook in both sets.
        const Bitboard rookFrom = m.extra & b.us;
        const Bitboard rookTo = m.extra & ~rookFrom;
        b.us ^= m.extra;
        b.rooks ^= m.extra;
        key ^= PieceKeys[Index(rookFrom)][kRook - kPawn][colour] ^ PieceKeys[Index(rookTo)][kRook - kPawn][colour];
    }
    // CastlingKey reads occupied, so it has to be rebuilt before the new castling part is
    // computed.
    b.occupied = b.us | b.them;
    if (castlingKey) {
        // A piece leaving its home square ends that right, and so does a capture landing on it.
        b.castling &= ~(m.from | m.to);
        key ^= CastlingKey(b, touched);
    }
    b.key = key;
}

void clsEngineZirvane::SetEnPassant(const clsMove& m)
{
    // The square stored is the one passed over, e3 after e2 to e4. It depends on the mover's
    // colour, so the call belongs before SwapSides.
    if (m.flags & kFlagDoubleStep) board.enPassant = board.side == kWhite ? m.to >> 8 : m.to << 8;
    else board.enPassant = 0;
}

// Plays each move and keeps those that leave the own king unattacked, closing the gaps in place.
// node.position must hold the current position, as the board is restored from it after every move.
int clsEngineZirvane::FilterLegal()
{
    clsSimpleNode& node = *top_;
    clsMove* kept = node.begin;
    for (clsMove* m = node.begin; m != node.begin + node.count; ++m) {
        MakeMove(*m);
        const bool attacked = IsAttacked(board.kings & board.us, false);
        board = node.position;
        if (attacked) {
            m->flags |= kFlagIllegal;
            continue;
        }
        // kept never runs ahead of m, so no move is overwritten before it has been tested.
        if (kept != m) *kept = *m;
        ++kept;
    }
    node.count = static_cast<int>(kept - node.begin);
    // The shorter list frees records at its end, so the next ply starts directly behind the last
    // kept move. With ten moves and three dropped, that is index 7.
    if (node.ply + 1 < kNodeCount) nodes_[node.ply + 1].begin = kept;
    kept->flags |= kFlagIllegal;
    return node.count;
}

// Highest value first. Equal moves may end up in either order, and pointers into the list, such as
// the node's current move, may point to a different move afterwards.
void clsEngineZirvane::SortByValue()
{
    clsSimpleNode& node = *top_;
    std::sort(node.begin, node.begin + node.count,
              [](const clsMove& a, const clsMove& b) { return a.orderValue > b.orderValue; });
}

// The same order by score, so the scores must have been set before the call.
void clsEngineZirvane::SortByScore()
{
    clsSimpleNode& node = *top_;
    std::sort(node.begin, node.begin + node.count,
              [](const clsMove& a, const clsMove& b) { return a.score > b.score; });
}

} // namespace qlsChess
