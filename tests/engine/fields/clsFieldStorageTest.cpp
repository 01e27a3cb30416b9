/*
 * Pins down the stored form of single values in files and in row buffers, with and without a key,
 * and what reads do when bytes are missing or malformed. Samples lists values with their expected
 * bytes, and each Sample carries functions that write and read its own type, so the first two
 * tests can run every type through one loop. The remaining tests cover the older date form, failed
 * reads, buffer extents, and texts read straight into a fixed piece of memory.
 */
#include "clsFieldStorage.h"

#include "FieldTestFiles.h"
#include "clsCurrency.h"
#include "clsDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ortanis;
using fieldtest::Hex;
using fieldtest::TempFile;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsFile;
using quilbase::clsString;

namespace {

std::string Str(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

// Any non-zero key would do, as long as it changes the bytes of the samples.
constexpr uint64_t kKey = 0x1234567890ABCDEFULL;

// The Same overloads ask for identical stored values, which is stricter than comparing fields:
// amounts must agree in their decimals too, so 1.5 at one decimal and 1.50 at two are not the
// same.
bool Same(const clsString& a, const clsString& b)
{
    return a.Length() == b.Length() && std::memcmp(a.c_str(), b.c_str(), a.Length()) == 0;
}
bool Same(const clsCurrency& a, const clsCurrency& b) { return a.value == b.value && a.decimals == b.decimals; }
bool Same(const clsDateTime& a, const clsDateTime& b) { return a.ToInt64() == b.ToInt64(); }
// Comparing the bytes makes a NaN match itself and keeps 0.0 apart from -0.0, which == would not
// do.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// Takes the remaining types, such as bool, char and int. For float and double the plain overloads
// above are preferred over the template.
template <typename T>
bool Same(T a, T b)
{
    return a == b;
}

// One stored value of some element type, with its expected forms under key 0.
struct Sample {
    std::string name;
    std::string fileHex;
    std::string bufferHex;
    int prefix; // bytes of a length prefix that the key must leave alone
    // These four hide the value's type, so samples of different types fit into one vector.
    std::function<bool(uint64_t, clsFile&)> write;
    std::function<void(uint64_t, clsString&)> append;
    std::function<bool(uint64_t, clsFile&)> readMatches;
    std::function<int(uint64_t, const char*, int)> readBuffer; // bytes taken, -1 when the value differs
};

// The functions capture the value by copy, so a sample stays usable after the arguments are gone.
template <typename T>
Sample Make(const std::string& name, T value, const std::string& fileHex, const std::string& bufferHex, int prefix = 0)
{
    Sample s;
    s.name = name;
    s.fileHex = fileHex;
    s.bufferHex = bufferHex;
    s.prefix = prefix;
    s.write = [value](uint64_t key, clsFile& f) { return clsFieldStorage::WriteToFile(key, f, value); };
    s.append = [value](uint64_t key, clsString& b) { clsFieldStorage::AppendToBuffer(key, b, value); };
    s.readMatches = [value](uint64_t key, clsFile& f) {
        // Reading starts from an empty value, so a read that changes nothing cannot match a
        // non-empty sample.
        T back{};
        clsFieldStorage::ReadFromFile(key, f, back);
        return Same(back, value);
    };
    s.readBuffer = [value](uint64_t key, const char* data, int extent) {
        T back{};
        const int n = clsFieldStorage::ReadFromBuffer(key, data, back, extent);
        // The byte count is returned only if the value matches, so a single comparison in the
        // tests checks both.
        return Same(back, value) ? n : -1;
    };
    return s;
}

// The last argument counts milliseconds within the minute: 15250 is 15.25 seconds, stored high
// byte first as 3B 92.
const clsDateTime kDate(2024, 5, 6, 12, 30, 15250);

std::vector<Sample> Samples()
{
    // File and buffer forms differ for dates: a file has a length byte first and stores the null
    // date as a single 00, while a buffer holds eight bytes without a length, all zero for the
    // null date.
    return {
        Make<bool>("bool true", true, "01", "01"),
        Make<char>("char E9", static_cast<char>(0xE9), "E9", "E9"),
        Make<short>("short -2", static_cast<short>(-2), "FE FF", "FE FF"),
        Make<int>("int 1", 1, "01 00 00 00", "01 00 00 00"),
        Make<float>("float 0.1", 0.1f, "CD CC CC 3D", "CD CC CC 3D"),
        Make<double>("double 1.0", 1.0, "00 00 00 00 00 00 F0 3F", "00 00 00 00 00 00 F0 3F"),
        Make<uint64_t>("uint64", 0x0102030405060708ULL, "08 07 06 05 04 03 02 01", "08 07 06 05 04 03 02 01"),
        Make<clsCurrency>("amount 12.50", clsCurrency(12.5, 2), "E2 04 00 00 00 00 00 00 02 00 00 00 00 00 00 00",
                          "E2 04 00 00 00 00 00 00 02 00 00 00 00 00 00 00"),
        Make<clsString>("text abc", clsString("abc"), "03 61 62 63", "03 61 62 63", 1),
        Make<clsString>("empty text", clsString(), "00", "00", 1),
        Make<clsDateTime>("date", kDate, "08 07 E8 05 06 0C 1E 3B 92", "07 E8 05 06 0C 1E 3B 92", 1),
        Make<clsDateTime>("null date", clsDateTime(), "00", "00 00 00 00 00 00 00 00", 1),
    };
}

} // namespace

TEST(clsFieldStorage, FormsWithKeyZeroAreThePlainBytes)
{
    TempFile file;
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(Hex(file.Written([&](clsFile& f) { EXPECT_TRUE(s.write(0, f)); })), s.fileHex);
        clsString buffer("x");
        s.append(0, buffer);
        EXPECT_EQ(Hex(buffer), "78 " + s.bufferHex); // appended after what was there
    }
}

