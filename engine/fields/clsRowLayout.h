// clsRowLayout: where a data row keeps its plain values without a field object each. A row made
// for its table holds the values of its scalar columns packed after its header, in column order:
// each number as the bytes of its value, each text as a length byte and room for that many bytes.
// Formula and array columns keep their field objects, held beside the row.
//
// clsRowLayouts: the layouts of one row set's rows. A layout never changes once made and lives as
// long as the row set, so a row names it by number. The room a new row gets for a text column is
// the longest text that column has held in a row of the set so far (up to kMaxTextRoom): texts of
// a column are mostly alike, and one that does not fit goes to a field object of its own.
#pragma once

#include "clsString.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ortanis {

// The kind of value a column keeps packed; Object columns keep a field object.
enum class PackedCell : uint8_t { Object, Bool, Char, Short, Int, Float, Double, UInt64, Currency, Date, Text };

// The packed kind of a column type letter.
PackedCell PackedCellOf(char letter);

struct PackedColumn {
    PackedCell cell = PackedCell::Object;
    uint8_t room = 0;     // text bytes a text column holds in place
    uint16_t offset = 0;  // from the start of the values
};

struct clsRowLayout {
    std::string types;
    std::vector<PackedColumn> columns;
    uint32_t bytes = 0; // the values' size
    // Every column packed and starting as zero bytes (no object, no amount).
    bool zeroStart = true;

    // Asked for every row made: a few letters, compared in place.
    bool HasTypes(const quilbase::clsString& letters) const
    {
        const auto n = static_cast<std::size_t>(letters.Length());
        if (types.size() != n) return false;
        const char* b = letters.Buffer();
        for (std::size_t i = 0; i < n; ++i)
            if (types[i] != b[i]) return false;
        return true;
    }
};

class clsRowLayouts {
public:
    static constexpr int kMaxTextRoom = 62;
    // Layout numbers start at 1; 0 is none.
    static constexpr int kMaxLayouts = 0x1FFF;

    // The layout number for a new row of a table of these types; 0 when the row keeps field
    // objects (too many layouts, or values too wide for 16-bit offsets).
    int ForNewRow(const quilbase::clsString& types)
    {
        if (current_ != 0 && At(current_).HasTypes(types)) return current_;
        return MakeForNewRow(types);
    }
    const clsRowLayout& At(int number) const { return *layouts_[static_cast<size_t>(number - 1)]; }
    // A text of length bytes was given to the column: rows made later get room for it.
    void NoteText(int column, int length)
    {
        if (column < 0 || length <= 0) return;
        const size_t c = static_cast<size_t>(column);
        if (c < rooms_.size() && rooms_[c] >= length) return;
        Grow(c, length);
    }

    // Room for a row read from a file, carved from large blocks: a file's rows come by the
    // million and each would otherwise be an allocation of its own. Such a row frees nothing when
    // it goes; the blocks go when the table lets go of all its rows. Null when none can be had.
    void* TakeRowRoom(std::size_t size, std::size_t align);
    // Whether rows read now take their room there: only a table of many rows is worth a block.
    void WantRowRoom(bool want) { roomWanted_ = want; }
    bool RowRoomWanted() const { return roomWanted_; }
    void ReleaseRowRooms()
    {
        blocks_.clear();
        next_ = nullptr;
        left_ = 0;
    }

    // A block of room mapped on its own, asked to be backed by large pages: first touching a
    // million rows' room page by page costs more than reading them.
    class RoomBlock {
    public:
        explicit RoomBlock(std::size_t bytes);
        ~RoomBlock();
        RoomBlock(const RoomBlock&) = delete;
        RoomBlock& operator=(const RoomBlock&) = delete;
        char* Start() const { return start_; }
        std::size_t Size() const { return size_; }

    private:
        void* map_ = nullptr;
        std::size_t mapped_ = 0;
        char* start_ = nullptr;
        std::size_t size_ = 0;
    };

private:
    void Grow(size_t column, int length);
    int MakeForNewRow(const quilbase::clsString& types);

    std::vector<std::unique_ptr<RoomBlock>> blocks_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
    bool roomWanted_ = false;

    std::vector<std::unique_ptr<clsRowLayout>> layouts_;
    std::vector<uint8_t> rooms_;
    int current_ = 0;
};

} // namespace ortanis
