// The package reader on small packages built here byte by byte: where the reading ends, the
// run-length and descrambling decoders, checksums, and names and lengths that must not carry
// a write outside the destination or a read past the file.
#include "TempDir.h"
#include "clsCStrings.h"
#include "clsCompress.h"
#include "clsPackage.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using quilbase::clsString;
using F = clsPackageFormat;

namespace {

// Least significant byte first, as the package format stores its numbers: Le(300) gives 2C 01 00
// 00. The shift works on an unsigned value and the cast keeps its low eight bits.
std::string Le(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

// Takes ints so that values above 127 can be listed without a narrowing error. Appending one at a
// time keeps zero bytes, where a string literal would end at the first.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// The packer's side of DescrambleBlock.
std::string Scrambled(std::string block, uint32_t key)
{
    // Both running values start as the key. The loop condition leaves the last word alone, whole
    // or not: 8 bytes change only the first word, 13 bytes change three, and 4 or fewer change
    // nothing.
    uint32_t first = key, second = key;
    for (uint32_t k = 0; k + 4 < block.size(); k += 4) {
        const uint32_t p = k + 4;
        uint32_t plain = 0;
        for (int i = 0; i < 4; ++i) plain |= uint32_t(static_cast<unsigned char>(block[k + i])) << (8 * i);
        // The word's end offset p takes part both in choosing the running value and in the xor, so
        // equal words at different places come out different.
        const uint32_t coded = plain ^ (((first & p & second) & F::kWordMask) ? (p ^ first) : (p ^ second));
        block.replace(k, 4, Le(coded));
        // The sum grows by the plain word, not the coded one, so the decoder has to recover each
        // word before it can go on to the next. The addition wraps at 32 bits.
        second += plain;
        first = std::rotl(first, 1);
    }
    return block;
}

// Folds the three key words into the single one that Scrambled uses. The subtraction is unsigned
// and may wrap, which is part of the result.
uint32_t ScrambleKey(const clsString& password)
{
    const clsPackageKey k = DerivePackageKey(password);
    return (k[2] - (k[1] ^ F::kKeyMask)) ^ k[0];
}

// Lengths in the package are taken from stored and the checksum from decoded, so both must
// describe the same content for an entry to be valid.
struct Block {
    uint32_t kind;
    std::string stored; // as it lies in the file, before scrambling
    std::string decoded;
};

struct Entry {
    // The third argument replaces the default flags altogether: passing kNoExtension alone also
    // turns the checksum off.
    Entry(std::string name, std::vector<Block> blocks, uint32_t flags = F::kNoExtension | F::kChecksum)
        : name(std::move(name)), blocks(std::move(blocks)), flags(flags)
    {
    }
    std::string name;
    std::vector<Block> blocks;
    uint32_t flags;
    // When false the blocks are written without their four-byte headers and the entry header says
    // 0 in place of 1.
    bool framed = true;
    // Writes the header position as (position + 1) ^ kPositionMask, the other form the reader has
    // to accept.
    bool maskedPosition = false;
    std::string extension;
    int sumOffset = 0; // added to the true checksum
};

// Lays out the 8-byte signature, then for each entry the name length, the name, eight header
// words, the extension and the blocks. For a first entry called "e.bin" the header starts at 8 + 4
// + 5 = 17, which the tests that damage a package rely on.
std::string Package(const std::vector<Entry>& entries, const clsString& password = "")
{
    const uint32_t key = ScrambleKey(password);
    std::string out = "QUIL0001";
    for (const Entry& e : entries) {
        out += Le(static_cast<uint32_t>(e.name.size())) + e.name;
        // The header records its own offset, so this must be taken after the name is appended and
        // before anything else is.
        const auto position = static_cast<uint32_t>(out.size());
        std::string body;
        uint32_t sum = 0;
        for (const Block& b : e.blocks) {
            std::string data = b.stored;
            // Under a non-zero key an entry is scrambled if it asks for it or if it has no
            // checksum. Only a checksum without kScrambled leaves the data as it is.
            if (key != 0 && ((e.flags & F::kScrambled) || !(e.flags & F::kChecksum))) data = Scrambled(data, key);
            // The block's kind sits in the top byte and its size in the low 24 bits, so a block
            // here must stay under 16 MiB.
            if (e.framed) body += Le(b.kind << 24 | static_cast<uint32_t>(data.size()));
            body += data;
            // The checksum adds the decoded bytes as unsigned values. A plain char could be
            // negative above 127 and give another sum.
            for (unsigned char c : b.decoded) sum += c;
        }
        // The length covers the 32 header bytes, the extension, and each block with four bytes
        // more. Those four are counted for an unframed entry too, though no block header is
        // written: 12 bytes of text give 32 + 12 + 4 = 48.
        uint32_t length = 32 + static_cast<uint32_t>(e.extension.size());
        for (const Block& b : e.blocks) length += static_cast<uint32_t>(b.stored.size()) + 4;
        // Words at offsets 0, 4, 12, 16, 20 and 24 of the header are the flags, position, length,
        // extension size plus 4, framing and checksum. The damage tests overwrite them by these
        // offsets.
        out += Le(e.flags) + Le(e.maskedPosition ? (position + 1) ^ F::kPositionMask : position) + Le(0) +
               Le(length) + Le(static_cast<uint32_t>(e.extension.size()) + 4) + Le(e.framed ? 1 : 0) +
               Le(sum + e.sumOffset) + Le(0);
        out += e.extension + body;
    }
    // A name length of zero ends the reading, and its four bytes count in the size that Extract
    // returns.
    return out + Le(0);
}

Block Stored(const std::string& text) { return {0, text, text}; }

// Uses the real compressor, so the test checks that the package reader agrees with it. EXPECT is
// used because ASSERT cannot return from a function that gives back a value.
Block Lz(const std::string& text)
{
    quilbase::clsCompressLZ lz(9);
    EXPECT_TRUE(lz.Compress(text.data(), static_cast<uint32_t>(text.size())));
    return {F::kLz, std::string(reinterpret_cast<const char*>(lz.OutputData()), lz.OutputLength()), text};
}

class PackageFile : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(destination); }

