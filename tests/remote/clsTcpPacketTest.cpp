// The tagged packet: the bytes of every kind of value, the header and where reading starts, and
// the readers' refusals.
#include "clsTcpPacket.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

using namespace qsockets;
using namespace quilbase;

namespace {

// Renders the bytes from `from` to the end as upper-case pairs with single spaces between them, so
// expected packets can be written as text. Passing kHeader skips the header; a start at or past
// the length gives an empty string.
std::string Hex(const clsString& bytes, int from = 0)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = from; i < bytes.Length(); ++i) {
        // Without the cast a byte such as FF could be negative where char is signed, and the shift
        // would then index before the start of digits.
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Turns a refusal into its message so that tests can compare it. An empty result means nothing was
// raised. An exception not derived from std::runtime_error passes through and fails the test.
std::string RaisedBy(const std::function<void()>& read)
{
    try {
        read();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// Bytes a fresh packet holds before the first value: 02 61 is the int 97, 13 04 02 08 opens a
// date-time whose text is 8 bytes long, and those 8 bytes follow, so 2 + 4 + 8 = 14.
constexpr int kHeader = 14;

} // namespace

TEST(clsTcpPacket, NewPacketHoldsTheHeaderAndReadsFromPastIt)
{
    clsTcpPacket packet;
    ASSERT_EQ(packet.Length(), kHeader);
    // Six bytes print as 12 digits and 5 spaces, hence 17 characters. The comparison stops before
    // the text of the date-time.
    EXPECT_EQ(Hex(packet).substr(0, 17), "02 61 13 04 02 08");
    EXPECT_EQ(packet.ReadPosition(), 0); // Reset leaves the position at 0
    packet.Rewind();
    EXPECT_EQ(packet.ReadPosition(), kHeader);
    // The position now equals the length, so there is no tag left to read and the reader must
    // raise.
    EXPECT_EQ(RaisedBy([&] { packet.UnPack_int(); }), "clsTcpPacket::CheckCode failed!");
    EXPECT_GE(packet.Capacity(), clsTcpPacket::kReservedBytes);
}

TEST(clsTcpPacket, WritesEveryKindWithThePartsBytes)
{
    // One value and the bytes it must add after the header, spelled as Hex prints them; name only
    // labels a failure.
    struct Case {
        const char* name;
        std::function<void(clsTcpPacket&)> write;
        const char* bytes;
    };
    // Each value starts with a tag byte. Numbers follow in groups of 7 bits, lowest first, with
    // the high bit set while more follow: 300 is 2 * 128 + 44, so AC 02. A 32-bit -1 fills four FF
    // bytes and leaves 4 bits, 0F. Lengths and counts are themselves tagged ints, which is why
    // "abc" has 02 03 before its letters.
    const Case cases[] = {
        {"int 97", [](clsTcpPacket& p) { p.Pack_int(97); }, "02 61"},
        {"int -1", [](clsTcpPacket& p) { p.Pack_int(-1); }, "02 FF FF FF FF 0F"},
        {"int64 300", [](clsTcpPacket& p) { p.Pack_int64(300); }, "15 AC 02"},
        {"abc", [](clsTcpPacket& p) { p.Pack_string("abc"); }, "04 02 03 61 62 63"},
        {"empty text", [](clsTcpPacket& p) { p.Pack_string(clsString()); }, "04 02 00"},
        {"empty strings", [](clsTcpPacket& p) { p.Pack_strings(clsStrings()); }, "07 02 00"},
        {"empty cints", [](clsTcpPacket& p) { p.Pack_cints(clsCInts()); }, "0C 02 00"},
        {"true", [](clsTcpPacket& p) { p.Pack_bool(true); }, "0F"},
        {"false", [](clsTcpPacket& p) { p.Pack_bool(false); }, "0E"},
        {"null date-time", [](clsTcpPacket& p) { p.Pack_datetime(clsDateTime()); }, "13 04 02 00"},
        {"currency", [](clsTcpPacket& p) {
             // The amount is nested as a tagged int64 and its decimals as a tagged int: 12345 is
             // 96 * 128 + 57, giving B9 60 after tag 15, then 02 02.
             clsCurrency amount;
             amount.value = 12345;
             amount.decimals = 2;
             p.Pack_currency(amount);
         }, "10 15 B9 60 02 02"},
        {"char", [](clsTcpPacket& p) { p.Pack_char('A'); }, "01 41"},
        {"unsigned", [](clsTcpPacket& p) { p.Pack_unsigned(128u); }, "03 80 01"},
        {"compare", [](clsTcpPacket& p) { p.Pack_compare(scExact); }, "11 02 80 04"},
        {"double 3.25", [](clsTcpPacket& p) { p.Pack_double(3.25); }, "12 04 02 04 33 2E 32 35"},
        {"double 3.0", [](clsTcpPacket& p) { p.Pack_double(3.0); }, "12 04 02 01 33"},
        {"master", [](clsTcpPacket& p) { p.Pack_master(ortanis::clsMaster()); },
         "09 02 FF FF FF FF 0F 04 02 00 04 02 00"},
    };
    for (const Case& c : cases) {
        clsTcpPacket packet;
        c.write(packet);
        EXPECT_EQ(Hex(packet, kHeader), c.bytes) << c.name;
    }
}

// Values carry no names or offsets, so the reads below must follow exactly the order of the
// writes. A reader that takes one byte too many or too few upsets every read after it.
TEST(clsTcpPacket, ReadsBackWhatTheWritersWrote)
{
    clsTcpPacket packet;
    clsStrings pairs;
    pairs.Put("k", "v", false, false);
    pairs.Put("k", "w", false, false); // a repeated key travels twice
    pairs.AddCopy("keyless");
    clsCStrings texts;
    texts.AddValue("uno");
    texts.AddValue(clsString());
    clsIntegers named;
    named.AddInt("a", -7);
    clsCInts numbers;
    numbers.AddValue(1);
    numbers.AddValue(-2);
    clsCurrency amount;
    amount.value = -98765;
    amount.decimals = 4;
    const clsDateTime when(2024, 2, 29, 13, 45, 30500);
    clsStringsList lists;
    lists.Add(new clsStrings(pairs));
    lists.Add(new clsStrings());
    clsString binary;
    // The length is given because the value holds a NUL in its middle; a reader or writer that
    // stopped there would lose the last two bytes.
    binary.SetBytes("a\0b\xFF", 4);
    ortanis::clsMaster master(3, "idCondominio", "idUnita");

    packet.Pack_char('z');
    packet.Pack_int(-123456);
    // Above INT32_MAX, so a detour through a signed value would show.
    packet.Pack_unsigned(4000000000u);
    packet.Pack_string(binary);
    packet.Pack_strings(pairs);
    packet.Pack_cstrings(texts);
    packet.Pack_master(master);
    packet.Pack_integers(named);
    packet.Pack_cints(numbers);
    packet.Pack_bool(true);
    packet.Pack_currency(amount);
    packet.Pack_compare(scContains);
    packet.Pack_double(-0.5);
    packet.Pack_double(1.0 / 3.0);
    packet.Pack_datetime(when);
    packet.Pack_stringslist(lists);
    // Only the top bit is set, which needs the longest int64 form: nine groups cover 63 bits and a
    // tenth byte carries the last.
    packet.Pack_int64(INT64_MIN);

    packet.Rewind();
    EXPECT_EQ(packet.UnPack_char(), 'z');
    EXPECT_EQ(packet.UnPack_int(), -123456);
    unsigned u = 0;
    packet.UnPack_unsigned(u);
    EXPECT_EQ(u, 4000000000u);
    clsString text;
    packet.UnPack_string(text);
    // Nonzero is the expected answer for equal texts here, the reverse of strcmp.
    EXPECT_NE(text.Compare(binary, scExact), 0);
    clsStrings pairsBack;
    // This reader empties its list first: the count below is the three packed entries, without
    // this one. UnPack_cints, by contrast, appends.
    pairsBack.AddCopy("dropped first");
    packet.UnPack_strings(pairsBack);
    ASSERT_EQ(pairsBack.Count(), 3);
    EXPECT_STREQ(pairsBack.KeyAt(1).c_str(), "k");
    EXPECT_STREQ(pairsBack.ValueAt(1).c_str(), "w");
    EXPECT_STREQ(pairsBack.ValueAt(2).c_str(), "keyless");
    clsCStrings textsBack;
    packet.UnPack_cstrings(textsBack);
    ASSERT_EQ(textsBack.Count(), 2);
    EXPECT_STREQ(textsBack.ValueAt(0).c_str(), "uno");
    ortanis::clsMaster masterBack;
    packet.UnPack_master(masterBack);
    EXPECT_EQ(masterBack.MasterCursor, 3);
    EXPECT_STREQ(masterBack.DetailField.c_str(), "idUnita");
    clsIntegers namedBack;
    packet.UnPack_integers(namedBack);
    EXPECT_EQ(namedBack.Value("a"), -7);
    clsCInts numbersBack;
    packet.UnPack_cints(numbersBack);
    EXPECT_EQ(numbersBack.ValueAt(1), -2);
    bool flag = false;
    packet.UnPack_bool(flag);
    EXPECT_TRUE(flag);
    clsCurrency amountBack;
    packet.UnPack_currency(amountBack);
    EXPECT_EQ(amountBack.value, -98765);
    EXPECT_EQ(amountBack.decimals, 4);
    // Starts at a value other than the one packed, so a reader that left it untouched would be
    // noticed.
    tagStringCompare compare = scOrder;
    packet.UnPack_compare(compare);
    EXPECT_EQ(compare, scContains);
    EXPECT_EQ(packet.UnPack_double(), -0.5);
    // A double travels as its text of ten decimals at most.
    EXPECT_EQ(packet.UnPack_double(), 0.3333333333);
    clsDateTime whenBack;
    packet.UnPack_datetime(whenBack);
    EXPECT_EQ(whenBack.ToInt64(), when.ToInt64());
    clsStringsList listsBack;
    packet.UnPack_stringslist(listsBack);
    ASSERT_EQ(listsBack.Count(), 2);
    EXPECT_EQ(listsBack.GetValue(0)->Count(), 3);
    EXPECT_EQ(listsBack.GetValue(1)->Count(), 0);
    EXPECT_EQ(packet.UnPack_int64(), INT64_MIN);
    // Nothing may be left over: the reads together consumed exactly what the writes added.
    EXPECT_EQ(packet.ReadPosition(), packet.Length());
}

TEST(clsTcpPacket, CompareWordsKeepBitsOutsideTheNamedFlags)
{
    // A peer may send any int: it reaches clsString::Compare, which looks only at the bits it knows.
    for (const int word : {6914, -1, 0, INT32_MAX}) {
        clsTcpPacket packet;
        // Builds the compare value by hand, tag and then int, the same layout Pack_compare writes,
        // so that words with no named flag can be sent too.
        packet.PackCode(clsTcpPacket::tagCompare);
        packet.Pack_int(word);
        packet.Rewind();
        tagStringCompare compare = scOrder;
        packet.UnPack_compare(compare);
        EXPECT_EQ(static_cast<int>(compare), word);
        clsTcpPacket again;
        again.Pack_compare(compare);
        // Packing the value again must give identical bytes, so no bit is masked off on the way in
        // or out.
        EXPECT_EQ(Hex(again, kHeader), Hex(packet, kHeader)) << word;
    }
}

TEST(clsTcpPacket, TableDescriptionRoundTrips)
{
    ortanis::clsTableInfo info;
    info.Name = "Unita";
    info.SetFieldsText("idUnita,Piano,Interno");
    info.Types = "ISS";
    info.KeyFields = "idUnita";
    info.RowCount = 12;
    info.AutoIncIndex = 0;
    info.AutoIncValue = 40;
    info.RowFilter = "Piano>1";
    info.RowFilterOn = true;
    info.UserTable = true;
    info.Widths.AddValue(80);
    info.Text = "extra";
    info.Properties.Put("Caption", "Unità", true, false);
    clsTcpPacket packet;
    packet.Pack_tableinfo(info);
    packet.Rewind();
    ortanis::clsTableInfo back;
    back.Widths.AddValue(5); // the widths are appended to
    packet.UnPack_tableinfo(back);
    EXPECT_STREQ(back.Name.c_str(), "Unita");
    EXPECT_STREQ(back.GetFieldsText().c_str(), info.GetFieldsText().c_str());
    EXPECT_STREQ(back.Types.c_str(), "ISS");
    EXPECT_EQ(back.RowCount, 12);
    EXPECT_EQ(back.AutoIncValue, 40);
    EXPECT_TRUE(back.RowFilterOn);
    EXPECT_TRUE(back.UserTable);
    EXPECT_FALSE(back.PassThrough);
    // One width was there before and one was packed, so the packed 80 lands at index 1.
    ASSERT_EQ(back.Widths.Count(), 2);
    EXPECT_EQ(back.Widths.ValueAt(1), 80);
    EXPECT_STREQ(back.Text.c_str(), "extra");
    EXPECT_STREQ(back.GetPropertiesText().c_str(), info.GetPropertiesText().c_str());
    EXPECT_EQ(packet.ReadPosition(), packet.Length());
}

TEST(clsTcpPacket, ReadersRefuseTheWrongKindAndConsumeTheTag)
{
    clsTcpPacket packet;
    packet.Pack_int(5);
    packet.Pack_string("x");
    packet.Rewind();
    // Starts true so that the check below proves the reader sets it to false even when it refuses.
    bool flag = true;
    EXPECT_EQ(RaisedBy([&] { packet.UnPack_bool(flag); }), "UnPack_bool failed!");
    EXPECT_FALSE(flag);
    // The refused reader has taken the int's tag but not its value. A caller can't simply try
    // another reader from here; it has to go back first, as the Rewind below does.
    EXPECT_EQ(packet.ReadPosition(), kHeader + 1);

    packet.Rewind();
    packet.UnPack_int();
    EXPECT_EQ(RaisedBy([&] { packet.UnPack_int(); }), "clsTcpPacket::CheckCode failed!");
    EXPECT_EQ(packet.ReadPosition(), kHeader + 3); // past the string's tag byte 4
}

TEST(clsTcpPacket, ListReadersAppendWhereThePacketSaysSo)
{
    clsTcpPacket packet;
    clsCInts two;
    two.AddValue(4);
    two.AddValue(5);
    packet.Pack_cints(two);
    packet.Rewind();
    clsCInts three;
    for (int i = 1; i <= 3; ++i) three.AddValue(i);
    // The packed count says how many to add, not how long the list ends up: 3 already there plus 2
    // read make 5.
    packet.UnPack_cints(three);
    EXPECT_EQ(three.Count(), 5);
}

TEST(clsTcpPacket, BytesWithoutHeaderAreReadFromTheStart)
{
    clsTcpPacket packet;
    // Release drops the header as well, unlike the state of a new packet.
    packet.Release();
    EXPECT_EQ(packet.Length(), 0);
    EXPECT_EQ(packet.ReadPosition(), 0);
    clsString bytes;
    // A bare tagged int: tag 02, value 7.
    bytes.SetBytes("\x02\x07", 2);
    packet.SetBytes(bytes);
    EXPECT_EQ(packet.ReadPosition(), 0);
    EXPECT_EQ(packet.UnPack_int(), 7);
    // A header cut short is no header.
    clsTcpPacket whole;
    clsString cut;
    // Ten of the 14 bytes: the six leading ones and only half of the date-time's 8 characters.
    cut.SetBytes(whole.Buffer(), 10);
    packet.SetBytes(cut);
    // The read above had moved the position to 2, so 0 also shows that SetBytes resets it.
    EXPECT_EQ(packet.ReadPosition(), 0);
}

TEST(clsTcpPacket, OutsideBytesNeverReadPastTheEnd)
{
    // Raw bytes as a peer might send them, a read that may hold expectations of its own, and the
    // message it must end with; an empty error means the read must not raise.
    struct Case {
        const char* name;
        std::string bytes;
        std::function<void(clsTcpPacket&)> read;
        const char* error;
    };
    // The string literals are split before "ab" because a and b are hex digits and would otherwise
    // be taken into the escape in front of them.
    const Case cases[] = {
        {"string longer than the packet", std::string("\x04\x02\x7F" "ab", 5),
         [](clsTcpPacket& p) {
             // The length says 127 but two bytes remain: the reader yields those two, and the next
             // read finds no tag.
             clsString s;
             p.UnPack_string(s);
             EXPECT_STREQ(s.c_str(), "ab");
             p.UnPack_int();
         }, "clsTcpPacket::CheckCode failed!"},
        {"negative string length", std::string("\x04\x02\xFF\xFF\xFF\xFF\x0F" "ab", 9),
         [](clsTcpPacket& p) {
             // The length decodes to -1. The reader takes what remains, "ab", and raises nothing.
             clsString s;
             p.UnPack_string(s);
             EXPECT_STREQ(s.c_str(), "ab");
         }, ""},
        {"overlong int", std::string("\x02\x80\x80\x80\x80\x80\x01", 7),
         [](clsTcpPacket& p) { p.UnPack_int(); }, "clsTcpPacket::CheckCode failed!"},
        {"overlong int64", std::string("\x15\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x01", 12),
         [](clsTcpPacket& p) { p.UnPack_int64(); }, "clsTcpPacket::CheckCode failed!"},
        {"huge list count", std::string("\x08\x02\xFF\xFF\xFF\xFF\x07", 7),
         [](clsTcpPacket& p) {
             // The count decodes to 2147483647 with no element behind it, so the refusal is that
             // of a missing tag.
             clsCStrings list;
             p.UnPack_cstrings(list);
         }, "clsTcpPacket::CheckCode failed!"},
        {"huge table widths", std::string("\x0C\x02\xFF\xFF\xFF\xFF\x07\x02\x01", 9),
         [](clsTcpPacket& p) {
             // The same count with one good element, 02 01: the list reader must still stop with
             // an error once the bytes run out.
             clsCInts list;
             p.UnPack_cints(list);
         }, "clsTcpPacket::CheckCode failed!"},
    };
    for (const Case& c : cases) {
        clsTcpPacket packet;
        clsString bytes;
        bytes.SetBytes(c.bytes.data(), static_cast<int>(c.bytes.size()));
        packet.SetBytes(bytes);
        EXPECT_EQ(RaisedBy([&] { c.read(packet); }), c.error) << c.name;
        // Holds after a refusal as well as after a normal read: a false length or count must not
        // push the position beyond the bytes held.
        EXPECT_LE(packet.ReadPosition(), packet.Length()) << c.name;
    }
}
