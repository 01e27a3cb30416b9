// The formatted field edit typed into like a user: thousands separators and the caret while
// typing, formulas evaluated when the control is left, dates getting their separators, "." turned
// into ",", and the field written at every change without posting.
#include "ClassDataSetSupport.h"
#include "QuilDbEdit.h"

#include <QTextEdit>

using namespace classdataset;

namespace {

class QuilDbEditTest : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        records.AddField("Prezzo", ftFloat);
        records.AddField("Data", ftDate);
        // The order numbers 0 and 42 differ so that a move between the records shows in the
        // control.
        AddRecord(records, "Scala A", 0, 0);
        AddRecord(records, "Scala B", 0, 42);
        records.First();
        Place(edit.Widget());
    }

    void Bind(const char* field, bool formatted = true)
    {
        // The formatting choice is made before the field is attached, so it is in place when the
        // field's value is shown. A test may call this again to switch field or format.
        edit.SetFormatted(formatted);
        edit.SetDataSource(&source);
        edit.SetDataField(field);
    }

    void Enter()
    {
        edit.Widget()->setFocus(Qt::OtherFocusReason);
        // Focus changes reach the control as events, so they are processed before the first key is
        // typed.
        QApplication::processEvents();
    }

    void Leave()
    {
        // Focusing another widget takes the focus from the edit, which is the moment a formula is
        // evaluated.
        other.setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

    // The keys arrive one at a time, so the text is reformatted between them as it is for a user.
    void Type(const char* keys) { QTest::keyClicks(edit.Widget(), keys); }
    std::string Shown() const { return S(edit.Text()); }
    TField* Field(const char* name) const { return records.FieldByName(name); }

    QuilDbEdit edit{nullptr};
};

TEST_F(QuilDbEditTest, NumbersGetThousandsSeparatorsAndTheFieldThePlainValue)
{
    Bind("Ordine");
    Enter();
    Type("1234567");
    EXPECT_EQ(Shown(), "1.234.567");
    EXPECT_EQ(Field("Ordine")->AsInteger(), 1234567);
    EXPECT_EQ(records.State(), dsEdit) << "written at once, never posted";
    edit.SetText("");
    Type("-123456");
    // The minus is not counted as a digit: six digits give one separator, with none straight after
    // the sign.
    EXPECT_EQ(Shown(), "-123.456");
    EXPECT_EQ(Field("Ordine")->AsInteger(), -123456);
    edit.SetText("");
    Type("-");
    EXPECT_EQ(Field("Ordine")->AsInteger(), 0) << "a lone minus writes 0";
}

TEST_F(QuilDbEditTest, CaretKeepsItsPlaceAmongTheDigits)
{
    Bind("Prezzo");
    Enter();
    Type("1234");
    EXPECT_EQ(Shown(), "1.234");
    // Four digits and the separator make five characters, and the caret stays behind the last one.
    EXPECT_EQ(edit.SelStart(), 5);
    // After the first digit, past no separator yet: the new digit pushes one in before the caret.
    edit.SetSelStart(1);
    Type("5");
    EXPECT_EQ(Shown(), "15.234");
    EXPECT_EQ(edit.SelStart(), 2);
    // The caret stands before the separator, so the digit joins the first group: 15 becomes 156,
    // no new separator is needed, and the caret moves on by one.
    Type("6");
    EXPECT_EQ(Shown(), "156.234");
    EXPECT_EQ(edit.SelStart(), 3);
    edit.SetSelStart(static_cast<int>(edit.Text().size()));
    // The comma opens the decimals, and grouping goes on applying to the digits before it.
    Type(",5");
    EXPECT_EQ(Shown(), "156.234,5");
    EXPECT_DOUBLE_EQ(Field("Prezzo")->AsFloat(), 156234.5);
}

