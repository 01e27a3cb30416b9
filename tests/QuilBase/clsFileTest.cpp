#include "clsFile.h"
#include "clsRandom.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace quilbase;

namespace {

} // namespace

TEST(clsFile, VarintsAndMarksAreByteExact)
{
    TempDir dir;
    const clsString path = dir.File("v.bin");
    {
        clsFile f;
        ASSERT_TRUE(f.Open(path, "wb"));
        EXPECT_EQ(f.WriteVarInt(0), 1);
        EXPECT_EQ(f.WriteVarInt(300), 2);
        EXPECT_EQ(f.WriteVarInt(0xFFFFFFFFu), 5);
        EXPECT_TRUE(f.WriteMark(2));
        EXPECT_TRUE(f.WriteCounter());
        EXPECT_TRUE(f.WriteCounter());
        EXPECT_FALSE(f.WriteText(clsString()));
        EXPECT_TRUE(f.Close());
    }
    EXPECT_EQ(ReadAll(path), std::string("\x00\xAC\x02\xFF\xFF\xFF\xFF\x0F\x01\x02\x01\x01\x01\x02", 14));

    clsFile r;
    ASSERT_TRUE(r.Open(path, "rb"));
    EXPECT_EQ(r.ReadVarInt(), 0u);
    EXPECT_EQ(r.ReadVarInt(), 300u);
    EXPECT_EQ(r.ReadVarInt(), 0xFFFFFFFFu);

    WriteAll(path, std::string("\x80\x80", 2));
    ASSERT_TRUE(r.Open(path, "rb"));
    EXPECT_EQ(r.ReadVarInt(), 0u); // cut off by the end: what was gathered is dropped
    EXPECT_TRUE(r.IsGood());       // the end of the file is not an error
    EXPECT_EQ(r.GetChar(), -1);
}

TEST(clsFile, ClosedAndEmptyPathObjectsFailQuietly)
{
    clsFile f;
    EXPECT_FALSE(f.Open(clsString(), "rb"));
    EXPECT_TRUE(f.Path().IsEmpty());
    EXPECT_FALSE(f.Seek(3));
    EXPECT_EQ(f.Tell(), -1);
    EXPECT_EQ(f.GetChar(), -1);
    EXPECT_EQ(f.WriteVarInt(1), 0);
    EXPECT_FALSE(f.WriteMark(1));
    int v = 0;
    EXPECT_FALSE(f.ReadInt32(0, &v));
    clsString text("x");
    f.ReadScrambled(7, text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(f.Close());

    TempDir dir;
    ASSERT_TRUE(f.Open(dir.File("s.bin"), "w+b"));
    f.WriteText(clsString("abcdef"));
    EXPECT_TRUE(f.Seek(2));
    EXPECT_TRUE(f.Seek(-5));
    EXPECT_EQ(f.Tell(), 2);
    EXPECT_FALSE(f.Open(dir.File("missing/x"), "rb"));
    EXPECT_STREQ(f.Path().c_str(), dir.File("missing/x").c_str());
}

TEST(clsFile, CompactStringFormAndItsLengthLimit)
{
    TempDir dir;
    const clsString path = dir.File("c.bin");
    clsFile f;
    ASSERT_TRUE(f.Open(path, "wb"));
    clsString binary;
    binary.SetBytes("a\0b", 3);
    EXPECT_EQ(binary.Save(f, true), 4);
    EXPECT_EQ(clsString().Save(f, true), 1);
    EXPECT_TRUE(f.WriteScrambled(77, clsString("secret")));
    f.Close();

    ASSERT_TRUE(f.Open(path, "rb"));
    clsString back;
    EXPECT_TRUE(back.Load(f));
    EXPECT_EQ(back.Compare(binary, scExact), 1);
    EXPECT_TRUE(back.Load(f));
    EXPECT_TRUE(back.IsEmpty());
    clsString secret;
    f.ReadScrambled(77, secret);
    EXPECT_STREQ(secret.c_str(), "secret");
    EXPECT_TRUE(back.Load(f)); // at the end a length of 0 is read: an empty text, no error
    EXPECT_TRUE(back.IsEmpty());
    f.Close();

    // The largest accepted length passes; one more raises before anything is allocated.
    clsString header;
    header.AppendVarUInt(10485760);
    WriteAll(path, std::string(header.c_str(), header.Length()) + "xyz");
    ASSERT_TRUE(f.Open(path, "rb"));
    EXPECT_TRUE(back.Load(f));
    EXPECT_EQ(back.Length(), 3); // a short read is accepted
    f.Close();
    header.Clear();
    header.AppendVarUInt(10485761);
    WriteAll(path, std::string(header.c_str(), header.Length()) + "xyz");
    ASSERT_TRUE(f.Open(path, "rb"));
    try {
        back.Load(f);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "clsString: length overflow!");
    }
}

