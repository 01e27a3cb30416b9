// clsXML: the program's in-memory XML document, a tree of nodes with a kind, a name, attributes
// in insertion order, a text and owned children in document order (each stored under its name,
// looked up ignoring case, first match wins).
//
// The reader is tolerant and not validating: no namespaces, DTD or encodings (bytes stay bytes,
// a UTF-8 signature is skipped); it collapses white space first and accepts unbalanced text.
// Malformed text never makes it read out of bounds: errors come back as the negative scan
// position. The writer is byte-exact: CR LF line ends and tab indentation, or one line when
// compact. Processing instructions "?vk" pull other files in (include, merge, class, dfm); the
// files they name are read only when they are regular files inside the search folders.
#pragma once

#include "clsCollection.h"
#include "clsPCollection.h"
#include "clsString.h"
#include "clsStrings.h"

namespace quilbase {

class clsCStrings;
class clsJSON;

enum tagXmlKind {
    xkDocument = 0,    // only its children are written
    xkElement = 1,     // start tag, children, end tag; without children "<a />"
    xkEmpty = 2,       // "<a/>"
    xkText = 3,        // start tag, text and end tag on one line
    xkInstruction = 4, // "<?target ...?>"
    xkComment = 5,     // "<!-- ... -->"
    xkCData = 6,       // "<![CDATA[ ... ]]>"
};

class clsXML {
public:
    // Raises "invalid xml type" for a kind outside 0..6. The node is not added to parent.
    clsXML(int kind, clsXML* parent, const clsString& name);
    // A document node holding text parsed with the given search folders (null: none).
    clsXML(const clsString& text, clsXML* parent, const clsCStrings* folders);
    virtual ~clsXML();

    clsXML(const clsXML&) = delete;
    clsXML& operator=(const clsXML&) = delete;

    // The result of Parse, or 0 for a missing or empty file and, with extract, for an envelope
    // that holds no document. The file's own folder is searched first for directive files.
    virtual int LoadFromFile(const clsString& file, bool extract = false, const clsCStrings* folders = nullptr);
    virtual bool SaveToFile(const clsString& file, bool overwrite = true);
    // Appends the elements of a form text file; always -1.
    virtual int LoadFormText(const clsString& file);
    virtual int LoadJSONFile(const clsString& file);
    virtual int FromJSON(const clsJSON& json);
    virtual int LoadJSONText(const clsString& text);
    // Walks down through "_object_" children, then follows path when it is not empty.
    virtual clsXML* DescendObjects(const clsString& path);

    int Kind() const { return kind_; }
    clsXML* Parent() const { return parent_; }
    clsString Name() const { return name_; }
    clsString Text() const { return text_; }
    void SetText(const clsString& text) { text_ = text; }
    const clsStrings& Attributes() const { return attributes_; }
    const clsCollection<clsXML, clsString>& Children() const { return children_; }

    // mode 0 this node only; 1 then the parent; 2 then every ancestor in turn.
    clsString Attribute(const clsString& key, int mode = 0) const;
    clsXML* SetAttribute(const clsString& key, const clsString& value);

    // Null for an empty name, except for a CDATA section, whose name is always empty.
    clsXML* AddChild(int kind, const clsString& name);
    clsXML* AddElement(const clsString& name);
    clsXML* AddTextElement(const clsString& name, const clsString& text);
    clsXML* SetChildText(const clsString& path, const clsString& text);
    // "a(b,d(e))": nested elements; returns the current node at the end.
    clsXML* AddList(const clsString& list);
    clsXML* Clone(clsXML* parent) const;

    clsXML* Child(const clsString& name, bool create = false);
    clsString ChildText(const clsString& name) const;
    // path: child names separated by "/"; with key, then FindByAttribute below the node reached.
    clsXML* Find(const clsString& path, const clsString& key = clsString(), const clsString& value = clsString());
    clsString GetText(const clsString& path, const clsString& fallback = clsString());
    clsXML* FindByAttribute(const clsString& key, const clsString& value, const clsString& name = clsString(),
                            bool create = false);
    // Pre-order, this node included; a list that owns its items is left untouched.
    int FindAll(const clsString& pattern, clsPCollection<clsXML>& list, int flags);
    clsXML* Root();
    int CollectLines(const clsString& prefix, const clsCStrings& keys, clsCStrings& lines) const;

    clsXML* MergeChildren(clsXML* source, const clsString& key, bool replace, bool noAdd);
    clsXML* ApplyClass(clsXML* pattern, const clsString& key, bool replace, bool replaceAttributes);

    // The number of children afterwards, or the negative scan position of the failing tag.
    int Parse(const clsString& text, const clsCStrings* folders, bool clear = true, bool merge = false);
    clsString ToString(const clsString& indent = clsString(), bool compact = false) const;

    // Elements nested deeper than this below the root are refused by the reader and are not
    // created by merges.
    static constexpr int kMaxDepth = 512;

private:
    static void ReadAttributes(const clsString& tag, clsStrings& out);
    static void ResetDirectiveBudget();
    int Depth() const;
    bool IsAncestorOrSelfOf(const clsXML* node) const;
    void Write(clsString& out, clsString& indent, bool compact) const;
    int RunDirective(const clsString& tag, int pos, clsXML* current, clsXML*& last, const clsCStrings* folders);

    clsXML* parent_;
    int kind_;
    clsString name_;
    clsStrings attributes_;
    clsString text_;
    clsCollection<clsXML, clsString> children_;
};

// Receives the results of FindAll; the nodes stay the tree's.
class clsXMLCollection : public clsPCollection<clsXML> {
public:
    clsXMLCollection() : clsPCollection<clsXML>(0) {}
    ~clsXMLCollection() override;
};

} // namespace quilbase
