// The dataset tree view driven through its widget: nodes clicked, dragged and dropped, the
// pop-up menu's moves, and the questions it asks answered as a user would.
#include "ClassDataSetSupport.h"
#include "ModalBoxes.h"
#include "QuilTreeView.h"

#include <QDropEvent>
#include <QInputDialog>
#include <QMimeData>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <memory>
#include <optional>

using namespace classdataset;

namespace {

// Answers the coming input questions in order: a text is confirmed, nullopt cancels.
void AnswerInputs(std::vector<std::optional<QString>> answers)
{
    // The caller goes on to open the dialogs after this function has returned, so the queue is
    // shared with the timer's callback, which keeps it alive. It must start with at least one
    // answer, because the callback reads the front without checking.
    auto queue = std::make_shared<std::deque<std::optional<QString>>>(answers.begin(), answers.end());
    auto* timer = new QTimer;
    // A modal dialog blocks its caller but runs its own event loop, in which this timer keeps
    // ticking. The answers must therefore be arranged before the call that asks.
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, queue] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        // Ticks without a visible input dialog use up no answer, so the timer can wait between two
        // questions.
        if (!dialog || !dialog->isVisible()) return;
        const std::optional<QString> answer = queue->front();
        queue->pop_front();
        // The timer is stopped as the last answer is taken and before the dialog closes, so it
        // cannot answer a later question. With more answers than questions it would go on waiting.
        if (queue->empty()) {
            timer->stop();
            timer->deleteLater();
        }
        if (!answer) return dialog->reject();
        dialog->setTextValue(*answer);
        dialog->accept();
    });
    timer->start();
}

// The fixture fills the tree with three plain records and a linked one, and lets the tests act on
// the widget with clicks, drags and menu tags. They then compare two sides, the nodes shown and
// the fields stored, since a move has to change both.
class QuilTreeViewTest : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        records.AddField("Icona", ftInteger);
        for (const char* name : {"Scala A", "Scala B", "Scala C"}) AddRecord(records, name);
        // The first three records have keys 1 to 3 and this one has 4. Its link to 5 names a
        // parent that does not exist yet.
        AddRecord(records, "Interno", 5);
        tree.ListField = "Nome";
        tree.KeyField = "id";
        tree.LinkField = "Padre";
        tree.OrderField = "Ordine";
        tree.CaptionForCreateItem = "Nuova voce";
        tree.CaptionForCreateSubItem = "Nuova sottovoce";
        tree.CaptionForChangeItem = "Rinomina";
        tree.CaptionForPromoteItem = "Promuovi";
        tree.CaptionForMoveUp = "Su";
        tree.CaptionForMoveDown = "Giù";
        tree.CaptionForDeleteItem = "Elimina";
        tree.AskItemName = "Nome della voce";
        tree.AskDeleteItem = "Elimino la voce?";
        tree.AllowInternalEditing = true;
        tree.SetDataSourceMaster(&source);
        Place(tree.Widget());
        // The reload comes last because it reads the field names and builds the menu from the
        // captions set above.
        tree.Reload();
    }

    QTreeWidget* Widget() const { return static_cast<QTreeWidget*>(tree.Widget()); }

    TTreeNode* Find(const char* text) const
    {
        // The search covers all levels but finds just the nodes the tree already holds, and gives
        // the first of several with the same text. The cast relies on the items being TTreeNode
        // objects.
        const auto found = Widget()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : static_cast<TTreeNode*>(found.front());
    }

    void Click(TTreeNode* node)
    {
        ASSERT_TRUE(node);
        // The click goes to a screen position, so the node must be in view first. Scrolling to it
        // also expands collapsed parents.
        Widget()->scrollToItem(node);
        QTest::mouseClick(Widget()->viewport(), Qt::LeftButton, {}, Widget()->visualItemRect(node).center());
    }

    // What the tree puts on a drag of its selected node.
    std::unique_ptr<QMimeData> OwnDrag() const
    {
        // The model hands over a newly created object that the caller owns, and the unique_ptr
        // frees it after the drop.
        return std::unique_ptr<QMimeData>(Widget()->model()->mimeData(Widget()->selectionModel()->selectedIndexes()));
    }

    // The drag enters, moves over the target and drops there; whether the drop was taken.
    bool Drop(TTreeNode* target, const QMimeData& data)
    {
        // The target must be visible, since its rectangle gives the position of all three events.
        const QPoint at = Widget()->visualItemRect(target).center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        // The events keep a pointer to the data without owning it, so the data has to outlive this
        // call. They go to the viewport, where Qt delivers the drag events of an item view.
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Widget()->viewport(), &enter);
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Widget()->viewport(), &move);
        QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Widget()->viewport(), &drop);
        return move.isAccepted() && drop.isAccepted();
    }

    bool DragOnto(const char* dragged, const char* target)
    {
        Click(Find(dragged));
        // The click has selected the dragged node, and the drag data is made from that selection.
        // The temporary lives until the whole statement ends, so it is still there while Drop
        // runs.
        return Drop(Find(target), *OwnDrag());
    }

    void Menu(int tag)
    {
        // Items are found by tag and not by position, so the separators, tagged -1, do not matter.
        // The return straight after the click keeps FAIL for a tag that no item has.
        for (int i = 0; i < tree.PopupMenu()->Count(); ++i)
            if (tree.PopupMenu()->Items(i)->Tag() == tag) return tree.PopupMenu()->Items(i)->Click();
        FAIL() << "no menu item " << tag;
    }

    // The field of the record named name.
    TField* Of(const char* name, const char* field)
    {
        // Locate moves the dataset's cursor, and the returned field reads whichever record is
        // current. Its value has to be taken before the next call for another record.
        EXPECT_TRUE(records.Locate("Nome", name, 0)) << name;
        return records.FieldByName(field);
    }

    static std::vector<std::string> Children(const TTreeNode* node)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < node->Count(); ++i) texts.push_back(S(node->Item(i)->Text()));
        return texts;
    }

    TQuilTreeView tree{nullptr};
};

