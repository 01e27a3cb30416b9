// The in-memory dataset: states and the errors of misuse, field conversions in the locale's
// characters, and a data link's window of records that reads other records without moving.
#include "DB.h"
#include "FormatSettings.h"

#include <gtest/gtest.h>

namespace {

class DBTest : public ::testing::Test {
protected:
    // The expected texts depend on the separators, so they are fixed here. FormatSettings is
    // global, so the old values are kept and TearDown restores them for other tests.
    void SetUp() override
    {
        saved = FormatSettings;
        FormatSettings.DecimalSeparator = ',';
        FormatSettings.DateSeparator = '/';
        dataSet.AddField("id", ftAutoInc);
        dataSet.AddField("Nome", ftString);
        dataSet.AddField("Prezzo", ftFloat);
        dataSet.AddField("Data", ftDateTime);
        source.SetDataSet(&dataSet);
    }
    void TearDown() override { FormatSettings = saved; }

    // Needs an open dataset, since Append throws on a closed one. Names the records R0, R1 and so
    // on, then returns the cursor to the first.
    void Add(int count)
    {
        for (int i = 0; i < count; ++i) {
            dataSet.Append();
            dataSet.FieldByName("Nome")->SetAsString(QString("R%1").arg(i));
            dataSet.Post();
        }
        dataSet.First();
    }

    std::string Name() const { return dataSet.FieldByName("Nome")->AsString().toStdString(); }

    TFormatSettings saved;
    TDataSet dataSet{nullptr};
    // Declared after the dataset it points to, so it is destroyed before it.
    TDataSource source{nullptr};
};

// Records the events a link hears.
class RecordingLink : public TDataLink {
public:
    std::vector<int> scrolls;
    int changes = 0;

protected:
    // The distance is how far the window moved, not the cursor: 0 means the cursor stayed inside
    // it.
    void DataSetScrolled(int distance) override { scrolls.push_back(distance); }
    void DataSetChanged() override { ++changes; }
};

TEST_F(DBTest, StatesAndMisuse)
{
    EXPECT_THROW(dataSet.Append(), EDatabaseError);
    EXPECT_THROW(dataSet.FieldByName("Manca"), EDatabaseError);
    // Field names are compared without regard to case, so this one clashes with "Nome".
    EXPECT_THROW(dataSet.AddField("NOME", ftString), EDatabaseError);
    dataSet.Open();
    Add(2);
    EXPECT_TRUE(dataSet.Bof());
    EXPECT_THROW(dataSet.FieldByName("Nome")->SetAsString("x"), EDatabaseError) << "not in edit state";
    dataSet.Edit();
    dataSet.FieldByName("Nome")->SetAsString("x");
    dataSet.Next();
    EXPECT_EQ(dataSet.State(), dsBrowse) << "moving posts the edit";
    dataSet.Prior();
    EXPECT_EQ(Name(), "x");
    dataSet.Append();
    // The appended record counts before it is posted, which is why Cancel brings the count from 3
    // back to 2.
    EXPECT_EQ(dataSet.RecordCount(), 3);
    dataSet.Cancel();
    EXPECT_EQ(dataSet.RecordCount(), 2);
    dataSet.Last();
    // Moving on from the last record sets Eof but keeps the cursor on it, so R1 can still be read.
    dataSet.Next();
    EXPECT_TRUE(dataSet.Eof());
    EXPECT_EQ(Name(), "R1");
    // Closing keeps the records and drops an unposted edit.
    dataSet.Edit();
    dataSet.FieldByName("Nome")->SetAsString("y");
    dataSet.Close();
    EXPECT_TRUE(dataSet.FieldByName("Nome")->IsNull()) << "a closed dataset has no current record";
    dataSet.Open();
    dataSet.Last();
    EXPECT_EQ(Name(), "R1");
}

TEST_F(DBTest, FieldTextsUseTheLocaleCharacters)
{
    dataSet.Open();
    dataSet.Append();
    TField* price = dataSet.FieldByName("Prezzo");
    price->SetText("1234,5");
    EXPECT_DOUBLE_EQ(price->AsFloat(), 1234.5);
    EXPECT_EQ(price->Text().toStdString(), "1234,5");
    EXPECT_THROW(price->SetText("12a"), EConvertError);
    price->SetText("");
    EXPECT_TRUE(price->IsNull());
    TField* date = dataSet.FieldByName("Data");
    date->SetText("01/02/2024 10:30");
    // The day comes first in the text: 1 February, not 2 January. The value is the sum of the day
    // number and the time as a fraction of a day.
    EXPECT_DOUBLE_EQ(date->AsDateTime().Val, EncodeDate(2024, 2, 1).Val + EncodeTime(10, 30, 0, 0).Val);
    EXPECT_EQ(date->Text().toStdString(), "01/02/2024 10:30:00");
    // Well formed but no real date; it has to be refused, not carried over into March.
    EXPECT_THROW(date->SetText("31/02/2024"), EConvertError);
    dataSet.Post();
    EXPECT_EQ(dataSet.FieldByName("id")->AsInteger(), 1);
}

TEST_F(DBTest, LinkWindowFollowsTheCursorAndReadsOtherRecords)
{
    dataSet.Open();
    Add(6);
    RecordingLink link;
    link.SetBufferCount(3);
    link.SetDataSource(&source);
    // Drops what the link heard while it was being attached, so that only the moves below are
    // compared.
    link.scrolls.clear();
    dataSet.Next();
    dataSet.Next();
    dataSet.Next();
    // The window starts on records 0 to 2. Moving to 1 and 2 stays inside it, moving to 3 shifts
    // it by one to records 1 to 3, so the cursor is at place 2 of the window.
    EXPECT_EQ(link.scrolls, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(link.FirstRecord(), 1);
    EXPECT_EQ(link.ActiveRecord(), 2);
    // Picks which record of the window the fields read: place 0 is record 1, while RecNo, counted
    // from 1, still gives 4 for record 3.
    link.SetActiveRecord(0);
    EXPECT_EQ(Name(), "R1");
    EXPECT_EQ(dataSet.RecNo(), 4) << "the cursor did not move";
    link.SetActiveRecord(2);
    EXPECT_EQ(Name(), "R3");
    dataSet.First();
    EXPECT_EQ(link.scrolls.back(), -1);
    // While the controls are disabled nothing arrives; enabling them tells of one change.
    const int changes = link.changes;
    dataSet.DisableControls();
    dataSet.Last();
    dataSet.Prior();
    EXPECT_EQ(link.changes, changes);
    dataSet.EnableControls();
    EXPECT_EQ(link.changes, changes + 1);
    // The window moves once, for the final cursor on record 4: from 0 to 2 it shifts just enough,
    // to 2 to 4. Following Last and Prior one by one would have left it starting at 3.
    EXPECT_EQ(link.FirstRecord(), 2);
}

} // namespace
