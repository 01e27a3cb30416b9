// TOrtanisTreeView: a self-referencing archive table shown as a tree, whose selection and the
// dataset's current row follow each other. The tree is built with one query per node on the
// dataset's archive (rows whose LinkField holds the parent's key, 0 at the top level), restricted
// by the dataset's own where clause; the dataset is used only for its archive, its filter and its
// current row. Each key gets at most one node, so links that loop in the data end the building
// instead of recursing for ever. The view writes nothing but a renamed node's text.
#pragma once

#include "OrtanisBoundControl.h"

#include <QTreeWidgetItem>

#include <cstdint>
#include <memory>
#include <set>

class QTreeWidget;

// The data of a node the view builds: a first integer, always 0, and the row's key.
struct clsTreeData {
    int32_t First = 0;
    int32_t Key = 0;
};

// A node owns its data; deleting the node deletes it.
class TTreeNode : public QTreeWidgetItem {
public:
    explicit TTreeNode(const AnsiString& text);

    AnsiString Text() const { return text(0); }
    TTreeNode* Parent() const { return static_cast<TTreeNode*>(parent()); }
    int Count() const { return childCount(); }
    TTreeNode* Item(int index) const { return static_cast<TTreeNode*>(child(index)); }
    clsTreeData* Data() const { return data_.get(); }
    void SetData(std::unique_ptr<clsTreeData> data) { data_ = std::move(data); }

    int ImageIndex = -1;
    int SelectedIndex = -1;

private:
    friend class TOrtanisTreeView;
    // The text last given by the program or accepted from the user.
    AnsiString caption_;
    std::unique_ptr<clsTreeData> data_;
};

class TOrtanisTreeView : public TOrtanisBoundControl {
public:
    explicit TOrtanisTreeView(TComponent* owner);
    ~TOrtanisTreeView() override;
    MIBO_CLASS_NAME(TOrtanisTreeView, TOrtanisBoundControl)

    const clsString& GetTableName() const { return tableName_; }
    void SetTableName(const clsString& text) { tableName_ = text; }
    const clsString& GetKeyField() const { return keyField_; }
    void SetKeyField(const clsString& text) { keyField_ = text; }
    const clsString& GetOrderBy() const { return orderBy_; }
    void SetOrderBy(const clsString& text) { orderBy_ = text; }
    const clsString& GetNameField() const { return nameField_; }
    void SetNameField(const clsString& text) { nameField_ = text; }
    const clsString& GetLinkField() const { return linkField_; }
    void SetLinkField(const clsString& text) { linkField_ = text; }
    const clsString& GetImageIndexField() const { return imageIndexField_; }
    void SetImageIndexField(const clsString& text) { imageIndexField_ = text; }

    // Adds the children of the node (the top level for none) whose link holds the key, and
    // theirs, then expands the tree. Keys already in the tree are not added again.
    void Reload(TTreeNode* parent, int parentKey);
    // Selects the node of the dataset's current row, or none.
    void UpdateCurrentNode();

    int TopCount() const;
    TTreeNode* Top(int index) const;
    TTreeNode* Selected() const;
    void SetSelected(TTreeNode* node);

    // The texts from the top down to the node, joined with "/".
    static AnsiString GetPath(const TTreeNode* node);
    static clsTreeData* GetTreeData(const TTreeNode* node) { return node ? node->Data() : nullptr; }
    // The first node, in pre-order, with the key; null for key 0 or none.
    TTreeNode* FindNode(int key) const;
    // Walks the "/"-separated texts from the top level down; a missing part is added with the
    // image index when create is true, else the answer is null.
    TTreeNode* FindNode(const AnsiString& path, bool create, int imageIndex);
    // The last part of the path (after its last "/" or "\") added under the node of the rest.
    TTreeNode* AddChild(const AnsiString& path, std::unique_ptr<clsTreeData> data, int imageIndex);
    // Under the parent, or at the top level for none; null on failure.
    TTreeNode* AddChild(TTreeNode* parent, const AnsiString& text, int imageIndex,
                        std::unique_ptr<clsTreeData> data);

    // The user finished editing the node's text: a non-empty text on the selected node is taken
    // and written into NameField of the current row; anything else puts the old text back.
    void Edit(TTreeNode* node, const AnsiString& text);
    // The selection changed: the dataset moves to the node's row.
    void Change(TTreeNode* node);

    bool NotifyMe(const clsNotifyMessage* message) override;

protected:
    // Rebuilds the whole tree.
    void ShowField() override;
    void ShowEmpty() override;

private:
    QTreeWidget* Tree() const;
    // The dataset when its archive exists and is connected; the dataset itself may not be.
    TOrtanisDataSet* DataSetWithArchive() const;
    void Build(TTreeNode* parent, int parentKey, std::set<int>& shown);
    void SetCaption(TTreeNode* node, const AnsiString& text);

    clsString tableName_;
    clsString keyField_;
    clsString orderBy_;
    clsString nameField_;
    clsString linkField_;
    clsString imageIndexField_;
    // Selection and text changes made by the view itself are not the user's.
    bool quiet_ = false;
};
