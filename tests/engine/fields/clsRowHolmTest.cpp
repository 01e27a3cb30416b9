// Rows in the record store: the payload a row hands the store, the checks on the way back, and
// forwarding rows passing both on to their target.
#include "HolmStore.h"
#include "TempDir.h"
#include "clsArchivio.h"
#include "clsRowData.h"
#include "clsRowReference.h"
#include "clsRowSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ortanis;
using namespace holmtest;
using quilbase::clsString;

namespace {

clsTableInfo Table(const char* name, const char* fields, const char* types)
{
    return clsTableInfo(nullptr, name, fields, types, nullptr, nullptr, clsString(), 0, nullptr, 1, -1, 0, 0, nullptr,
                        clsString(), 0);
}

// Remembers what it was handed and answers as told.
class SpyHolm : public TestHolm {
public:
    bool WriteData(clsHolmData& data) override
    {
        clsHolm::WriteData(data);
        ++calls;
        seen = data;
        return answer;
    }
    bool answer = true;
    int calls = 0;
    clsHolmData seen;
};

// A table N (int), Name (text), Parts (int array), Price (double) with one row, record ids set.
class HolmRows : public ::testing::Test {
protected:
    HolmRows()
    {
        EXPECT_TRUE(archive.CreateTable(Table("T", "N,Name,Parts,Price", "LTlF")));
        table = archive.FindRowSet("T");
        table->RecordId = 0x1234567890ull;
        row = table->CreateRow();
        row->RecordId = 300;
        row->SetInt(0, 42, 0);
        row->SetText(1, "D'Angelo \xE8", 0);
        row->SetInt(2, 7, 0);
        row->SetInt(2, -9, 3);
        row->SetDouble(3, 2.5, 0);
        row->SetRowHeight(21);
    }

    clsString Payload(uint64_t kind, uint64_t owner) const
    {
        clsString p;
        p.AppendVarUInt64(kind).AppendVarUInt64(owner);
        row->AppendToBuffer(p, 0);
        return p;
    }

    // A store file holding one plain record of the given id and payload.
    void Place(uint64_t id, const clsString& payload)
    {
        Header h;
        h.id = id;
        h.slot = static_cast<uint32_t>(payload.Length()) + 64;
        WriteAll(dir.File("rows.holm"), "#" + Record(h, Str(payload)));
        ASSERT_TRUE(store.OpenFile(dir.File("rows.holm")));
        store.AddRecord(id, 1);
    }

    bool SameAsRow(const clsRowData& other) const
    {
        for (int i = 0; i < row->GetFieldCount(); ++i)
            if (row->CompareField(i, &other, i) != 0) return false;
        return other.GetRowHeight() == row->GetRowHeight();
    }

    TempDir dir;
    clsArchivio archive;
    clsRowSet* table = nullptr;
    clsRowData* row = nullptr;
    TestHolm store;
};

} // namespace

TEST_F(HolmRows, HandsTheStoreItsPayloadAndReturnsTheAnswer)
{
    SpyHolm spy;
    for (const bool answer : {true, false}) {
        spy.answer = answer;
        EXPECT_EQ(row->SaveToHolm(&spy), answer);
    }
    EXPECT_EQ(spy.seen.Id, 300u);
    EXPECT_EQ(spy.seen.Number, 0);
    EXPECT_FALSE(spy.seen.Free);
    // 02, the table's record id 0x1234567890 as a varint, then the buffer form with key 0.
    const std::string expected = std::string("\x02\x90\xF1\xD9\xA2\xA3\x02", 7) + Str(Payload(2, 0)).substr(2);
    EXPECT_EQ(Str(spy.seen.Data), expected);

    // The store itself keeps nothing and says so; without a store or an owner nothing is handed.
    EXPECT_FALSE(row->SaveToHolm(&store));
    EXPECT_FALSE(row->SaveToHolm(nullptr));
    clsRowData loose(nullptr, false);
    EXPECT_FALSE(loose.SaveToHolm(&spy));
    EXPECT_EQ(spy.calls, 2);
}

TEST_F(HolmRows, ARecordOfTheStoreLoadsIntoAnEqualRow)
{
    Place(300, Payload(2, table->RecordId));
    clsRowData copy(table, true);
    copy.RecordId = 300;
    copy.ClearModified();
    ASSERT_TRUE(copy.LoadFromHolm(&store));
    EXPECT_TRUE(SameAsRow(copy));
    EXPECT_EQ(copy.GetFieldArrayCount(2), 4);
    EXPECT_EQ(copy.GetInt(2, 3), -9);
    EXPECT_TRUE(copy.IsModified());
    EXPECT_NE(copy.ObjectId, row->ObjectId); // the row keeps its own id
}

TEST_F(HolmRows, RefusesRecordsThatAreNotThisRowsOwn)
{
    const clsString good = Payload(2, table->RecordId);
    struct Case {
        const char* what;
        uint64_t placed;
        clsString payload;
        bool owned;
    };
    const Case cases[] = {
        {"no owner", 300, good, false},
        {"no record", 301, good, true},
        {"wrong kind", 300, Payload(3, table->RecordId), true},
        {"wrong owner", 300, Payload(2, table->RecordId + 1), true},
        {"cut short", 300, good.SubString(0, good.Length() - 1), true},
        {"bytes after the end", 300, good + "x", true},
        {"kind only", 300, clsString().AppendVarUInt(2), true},
    };
    for (const Case& c : cases) {
        store.Close();
        Place(c.placed, c.payload);
        clsRowData target(c.owned ? table : nullptr, true);
        if (!c.owned) target.NewField('L', clsString());
        target.RecordId = 300;
        target.SetInt(0, 5, 0);
        EXPECT_FALSE(target.LoadFromHolm(&store)) << c.what;
        EXPECT_EQ(target.GetInt(0, 0), 5) << c.what; // a refused record changes nothing
    }
}

TEST_F(HolmRows, ForwardingRowsPassBothToTheirTarget)
{
    clsRowSet result(&archive, clsRowSet::kQuery);
    ASSERT_EQ(result.ApplyTableInfo(Table("", "N,Name,Parts,Price", "LTlF")), 1);
    result.SetSourceTable(table);
    ASSERT_EQ(result.AddReference(row), 0);
    clsRow* ref = result.GetRow(0);

    SpyHolm spy;
    EXPECT_TRUE(ref->SaveToHolm(&spy));
    EXPECT_EQ(spy.seen.Id, 300u);
    EXPECT_EQ(Str(spy.seen.Data), Str(Payload(2, table->RecordId)));

    const clsString saved = spy.seen.Data;
    row->SetInt(0, 0, 0);
    Place(300, saved);
    EXPECT_TRUE(ref->LoadFromHolm(&store));
    EXPECT_EQ(row->GetInt(0, 0), 42);

    // Once the target is gone the forwarding row is no row: nothing is handed or read.
    auto* held = dynamic_cast<clsRowReference*>(ref);
    ASSERT_NE(held, nullptr);
    table->RemoveRow(0);
    EXPECT_FALSE(held->SaveToHolm(&spy));
    EXPECT_FALSE(held->LoadFromHolm(&store));
    EXPECT_EQ(spy.calls, 1);
}
