/*
 * Keeps a QTreeWidget in step with a master dataset: Reload turns the records into top-level
 * nodes, and the editing methods write to the dataset and adjust the nodes. A node is tied to its
 * record only by its key, so ItemSelect puts the dataset on that record before a rename,
 * promotion, move or deletion writes to it. Selecting a node leads to Change, which positions the
 * master and fills a childless node from the slave. Menu commands arrive by tag in
 * PopupMenuItemsClick, and drops pass through the widget class into DragDrop.
 */
#include "QuilTreeView.h"

#include "Dialogs.h"
#include "Forms.h"
#include "Utilitiescomuni.h"
#include "Utilitiesdb.h"
#include "clsMouseWait.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTreeWidget>

#include <memory>

namespace {

// Marks the drags a tree starts with the tree itself, so a drop can tell its own drags from others.
const QString kDragOrigin = QStringLiteral("application/x-quiltreeview-origin");

// The tree's address as decimal text. It is only compared with this tree's own, never turned back
// into a pointer, so a payload from another process or a vanished tree does no more than fail to
// match.
QByteArray OriginOf(const TQuilTreeView* tree)
{
    return QByteArray::number(static_cast<qulonglong>(reinterpret_cast<quintptr>(tree)));
}

// The Qt side of the control: it turns drag, drop and context menu events into calls on its owner.
// The drag handlers do not call the base class, so Qt's own item moving never runs beside
// DragDrop.
class QuilTreeWidget : public QTreeWidget {
public:
    explicit QuilTreeWidget(TQuilTreeView* owner) : owner_(owner)
    {
        setHeaderHidden(true);
        setDragEnabled(true);
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
    }
    // Called from the owner's destructor. Every handler tests owner_ first, so events that still
    // reach the widget afterwards do nothing.
    void Forget() { owner_ = nullptr; }

protected:
    QStringList mimeTypes() const override { return QTreeWidget::mimeTypes() << kDragOrigin; }

    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        QMimeData* data = QTreeWidget::mimeData(items);
        // Qt gives no data when there is nothing to drag. Without the mark Origin returns null and
        // the drop is refused.
        if (data && owner_) data->setData(kDragOrigin, OriginOf(owner_));
        return data;
    }

