/*
 * Reads records from a slotted store file. ReadData finds a record by id in the index and has it
 * load itself: the header is parsed first, its lengths bound the payload read, and a live payload
 * is decoded and compared with the header's check value. A failed load resets the record, its
 * offset included, so ReadData saves and restores that offset. The file and the index are used
 * under one lock, and WriteData refuses everything.
 */
#include "clsHolm.h"

#include "clsTSafeOutput.h"

#include <climits>
#include <string>

namespace quilholm {

using quilbase::clsCriticalSection;

// The cast comes before the shift because shifting a 32-bit value by 32 is undefined.
uint64_t clsHolm::Key = (static_cast<uint64_t>(0x51A7C0DEu) << 32) | 0x0B5C4E17u;

namespace {

// A varint of at most maxBits bits from the header bytes; false past the end or when too wide.
bool TakeVarInt(const clsString& text, int& pos, int maxBits, uint64_t& value)
{
    value = 0;
    // Seven bits per byte, lowest group first: bytes 0xAC 0x02 give 44 + (2 << 7) = 300.
    for (int shift = 0; shift < maxBits; shift += 7) {
        if (pos >= text.Length()) return false;
        const uint8_t b = static_cast<uint8_t>(text[pos++]);
        const uint64_t group = b & 0x7F;
        // The last group may have fewer than seven usable bits. For 32 bits the fifth group starts
        // at bit 28, so a group of 16 or more is refused.
        if (shift > 0 && maxBits - shift < 7 && (group >> (maxBits - shift)) != 0) return false;
        value |= group << shift;
        if ((b & 0x80) == 0) return true;
    }
    return false;
}

} // namespace

// ---- record ----

void clsHolmRecord::Reset()
{
    Data.Clear();
    Offset = 0;
    Free = false;
}

void clsHolmRecord::Dump()
{
    clsString line(Free ? "#" : "-");
    line += " offset ";
    line += clsString(std::to_string(Offset).c_str());
    line += " size ";
    line += clsString(std::to_string(SlotSize).c_str());
    quilbase::SharedLog.Write(line);
}

int clsHolmRecord::ReadHeader(clsFile& file)
{
    if (Offset <= 0 || Offset > INT_MAX || !file.Seek(static_cast<int>(Offset))) return 0;
    Free = false;
    if (file.GetChar() != '<') return 0;
    const int state = file.GetChar();
    if (state == '?') Free = true;
    else if (state != ' ') return 0;

    clsString text;
    for (;;) {
        const int c = file.GetChar();
        if (c < 0 || c == '>') break;
        if (c == 0 || c == '<' || c >= 128) return 0;
        // Bounds the text when no closing ">" turns up.
        if (text.Length() >= kMaxHeaderText) return 0;
        text += static_cast<char>(c);
    }
    text.Base64Decode();

    int pos = 0;
    uint64_t v = 0;
    if (pos >= text.Length()) return 0;
    Flags = static_cast<uint8_t>(text[pos++]);
    if (Flags >= 8) return 0;
    if (!TakeVarInt(text, pos, 32, v) || v == 0) return 0;
    SlotSize = static_cast<uint32_t>(v);
    // The payload must be smaller than its slot, which also holds the header and delimiters.
    if (!TakeVarInt(text, pos, 32, v) || v >= SlotSize) return 0;
    PayloadLength = static_cast<uint32_t>(v);
    if (!TakeVarInt(text, pos, 64, v)) return 0;
    Id = v;
    if (!TakeVarInt(text, pos, 64, v)) return 0;
    Check = v;
    if (!TakeVarInt(text, pos, 32, v)) return 0;
    Number = static_cast<int>(static_cast<uint32_t>(v));
    if (!TakeVarInt(text, pos, 32, v) || v != kMagic) return 0;
    return text.Length();
}

bool clsHolmRecord::Load(clsFile& file, bool headerOnly, uint64_t key)
{
    Data.Clear();
    // Reset zeroes Offset, so the start is kept here for the seeks at the end.
    const int64_t offset = Offset;
    bool good = ReadHeader(file) > 0 && file.GetChar() == '[';
    if (good && !headerOnly) {
        // The payload must really be there before it is read.
        const int64_t left = file.BytesLeft(static_cast<int64_t>(PayloadLength) + 1);
        good = PayloadLength <= kMaxPayload && left >= 0 && left > static_cast<int64_t>(PayloadLength);
        if (good && PayloadLength > 0)
            good = Data.ReadFrom(file, static_cast<int>(PayloadLength)) &&
                   static_cast<uint32_t>(Data.Length()) == PayloadLength;
        good = good && file.GetChar() == ']';
        if (good && !Free) {
            if (Flags & hfBase64) Data.Base64Decode();
            uint64_t check = 0;
            if (Flags & hfObfuscated) Data.KeyedTransform(key, check);
            if ((Flags & hfCompressed) && !Data.DecompressLZ()) good = false;
            good = good && check == Check;
        }
    }
    if (good) {
        // Success leaves the file at the end of the slot, even after a header-only load: offset
        // 100 with slot size 64 ends at 164.
        const int64_t next = offset + SlotSize;
        if (next > INT_MAX) good = false;
        else if (file.Tell() != next) good = file.Seek(static_cast<int>(next));
    }
    if (!good) {
        if (file.BytesLeft() != 0 && offset > 0 && offset <= INT_MAX) file.Seek(static_cast<int>(offset));
        Reset();
    }
    return good;
}

// ---- store ----

clsHolm::~clsHolm()
{
    Close();
}

bool clsHolm::Close()
{
    clsCriticalSection guard(lock_);
    if (file_.IsOpen()) file_.Close();
    // Clear takes lock_ again while it is held here, so the mutex must admit the same thread
    // twice.
    return Clear();
}

bool clsHolm::Clear()
{
    clsCriticalSection guard(lock_);
    // The index owns its records, so they are deleted before the pointers are dropped.
    for (auto& entry : index_) delete entry.second;
    index_.clear();
    freeSlots_.Clear();
    return true;
}

bool clsHolm::ReadData(clsHolmData& data)
{
    clsCriticalSection guard(lock_);
    const auto it = index_.find(data.Id);
    if (it == index_.end()) return false;
    clsHolmRecord& record = *it->second;
    const int64_t offset = record.Offset;
    if (!record.Load(file_, false, Key)) {
        record.Offset = offset; // the index still knows where the record lives
        return false;
    }
    data.Data = record.Data;
    data.Id = record.Id;
    data.Number = record.Number;
    data.Free = record.Free;
    return true;
}

bool clsHolm::WriteData(clsHolmData&)
{
    clsCriticalSection guard(lock_);
    return false;
}

} // namespace quilholm
