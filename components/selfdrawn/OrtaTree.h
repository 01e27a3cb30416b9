// TOrtaTree: a tree that lays out and paints its nodes itself. Every node is a framed caption
// box; children are indented by TabSpace below their parent and joined to it by connector
// lines; a dot under a node shows that it has children. The scroll bars scroll by lines and by
// tab steps. Nodes (clsTreeNode, named by a clsNodeId) are created through CreateItem, usually
// from OnNeedChildren when a node is selected for the first time.
//
// The selected node is never left pointing at a deleted node: clearing a node's children moves
// a selection among them to that node, and removing the selected node (or an ancestor of it)
// moves the selection to the removed node's parent, or to the root when it has none.
#pragma once

#include "OrtaScrolling.h"
#include "clsString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class clsNodeId {
public:
    clsNodeId() = default;
    clsNodeId(int32_t a, int32_t b, int32_t c) : IdA(a), IdB(b), IdC(c) {}
    bool operator==(const clsNodeId& other) const = default;

    int32_t IdA = 0;
    int32_t IdB = 0;
    int32_t IdC = 0;
};

// Only 0, 1 and 2 have colours of their own.
enum tnTypes : int { tnFolder = 0, tnItem = 1, tnDisabled = 2 };

class clsTreeNode {
public:
    using clsString = quilbase::clsString;

    clsTreeNode(clsTreeNode* parent, int type, const clsString& caption, const clsString& sideText,
                const clsNodeId& id);
    virtual ~clsTreeNode();
    clsTreeNode(const clsTreeNode&) = delete;
    clsTreeNode& operator=(const clsTreeNode&) = delete;

    clsTreeNode* Parent() const { return parent_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    clsTreeNode* Child(int index) const;
    // Appends a child the node then owns.
    clsTreeNode* AddChild(std::unique_ptr<clsTreeNode> child);

    clsString Caption;
    clsString SideText;
    // Left, top, right, bottom in pixels; -1 while the node is not painted.
    TRect Painted{-1, -1, -1, -1};
    // The node's line in the last paint.
    int Line = 0;
    clsNodeId Id;

    int Type() const { return type_; }
    bool IsExpanded() const { return flags_ & 1; }
    void SetExpanded(bool expanded);
    bool ChildrenLoaded() const { return flags_ & 2; }
    void SetChildrenLoaded(bool loaded);
    // Deletes every child and clears both flags.
    void Clear();
    // The node itself, then each child's subtree in order.
    clsTreeNode* FindById(const clsNodeId& id);
    // pieces[index] names this node; the rest names a path below it.
    clsTreeNode* FindByPath(const std::vector<clsString>& pieces, size_t index);
    // Deletes the first node below this one, depth first, with this id; false when none.
    bool RemoveById(const clsNodeId& id);
    // The first painted node holding the point, searching children only of expanded nodes.
    clsTreeNode* FindAt(int x, int y);
    void ResetPainted();
    // True when node is this one or lies in its subtree.
    bool Holds(const clsTreeNode* node) const;

private:
    clsTreeNode* parent_;
    std::vector<std::unique_ptr<clsTreeNode>> children_;
    int type_;
    uint8_t flags_ = 0;
};

enum TOrtaTreeExpandTypes { trvClick = 0, trvDblClick };

class TOrtaTree : public TOrtaScrolling {
public:
    using clsString = quilbase::clsString;
    using TNodeEvent = std::function<void(TObject* sender, clsTreeNode* pNode)>;

    explicit TOrtaTree(TComponent* owner);
    ~TOrtaTree() override;
    MIBO_CLASS_NAME(TOrtaTree, TOrtaScrolling)

    int TabSpace = 30;
    int VerticalSpace = 3;
    bool AutoCollapse = false;
    TOrtaTreeExpandTypes ExpandOn = trvDblClick;
    TNodeEvent OnSelectNode;
    TNodeEvent OnNeedChildren;

    int GetFirstCol() const { return firstCol_; }
    void SetFirstCol(int col);
    int GetFirstRow() const { return firstRow_; }
    void SetFirstRow(int row);
    clsString GetRootName() const { return root_.Caption; }
    void SetRootName(const clsString& name);
    void SetRoot(const clsString& caption, const clsNodeId& id);
    clsTreeNode* Root() { return &root_; }

    // Under parent, or under the root when parent is null (the node's parent then stays null).
    clsTreeNode* CreateItem(clsTreeNode* parent, int type, const clsString& caption, const clsString& sideText,
                            const clsNodeId& id);
    clsTreeNode* FindNode(const clsNodeId& id);
    // Captions separated by "." (a piece may be quoted with "'"), from the root's, any case.
    clsTreeNode* FindNode(const clsString& path);
    static clsNodeId GetParentId(const clsTreeNode* node);
    clsTreeNode* GetSelected() const { return selected_; }
    void SetSelected(clsTreeNode* node);
    void SelectRoot(bool expand);
    clsTreeNode* SelectNode(const clsNodeId& id, bool expand);
    void ReloadNode(clsTreeNode* node, bool expand);
    void RefreshCurrentNode(bool parentToo);
    void UpdateScrollBars();

    // Lays out and paints a node and its expanded subtree; the height it uses.
    virtual int PaintNode(TCanvas& canvas, clsTreeNode* node, TRect& rect, int& counter);
    // Paints one node's box; the box's height.
    virtual int PaintNode(TCanvas& canvas, clsTreeNode* node);
    virtual void LoadItems(clsTreeNode* node);
    virtual clsNodeId LoadFolders(clsTreeNode* node, int n);
    virtual void Clear();
    // Refuses the root's own id.
    virtual bool RemoveNode(const clsNodeId& id);
    virtual clsTreeNode* FindNodeAt(int x, int y);
    // Null means the root.
    virtual void ExpandNode(clsTreeNode* node, bool expand);
    virtual void ExpandParents(clsTreeNode* node, bool expand);

    void Paint(TCanvas& canvas) override;
    bool Reload(bool connect) override;
    void HorizontalScrollBarChanged(TObject* sender) override;
    void VerticalScrollBarChanged(TObject* sender) override;

protected:
    void MouseDown(TMouseButton button, int shift, int x, int y) override;
    void Click() override;
    void DblClick() override;

private:
    void DoSelectNode(clsTreeNode* node, bool expandParents, bool expand);
    // Deletes the node's children; a selection among them moves to the node.
    void ClearNode(clsTreeNode* node);
    void InvalidateNode(const clsTreeNode* node);

    clsTreeNode* selected_ = nullptr;
    int firstCol_ = 0;
    int firstRow_ = 0;
    int mouseX_ = 0;
    int mouseY_ = 0;
    clsTreeNode root_;
};
