#include "OrtaTree.h"
#include "RecordingCanvas.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

std::string S(const quilbase::clsString& text) { return std::string(text.c_str(), static_cast<size_t>(text.Length())); }

struct OrtaTreeTest : ::testing::Test {
    void SetUp() override
    {
        window.resize(400, 300);
        tree.Widget()->setParent(&window);
        tree.SetBounds(0, 0, 300, 250);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Root
    //   Scala A (1)        created without parent
    //     Interno 1 (11)
    //     Interno 2 (12)
    //   Scala B (2)
    void Build()
    {
        a = tree.CreateItem(nullptr, 0, "Scala A", "", {0, 1, 0});
        i1 = tree.CreateItem(a, 1, "Interno 1", "mq 80", {0, 11, 0});
        i2 = tree.CreateItem(a, 1, "Interno 2", "", {0, 12, 0});
        b = tree.CreateItem(nullptr, 2, "Scala.B", "", {0, 2, 0});
    }
    void DoubleClick(const clsTreeNode* node)
    {
        tree.PaintNow();
        const TRect& r = node->Painted;
        QTest::mouseDClick(tree.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(r.Left + 3, r.Top + 3));
    }

    QWidget window;
    TOrtaTree tree{nullptr};
    clsTreeNode *a = nullptr, *i1 = nullptr, *i2 = nullptr, *b = nullptr;
};

} // namespace

TEST_F(OrtaTreeTest, AFreshTreeShowsOneAquaBoxWithItsShortConnectorAndLimeOnceSelected)
{
    RecordingCanvas canvas;
    tree.Paint(canvas);
    const int h = canvas.TextHeight("W");
    const TRect r = tree.Root()->Painted;
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Top, 0);
    EXPECT_EQ(r.Right, canvas.TextWidth("Ortanis") + 4);
    EXPECT_EQ(r.Bottom, h);
    EXPECT_TRUE(canvas.Calls("Ellipse").empty());
    EXPECT_EQ(canvas.Calls("FillRect")[1], QString::asprintf("FillRect 0,0,%d,%d ffff00", r.Right, r.Bottom).toStdString());
    const auto texts = canvas.Calls("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("[Ortanis]"), std::string::npos);
    // The only connector reaches into the negative indent, half a tab step.
    const std::string connector = QString::asprintf("Line -15,%d-0,%d", (h + 1) / 2, (h + 1) / 2).toStdString();
    bool found = false;
    for (const std::string& line : canvas.Calls("Line")) found |= line.rfind(connector, 0) == 0;
    EXPECT_TRUE(found);

    tree.SelectRoot(false);
    RecordingCanvas selected;
    tree.Paint(selected);
    EXPECT_EQ(selected.Calls("FillRect")[1], QString::asprintf("FillRect 0,0,%d,%d 00ff00", r.Right, r.Bottom).toStdString());
}

TEST_F(OrtaTreeTest, ChildrenAreIndentedBelowTheirParentWithADotAndConnectors)
{
    Build();
    tree.SelectNode(a->Id, true);
    tree.ExpandNode(nullptr, true);
    RecordingCanvas canvas;
    tree.Paint(canvas);
    const int lh = canvas.TextHeight("W") + tree.VerticalSpace;
    EXPECT_EQ(a->Painted.Left, 30);
    EXPECT_EQ(i1->Painted.Left, 60);
    EXPECT_GE(a->Painted.Top, lh);
    EXPECT_GT(i1->Painted.Top, a->Painted.Top);
    EXPECT_GT(i2->Painted.Top, i1->Painted.Top);
    EXPECT_GT(b->Painted.Top, i2->Painted.Top);
    EXPECT_EQ(b->Line, 4);
    // A dot under the root and under Scala A, the nodes with children.
    EXPECT_EQ(canvas.Calls("Ellipse").size(), 2u);
    // The side text stands right of its box.
    bool side = false;
    for (const std::string& text : canvas.Calls("TextOut"))
        side |= text.rfind(QString::asprintf("TextOut %d,%d [mq 80]", i1->Painted.Right + 5, i1->Painted.Top).toStdString(), 0) == 0;
    EXPECT_TRUE(side);
}

TEST_F(OrtaTreeTest, DoubleClickExpandsTheSelectedNodeOnlyWhenExpandingOnDoubleClick)
{
    Build();
    tree.SelectRoot(true);
    tree.UpdateScrollBars();
    tree.PaintNow();
    QTest::mouseClick(tree.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(a->Painted.Left + 3, a->Painted.Top + 3));
    EXPECT_EQ(tree.GetSelected(), a);
    EXPECT_FALSE(a->IsExpanded());

    tree.ExpandOn = trvClick;
    DoubleClick(a);
    EXPECT_FALSE(a->IsExpanded());

    tree.ExpandOn = trvDblClick;
    int doubleClicks = 0;
    tree.OnDblClick = [&](TObject*) { ++doubleClicks; };
    DoubleClick(a);
    EXPECT_TRUE(a->IsExpanded());
    EXPECT_EQ(doubleClicks, 1);
    // Root, Scala A, its two rooms and Scala B.
    EXPECT_EQ(tree.GetVerticalScrollBar()->Max(), 5 + 1);
}

