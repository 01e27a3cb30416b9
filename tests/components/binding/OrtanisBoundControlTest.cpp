// What every bound control shares: the answer to each notification kind, the write-back rules
// of the check box, memo, radio group, list box and date picker, and the unlinking when a control
// or its data source goes.
#include "BoundControlTestSupport.h"
#include "OrtanisCheckBox.h"
#include "OrtanisDateTimePicker.h"
#include "OrtanisEdit.h"
#include "OrtanisListBox.h"
#include "OrtanisMemo.h"
#include "OrtanisRadioGroup.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <functional>
#include <memory>

using namespace archivetest;

namespace {

// One kind of control: how it is made and bound, what it shows as text, and how to put
// something else on screen.
struct ControlKind {
    const char* name;
    // What shown returns when the control displays no row: "-1" is no selection, "0" an unchecked
    // box.
    const char* empty;
    // The control comes with its field name set but no data source, which the test supplies.
    std::function<std::unique_ptr<TOrtanisBoundControl>()> make;
    std::function<std::string(TOrtanisBoundControl&)> shown;
    // Puts up a value that differs from both the stored field and the empty state, so a control
    // that left its screen alone can be told from one that redrew or cleared it.
    std::function<void(TOrtanisBoundControl&)> scribble;
};

std::vector<ControlKind> Kinds()
{
    return {
        {"edit", "", [] { auto c = std::make_unique<TOrtanisEdit>(nullptr); c->SetFieldName("Nome"); return c; },
         [](TOrtanisBoundControl& c) { return static_cast<TOrtanisEdit&>(c).Text().toStdString(); },
         [](TOrtanisBoundControl& c) { static_cast<TOrtanisEdit&>(c).SetText("x"); }},
        {"memo", "", [] { auto c = std::make_unique<TOrtanisMemo>(nullptr); c->SetFieldName("Note"); return c; },
         [](TOrtanisBoundControl& c) { return static_cast<TOrtanisMemo&>(c).Text().toStdString(); },
         [](TOrtanisBoundControl& c) { static_cast<TOrtanisMemo&>(c).SetText("x"); }},
        {"check box", "0", [] { auto c = std::make_unique<TOrtanisCheckBox>(nullptr); c->SetFieldName("Flag"); return c; },
         [](TOrtanisBoundControl& c) { return std::to_string(static_cast<TOrtanisCheckBox&>(c).GetState()); },
         [](TOrtanisBoundControl& c) { static_cast<TOrtanisCheckBox&>(c).SetState(cbGrayed); }},
        {"radio group", "-1",
         [] {
             // Three items are needed: the row in the test stores index 1, and scribble selects
             // index 2.
             auto c = std::make_unique<TOrtanisRadioGroup>(nullptr);
             c->SetFieldName("Ambito");
             for (const char* item : {"Superficie", "Volume", "Potenza"}) c->AddItem(item);
             return c;
         },
         [](TOrtanisBoundControl& c) { return std::to_string(static_cast<TOrtanisRadioGroup&>(c).GetItemIndex()); },
         [](TOrtanisBoundControl& c) { static_cast<TOrtanisRadioGroup&>(c).SetItemIndex(2); }},
        {"list box", "-1",
         [] {
             auto c = std::make_unique<TOrtanisListBox>(nullptr);
             c->SetFieldName("Ambito");
             for (const char* item : {"Superficie", "Volume", "Potenza"}) c->AddItem(item);
             return c;
         },
         [](TOrtanisBoundControl& c) { return std::to_string(static_cast<TOrtanisListBox&>(c).GetItemIndex()); },
         [](TOrtanisBoundControl& c) { static_cast<TOrtanisListBox&>(c).SetItemIndex(2); }},
        // Its empty state is the current date, told apart from any stored one.
        {"date picker", "today",
         [] { auto c = std::make_unique<TOrtanisDateTimePicker>(nullptr); c->SetFieldName("idCategoria"); return c; },
         [](TOrtanisBoundControl& c) {
             // Today's date differs from run to run, so it is replaced by a fixed word that can be
             // compared with the empty field above. A stored date such as 05/03/2021 passes
             // through as text.
             const AnsiString text = static_cast<TOrtanisDateTimePicker&>(c).Text();
             return text == FormatDate(Now()) ? std::string("today") : text.toStdString();
         },
         [](TOrtanisBoundControl& c) { static_cast<TOrtanisDateTimePicker&>(c).SetDateTime(EncodeDate(2001, 1, 1)); }},
    };
}

class BoundControlTest : public BoundFixture {};

// Calls NotifyMe directly with each kind, so that the control's answer is tested apart from the
// way a notification reaches it. For the check box, the row shows "1" and the scribble "2":
// nmDataChanged must bring back "1", nmDisconnected must give "0", and nmRowAdded must leave "2".
TEST_F(BoundControlTest, EveryControlAnswersTheNotificationKindsAlike)
{
    const struct {
        int kind;
        bool shows;   // shows the field; otherwise ...
        bool empties; // ... shows the empty state, or else leaves the screen alone
    } cases[] = {
        {nmDisconnected, false, true},   {nmDestroyed, false, true},     {nmFieldsChanged, false, true},
        {nmReloadRequest, false, true},  {nmUnlink, false, true},        {nmConnected, true, false},
        {nmReloaded, true, false},       {nmDataChanged, true, false},   {nmCursorChanged, true, false},
        {nmArrayIndexChanged, true, false}, {nmCursorWillChange, false, false}, {nmRowAdded, false, false},
        {4096, false, false},
    };
    // Each value differs from the empty state of the control that shows it. The date goes into
    // idCategoria, a text field, because the picker reads and writes its date as text.
    AddPerson("Rossi", 1, 1, "05/03/2021");
    {
        // AddPerson does not fill Note, so the memo's text is written through a second query
        // before the dataset opens.
        const int handle = archive.SqlQuery("select * from Persone", "");
        archive.SqlSetTextFieldByName(handle, "Note", "nota", -1);
        archive.SqlClose(handle);
    }
    for (const ControlKind& kind : Kinds()) {
        std::unique_ptr<TOrtanisBoundControl> control = kind.make();
        control->SetOrtanisDataSource(&source);
        ASSERT_TRUE(Connect());
        persons.First();
        // Taken from the control itself after the move to the first row, so every later case is
        // compared with what ordinary binding displayed.
        const std::string field = kind.shown(*control);
        control->ShowData();
        for (const auto& c : cases) {
            kind.scribble(*control);
            const std::string scribbled = kind.shown(*control);
            clsNotifyMessage message{&persons, c.kind, 0, 0};
            // NotifyMe answers true for every kind, including those that change nothing on screen;
            // only a null message gets false.
            EXPECT_TRUE(control->NotifyMe(&message));
            // Binds again in case the notification made the control give up its source, so that
            // the next case starts from the same state. The screen is read after this line, so
            // setting the source must not redraw the field over an empty state.
            control->SetOrtanisDataSource(&source);
            const std::string expected = c.shows ? field : c.empties ? kind.empty : scribbled;
            EXPECT_EQ(kind.shown(*control), expected) << kind.name << " kind " << c.kind;
        }
        EXPECT_FALSE(control->NotifyMe(nullptr));
        // A real disconnection, which has to reach the control through the data source. It also
        // closes the dataset, so the next kind of control is bound before the connection opens
        // again.
        persons.SetConnected(false);
        EXPECT_EQ(kind.shown(*control), kind.empty) << kind.name << " when disconnected";
    }
}

TEST_F(BoundControlTest, ADestroyedControlLeavesItsDataSource)
{
    AddPerson("Rossi");
    AddPerson("Bianchi");
    ASSERT_TRUE(Connect());
    auto edit = std::make_unique<TOrtanisEdit>(nullptr);
    edit->SetFieldName("Nome");
    edit->SetOrtanisDataSource(&source);
    // Shows that the control was registered, so the count of 0 below is the effect of its
    // destruction.
    EXPECT_TRUE(source.Notifier()->HasClient(edit.get()));
    edit.reset();
    EXPECT_EQ(source.Notifier()->ClientCount(), 0);
    persons.Next(); // reaches nothing that is gone (the sanitizer would say)
}

TEST_F(BoundControlTest, ADestroyedDataSourceIsForgotten)
{
    // Declared outside the inner block so that it outlives the source it is bound to.
    TOrtanisEdit edit{nullptr};
    {
        TOrtanisDataSource passing{nullptr};
        passing.SetOrtanisDataSet(&persons);
        edit.SetOrtanisDataSource(&passing);
    }
    EXPECT_EQ(edit.GetOrtanisDataSource(), nullptr);
    // Both traces of the source must go: the pointer the control returns and the link its notifier
    // holds.
    EXPECT_EQ(edit.Notifier()->LinkedCount(), 0);
    // Drawing with no source left must be harmless, as nothing stops a caller from asking for it.
    edit.ShowData();
}

TEST_F(BoundControlTest, CheckBoxStatesMapBothWays)
{
    TOrtanisCheckBox box{nullptr};
    box.SetFieldName("Flag");
    box.SetOrtanisDataSource(&source);
    Place(box);
    auto* widget = static_cast<QCheckBox*>(box.Widget());
    const struct {
        // The value 7 lies outside the three states and shows as unchecked.
        int stored;
        Qt::CheckState shown;
    } cases[] = {{0, Qt::Unchecked}, {1, Qt::Checked}, {2, Qt::PartiallyChecked}, {7, Qt::Unchecked}};
    // One row per case in the same order; the query sorts by idPersona, so the row number is also
    // the index into cases.
    for (const auto& c : cases) AddPerson("p", c.stored);
    ASSERT_TRUE(Connect());
    for (int row = 0; row < 4; ++row) {
        persons.SetCurrentRow(row);
        EXPECT_EQ(widget->checkState(), cases[row].shown) << cases[row].stored;
    }
    // A visit writes nothing, so the odd value stays.
    FocusIn(widget);
    FocusOut();
    // Row 3 is still current after the loop and shows unchecked, so a write on leaving would have
    // turned its 7 into 0.
    EXPECT_EQ(persons.GetIntFieldByName("Flag", 3, -1), 7);

    // The space bar toggles checked and unchecked; greyed comes back from code as 2.
    const struct {
        int row;
        std::function<void()> change;
        int written;
    } writes[] = {
        {0, [&] { QTest::keyClick(widget, Qt::Key_Space); }, 1},
        {1, [&] { QTest::keyClick(widget, Qt::Key_Space); }, 0},
        {2, [&] { QTest::keyClick(widget, Qt::Key_Space); }, 1},
        {3, [&] { box.SetState(cbGrayed); }, 2},
    };
    // Each row starts from the value stored above: row 2 goes from greyed to 1, row 3 from 7 to 2.
    // The row is chosen before the focus arrives, and the field is read only after it has left, so
    // the change must be written by then.
    for (const auto& w : writes) {
        persons.SetCurrentRow(w.row);
        FocusIn(widget);
        w.change();
        FocusOut();
        EXPECT_EQ(persons.GetIntFieldByName("Flag", w.row, -1), w.written) << w.row;
    }
}

// With no row to write to, the box must create one: the space bar turns the empty state into
// checked, and the new row 0 has to hold 1.
TEST_F(BoundControlTest, ACheckBoxChangedOnAnEmptyTableAppendsTheRow)
{
    TOrtanisCheckBox box{nullptr};
    box.SetFieldName("Flag");
    box.SetOrtanisDataSource(&source);
    Place(box);
    ASSERT_TRUE(Connect());
    FocusIn(box.Widget());
    QTest::keyClick(box.Widget(), Qt::Key_Space);
    FocusOut();
    ASSERT_EQ(persons.GetRowCount(), 1);
    EXPECT_EQ(persons.GetIntFieldByName("Flag", 0, -1), 1);
    // The tick must survive the append; a redraw from the new row before the write would have
    // cleared it.
    EXPECT_EQ(box.GetState(), cbChecked);
}

// Unlike the check box, the memo drops what was typed when there is no row, and a row added later
// must not inherit that text.
TEST_F(BoundControlTest, TheMemoNeverAppendsARowAndStoresLinesEndingInCrLf)
{
    TOrtanisMemo memo{nullptr};
    memo.SetFieldName("Note");
    memo.SetOrtanisDataSource(&source);
    Place(memo);
    ASSERT_TRUE(Connect());
    auto* editor = static_cast<QPlainTextEdit*>(memo.Widget());
    FocusIn(editor);
    QTest::keyClicks(editor, "persa");
    FocusOut();
    EXPECT_EQ(persons.GetRowCount(), 0);

    AddPerson("Rossi");
    // The row was added through a separate query, so the open dataset has to reload before First
    // can reach it.
    persons.Reload(true);
    persons.First();
    EXPECT_TRUE(memo.Text().isEmpty());
    FocusIn(editor);
    QTest::keyClicks(editor, "prima");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "seconda");
    FocusOut();
    // The editor separates lines with a single line feed, so the carriage return is added on the
    // way to the field.
    EXPECT_EQ(Text("Note", 0), "prima\r\nseconda");
    // Makes the memo read its field again; the stored pair must come back as one line break, not
    // two.
    persons.Refresh(nmDataChanged);
    EXPECT_EQ(editor->toPlainText().toStdString(), "prima\nseconda");
}

