// The data tree view over a self-referencing groups table, restricted by its dataset's filter.
#include "BoundControlTestSupport.h"
#include "OrtanisTreeView.h"

#include <QTreeWidget>

#include <tuple>

using namespace archivetest;

namespace {

// Fixture with two linked datasets: condos is the master, groups holds the rows of its current
// condominium, and the tree builds its nodes from groups through groupSource. SetUp leaves groups
// unconnected, so a test decides when the first build happens. Rows go in directly through the
// archive, and the tests then read the nodes, their paths and the cursor.
class TreeViewTest : public BoundFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since everything below works on its archive.
        BoundFixture::SetUp();
        ASSERT_TRUE(archive.CreateTable(Table("Gruppi", "idGruppo,idCondominio,Nome,idBase,Ordine", "LLTLL", -1)));
        // key, condominium, name, parent, order
        for (const auto& [key, condominio, name, base, order] :
             {std::tuple{1, 1, "A", 0, 1}, {2, 1, "B", 1, 1}, {3, 1, "C", 2, 1}, {4, 1, "D", 0, 2},
              {5, 1, "Orfano", 99, 1}, {6, 1, "Figlio", 5, 1}, {7, 2, "Altro", 0, 1}, {0, 1, "Zero", 0, 1},
              // a repeated key whose link closes a loop: R -> S -> R ...
              {10, 1, "R", 0, 3}, {11, 1, "S", 10, 1}, {10, 1, "R bis", 11, 1}})
            AddGroup(key, condominio, name, base, order);
        // The groups are a detail of the condominiums, as on the main window: the tree shows
        // those of the current condominium.
        ASSERT_TRUE(archive.CreateTable(Table("Condomini", "idCondominio,Nome", "LT", 0)));
        // Only the name is written; the tests count on the first row having idCondominio 1 and the
        // second 2, the values used in the groups.
        for (const char* name : {"Uno", "Due"}) {
            const int handle = archive.SqlQuery("select * from Condomini", "");
            ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
            archive.SqlSetTextFieldByName(handle, "Nome", name, -1);
            archive.SqlClose(handle);
        }
        condos.SetOrtanisArchive(&archive);
        condos.SetSql("select * from Condomini order by idCondominio");
        condos.SetConnected(true);
        ASSERT_TRUE(condos.GetConnected());
        // Puts the master on condominium 1, so that is the one whose groups are shown when a test
        // connects.
        condos.First();
        groups.SetOrtanisArchive(&archive);
        groups.SetSql("select * from Gruppi order by Ordine,Nome");
        groups.SetMasterSource(&condos);
        groups.SetMasterFields("idCondominio");
        groupSource.SetOrtanisDataSet(&groups);
        tree.SetTableName("Gruppi");
        tree.SetKeyField("idGruppo");
        tree.SetNameField("Nome");
        tree.SetLinkField("idBase");
        tree.SetOrderBy("Ordine,Nome");
        tree.SetOrtanisDataSource(&groupSource);
        Place(tree);
    }

    // A base of 0 makes a top-level group; another value names the parent's key. Nothing checks
    // that the parent exists or that the key is new, which the orphan and the loop rely on. A
    // connected tree shows the row only after the dataset reports a change.
    void AddGroup(int key, int condominio, const char* name, int base, int order)
    {
        const int handle = archive.SqlQuery("select * from Gruppi", "");
        ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
        archive.SqlSetIntFieldByName(handle, "idGruppo", key, -1);
        archive.SqlSetIntFieldByName(handle, "idCondominio", condominio, -1);
        archive.SqlSetTextFieldByName(handle, "Nome", name, -1);
        archive.SqlSetIntFieldByName(handle, "idBase", base, -1);
        archive.SqlSetIntFieldByName(handle, "Ordine", order, -1);
        archive.SqlClose(handle);
    }

    // Every node's path, in the tree's order.
    std::vector<std::string> Paths() const
    {
        // A parent comes before its children and siblings keep their order, so comparing the list
        // checks nesting and sorting at once.
        std::vector<std::string> paths;
        // Held in a std::function captured by reference, so that the lambda can call itself.
        std::function<void(TTreeNode*)> walk = [&](TTreeNode* node) {
            paths.push_back(TOrtanisTreeView::GetPath(node).toStdString());
            for (int index = 0; index < node->Count(); ++index) walk(node->Item(index));
        };
        for (int index = 0; index < tree.TopCount(); ++index) walk(tree.Top(index));
        return paths;
    }

    // The row argument -3 reads from the dataset's current row, so this follows the cursor and not
    // the tree's selection.
    int CurrentKey() { return groups.GetIntFieldByName("idGruppo", -3, -1); }
    QTreeWidget* Widget() const { return static_cast<QTreeWidget*>(tree.Widget()); }

    // Edits the selected node's text in place as a user does: select all, type, Enter.
    void Rename(const char* text)
    {
        FocusIn(Widget());
        Widget()->editItem(tree.Selected());
        // Lets Qt open the editor and give it the focus, which is how the next line finds it.
        QApplication::processEvents();
        QWidget* editor = QApplication::focusWidget();
        // If the tree still has the focus, no editor opened and the keys would go to the tree
        // itself.
        ASSERT_NE(editor, Widget());
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Needed for the empty name: keyClicks sends nothing for an empty text, so without this
        // the old name would stay and Enter would confirm it.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    // The tree is declared last and so destroyed first, before the source and the datasets it
    // uses.
    TOrtanisDataSet condos{nullptr};
    TOrtanisDataSet groups{nullptr};
    TOrtanisDataSource groupSource{nullptr};
    TOrtanisTreeView tree{nullptr};
};