    void dragEnterEvent(QDragEnterEvent* event) override { Accept(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { Accept(event); }

    // The tree moves its nodes itself: the drag's source must not remove anything afterwards.
    void dropEvent(QDropEvent* event) override
    {
        const TQuilTreeView* origin = Origin(event->mimeData());
        if (!owner_ || !owner_->DragOver(origin)) return event->ignore();
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // itemAt gives null over empty space, which DragDrop turns down. The cast holds because
        // NewNode makes all items of this tree, as TTreeNode.
        owner_->DragDrop(origin, static_cast<TTreeNode*>(itemAt(event->position().toPoint())));
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (owner_ && owner_->PopupMenu()) owner_->PopupMenu()->Popup(event->globalPos().x(), event->globalPos().y());
    }

private:
    // QDragEnterEvent derives from QDragMoveEvent, so one method answers both events.
    void Accept(QDragMoveEvent* event)
    {
        if (owner_ && owner_->DragOver(Origin(event->mimeData()))) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }

    // The tree the drag came from when it is this one; null for any other.
    const TQuilTreeView* Origin(const QMimeData* data) const
    {
        return owner_ && data && data->data(kDragOrigin) == OriginOf(owner_) ? owner_ : nullptr;
    }

    TQuilTreeView* owner_;
};

// The node belongs to the caller until it is added to a parent or to the tree, which then deletes
// it.
TTreeNode* NewNode(const AnsiString& text, int key, int imageIndex)
{
    auto* node = new TTreeNode(text);
    node->SetData(std::make_unique<clsTreeData>(clsTreeData{0, key}));
    node->ImageIndex = node->SelectedIndex = imageIndex;
    return node;
}

// Climbs from the node itself, so a node counts as within itself. With A over B over C, asking for
// C within A visits C, B, A and returns true.
bool IsWithin(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor)
{
    for (; node; node = node->parent())
        if (node == ancestor) return true;
    return false;
}

} // namespace

TQuilTreeView::TQuilTreeView(TComponent* owner) : TWinControl(owner, new QuilTreeWidget(this))
{
    // Qt emits this for selections made in code too, so SetSelected also ends in Change unless
    // quiet_ is set. The current item can be null, which Change ignores.
    QObject::connect(Tree(), &QTreeWidget::currentItemChanged, Tree(), [this](QTreeWidgetItem* current) {
        if (!quiet_ && !IsDestroying()) Change(static_cast<TTreeNode*>(current));
    });
}

// The widget's ways back are cut before the members go: a signal or event delivered later would
// otherwise reach a partly destroyed object. Setting both sources to null then withdraws this
// control's free notifications.
TQuilTreeView::~TQuilTreeView()
{
    Destroying();
    if (auto* tree = static_cast<QuilTreeWidget*>(Tree())) {
        tree->Forget();
        tree->disconnect();
    }
    SetDataSourceMaster(nullptr);
    SetDataSourceSlave(nullptr);
}

QTreeWidget* TQuilTreeView::Tree() const { return static_cast<QTreeWidget*>(Widget()); }

void TQuilTreeView::SetDataSourceMaster(TDataSource* source)
{
    // One source may serve as both master and slave. The notification is withdrawn only when the
    // other role does not still need it.
    if (master_ && master_ != slave_) master_->RemoveFreeNotification(this);
    master_ = source;
    if (master_) master_->FreeNotification(this);
}

void TQuilTreeView::SetDataSourceSlave(TDataSource* source)
{
    if (slave_ && slave_ != master_) slave_->RemoveFreeNotification(this);
    slave_ = source;
    if (slave_) slave_->FreeNotification(this);
}

void TQuilTreeView::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != opRemove) return;
    // Separate tests rather than else branches, because the same source can be master and slave at
    // once, and both pointers must be cleared.
    if (component == master_) master_ = nullptr;
    if (component == slave_) slave_ = nullptr;
    if (component == menu_) menu_ = nullptr;
}

TDataSet* TQuilTreeView::GetMasterDataSet() const { return master_ ? master_->DataSet() : nullptr; }
TDataSet* TQuilTreeView::GetSlaveDataSet() const { return slave_ ? slave_->DataSet() : nullptr; }

int TQuilTreeView::TopCount() const { return Tree() ? Tree()->topLevelItemCount() : 0; }
TTreeNode* TQuilTreeView::Top(int index) const
{
    return Tree() ? static_cast<TTreeNode*>(Tree()->topLevelItem(index)) : nullptr;
}
TTreeNode* TQuilTreeView::Selected() const { return Tree() ? static_cast<TTreeNode*>(Tree()->currentItem()) : nullptr; }
void TQuilTreeView::SetSelected(TTreeNode* node)
{
    if (Tree()) Tree()->setCurrentItem(node);
}
int TQuilTreeView::GetSelectedKey() const { return NodeKey(Selected()); }

void TQuilTreeView::Reload()
{
    TDataSet* dataSet = GetMasterDataSet();
    if (!dataSet || !FieldsSet() || !Visible()) return;
    // The menu is built once. Captions and AllowInternalEditing therefore have to be set before
    // the first Reload that gets this far; later changes do not alter it.
    if (!menu_) {
        menu_ = new TPopupMenu(this);
        if (AllowInternalEditing) {
            AddMenuItem(CaptionForCreateItem, 0);
            AddMenuItem(CaptionForCreateSubItem, 1);
            AddMenuItem(CaptionForChangeItem, 2);
            AddMenuItem(CaptionForPromoteItem, 3);
            AddMenuItem("-", -1);
        }
        if (!CaptionForMoveUp.isEmpty()) AddMenuItem(CaptionForMoveUp, 4);
        if (!CaptionForMoveDown.isEmpty()) AddMenuItem(CaptionForMoveDown, 5);
        if (AllowInternalEditing) {
            AddMenuItem("-", -1);
            AddMenuItem(CaptionForDeleteItem, 6);
        }
    }
    if (dataSet->Active()) {
        dataSet->DisableControls();
        // Qt's stand-in for hiding the tree while it is rebuilt: no painting, and the focus stays.
        Tree()->setUpdatesEnabled(false);
        try {
            // The key has to be read before clear() deletes the nodes; it is how the selection is
            // found again among the new ones.
            const int key = GetSelectedKey();
            Tree()->clear();
            if (TTreeNode* node = LoadChildren(nullptr, dataSet, key, KeyField)) {
                SetSelected(node);
                node->setExpanded(true);
            }
        } catch (const std::exception&) {
        }
        Tree()->setUpdatesEnabled(true);
        dataSet->EnableControls();
    }
    RecurseExpand();
}

