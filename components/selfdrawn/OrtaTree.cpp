/*
 * Keeps a tree of owned nodes and paints it as indented boxes. A paint lays the nodes out afresh
 * and records their rectangles and line numbers, which hit testing, scrolling into sight and
 * partial repainting read afterwards. Selection runs through DoSelectNode, which asks
 * OnNeedChildren for missing children, opens the ancestors and reports the node. The scroll bars
 * feed firstRow_ and firstCol_, from which the next paint takes its start. selected_ is a plain
 * pointer into the tree, so it has to be moved before nodes are deleted.
 */
#include "OrtaTree.h"

#include "Utilitiesgrafiche.h"
#include "clsMouseWait.h"

#include <algorithm>

using quilbase::clsString;

namespace {

constexpr TColor kSelectedColor = 0x00FF00;
constexpr int kBoxStyle = 0x554;
// RefreshCurrentNode takes a negative IdB as the sign to reload the whole tree, so the root has
// one until SetRoot changes it.
const clsNodeId kRootId(-1, -1, 0);

// One for all trees: a click while another is handled is ignored.
bool clickGuard = false;

TColor NodeColor(int type)
{
    switch (type) {
    case 0: return 0xFFFF00;
    case 1: return 0xFFFFFF;
    case 2: return 0xC0C0C0;
    default: return 0x808080;
    }
}

// Adds to both counters, so they must start at 0. An expanded node with three collapsed children
// gives 4 lines and 1 expanded.
void CountExpandedChildrens(const clsTreeNode* node, int& lines, int& expanded)
{
    ++lines;
    if (!node->IsExpanded()) return;
    ++expanded;
    for (int i = 0; i < node->ChildCount(); ++i) CountExpandedChildrens(node->Child(i), lines, expanded);
}

} // namespace

// ---- clsTreeNode ----

clsTreeNode::clsTreeNode(clsTreeNode* parent, int type, const clsString& caption, const clsString& sideText,
                         const clsNodeId& id)
    : Caption(caption), SideText(sideText), Id(id), parent_(parent), type_(type)
{
}

clsTreeNode::~clsTreeNode() = default;

clsTreeNode* clsTreeNode::Child(int index) const
{
    return index >= 0 && index < ChildCount() ? children_[static_cast<size_t>(index)].get() : nullptr;
}

clsTreeNode* clsTreeNode::AddChild(std::unique_ptr<clsTreeNode> child)
{
    children_.push_back(std::move(child));
    return children_.back().get();
}

// Bit 1 is the expanded flag and bit 2 the loaded flag; each setter leaves the other bit alone.
void clsTreeNode::SetExpanded(bool expanded) { flags_ = expanded ? flags_ | 1 : flags_ & ~1; }
void clsTreeNode::SetChildrenLoaded(bool loaded) { flags_ = loaded ? flags_ | 2 : flags_ & ~2; }

// Dropping the loaded flag makes DoSelectNode ask for the children again. Pointers to nodes below
// this one are invalid afterwards.
void clsTreeNode::Clear()
{
    children_.clear();
    flags_ = 0;
}

clsTreeNode* clsTreeNode::FindById(const clsNodeId& id)
{
    if (Id == id) return this;
    for (auto& child : children_)
        if (clsTreeNode* found = child->FindById(id)) return found;
    return nullptr;
}

clsTreeNode* clsTreeNode::FindByPath(const std::vector<clsString>& pieces, size_t index)
{
    // For the path A.B the root must be A, and its children are then tried with B. When a child
    // matches but the rest of the path fails below it, the next sibling is tried.
    if (index >= pieces.size() || pieces[index].CompareNoCase(Caption) != 0) return nullptr;
    if (index + 1 == pieces.size()) return this;
    for (auto& child : children_)
        if (clsTreeNode* found = child->FindByPath(pieces, index + 1)) return found;
    return nullptr;
}

bool clsTreeNode::RemoveById(const clsNodeId& id)
{
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if ((*it)->Id == id) {
            // Erasing invalidates the iterator, so the loop has to be left at once.
            children_.erase(it);
            return true;
        }
        if ((*it)->RemoveById(id)) return true;
    }
    return false;
}

// Children lie outside their parent's box, so they are searched even when the parent was missed.
clsTreeNode* clsTreeNode::FindAt(int x, int y)
{
    if (InsideRect(Painted, x, y)) return this;
    if (!IsExpanded()) return nullptr;
    for (auto& child : children_)
        if (clsTreeNode* found = child->FindAt(x, y)) return found;
    return nullptr;
}

void clsTreeNode::ResetPainted()
{
    Painted = {-1, -1, -1, -1};
    for (auto& child : children_) child->ResetPainted();
}