TEST_F(OrtaTreeTest, NodesAreFoundByIdByPathIgnoringCaseAndByPoint)
{
    Build();
    EXPECT_EQ(tree.FindNode(clsNodeId(0, 12, 0)), i2);
    EXPECT_EQ(tree.FindNode(clsNodeId(0, 99, 0)), nullptr);
    EXPECT_EQ(tree.FindNode("ortanis"), tree.Root());
    EXPECT_EQ(tree.FindNode("ORTANIS.scala a.interno 2"), i2);
    EXPECT_EQ(tree.FindNode("Ortanis.'Scala.B'"), b);
    EXPECT_EQ(tree.FindNode("Scala A.Interno 2"), nullptr);
    // Created without parent: hanging under the root, yet with no parent id.
    EXPECT_EQ(TOrtaTree::GetParentId(a), clsNodeId());
    EXPECT_EQ(TOrtaTree::GetParentId(i1), a->Id);

    // A node below the free area is never painted, so no point finds it.
    tree.SetBounds(0, 0, 300, 40);
    tree.ExpandNode(nullptr, true);
    RecordingCanvas canvas;
    tree.Paint(canvas);
    EXPECT_EQ(b->Painted.Top, -1);
    EXPECT_EQ(tree.FindNodeAt(tree.Root()->Painted.Left + 2, tree.Root()->Painted.Top + 2), tree.Root());
    EXPECT_EQ(tree.FindNodeAt(b->Painted.Left, 0), nullptr);
    // Selecting it scrolls to its line.
    tree.SetSelected(b);
    EXPECT_EQ(tree.GetFirstRow(), b->Line);
}

TEST_F(OrtaTreeTest, TheSelectionNeverOutlivesTheNodeItNames)
{
    Build();
    tree.AutoCollapse = true;
    tree.SelectNode(i1->Id, false);
    ASSERT_EQ(tree.GetSelected(), i1);

    // The root's own id is refused and nothing goes.
    EXPECT_FALSE(tree.RemoveNode(tree.Root()->Id));
    EXPECT_EQ(tree.Root()->ChildCount(), 2);

    // Removing an ancestor of the selection moves it to that ancestor's place in the tree.
    EXPECT_TRUE(tree.RemoveNode(a->Id));
    EXPECT_EQ(tree.GetSelected(), tree.Root());
    EXPECT_EQ(tree.Root()->ChildCount(), 1);
    EXPECT_FALSE(tree.RemoveNode(clsNodeId(0, 11, 0)));

    // Selecting another node after that walks only live ancestors (AutoCollapse).
    clsTreeNode* c = tree.CreateItem(b, 1, "Box", "", {0, 21, 0});
    tree.SelectNode(c->Id, false);
    EXPECT_EQ(tree.GetSelected(), c);
    EXPECT_TRUE(b->IsExpanded());

    // Reloading a node drops its children and selects the node; the new children come from
    // OnNeedChildren.
    tree.OnNeedChildren = [&](TObject*, clsTreeNode* node) {
        if (node == b) {
            tree.CreateItem(b, 1, "Box", "", {0, 21, 0});
            node->SetChildrenLoaded(true);
        }
    };
    tree.ReloadNode(b, true);
    EXPECT_EQ(tree.GetSelected(), b);
    ASSERT_EQ(b->ChildCount(), 1);
    tree.SelectNode(clsNodeId(0, 21, 0), false);
    tree.RefreshCurrentNode(true);
    ASSERT_NE(tree.GetSelected(), nullptr);
    EXPECT_EQ(tree.GetSelected()->Id, clsNodeId(0, 21, 0));
    EXPECT_EQ(tree.GetSelected()->Parent(), b);

    tree.Clear();
    EXPECT_EQ(tree.GetSelected(), tree.Root());
    EXPECT_EQ(tree.Root()->ChildCount(), 0);
    ASSERT_TRUE(tree.Reload(false));
    EXPECT_EQ(tree.GetSelected(), nullptr);
}

TEST_F(OrtaTreeTest, TheRootNameChangesOnlyWhenItDiffersInMoreThanCase)
{
    tree.SetRootName("ORTANIS");
    EXPECT_EQ(S(tree.GetRootName()), "Ortanis");
    tree.SetRoot("Condominio", {7, -1, 0});
    EXPECT_EQ(S(tree.GetRootName()), "Condominio");
    EXPECT_EQ(tree.Root()->Id, clsNodeId(7, -1, 0));
}
