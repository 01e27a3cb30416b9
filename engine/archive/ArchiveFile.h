// The archive file: a header, one block per archive table, the file end marker, and optionally
// row-update blocks behind it. Every number is an unsigned 32-bit varint (signed values as their
// two's complement); a string is a varint length and its bytes, keyed with the archive key.
//
// Header: magic, format version, user release, incremental release, archive id, the count and
// ids of the deleted-object list, a dummy varint below format 10, the table count (entries of
// the main user's table index), the keyed flag (1 when strings are keyed, else 0).
// Table block: start marker, flags, name, field count, row count, field names joined by ",",
// type letters, the row records, folder code, then the sections the flags announce, end marker.
#pragma once

#include "clsFile.h"
#include "clsString.h"

#include <cstdint>

namespace ortanis {

namespace archivefile {

constexpr uint32_t kFileMagic = 0x11AA22BB;
constexpr uint32_t kTableStart = 0x12435687;
constexpr uint32_t kTableEnd = 0xBACDFE00;
constexpr uint32_t kTableSkipped = 0x78685A4B;
constexpr uint32_t kFileEnd = 0x33774400;

// Flags of a table block.
enum : uint32_t {
    tfOrderBy = 0x1,
    tfWidths = 0x2,
    tfStatusByte = 0x4, // read only: every live record carries a legacy status byte
    tfAutoIncrement = 0x8,
    tfPairs = 0x10, // read only: a counted list of varint pairs, discarded
    tfKeyFields = 0x20,
    tfRowFilter = 0x40,
    tfOdbcLink = 0x80,
    tfPassThrough = 0x100,
    tfLinkedFields = 0x200,
    tfText = 0x400,
    tfProperties = 0x800,
};

// Row-update blocks (read only): 3, then per table 5, its id, per row 6, its id and a record,
// then 7; the block ends with 4.
enum : int { ruBlockStart = 3, ruBlockEnd = 4, ruTable = 5, ruRow = 6, ruTableEnd = 7 };

// Columns wider than this, and widths below 1, are stored as the default width.
constexpr int kMaxColumnWidth = 700;
constexpr int kDefaultColumnWidth = 80;

// The archive key widened with its sign, as every keyed value of the file is transformed.
inline uint64_t WideKey(int32_t key) { return static_cast<uint64_t>(static_cast<int64_t>(key)); }

// A keyed string; false when a write failed or the text is longer than any reader accepts.
inline bool WriteKeyedString(quilbase::clsFile& file, uint64_t key, const quilbase::clsString& text)
{
    if (text.Length() > quilbase::kMaxStringLength) return false;
    return file.WriteScrambled(key, text);
}

// Raises "clsString: length overflow!" for an over-long stored length.
inline quilbase::clsString ReadKeyedString(quilbase::clsFile& file, uint64_t key)
{
    quilbase::clsString text;
    file.ReadScrambled(key, text);
    return text;
}

} // namespace archivefile

} // namespace ortanis