// Checks which rows get a node. Of condominium 1, Orfano has no parent row 99 and takes its child
// Figlio with it, and Zero is left out for its key 0. R bis repeats key 10, already used by R, so
// the loop R, S, R ends at S.
TEST_F(TreeViewTest, ShowsTheLinkedRowsOfTheFilterOnceEachAndNoneWhoseParentIsMissing)
{
    EXPECT_EQ(tree.TopCount(), 0);
    groups.SetConnected(true);
    // Siblings follow Ordine, then Nome: A, D and R have orders 1, 2 and 3.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"A", "A/B", "A/B/C", "D", "R", "R/S"}));
    EXPECT_EQ(tree.FindNode(0), nullptr);
    EXPECT_EQ(TOrtanisTreeView::GetTreeData(tree.FindNode(11))->Key, 11);
    EXPECT_EQ(TOrtanisTreeView::GetTreeData(tree.FindNode(11))->First, 0);
    EXPECT_TRUE(Widget()->isExpanded(Widget()->indexFromItem(tree.FindNode(2))));

    // Every data change rebuilds the whole tree.
    AddGroup(12, 1, "E", 4, 1);
    // The row was added behind the dataset, so the change has to be announced before the tree can
    // show it.
    groups.Refresh(nmDataChanged);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"A", "A/B", "A/B/C", "D", "D/E", "R", "R/S"}));

    // The master moves on: the detail reloads and the tree shows the other condominium's groups.
    condos.Next();
    // Group 7 is the only one of condominium 2, and no node of the first condominium may remain.
    EXPECT_EQ(Paths(), std::vector<std::string>{"Altro"});
}

TEST_F(TreeViewTest, SelectionAndTheCursorFollowEachOther)
{
    groups.SetConnected(true);
    FocusIn(Widget());
    // Home selects the first node, A, and Down goes to its child B, since the branches are
    // expanded; its key is 2.
    QTest::keyClick(Widget(), Qt::Key_Home);
    QTest::keyClick(Widget(), Qt::Key_Down);
    ASSERT_EQ(tree.Selected(), tree.FindNode(2));
    EXPECT_EQ(CurrentKey(), 2);

    // Now the dataset moves first and the tree has to select the matching node.
    groups.FindRowByIntName("idGruppo", 11, dsFindFirst);
    EXPECT_EQ(tree.Selected(), tree.FindNode(11));
    EXPECT_EQ(CurrentKey(), 11);
    // A row that has no node selects none.
    groups.FindRowByIntName("idGruppo", 5, dsFindFirst);
    EXPECT_EQ(tree.Selected(), nullptr);
    // Clearing the selection must not move the cursor away from the row just found.
    EXPECT_EQ(CurrentKey(), 5);
}

