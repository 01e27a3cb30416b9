// The dataset combo boxes: items carrying their records' keys, the dataset following a pick,
// master and detail lists, typed texts selecting their item, and the lookup combo box emptying
// its field on Backspace or Space.
#include "ClassDataSetSupport.h"
#include "QuilDbComboBox.h"

#include <QComboBox>
#include <QLineEdit>

using namespace classdataset;

namespace {

class QuilDbComboBoxTest : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        // The auto-increment ids come out as 1, 2 and 3, which the tests use as the items' keys.
        for (const char* name : {"Scala A", "Scala B", "Scala C"}) AddRecord(records, name);
        combo.SetDataSource(&source);
        combo.SetListField("Nome");
        combo.SetKeyField("id");
        Place(combo.Widget());
    }

    // The cast holds as long as the control's widget is a QComboBox, and the tests reach its index
    // and line edit through it.
    QComboBox* Box(TQuilDbComboBox& box) const { return static_cast<QComboBox*>(box.Widget()); }
    // The user steps to the next item with the keyboard, which picks it.
    void PickNext(TQuilDbComboBox& box) { QTest::keyClick(Box(box), Qt::Key_Down); }
    // Reads the record under the dataset's cursor, so it shows whether a pick has moved the
    // dataset and not just the control.
    int CurrentKey() const { return records.FieldByName("id")->AsInteger(); }

    TQuilDbComboBox combo{nullptr};
};

TEST_F(QuilDbComboBoxTest, ItemsCarryTheirKeysAndThePickMovesTheDataSet)
{
    combo.RefreshList();
    ASSERT_EQ(combo.ItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(S(combo.Items(i)), "Scala " + std::string(1, static_cast<char>('A' + i)));
        EXPECT_EQ(combo.ItemObject(i), i + 1);
    }
    // Nothing was selected before, so the refresh takes the first item and brings the dataset back
    // from the last added record to key 1.
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_EQ(CurrentKey(), 1);
    PickNext(combo);
    PickNext(combo);
    EXPECT_EQ(combo.ItemIndex(), 2);
    EXPECT_EQ(CurrentKey(), 3);
    // The selected key survives a refresh; once its record is gone, the first item is taken.
    combo.RefreshList();
    EXPECT_EQ(combo.ItemIndex(), 2);
    // The cursor is on key 3 after the picks, so this deletes the record of the selected item.
    records.Delete();
    combo.RefreshList();
    EXPECT_EQ(combo.ItemCount(), 2);
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_EQ(CurrentKey(), 1);
}

TEST_F(QuilDbComboBoxTest, PickingAnItemWhoseRecordIsGoneClearsTheSelection)
{
    combo.RefreshList();
    records.Last();
    // The list is not refreshed after the delete, so its third item still carries key 3, which no
    // record has any more.
    records.Delete();
    PickNext(combo);
    // The first step goes to "Scala B", whose record exists. The second reaches the stale item,
    // and the failed search for key 3 leaves index -1.
    PickNext(combo);
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_TRUE(records.Eof());
}

TEST_F(QuilDbComboBoxTest, PickInTheMasterRefreshesTheLinkedDetail)
{
    TDataSet scale(nullptr);
    scale.AddField("id", ftAutoInc);
    scale.AddField("Nome", ftString);
    scale.AddField("Padre", ftInteger);
    scale.AddField("Ordine", ftInteger);
    scale.Open();
    TDataSource scaleSource(nullptr);
    scaleSource.SetDataSet(&scale);
    TQuilDbComboBox detail(nullptr);
    detail.SetDataSource(&scaleSource);
    detail.SetListField("Nome");
    detail.SetKeyField("id");
    combo.SetLinkedTo(&detail);
    combo.RefreshList();
    // The detail's dataset is still empty when the master is first refreshed. The records added
    // below can reach its list only through a later refresh, which the pick sets off.
    EXPECT_EQ(detail.ItemCount(), 0);
    AddRecord(scale, "Interno 1");
    AddRecord(scale, "Interno 2");
    PickNext(combo);
    EXPECT_EQ(detail.ItemCount(), 2);
    EXPECT_EQ(S(detail.Text()), "Interno 1");
    // Adding left the dataset on the second record, and filling the detail moved it to the first
    // item's record.
    EXPECT_EQ(scale.FieldByName("id")->AsInteger(), 1);
}

