/*
 * Checks how records are read from a store file, how the store finds them by id, and how the tree
 * of sizes and offsets is built. The record tests write bytes to a temporary file, set Offset on a
 * clsHolmRecord and call Load, which must either fill the record and stop at the next slot or fail
 * and reset it. The store tests enter ids and offsets in the index by hand, then go through
 * ReadData, WriteData and Close, which share one lock. The tree tests need no file and look
 * directly at nodes, heights and lists of equal keys.
 */
#include "clsHolm.h"

#include "HolmStore.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using quilbase::clsFile;
using quilbase::clsString;
using namespace quilholm;
using namespace holmtest;

namespace {

// The asserts need a void function, and a failing one leaves only this helper, not the calling
// test. Opening with "wb" empties the file first, so a path can be used again for a shorter record
// without old bytes remaining. Closing it flushes the data before the test opens the file for
// reading.
void WriteFile(const clsString& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

} // namespace

TEST(clsHolmRecord, ReadsHandBuiltRecordByteExact)
{
    TempDir dir;
    const clsString path = dir.File("store.holm");
    // At offset 1: live, header {flags 0, slot 40, length 5, id 300 (AC 02), check 0, number 7,
    // magic 19650201 (99 AD AF 09)} = 00 28 05 AC 02 00 07 99 AD AF 09 in Base64, then "[hello]".
    std::string bytes = "#< ACgFrAIAB5mtrwk=>[hello]";
    // One leading byte plus the slot of 40 makes 41. The "tail" after it puts data at offset 41,
    // so stopping there is told apart from stopping at the end of the file.
    bytes.resize(41, '.');
    WriteFile(path, bytes + "tail");

    clsFile f;
    ASSERT_TRUE(f.Open(path, "rb"));
    clsHolmRecord r;
    r.Offset = 1;
    // The result is the number of decoded header bytes: one each for flags, slot, length, check
    // and number, two for the id and four for the magic make 11. Their Base64 text takes 16
    // characters.
    EXPECT_EQ(r.ReadHeader(f), 11);
    r.Offset = 1;
    ASSERT_TRUE(r.Load(f, false, clsHolm::Key));
    EXPECT_EQ(r.Id, 300u);
    EXPECT_EQ(r.Number, 7);
    EXPECT_FALSE(r.Free);
    EXPECT_EQ(r.Flags, 0);
    EXPECT_EQ(r.SlotSize, 40u);
    EXPECT_EQ(r.PayloadLength, 5u);
    EXPECT_EQ(r.Check, 0u);
    EXPECT_EQ(Str(r.Data), "hello");
    EXPECT_EQ(f.Tell(), 41); // the next slot

    // Header only: the payload is not read.
    clsHolmRecord h;
    h.Offset = 1;
    ASSERT_TRUE(h.Load(f, true, clsHolm::Key));
    EXPECT_TRUE(h.Data.IsEmpty());
    // The slot size from the header is enough to reach the next record, so skipping the payload
    // ends at the same place as reading it.
    EXPECT_EQ(f.Tell(), 41);
}

TEST(clsHolmRecord, DecodesEveryPayloadEncoding)
{
    TempDir dir;
    const clsString path = dir.File("store.holm");
    const std::string plain = "condominio condominio condominio millesimi 1000";
    // The values 0 to 7 cover every mix of the three flag bits, so each encoding is read alone and
    // combined with the others.
    for (uint8_t flags = 0; flags < 8; ++flags) {
        SCOPED_TRACE(flags);
        Header h;
        h.flags = flags;
        h.slot = 200;
        // This id needs 57 bits. Cutting it to 32 anywhere on the way would leave 0x89ABCDEF.
        h.id = 0x0123456789ABCDEFull;
        // The number is unsigned in the file and signed in the record, so all bits set must come
        // back as -1.
        h.number = 0xFFFFFFFFu;
        WriteFile(path, "x" + Record(h, plain));
        clsFile f;
        ASSERT_TRUE(f.Open(path, "rb"));
        clsHolmRecord r;
        r.Offset = 1;
        ASSERT_TRUE(r.Load(f, false, clsHolm::Key));
        EXPECT_EQ(Str(r.Data), plain);
        EXPECT_EQ(r.Id, 0x0123456789ABCDEFull);
        EXPECT_EQ(r.Number, -1);
        // Offset 1 plus the slot of 200 gives 201, however long the encoded payload turned out to
        // be.
        EXPECT_EQ(f.Tell(), 201);
    }
}

TEST(clsHolmRecord, RejectsDamagedRecordsAndResets)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    Header good;
    good.flags = hfObfuscated;
    const std::string plain = "payload";
    // Each call changes a fresh copy of the good header and encodes it again, so a case differs
    // from a loadable record in just the field it names.
    auto with = [&](auto change, char state = ' ') {
        Header h = good;
        change(h);
        return Record(h, plain, state);
    };
    std::string badState = Record(good, plain);
    // Byte 1 holds the state, a space for a live record and '?' for a free one. Anything else is
    // refused.
    badState[1] = 'x';
    std::string noOpen = Record(good, plain);
    noOpen[0] = '(';
    std::string highByte = Record(good, plain);
    highByte[3] = static_cast<char>(0x80);
    std::string noBracket = Record(good, plain);
    noBracket[noBracket.find('[')] = '(';
    std::string noClose = Record(good, plain);
    noClose[noClose.find(']')] = ')';
    std::string badPayload = Record(good, plain);
    // One flipped bit in the payload leaves the header untouched, so the stored check value has to
    // reveal it.
    badPayload[badPayload.find('[') + 1] ^= 1;
    // The sizes are picked to meet one rule at a time. A length of 8 in a slot of 8 breaks the
    // rule that the length is below the slot. A length of 1000 in a slot of 5000 keeps that rule
    // but has only two bytes behind it. 0x7FFFFFE0 is also below its slot and has to be refused
    // for its sheer size.
    const std::vector<Case> cases = {
        {"second byte", badState},
        {"first byte", noOpen},
        {"byte 128 in header", highByte},
        {"flags 8", with([](Header& h) { h.flags = 8; })},
        {"slot size 0", with([](Header& h) { h.slot = 0; })},
        {"length not below slot", Record(Header{0, 8, 8, 1, 0, 0, clsHolmRecord::kMagic}, "", ' ', "12345678")},
        {"magic", with([](Header& h) { h.magic = 19650202; })},
        {"no [", noBracket},
        {"no ]", noClose},
        {"check", badPayload},
        {"truncated payload", Record(good, plain).substr(0, Record(good, plain).find('[') + 3)},
        {"truncated header", Record(good, plain).substr(0, 6)},
        {"payload length past the end", Record(Header{0, 5000, 1000, 1, 0, 0, clsHolmRecord::kMagic}, "", ' ', "ab")},
        {"payload length over the ceiling", Record(Header{0, 0x7FFFFFF0u, 0x7FFFFFE0u, 1, 0, 0, clsHolmRecord::kMagic}, "", ' ', "ab")},
    };
    TempDir dir;
    const clsString path = dir.File("store.holm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, "x" + c.bytes);
        clsFile f;
        ASSERT_TRUE(f.Open(path, "rb"));
        clsHolmRecord r;
        r.Offset = 1;
        EXPECT_FALSE(r.Load(f, false, clsHolm::Key));
        // A failed load leaves Offset at 0 and no data, so a caller can't go on with half a
        // record. The records here start at offset 1 so that this reset can be seen.
        EXPECT_EQ(r.Offset, 0);
        EXPECT_TRUE(r.Data.IsEmpty());
        if (f.BytesLeft() != 0) {
            EXPECT_EQ(f.Tell(), 1); // back at the record, unless at the end
        }
    }
}