bool clsTreeNode::Holds(const clsTreeNode* node) const
{
    if (node == this) return true;
    return std::any_of(children_.begin(), children_.end(), [node](const auto& child) { return child->Holds(node); });
}

// ---- TOrtaTree ----

TOrtaTree::TOrtaTree(TComponent* owner)
    : TOrtaScrolling(owner), root_(nullptr, 0, "Ortanis", clsString(), kRootId)
{
    DoubleBuffered = true;
}

TOrtaTree::~TOrtaTree()
{
    Destroying();
    BeginDestroy();
    selected_ = nullptr;
}

void TOrtaTree::SetFirstCol(int col)
{
    if (col == firstCol_) return;
    firstCol_ = col;
    Invalidate();
}

void TOrtaTree::SetFirstRow(int row)
{
    if (row == firstRow_) return;
    // Stored before the bar moves: if the bar reports the change back, the equality test above
    // ends the round trip.
    firstRow_ = row;
    GetVerticalScrollBar()->SetPosition(row);
    Invalidate();
}

void TOrtaTree::HorizontalScrollBarChanged(TObject*) { SetFirstCol(GetHorizontalScrollBar()->Position()); }
void TOrtaTree::VerticalScrollBarChanged(TObject*) { SetFirstRow(GetVerticalScrollBar()->Position()); }

void TOrtaTree::SetRootName(const clsString& name)
{
    if (name.CompareNoCase(root_.Caption) != 0) root_.Caption = name;
}

void TOrtaTree::SetRoot(const clsString& caption, const clsNodeId& id)
{
    SetRootName(caption);
    root_.Id = id;
}

// ---- nodes ----

clsTreeNode* TOrtaTree::CreateItem(clsTreeNode* parent, int type, const clsString& caption,
                                   const clsString& sideText, const clsNodeId& id)
{
    try {
        clsTreeNode* under = parent ? parent : &root_;
        return under->AddChild(std::make_unique<clsTreeNode>(parent, type, caption, sideText, id));
    } catch (...) {
        return nullptr;
    }
}

clsTreeNode* TOrtaTree::FindNode(const clsNodeId& id) { return root_.FindById(id); }

clsTreeNode* TOrtaTree::FindNode(const clsString& path)
{
    std::vector<clsString> pieces;
    // An empty path skips the loop and yields no pieces; otherwise the loop runs until NextToken
    // leaves pos negative.
    int pos = path.Length() > 0 ? 0 : -1;
    while (pos >= 0) {
        clsString piece = clsString::NextToken(path, '.', pos, true, false, '\'');
        pieces.push_back(piece.Unquote(true, '\''));
    }
    return pieces.empty() ? nullptr : root_.FindByPath(pieces, 0);
}

clsNodeId TOrtaTree::GetParentId(const clsTreeNode* node)
{
    return node && node->Parent() ? node->Parent()->Id : clsNodeId();
}

void TOrtaTree::ClearNode(clsTreeNode* node)
{
    if (!node) return;
    // The selection moves up while the old node still exists, because Holds has to find it in the
    // subtree.
    if (selected_ && selected_ != node && node->Holds(selected_)) selected_ = node;
    node->Clear();
}

bool TOrtaTree::RemoveNode(const clsNodeId& id)
{
    if (id == root_.Id) return false;
    for (int i = 0; i < root_.ChildCount(); ++i) {
        // This search visits nodes in the same order as RemoveById, so with duplicate ids both
        // settle on the same node and the selection is checked against the one that gets deleted.
        clsTreeNode* found = root_.Child(i)->FindById(id);
        if (!found) continue;
        if (selected_ && found->Holds(selected_)) selected_ = found->Parent() ? found->Parent() : &root_;
        break;
    }
    const bool removed = root_.RemoveById(id);
    if (removed) {
        UpdateScrollBars();
        Invalidate();
    }
    return removed;
}

clsTreeNode* TOrtaTree::FindNodeAt(int x, int y) { return root_.FindAt(x, y); }

void TOrtaTree::Clear()
{
    ClearNode(&root_);
    SetConnected(false);
}

void TOrtaTree::LoadItems(clsTreeNode*) {}

clsNodeId TOrtaTree::LoadFolders(clsTreeNode* node, int)
{
    if (!node) return {};
    ReloadNode(node, true);
    return node->Id;
}

// ---- expanding and selecting ----

void TOrtaTree::ExpandNode(clsTreeNode* node, bool expand)
{
    if (!node) node = &root_;
    if (node->IsExpanded() == expand) return;
    node->SetExpanded(expand);
    // Only the scroll ranges are brought up to date here; repainting is left to the caller.
    UpdateScrollBars();
}