TEST_F(QuilTreeViewTest, ReloadNeedsItsFieldsAndBuildsTheMenuOnce)
{
    TQuilTreeView bare(nullptr);
    bare.ListField = "Nome";
    bare.KeyField = "id";
    bare.SetDataSourceMaster(&source);
    Place(bare.Widget());
    // LinkField and OrderField are still unset here, so the reload stops without adding nodes or
    // making a menu.
    bare.Reload();
    EXPECT_EQ(bare.TopCount(), 0);
    EXPECT_EQ(bare.PopupMenu(), nullptr);

    // The linked record counts among the four top nodes because HideLinked is off until it is set
    // below.
    EXPECT_EQ(tree.TopCount(), 4);
    std::vector<std::pair<std::string, intptr_t>> menu;
    for (int i = 0; i < tree.PopupMenu()->Count(); ++i)
        menu.emplace_back(S(tree.PopupMenu()->Items(i)->Caption()), tree.PopupMenu()->Items(i)->Tag());
    const std::vector<std::pair<std::string, intptr_t>> expected = {
        {"Nuova voce", 0}, {"Nuova sottovoce", 1}, {"Rinomina", 2}, {"Promuovi", 3}, {"-", -1},
        {"Su", 4},         {"Giù", 5},             {"-", -1},       {"Elimina", 6}};
    EXPECT_EQ(menu, expected);
    tree.HideLinked = true;
    tree.Reload();
    EXPECT_EQ(tree.TopCount(), 3) << "the record linked to 5 is not at the top level";
    // Nine entries after a second reload, seven commands and two separators, show that the menu
    // was not filled again.
    EXPECT_EQ(tree.PopupMenu()->Count(), 9);
}

