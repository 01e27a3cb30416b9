// clsJSON: a small JSON reader. The text becomes a tree of named string values: an object or an
// array is an unnamed node whose children are its members or elements; a member is a node named
// after it, carrying a scalar value or, for an object or array value, the members or elements
// as its own children; an element that is a scalar is an unnamed node with the value, stored
// under the key "_object_". Every scalar is kept as text ("null", "true", numbers as written).
// The tree is read by the rest of the system as XML text (ToXml): unnamed nodes become
// "_object_" elements, each level indented by two more tabs, lines begun with CR LF.
#pragma once

#include "clsCollection.h"
#include "clsString.h"

namespace quilbase {

class clsCStrings;

class clsJSON {
public:
    clsJSON(const clsString& name = clsString(), const clsString& value = clsString());
    virtual ~clsJSON();

    clsJSON(const clsJSON&) = delete;
    clsJSON& operator=(const clsJSON&) = delete;

    // A missing or empty file reads as an empty text.
    bool LoadFromFile(const clsString& file);
    // False at a bad token, after the line "# bad JSON token: '...'" on the shared log; the
    // nodes read before it stay.
    bool Parse(const clsString& text);
    bool ParseTokens(const clsCStrings& tokens, int& index);

    clsString ToXml() const;
    clsString WriteXml(clsString& indent) const;

    const clsString& Name() const { return name_; }
    const clsString& Value() const { return value_; }
    const clsCollection<clsJSON, clsString>& Children() const { return children_; }
    clsJSON* Item(int index) const { return children_.Item(index); }

    // Objects and arrays nested deeper than this are refused as a bad token.
    static constexpr int kMaxDepth = 128;

private:
    // inArray: the level holds values (an array, or the top of the text).
    bool ParseLevel(const clsCStrings& tokens, int& index, int depth, bool inArray);

    clsString name_;
    clsString value_;
    clsCollection<clsJSON, clsString> children_;
};

} // namespace quilbase