    // The list of written files is cleared first, so Written() tells about the latest run only.
    int64_t Extract(const std::string& bytes, const clsString& password = "")
    {
        WriteAll(file, bytes);
        written.Clear(true);
        return clsPackage::Extract(file, destination.c_str(), password, &written);
    }
    // Names come back relative to the destination and in the order they were written. The
    // comparison of paths is purely textual and does not follow links.
    std::vector<std::string> Written() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < written.Count(); ++i) names.push_back(fs::path(written.ValueAt(i).c_str()).lexically_relative(destination).string());
        return names;
    }
    std::string Output(const char* name) const { return ReadAll((destination / name).c_str()); }

    // Must stay the first member: the initialisers of file and destination below use it, and
    // members are built in order of declaration.
    TempDir dir;
    clsString file = dir.File("pacchetto.dat");
    fs::path destination = dir.path / "dest";
    quilbase::clsCStrings written;
};

TEST_F(PackageFile, ReadingEndsAtTheFirstNameLengthOutsideOneTo256)
{
    // The result is the number of bytes read: signature and length make 8 + 4 = 12, and a refused
    // length of 300 adds itself, giving 312. 0xFFFFFFFB is -5 as a signed number and adds nothing.
    // A wrong or short signature gives -1.
    struct Case {
        std::string bytes;
        int64_t expected;
    } cases[] = {
        {"QUIL0001" + Le(0), 12},
        {"QUIL0001" + Le(0xFFFFFFFBu), 12},
        // The name is not read, but its length counts.
        {"QUIL0001" + Le(300) + std::string(400, 'x'), 312},
        {"QUIL0002" + Le(0), -1},
        {"QUIL", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Extract(c.bytes), c.expected);
        EXPECT_TRUE(fs::is_empty(destination));
    }
    // A package that does not exist has its own result, apart from the -1 of a bad signature.
    EXPECT_EQ(clsPackage::Extract(dir.File("manca.dat"), destination.c_str(), ""), -2);
}

