// The bound edit driven as a user would: focus in, type, focus out.
#include "BoundControlTestSupport.h"
#include "ModalBoxes.h"
#include "OrtanisEdit.h"
#include "PinnedDecimalSeparator.h"

#include <QLineEdit>
#include <QMessageBox>

using namespace archivetest;

namespace {

// Binds the edit to Nome of persons but leaves connecting to each test, since some need rows,
// another query or no connection. Every stored field is noted in saved, so an empty list means
// that nothing was written.
class EditTest : public BoundFixture {
protected:
    void SetUp() override
    {
        BoundFixture::SetUp();
        edit.SetFieldName("Nome");
        edit.SetOrtanisDataSource(&source);
        Place(edit);
        persons.OnAfterSaveField = [this](TOrtanisDataSet*, const clsString& field) { saved.push_back(S(field)); };
    }

    // The cast is unchecked and relies on the edit's widget being a QLineEdit.
    QLineEdit* Line() const { return static_cast<QLineEdit*>(edit.Widget()); }

    // The texts below are those of a session with a decimal point.
    PinnedDecimalSeparator point{QLatin1Char('.')};
    TOrtanisEdit edit{nullptr};
    std::vector<std::string> saved;
};

// With no row to write to, leaving the edit first adds one and then stores the text in it, so the
// typed text has to survive the notifications that the new row sends.
TEST_F(EditTest, TypingIntoAnEmptyTableAndLeavingCreatesTheFirstRow)
{
    ASSERT_TRUE(Connect());
    ASSERT_EQ(persons.GetRowCount(), 0);
    FocusIn(Line());
    QTest::keyClicks(Line(), "Rossi");
    FocusOut();
    EXPECT_EQ(persons.GetRowCount(), 1);
    EXPECT_EQ(persons.GetCurrentRow(), 0);
    EXPECT_EQ(Text("Nome", 0), "Rossi");
    // The new row's notifications showed its empty field; the typed text is back on screen.
    EXPECT_EQ(edit.Text().toStdString(), "Rossi");
    EXPECT_FALSE(edit.Edited());
}

// Only a change by the user may cause a write; entering and leaving must not mark the dataset as
// modified.
TEST_F(EditTest, AVisitWritesNothing)
{
    AddPerson("Bianchi");
    ASSERT_TRUE(Connect());
    persons.First();
    EXPECT_EQ(edit.Text().toStdString(), "Bianchi");
    FocusIn(Line());
    FocusOut();
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(persons.GetModified());
}

// The screen holds 5 characters of a longer value. Comparing the screen text with the stored one
// on leaving would look like a change and cut the data, so only real editing may lead to a write.
TEST_F(EditTest, AValueLongerThanMaxLengthShowsCutAndIsNeverStoredCutByAVisit)
{
    AddPerson("Condominio Aurora");
    edit.SetMaxLength(5);
    ASSERT_TRUE(Connect());
    persons.First();
    EXPECT_EQ(edit.Text().toStdString(), "Condo");
    FocusIn(Line());
    FocusOut();
    EXPECT_EQ(Text("Nome", 0), "Condominio Aurora");
    EXPECT_TRUE(saved.empty());

    // What the user changes is what the edit holds.
    FocusIn(Line());
    QTest::keyClick(Line(), Qt::Key_End);
    QTest::keyClick(Line(), Qt::Key_Backspace);
    FocusOut();
    // After a Backspace in "Condo" the edit's text is stored as it is, and the part that was not
    // shown is gone.
    EXPECT_EQ(Text("Nome", 0), "Cond");
}

TEST_F(EditTest, ANumberFieldReadsACommaOrAPointAndRefusesWhatIsNoNumber)
{
    ASSERT_TRUE(CreateMeasures(archive));
    persons.SetSql("select * from Misure");
    edit.SetFieldName("Valore");
    ASSERT_TRUE(Connect());
    persons.First();
    // Control+A selects the old text, so the typed characters replace it instead of being added to
    // it.
    const auto type = [this](const char* text) {
        FocusIn(Line());
        QTest::keyClick(Line(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Line(), QString::fromLatin1(text));
        FocusOut();
    };
    // Asks the archive directly, so the check does not depend on what the edit or dataset shows.
    const auto stored = [this] { return archive.QueryDouble("select Valore from Misure", -1, false); };

    type("1,05");
    EXPECT_DOUBLE_EQ(stored(), 1.05);
    type(" 2.5 ");
    EXPECT_DOUBLE_EQ(stored(), 2.5);

    QString warning;
    // Arranged before typing, because the box is modal and the focus change inside type would not
    // return until someone presses Ok.
    WhenBoxShows([&warning](QMessageBox& box) {
        warning = box.text();
        box.button(QMessageBox::Ok)->click();
    });
    // A point and a comma together are refused rather than read as a thousands separator and a
    // decimal one; 2.5 stays stored.
    type("1.000,5");
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Il campo \"Valore\" vuole un numero"))) << warning.toStdString();
    EXPECT_DOUBLE_EQ(stored(), 2.5);
    // The stored value shows again, and leaving once more writes nothing.
    EXPECT_EQ(edit.Text().toStdString(), "2.5");
    EXPECT_FALSE(edit.Edited());
    saved.clear();
    FocusIn(Line());
    FocusOut();
    EXPECT_TRUE(saved.empty());
}