TEST_F(QuilDbComboBoxTest, TypedTextSelectsItsItemUnlessAnotherChangeIsRunning)
{
    combo.RefreshList();
    TQuilDbComboBox second(nullptr);
    second.SetDataSource(&source);
    second.SetListField("Nome");
    second.SetKeyField("id");
    second.RefreshList();
    // Starting from no selection makes it visible whether the second box follows a text.
    Box(second)->setCurrentIndex(-1);
    int changes = 0;
    combo.OnChange = [&changes](TObject*) { ++changes; };
    // While the first combo box's change runs, a text typed into the second is not followed.
    QObject::connect(Box(combo), &QComboBox::currentIndexChanged, Box(combo),
                     [&second](int) { second.Widget()->findChild<QLineEdit*>()->setText("Scala C"); });
    QLineEdit* edit = Box(combo)->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, "Scala B");
    // The partial texts match no item in full. Once the last letter completes "Scala B", the item
    // at index 1 is selected and the caret stays at the end, after seven characters.
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(edit->cursorPosition(), 7);
    // Seven typed characters give at least seven changes. Selecting the item may raise more, so
    // the count is a lower bound.
    EXPECT_GE(changes, 7);
    EXPECT_EQ(S(second.Text()), "Scala C");
    // The text was set while the first box handled its own change, so the second shows it without
    // selecting the item. The guard thus reaches across instances.
    EXPECT_EQ(second.ItemIndex(), -1);
    // On its own, the second follows its text.
    second.Widget()->findChild<QLineEdit*>()->setText("Scala A");
    EXPECT_EQ(second.ItemIndex(), 0);
}

TEST_F(QuilDbComboBoxTest, LookupBackspaceOrSpaceEmptiesTheFieldWithoutPosting)
{
    TDataSet categories(nullptr);
    categories.AddField("id", ftAutoInc);
    categories.AddField("Nome", ftString);
    categories.AddField("Padre", ftInteger);
    categories.AddField("Ordine", ftInteger);
    categories.Open();
    AddRecord(categories, "Abitazione");
    AddRecord(categories, "Negozio");
    TDataSource list(nullptr);
    list.SetDataSet(&categories);
    records.First();
    records.Edit();
    records.FieldByName("Padre")->SetAsInteger(2);
    records.Post();
    TDBQuilLookupComboBox lookup(nullptr);
    // The list source supplies the names and keys to choose from, while the data source and data
    // field name the value being edited. Padre holds 2, so the text is "Negozio".
    lookup.SetListSource(&list);
    lookup.SetKeyField("id");
    lookup.SetListField("Nome");
    lookup.SetDataSource(&source);
    lookup.SetDataField("Padre");
    Place(lookup.Widget());
    EXPECT_EQ(S(lookup.Text()), "Negozio");
    // Space opens the list of a plain non-editable QComboBox, so both keys are also checked for
    // leaving the list closed.
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Space}) {
        QTest::keyClick(lookup.Widget(), key);
        EXPECT_EQ(records.State(), dsEdit);
        EXPECT_TRUE(records.FieldByName("Padre")->IsNull());
        EXPECT_EQ(S(lookup.Text()), "");
        EXPECT_FALSE(lookup.ListVisible());
        // Cancel brings back the posted value. Reading 2 again proves that the key posted nothing,
        // and it also gives the next key a filled field to empty.
        records.Cancel();
        EXPECT_EQ(records.FieldByName("Padre")->AsInteger(), 2) << "nothing was posted";
    }
}

} // namespace
