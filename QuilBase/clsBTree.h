// clsBTree: an unbalanced binary tree of keys that keeps equal keys together. Each node holds
// one key, its two children, a list of further nodes with the same key, its parent and the
// heights of its two subtrees. Nodes own their children and their list; the tree owns its root.
#pragma once

#include <algorithm>
#include <vector>

namespace quilbase {

template <class T>
class clsBTreeNode {
public:
    explicit clsBTreeNode(const T& key) : Key(key) {}
    virtual ~clsBTreeNode()
    {
        delete Left;
        delete Right;
        for (clsBTreeNode* n : Equal) delete n;
    }

    clsBTreeNode(const clsBTreeNode&) = delete;
    clsBTreeNode& operator=(const clsBTreeNode&) = delete;

    // Takes ownership of node; returns the greater of this node's two subtree heights.
    virtual int Insert(clsBTreeNode* node)
    {
        if (node == nullptr) return std::max(LeftHeight, RightHeight);
        clsBTreeNode* at = this;
        for (;;) {
            if (node->Key < at->Key) {
                if (at->Left == nullptr) {
                    Attach(at, node, true);
                    break;
                }
                at = at->Left;
            } else if (at->Key < node->Key) {
                if (at->Right == nullptr) {
                    Attach(at, node, false);
                    break;
                }
                at = at->Right;
            } else {
                // The node joins the list; its subtrees go back into the tree under this key.
                clsBTreeNode* left = node->Left;
                clsBTreeNode* right = node->Right;
                node->Left = node->Right = nullptr;
                node->LeftHeight = node->RightHeight = 0;
                node->Parent = at;
                at->Equal.push_back(node);
                if (left != nullptr) {
                    left->Parent = nullptr;
                    if (at->Left == nullptr) Attach(at, left, true);
                    else at->Left->Insert(left);
                }
                if (right != nullptr) {
                    right->Parent = nullptr;
                    if (at->Right == nullptr) Attach(at, right, false);
                    else at->Right->Insert(right);
                }
                break;
            }
        }
        return std::max(LeftHeight, RightHeight);
    }

    T Key;
    clsBTreeNode* Left = nullptr;
    clsBTreeNode* Right = nullptr;
    std::vector<clsBTreeNode*> Equal;
    clsBTreeNode* Parent = nullptr;
    int LeftHeight = 0;
    int RightHeight = 0;

private:
    static void Attach(clsBTreeNode* parent, clsBTreeNode* child, bool left)
    {
        child->Parent = parent;
        (left ? parent->Left : parent->Right) = child;
        // Heights upward until a node is not a child of its parent (an equal-list node).
        for (clsBTreeNode* c = child; c->Parent != nullptr; c = c->Parent) {
            clsBTreeNode* p = c->Parent;
            const int h = std::max(c->LeftHeight, c->RightHeight) + 1;
            if (p->Left == c) p->LeftHeight = h;
            else if (p->Right == c) p->RightHeight = h;
            else break;
        }
    }
};

template <class T>
class clsBTree {
public:
    clsBTree() = default;
    virtual ~clsBTree() { Clear(); }

    clsBTree(const clsBTree&) = delete;
    clsBTree& operator=(const clsBTree&) = delete;

    void Insert(const T& key)
    {
        auto* node = new clsBTreeNode<T>(key);
        if (Root == nullptr) Root = node;
        else Root->Insert(node);
    }
    void Clear()
    {
        delete Root;
        Root = nullptr;
    }

    clsBTreeNode<T>* Root = nullptr;
};

} // namespace quilbase