TEST_F(QuilTreeViewTest, DropMakesTheDraggedNodeTheLastChildOfTheTarget)
{
    ASSERT_TRUE(DragOnto("Scala B", "Scala A"));
    ASSERT_TRUE(DragOnto("Scala C", "Scala A"));
    EXPECT_EQ(Children(Find("Scala A")), (std::vector<std::string>{"Scala B", "Scala C"}));
    // Two of the four top nodes have moved, which leaves "Scala A" and "Interno".
    EXPECT_EQ(tree.TopCount(), 2);
    // Key 3 is "Scala C", so the node dropped last stays selected.
    EXPECT_EQ(tree.SelectedKey(), 3);
    EXPECT_EQ(records.State(), dsBrowse) << "the link is posted";
    EXPECT_EQ(Of("Scala B", "Padre")->AsInteger(), 1);
    EXPECT_EQ(Of("Scala C", "Padre")->AsInteger(), 1);

    // Onto itself, onto its own branch, or from elsewhere: nothing changes.
    Click(Find("Scala A"));
    Drop(Find("Scala A"), *OwnDrag());
    // "Scala B" is now a child of the dragged node, and taking this drop would make a node its own
    // ancestor.
    Drop(Find("Scala B"), *OwnDrag());
    QMimeData foreign;
    // The text names an existing node, yet a drag is recognised by where it comes from and not by
    // its text.
    foreign.setText("Scala A");
    EXPECT_FALSE(Drop(Find("Interno"), foreign));
    EXPECT_EQ(Find("Scala A")->Parent(), nullptr);
    EXPECT_EQ(Of("Scala A", "Padre")->AsInteger(), 0);
    EXPECT_EQ(Find("Scala B")->Parent(), Find("Scala A"));
}

TEST_F(QuilTreeViewTest, DropAsksFirstWhenTold)
{
    // The question is asked once this text is set. SetUp leaves it out, so drops in the other
    // tests go through without a box.
    tree.AskForMoveItem = "Sposto la voce?";
    // Arranged before the drag because the message box holds up the drop until a button is
    // pressed.
    PressWhenShown(QMessageBox::No);
    DragOnto("Scala B", "Scala A");
    EXPECT_EQ(Find("Scala B")->Parent(), nullptr);
    EXPECT_EQ(Of("Scala B", "Padre")->AsInteger(), 0);
    PressWhenShown(QMessageBox::Yes);
    DragOnto("Scala B", "Scala A");
    EXPECT_EQ(Find("Scala B")->Parent(), Find("Scala A"));
    EXPECT_EQ(Of("Scala B", "Padre")->AsInteger(), 1);
}