TEST_F(BoundControlTest, TheRadioGroupAppendsARowAndKeepsItsIndexWithinTheItems)
{
    TOrtanisRadioGroup group{nullptr};
    group.SetFieldName("Ambito");
    for (const char* item : {"Superficie", "Volume", "Potenza"}) group.AddItem(item);
    group.SetOrtanisDataSource(&source);
    Place(group);
    ASSERT_TRUE(Connect());
    // Child widgets are listed in the order they were added, so position 1 is the button for
    // "Volume", whose index 1 is the value expected in the field.
    QWidget* second = group.Widget()->findChildren<QAbstractButton*>().at(1);
    FocusIn(second);
    QTest::keyClick(second, Qt::Key_Space);
    FocusOut();
    ASSERT_EQ(persons.GetRowCount(), 1);
    EXPECT_EQ(persons.GetIntFieldByName("Ambito", 0, -1), 1);
    EXPECT_EQ(group.GetItemIndex(), 1);

    // An index past the end is drawn as the last item, so 9 shows 2, while anything below zero
    // shows no selection, so -5 shows -1.
    const struct {
        int stored;
        int shown;
    } cases[] = {{-1, -1}, {0, 0}, {2, 2}, {9, 2}, {-5, -1}};
    for (const auto& c : cases) {
        // Changing the field from code is enough to redraw the group; no ShowData call is needed.
        persons.SetIntFieldByName("Ambito", c.stored, 0, -1);
        EXPECT_EQ(group.GetItemIndex(), c.shown) << c.stored;
    }
    // A visit writes nothing back, out-of-range values included.
    FocusIn(second);
    FocusOut();
    // The last case left -5 in the field and -1 on screen, so a write on leaving would show up as
    // -1.
    EXPECT_EQ(persons.GetIntFieldByName("Ambito", 0, -1), -5);
}