TEST_F(QuilDbEditTest, FormulaIsShownWhileTypingAndEvaluatedWhenLeft)
{
    // The comma is the decimal sign in a formula, so the arguments of a function are split by
    // semicolons: the larger of 1 and 4 times 1000 gives 4000, shown as "4.000".
    struct Case {
        const char* typed;
        double value;
        const char* shownAfter;
    } cases[] = {
        {"=2*3", 6, "6"},
        {"=1,5*3", 4.5, "4,5"},
        {"=MAX(1;4)*1000", 4000, "4.000"},
    };
    Bind("Prezzo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Enter();
        edit.SetText("");
        Type(c.typed);
        EXPECT_EQ(Shown(), c.typed);
        EXPECT_TRUE(Field("Prezzo")->IsNull()) << "a formula is written only when the control is left";
        Leave();
        EXPECT_DOUBLE_EQ(Field("Prezzo")->AsFloat(), c.value);
        EXPECT_EQ(Shown(), c.shownAfter);
        // Without this the value written by one round would still be in the field when the next
        // round expects null.
        records.Cancel();
    }
    // A formula the engine cannot evaluate empties the field.
    Enter();
    edit.SetText("");
    Type("=2*");
    Leave();
    EXPECT_TRUE(Field("Prezzo")->IsNull());
}

TEST_F(QuilDbEditTest, DatesGetTheirSeparatorsWhileTyped)
{
    Bind("Data");
    Enter();
    Type("01022024");
    EXPECT_EQ(Shown(), "01/02/2024");
    // The day comes first: 01 and 02 are read as 1 February.
    EXPECT_EQ(Field("Data")->AsDateTime().Val, EncodeDate(2024, 2, 1).Val);
    Type("5");
    EXPECT_EQ(Shown(), "01/02/2024") << "a fifth digit of the year is dropped";
    // Letters never stay; a date of three characters or fewer empties the field.
    edit.SetText("");
    // The x is dropped and the slash kept, which leaves "1/2", exactly three characters and so
    // still too short to be written.
    Type("1x/2");
    EXPECT_EQ(Shown(), "1/2");
    EXPECT_TRUE(Field("Data")->IsNull());
}

TEST_F(QuilDbEditTest, PointBecomesCommaExceptAtTheStartAndInFormulas)
{
    edit.PointToComma = true;
    // Without formatting no thousands separators are put in, so the replacement of the point is
    // seen on its own.
    Bind("Prezzo", false);
    Enter();
    for (const char* typed : {"12.5", ".", "=1.5"}) {
        edit.SetText("");
        Type(typed);
        // Of the three texts just "12.5" starts with 1, and it is the one whose point changes.
        EXPECT_EQ(Shown(), typed[0] == '1' ? "12,5" : typed);
    }
    // Formatted, the comma is the decimal separator of the value written.
    Bind("Prezzo", true);
    edit.SetText("");
    // The typed point becomes a comma before it could be taken for a thousands separator. The
    // separator after the 1 is put in by the formatting.
    Type("1234.5");
    EXPECT_EQ(Shown(), "1.234,5");
    EXPECT_DOUBLE_EQ(Field("Prezzo")->AsFloat(), 1234.5);
}

TEST_F(QuilDbEditTest, EnterIsSwallowedUnlessMultiLine)
{
    Bind("Nome", false);
    Enter();
    // Puts the caret behind the loaded text, so that the keys add to it instead of replacing a
    // selection.
    edit.SetSelStart(static_cast<int>(edit.Text().size()));
    QTest::keyClick(edit.Widget(), Qt::Key_Return);
    EXPECT_EQ(Shown(), "Scala A");
    // The setting takes effect at the next key press, without binding the field again.
    edit.MultiLine = true;
    QTest::keyClick(edit.Widget(), Qt::Key_Return);
    Type("x");
    EXPECT_EQ(Shown(), "Scala A\nx");
    EXPECT_EQ(S(Field("Nome")->AsString()), "Scala A\nx");
}

TEST_F(QuilDbEditTest, ShowsTheFieldOfTheCurrentRecordWithoutWritingIt)
{
    Bind("Ordine");
    EXPECT_EQ(Shown(), "0");
    records.Next();
    EXPECT_EQ(Shown(), "42");
    EXPECT_EQ(records.State(), dsBrowse) << "loading the value writes nothing back";
    EXPECT_EQ(edit.SelLength(), 2) << "the loaded value is selected";
    // The auto-increment key is formatted but never written.
    Bind("id");
    Enter();
    // The loaded key 2 is selected, so the typed digits replace it: the result is "12.345" and not
    // "212.345".
    Type("12345");
    EXPECT_EQ(Shown(), "12.345");
    EXPECT_EQ(records.State(), dsBrowse);
    Leave();
    // Leaving the control writes nothing to the key either, and the record keeps its id of 2.
    EXPECT_EQ(Field("id")->AsInteger(), 2);
}

} // namespace
