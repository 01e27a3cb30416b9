/*
 * Decides how a row's values are packed behind its header and hands out the memory for rows that
 * live in their owner's room. Column letters become cell kinds, cell kinds become byte sizes, and
 * running sums of those sizes become offsets. Text room is learned per column through Grow, and
 * the next layout made picks it up. Layouts are numbered from 1, since 0 means no layout, and
 * earlier ones stay in place because rows keep the number.
 */
#include "clsRowLayout.h"

#include "clsField.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace ortanis {

PackedCell PackedCellOf(char letter)
{
    switch (letter) {
    case ftFormula: return PackedCell::Object;
    case ftBool: return PackedCell::Bool;
    case ftCurrency: return PackedCell::Currency;
    case ftDateTime: return PackedCell::Date;
    case ftDouble: return PackedCell::Double;
    case ftChar: return PackedCell::Char;
    case ftShort: return PackedCell::Short;
    case ftInt: return PackedCell::Int;
    case ftFloat: return PackedCell::Float;
    case ftUInt64: return PackedCell::UInt64;
    // strchr also matches the terminating zero, so letter 0 is tested apart and ends as Text.
    default: break;
    }
    // The array letters; every other letter is text.
    return std::strchr("bcdfhilstu", letter) && letter != 0 ? PackedCell::Object : PackedCell::Text;
}

namespace {

uint32_t CellBytes(const PackedColumn& column)
{
    switch (column.cell) {
    case PackedCell::Object: return 0;
    case PackedCell::Bool:
    case PackedCell::Char: return 1;
    case PackedCell::Short: return 2;
    case PackedCell::Int:
    case PackedCell::Float: return 4;
    case PackedCell::Double:
    case PackedCell::UInt64:
    case PackedCell::Date: return 8;
    case PackedCell::Currency: return 16;
    // One length byte precedes the characters.
    case PackedCell::Text: return 1u + column.room;
    }
    return 0;
}

} // namespace

// Room only widens: after lengths 12 and 8 it is still 12. A longer text is capped at
// kMaxTextRoom.
void clsRowLayouts::Grow(size_t column, int length)
{
    const auto room = static_cast<uint8_t>(std::min(length, kMaxTextRoom));
    if (column >= rooms_.size()) rooms_.resize(column + 1, 0);
    if (rooms_[column] >= room) return;
    rooms_[column] = room;
    // The next row looks for a layout with the new room.
    current_ = 0;
}

// Offsets have no padding, so cells must be read with memcpy: Int, Text with room 10 and Double
// start at 0, 4 and 15, 23 bytes in all.
int clsRowLayouts::MakeForNewRow(const quilbase::clsString& types)
{
    const int n = types.Length();
    auto layout = std::make_unique<clsRowLayout>();
    layout->types.assign(types.Buffer() ? types.Buffer() : "", static_cast<size_t>(n));
    layout->columns.resize(static_cast<size_t>(n));
    uint32_t bytes = 0;
    for (int i = 0; i < n; ++i) {
        PackedColumn& column = layout->columns[static_cast<size_t>(i)];
        column.cell = PackedCellOf(types[i]);
        if (column.cell == PackedCell::Object || column.cell == PackedCell::Currency) layout->zeroStart = false;
        if (column.cell == PackedCell::Text && static_cast<size_t>(i) < rooms_.size()) column.room = rooms_[static_cast<size_t>(i)];
        // Offsets are 16 bits wide; a column starting beyond that leaves the row without a layout.
        if (bytes > UINT16_MAX) return current_ = 0;
        column.offset = static_cast<uint16_t>(bytes);
        bytes += CellBytes(column);
    }
    layout->bytes = bytes;
    for (size_t i = 0; i < layouts_.size(); ++i) {
        const clsRowLayout& other = *layouts_[i];
        // Equal types imply equal column counts, so the room loop below stays in bounds.
        if (other.types != layout->types || other.bytes != bytes) continue;
        bool same = true;
        for (size_t c = 0; c < other.columns.size() && same; ++c) same = other.columns[c].room == layout->columns[c].room;
        if (same) return current_ = static_cast<int>(i) + 1;
    }
    if (layouts_.size() >= static_cast<size_t>(kMaxLayouts)) return current_ = 0;
    layouts_.push_back(std::move(layout));
    return current_ = static_cast<int>(layouts_.size());
}

clsRowLayouts::RoomBlock::RoomBlock(std::size_t bytes)
{
    constexpr std::size_t kLarge = std::size_t{2} << 20;
    mapped_ = bytes + kLarge;
    void* map = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return;
    map_ = map;
    const auto at = reinterpret_cast<std::uintptr_t>(map);
    // The extra 2 MB mapped pays for this alignment: an address 4096 past a boundary skips 2093056
    // bytes, and size_ still fits.
    start_ = static_cast<char*>(map) + ((kLarge - at % kLarge) % kLarge);
    size_ = bytes;
    ::madvise(start_, size_, MADV_HUGEPAGE);
}

clsRowLayouts::RoomBlock::~RoomBlock()
{
    if (map_) ::munmap(map_, mapped_);
}

// Rows are carved off in sequence and never returned singly; the blocks own the memory.
void* clsRowLayouts::TakeRowRoom(std::size_t size, std::size_t align)
{
    constexpr std::size_t kBlock = std::size_t{8} << 20;
    // Needs align to be a power of two: 61 with align 8 gives 64.
    size = (size + align - 1) & ~(align - 1);
    if (size > left_) {
        // What was left of the previous block is given up.
        const std::size_t bytes = std::max(kBlock, size);
        auto block = std::make_unique<RoomBlock>(bytes);
        if (!block->Start()) return nullptr;
        next_ = block->Start();
        left_ = block->Size();
        blocks_.push_back(std::move(block));
    }
    void* room = next_;
    next_ += size;
    left_ -= size;
    return room;
}

} // namespace ortanis