TEST_F(BoundControlTest, TheListBoxShowsNoSelectionPastTheEndAndAppendsARowWhenLeft)
{
    TOrtanisListBox list{nullptr};
    list.SetFieldName("Ambito");
    for (const char* item : {"Superficie", "Volume", "Potenza"}) list.AddItem(item);
    list.SetOrtanisDataSource(&source);
    Place(list);
    AddPerson("Rossi", 0, 2);
    ASSERT_TRUE(Connect());
    persons.First();
    EXPECT_EQ(list.GetItemIndex(), 2);
    // The list box does not clamp as the radio group does: 9 and -5 both clear the selection.
    for (const int stored : {9, -5}) {
        persons.SetIntFieldByName("Ambito", stored, 0, -1);
        EXPECT_EQ(list.GetItemIndex(), -1) << stored;
    }
    // There is a single row, so one step moves past the end.
    persons.Next();
    ASSERT_TRUE(persons.Eof());
    // Gives row 0 a valid index, so a list that fell back to that row while past the end would
    // show 1 instead of no selection.
    persons.SetIntFieldByName("Ambito", 1, 0, -1);
    list.ShowData();
    EXPECT_EQ(list.GetItemIndex(), -1);

    // A change made past the end lands in a new row, the selection kept; a bare visit writes nothing.
    auto* widget = static_cast<QListWidget*>(list.Widget());
    FocusIn(widget);
    QTest::keyClick(widget, Qt::Key_Down);
    FocusOut();
    ASSERT_EQ(persons.GetRowCount(), 2);
    // Where the Down key lands from no selection is left to the widget, so the field is compared
    // with the list's own index, and the next check rules out -1.
    EXPECT_EQ(persons.GetIntFieldByName("Ambito", 1, -1), list.GetItemIndex());
    EXPECT_GE(list.GetItemIndex(), 0);
    // 7 matches no item, so the list shows no selection, and a write during the visit would
    // replace it with -1.
    persons.SetIntFieldByName("Ambito", 7, 1, -1);
    FocusIn(widget);
    FocusOut();
    EXPECT_EQ(persons.GetIntFieldByName("Ambito", 1, -1), 7);
}

