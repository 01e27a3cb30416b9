/*
 * Reads the opening book into a sorted collection, computes the key under which a board is looked
 * up, and orders entries. CompareEntries goes through the virtual Equal and Greater, so the same
 * function sorts plain entries by key and candidates by score. Loading, lookup and BookKey depend
 * on each other: the file must hold keys made the same way and in ascending order.
 */
#include "clsBook.h"

#include <cstring>
#include <memory>

namespace qlsChess {

int BookScore(const clsBookEntry& e)
{
    // Summed in 64 bits, so three large counts cannot overflow. Six wins, two draws and two losses
    // give (6000 + 1000) / 10 = 700.
    const int64_t games = static_cast<int64_t>(e.wins) + e.losses + e.draws;
    if (games <= 0) return 0;
    return static_cast<int>((static_cast<int64_t>(e.wins) * 1000 + static_cast<int64_t>(e.draws) * 500) / games);
}

bool clsBookEntryExt::Equal(const clsBookEntry& other) const
{
    return BookScore(*this) == BookScore(other);
}

bool clsBookEntryExt::Greater(const clsBookEntry& other) const
{
    return BookScore(*this) > BookScore(other);
}

int CompareEntries(const clsBookEntry* const* a, const clsBookEntry* const* b)
{
    const clsBookEntry* x = a ? *a : nullptr;
    const clsBookEntry* y = b ? *b : nullptr;
    // Two nulls are equal; a null against an entry gives 0 - 1 = -1 and so comes first.
    if (!x || !y) return (x != nullptr) - (y != nullptr);
    if (x->Equal(*y)) return 0;
    return x->Greater(*y) ? 1 : -1;
}

uint64_t XorShift128Plus(uint64_t& s0, uint64_t& s1)
{
    uint64_t a = s0;
    const uint64_t b = s1;
    s0 = b;
    a ^= a << 23;
    s1 = a ^ b ^ (a >> 17) ^ (b >> 26);
    return s1 + b;
}

// Every set is mixed into s0 before the next generator step, so each step also depends on the sets
// before it. The constants and the order are part of the book format: after a change to either,
// existing books no longer match.
uint64_t BookKey(const clsBoard& board)
{
    uint64_t s0 = 0xA10E014701010401ULL;
    uint64_t s1 = 0x00002C070202CDE2ULL;
    uint64_t h = board.occupied;
    for (const Bitboard set : {board.kings, board.queens, board.rooks, board.bishops, board.knights, board.pawns}) {
        s0 ^= set;
        h ^= XorShift128Plus(s0, s1);
    }
    s0 ^= static_cast<uint64_t>(board.side);
    h ^= XorShift128Plus(s0, s1);
    s0 ^= board.us;
    h ^= XorShift128Plus(s0, s1);
    s0 ^= board.enPassant - board.castling;
    h ^= XorShift128Plus(s0, s1);
    return h;
}

namespace {

constexpr char kMagic[8] = {'Z', 'B', 'K', '1', 0, 0, 0, 0};
constexpr int kHeaderSize = 12;
constexpr int kRecordSize = 20;

uint64_t ReadLittle(const unsigned char* p, int bytes)
{
    uint64_t v = 0;
    // Starts at the highest byte, so the result does not depend on the machine's byte order: 01 02
    // 00 00 gives 513.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

} // namespace

bool clsBook::LoadFromFile(const quilbase::clsString& fileName)
{
    Clear(true, false);
    quilbase::clsString bytes;
    const int size = bytes.LoadFromFile(fileName);
    if (size < kHeaderSize || std::memcmp(bytes.c_str(), kMagic, sizeof kMagic) != 0) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.c_str());
    const uint64_t count = ReadLittle(p + 8, 4);
    // The size must fit exactly: 52 bytes hold (52 - 12) / 20 = 2 records with no remainder. This
    // also bounds count before it is cast to int.
    if (count != static_cast<uint64_t>(size - kHeaderSize) / kRecordSize ||
        (size - kHeaderSize) % kRecordSize != 0)
        return false;
    if (!Reserve(static_cast<int>(count))) return false;
    uint64_t previous = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const unsigned char* r = p + kHeaderSize + i * kRecordSize;
        const uint64_t key = ReadLittle(r, 8);
        // Equal keys are allowed, but one descending key discards the whole book, since the search
        // by halves needs the order.
        if (i > 0 && key < previous) {
            Clear(true, false);
            return false;
        }
        previous = key;
        auto entry = std::make_unique<clsBookEntry>(key, static_cast<int32_t>(ReadLittle(r + 8, 4)),
                                                    static_cast<int32_t>(ReadLittle(r + 12, 4)),
                                                    static_cast<int32_t>(ReadLittle(r + 16, 4)));
        if (Add(entry.get()) < 0) {
            Clear(true, false);
            return false;
        }
        // Only after a successful Add does the collection own the entry; until then the unique_ptr
        // frees it on a failure.
        entry.release();
    }
    return true;
}

const clsBookEntry* clsBook::Find(uint64_t key) const
{
    // The counts of the probe do not matter, because plain entries compare by key. The returned
    // entry stays the book's property.
    const clsBookEntry probe(key, 0, 0, 0);
    const int index = Search(&probe, CompareEntries);
    return index >= 0 ? Get(index) : nullptr;
}

} // namespace qlsChess
