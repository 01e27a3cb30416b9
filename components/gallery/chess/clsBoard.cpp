/*
 * Fills the key and bit-count tables and derives squares, hash keys, material and piece counts
 * from a board's sets. ComputeKey stores a key of the pieces in the board, and PositionKey
 * combines that stored key with the state of the game, so it is only as current as the last
 * update. Material is counted for the side to move, the piece counts by colour.
 */
#include "clsBoard.h"

namespace qlsChess {

namespace {

// splitmix64: fixed, well spread values without any state at run time.
constexpr uint64_t Mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

constexpr PieceKeyTable MakePieceKeys()
{
    PieceKeyTable keys{};
    // The running number ties each key to the loop order: square 0, set 0 gets Mix(1) and Mix(2),
    // set 1 gets Mix(3) and Mix(4). Another nesting changes the keys.
    uint64_t n = 1;
    for (auto& square : keys)
        for (auto& set : square)
            for (auto& colour : set) colour = Mix(n++);
    return keys;
}

constexpr std::array<uint8_t, 256> MakePopCount8()
{
    std::array<uint8_t, 256> t{};
    for (int j = 0; j < 256; ++j) t[j] = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(j)));
    return t;
}

constexpr std::array<uint8_t, 256> MakeBitLength8()
{
    std::array<uint8_t, 256> t{};
    for (int j = 0; j < 256; ++j) t[j] = static_cast<uint8_t>(std::bit_width(static_cast<unsigned>(j)));
    return t;
}

} // namespace

const PieceKeyTable PieceKeys = MakePieceKeys();
const std::array<uint64_t, 2> SideKeys = {Mix(0xC0FFEE01ULL), Mix(0xC0FFEE02ULL)};
const std::array<uint8_t, 256> PopCount8 = MakePopCount8();
const std::array<uint8_t, 256> BitLength8 = MakeBitLength8();

int FileOf(Bitboard square)
{
    // The lowest occupied rank decides. For e4, bit 27, the byte is 0x08 with bit length 4, so the
    // file is 8 - 4 = 4. An empty set gives 0, like file a.
    for (int r = 0; r < 8; ++r)
        if (const auto byte = (square >> (8 * r)) & 0xFF) return 8 - BitLength8[byte];
    return 0;
}

int RankOf(Bitboard square)
{
    for (int r = 0; r < 8; ++r)
        if ((square >> (8 * r)) & 0xFF) return r;
    return 0;
}

uint64_t ComputeKey(clsBoard& board)
{
    board.key = 0;
    const Bitboard colours[2] = {board.White(), board.Black()};
    for (int colour = 0; colour < 2; ++colour) {
        for (int set = 0; set < 8; ++set) {
            // Indexing from pawns needs the eight sets to stay adjacent and in this order in
            // clsBoard.
            for (Bitboard s = (&board.pawns)[set] & colours[colour]; s; s &= s - 1)
                board.key ^= PieceKeys[SquareIndex(s)][set][colour];
        }
    }
    return board.key;
}

uint64_t PositionKey(const clsBoard& board)
{
    return board.key ^ board.occupied ^ (board.enPassant - board.castling) ^ SideKeys[board.side & 1];
}

int CountMaterial(clsBoard& board)
{
    int material = 0;
    // The king is left out. A rook against a knight gives 500 - 303 = 197, or -197 seen from the
    // other side.
    for (int code = kPawn; code < kKing; ++code)
        material += (PopCount(board.Pieces(code) & board.us) - PopCount(board.Pieces(code) & board.them)) *
                    kPieceValue[code];
    board.material = material;
    return material;
}

void CountPieces(clsBoard& board)
{
    const Bitboard colours[2] = {board.White(), board.Black()};
    for (int colour = 0; colour < 2; ++colour) {
        board.pawnCount[colour] = PopCount(board.pawns & colours[colour]);
        board.nonPawnCount[colour] = PopCount(colours[colour]) - board.pawnCount[colour];
    }
}

} // namespace qlsChess