TEST_F(QuilTreeViewTest, MenuMovesRenumberTheSiblings)
{
    Click(Find("Scala A"));
    for (const char* name : {"Uno", "Due", "Tre"}) {
        // New items go under the selected node. The selection stays on "Scala A", so all three get
        // its key, 1, as their parent.
        ASSERT_TRUE(tree.NewItem(name, 0, false));
        EXPECT_EQ(Of(name, "Padre")->AsInteger(), 1);
    }
    TTreeNode* parent = Find("Scala A");
    const auto order = [this](const char* a, const char* b, const char* c) {
        // A braced list is evaluated from left to right, so each number is read before the next
        // call moves the cursor to another record.
        return std::vector<int>{Of(a, "Ordine")->AsInteger(), Of(b, "Ordine")->AsInteger(), Of(c, "Ordine")->AsInteger()};
    };
    // The cases build on one another: each starts from the order the one before has left. Moving
    // "Uno" down gives Due, Uno, Tre, and moving "Tre" up from there gives Due, Tre, Uno.
    struct Case {
        const char* node;
        int tag;
        std::vector<std::string> children;
    } cases[] = {
        {"Uno", 4, {"Uno", "Due", "Tre"}}, // the first moved up stays first
        {"Uno", 5, {"Due", "Uno", "Tre"}},
        {"Tre", 5, {"Due", "Uno", "Tre"}}, // the last moved down stays last
        {"Tre", 4, {"Due", "Tre", "Uno"}},
        {"Due", 5, {"Tre", "Due", "Uno"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " " + std::to_string(c.tag));
        Click(Find(c.node));
        Menu(c.tag);
        EXPECT_EQ(Children(parent), c.children);
        EXPECT_EQ(S(tree.Selected()->Text()), c.node);
        // The names are taken in their new order, so the numbers must run 1, 2, 3 from the top,
        // even after a move that changed nothing.
        EXPECT_EQ(order(c.children[0].c_str(), c.children[1].c_str(), c.children[2].c_str()), (std::vector<int>{1, 2, 3}));
    }
    // A top-level node does not move and numbers nothing.
    Click(Find("Scala B"));
    Menu(5);
    EXPECT_EQ(tree.Top(1), Find("Scala B"));
    EXPECT_EQ(Of("Scala B", "Ordine")->AsInteger(), 0);
}

TEST_F(QuilTreeViewTest, CreatesRenamesPromotesAndDeletesThroughTheQuestions)
{
    records.First();
    records.Edit();
    records.FieldByName("Icona")->SetAsInteger(3);
    records.Post();
    tree.IconField = "Icona";
    // The icon field was named after the first load, so the nodes are built again to pick up the
    // image index.
    tree.Reload();
    EXPECT_EQ(Find("Scala A")->ImageIndex, 3);

    Click(Find("Scala A"));
    // The command for a sub-item asks for another name after each one confirmed, until a question
    // is cancelled. The last entry ends that round.
    AnswerInputs({"Uno", "Due", std::nullopt});
    Menu(1);
    EXPECT_EQ(Children(Find("Scala A")), (std::vector<std::string>{"Uno", "Due"}));
    EXPECT_EQ(Of("Due", "Padre")->AsInteger(), 1);

    Click(Find("Scala A"));
    AnswerInputs({"Scala Z"});
    Menu(2);
    ASSERT_TRUE(Find("Scala Z"));
    EXPECT_EQ(Find("Scala Z")->ImageIndex, 0) << "renaming resets the image index";
    EXPECT_EQ(Of("Scala Z", "Icona")->AsInteger(), 0);

    Click(Find("Uno"));
    Menu(3);
    // Promoting clears the link to null, whereas the top-level records made in SetUp hold 0.
    EXPECT_TRUE(Of("Uno", "Padre")->IsNull());
    EXPECT_EQ(Find("Uno")->Parent(), nullptr);

    Click(Find("Scala C"));
    PressWhenShown(QMessageBox::Cancel);
    Menu(6);
    EXPECT_TRUE(Find("Scala C"));
    // Counted after the cancelled deletion, so the difference of one belongs to the confirmed one
    // alone.
    const int count = records.RecordCount();
    PressWhenShown(QMessageBox::Ok);
    Menu(6);
    EXPECT_FALSE(Find("Scala C"));
    EXPECT_EQ(records.RecordCount(), count - 1);
    EXPECT_FALSE(records.Locate("Nome", "Scala C", 0));
}

TEST_F(QuilTreeViewTest, SelectingAMasterNodeLoadsItsSlaveRecordsOnce)
{
    TDataSet units(nullptr);
    units.AddField("id", ftAutoInc);
    units.AddField("Nome", ftString);
    units.AddField("Padre", ftInteger);
    units.AddField("Ordine", ftInteger);
    units.Open();
    AddRecord(units, "Interno 1");
    AddRecord(units, "Interno 2");
    TDataSource unitSource(nullptr);
    unitSource.SetDataSet(&units);
    tree.SetDataSourceSlave(&unitSource);
    Click(Find("Scala B"));
    EXPECT_EQ(records.FieldByName("id")->AsInteger(), 2);
    // Neither unit was added with a link to key 2, yet both appear under the node: the slave's
    // records are loaded as its dataset holds them.
    EXPECT_EQ(Children(Find("Scala B")), (std::vector<std::string>{"Interno 1", "Interno 2"}));
    Click(Find("Scala A"));
    Click(Find("Scala B"));
    // Coming back to the node must not add the units again, which would make four children.
    EXPECT_EQ(Find("Scala B")->Count(), 2);
}

} // namespace
