// The static evaluation: counts of pieces and squares times the sixteen weights, from the view
// of the side that has just moved (the board's side to move before the swap), material excluded.
#include "AttackTables.h"
#include "clsEngineZirvane.h"

#include <algorithm>

namespace qlsChess {

namespace {

constexpr Bitboard kFileA = 0x8080808080808080ULL;
constexpr Bitboard kFileH = 0x0101010101010101ULL;
constexpr Bitboard kEveryByte = 0x0101010101010101ULL;
// The rim without the two middle squares of each side: files d and e are left out on ranks 1 and
// 8, ranks 4 and 5 on files a and h.
constexpr Bitboard kEdge = 0xE7818100008181E7ULL;
constexpr Bitboard kBishopFilesACFH = 0xA5A5A5A5A5A5A5A5ULL;
// This set holds a8, b8, a7 and h1, g1, h2; the next one holds the same shape at h8 and a1.
constexpr Bitboard kCornersForACFH = 0xC080000000000103ULL;
constexpr Bitboard kCornersOther = 0x03010000000080C0ULL;
// This set contains a1 and the next one h1. Evaluate only asks whether both bishops stand within
// one of the two.
constexpr Bitboard kLightSquares = 0x55AA55AA55AA55AAULL;
constexpr Bitboard kDarkSquares = 0xAA55AA55AA55AA55ULL;
constexpr Bitboard kCentre = 0x0000003C3C000000ULL;
constexpr Bitboard kPoorKnight = 0xFFE7C38181C3E7FFULL;
constexpr Bitboard kPoorBishop = 0xFF818181818181FFULL;
constexpr Bitboard kRanks2And7 = 0x00FF00000000FF00ULL;
constexpr Bitboard kKingCentre = 0x183C7EFFFF7E3C18ULL;
// Every square but a, b, c, g and h on ranks 1 and 8. Together with kKingCentre it charges a king
// on e1 twice, on f1 once and on g1 not at all.
constexpr Bitboard kKingNotCorner = 0x1CFFFFFFFFFFFF1CULL;
constexpr Bitboard kRank1 = 0xFFULL;
constexpr Bitboard kRank8 = 0xFF00000000000000ULL;

// Doubling the shift covers 2, 4 and then 8 ranks, so three steps reach the edge. The starting
// squares stay in the result.
Bitboard FillNorth(Bitboard b)
{
    b |= b << 8;
    b |= b << 16;
    return b | (b << 32);
}

Bitboard FillSouth(Bitboard b)
{
    b |= b >> 8;
    b |= b >> 16;
    return b | (b >> 32);
}

Bitboard SpreadFiles(Bitboard b)
{
    return b | ((b & ~kFileA) << 1) | ((b & ~kFileH) >> 1);
}

// The number of files holding a pawn of the set (exact while no file holds two).
int FilesOf(Bitboard pawns)
{
    // The top byte of the product is the sum of the eight rank bytes: a2 (0x80) and c4 (0x20) give
    // 0xA0, two files.
    return PopCount((pawns * kEveryByte) >> 56);
}

int Doubled(Bitboard pawns)
{
    // A lone pawn finds its own bit in the product and drops out. For e2 and e4 the byte of rank 4
    // is 8 + 8 = 16, whose e-file bit is clear, so e4 remains and counts one.
    return PopCount(pawns & ~(pawns * kEveryByte));
}

Bitboard ZoneOf(Bitboard king)
{
    // SquareIndex needs a square, so a side without a king gets an empty zone.
    return king ? KingZone[SquareIndex(king)] : 0;
}

} // namespace

int clsEngineZirvane::PawnTerm(clsSimpleNode& node)
{
    if (node.pawnCacheKey == board.pawns) return node.pawnTerm;
    const Bitboard white = board.pawns & board.White();
    const Bitboard black = board.pawns & board.Black();
    // A black pawn on the same or a neighbouring file stops a white one from its own rank or
    // further north: with white on e5, a black pawn on d5 does so, one on d4 does not.
    const Bitboard passedWhite = white & ~SpreadFiles(FillSouth(black));
    const Bitboard passedBlack = black & ~SpreadFiles(FillNorth(white));
    int term = (FilesOf(passedWhite) - FilesOf(passedBlack)) * weights[4];
    // The passed pawns are counted white minus black and turned to the side's view here; the
    // doubled pawns below are already taken from that view. The cached value therefore depends on
    // the side as well as on the key.
    if (board.side == kBlack) term = -term;
    const Bitboard own = board.pawns & board.us;
    const Bitboard theirs = board.pawns & board.them;
    term += (Doubled(theirs) - Doubled(own)) * weights[5];
    node.pawnCacheKey = board.pawns;
    node.pawnTerm = term;
    return term;
}

int clsEngineZirvane::Evaluate()
{
    const clsBoard& b = board;
    clsSimpleNode& node = *top_;
    const int* w = weights;
    const int colour = b.side;
    const Bitboard us = b.us;
    const Bitboard them = b.them;
    const Bitboard ownKing = b.kings & us;
    const Bitboard theirKing = b.kings & them;

    int t = (PopCount(us & ZoneOf(theirKing)) - PopCount(them & ZoneOf(ownKing))) * w[10];

    // A bare enemy king against a side without pawns is scored here alone, and the later terms are
    // skipped. The piece count includes our own king, so 2 means king and one piece.
    if (theirKing && them == theirKing && !(b.pawns & us)) {
        const int pieces = PopCount(us);
        if (pieces == 1) return -52;
        const Bitboard others = us & ~ownKing;
        if (pieces == 2 && (others & (b.knights | b.bishops))) return -52;
        if (pieces == 3) {
            if ((others & b.knights) == others) return -52;
            const Bitboard bishops = others & b.bishops;
            if (bishops == others && ((bishops & kLightSquares) == bishops || (bishops & kDarkSquares) == bishops))
                return -52;
        }
        t += w[14];
        if (theirKing & kEdge) t += w[14];
        if (ownKing & ZoneOf(theirKing)) t += w[14];
        if (us & b.bishops & kBishopFilesACFH) return t + ((theirKing & kCornersForACFH) ? 4 * w[14] : 0);
        return t + ((theirKing & kCornersOther) ? 4 * w[14] : 0);
    }

    t += PawnTerm(node);

    const Bitboard notQueens = ~b.queens;
    t += (PopCount(us & notQueens & kCentre) - PopCount(them & notQueens & kCentre)) * w[0];

    t += (PopCount(us & b.rooks & node.rookTermSet) - PopCount(them & b.rooks & node.rookTermSet)) * w[8];

    auto poor = [&b](Bitboard side) {
        return PopCount(side & b.knights & kPoorKnight) + PopCount(side & b.bishops & kPoorBishop);
    };
    t += (poor(them) - poor(us)) * w[3];

    const Bitboard x = us & b.rooks & node.seventhRanks[1];
    const Bitboard y = them & b.rooks & node.seventhRanks[0];
    t += (PopCount(~(y | x) & kRanks2And7) - 8) * w[6];

    const int nonPawns = b.nonPawnCount[0] + b.nonPawnCount[1];
    // King placement counts while a queen is on the board or enough pieces remain.
    if (b.queens || nonPawns >= 6) {
        const int r = w[15];
        if (ownKing & kKingCentre) t -= r;
        if (theirKing & kKingCentre) t += r;
        if (ownKing & kKingNotCorner) t -= r;
        if (theirKing & kKingNotCorner) t += r;
        const Bitboard ownPawns = b.pawns & us;
        const Bitboard theirPawns = b.pawns & them;
        // The shifts reach the three squares in front of the king, upward for White and downward
        // for Black. A white king on g1 with pawns on f2, g2 and h2 earns three times r.
        for (const int s : {8, 7, 9}) {
            if (colour == kWhite) {
                if ((ownKing << s) & ownPawns) t += r;
                if ((theirKing >> s) & theirPawns) t -= r;
            } else {
                if ((ownKing >> s) & ownPawns) t += r;
                if ((theirKing << s) & theirPawns) t -= r;
            }
        }
    }

    if ((b.queens & us) && nonPawns >= 6) {
        auto undeveloped = [&b](Bitboard side, Bitboard first, Bitboard firstTwo) {
            int n = PopCount(side & (b.knights | b.bishops) & first);
            // Two or more minor pieces at home cost two extra when no queen stands on the side's
            // first two ranks, so four at home count 4 with the queen at home and 6 without.
            if (n >= 2 && !(side & b.queens & firstTwo)) n += 2;
            return n;
        };
        const bool white = colour == kWhite;
        const Bitboard ownFirst = white ? kRank1 : kRank8;
        const Bitboard theirFirst = white ? kRank8 : kRank1;
        const int own = undeveloped(us, ownFirst, white ? 0xFFFFULL : 0xFFFF000000000000ULL);
        const int their = undeveloped(them, theirFirst, white ? 0xFFFF000000000000ULL : 0xFFFFULL);
        t += (their - own) * w[1];
    }

    const Bitboard ownRooks = b.rooks & us;
    if ((ownKing & (kRank1 | kRank8)) && (ownRooks & (kRank1 | kRank8))) {
        // True when the king lies beyond all own rooks in bit order. King g1 is 2 and rooks a1 and
        // f1 have lowest bit 4, so it holds; king e1 between a1 and h1 fails both tests.
        if (ownKing > ownRooks || (ownRooks & (0 - ownRooks)) > ownKing) t += w[7];
    }

    if (ownKing & b.castling) t += w[12];
    if (theirKing & b.castling) t -= w[12];

    t += (std::min(PopCount(us & b.bishops), 2) - std::min(PopCount(them & b.bishops), 2)) * w[13];

    const int v = (b.pawnCount[colour] - 2 * b.nonPawnCount[colour]) * w[11];
    // With a positive weight, the side ahead gains from keeping pawns while pieces go, and the
    // side behind gains from the reverse.
    if (b.material + t > 0) t += v;
    else t -= v;
    return t;
}

} // namespace qlsChess