// Refreshes the dataset and walks it from first to last record. An exception ends the walk but
// keeps the nodes added so far, and painting and controls are switched back on after the catch
// either way.
TTreeNode* TQuilTreeView::LoadChildren(TTreeNode* parent, TDataSet* dataSet, int keyToSelect,
                                       const AnsiString& keyField)
{
    if (!dataSet) return nullptr;
    RefreshDataSet(dataSet);
    if (!FieldsSet()) return nullptr;
    TTreeNode* found = nullptr;
    dataSet->DisableControls();
    Tree()->setUpdatesEnabled(false);
    try {
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            // Only top-level loading skips linked records; rows loaded under a parent are all
            // kept. The continue still runs Next() in the loop header, so the walk goes on.
            if (!parent && HideLinked && GetDataSetInt(dataSet, LinkField) != 0) continue;
            const int key = keyField.isEmpty() ? 0 : GetDataSetInt(dataSet, keyField);
            const int image = IconField.isEmpty() ? 0 : GetDataSetInt(dataSet, IconField);
            TTreeNode* node = NewNode(GetDataSetText(dataSet, ListField), key, image);
            if (parent) parent->addChild(node);
            else Tree()->addTopLevelItem(node);
            // The first record with the key wins if several share it.
            if (!found && key == keyToSelect) found = node;
        }
    } catch (const std::exception&) {
    }
    Tree()->setUpdatesEnabled(true);
    dataSet->EnableControls();
    return found;
}

void TQuilTreeView::Change(TTreeNode* node)
{
    if (!node) return;
    try {
        const int key = NodeKey(node);
        // Key 0 stands for a node without a key of its own, such as a slave row loaded while
        // KeyFieldSlave is empty. The master is then put on the parent node's record.
        if (key != 0) {
            ItemSelect(key);
            // The master is positioned first, so a slave that follows its current record is read
            // for this node. The child count keeps a filled node from being loaded twice; one that
            // got no rows is tried again at its next selection.
            if (GetSlaveDataSet() && node->childCount() == 0) LoadChildren(node, GetSlaveDataSet(), 0, KeyFieldSlave);
        } else if (node->Parent()) {
            ItemSelect(NodeKey(node->Parent()));
        }
    } catch (const std::exception&) {
    }
}

bool TQuilTreeView::ItemSelect(int key)
{
    TDataSet* dataSet = GetMasterDataSet();
    if (!dataSet || !FieldsSet() || !dataSet->Active()) return false;
    bool found = false;
    dataSet->DisableControls();
    try {
        // The loop advances only after a mismatch, so a hit leaves the dataset standing on the
        // record. Without a hit it ends at Eof, and callers must not edit when false comes back.
        for (dataSet->First(); !dataSet->Eof() && !found; ) {
            found = GetDataSetInt(dataSet, KeyField) == key;
            if (!found) dataSet->Next();
        }
    } catch (const std::exception&) {
    }
    dataSet->EnableControls();
    return found;
}

bool TQuilTreeView::ChiediDati(AnsiString& text, int& imageIndex)
{
    imageIndex = 0;
    return InputQuery(CaptionForCreateItem, AskItemName, text);
}

