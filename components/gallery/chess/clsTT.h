// clsTT: the transposition table, one 32-byte entry per index (key modulo entry count) and no
// buckets. Entries start zero-filled, so a new entry has empty flags.
#pragma once

#include <cstdint>
#include <vector>

namespace qlsChess {

struct clsTTEntry {
    uint64_t key;
    uint8_t reserved[8];
    int32_t depth;  // remaining depth of the stored result
    int32_t score;
    uint32_t flags; // 0x04 a score is stored; 0x10 the node is on the current search path
};
static_assert(sizeof(clsTTEntry) == 32, "table entries are 32 bytes");

class clsTT {
public:
    // REQUIRES: count > 0.
    explicit clsTT(uint64_t count) : entries_(count ? count : 1) {}

    clsTTEntry& Entry(uint64_t key) { return entries_[key % entries_.size()]; }
    uint64_t Count() const { return entries_.size(); }

private:
    std::vector<clsTTEntry> entries_;
};

} // namespace qlsChess
