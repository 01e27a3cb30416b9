// The lookup combo box over a categories table: it shows the text of the key the field holds and
// writes only a choice.
#include "BoundControlTestSupport.h"
#include "OrtanisComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>

#include <memory>

using namespace archivetest;

namespace {

// Sets a lookup combo between two datasets: persons supplies the key held in idCategoria, and
// categories supplies the text for that key and the list to choose from. SetUp adds the second
// table to the base fixture's archive, gives the combo both sources and records the name of each
// field persons saves. A test adds its rows, calls ConnectBoth and picks a row before reading the
// combo.
class ComboBoxTest : public BoundFixture {
protected:
    void SetUp() override
    {
        BoundFixture::SetUp();
        ASSERT_TRUE(archive.CreateTable(Table("Categorie", "idCategoria,Categoria", "TT", -1)));
        AddCategory("AB", "Abitazione");
        AddCategory("NE", "Negozio");
        categories.SetOrtanisArchive(&archive);
        categories.SetSql("select * from Categorie");
        view.SetOrtanisDataSet(&categories);
        combo.SetFieldName("idCategoria");
        combo.SetViewFieldName("Categoria");
        combo.SetViewKeyFieldName("idCategoria");
        combo.SetOrtanisDataSource(&source);
        combo.SetViewDataSource(&view);
        Place(combo);
        persons.OnAfterSaveField = [this](TOrtanisDataSet*, const clsString& field) { saved.push_back(S(field)); };
    }

    void AddCategory(const char* key, const char* text)
    {
        const int handle = archive.SqlQuery("select * from Categorie", "");
        ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
        archive.SqlSetTextFieldByName(handle, "idCategoria", key, -1);
        archive.SqlSetTextFieldByName(handle, "Categoria", text, -1);
        archive.SqlClose(handle);
    }

    bool ConnectBoth()
    {
        // The view opens first, so the texts can already be looked up when persons connects.
        categories.SetConnected(true);
        return Connect() && view.GetConnected();
    }

    QComboBox* Box() const { return static_cast<QComboBox*>(combo.Widget()); }
    std::string Shown() const { return combo.Text().toStdString(); }

    TOrtanisDataSet categories{nullptr};
    TOrtanisDataSource view{nullptr};
    // Declared after both of its sources, so it is destroyed before them.
    TOrtanisComboBox combo{nullptr};
    std::vector<std::string> saved;
};

TEST_F(ComboBoxTest, ShowsTheTextOfTheKeyMatchedIgnoringCase)
{
    const struct {
        const char* key;
        const char* shown;
    } cases[] = {{"AB", "Abitazione"}, {"ab", "Abitazione"}, {"nE", "Negozio"}, {"ZZ", ""}, {"", ""}};
    for (const auto& c : cases) AddPerson("p", 0, 0, c.key);
    ASSERT_TRUE(ConnectBoth());
    for (int row = 0; row < 5; ++row) {
        persons.SetCurrentRow(row);
        EXPECT_EQ(Shown(), cases[row].shown) << cases[row].key;
        // The key is returned as the field holds it: "ab" finds "Abitazione" but stays "ab", and
        // "ZZ" stays although it has no text.
        EXPECT_EQ(S(combo.GetCurrentKey()), cases[row].key);
    }
    // Without a connected view dataset nothing is shown, whatever the field holds.
    persons.SetCurrentRow(0);
    categories.SetConnected(false);
    persons.Refresh(nmDataChanged);
    EXPECT_EQ(Shown(), "");
    // The key comes from persons, so closing the view does not lose it.
    EXPECT_EQ(S(combo.GetCurrentKey()), "AB");
}

TEST_F(ComboBoxTest, OpeningTheListReloadsTheViewAndOnlyAChoiceWrites)
{
    AddPerson("Rossi", 0, 0, "ab");
    ASSERT_TRUE(ConnectBoth());
    persons.First();
    // Added once the view is open, so a third item in the list proves that opening it reloads.
    AddCategory("UF", "Ufficio");
    FocusIn(Box());
    Box()->showPopup();
    ASSERT_EQ(combo.ItemCount(), 3);
    EXPECT_EQ(combo.Item(2).toStdString(), "Ufficio");
    EXPECT_EQ(combo.ItemIndex(), 0);
    // The stored "ab" selected item 0, so two steps down reach item 2, whose key is UF.
    QTest::keyClick(Box()->view(), Qt::Key_Down);
    QTest::keyClick(Box()->view(), Qt::Key_Down);
    QTest::keyClick(Box()->view(), Qt::Key_Return);
    // Read while the combo still has the focus: the choice itself writes.
    EXPECT_EQ(Text("idCategoria", 0), "UF");
    EXPECT_EQ(Shown(), "Ufficio");

    // Typing and leaving writes nothing.
    saved.clear();
    FocusIn(Box());
    QTest::keyClicks(Box(), "zz");
    FocusOut();
    // An empty record also rules out a save that put the same UF back, which the field's value
    // could not show.
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(Text("idCategoria", 0), "UF");
}

TEST_F(ComboBoxTest, BackspaceEmptiesTheFieldAtOnce)
{
    AddPerson("Rossi", 0, 0, "NE");
    ASSERT_TRUE(ConnectBoth());
    persons.First();
    ASSERT_EQ(Shown(), "Negozio");
    FocusIn(Box());
    QTest::keyClick(Box(), Qt::Key_Backspace);
    // No FocusOut comes first, so the key press alone must have cleared the field.
    EXPECT_EQ(Text("idCategoria", 0), "");
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(combo.ItemIndex(), -1);
}

TEST_F(ComboBoxTest, AViewDataSourceDestroyedFirstIsNeverUsed)
{
    AddPerson("Rossi", 0, 0, "AB");
    auto passing = std::make_unique<TOrtanisDataSource>(nullptr);
    passing->SetOrtanisDataSet(&categories);
    // Replaces the source set in SetUp with one that can be destroyed while the combo lives.
    combo.SetViewDataSource(passing.get());
    ASSERT_TRUE(ConnectBoth());
    persons.First();
    EXPECT_EQ(Shown(), "Abitazione");
    passing.reset();
    EXPECT_EQ(combo.GetViewDataSource(), nullptr);
    // The categories dataset is still open, but the combo has lost its way to it, so both text and
    // list must stay empty.
    persons.Refresh(nmDataChanged);
    Box()->showPopup();
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(combo.ItemCount(), 0);
    Box()->hidePopup();
}

} // namespace
