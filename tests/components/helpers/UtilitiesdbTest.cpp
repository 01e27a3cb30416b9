// The dataset field functions: neutral answers for missing datasets and fields, trimming, nulls,
// searches by key and reopening at the same record through the auto-increment field.
#include "ClassDataSetSupport.h"
#include "Utilitiesdb.h"

using namespace classdataset;

namespace {

class UtilitiesdbTest : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        for (const char* name : {"  Scala A  ", "Scala B", "Scala C"}) AddRecord(records, name);
        records.First();
    }
};

TEST_F(UtilitiesdbTest, MissingDataSetsAndFieldsGiveNeutralAnswers)
{
    TDataSet closed(nullptr);
    closed.AddField("Nome", ftString);
    for (TDataSet* dataSet : {static_cast<TDataSet*>(nullptr), &closed, &records}) {
        SCOPED_TRACE(dataSet ? S(dataSet->Name()) : "none");
        EXPECT_EQ(GetDataSetInt(dataSet, "Manca"), 0);
        EXPECT_EQ(S(GetDataSetText(dataSet, "Manca")), "");
        EXPECT_TRUE(IsDataSetFieldNull(dataSet, "Manca"));
        SetDataSetInt(dataSet, "Manca", 3);
        SetDataSetText(dataSet, "Manca", "x");
        ClearDataSetField(dataSet, "Manca");
        EXPECT_FALSE(LocateDataSetInt(dataSet, "Manca", 1));
    }
    EXPECT_TRUE(IsDataSetFieldNull(&records, ""));
    EXPECT_TRUE(IsDataSetFieldNull(&closed, "Nome"));
    EXPECT_EQ(S(GetDataSetText(&closed, "Nome")), "");
    // FieldByName raises where the functions stay quiet.
    EXPECT_THROW(records.FieldByName("Manca"), EDatabaseError);
}

TEST_F(UtilitiesdbTest, ReadsTrimmedTextsIntsAndNulls)
{
    EXPECT_EQ(S(GetDataSetText(&records, "Nome")), "Scala A");
    EXPECT_EQ(GetDataSetInt(&records, "id"), 1);
    // A text that is no number reads as 0 instead of raising.
    EXPECT_EQ(GetDataSetInt(&records, "Nome"), 0);
    records.Edit();
    ClearDataSetField(&records, "Nome");
    EXPECT_TRUE(IsDataSetFieldNull(&records, "Nome"));
    EXPECT_EQ(S(GetDataSetText(&records, "Nome")), "");
    SetDataSetInt(&records, "Ordine", 7);
    SetDataSetText(&records, "Padre", "12");
    records.Post();
    EXPECT_EQ(GetDataSetInt(&records, "Ordine"), 7);
    EXPECT_EQ(GetDataSetInt(&records, "Padre"), 12);
    // The setters do not put the dataset into edit state themselves: nothing is written.
    SetDataSetInt(&records, "Ordine", 9);
    EXPECT_EQ(GetDataSetInt(&records, "Ordine"), 7);
    EXPECT_EQ(records.State(), dsBrowse);
}

TEST_F(UtilitiesdbTest, LocatesByIntKey)
{
    EXPECT_TRUE(LocateDataSetInt(&records, "id", 3));
    EXPECT_EQ(S(GetDataSetText(&records, "Nome")), "Scala C");
    EXPECT_TRUE(LocateDataSetInt(&records, "id", 3));
    EXPECT_FALSE(LocateDataSetInt(&records, "id", 9));
    EXPECT_EQ(records.RecNo(), 3) << "a failed search leaves the cursor";
    EXPECT_TRUE(LocateDataSetInt(&records, "id", 1));
    EXPECT_EQ(records.RecNo(), 1);
}

TEST_F(UtilitiesdbTest, AutoIncrementValueOnlyAwayFromBothEnds)
{
    AnsiString name;
    EXPECT_EQ(GetAutoIncFieldValue(&records, name), 0) << "at the beginning";
    EXPECT_TRUE(name.isEmpty());
    records.Next();
    EXPECT_EQ(GetAutoIncFieldValue(&records, name), 2);
    EXPECT_EQ(S(name), "id");
    records.Last();
    EXPECT_EQ(GetAutoIncFieldValue(&records, name), 0) << "at the end";
    // Keys keep growing after a deletion; a new record never takes a deleted one's key.
    records.Delete();
    EXPECT_EQ(AddRecord(records, "Scala D"), 4);
}

TEST_F(UtilitiesdbTest, RefreshKeepsTheRecordAwayFromTheEnds)
{
    int changes = 0;
    source.OnDataChange = [&changes](TObject*, TField*) { ++changes; };
    records.Next();
    changes = 0;
    RefreshDataSet(&records);
    EXPECT_EQ(records.RecNo(), 2);
    EXPECT_EQ(changes, 1) << "the controls hear one change, when they are enabled again";
    // On the first record no key is taken: the reopened dataset simply stands on the first one.
    records.First();
    RefreshDataSet(&records);
    EXPECT_EQ(records.RecNo(), 1);
    records.Close();
    RefreshDataSet(&records);
    EXPECT_TRUE(records.Active());
    EXPECT_FALSE(records.ControlsDisabled());
    RefreshDataSet(nullptr);
}

} // namespace