// A field of a number with decimals shows the engine's text with the session's separator; a whole
// number and a text show as stored, and a visit writes nothing back.
TEST_F(EditTest, ANumberShowsTheSessionsSeparatorAndAVisitKeepsIt)
{
    ASSERT_TRUE(CreateMeasures(archive));
    archive.SqlExecute("update Misure set Nome='1.5', Valore=0.1234567891, Pezzi=1000");
    persons.SetSql("select * from Misure");
    ASSERT_TRUE(Connect());
    struct Case {
        QChar separator;
        const char* field;
        const char* shown;
    } cases[] = {
        {QLatin1Char('.'), "Valore", "0.1234567891"}, {QLatin1Char(','), "Valore", "0,1234567891"},
        {QLatin1Char(','), "Pezzi", "1000"},          {QLatin1Char(','), "Nome", "1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Replaces the fixture's decimal point for this round only.
        PinnedDecimalSeparator session(c.separator);
        edit.SetFieldName(c.field);
        // Changing the field name does not redraw the edit, so the reload makes it show the new
        // field with the new separator.
        persons.Reload(true);
        EXPECT_EQ(edit.Text().toStdString(), c.shown);
        FocusIn(Line());
        FocusOut();
        EXPECT_TRUE(saved.empty());
    }
    // After the visits under a comma the engine's text still has its point and all ten decimals.
    EXPECT_EQ(S(archive.QueryStr("select Valore from Misure", "", false)), "0.1234567891");
}

// Centred text is shown at the left. The alignment is checked after a refresh, and the mask leaves
// out the vertical flags that Qt keeps in the same value.
TEST_F(EditTest, OnlyRightAlignmentShowsRight)
{
    AddPerson("Verdi");
    ASSERT_TRUE(Connect());
    const struct {
        TAlignment alignment;
        Qt::Alignment shown;
    } cases[] = {{taRightJustify, Qt::AlignRight}, {taCenter, Qt::AlignLeft}, {taLeftJustify, Qt::AlignLeft}};
    for (const auto& c : cases) {
        edit.SetAlignment(c.alignment);
        persons.Refresh(nmDataChanged);
        EXPECT_EQ(Line()->alignment() & Qt::AlignHorizontal_Mask, c.shown) << c.alignment;
    }
}

// The pending text must be written before the cursor leaves row 0; written later, it would land in
// Bianchi's row. Leaving the edit afterwards finds nothing changed, so Nome is saved only once.
TEST_F(EditTest, AChangeStaysInItsRowWhenTheCursorMovesUnderTheFocusedEdit)
{
    AddPerson("Rossi");
    AddPerson("Bianchi");
    ASSERT_TRUE(Connect());
    persons.First();
    FocusIn(Line());
    QTest::keyClick(Line(), Qt::Key_End);
    QTest::keyClicks(Line(), " Mario");
    // A toolbar button takes no focus: the edit still has it when the cursor moves.
    persons.Next();
    EXPECT_TRUE(Line()->hasFocus());
    EXPECT_EQ(Text("Nome", 0), "Rossi Mario");
    EXPECT_EQ(edit.Text().toStdString(), "Bianchi");
    FocusOut();
    EXPECT_EQ(Text("Nome", 1), "Bianchi");
    EXPECT_EQ(saved, std::vector<std::string>{"Nome"});
}

// The dataset is not connected here, so even text typed by the user has no row to go to and is
// dropped.
TEST_F(EditTest, WithoutAConnectedDataSetTheEditIsEmptiedAndWritesNothing)
{
    AddPerson("Rossi");
    edit.SetText("scritto");
    edit.ShowData();
    EXPECT_TRUE(edit.Text().isEmpty());
    FocusIn(Line());
    QTest::keyClicks(Line(), "x");
    FocusOut();
    EXPECT_TRUE(saved.empty());
}

// Until a notification arrives the edit still shows the old field's text; the refresh then shows
// the empty idCategoria.
TEST_F(EditTest, ChangingTheFieldShowsNothingNewUntilTheNextNotification)
{
    AddPerson("Rossi");
    ASSERT_TRUE(Connect());
    persons.First();
    edit.SetFieldName("idCategoria");
    EXPECT_EQ(edit.Text().toStdString(), "Rossi");
    persons.Refresh(nmDataChanged);
    EXPECT_TRUE(edit.Text().isEmpty());
}

TEST_F(EditTest, OnExitFiresAfterTheWrite)
{
    ASSERT_TRUE(Connect());
    std::string seen = "none";
    // Reads the current row from inside the handler: it sees "Neri" only if the row was added and
    // written before OnExit, and "none" would mean that the event did not fire.
    edit.OnExit = [&](TObject*) { seen = Text("Nome", -3); };
    FocusIn(Line());
    QTest::keyClicks(Line(), "Neri");
    FocusOut();
    EXPECT_EQ(seen, "Neri");
}

} // namespace
