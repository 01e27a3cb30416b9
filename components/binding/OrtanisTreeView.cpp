/*
 * Builds the tree from archive queries and keeps two couplings going: selecting a node moves the
 * dataset, and a dataset notification selects a node or rebuilds the tree. User actions arrive
 * through two Qt signals, which lead to Change and Edit; notifications arrive through NotifyMe.
 * Both directions share quiet_, which is raised while the view alters its own widget so that those
 * changes are not taken for the user's. Nodes are found again by their row's key or by a path of
 * texts, and a rebuild deletes them, so a node pointer must not be kept across one.
 */
#include "OrtanisTreeView.h"

#include "OrtanisArchive.h"
#include "OrtanisDataSet.h"
#include "OrtanisDataSource.h"
#include "OrtanisHelpers.h"

#include <QHeaderView>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <string>

// caption_ starts equal to the shown text, so the itemChanged handler sees no edit until the two
// differ.
TTreeNode::TTreeNode(const AnsiString& text) : QTreeWidgetItem(QStringList{text}), caption_(text)
{
    // Qt items are not editable by default; without this flag the edit triggers set on the tree
    // would open no editor.
    setFlags(flags() | Qt::ItemIsEditable);
}

// Both connections use the tree as their context object, so Qt drops them when the tree is
// destroyed. The casts to TTreeNode hold because AddChild puts nothing else into the tree.
TOrtanisTreeView::TOrtanisTreeView(TComponent* owner) : TOrtanisBoundControl(owner, new QTreeWidget)
{
    QTreeWidget* tree = Tree();
    tree->setColumnCount(1);
    tree->header()->hide();
    tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The current item is null when the selection is cleared; Change ignores that through
    // GetTreeData.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [this](QTreeWidgetItem* current) {
        if (!quiet_ && !IsDestroying()) Change(static_cast<TTreeNode*>(current));
    });
    // Qt raises itemChanged for other changes than text too, and only after the item has changed.
    // Comparing with caption_ picks out real edits: with "Old" in caption_ and "New" typed, Text()
    // is already "New" and Edit is called.
    QObject::connect(tree, &QTreeWidget::itemChanged, tree, [this](QTreeWidgetItem* item) {
        auto* node = static_cast<TTreeNode*>(item);
        if (!quiet_ && !IsDestroying() && node->Text() != node->caption_) Edit(node, node->Text());
    });
}

// With quiet_ left on, a signal handled during the rest of the destructor reaches neither Change
// nor Edit.
TOrtanisTreeView::~TOrtanisTreeView()
{
    Destroying();
    BeginDestroy();
    quiet_ = true;
}

// The cast relies on the constructor having handed a QTreeWidget to the base class.
QTreeWidget* TOrtanisTreeView::Tree() const { return static_cast<QTreeWidget*>(Widget()); }

int TOrtanisTreeView::TopCount() const { return Tree()->topLevelItemCount(); }
// Null when the index is out of range.
TTreeNode* TOrtanisTreeView::Top(int index) const { return static_cast<TTreeNode*>(Tree()->topLevelItem(index)); }
TTreeNode* TOrtanisTreeView::Selected() const { return static_cast<TTreeNode*>(Tree()->currentItem()); }
// Null clears the current item. Unless quiet_ is on, a change made here runs Change and so moves
// the dataset, just as a click does.
void TOrtanisTreeView::SetSelected(TTreeNode* node) { Tree()->setCurrentItem(node); }

// Each link of the chain from data source to archive may be absent, and the answer is then null.
// Building and Change need no more than this, while Edit and UpdateCurrentNode work on the current
// row and ask for ConnectedDataSet instead.
TOrtanisDataSet* TOrtanisTreeView::DataSetWithArchive() const
{
    TOrtanisDataSource* dataSource = GetOrtanisDataSource();
    TOrtanisDataSet* dataSet = dataSource ? dataSource->GetOrtanisDataSet() : nullptr;
    TOrtanisArchive* archive = dataSet ? dataSet->GetOrtanisArchive() : nullptr;
    return archive && archive->GetConnected() ? dataSet : nullptr;
}

// Clearing deletes the nodes together with their data. It can also change the current item, which
// without the guard would run Change in the middle of the removal.
void TOrtanisTreeView::ShowEmpty()
{
    clsFlagGuard quiet(quiet_);
    Tree()->clear();
}

// The old nodes must go first: Reload skips every key still in the tree, so rows already shown
// would not be read afresh.
void TOrtanisTreeView::ShowField()
{
    ShowEmpty();
    Reload(nullptr, 0);
}