TEST_F(TreeViewTest, RenamingWritesTheNameUnlessTheTextIsEmpty)
{
    groups.SetConnected(true);
    // Moving the cursor is what selects the node that Rename edits.
    groups.FindRowByIntName("idGruppo", 2, dsFindFirst);
    ASSERT_EQ(tree.Selected(), tree.FindNode(2));
    Rename("Scala B");
    EXPECT_EQ(tree.FindNode(2)->Text().toStdString(), "Scala B");
    // The new name must reach the field of the current row and not just the node's text.
    EXPECT_EQ(S(groups.GetTextFieldByName("Nome", -3, -1)), "Scala B");

    // An empty text is refused: the node gets its previous name back and the field is not written.
    Rename("");
    EXPECT_EQ(tree.FindNode(2)->Text().toStdString(), "Scala B");
    EXPECT_EQ(S(groups.GetTextFieldByName("Nome", -3, -1)), "Scala B");
}

// Nodes can be found by key or by path. A path is matched part by part with exact case, so "a/B"
// finds nothing; when creation is asked for, the missing parts are added.
TEST_F(TreeViewTest, PathsAreFoundAndCreatedPartByPart)
{
    groups.SetConnected(true);
    EXPECT_EQ(tree.FindNode("A/B/C", false, 0), tree.FindNode(3));
    EXPECT_EQ(tree.FindNode("A/X/Y", false, 0), nullptr);
    EXPECT_EQ(tree.FindNode("a/B", false, 0), nullptr);

    // A exists and is reused; X and Y are created, and the node returned carries image 4.
    TTreeNode* made = tree.FindNode("A/X/Y", true, 4);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(TOrtanisTreeView::GetPath(made).toStdString(), "A/X/Y");
    EXPECT_EQ(made->ImageIndex, 4);
    // A node made from a path has no data attached, hence no key, so code that reads its key must
    // check for null first.
    EXPECT_EQ(TOrtanisTreeView::GetTreeData(made), nullptr);
    // A node without a key moves no cursor.
    groups.FindRowByIntName("idGruppo", 3, dsFindFirst);
    // There is no key to look for, so the dataset stays on row 3.
    tree.SetSelected(made);
    EXPECT_EQ(CurrentKey(), 3);

    auto data = std::make_unique<clsTreeData>();
    data->Key = 77;
    TTreeNode* added = tree.AddChild("Q/W\\Z", std::move(data), 2);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(TOrtanisTreeView::GetPath(added).toStdString(), "Q/W/Z");
    EXPECT_EQ(tree.FindNode(77), added);
    // A name with a single part becomes a top-level node, and null data is accepted.
    EXPECT_EQ(tree.AddChild("Solo", nullptr, 1)->Parent(), nullptr);
}

// The tree is filled first, so each count of 0 also shows that ShowData removes the old nodes when
// it cannot build new ones.
TEST_F(TreeViewTest, WithoutAConnectedArchiveNothingIsBuilt)
{
    groups.SetConnected(true);
    tree.SetOrtanisDataSource(nullptr);
    tree.ShowData();
    EXPECT_EQ(tree.TopCount(), 0);
    tree.SetOrtanisDataSource(&groupSource);
    // The source is attached again here, so the closed archive alone is what keeps the tree empty.
    archive.SetConnected(false);
    tree.ShowData();
    EXPECT_EQ(tree.TopCount(), 0);
}

} // namespace