TEST_F(BoundControlTest, TheDatePickerWritesOnlyAPickedDateAsDayMonthYear)
{
    TOrtanisDateTimePicker picker{nullptr};
    picker.SetFieldName("Note");
    picker.SetOrtanisDataSource(&source);
    Place(picker);
    auto* editor = static_cast<QDateTimeEdit*>(picker.Widget());

    // With no row nothing is written and no row appended.
    ASSERT_TRUE(Connect());
    FocusIn(editor);
    QTest::keyClick(editor, Qt::Key_Up);
    FocusOut();
    EXPECT_EQ(persons.GetRowCount(), 0);

    AddPerson("vuota");
    AddPerson("datata");
    AddPerson("illeggibile");
    persons.Reload(true);
    // Row 0 keeps an empty Note, row 1 gets a readable date and row 2 text that is no date.
    persons.SetTextFieldByName("Note", "05/03/2021", 1, -1);
    persons.SetTextFieldByName("Note", "nota", 2, -1);

    // An empty date shows today, and a visit does not write today into the row.
    persons.SetCurrentRow(0);
    EXPECT_EQ(picker.Text(), FormatDate(Now()));
    FocusIn(editor);
    FocusOut();
    EXPECT_EQ(Text("Note", 0), "");

    persons.SetCurrentRow(1);
    // This must come before the move to row 2, which expects the date shown here to stay.
    EXPECT_EQ(picker.Text().toStdString(), "05/03/2021");
    persons.SetCurrentRow(2);
    EXPECT_EQ(picker.Text().toStdString(), "05/03/2021") << "an unreadable date keeps the shown one";

    // A picked date is written as its day alone, whatever the time of day shown.
    persons.SetCurrentRow(1);
    // The day and the fraction of a day add up to 5 March 2021 at 13:30, giving the picker a time
    // that must not reach the field.
    picker.SetDateTime(EncodeDate(2021, 3, 5) + EncodeTime(13, 30, 0, 0));
    FocusIn(editor);
    // The arrow key steps the current section, so the day has to be selected for 05 to become 06.
    editor->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(editor, Qt::Key_Up);
    FocusOut();
    EXPECT_EQ(Text("Note", 1), "06/03/2021");
    // Puts another date on screen from code; ShowData must bring back 06/03/2021, which proves
    // that the field still holds the picked date.
    picker.SetDateTime(0);
    picker.ShowData();
    EXPECT_EQ(picker.Text().toStdString(), "06/03/2021");
}

} // namespace