// Asks for names again and again until the dialog is cancelled or the name is empty, adding one
// record for each.
void TQuilTreeView::NewItems(bool topLevel)
{
    TTreeNode* parent = topLevel ? nullptr : Selected();
    if (parent) parent->setExpanded(true);
    for (;;) {
        AnsiString text;
        int image = 0;
        if (!ChiediDati(text, image) || text.isEmpty()) break;
        NewItem(text, image, topLevel);
        // NewItem takes its parent from the selection, so the parent is selected again to receive
        // the next item as well.
        if (parent) SetSelected(parent);
    }
    if (TTreeNode* selected = Selected()) selected->setExpanded(true);
}

bool TQuilTreeView::NewItem(const AnsiString& text, int imageIndex, bool topLevel)
{
    TDataSet* dataSet = GetMasterDataSet();
    TTreeNode* parent = topLevel ? nullptr : Selected();
    if (!dataSet || (!topLevel && !parent) || !dataSet->Active()) return false;
    bool added = false;
    dataSet->DisableControls();
    try {
        dataSet->Append();
        SetDataSetText(dataSet, ListField, text);
        // A link of 0 marks a top-level record, the same value HideLinked tests in LoadChildren.
        SetDataSetInt(dataSet, LinkField, parent ? NodeKey(parent) : 0);
        SetDataSetInt(dataSet, IconField, imageIndex);
        dataSet->Post();
        // The key is read after Post, so one assigned while the record is stored is picked up. If
        // Post throws, no node is made.
        TTreeNode* node = NewNode(text, GetDataSetInt(dataSet, KeyField), imageIndex);
        if (parent) parent->addChild(node);
        else Tree()->addTopLevelItem(node);
        added = true;
    } catch (const std::exception&) {
    }
    dataSet->EnableControls();
    return added;
}

void TQuilTreeView::ItemChange()
{
    TTreeNode* node = Selected();
    if (!node || !ItemSelect(NodeKey(node))) return;
    try {
        AnsiString text = node->Text();
        int image = 0;
        if (!ChiediDati(text, image)) return;
        node->setText(0, text);
        node->ImageIndex = node->SelectedIndex = image;
        TDataSet* dataSet = GetMasterDataSet();
        dataSet->Edit();
        SetDataSetText(dataSet, ListField, text);
        SetDataSetInt(dataSet, IconField, image);
        dataSet->Post();
    } catch (const std::exception&) {
    }
}

void TQuilTreeView::ItemPromote()
{
    TTreeNode* node = Selected();
    if (!node || !ItemSelect(NodeKey(node)) || LinkField.isEmpty()) return;
    try {
        TDataSet* dataSet = GetMasterDataSet();
        dataSet->Edit();
        ClearDataSetField(dataSet, LinkField);
        dataSet->Post();
        // The tree is rebuilt instead of moving the node; Reload notes the selected key and
        // selects the node again if its record is loaded.
        Reload();
    } catch (const std::exception&) {
    }
}

// Needs a node of this tree and a non-null parent. The index counts the siblings after the node
// has been taken out, and one past the end also means last.
void TQuilTreeView::Reparent(TTreeNode* node, TTreeNode* parent, int index)
{
    // Taking out the current item makes Qt select another. Without this flag Change would run for
    // it and move the dataset to a different record.
    quiet_ = true;
    QTreeWidgetItem* from = node->parent();
    if (from) from->removeChild(node);
    else Tree()->takeTopLevelItem(Tree()->indexOfTopLevelItem(node));
    parent->insertChild(index < 0 || index > parent->childCount() ? parent->childCount() : index, node);
    Tree()->setCurrentItem(node);
    quiet_ = false;
}

