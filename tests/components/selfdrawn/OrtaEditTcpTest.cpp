/*
 * Tests edits bound to a field of the persons dataset, from the text shown to the value stored.
 * Bind gives an edit its field and data source, Connect brings the data in, and moving the current
 * row must refresh the editor. Typed text is stored when the focus leaves, so the tests type, move
 * the focus out and then read the dataset. A linked edit puts a lookup table in between, showing a
 * text and storing its key.
 */
#include "BoundControlTestSupport.h"
#include "OrtaArrayIndex.h"
#include "OrtaEditTcpLinked.h"
#include "OrtaMemo.h"

#include <QTest>

using namespace archivetest;

namespace {

struct OrtaEditTcpTest : BoundFixture {
    void SetUp() override
    {
        // The base runs first because the table is created in the archive it provides.
        BoundFixture::SetUp();
        ASSERT_TRUE(archive.CreateTable(Table("Ambiti", "idAmbito,Descrizione", "LT", 0)));
        for (const char* text : {"Scala A", "D'Angelo", "Cortile"}) {
            const int handle = archive.SqlQuery("select * from Ambiti", "");
            ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
            archive.SqlSetTextFieldByName(handle, "Descrizione", text, -1);
            // The keys are read back instead of assumed, and their order follows the texts: index
            // 1 is the key of "D'Angelo".
            ambiti.push_back(archive.SqlGetIntFieldByName(handle, "idAmbito", -1));
            archive.SqlClose(handle);
        }
        // Neither person points to "D'Angelo", so finding that key in a row later can only come
        // from what was typed.
        AddPerson("Anna", 0, ambiti[0]);
        AddPerson("Bruno", 0, ambiti[2]);
    }

    template <class Edit> void Bind(Edit& edit, const char* field)
    {
        edit.SetFieldName(field);
        edit.SetOrtanisDataSource(&source);
        edit.Widget()->setMinimumSize(200, 24);
        Place(edit);
    }
    static void Type(TOrtaEdit& edit, const char* text)
    {
        QWidget* editor = edit.Editor()->Widget();
        FocusIn(editor);
        // Selecting everything first makes the typed text replace the old one instead of being
        // added to it. Nothing is stored until the focus leaves.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
    }

    std::vector<int> ambiti;
};

} // namespace

TEST_F(OrtaEditTcpTest, TheEditShowsItsFieldAtTheCurrentRowAndWritesBackWhatWasTyped)
{
    TOrtaEditTcp edit(nullptr);
    Bind(edit, "Nome");
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(edit.GetConnected());
    EXPECT_TRUE(edit.Editor()->Visible());
    EXPECT_EQ(edit.Editor()->Text(), "Anna");
    persons.SetCurrentRow(1);
    EXPECT_EQ(edit.Editor()->Text(), "Bruno");

    Type(edit, "Bruna");
    FocusOut();
    EXPECT_EQ(Text("Nome", 1), "Bruna");

    // A field the dataset does not have: the edit shows nothing and writes nothing.
    TOrtaEditTcp missing(nullptr);
    Bind(missing, "Cognome");
    ASSERT_TRUE(missing.Reload(true));
    EXPECT_LT(missing.GetColumn(), 0);
    EXPECT_EQ(missing.Editor()->Text(), "");
}

TEST_F(OrtaEditTcpTest, ALinkedEditShowsTheLinkedTextAndStoresTheKeyOfATypedText)
{
    TOrtaEditTcpLinked edit(nullptr);
    edit.SetTextFieldTable("Ambiti");
    edit.SetTextFieldName("Descrizione");
    edit.SetTextFieldIdName("idAmbito");
    Bind(edit, "Ambito");
    ASSERT_TRUE(Connect());
    EXPECT_EQ(edit.GetTextFieldQuery(),
              QString("select Descrizione from Ambiti where idAmbito=%1").arg(ambiti[0]));
    EXPECT_EQ(edit.Editor()->Text(), "Scala A");

    // The apostrophe is doubled inside the quotes, so the text finds its row.
    Type(edit, "D'Angelo");
    FocusOut();
    EXPECT_EQ(persons.GetIntFieldByName("Ambito", 0, -1), ambiti[1]);
    EXPECT_EQ(edit.GetLinkedId(), ambiti[1]);
    // Going to the other row and back makes the edit look the text up again from the stored key,
    // instead of showing what was typed.
    persons.SetCurrentRow(1);
    persons.SetCurrentRow(0);
    EXPECT_EQ(edit.Editor()->Text(), "D'Angelo");

    // A text in no row stores 0, and so does one trying to widen the query.
    for (const char* text : {"Nessuno", "x' or '1'='1"}) {
        // A real key is put back on each pass. Otherwise the 0 stored for the first text would
        // make the second check succeed without any write.
        persons.SetIntFieldByName("Ambito", ambiti[2], 0, -1);
        persons.SetCurrentRow(0);
        Type(edit, text);
        FocusOut();
        EXPECT_EQ(persons.GetIntFieldByName("Ambito", 0, -1), 0) << text;
    }
}

TEST_F(OrtaEditTcpTest, OnAnArrayFieldTheBarStandsAtTheEditorsRightEnd)
{
    ASSERT_TRUE(archive.CreateTable(Table("Letture", "idLettura,Valori", "Lt", 0)));
    const int handle = archive.SqlQuery("select * from Letture", "");
    // The array table needs a row too, for the dataset to have a current one whose values the bar
    // can step through.
    ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
    archive.SqlClose(handle);
    persons.SetSql("select * from Letture");
    TOrtaEditTcp edit(nullptr);
    // Named before loading and connecting, as the bar builds its own name from the edit's.
    edit.SetName("edtValori");
    Bind(edit, "Valori");
    edit.Loaded();
    ASSERT_TRUE(Connect());
    QApplication::processEvents();
    TOrtaArrayIndex* bar = edit.ArrayIndex();
    EXPECT_EQ(bar->Name(), "edtValori_ArrayIndex");
    ASSERT_TRUE(bar->Visible());
    const TRect editor = edit.Editor()->BoundsRect();
    // Editor, bar and one spare pixel share the width: with an edit of 200 and a bar of 20, the
    // editor gets 179.
    EXPECT_EQ(editor.Width(), edit.Width() - 1 - bar->Width());
    EXPECT_EQ(bar->Left(), editor.Right);
    EXPECT_EQ(bar->Height(), edit.Height());

    // The bar belongs to the field and not to the edit, so a reload on a plain field has to hide
    // it.
    edit.SetFieldName("idLettura");
    ASSERT_TRUE(edit.Reload(true));
    EXPECT_FALSE(bar->Visible());
}