TEST(clsHolmRecord, FreeRecordLoadsWithoutDecoding)
{
    Header h;
    h.flags = hfBase64 | hfObfuscated | hfCompressed;
    h.length = 6;
    h.check = 12345;
    // The '?' marks the record free, so its six bytes come back raw, although all three encoding
    // flags are set and the check value does not belong to them. The escape \x02 ends at the 'g'
    // because that is no hexadecimal digit; a letter from a to f there would become part of it.
    const std::string rec = Record(h, "", '?', "\x01\x02garb");
    TempDir dir;
    const clsString path = dir.File("store.holm");
    WriteFile(path, "x" + rec);
    clsFile f;
    ASSERT_TRUE(f.Open(path, "rb"));
    clsHolmRecord r;
    r.Offset = 1;
    ASSERT_TRUE(r.Load(f, false, clsHolm::Key));
    EXPECT_TRUE(r.Free);
    EXPECT_EQ(Str(r.Data), std::string("\x01\x02garb"));
}

TEST(clsHolmRecord, MutatedFilesNeverCrash)
{
    Header h;
    h.flags = hfBase64 | hfObfuscated | hfCompressed;
    h.slot = 300;
    const std::string good = "x" + Record(h, std::string(120, 'a') + "bcdefg");
    TempDir dir;
    const clsString path = dir.File("store.holm");
    // Besides the extreme bytes, these include the format's own delimiters '<', '>', '[' and ']',
    // which are the likeliest to mislead the parser.
    const uint8_t values[] = {0x00, 0x01, 0x3C, 0x3E, 0x5B, 0x5D, 0x7F, 0x80, 0xFF};
    int loaded = 0;
    // A fixed seed gives the same inputs on every run, so a failure can be repeated. The
    // multiplication below wraps around, which is well defined for unsigned numbers.
    uint32_t seed = 12345;
    std::vector<std::string> inputs;
    for (size_t n = 0; n < 80; ++n) inputs.push_back(good.substr(0, n)); // truncations
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::string m = good;
        const size_t at = (seed >> 8) % 80; // the header and the payload start
        m[at] = static_cast<char>(values[(seed >> 4) % 9]);
        inputs.push_back(m);
    }
    for (const std::string& in : inputs) {
        WriteFile(path, in);
        clsFile f;
        ASSERT_TRUE(f.Open(path, "rb"));
        clsHolmRecord r;
        r.Offset = 1;
        if (r.Load(f, false, clsHolm::Key)) ++loaded;
        else EXPECT_TRUE(r.Data.IsEmpty());
    }
    // Some of the 380 inputs may load, for example when the changed byte is the filler at position
    // 0, which is outside the record. The test asks only that not all do, and that a failed load
    // leaves no data.
    EXPECT_LT(loaded, static_cast<int>(inputs.size()));
}

