/*
 * Checks the compressed block format and the classes that write and read it. A block is a header
 * with a kind byte and the plain size, followed by the payload: stored bytes for clsCompress, a
 * zlib stream for clsCompressLZ, which also reads an older 8-byte header. The helpers build blocks
 * by hand and call zlib directly, so the expected bytes do not come from the code under test. The
 * tests go from round trips to damaged input and size limits, and finally to the clsString methods
 * that replace their own content by way of a compressor.
 */
#include "clsCompress.h"
#include "clsString.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace quilbase;

namespace {

using Bytes = std::vector<unsigned char>;

// Repetitive text that compresses well but not trivially.
Bytes Text(std::size_t n)
{
    static const char words[] = "millesimi della scala B, quota proprietà e riscaldamento; ";
    Bytes b(n);
    // Steps through the words by 7 and moves on by one more after every 13 bytes, so the text does
    // not simply repeat. sizeof words - 1 leaves out the terminating zero. The result depends on n
    // alone, so two calls give the same bytes.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(words[(i * 7 + i / 13) % (sizeof words - 1)]);
    return b;
}

Bytes Output(const clsCompress& c)
{
    // After a refused operation OutputData() may be null, so it is not touched without a length.
    // The result is a copy, which lets a test feed a block back to the object whose buffer it came
    // from.
    if (c.OutputLength() <= 0) return {};
    return Bytes(c.OutputData(), c.OutputData() + c.OutputLength());
}

Bytes Deflate(const Bytes& data, int level = 9)
{
    // n goes in as the room available, the upper bound for this input, and comes back as the
    // length really written; the vector is then cut to it.
    uLongf n = compressBound(data.size());
    Bytes out(n);
    EXPECT_EQ(compress2(out.data(), &n, data.data(), data.size(), level), Z_OK);
    out.resize(n);
    return out;
}

// A block with the current 16-byte header of the given kind and 64-bit size.
Bytes Block16(unsigned char kind, uint64_t size, const Bytes& payload)
{
    Bytes b(16 + payload.size(), 0);
    b[0] = kind;
    // Lowest byte first, whatever the byte order of the machine: 1000 is 0x3E8 and gives E8 03
    // followed by six zeros. Bytes 1 to 7 stay zero.
    for (int i = 0; i < 8; ++i) b[8 + i] = static_cast<unsigned char>(size >> (8 * i));
    std::copy(payload.begin(), payload.end(), b.begin() + 16);
    return b;
}

// The legacy block: kind 1, bytes 1-3 not interpreted, size at 4-7, payload from 8.
Bytes Block8(uint32_t size, const Bytes& payload, unsigned char filler = 0x5A)
{
    Bytes b(8 + payload.size(), 0);
    b[0] = 1;
    b[1] = filler;
    // 500 gives F4 01 00 00 at bytes 4 to 7. In a 16-byte header those four bytes are zero, which
    // is a visible difference between the two forms of kind 1.
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<unsigned char>(size >> (8 * i));
    std::copy(payload.begin(), payload.end(), b.begin() + 8);
    return b;
}

clsString AsString(const Bytes& b)
{
    clsString s;
    // The length is passed along because a block contains zero bytes, at which a plain C string
    // would end.
    s.SetBytes(b.data(), static_cast<int>(b.size()));
    return s;
}

Bytes AsBytes(const clsString& s) { return Bytes(s.c_str(), s.c_str() + s.Length()); }

} // namespace