TEST(RunLength, EscapesDecodeAsTheFormatSays)
{
    // In the first case AB stands for two zeros, DD 00 for a literal AB, AF 05 for five zeros and
    // D5 for two FF bytes. After DD, small numbers name a literal code byte, while 4 and above are
    // a count for the byte that follows, so DD 04 41 is "AAAA".
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        {Bytes({0xAB, 0xDD, 0x00, 0xAF, 0x05, 0xD5}), Bytes({0, 0, 0xAB, 0, 0, 0, 0, 0, 0xFF, 0xFF})},
        {Bytes({0xDD, 0x04, 0x41}), "AAAA"},
        {Bytes({0xDD, 0x01, 0xDD, 0x03, 'z', 0xAF, 0x00}), Bytes({0xAF, 0xF3, 'z', 0xDD})},
        {Bytes({'a', 0xF3, 0x03}), Bytes({'a', 0xFF, 0xFF, 0xFF})},
        // Runs too short to be worth coding stand for nothing: a block of only them is empty.
        {Bytes({0xAF, 0x02}), ""},
        {Bytes({0xF3, 0x01}), ""},
        // An escape cut off by the end of the block is damage.
        {Bytes({'a', 0xAF}), ""},
        {Bytes({'a', 0xDD}), ""},
        {Bytes({'a', 0xDD, 0x09}), ""},
        {Bytes({'a', 0xF3}), ""},
    };
    for (const Case& c : cases) {
        unsigned char out[64];
        const uint32_t n = DecodeRunLength(reinterpret_cast<const unsigned char*>(c.input.data()),
                                           static_cast<uint32_t>(c.input.size()), out, sizeof out);
        // Built with the returned length, since decoded data may hold zero bytes.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.expected);
    }
    // A run that does not fit gives nothing at all.
    const std::string run = Bytes({'a', 0xF3, 0x05});
    unsigned char small[6];
    // The input decodes to 'a' and five FF bytes, six in all. With room for five the result is 0,
    // not the one byte that would have fitted; the next line shows that an exact fit is accepted.
    EXPECT_EQ(DecodeRunLength(reinterpret_cast<const unsigned char*>(run.data()), 3, small, 5), 0u);
    EXPECT_EQ(DecodeRunLength(reinterpret_cast<const unsigned char*>(run.data()), 3, small, 6), 6u);
}

TEST(Descramble, TouchesEveryWholeWordButTheLast)
{
    const uint32_t key = 0x12345678;
    // Four bytes are a single word, 7 a word and a tail, 8 two exact words, 13 three words and a
    // tail: each side of the rule that the last word stays as it is.
    for (uint32_t length : {4u, 7u, 8u, 13u}) {
        std::vector<unsigned char> block(length);
        for (uint32_t i = 0; i < length; ++i) block[i] = static_cast<unsigned char>(i * 37 + 1);
        const std::vector<unsigned char> before = block;
        DescrambleBlock(block.data(), length, key);
        // Both running values start as the key, so the first word is known.
        const uint32_t changed = length > 4 ? ((length - 1) / 4) * 4 : 0;
        // For the first word p is 4 and both running values equal the key, so whichever one is
        // chosen the result is the input xor 4 xor key.
        if (changed) {
            uint32_t first = 0, original = 0;
            for (int i = 0; i < 4; ++i) {
                first |= uint32_t(block[i]) << (8 * i);
                original |= uint32_t(before[i]) << (8 * i);
            }
            EXPECT_EQ(first, original ^ 4u ^ key) << length;
        }
        // Everything from the last word on must be untouched: from byte 4 for lengths 7 and 8,
        // from byte 12 for 13, and the whole block for 4.
        EXPECT_TRUE(std::equal(block.begin() + changed, block.end(), before.begin() + changed)) << length;
        // The packer's transform is undone.
        const std::string plain(before.begin(), before.end());
        // The round trip covers the later words, where the two running values have drifted apart
        // and the simple formula above no longer holds.
        std::string coded = Scrambled(plain, key);
        DescrambleBlock(reinterpret_cast<unsigned char*>(coded.data()), length, key);
        EXPECT_EQ(coded, plain);
    }
}