void TOrtaTree::ExpandParents(clsTreeNode* node, bool expand)
{
    // A node created with a null parent has no Parent, so the walk ends there without touching the
    // root.
    for (clsTreeNode* up = node ? node->Parent() : nullptr; up; up = up->Parent()) ExpandNode(up, expand);
    Invalidate();
}

void TOrtaTree::DoSelectNode(clsTreeNode* node, bool expandParents, bool expand)
{
    clsMouseWait wait;
    try {
        // The old selection's ancestors are closed while selected_ still names it. Children are
        // requested before the node is expanded, so that the scroll ranges count them. The handler
        // has to set the loaded flag itself, or it is asked again at the next selection. An
        // exception from a handler ends the sequence but leaves the new selection in place.
        if (AutoCollapse && selected_) ExpandParents(selected_, false);
        selected_ = node;
        if (node && OnNeedChildren && !node->ChildrenLoaded()) OnNeedChildren(this, node);
        if (expandParents) ExpandParents(node, true);
        if (OnSelectNode) OnSelectNode(this, node);
        ExpandNode(node, expand);
        if (selected_) InvalidateNode(selected_);
    } catch (...) {
    }
}

void TOrtaTree::SetSelected(clsTreeNode* node)
{
    // The expanded state is read before the call, so a node that AutoCollapse closes as an
    // ancestor of the old selection is opened again. Selecting the current node again raises no
    // events but can still scroll to it.
    if (node != selected_) DoSelectNode(node, true, node ? node->IsExpanded() : false);
    // A node never painted (rectangle -1) counts as out of sight.
    if (node && (node->Painted.Top < 0 || node->Painted.Bottom > Height())) SetFirstRow(node->Line);
    Invalidate();
}

void TOrtaTree::SelectRoot(bool expand)
{
    root_.SetExpanded(expand);
    SetSelected(&root_);
}

clsTreeNode* TOrtaTree::SelectNode(const clsNodeId& id, bool expand)
{
    clsTreeNode* node = FindNode(id);
    if (!node) return nullptr;
    ExpandParents(node, true);
    // Set before SetSelected, which passes on the node's current state as the one to keep.
    node->SetExpanded(expand);
    SetSelected(node);
    return node;
}

void TOrtaTree::ReloadNode(clsTreeNode* node, bool expand)
{
    if (!node) {
        node = selected_ ? selected_ : &root_;
        // Read before ClearNode, which resets the flag. The caller's expand value counts only when
        // a node is given.
        expand = node->IsExpanded();
    }
    ClearNode(node);
    DoSelectNode(node, expand, expand);
    Invalidate();
}

void TOrtaTree::RefreshCurrentNode(bool parentToo)
{
    if (!selected_) return;
    clsTreeNode* node = parentToo ? selected_->Parent() : selected_;
    if (!node) return;
    // Copied because ClearNode may delete the selected node; the id then finds its replacement
    // after loading.
    const clsNodeId id = selected_->Id;
    if (node->Id.IdB < 0) {
        Reload(true);
        return;
    }
    ClearNode(node);
    LoadFolders(node, 0);
    ExpandNode(node, true);
    SelectNode(id, true);
    PaintNow();
}

void TOrtaTree::UpdateScrollBars()
{
    int lines = 0, expanded = 0;
    CountExpandedChildrens(&root_, lines, expanded);
    TScrollBar* vertical = GetVerticalScrollBar();
    TScrollBar* horizontal = GetHorizontalScrollBar();
    // The position is lowered before the maximum, so it does not exceed the new range. With 4
    // lines, a position of 9 becomes 4 and the maximum 5.
    if (lines < vertical->Position()) vertical->SetPosition(lines);
    vertical->SetMax(lines + 1);
    if (expanded < horizontal->Position()) horizontal->SetPosition(expanded);
    horizontal->SetMax(expanded + 2);
}

bool TOrtaTree::Reload(bool connect)
{
    clsMouseWait wait;
    if (ControlDestroying() || IsDestroying()) return false;
    try {
        // Cleared before the root drops its nodes, which selected_ may point into. A failure
        // further on leaves the control disconnected and returns false.
        selected_ = nullptr;
        SetConnected(false);
        root_.Clear();
        GetVerticalScrollBar()->SetMax(1);
        GetHorizontalScrollBar()->SetMax(1);
        if (connect) SetConnected(true);
        UpdateScrollBars();
        return true;
    } catch (...) {
        try {
            SetConnected(false);
        } catch (...) {
        }
        return false;
    }
}

// ---- painting ----

void TOrtaTree::InvalidateNode(const clsTreeNode* node)
{
    const TRect& r = node->Painted;
    // An unpainted node has Top and Bottom both -1 and is skipped.
    if (r.Top != r.Bottom) InvalidateRect({r.Left, r.Top, r.Right + 1, r.Bottom + 1});
}