TEST(clsCompressLZ, WritesTheSixteenByteHeaderAndReadsItBack)
{
    const Bytes data = Text(1000);
    clsCompressLZ c(9);
    ASSERT_TRUE(c.Compress(data.data(), 1000));
    const Bytes block = Output(c);
    // Kind 2, seven zero bytes, then 1000 as a 64-bit number with the lowest byte first.
    const Bytes header = {2, 0, 0, 0, 0, 0, 0, 0, 0xE8, 0x03, 0, 0, 0, 0, 0, 0};
    // Has to stop the test on failure, since the ranges below start from begin() + 16.
    ASSERT_GT(block.size(), 16u);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 16), header);
    EXPECT_EQ(Bytes(block.begin() + 16, block.end()), Deflate(data));

    clsCompressLZ d(9);
    ASSERT_TRUE(d.Decompress(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_EQ(Output(d), data);
}

TEST(clsCompressLZ, CompressesAnEmptyInput)
{
    // Gives the empty input a real address: a null pointer is refused, while a valid pointer with
    // length 0 is compressed.
    const unsigned char none = 0;
    clsCompressLZ c(9);
    ASSERT_TRUE(c.Compress(&none, 0));
    const Bytes block = Output(c);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 16), Block16(2, 0, {}));
    EXPECT_EQ(Bytes(block.begin() + 16, block.end()), Deflate({}));
    // Success with a length of 0 is possible, so only the return value separates an empty result
    // from a failure.
    ASSERT_TRUE(c.Decompress(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_EQ(c.OutputLength(), 0);
}

TEST(clsCompressLZ, ClampsTheLevelToZeroThroughNine)
{
    // To zlib itself -1 means its default level. Here it has to become 0, which stores the data
    // without compressing it.
    struct Case {
        int level;
        int zlibLevel;
    } cases[] = {{12, 9}, {9, 9}, {5, 5}, {0, 0}, {-1, 0}};
    const Bytes data = Text(5000);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.level);
        clsCompressLZ c(k.level);
        ASSERT_TRUE(c.Compress(data.data(), static_cast<uint32_t>(data.size())));
        const Bytes block = Output(c);
        EXPECT_EQ(block[0], 2);
        EXPECT_EQ(Bytes(block.begin() + 16, block.end()), Deflate(data, k.zlibLevel));
        // The level matters for writing only; a reader made with 9 takes blocks of each level.
        clsCompressLZ d(9);
        ASSERT_TRUE(d.Decompress(block.data(), static_cast<uint32_t>(block.size())));
        EXPECT_EQ(Output(d), data);
    }
}