TEST(clsFieldStorage, EveryTypeRoundTripsUnderAKeyWithItsLengthPrefixUnchanged)
{
    TempFile file;
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.name);
        const std::string plain = file.Written([&](clsFile& f) { s.write(0, f); });
        const std::string keyed = file.Written([&](clsFile& f) { EXPECT_TRUE(s.write(kKey, f)); });
        ASSERT_EQ(keyed.size(), plain.size());
        // The length must stay readable before any byte is decoded, so the key leaves it alone.
        EXPECT_EQ(keyed.substr(0, s.prefix), plain.substr(0, s.prefix));
        // The empty text and the null date consist of their length alone, so there are no bytes
        // that the key could change.
        if (plain.size() > static_cast<size_t>(s.prefix)) {
            EXPECT_NE(keyed.substr(s.prefix), plain.substr(s.prefix));
        }
        file.Read(keyed, [&](clsFile& f) { EXPECT_TRUE(s.readMatches(kKey, f)); });
        file.Read(plain, [&](clsFile& f) { EXPECT_TRUE(s.readMatches(0, f)); });

        clsString buffer;
        s.append(kKey, buffer);
        // n bytes in hex with spaces between them take 3n - 1 characters, so (23 + 1) / 3 gives 8.
        const int width = static_cast<int>(s.bufferHex.size() + 1) / 3;
        ASSERT_EQ(buffer.Length(), width);
        // An extent of 0 means unknown, and the exact extent must give the same result.
        EXPECT_EQ(s.readBuffer(kKey, buffer.c_str(), 0), width);
        EXPECT_EQ(s.readBuffer(kKey, buffer.c_str(), width), width);
    }
}

TEST(clsFieldStorage, LegacyDatesReadFourByteDayNumbersAndWritingStaysCurrent)
{
    TempFile file;
    // Day 739,298 is 2024-05-06; day 730,406 is 2000-01-01.
    std::string days("\xE2\x47\x0B\x00\x26\x25\x0B\x00", 8);
    {
        // The flag is shared by all files, so the guard puts it back at the end of this block.
        fieldtest::LegacyDatesGuard legacy(true);
        // In this form a date is a plain four-byte integer without a length: E2 47 0B 00 is
        // 0x0B47E2, or 739,298. Two reads in a row show that each takes exactly four bytes.
        file.Read(days, [](clsFile& f) {
            clsDateTime a, b;
            clsFieldStorage::ReadFromFile(0, f, a);
            clsFieldStorage::ReadFromFile(0, f, b);
            EXPECT_EQ(Str(a.ToIso()), "2024-05-06 00:00:00");
            EXPECT_EQ(Str(b.ToIso()), "2000-01-01 00:00:00");
        });
        std::string keyed = days.substr(0, 4);
        // Scrambled by itself, because the key stream starts afresh with each stored value.
        quilbase::ScrambleBytes(kKey, keyed.data(), 4);
        file.Read(keyed, [](clsFile& f) {
            clsDateTime a;
            clsFieldStorage::ReadFromFile(kKey, f, a);
            EXPECT_EQ(Str(a.ToIso()), "2024-05-06 00:00:00");
        });
        // The flag affects reading alone; a date written while it is set still gets its length
        // byte and eight bytes.
        EXPECT_EQ(Hex(file.Written([](clsFile& f) { clsFieldStorage::WriteToFile(0, f, kDate); })),
                  "08 07 E8 05 06 0C 1E 3B 92");
    }
    // Set explicitly, so that the last read does not depend on what the flag was before the test.
    fieldtest::LegacyDatesGuard current(false);
    file.Read(std::string("\x08\x07\xE8\x05\x06\x0C\x1E\x3B\x92", 9), [](clsFile& f) {
        clsDateTime a;
        clsFieldStorage::ReadFromFile(0, f, a);
        EXPECT_TRUE(Same(a, kDate));
    });
}