TEST_F(PackageFile, EveryKindOfBlockArrivesWholeWithOrWithoutAPassword)
{
    const std::string text(3000, 'q');
    for (const char* password : {"", "segreta"}) {
        SCOPED_TRACE(password);
        // Emptied between passwords, so that files from the first pass cannot satisfy the checks
        // of the second.
        fs::remove_all(destination);
        fs::create_directories(destination);
        // One entry with all three kinds of block, to show they join in order. In the run-length
        // block DD 05 'r' gives five letters and AB the two zeros.
        Entry first{"uno.bin", {Stored("inizio "), {F::kRunLength, Bytes({0xDD, 0x05, 'r', 0xAB}), "rrrrr" + std::string(2, '\0')}, Lz(text)}};
        // kNoExtension is left out because this entry carries an extension, which must not end up
        // in the output.
        first.flags = F::kChecksum | F::kScrambled;
        first.extension = "ext!";
        first.maskedPosition = true;
        // Checksum on, scrambling off: stored as it is even under a password's key.
        Entry second{"sub\\due.txt", {Stored("secondo file")}};
        second.framed = false;
        // Made again on each pass, since the clearing above took it away. The backslash in the
        // entry's name arrives as this folder.
        fs::create_directories(destination / "sub");
        const std::string bytes = Package({first, second}, password);
        // Equal to the whole size, so the reader stepped over both entries exactly and reached the
        // closing zero.
        EXPECT_EQ(Extract(bytes, password), static_cast<int64_t>(bytes.size()));
        EXPECT_EQ(Output("uno.bin"), "inizio rrrrr" + std::string(2, '\0') + text);
        EXPECT_EQ(Output("sub/due.txt"), "secondo file");
        EXPECT_EQ(Written(), (std::vector<std::string>{"uno.bin", "sub/due.txt"}));
    }
}

TEST_F(PackageFile, AWrongChecksumDeletesItsEntryAndTheNextIsStillWritten)
{
    Entry bad{"cattivo.bin", {Stored("contenuto")}};
    bad.sumOffset = 1;
    // Without kChecksum the sum is not compared, so being 5 too high does no harm.
    Entry unchecked{"libero.bin", {Stored("xyz")}, F::kNoExtension};
    unchecked.sumOffset = 5;
    Extract(Package({bad, unchecked, {"buono.bin", {Stored("ok")}}}));
    EXPECT_FALSE(fs::exists(destination / "cattivo.bin"));
    EXPECT_EQ(Output("libero.bin"), "xyz");
    EXPECT_EQ(Output("buono.bin"), "ok");
}

TEST_F(PackageFile, NamesThatLeaveTheDestinationAreRefused)
{
    fs::create_directories(dir.path / "fuori");
    // A link inside the destination that leads out of it: "link/x" looks harmless as text and can
    // only be refused by looking at the disk.
    fs::create_directory_symlink(dir.path / "fuori", destination / "link");
    for (const char* name : {"../x", "/etc/x", "C:\\x", "a:b", "sub/../../x", "..\\x", "\\x", "a//x", "link/x"}) {
        SCOPED_TRACE(name);
        const std::string bytes = Package({{name, {Stored("maligno")}}, {"dopo.txt", {Stored("dopo")}}});
        // A refused entry is skipped by its length, so reading still goes to the end and the entry
        // after it is written.
        EXPECT_EQ(Extract(bytes), static_cast<int64_t>(bytes.size()));
        EXPECT_EQ(Written(), std::vector<std::string>{"dopo.txt"});
        EXPECT_EQ(Output("dopo.txt"), "dopo");
    }
    EXPECT_TRUE(fs::is_empty(dir.path / "fuori"));
    EXPECT_FALSE(fs::exists(dir.path / "x"));
    EXPECT_FALSE(fs::exists("/etc/x"));
}

TEST_F(PackageFile, AnExistingLinkIsReplacedNotWrittenThrough)
{
    WriteAll(dir.File("altrove.txt"), "intatto");
    fs::create_symlink(dir.path / "altrove.txt", destination / "nome.txt");
    Extract(Package({{"nome.txt", {Stored("nuovo")}}}));
    EXPECT_EQ(ReadAll(dir.File("altrove.txt")), "intatto");
    // Needed beside the content check, because reading through a link that was kept would show the
    // same text.
    EXPECT_FALSE(fs::is_symlink(destination / "nome.txt"));
    EXPECT_EQ(Output("nome.txt"), "nuovo");
}