void TOrtaTree::Paint(TCanvas& canvas)
{
    try {
        const int lh = canvas.TextHeight("W") + VerticalSpace + 2;
        const TRect free = FreeRect();
        canvas.Brush.Color = clWindow;
        canvas.Brush.Style = bsSolid;
        canvas.FillRect(free);
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(free.Left, free.Top, free.Right, free.Bottom);
        canvas.Brush.Style = bsSolid;
        canvas.Font = Font;
        // Layout starts at the root, shifted out of view by the scroll position. With a text
        // height of 16 and the default spacing a line is 21 pixels, so first row 2 starts at -42
        // and first column 1 at -30.
        TRect start{-firstCol_ * TabSpace, -firstRow_ * lh, 0, 0};
        TScrollBar* vertical = GetVerticalScrollBar();
        vertical->SetLargeChange(std::min(vertical->Max(), ClientRect().Height() / lh));
        // Old rectangles go first, so nodes this pass does not reach cannot be hit by a click.
        root_.ResetPainted();
        int counter = 0;
        PaintNode(canvas, &root_, start, counter);
    } catch (...) {
    }
}

int TOrtaTree::PaintNode(TCanvas& canvas, clsTreeNode* node, TRect& rect, int& counter)
{
    try {
        node->Line = counter++;
        rect.Right = rect.Left + canvas.TextWidth(ToAnsiString(node->Caption)) + 4;
        rect.Bottom = rect.Top + canvas.TextHeight("W");
        // A node below the free area keeps its -1 rectangle but has already taken a line number.
        // Its children are not visited and get no new numbers.
        if (FreeRect().Bottom < rect.Top) return 0;
        node->Painted = rect;
        const int hb = PaintNode(canvas, node);
        const int half = TabSpace / 2;
        DrawLine(&canvas, rect.Left - half, rect.Top + hb / 2, rect.Left, rect.Top + hb / 2);
        int t = hb;
        TRect child{rect.Left + TabSpace, rect.Top + hb + VerticalSpace, 0, 0};
        if (node->IsExpanded()) {
            for (int i = 0; i < node->ChildCount(); ++i) {
                const int hc = PaintNode(canvas, node->Child(i), child, counter);
                t += hc + VerticalSpace;
                // child.Top still belongs to the child just painted, so the connector ends at that
                // box; it must be drawn before Top moves on.
                DrawLine(&canvas, rect.Left + half, rect.Bottom + VerticalSpace, rect.Left + half,
                         child.Top + hb / 2);
                // With boxes 18 high, spacing 3 and a parent at 0, the first child starts at 21
                // and makes t 39. The second starts at 42 and makes t 60, the height returned.
                child.Top = rect.Top + t + VerticalSpace;
            }
        }
        if (node->ChildCount() > 0)
            canvas.Ellipse(rect.Left + half - 2, rect.Bottom + VerticalSpace - 2, rect.Left + half + 2,
                           rect.Bottom + VerticalSpace + 2);
        return t;
    } catch (...) {
        return 0;
    }
}

int TOrtaTree::PaintNode(TCanvas& canvas, clsTreeNode* node)
{
    if (!node || !Visible() || node->Painted.Top == node->Painted.Bottom) return 0;
    const TColor colour = node == selected_ ? kSelectedColor : NodeColor(node->Type());
    const TRect& r = node->Painted;
    const int height = TextDraw(&canvas, node->Caption, r, kBoxStyle, 1, 1, 0, 0, false, 30, colour, colour, 0, 0, 0);
    if (node->SideText.Length() > 0) {
        const TColor brush = canvas.Brush.Color;
        canvas.Brush.Color = clWhite;
        canvas.TextOut(r.Right + 5, r.Top, ToAnsiString(node->SideText));
        canvas.Brush.Color = brush;
    }
    return height;
}

// ---- mouse ----

void TOrtaTree::MouseDown(TMouseButton, int, int x, int y)
{
    // Click receives no coordinates, so it uses the point stored here.
    mouseX_ = x;
    mouseY_ = y;
}

void TOrtaTree::Click()
{
    if (clickGuard) return;
    clickGuard = true;
    try {
        if (clsTreeNode* node = FindNodeAt(mouseX_, mouseY_)) SetSelected(node);
    } catch (...) {
    }
    // Reached after an exception too, since the catch above swallows it; a guard left set would
    // block clicks in every tree.
    clickGuard = false;
}

void TOrtaTree::DblClick()
{
    if (selected_ && ExpandOn == trvDblClick) {
        ExpandNode(selected_, !selected_->IsExpanded());
        Invalidate();
    }
    TOrtaScrolling::DblClick();
}
