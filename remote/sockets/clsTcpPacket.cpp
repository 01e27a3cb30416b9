/*
 * Turns typed values into a byte string and reads them back. Each value starts with a tag byte,
 * integers follow as groups of seven bits, and composite values are built from calls to the
 * simpler writers, so their parts carry tags of their own. The readers advance position_ and throw
 * when a tag is not the expected one, which means values must be read in the order and with the
 * types in which they were packed. Reset starts a packet with a header, and Rewind moves position_
 * past it, so a reader normally begins after a Rewind.
 */
#include "clsTcpPacket.h"

#include "Baseutils.h"

namespace qsockets {

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsIntegers;
using quilbase::clsStrings;

namespace {

const char kCheckFailed[] = "clsTcpPacket::CheckCode failed!";

} // namespace

clsTcpPacket::clsTcpPacket()
{
    Reserve(kReservedBytes, false);
    Reset();
}

clsTcpPacket::~clsTcpPacket() = default;

// Unlike Reset this writes no header, so the packet is left without one.
void clsTcpPacket::Release()
{
    Clear(true);
    Rewind();
}

void clsTcpPacket::SetBytes(const clsString& bytes)
{
    // When the packet is passed to itself the copy is skipped, since it would read from the buffer
    // it is replacing; only the position is set anew.
    if (&bytes != this) clsString::SetBytes(bytes.Buffer(), bytes.Length());
    Rewind();
}

// Writes the int and the datetime that Rewind recognises as a header, so a change to what is
// packed here needs the same change there. position_ stays at 0, in front of the header.
void clsTcpPacket::Reset()
{
    SetLength(0);
    position_ = 0;
    Pack_int(kHeaderCode);
    clsDateTime now;
    now.Now();
    Pack_datetime(now);
}

// Leaves position_ at 0 when the bytes do not begin with a complete header, so such data is read
// from its first byte. The header is examined by hand because the regular readers would throw on a
// mismatch.
void clsTcpPacket::Rewind()
{
    position_ = 0;
    if ((*this)[0] != tagInt) return;
    int pos = 1;
    // Only a header that is really there counts: a value cut short or too long is no header.
    uint64_t code = 0;
    int shift = 0;
    for (;; shift += 7) {
        // Shifts 0 to 28 allow five bytes, enough for 32 bits; a sixth byte ends the attempt.
        if (pos >= Length() || shift > 28) return;
        const unsigned char b = static_cast<unsigned char>((*this)[pos++]);
        code |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    if (code != kHeaderCode || (*this)[pos] != tagDateTime || (*this)[pos + 1] != tagString ||
        (*this)[pos + 2] != tagInt)
        return;
    pos += 3;
    uint64_t n = 0;
    for (shift = 0;; shift += 7) {
        if (pos >= Length() || shift > 28) return;
        const unsigned char b = static_cast<unsigned char>((*this)[pos++]);
        n |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    // Compared as 64-bit unsigned before the cast to int, so a huge length cannot turn negative
    // and pass.
    if (n > static_cast<uint64_t>(Length() - pos)) return;
    // If the code takes two bytes and the raw time eight, this is 1 + 2 for the tag and code, 3
    // tags, 1 length byte and 8 bytes of time: position 15.
    position_ = pos + static_cast<int>(n);
}

// At the end of the packet this gives 0 without moving, so a char cut off right after its tag
// reads as 0 instead of throwing.
char clsTcpPacket::NextByte()
{
    if (position_ < 0 || position_ >= Length()) return 0;
    return (*this)[position_++];
}

// The tag is consumed even when it is wrong, so after the exception position_ is already past it.
bool clsTcpPacket::CheckCode(int tag)
{
    if (static_cast<unsigned char>(NextByte()) != tag) quilbase::ThrowRuntimeError(kCheckFailed);
    return true;
}

void clsTcpPacket::PackCode(int tag)
{
    AppendChar(static_cast<char>(tag));
}

void clsTcpPacket::PackVar(uint64_t value)
{
    AppendVarUInt64(value);
}

// The lowest seven bits come first, and a set high bit means that more follow: 0xAC 0x02 gives 44
// + (2 << 7) = 300. A value cut off by the end of the packet returns the bits read so far, and an
// empty rest gives 0; only a value longer than maxBytes throws.
uint64_t clsTcpPacket::ReadVar(int maxBytes)
{
    if (position_ < 0 || position_ >= Length()) return 0;
    uint64_t value = 0;
    for (int count = 0; position_ < Length(); ++count) {
        if (count >= maxBytes) quilbase::ThrowRuntimeError(kCheckFailed);
        const unsigned char b = static_cast<unsigned char>((*this)[position_++]);
        value |= static_cast<uint64_t>(b & 0x7F) << (7 * count);
        if (!(b & 0x80)) break;
    }
    return value;
}

// ---- writers ----

void clsTcpPacket::Pack_char(const char& value)
{
    PackCode(tagChar);
    AppendChar(value);
}

void clsTcpPacket::Pack_int(const int& value)
{
    PackCode(tagInt);
    // Going through uint32_t keeps negative numbers to five bytes: -1 is sent as 0xFFFFFFFF, where
    // sign extension to 64 bits would take ten and exceed the reader's limit.
    PackVar(static_cast<uint32_t>(value));
}

void clsTcpPacket::Pack_unsigned(const unsigned& value)
{
    PackCode(tagUnsigned);
    PackVar(value);
}

// The length is a complete packed int with its own tag, so "ab" takes five bytes: two tags, the
// length 2 and the two characters.
void clsTcpPacket::Pack_string(const clsString& value)
{
    PackCode(tagString);
    Pack_int(value.Length());
    Append(value.Buffer(), value.Length());
}

void clsTcpPacket::Pack_strings(const clsStrings& value)
{
    PackCode(tagStrings);
    Pack_int(value.Count());
    for (int i = 0; i < value.Count(); ++i) {
        Pack_string(value.KeyAt(i));
        Pack_string(value.ValueAt(i));
    }
}

void clsTcpPacket::Pack_cstrings(const clsCStrings& value)
{
    PackCode(tagCStrings);
    Pack_int(value.Count());
    for (int i = 0; i < value.Count(); ++i) Pack_string(value.ValueAt(i));
}

void clsTcpPacket::Pack_master(const ortanis::clsMaster& value)
{
    PackCode(tagMaster);
    Pack_int(value.MasterCursor);
    Pack_string(value.MasterField);
    Pack_string(value.DetailField);
}

// Fields are identified by their place alone, so UnPack_tableinfo must read them in exactly this
// order. Bad and RowFilterOn travel as ints while UserTable and PassThrough travel as bools, and
// the reader has to keep to that difference.
void clsTcpPacket::Pack_tableinfo(const ortanis::clsTableInfo& value)
{
    PackCode(tagTableInfo);
    Pack_int(value.RowCount);
    Pack_int(value.Folder);
    Pack_int(value.AutoIncIndex);
    Pack_int(value.AutoIncValue);
    const int bad = value.Bad ? 1 : 0;
    Pack_int(bad);
    Pack_string(value.Name);
    Pack_string(value.GetFieldsText());
    Pack_string(value.GetSecondFieldsText());
    Pack_string(value.Types);
    Pack_string(value.OrderBy);
    Pack_string(value.KeyFields);
    Pack_string(value.RowFilter);
    const int filterOn = value.RowFilterOn ? 1 : 0;
    Pack_int(filterOn);
    Pack_int(value.Widths.Count());
    for (int i = 0; i < value.Widths.Count(); ++i) Pack_int(value.Widths.ValueAt(i));
    Pack_bool(value.UserTable);
    Pack_string(value.OdbcLink);
    Pack_bool(value.PassThrough);
    Pack_string(value.GetLinkedFieldsText());
    Pack_string(value.Text);
    Pack_string(value.GetPropertiesText());
}

void clsTcpPacket::Pack_integers(const clsIntegers& value)
{
    PackCode(tagIntegers);
    Pack_int(value.Count());
    for (int i = 0; i < value.Count(); ++i) {
        Pack_string(value.KeyAt(i));
        Pack_int(value.ValueAt(i));
    }
}

void clsTcpPacket::Pack_cints(const clsCInts& value)
{
    PackCode(tagCInts);
    Pack_int(value.Count());
    for (int i = 0; i < value.Count(); ++i) Pack_int(value.ValueAt(i));
}

// The tag itself is the value, so a bool takes one byte and has no payload.
void clsTcpPacket::Pack_bool(const bool& value)
{
    PackCode(value ? tagTrue : tagFalse);
}

void clsTcpPacket::Pack_currency(const clsCurrency& value)
{
    PackCode(tagCurrency);
    Pack_int64(value.value);
    Pack_int(value.decimals);
}

void clsTcpPacket::Pack_compare(const quilbase::tagStringCompare& value)
{
    PackCode(tagCompare);
    Pack_int(static_cast<int>(value));
}

void clsTcpPacket::Pack_double(const double& value)
{
    PackCode(tagDouble);
    clsString text;
    text.SetDouble(value, -1, false, false);
    Pack_string(text);
}

void clsTcpPacket::Pack_datetime(const clsDateTime& value)
{
    PackCode(tagDateTime);
    Pack_string(value.ToRaw());
}

void clsTcpPacket::Pack_stringslist(const clsStringsList& value)
{
    PackCode(tagStringsList);
    Pack_int(value.Count());
    const clsStrings empty;
    for (int i = 0; i < value.Count(); ++i) {
        const clsStrings* list = value.GetValue(i);
        // A null entry is written as an empty list, so the number of lists still matches the count
        // sent before them.
        Pack_strings(list ? *list : empty);
    }
}

void clsTcpPacket::Pack_int64(const int64_t& value)
{
    PackCode(tagInt64);
    // A negative value fills all 64 bits and takes ten bytes, the most UnPack_int64 accepts.
    PackVar(static_cast<uint64_t>(value));
}

// ---- readers ----

void clsTcpPacket::UnPack_char(char& value)
{
    CheckCode(tagChar);
    value = NextByte();
}

char clsTcpPacket::UnPack_char()
{
    char value = 0;
    UnPack_char(value);
    return value;
}

void clsTcpPacket::UnPack_int(int& value)
{
    CheckCode(tagInt);
    // The cast back through uint32_t restores the sign, 0xFFFFFFFF becoming -1, and drops any bits
    // above 32 that a fifth byte can carry.
    value = static_cast<int>(static_cast<uint32_t>(ReadVar(5)));
}

int clsTcpPacket::UnPack_int()
{
    int value = 0;
    UnPack_int(value);
    return value;
}

void clsTcpPacket::UnPack_unsigned(unsigned& value)
{
    CheckCode(tagUnsigned);
    value = static_cast<uint32_t>(ReadVar(5));
}

// Expects the string tag to have been read already. A length that is negative or larger than the
// rest does not throw: with 10 announced and 4 bytes left, those 4 are returned and position_
// moves to the end.
clsString clsTcpPacket::ReadStringPayload()
{
    const int n = UnPack_int();
    const int left = Length() - position_;
    clsString value;
    if (n < 0 || n > left) {
        value.SetBytes(Buffer() + position_, left);
        position_ = Length();
    } else {
        value.SetBytes(Buffer() + position_, n);
        position_ += n;
    }
    return value;
}

void clsTcpPacket::UnPack_string(clsString& value)
{
    CheckCode(tagString);
    value = ReadStringPayload();
}

clsString clsTcpPacket::UnPackText()
{
    clsString text;
    UnPack_string(text);
    return text;
}

void clsTcpPacket::UnPack_strings(clsStrings& value)
{
    CheckCode(tagStrings);
    value.Clear(true);
    // A negative count gives no entries, because the loop does not run.
    const int count = UnPack_int();
    // Every entry costs bytes, so a count larger than the packet ends at its first missing tag.
    for (int i = 0; i < count; ++i) {
        const clsString key = UnPackText();
        const clsString text = UnPackText();
        value.Put(key, text, false, false);
    }
}

void clsTcpPacket::UnPack_cstrings(clsCStrings& value)
{
    CheckCode(tagCStrings);
    value.Clear();
    const int count = UnPack_int();
    for (int i = 0; i < count; ++i) value.AddValue(UnPackText());
}

void clsTcpPacket::UnPack_master(ortanis::clsMaster& value)
{
    CheckCode(tagMaster);
    UnPack_int(value.MasterCursor);
    UnPack_string(value.MasterField);
    UnPack_string(value.DetailField);
}

void clsTcpPacket::UnPack_tableinfo(ortanis::clsTableInfo& value)
{
    CheckCode(tagTableInfo);
    UnPack_int(value.RowCount);
    UnPack_int(value.Folder);
    UnPack_int(value.AutoIncIndex);
    UnPack_int(value.AutoIncValue);
    value.Bad = UnPack_int() != 0;
    UnPack_string(value.Name);
    value.SetFieldsText(UnPackText());
    value.SetSecondFieldsText(UnPackText());
    UnPack_string(value.Types);
    UnPack_string(value.OrderBy);
    UnPack_string(value.KeyFields);
    UnPack_string(value.RowFilter);
    value.RowFilterOn = UnPack_int() != 0;
    const int widths = UnPack_int();
    for (int i = 0; i < widths; ++i) value.Widths.AddValue(UnPack_int());
    UnPack_bool(value.UserTable);
    UnPack_string(value.OdbcLink);
    UnPack_bool(value.PassThrough);
    value.SetLinkedFieldsText(UnPackText());
    UnPack_string(value.Text);
    value.SetPropertiesText(UnPackText());
}

// Does not clear value first, unlike UnPack_strings.
void clsTcpPacket::UnPack_integers(clsIntegers& value)
{
    CheckCode(tagIntegers);
    const int count = UnPack_int();
    for (int i = 0; i < count; ++i) {
        // The key is read in a statement of its own because C++ does not fix the order in which
        // the arguments of one call are evaluated, and the key comes first in the packet.
        const clsString key = UnPackText();
        value.AddInt(key, UnPack_int());
    }
}

void clsTcpPacket::UnPack_cints(clsCInts& value)
{
    CheckCode(tagCInts);
    const int count = UnPack_int();
    for (int i = 0; i < count; ++i) value.AddValue(UnPack_int());
}

void clsTcpPacket::UnPack_bool(bool& value)
{
    const unsigned char tag = static_cast<unsigned char>(NextByte());
    // Assigned before the check, so value is false when the exception is thrown.
    value = tag == tagTrue;
    if (tag != tagTrue && tag != tagFalse) quilbase::ThrowRuntimeError("UnPack_bool failed!");
}

void clsTcpPacket::UnPack_currency(clsCurrency& value)
{
    CheckCode(tagCurrency);
    UnPack_int64(value.value);
    UnPack_int(value.decimals);
}

void clsTcpPacket::UnPack_compare(quilbase::tagStringCompare& value)
{
    CheckCode(tagCompare);
    value = static_cast<quilbase::tagStringCompare>(UnPack_int());
}

void clsTcpPacket::UnPack_double(double& value)
{
    CheckCode(tagDouble);
    value = UnPackText().ToDouble(0, false);
}

double clsTcpPacket::UnPack_double()
{
    double value = 0;
    UnPack_double(value);
    return value;
}

void clsTcpPacket::UnPack_datetime(clsDateTime& value)
{
    CheckCode(tagDateTime);
    const clsString raw = UnPackText();
    value.Clear();
    // At most the first eight bytes are used, whatever length the packet announces.
    value.FromRaw(raw.Left(8));
    value.Validate();
}

void clsTcpPacket::UnPack_stringslist(clsStringsList& value)
{
    CheckCode(tagStringsList);
    // If a nested read throws, value keeps the lists read so far, including the one that was only
    // partly filled.
    value.Clear(true);
    const int count = UnPack_int();
    for (int i = 0; i < count; ++i) {
        auto* list = new clsStrings();
        value.Add(list); // owned by the collection before it is read, so a failed read frees it
        UnPack_strings(*list);
    }
}

void clsTcpPacket::UnPack_int64(int64_t& value)
{
    CheckCode(tagInt64);
    // Nine groups of seven bits cover 63, and the tenth byte supplies only the top bit.
    value = static_cast<int64_t>(ReadVar(10));
}

int64_t clsTcpPacket::UnPack_int64()
{
    int64_t value = 0;
    UnPack_int64(value);
    return value;
}

} // namespace qsockets