TEST(clsFile, KeyedIntegers)
{
    TempDir dir;
    const clsString path = dir.File("i.bin");
    char bytes[4] = {1, 2, 3, 4};
    ScrambleBytes(5, bytes, 4);
    WriteAll(path, std::string("\x01\x02\x03\x04", 4) + std::string(bytes, 4) + "xyz");
    clsFile f;
    ASSERT_TRUE(f.Open(path, "rb"));
    int32_t v = 0;
    EXPECT_TRUE(f.ReadInt32(0, &v));
    EXPECT_EQ(v, 0x04030201);
    v = 0;
    EXPECT_TRUE(f.ReadInt32(5, &v));
    EXPECT_EQ(v, 0x04030201);
    v = 42;
    EXPECT_FALSE(f.ReadInt32(5, &v));
    EXPECT_EQ(v, 42);
}

TEST(clsFile, PathOperations)
{
    TempDir dir;
    const clsString a = dir.File("a.txt"), b = dir.File("b.txt");
    EXPECT_EQ(clsFile::Size(a), -1);
    WriteAll(a, "");
    EXPECT_EQ(clsFile::Size(a), 0);
    WriteAll(a, "12345");
    EXPECT_EQ(clsFile::Size(a), 5);
    EXPECT_TRUE(clsFile::Exists(a));
    WriteAll(b, "other");
    EXPECT_FALSE(clsFile::Rename(a, b)); // never replaces an existing file
    EXPECT_EQ(ReadAll(b), "other");
    EXPECT_TRUE(clsFile::Remove(b));
    EXPECT_TRUE(clsFile::Rename(a, b));
    EXPECT_FALSE(clsFile::Exists(a));
    EXPECT_EQ(ReadAll(b), "12345");
    EXPECT_FALSE(clsFile::Remove(a));
}

TEST(clsFile, FailedWritesReportFalse)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    clsFile f;
    ASSERT_TRUE(f.Open(clsString("/dev/full"), "wb"));
    std::string big(1 << 16, 'x');
    EXPECT_FALSE(f.Write(big.data(), static_cast<int>(big.size())));
    clsFile g;
    ASSERT_TRUE(g.Open(clsString("/dev/full"), "wb"));
    g.PutChar('x');        // buffered: the failure shows at close
    EXPECT_FALSE(g.Close());
}

TEST(clsRandom, SeedOneGivesTheXorshiftSequence)
{
    clsRandom r;
    EXPECT_EQ(r.Seed(1), 1u);
    const uint64_t expected[] = {0x800041, 0x800041, 0x400000801002, 0x800000902041};
    for (uint64_t e : expected) EXPECT_EQ(r.Next64(), e);
    clsRandom a, b;
    a.Seed(12345);
    b.Seed(12345);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Next64(), b.Next64());
}

TEST(clsRandom, RangesAndBytes)
{
    clsRandom r;
    r.Seed(99);
    EXPECT_EQ(r.Range(7, 7), 0);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(r.Range(0, 1), 0);
        const int n = r.Next(10);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 10);
        const int m = r.Range(-5, 5);
        EXPECT_GE(m, -5);
        EXPECT_LT(m, 5);
    }
    unsigned char bytes[4096];
    r.FillBytes(bytes, sizeof bytes, 65, 90);
    std::set<int> seen(bytes, bytes + sizeof bytes);
    EXPECT_EQ(*seen.begin(), 'A');
    EXPECT_EQ(*seen.rbegin(), 'Z');
    EXPECT_EQ(seen.size(), 26u);
    r.FillBytes(bytes, sizeof bytes, 0, 255);
    std::set<int> all(bytes, bytes + sizeof bytes);
    EXPECT_EQ(all.size(), 256u);
}

TEST(clsRandom, SharedGeneratorIsSafeFromSeveralThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 20000; ++i) {
                const int v = SharedRandom.Range(3, 9);
                if (v < 3 || v >= 9) ADD_FAILURE() << v;
            }
        });
    for (auto& t : threads) t.join();
}

