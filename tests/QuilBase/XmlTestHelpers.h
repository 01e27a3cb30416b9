// Small helpers the XML tests share: byte-exact conversions and a one-line dump of a tree,
// kind:name[attr=value,...]"text"(children).
#pragma once

#include "clsXML.h"

#include <string>

namespace xmltest {

using quilbase::clsString;
using quilbase::clsStrings;
using quilbase::clsXML;

// Copies by length, so a NUL inside the text does not cut it short.
inline std::string S(const clsString& s)
{
    return std::string(s.c_str(), s.Length());
}

inline clsString C(const std::string& s)
{
    clsString r;
    r.SetBytes(s.data(), static_cast<int>(s.size()));
    return r;
}

// Parts that are empty are left out, brackets included, and children follow in order through
// recursion. A node of kind 2 named r with attributes a=1 and b=2 and one bare child c of the same
// kind gives 2:r[a=1,b=2](2:c). Each attribute must have a key, since it is dereferenced
// unchecked.
inline std::string Dump(const clsXML& node)
{
    std::string out = std::to_string(node.Kind()) + ":" + S(node.Name());
    const clsStrings& attributes = node.Attributes();
    if (attributes.Count() > 0) {
        out += "[";
        for (int i = 0; i < attributes.Count(); ++i) {
            if (i) out += ",";
            out += S(*attributes.GetKey(i)) + "=" + S(attributes.ValueAt(i));
        }
        out += "]";
    }
    if (!node.Text().IsEmpty()) out += "\"" + S(node.Text()) + "\"";
    if (node.Children().Count() > 0) {
        out += "(";
        for (int i = 0; i < node.Children().Count(); ++i) {
            if (i) out += " ";
            out += Dump(*node.Children().Item(i));
        }
        out += ")";
    }
    return out;
}

} // namespace xmltest