TEST_F(PackageFile, ADamagedEntryKeepsWhatCameBeforeTheDamage)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
    };
    // Without a checksum what was written stays; blocks of one word are never descrambled.
    const std::string good = Package({{"e.bin", {Stored("abcd"), Stored("wxyz")}, F::kNoExtension}});
    std::vector<Case> cases;
    {
        // The second block claims more bytes than the file holds.
        std::string b = good;
        // The four bytes before the data are the block's header.
        const size_t at = b.find("wxyz") - 4;
        b.replace(at, 4, Le(0x00010000));
        // Offset 29 is the entry's length. It is raised to 1 MiB so that the false block size of
        // 65536 still fits the entry, and only the end of the file can stop it.
        b.replace(8 + 4 + 5 + 12, 4, Le(0x00100000));
        cases.push_back({"length past the end", b, "abcd"});
    }
    {
        std::string b = good;
        const size_t at = b.find("wxyz") - 4;
        b.replace(at, 4, Le(0));
        cases.push_back({"empty block", b, "abcd"});
    }
    {
        std::string b = good;
        // Takes off the closing zero and "wxyz", leaving the second block's header with no data
        // behind it.
        b.resize(b.size() - 8);
        cases.push_back({"cut short", b, "abcd"});
    }
    {
        std::string b = Package({{"e.bin", {Stored("abcd"), {F::kRunLength, Bytes({'z', 0xDD}), "z"}}, F::kNoExtension}});
        cases.push_back({"escape at the end of a block", b, "abcd"});
    }
    {
        std::string b = good;
        // Offset 21 is the position word, which should be 17.
        b.replace(8 + 4 + 5 + 4, 4, Le(77));
        cases.push_back({"header position wrong", b, ""});
    }
    {
        Entry e{"e.bin", {Stored("abcd")}, 0};
        std::string b = Package({e});
        // Offset 33 holds the extension size plus 4, so 2 would mean a size of -2. The entry's
        // flags are 0 because kNoExtension would say there is no extension.
        b.replace(8 + 4 + 5 + 16, 4, Le(2));
        cases.push_back({"extension shorter than nothing", b, ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the file, so one case's output cannot pass for the next one's.
        fs::remove(destination / "e.bin");
        Extract(c.bytes);
        EXPECT_EQ(Output("e.bin"), c.expected);
    }
}

TEST_F(PackageFile, AnEntryWhoseLockCannotBeTakenStaysEmpty)
{
    WriteAll(file, Package({{"e.bin", {Stored("dati")}}}));
    const int holder = ::open(file.c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    // The braces zero the start offset and also l_pid, which has to be 0 for this kind of lock.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    // A lock of this kind belongs to the open file description, so it stands in the way even of
    // the same process. An ordinary record lock would not conflict with one taken by this very
    // program.
    ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &lock), 0);
    clsPackage::Extract(file, destination.c_str(), "");
    // The output file is created before the lock is tried, so a failure leaves it there with
    // nothing in it.
    EXPECT_TRUE(fs::exists(destination / "e.bin"));
    EXPECT_EQ(Output("e.bin"), "");
    ::close(holder);
    // Closing the descriptor gave up the lock, so the same call now succeeds and fills the empty
    // file.
    clsPackage::Extract(file, destination.c_str(), "");
    EXPECT_EQ(Output("e.bin"), "dati");
}

TEST(PackageKey, AnEmptyPasswordGivesZerosAndOtherwiseTheDigestsDecimalDigits)
{
    EXPECT_EQ(DerivePackageKey(""), (clsPackageKey{0, 0, 0}));
    // MD5("abc") = 900150983CD24FB0D6963F7D28E17F72: digits 1-8, 9-16 and 5-12 read in radix 10,
    // where the base library counts a letter as its digit value (C = 12).
    EXPECT_EQ(DerivePackageKey("abc"), (clsPackageKey{90015098, 43325610, ~uint32_t(50984332)}));
}

} // namespace