TEST(clsHolm, ReadDataFindsRecordsById)
{
    Header a;
    a.id = 10;
    a.number = 4;
    a.slot = 80;
    Header b;
    b.id = 20;
    b.flags = hfBase64 | hfObfuscated | hfCompressed;
    b.slot = 120;
    // The first record starts at 1 and has a slot of 80, so the second starts at 81. These are the
    // offsets entered in the index below.
    const std::string bytes = "x" + Record(a, "first") + Record(b, "second");
    TempDir dir;
    const clsString path = dir.File("store.holm");
    WriteFile(path, bytes);

    TestHolm store;
    ASSERT_TRUE(store.OpenFile(path));
    store.AddRecord(10, 1);
    store.AddRecord(20, 81);
    store.AddRecord(30, 5); // points into the middle of a record

    struct Case {
        uint64_t id;
        bool found;
        std::string data;
        int number;
    };
    // The ids jump back and forth, so a read can't depend on where the previous one left the file.
    // Id 30 is indexed but leads to no record, and 40 isn't indexed at all; both must leave the
    // caller's "keep" and 99 untouched.
    const Case cases[] = {{20, true, "second", 0}, {10, true, "first", 4}, {20, true, "second", 0},
                          {30, false, "keep", 99}, {40, false, "keep", 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        clsHolmData d;
        d.Id = c.id;
        d.Number = 99;
        d.Data = "keep";
        EXPECT_EQ(store.ReadData(d), c.found);
        EXPECT_EQ(Str(d.Data), c.data);
        EXPECT_EQ(d.Number, c.number);
        EXPECT_EQ(d.Id, c.id);
    }

    // Writing keeps nothing.
    clsHolmData w;
    w.Id = 50;
    w.Data = "new";
    EXPECT_FALSE(store.WriteData(w));
    clsHolmData r;
    r.Id = 50;
    EXPECT_FALSE(store.ReadData(r));

    EXPECT_TRUE(store.Close());
    EXPECT_EQ(store.IndexSize(), 0u);
    clsHolmData again;
    again.Id = 10;
    EXPECT_FALSE(store.ReadData(again));
}

TEST(clsHolm, LockIsReentrantForItsHolderAndMakesOthersWait)
{
    TestHolm store;
    store.AddRecord(1, 1);
    ASSERT_TRUE(store.Lock().Lock());
    // Close must give back exactly as many locks as it took. One too few and the thread below
    // would wait forever, one too many and it would not wait at all.
    EXPECT_TRUE(store.Close()); // takes the lock again, and Clear once more inside
    EXPECT_EQ(store.IndexSize(), 0u);

    std::atomic<bool> done{false};
    std::thread other([&] {
        clsHolmData d;
        store.WriteData(d);
        done = true;
    });
    // The pause gives the other thread time to reach the lock. A slow start can't make the next
    // check fail, since done is then still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    EXPECT_TRUE(store.Lock().Unlock());
    // Joining first guarantees that the thread has finished before done is read again.
    other.join();
    EXPECT_TRUE(done.load());
}

TEST(clsBTree, EqualKeysShareOneNode)
{
    quilbase::clsBTree<clsHolmOffset> tree;
    // The first argument is the size, the second the offset. Only the size is compared, so these
    // three have equal keys: the first becomes the node and the others join its list in the order
    // they came.
    tree.Insert(clsHolmOffset(50, 1));
    tree.Insert(clsHolmOffset(50, 2));
    tree.Insert(clsHolmOffset(50, 3));
    ASSERT_NE(tree.Root, nullptr);
    EXPECT_EQ(tree.Root->Equal.size(), 2u);
    EXPECT_EQ(tree.Root->Left, nullptr);
    EXPECT_EQ(tree.Root->Right, nullptr);
    EXPECT_EQ(tree.Root->Equal[0]->Key.Offset, 2);
    EXPECT_EQ(tree.Root->Equal[1]->Key.Offset, 3);
}

TEST(clsBTree, InsertPlacesBySizeAndKeepsHeights)
{
    using Node = quilbase::clsBTreeNode<clsHolmOffset>;
    Node root(clsHolmOffset(50, 0));
    // Insert returns the greater of the two side heights after the insertion. The 70 therefore
    // still gives 2, since the left side is deeper, and the 10 gives 3 along 30, 20, 10. The tree
    // isn't rebalanced.
    EXPECT_EQ(root.Insert(new Node(clsHolmOffset(30, 0))), 1);
    EXPECT_EQ(root.Insert(new Node(clsHolmOffset(20, 0))), 2);
    EXPECT_EQ(root.Insert(new Node(clsHolmOffset(40, 0))), 2);
    EXPECT_EQ(root.Insert(new Node(clsHolmOffset(70, 0))), 2);
    EXPECT_EQ(root.Insert(new Node(clsHolmOffset(10, 0))), 3);
    EXPECT_EQ(root.LeftHeight, 3);
    EXPECT_EQ(root.RightHeight, 1);
    ASSERT_NE(root.Left, nullptr);
    EXPECT_EQ(root.Left->Key.Size, 30u);
    EXPECT_EQ(root.Left->Left->Key.Size, 20u);
    EXPECT_EQ(root.Left->Right->Key.Size, 40u);
    EXPECT_EQ(root.Left->Left->Left->Key.Size, 10u);
    EXPECT_EQ(root.Left->Left->Left->Parent, root.Left->Left);

    // An equal node joins the list; its own subtrees go back into the tree.
    Node* dup = new Node(clsHolmOffset(70, 9));
    dup->Left = new Node(clsHolmOffset(60, 0));
    // The children are attached by hand here, not through Insert, so their Parent has to be set by
    // hand too.
    dup->Left->Parent = dup;
    dup->Right = new Node(clsHolmOffset(90, 0));
    dup->Right->Parent = dup;
    // The right side grows to 2 when 60 and 90 are placed under the existing 70, but the left side
    // is still 3, and that is what comes back.
    EXPECT_EQ(root.Insert(dup), 3);
    Node* seventy = root.Right;
    ASSERT_EQ(seventy->Equal.size(), 1u);
    EXPECT_EQ(seventy->Equal[0], dup);
    EXPECT_EQ(dup->Left, nullptr);
    EXPECT_EQ(seventy->Left->Key.Size, 60u);
    EXPECT_EQ(seventy->Right->Key.Size, 90u);
    EXPECT_EQ(root.RightHeight, 2);
}