// Keys are gathered from the whole tree, not just from below the parent, so a row shown in another
// branch is not added a second time. Nodes without data, such as those made from a path, have no
// key to contribute.
void TOrtanisTreeView::Reload(TTreeNode* parent, int parentKey)
{
    std::set<int> shown;
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it)
        if (clsTreeData* data = static_cast<TTreeNode*>(*it)->Data()) shown.insert(data->Key);
    try {
        Build(parent, parentKey, shown);
    } catch (...) {
        // The nodes added so far stay.
    }
    clsFlagGuard quiet(quiet_);
    Tree()->expandAll();
}

// Works depth first: each row becomes a node, and its children are queried before the next row is
// read. The set is passed by reference, so all levels share it. With rows (key 1, link 0), (key 2,
// link 1) and (key 1, link 2), the calls for 0 and 1 add nodes 1 and 2, and the call for 2 meets
// key 1 again and skips it.
void TOrtanisTreeView::Build(TTreeNode* parent, int parentKey, std::set<int>& shown)
{
    TOrtanisDataSet* dataSet = DataSetWithArchive();
    if (!dataSet) return;
    TOrtanisArchive* archive = dataSet->GetOrtanisArchive();
    // The dataset's filter applies at every level. A row it leaves out takes its whole branch with
    // it, because children are only queried once their parent has a node.
    const clsString where = dataSet->GetQueryWhere();
    // For table T, link field Link, key 7, filter "Active=1" and order "Name" the text is "select
    // * from T where Link=7 and Active=1 order by Name".
    clsString sql = clsString("select * from ") + tableName_ + " where " + linkField_ + "=" +
                    std::to_string(parentKey).c_str();
    if (!where.IsEmpty()) sql += clsString(" and ") + where;
    sql += clsString(" order by ") + orderBy_;
    // Each level has a cursor of its own, so the queries of the recursion leave this level's
    // position alone.
    const clsQueryCursor cursor(*archive, sql);
    const int handle = cursor.Handle();
    if (handle < 0) return;
    for (; !archive->SqlEof(handle); archive->SqlNext(handle)) {
        // Key 0 is refused because 0 is the link value of the top level: asking for its children
        // would fetch the top rows again.
        const int key = archive->SqlGetIntFieldByName(handle, keyField_, -1);
        // A key met before is a row of a loop in the links, or a repeated key: never again.
        if (key == 0 || !shown.insert(key).second) continue;
        const AnsiString name = ToAnsiString(archive->SqlGetTextFieldByName(handle, nameField_, -1));
        // Without an image field the index is -1, the same as a node's default.
        const int image = imageIndexField_.IsEmpty() ? -1 : archive->SqlGetIntFieldByName(handle, imageIndexField_, -1);
        auto data = std::make_unique<clsTreeData>();
        data->Key = key;
        // A node that could not be added gets no children; its key stays in the set, so it is not
        // tried again during this build.
        if (TTreeNode* node = AddChild(parent, name, image, std::move(data))) Build(node, key, shown);
    }
}

// The node takes over the data, and the tree takes over the node once it is attached.
TTreeNode* TOrtanisTreeView::AddChild(TTreeNode* parent, const AnsiString& text, int imageIndex,
                                      std::unique_ptr<clsTreeData> data)
{
    try {
        clsFlagGuard quiet(quiet_);
        auto* node = new TTreeNode(text);
        node->ImageIndex = imageIndex;
        node->SelectedIndex = imageIndex;
        // The data goes in before the node is attached, so a node with a row is never in the tree
        // without its key.
        node->SetData(std::move(data));
        if (parent) parent->addChild(node);
        else Tree()->addTopLevelItem(node);
        return node;
    } catch (...) {
        return nullptr;
    }
}