TEST(clsString, RandomFillAndSecureClear)
{
    clsString s;
    s.RandomFill(16, 1, 255, true);
    EXPECT_EQ(s.Length(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_NE(s[i], 0);
    s.SecureClear();
    EXPECT_EQ(s.Buffer(), nullptr);
    EXPECT_EQ(s.Capacity(), 0);
}

#include "clsCStrings.h"

TEST(clsFile, FindFileSearchesTheFoldersInOrder)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path / "one");
    std::filesystem::create_directories(dir.path / "two");
    WriteAll(dir.File("two/Model.dat"), "x");
    WriteAll(dir.File("bare.dat"), "x");
    clsCStrings folders;
    folders.AddValue(dir.File("one"));
    folders.AddValue(dir.File("two"));
    EXPECT_STREQ(clsFile::FindFile(clsString("Model.dat"), &folders, false).c_str(), dir.File("two/Model.dat").c_str());
    // Names from the program's own data may differ in case only.
    EXPECT_STREQ(clsFile::FindFile(clsString("MODEL.DAT"), &folders, false).c_str(), dir.File("two/Model.dat").c_str());
    EXPECT_TRUE(clsFile::FindFile(dir.File("bare.dat"), nullptr, false).IsEmpty());
    EXPECT_STREQ(clsFile::FindFile(dir.File("bare.dat"), nullptr, true).c_str(), dir.File("bare.dat").c_str());
    EXPECT_TRUE(clsFile::FindFile(clsString("none.dat"), &folders, true).IsEmpty());
}

TEST(clsCStrings, SaveToFileWritesLinesHonestly)
{
    TempDir dir;
    const clsString path = dir.File("lines.txt");
    clsCStrings lines;
    lines.AddValue(clsString("a"));
    lines.Add(nullptr);
    lines.AddValue(clsString("c"));
    EXPECT_TRUE(lines.SaveToFile(path, clsString("\r\n"), true));
    EXPECT_EQ(ReadAll(path), "a\r\n\r\nc\r\n");
    EXPECT_TRUE(lines.SaveToFile(path, clsString("\n"), false));
    EXPECT_EQ(ReadAll(path), "a\r\n\r\nc\r\na\n\nc\n");
    EXPECT_FALSE(lines.SaveToFile(dir.File("no/such/folder.txt"), clsString("\n"), true));
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(lines.SaveToFile(clsString("/dev/full"), clsString("\n"), false));
    }
}

TEST(clsFile, BytesLeftFollowsReadsSeeksAndAFileThatGrewAfterOpening)
{
    TempDir dir;
    const clsString path = dir.File("g.bin");
    // Larger than the read buffer, so that both the size kept from the open and a fresh one answer.
    const std::string body(200000, 'x');
    WriteAll(path, body);
    clsFile f;
    ASSERT_TRUE(f.Open(path, "rb"));
    EXPECT_EQ(f.BytesLeft(), 200000);
    char block[1000];
    EXPECT_EQ(f.Read(block, 1000), 1000);
    EXPECT_EQ(f.GetChar(), 'x');
    EXPECT_EQ(f.BytesLeft(), 198999);
    ASSERT_TRUE(f.Seek(199990));
    EXPECT_EQ(f.BytesLeft(), 10);

    // A text stored after the file was opened is read whole, not cut at the size seen at open.
    clsString text;
    text.SetBytes("appended", 8);
    {
        clsFile writer;
        ASSERT_TRUE(writer.Open(path, "ab"));
        EXPECT_EQ(text.Save(writer, true), 9);
    }
    ASSERT_TRUE(f.Seek(200000));
    clsString back;
    EXPECT_TRUE(back.Load(f));
    EXPECT_STREQ(back.c_str(), "appended");
    EXPECT_EQ(f.BytesLeft(), 0);
    ASSERT_TRUE(f.Rewind());
    EXPECT_EQ(f.BytesLeft(), 200009);
}

TEST(clsFile, ATextStraddlingTheSizeSeenAtOpenIsReadWhole)
{
    TempDir dir;
    const clsString path = dir.File("s.bin");
    clsString text;
    text.SetBytes("straddles", 9);
    {
        clsFile writer;
        ASSERT_TRUE(writer.Open(dir.File("t.bin"), "wb"));
        ASSERT_EQ(text.Save(writer, true), 10);
    }
    const std::string stored = ReadAll(dir.File("t.bin"));
    // Its length and first letters are there at open; the rest is written afterwards.
    WriteAll(path, std::string(100, 'x') + stored.substr(0, 4));
    clsFile f;
    ASSERT_TRUE(f.Open(path, "rb"));
    std::ofstream(path.c_str(), std::ios::binary | std::ios::app) << stored.substr(4);
    ASSERT_TRUE(f.Seek(100));
    clsString back;
    EXPECT_TRUE(back.Load(f));
    EXPECT_STREQ(back.c_str(), "straddles");
    EXPECT_EQ(f.BytesLeft(), 0);
}