TEST(clsCompressLZ, ReadsBothKindOneForms)
{
    const Bytes data = Text(500);
    const Bytes payload = Deflate(data);
    // With zero filler the legacy header starts with the same four bytes as the 16-byte one, so
    // there the two forms differ only from byte 4 on.
    struct Case {
        const char* name;
        Bytes block;
    } cases[] = {
        {"kind 1, 16-byte header", Block16(1, 500, payload)},
        {"kind 1, legacy 8-byte header", Block8(500, payload)},
        {"legacy header with zero filler bytes", Block8(500, payload, 0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clsCompressLZ c(9);
        ASSERT_TRUE(c.Decompress(k.block.data(), static_cast<uint32_t>(k.block.size())));
        EXPECT_EQ(Output(c), data);
    }
}

TEST(clsCompressLZ, RefusesWhatIsNotItsBlock)
{
    const Bytes data = Text(300);
    const Bytes payload = Deflate(data);
    // Size and payload are correct and only the first two bytes are those of a zip file, so the
    // refusal must come from the header.
    Bytes zip = Block16(2, 300, payload);
    zip[0] = 'P';
    zip[1] = 'K';
    struct Case {
        const char* name;
        Bytes block;
    } cases[] = {
        {"stored kind 0", Block16(0, 300, data)},
        {"kind 3", Block16(3, 300, payload)},
        {"zip archive", zip},
        {"shorter than 8 bytes", Bytes{2, 0, 0, 0, 0, 0, 0}},
        {"kind 2 shorter than its header", Bytes{2, 0, 0, 0, 0, 0, 0, 0, 0x2C, 1}},
        {"kind 1 shorter than its 16-byte header", Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0x2C, 1, 0, 0}},
        {"legacy header without payload", Block8(300, {})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clsCompressLZ c(9);
        ASSERT_TRUE(c.Compress(data.data(), 300)); // a success before must not show through
        EXPECT_FALSE(c.Decompress(k.block.data(), static_cast<uint32_t>(k.block.size())));
        EXPECT_EQ(c.OutputLength(), 0);
    }
    clsCompressLZ c(9);
    // A null pointer is refused whatever length comes with it.
    EXPECT_FALSE(c.Decompress(nullptr, 100));
    EXPECT_FALSE(c.Compress(nullptr, 100));
    EXPECT_EQ(c.OutputLength(), 0);
}

TEST(clsCompressLZ, RefusesAbsurdDeclaredSizesBeforeAllocating)
{
    // Large enough that the ratio limit does not step in: 300000 * 1100 is 330 million, above the
    // 268435457 bytes declared in its case, so only the fixed limit of 256 MiB can refuse it.
    Bytes garbage(300000);
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
    const Bytes small = Deflate(Text(100));
    const uint64_t MiB = 1024 * 1024;
    // Two limits are told apart here. 200 MiB is below the fixed limit and is refused for its
    // ratio to the tiny payload, and the case of 1100 times the payload plus 1 lies just one byte
    // past that ratio.
    struct Case {
        const char* name;
        Bytes block;
    } cases[] = {
        {"4 GiB declared", Block16(2, 0xFFFFFFFFu, small)},
        {"size beyond 32 bits", Block16(2, uint64_t(1) << 40, small)},
        {"over 256 MiB on a large payload", Block16(2, 256 * MiB + 1, garbage)},
        {"over 1100 times the payload", Block16(2, 1100 * small.size() + 1, small)},
        {"legacy header, 4 GiB declared", Block8(0xFFFFFFF0u, small)},
        {"kind 1, 200 MiB on a tiny payload", Block16(1, 200 * MiB, small)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clsCompressLZ c(9);
        EXPECT_FALSE(c.Decompress(k.block.data(), static_cast<uint32_t>(k.block.size())));
        EXPECT_EQ(c.OutputLength(), 0);
        // A null pointer and a size of 0 show that no buffer was created for the declared size.
        EXPECT_EQ(c.OutputData(), nullptr);
        EXPECT_EQ(c.Output().Size(), 0u);
    }
}

TEST(clsCompressLZ, AcceptsTheHighestHonestRatio)
{
    // zeros deflate about 1030 to 1, the most zlib ever achieves
    const Bytes zeros(10 * 1024 * 1024, 0);
    clsCompressLZ c(9);
    ASSERT_TRUE(c.Compress(zeros.data(), static_cast<uint32_t>(zeros.size())));
    const Bytes block = Output(c);
    // The 16 header bytes are taken off to get the ratio of the payload alone. It has to come near
    // the limit of 1100 without being refused.
    EXPECT_GT(zeros.size() / (block.size() - 16), 1000u);
    clsCompressLZ d(9);
    ASSERT_TRUE(d.Decompress(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_EQ(Output(d), zeros);
}

TEST(clsCompressLZ, FailsCleanlyOnTruncatedAndCorruptedBlocks)
{
    const Bytes data = Text(2000);
    clsCompressLZ c(9);
    ASSERT_TRUE(c.Compress(data.data(), 2000));
    const Bytes block = Output(c);
    // One object takes all the damaged blocks in turn, so a failure must also leave it fit for the
    // next call.
    clsCompressLZ d(9);
    for (std::size_t n = 0; n < block.size(); ++n) {
        SCOPED_TRACE("truncated to " + std::to_string(n));
        // an exact-size copy, so that ASan sees any read past the end
        const Bytes cut(block.begin(), block.begin() + n);
        // An empty vector need not have an address, so the cut to 0 bytes passes null outright.
        EXPECT_FALSE(d.Decompress(cut.empty() ? nullptr : cut.data(), static_cast<uint32_t>(n)));
        EXPECT_EQ(d.OutputLength(), 0);
    }
    // Starts behind the header, because a changed payload byte is what zlib can detect, by its
    // stream structure or by the Adler-32 checksum at the end.
    for (std::size_t i = 16; i < block.size(); ++i) {
        SCOPED_TRACE("byte flipped at " + std::to_string(i));
        Bytes bad = block;
        bad[i] ^= 0xFF;
        EXPECT_FALSE(d.Decompress(bad.data(), static_cast<uint32_t>(bad.size())));
        EXPECT_EQ(d.OutputLength(), 0);
    }
}

TEST(clsCompressLZ, FailsWhenTheStreamOutgrowsTheDeclaredSize)
{
    const Bytes data = Text(1000);
    const Bytes payload = Deflate(data);
    // The buffer has 64 bytes more than declared, and that decides the outcome for 1000 bytes of
    // data: 935 + 64 = 999 is one too few, 936 + 64 = 1000 just fits. With 5000 declared, the
    // length reported is still the 1000 bytes produced.
    struct Case {
        uint64_t declared;
        bool ok;
    } cases[] = {{10, false}, {935, false}, {936, true}, {1000, true}, {5000, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.declared);
        const Bytes block = Block16(2, k.declared, payload);
        clsCompressLZ c(9); // fresh: its buffer is exactly the declared size + 64
        EXPECT_EQ(c.Decompress(block.data(), static_cast<uint32_t>(block.size())), k.ok);
        EXPECT_EQ(c.OutputLength(), k.ok ? 1000 : 0);
    }
}

TEST(clsCompressLZ, ReusesItsBufferAcrossBlocks)
{
    clsCompressLZ c(9);
    const Bytes big = Text(20000);
    ASSERT_TRUE(c.Compress(big.data(), 20000));
    const unsigned char* memory = c.OutputData();
    const uint32_t capacity = c.Output().Size();
    // 105 percent of the input plus 32, and 16 for the header: 21000 + 32 + 16 = 21048.
    EXPECT_EQ(capacity, 20000u * 105 / 100 + 32 + 16);
    const Bytes small = Text(100);
    ASSERT_TRUE(c.Compress(small.data(), 100));
    // The same address and capacity show that the smaller block went into the existing buffer.
    EXPECT_EQ(c.OutputData(), memory);
    EXPECT_EQ(c.Output().Size(), capacity);
    const Bytes block = Output(c);
    ASSERT_TRUE(c.Decompress(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_EQ(Output(c), small);
}

TEST(clsCompressLZ, AReusedStreamWritesTheBytesOfCompress2)
{
    // Sizes in every order, so each block follows a block of another size on the same stream.
    clsCompressLZ reused(6);
    // 17 comes twice, after the empty input and after the largest, so anything left over from the
    // block before would show in its bytes.
    for (const std::size_t n : {std::size_t{3000}, std::size_t{0}, std::size_t{17}, std::size_t{70000}, std::size_t{17}}) {
        Bytes input = Text(n);
        input.reserve(1); // an empty input still has a buffer
        ASSERT_TRUE(reused.Compress(input.data(), static_cast<uint32_t>(n))) << n;
        Bytes expected(compressBound(static_cast<uLong>(n)));
        uLongf length = expected.size();
        // compress2 sets up a fresh stream on each call, which makes it the measure for a stream
        // that is reused.
        ASSERT_EQ(compress2(expected.data(), &length, input.data(), static_cast<uLong>(n), 6), Z_OK);
        expected.resize(length);
        const Bytes block = Output(reused);
        EXPECT_EQ(Bytes(block.begin() + clsCompress::kHeaderSize, block.end()), expected) << n;
    }
}

TEST(clsCompressLZ, CompressesInputsAboveFortyMegabytes)
{
    // Just past the size at which 105 percent of the input no longer fits 32 bits.
    const std::size_t n = 40904500;
    Bytes data(n, 0);
    uint32_t x = 12345;
    // One pseudo-random byte in every 4096 and zeros between them keep the input cheap to compress
    // without making it uniform.
    for (std::size_t i = 0; i < n; i += 4096) {
        x = x * 1103515245u + 12345u;
        data[i] = static_cast<unsigned char>(x >> 16);
    }
    clsCompressLZ c(9);
    ASSERT_TRUE(c.Compress(data.data(), static_cast<uint32_t>(n)));
    Bytes block = Output(c);
    clsCompressLZ d(9);
    ASSERT_TRUE(d.Decompress(block.data(), static_cast<uint32_t>(block.size())));
    // Must stop the test on a wrong length, because memcmp below reads n bytes from the output.
    ASSERT_EQ(static_cast<std::size_t>(d.OutputLength()), n);
    EXPECT_EQ(std::memcmp(d.OutputData(), data.data(), n), 0);
}

TEST(clsCompressLZ, BlocksAreReadableByAnotherZlibClient)
{
    if (std::system("python3 -c 'import zlib' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 with zlib not available";
    const auto dir = std::filesystem::temp_directory_path() /
                     ("clscompress-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const auto blockFile = dir / "block.bin";
    const auto plainFile = dir / "plain.bin";

    const Bytes data = Text(70000);
    clsCompressLZ c(9);
    ASSERT_TRUE(c.Compress(data.data(), static_cast<uint32_t>(data.size())));
    {
        // The stream lives in a block of its own so that it is closed, and the file complete,
        // before the reader starts.
        std::ofstream out(blockFile, std::ios::binary);
        out.write(reinterpret_cast<const char*>(c.OutputData()), c.OutputLength());
    }
    // The reader checks the header by itself, then inflates the payload.
    const std::string command =
        "python3 -c \"import zlib,sys,struct; b=open(sys.argv[1],'rb').read(); "
        "k,z,n=struct.unpack('<B7sQ',b[:16]); d=zlib.decompress(b[16:]); "
        "assert k==2 and z==bytes(7) and n==len(d); open(sys.argv[2],'wb').write(d)\" '" +
        blockFile.string() + "' '" + plainFile.string() + "'";
    // The reader's asserts end in a nonzero exit code, so rc covers the header check as well as
    // the inflating.
    const int rc = std::system(command.c_str());
    std::ifstream in(plainFile, std::ios::binary);
    const Bytes back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cleans up before the assertions, since a failing ASSERT leaves the test at once and the
    // directory would remain.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(back, data);
}

TEST(clsCompress, StoresAndReadsKindZero)
{
    const Bytes data = Text(50);
    clsCompress c(9);
    ASSERT_TRUE(c.Compress(data.data(), 50));
    const Bytes block = Output(c);
    EXPECT_EQ(block, Block16(0, 50, data));

    clsCompress d(9);
    ASSERT_TRUE(d.Decompress(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_EQ(Output(d), data);
    // The declared size plus the same 64 spare bytes as for zlib blocks.
    EXPECT_EQ(d.Output().Size(), 50u + 64);

    // Stored data must be there in full: 65 bytes of a 66-byte block are refused, as is a size
    // larger than the bytes that follow. The last case has 15 bytes, one short of a header.
    struct Case {
        const char* name;
        Bytes block;
    } refused[] = {
        {"one byte missing", Bytes(block.begin(), block.end() - 1)},
        {"zlib kind", Block16(2, 50, data)},
        {"size beyond the input", Block16(0, 0xFFFFFFFFu, data)},
        {"header only", Bytes(block.begin(), block.begin() + 15)},
    };
    for (const Case& k : refused) {
        SCOPED_TRACE(k.name);
        clsCompress e(9);
        EXPECT_FALSE(e.Decompress(k.block.data(), static_cast<uint32_t>(k.block.size())));
        EXPECT_EQ(e.OutputLength(), 0);
        EXPECT_EQ(e.Output().Size(), 0u);
    }
    // Null is refused even with length 0, and the 50 bytes from the earlier success are no longer
    // reported.
    EXPECT_FALSE(d.Compress(nullptr, 0));
    EXPECT_EQ(d.OutputLength(), 0);
}

TEST(clsStringCompression, ReplacesTheContentOnlyOnSuccess)
{
    const Bytes text = Text(3000);
    clsString s = AsString(text);
    // With true the content is replaced only if the block is shorter than the text.
    s.CompressLZ(true);
    ASSERT_LT(s.Length(), 3000);
    // The first character is now the kind byte of the block.
    EXPECT_EQ(s[0], 2);
    ASSERT_TRUE(s.DecompressLZ());
    EXPECT_EQ(AsBytes(s), text);

    // A short text grows when framed: only the unconditional form replaces it.
    clsString shortText("abc");
    shortText.CompressLZ(true);
    EXPECT_STREQ(shortText.c_str(), "abc");
    shortText.CompressLZ(false);
    EXPECT_EQ(shortText.Length(), 16 + static_cast<int>(Deflate({'a', 'b', 'c'}).size()));
    ASSERT_TRUE(shortText.DecompressLZ());
    EXPECT_STREQ(shortText.c_str(), "abc");

    clsString plain("PK not a block at all");
    EXPECT_FALSE(plain.DecompressLZ());
    EXPECT_STREQ(plain.c_str(), "PK not a block at all");

    clsString absurd = AsString(Block16(2, 0xFFFFFFFFu, Deflate({'x'})));
    const Bytes before = AsBytes(absurd);
    // The kind is valid but the declared size is refused, and the string must keep its bytes,
    // header included.
    EXPECT_FALSE(absurd.DecompressLZ());
    EXPECT_EQ(AsBytes(absurd), before);
}

TEST(clsStringCompression, AStringWithoutBufferIsLeftAlone)
{
    clsString none;
    // Even the unconditional form does not treat a missing buffer as an empty input, so no block
    // appears.
    none.CompressLZ(false);
    EXPECT_EQ(none.Buffer(), nullptr);
    EXPECT_FALSE(none.DecompressLZ());
    EXPECT_EQ(none.Buffer(), nullptr);

    // An allocated empty string is a real empty input.
    clsString empty("x");
    // Sets the length to 0 but keeps the buffer, which is what separates this string from the one
    // above.
    empty.Truncate(0);
    ASSERT_NE(empty.Buffer(), nullptr);
    empty.CompressLZ(false);
    EXPECT_EQ(empty[0], 2);
    ASSERT_TRUE(empty.DecompressLZ());
    EXPECT_EQ(empty.Length(), 0);
}

TEST(clsStringCompression, WorksWithAnyCompressor)
{
    clsCompress stored(9);
    clsString s("condominio");
    s.Compress(stored, false);
    EXPECT_EQ(AsBytes(s), Block16(0, 10, {'c', 'o', 'n', 'd', 'o', 'm', 'i', 'n', 'i', 'o'}));
    clsCompressLZ lz(9);
    // The zlib reader refuses kind 0 and leaves the string as it was, so the matching compressor
    // can still read it on the next line.
    EXPECT_FALSE(s.Decompress(lz));
    ASSERT_TRUE(s.Decompress(stored));
    EXPECT_STREQ(s.c_str(), "condominio");
}