TEST(clsFieldStorage, FailedFileReadsAndWrites)
{
    TempFile file;
    clsFile closed;
    int i = 5;
    clsString text("x");
    clsDateTime date = kDate;
    // On a closed file a number keeps its old value, but texts and dates are emptied. Callers
    // cannot expect the old value to survive for every type.
    EXPECT_FALSE(clsFieldStorage::ReadFromFile(0, closed, i));
    EXPECT_EQ(i, 5);
    clsFieldStorage::ReadFromFile(0, closed, text);
    EXPECT_TRUE(text.IsEmpty());
    clsFieldStorage::ReadFromFile(0, closed, date);
    EXPECT_FALSE(date.IsValid());
    EXPECT_FALSE(clsFieldStorage::WriteToFile(0, closed, i));
    EXPECT_FALSE(clsFieldStorage::WriteToFile(0, closed, text));
    EXPECT_FALSE(clsFieldStorage::WriteToFile(0, closed, kDate));

    // A value cut short by the end of the file is not read.
    file.Read(std::string("\x01\x02", 2), [](clsFile& f) {
        // Two of four bytes are there. The value stays 9, so the partial bytes are not copied into
        // it, with a key or without.
        int v = 9;
        EXPECT_FALSE(clsFieldStorage::ReadFromFile(kKey, f, v));
        EXPECT_EQ(v, 9);
    });
    file.Read(std::string(7, '\x01'), [](clsFile& f) {
        double v = 2.5;
        EXPECT_FALSE(clsFieldStorage::ReadFromFile(0, f, v));
        EXPECT_EQ(v, 2.5);
    });
    // A stored length above the ceiling raises before anything is allocated.
    file.Read(std::string("\x81\x80\x80\x05", 4), [](clsFile& f) {
        // 81 80 80 05 decodes to 1 + 5 * 2^21 = 10,485,761 bytes.
        clsString v;
        try {
            clsFieldStorage::ReadFromFile(0, f, v);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "clsString: length overflow!");
        }
    });
    // Stored date bytes that name no date (month 13) give the null date.
    file.Read(std::string("\x08\x07\xE8\x0D\x06\x00\x00\x00\x00", 9), [](clsFile& f) {
        // Starts as a valid date, so the null date must come from the read.
        clsDateTime v = kDate;
        clsFieldStorage::ReadFromFile(0, f, v);
        EXPECT_FALSE(v.IsValid());
    });
}