// Varints of every length, and over-long ones, laid so that each length meets the read
// buffer's edge at each of its bytes: each reads its value and leaves the next one whole.
TEST(clsFile, VarintsAcrossTheReadBufferReadTheirValues)
{
    TempDir dir;
    const clsString path = dir.File("v.bin");
    const std::vector<std::string> forms = {
        std::string("\x05", 1),         std::string("\xAC\x02", 2),          std::string("\xFF\xFF\x03", 3),
        std::string("\x81\x80\x80\x01", 4), std::string("\xFF\xFF\xFF\xFF\x0F", 5),
        // Bits past the 32nd are dropped and the bytes taken up to the last.
        std::string("\x81\x80\x80\x80\x80\x80\x01", 7)};
    const std::vector<uint32_t> values = {5, 300, 65535, 2097153, 0xFFFFFFFFu, 1};
    constexpr size_t kBuffer = 65536;
    std::string body;
    std::vector<std::pair<size_t, uint32_t>> expected; // form index by position
    for (size_t f = 0; f < forms.size(); ++f) {
        for (size_t shift = 1; shift <= forms[f].size(); ++shift) {
            // Fill with one-byte varints up to the edge less shift, then the form.
            const size_t edge = (body.size() / kBuffer + 1) * kBuffer;
            while (body.size() < edge - shift) {
                body += '\x07';
                expected.emplace_back(body.size() - 1, 7);
            }
            expected.emplace_back(body.size(), values[f]);
            body += forms[f];
        }
    }
    body += '\x09';
    expected.emplace_back(body.size() - 1, 9);
    WriteAll(path, body);

    clsFile r;
    ASSERT_TRUE(r.Open(path, "rb"));
    for (const auto& [position, value] : expected) {
        ASSERT_EQ(r.Tell(), static_cast<int>(position));
        ASSERT_EQ(r.ReadVarInt(), value) << position;
    }
    EXPECT_EQ(r.GetChar(), -1);
}

TEST(clsFile, ReadsAcrossTheReadBufferKeepPositionAndBytes)
{
    TempDir dir;
    const clsString path = dir.File("b.bin");
    // Bytes that tell their own offset, over several read buffers.
    std::string body(300007, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 7 + i / 251) & 0x7F);
    WriteAll(path, body);
    const auto at = [&](size_t i) { return static_cast<unsigned char>(body[i]); };

    clsFile f;
    ASSERT_TRUE(f.Open(path, "rb"));
    std::vector<char> block(200000);
    // Small reads up to a buffer's edge, one straddling it, then one larger than the buffer.
    ASSERT_EQ(f.Read(block.data(), 65530), 65530);
    EXPECT_EQ(std::string(block.data(), 65530), body.substr(0, 65530));
    ASSERT_EQ(f.Read(block.data(), 20), 20);
    EXPECT_EQ(std::string(block.data(), 20), body.substr(65530, 20));
    EXPECT_EQ(f.Tell(), 65550);
    EXPECT_EQ(f.GetChar(), at(65550));
    ASSERT_EQ(f.Read(block.data(), 150000), 150000);
    EXPECT_EQ(std::string(block.data(), 150000), body.substr(65551, 150000));
    EXPECT_EQ(f.Tell(), 215551);
    EXPECT_EQ(f.BytesLeft(), 300007 - 215551);

    // Back a few bytes (inside what was read), then far back, then forward past the buffer.
    for (const int target : {215540, 215551, 100, 0, 299990, 250000}) {
        ASSERT_TRUE(f.Seek(target)) << target;
        EXPECT_EQ(f.Tell(), target);
        EXPECT_EQ(f.BytesLeft(), 300007 - target);
        EXPECT_EQ(f.GetChar(), at(static_cast<size_t>(target))) << target;
    }
    // Every byte here is below 0x80: each varint is one byte.
    EXPECT_EQ(f.ReadVarInt(), at(250001));

    // A read past the end gives what is there; then the end answers -1 and 0.
    ASSERT_TRUE(f.Seek(300000));
    EXPECT_EQ(f.Read(block.data(), 100), 7);
    EXPECT_EQ(std::string(block.data(), 7), body.substr(300000, 7));
    EXPECT_EQ(f.GetChar(), -1);
    EXPECT_EQ(f.Read(block.data(), 1), 0);
    EXPECT_EQ(f.ReadVarInt(), 0u);
    EXPECT_EQ(f.Tell(), 300007);
    EXPECT_TRUE(f.IsGood());
    // After the end was met a seek back still reads again.
    ASSERT_TRUE(f.Seek(299999));
    EXPECT_EQ(f.GetChar(), at(299999));
}