void TQuilTreeView::ItemMove(int step)
{
    TDataSet* dataSet = GetMasterDataSet();
    if (!dataSet || !dataSet->Active()) return;
    clsMouseWait wait;
    dataSet->DisableControls();
    try {
        TTreeNode* node = Selected();
        TTreeNode* parent = node ? node->Parent() : nullptr;
        // Top-level nodes have no parent node here, so they are neither moved nor numbered.
        if (parent) {
            const int count = parent->childCount();
            const int index = parent->indexOfChild(node);
            // Among four siblings, index 1 with step 1 gives place 3 and target 2; with step -1 it
            // gives place 0 and target 0. Index 3 with step 1 gives place 5, which is held at
            // target 3, so nothing moves.
            const int place = index + step + (step > 0 ? 1 : 0);
            // The place is counted among the siblings before the node leaves them.
            int target = index;
            if (place >= count) target = count - 1;
            else if (place < 0) target = 0;
            else if (place != index) target = place > index ? place - 1 : place;
            if (target != index) Reparent(node, parent, target);
            // All siblings are renumbered, not just the two that changed places: A, B, C with B
            // moved down becomes A 1, C 2, B 3. A node whose record is not found is passed over,
            // leaving its number unused.
            for (int i = 0; i < parent->childCount(); ++i) {
                if (!ItemSelect(NodeKey(parent->Item(i)))) continue;
                dataSet->Edit();
                SetDataSetInt(dataSet, OrderField, i + 1);
                dataSet->Post();
            }
        }
    } catch (const std::exception&) {
    }
    dataSet->EnableControls();
}

void TQuilTreeView::ItemDelete()
{
    TTreeNode* node = Selected();
    if (!node || !ItemSelect(NodeKey(node))) return;
    try {
        if (Application->MessageBox(AskDeleteItem, node->Text(), MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
            return;
        // The record goes first: if Delete throws, the node stays. Deleting a QTreeWidgetItem also
        // takes it out of the tree, along with its children.
        GetMasterDataSet()->Delete();
        delete node;
    } catch (const std::exception&) {
    }
}

void TQuilTreeView::DragDrop(const TQuilTreeView* fromTree, TTreeNode* target)
{
    TDataSet* dataSet = GetMasterDataSet();
    TTreeNode* dragged = Selected();
    if (fromTree != this || !master_ || !target || !dragged || target == dragged || !dataSet || !dataSet->Active())
        return;
    // A node dropped inside its own branch would take itself as an ancestor.
    if (IsWithin(target, dragged)) return;
    try {
        // Any answer but Yes, closing the box included, leaves both record and tree as they were.
        // An empty AskForMoveItem skips the question.
        if (!AskForMoveItem.isEmpty() && ShowMessageBox(AskForMoveItem, true, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
            return;
        dataSet->Edit();
        SetDataSetInt(dataSet, LinkField, NodeKey(target));
        dataSet->Post();
        // Done after Post, so a failed write leaves the node where it was.
        Reparent(dragged, target, -1);
    } catch (const std::exception&) {
    }
}

TMenuItem* TQuilTreeView::AddMenuItem(const AnsiString& caption, int tag)
{
    if (!menu_) return nullptr;
    auto* item = new TMenuItem(menu_);
    item->SetCaption(caption);
    item->SetTag(tag);
    item->OnClick = [this](TObject* sender) { PopupMenuItemsClick(static_cast<TMenuItem*>(sender)); };
    menu_->Add(item);
    return item;
}

void TQuilTreeView::PopupMenuItemsClick(TMenuItem* item)
{
    if (!item) return;
    try {
        // The tags must match those Reload gives the items. Separators carry -1 and fall to the
        // default.
        switch (item->Tag()) {
        case 0: NewItems(true); break;
        case 1: NewItems(false); break;
        case 2: ItemChange(); break;
        case 3: ItemPromote(); break;
        case 4: ItemMove(-1); break;
        case 5: ItemMove(1); break;
        case 6: ItemDelete(); break;
        default: break;
        }
    } catch (const std::exception&) {
    }
}

void TQuilTreeView::RecurseExpand(TTreeNode* node)
{
    if (!node) return;
    node->setExpanded(true);
    for (int i = 0; i < node->Count(); ++i) RecurseExpand(node->Item(i));
}

void TQuilTreeView::RecurseExpand()
{
    for (int i = 0; i < TopCount(); ++i) RecurseExpand(Top(i));
}