// Climbs from the node to the top, putting each text in front: for C under B under A the path
// grows "C/", "B/C/", "A/B/C/", and the last slash is then cut. A null node gives the empty text.
// A slash inside a node's text is not escaped, so FindNode would read it as two parts.
AnsiString TOrtanisTreeView::GetPath(const TTreeNode* node)
{
    AnsiString path;
    for (; node; node = node->Parent()) path = node->Text() + QLatin1Char('/') + path;
    if (path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

// Key 0 is what a clsTreeData holds when no row was assigned, so it never matches. The search goes
// through the nodes one by one, at a cost that grows with the tree.
TTreeNode* TOrtanisTreeView::FindNode(int key) const
{
    if (key == 0) return nullptr;
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it) {
        auto* node = static_cast<TTreeNode*>(*it);
        if (node->Data() && node->Data()->Key == key) return node;
    }
    return nullptr;
}

// Among siblings the first with exactly the same text wins, case included. If only A exists,
// "A/B/C" with create adds B under A and C under B; without create the answer is null at B. Empty
// parts count as texts, so an empty path looks for a node with an empty caption and does not mean
// the top level.
TTreeNode* TOrtanisTreeView::FindNode(const AnsiString& path, bool create, int imageIndex)
{
    TTreeNode* reached = nullptr;
    for (const AnsiString& part : path.split(QLatin1Char('/'))) {
        // Until a part has been matched, reached is null and the candidates are the top-level
        // nodes.
        const int count = reached ? reached->Count() : TopCount();
        TTreeNode* found = nullptr;
        for (int index = 0; index < count && !found; ++index) {
            TTreeNode* child = reached ? reached->Item(index) : Top(index);
            if (child->Text() == part) found = child;
        }
        // Nodes made here carry no data, so the search by key passes over them and selecting one
        // leaves the dataset where it is.
        if (!found && create) found = AddChild(reached, part, imageIndex, nullptr);
        if (!found) return nullptr;
        reached = found;
    }
    return reached;
}

// The later of the two separators decides: in "A/B\C" they stand at 1 and 3, so "A/B" is the
// parent's path and "C" the new text. Missing parents are created with the same image index. With
// no separator the cut is -1, the parent's path is empty, and the whole text becomes a top-level
// node.
TTreeNode* TOrtanisTreeView::AddChild(const AnsiString& path, std::unique_ptr<clsTreeData> data, int imageIndex)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const AnsiString before = cut >= 0 ? path.left(cut) : AnsiString();
    TTreeNode* parent = before.isEmpty() ? nullptr : FindNode(before, true, imageIndex);
    return AddChild(parent, path.mid(cut + 1), imageIndex, std::move(data));
}

// Keeps the stored caption and the shown text equal. The stored one is set first, so even the
// comparison in the itemChanged handler finds no difference when setText raises its signal.
void TOrtanisTreeView::SetCaption(TTreeNode* node, const AnsiString& text)
{
    clsFlagGuard quiet(quiet_);
    node->caption_ = text;
    node->setText(0, text);
}

// When the signal leads here the item already shows the new text, so refusing an edit means
// writing caption_ back. A node that is not selected is refused because the write goes to the
// dataset's current row, which follows the selection and would belong to another node.
void TOrtanisTreeView::Edit(TTreeNode* node, const AnsiString& text)
{
    if (!node) return;
    TOrtanisDataSet* dataSet = ConnectedDataSet();
    if (text.isEmpty() || node != Selected() || !dataSet) {
        SetCaption(node, node->caption_);
        return;
    }
    // The node is finished with before the dataset is written. NotifyMe reacts to nmDataChanged
    // with a reload, and should the write bring one about, the node may no longer exist
    // afterwards.
    SetCaption(node, text);
    try {
        dataSet->SetTextFieldByName(nameField_, ToClsString(text), -3, -1);
    } catch (...) {
    }
}

// A null node, a node without data or one with key 0 stands for no row, and the dataset then stays
// where it is. A failed search is swallowed, and the selection stays on the node.
void TOrtanisTreeView::Change(TTreeNode* node)
{
    clsTreeData* data = GetTreeData(node);
    TOrtanisDataSet* dataSet = DataSetWithArchive();
    if (!data || data->Key == 0 || !dataSet) return;
    try {
        dataSet->FindRowByIntName(keyField_, data->Key, dsFindFirst);
    } catch (...) {
    }
}

// Looks up the current row's key among the nodes. When no node has it, for instance because the
// key is 0, the lookup gives null and the selection is cleared.
void TOrtanisTreeView::UpdateCurrentNode()
{
    TOrtanisDataSet* dataSet = ConnectedDataSet();
    if (!dataSet) return;
    TTreeNode* node = FindNode(dataSet->GetIntFieldByName(keyField_, -3, -1));
    // Ends the round trip: if moving the dataset in Change comes back as nmCursorChanged, the node
    // is already selected and nothing more happens.
    if (node == Selected()) return;
    // Following the cursor moves nothing back.
    clsFlagGuard quiet(quiet_);
    SetSelected(node);
}

// Answers false for a null message or when handling it throws, so no exception reaches the sender.
// Kinds with no case of their own are accepted without any action.
bool TOrtanisTreeView::NotifyMe(const clsNotifyMessage* message)
{
    if (!message) return false;
    try {
        switch (message->Kind) {
        // These four can alter which rows or texts the tree should show, so it is loaded again; a
        // mere cursor move only changes the selection and keeps the nodes.
        case nmConnected:
        case nmReloaded:
        case nmDataChanged:
        case nmArrayIndexChanged:
            ShowData();
            break;
        case nmCursorChanged:
            UpdateCurrentNode();
            break;
        case nmDestroyed:
            ForgetDestroyed(message->Sender);
            break;
        default:
            break;
        }
        return true;
    } catch (...) {
        return false;
    }
}