TEST(clsFieldStorage, BufferReadsTakeTheirBytesAndStayInsideAKnownExtent)
{
    // C8 01 is 72 + 128 = 200, so the stored text takes 202 bytes with its length.
    const std::string text200 = std::string("\xC8\x01", 2) + std::string(200, 'q');
    // E2 04 is 1250, followed by 2 decimals. The last four bytes are set to FF to show that they
    // do not affect the value.
    const std::string amount("\xE2\x04\0\0\0\0\0\0\x02\0\0\0\xFF\xFF\xFF\xFF", 16);
    struct Case {
        const char* name;
        char type; // i int, t text, c amount, d date
        std::string bytes;
        int extent;
        int taken;
    };
    // A known extent must cover the whole value, so 201 is one byte too few for the long text, and
    // 1 ends inside its two-byte length. Zero bytes taken means refused. An overlong text length
    // is refused this way too, without the exception that a file read raises.
    const Case cases[] = {
        {"int, extent unknown", 'i', std::string("\x07\0\0\0", 4), 0, 4},
        {"int, extent exact", 'i', std::string("\x07\0\0\0", 4), 4, 4},
        {"int, extent short", 'i', std::string("\x07\0\0\0", 4), 3, 0},
        {"int, negative extent", 'i', std::string("\x07\0\0\0", 4), -1, 0},
        {"text of 200 bytes", 't', text200, 0, 202},
        {"text of 200 bytes, extent exact", 't', text200, 202, 202},
        {"text longer than its extent", 't', text200, 201, 0},
        {"text length cut by the extent", 't', text200, 1, 0},
        {"text length of six varint bytes", 't', std::string("\xFF\xFF\xFF\xFF\xFF\x01", 6), 0, 0},
        {"text length above the ceiling", 't', std::string("\x81\x80\x80\x05", 4), 0, 0},
        {"amount with reserved bytes set", 'c', amount, 0, 16},
        {"amount, extent short", 'c', amount, 15, 0},
        {"date, extent short", 'd', std::string(8, '\0'), 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* p = c.bytes.data();
        // No case expects -2, so a value that was never assigned would fail the check at the end.
        int taken = -2;
        switch (c.type) {
        case 'c': {
            // 9.0 at 3 decimals is 9000. A refused read must leave both parts as they were.
            clsCurrency a(9.0, 3);
            taken = clsFieldStorage::ReadFromBuffer(0, p, a, c.extent);
            EXPECT_EQ(a.value, taken ? 1250 : 9000);
            EXPECT_EQ(a.decimals, taken ? 2 : 3);
            break;
        }
        case 'i': {
            int v = 9;
            taken = clsFieldStorage::ReadFromBuffer(0, p, v, c.extent);
            EXPECT_EQ(v, taken ? 7 : 9);
            break;
        }
        case 'd': {
            // The table's date case is refused, so the valid date must remain; eight zero bytes
            // would otherwise have made it the null date.
            clsDateTime d = kDate;
            taken = clsFieldStorage::ReadFromBuffer(0, p, d, c.extent);
            EXPECT_TRUE(d.IsValid());
            break;
        }
        default: {
            clsString v("old");
            taken = clsFieldStorage::ReadFromBuffer(0, p, v, c.extent);
            EXPECT_EQ(v.Length(), taken ? 200 : 3);
        }
        }
        EXPECT_EQ(taken, c.taken);
    }
}

// A text read into a row's room must come out as the text ReadFromFile reads, and end where it ends.
TEST(clsFieldStorage, TextsReadIntoRoomAsIntoAString)
{
    TempFile file;
    // Small enough that the cases fall below, exactly at and above the limit.
    constexpr int kRoom = 6;
    // The stored length and the bytes the file holds after it.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, ""}, {3, "abc"}, {kRoom, "abcdef"}, {kRoom + 1, "abcdefg"}, {70, std::string(70, 'q')},
        {5, "ab"}, // cut off by the end of the file: what is there
        {9, "abcd"}, // longer than the room and cut off to fit it
    };
    for (const uint64_t key : {uint64_t {0}, kKey}) {
        for (const auto& [length, bytes] : cases) {
            std::string keyed = bytes;
            // The text alone is scrambled; the length put in front of it stays plain and fits one
            // byte, as all lengths here are below 128.
            quilbase::ScrambleBytes(key, keyed.data(), static_cast<int>(keyed.size()));
            const std::string stored = std::string(1, static_cast<char>(length)) + keyed;
            clsString expected("unchanged");
            int expectedEnd = 0;
            // The ordinary read serves as the reference for both the text and the position where
            // it stops.
            file.Read(stored, [&](clsFile& f) {
                clsFieldStorage::ReadFromFile(key, f, expected);
                expectedEnd = f.Tell();
            });
            file.Read(stored, [&](clsFile& f) {
                // One guard byte lies on either side of the six usable ones: a '#' in front and
                // the literal's closing zero behind.
                char room[kRoom + 2] = "#######";
                clsString longer;
                const quilbase::clsKeyStreamHead keys(key);
                // A result of zero or more is the length of the text placed in the room; a
                // negative one means that the text went into the string instead.
                const int got = clsFieldStorage::ReadTextInto(keys, f, room + 1, kRoom, longer);
                const std::string text = got >= 0 ? std::string(room + 1, static_cast<size_t>(got)) : Str(longer);
                EXPECT_EQ(text, Str(expected)) << length << " " << bytes.size();
                // The stored length decides, not the bytes found: a length of 9 with four bytes
                // left goes to the string although four would fit.
                EXPECT_EQ(got < 0, length > kRoom) << length;
                EXPECT_EQ(room[0], '#'); // nothing written before the room
                if (got >= 0) EXPECT_EQ(room[kRoom + 1], 0) << "nothing written past it";
                EXPECT_EQ(f.Tell(), expectedEnd);
            });
        }
    }
    // The same excessive length as in the failed reads must raise here as well.
    file.Read(std::string("\x81\x80\x80\x05", 4), [](clsFile& f) {
        char room[kRoom];
        clsString longer;
        const quilbase::clsKeyStreamHead plain(0);
        EXPECT_THROW(clsFieldStorage::ReadTextInto(plain, f, room, kRoom, longer), std::runtime_error);
    });
    clsFile closed;
    char room[kRoom];
    clsString longer("x");
    // A closed file counts as an empty text in the room, not as one that went to the string.
    EXPECT_EQ(clsFieldStorage::ReadTextInto(quilbase::clsKeyStreamHead(0), closed, room, kRoom, longer), 0);
}
