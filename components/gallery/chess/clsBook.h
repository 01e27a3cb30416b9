// The opening book: positions by their 64-bit book key, each with three game counts, kept in
// ascending key order so that a lookup searches by halves.
//
// Book file ("zirvane.zbk"): the 8 bytes "ZBK1\0\0\0\0", a little-endian u32 count, then count
// records of u64 key, i32 wins, i32 losses, i32 draws (20 bytes each, little-endian), keys
// ascending.
#pragma once

#include "clsBoard.h"
#include "clsPCollection.h"
#include "clsString.h"

#include <cstdint>

namespace qlsChess {

class clsBookEntry {
public:
    clsBookEntry() = default;
    clsBookEntry(uint64_t key_, int wins_, int losses_, int draws_)
        : wins(wins_), losses(losses_), draws(draws_), key(key_)
    {
    }
    virtual ~clsBookEntry() = default;

    virtual bool Equal(const clsBookEntry& other) const { return key == other.key; }
    virtual bool Greater(const clsBookEntry& other) const { return key > other.key; }
    virtual bool Less(const clsBookEntry& other) const { return key < other.key; }

    int wins = 0;   // weighted 1000 in the score
    int losses = 0;
    int draws = 0;  // weighted 500
    uint64_t key = 0;
};

// A book candidate: an entry with the text of the move that leads to it, ordered by score.
class clsBookEntryExt : public clsBookEntry {
public:
    clsBookEntryExt(const clsBookEntry& entry, const quilbase::clsString& text)
        : clsBookEntry(entry.key, entry.wins, entry.losses, entry.draws), moveText(text)
    {
    }

    bool Equal(const clsBookEntry& other) const override;
    bool Greater(const clsBookEntry& other) const override;

    int Games() const { return wins + losses + draws; }

    quilbase::clsString moveText;
};

// The expected result per mille; an entry without games scores 0.
int BookScore(const clsBookEntry& entry);

class clsBook : public quilbase::clsPCollection<clsBookEntry> {
public:
    clsBook() : clsPCollection(1) {}

    // Replaces the book by the file's entries; false and an empty book when the file is
    // missing, has another size than its count says, or its keys are not ascending.
    bool LoadFromFile(const quilbase::clsString& fileName);
    // The first entry of the key, or null.
    const clsBookEntry* Find(uint64_t key) const;
};

// Order of two entries: a null entry first, then by Equal and Greater.
int CompareEntries(const clsBookEntry* const* a, const clsBookEntry* const* b);
uint64_t XorShift128Plus(uint64_t& s0, uint64_t& s1);
uint64_t BookKey(const clsBoard& board);

} // namespace qlsChess
