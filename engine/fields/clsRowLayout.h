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
};

class clsRowLayouts {
public:
    static constexpr int kMaxTextRoom = 62;
    // Layout numbers start at 1; 0 is none.
    static constexpr int kMaxLayouts = 0x3FFF;

    // The layout number for a new row of a table of these types; 0 when the row keeps field
    // objects (too many layouts, or values too wide for 16-bit offsets).
    int ForNewRow(const quilbase::clsString& types);
    const clsRowLayout& At(int number) const { return *layouts_[static_cast<size_t>(number - 1)]; }
    // A text of length bytes was given to the column: rows made later get room for it.
    void NoteText(int column, int length)
    {
        if (column < 0 || length <= 0) return;
        const size_t c = static_cast<size_t>(column);
        if (c < rooms_.size() && rooms_[c] >= length) return;
        Grow(c, length);
    }

private:
    void Grow(size_t column, int length);

    std::vector<std::unique_ptr<clsRowLayout>> layouts_;
    std::vector<uint8_t> rooms_;
    int current_ = 0;
};

} // namespace ortanis
