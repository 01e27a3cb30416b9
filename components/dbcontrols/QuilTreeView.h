// TQuilTreeView: the records of a class-library master dataset as a tree, each node carrying its
// record's key. A pop-up menu creates, renames, promotes, moves and deletes records; dragging a
// node onto another makes it that node's last child and writes the target's key into the record's
// link field; moving a node among its siblings numbers their order field 1, 2, 3, ... The records
// of a slave dataset are loaded under a master node when it is first selected.
#pragma once

#include "Controls.h"
#include "DB.h"
#include "Menus.h"
#include "OrtanisTreeView.h"

class QTreeWidget;

class TQuilTreeView : public TWinControl {
public:
    explicit TQuilTreeView(TComponent* owner);
    ~TQuilTreeView() override;
    MIBO_CLASS_NAME(TQuilTreeView, TWinControl)

    AnsiString CaptionForCreateItem;
    AnsiString CaptionForCreateSubItem;
    AnsiString CaptionForDeleteItem;
    AnsiString AskItemName;
    AnsiString AskDeleteItem;
    AnsiString OrderField;
    AnsiString CaptionForMoveUp;
    AnsiString CaptionForMoveDown;
    AnsiString CaptionRoot;
    AnsiString CaptionForChangeItem;
    AnsiString CaptionForPromoteItem;
    AnsiString IconField;
    bool AllowInternalEditing = false;
    bool HideLinked = false;
    AnsiString ListField;
    AnsiString KeyField;
    AnsiString LinkField;
    AnsiString KeyFieldSlave;
    AnsiString AskForMoveItem;

    TDataSource* GetDataSourceMaster() const { return master_; }
    void SetDataSourceMaster(TDataSource* source);
    TDataSource* GetDataSourceSlave() const { return slave_; }
    void SetDataSourceSlave(TDataSource* source);
    TDataSet* GetMasterDataSet() const;
    TDataSet* GetSlaveDataSet() const;
    // The selected node's key; 0 when nothing is selected.
    int GetSelectedKey() const;
    int SelectedKey() const { return GetSelectedKey(); }
    // Created by the first Reload.
    TPopupMenu* PopupMenu() const { return menu_; }

    int TopCount() const;
    TTreeNode* Top(int index) const;
    TTreeNode* Selected() const;
    void SetSelected(TTreeNode* node);
    static int NodeKey(const TTreeNode* node) { return node && node->Data() ? node->Data()->Key : 0; }

    void Reload();
    // Adds a node for every record of the dataset under the parent (the top level for none);
    // the node whose key is keyToSelect, or null.
    TTreeNode* LoadChildren(TTreeNode* parent, TDataSet* dataSet, int keyToSelect, const AnsiString& keyField);
    // Moves the master dataset to the record with the key; true when one has it.
    bool ItemSelect(int key);
    void NewItems(bool topLevel);
    bool NewItem(const AnsiString& text, int imageIndex, bool topLevel);
    // Asks for a name starting from text; the image index is always 0. True when confirmed.
    bool ChiediDati(AnsiString& text, int& imageIndex);
    void ItemChange();
    void ItemPromote();
    // step -1 or +1: the selected node among its siblings, then their order numbers.
    void ItemMove(int step);
    void ItemDelete();
    TMenuItem* AddMenuItem(const AnsiString& caption, int tag);
    void PopupMenuItemsClick(TMenuItem* item);
    void RecurseExpand(TTreeNode* node);
    void RecurseExpand();

    // The selection changed to the node.
    void Change(TTreeNode* node);
    // A drag from fromTree dropped onto the target node.
    void DragDrop(const TQuilTreeView* fromTree, TTreeNode* target);
    // Whether a drag from fromTree may drop here.
    bool DragOver(const TQuilTreeView* fromTree) const { return fromTree == this; }
    // Editing a node's text in place changes no record.
    void Edited(TTreeNode*, AnsiString&) {}

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    QTreeWidget* Tree() const;
    bool FieldsSet() const { return !ListField.isEmpty() && !KeyField.isEmpty() && !LinkField.isEmpty(); }
    // Moves the node to the index among the parent's children (-1: last), keeping it selected,
    // without the selection changes reaching Change.
    void Reparent(TTreeNode* node, TTreeNode* parent, int index);

    TDataSource* master_ = nullptr;
    TDataSource* slave_ = nullptr;
    TPopupMenu* menu_ = nullptr;
    bool quiet_ = false;
};
