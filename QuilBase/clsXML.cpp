/*
 * Holds a tree of markup nodes in which a parent keeps its children and a child points back to its
 * parent. Parse first normalizes the text, then goes from tag to tag with two cursors: current is
 * the open node that receives new children, last is the newest node and receives text. Write walks
 * the finished tree to produce text again, while LoadFromFile can first cut a document out of an
 * envelope and then hands it to Parse. Merging matches nodes by an attribute value, through the
 * same FindByAttribute that Parse uses in merge mode. Parse and MergeChildren keep the tree within
 * kMaxDepth; AddChild does not check it.
 */
#include "clsXML.h"

#include "Baseutils.h"
#include "clsCStrings.h"

#include <cstring>

namespace quilbase {

namespace {

bool StartsWithNoCase(const clsString& s, const char* prefix)
{
    const int n = static_cast<int>(std::strlen(prefix));
    return s.Length() >= n && Baseutils::CompareNoCaseN(s.c_str(), prefix, n) == 0;
}

// The working text of the reader: no UTF-8 signature, every tab, CR and LF a blank, runs of
// blanks outside quoted runs reduced to one, no blanks at either end.
clsString NormalizeMarkup(const clsString& input)
{
    int start = 0;
    if (input.Length() >= 3 && std::memcmp(input.c_str(), "\xEF\xBB\xBF", 3) == 0) start = 3;
    clsString out;
    // Each input byte gives at most one output byte, so this size is enough for the whole run.
    out.Reserve(input.Length() - start + 1, false, false);
    char quote = 0;
    bool blankOutside = false;
    for (int i = start; i < input.Length(); ++i) {
        char c = input[i];
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        // Inside quotes blanks are copied one for one, so a value keeps its spacing: a  b="x  y"
        // becomes a b="x  y". Tabs and line ends in a value have already become blanks.
        if (quote) {
            out.AppendChar(c);
            if (c == quote) quote = 0;
            blankOutside = false;
            continue;
        }
        if (c == ' ') {
            if (!blankOutside) out.AppendChar(c);
            blankOutside = true;
            continue;
        }
        blankOutside = false;
        if (c == '"' || c == '\'') quote = c;
        out.AppendChar(c);
    }
    out.Trim(' ');
    return out;
}

} // namespace

// key="value" pairs after the first blank of a tag text. Quotes do not protect "=", a word
// without "=" joins the key after it, and text left without "=" is one key with an empty value.
void clsXML::ReadAttributes(const clsString& tag, clsStrings& out)
{
    int p = tag.IndexOf(' ');
    if (p < 0) return;
    const int n = tag.Length();
    while (p >= 0 && p < n) {
        // For the tag text a x="1" y="2" the first round has p = 1, "=" at 3 and quotes at 4 and
        // 6; the key is x, the value 1, and p moves on to 7.
        const int eq = tag.IndexOf('=', p);
        clsString key = eq < 0 ? tag.Mid(p) : tag.SubString(p, eq - p);
        key.Trim(' ');
        // A tag text that ends in a blank and "/" leaves the slash as its last key; it is no
        // attribute and ends the reading.
        if (key.IsEmpty() || key.CompareNoCase("/") == 0) return;
        if (eq < 0) {
            out.Put(key, clsString(), true, false);
            return;
        }
        const int open = tag.IndexOf('"', eq + 1);
        if (open < 0) {
            out.Put(key, clsString(), true, false);
            return;
        }
        const int close = tag.IndexOf('"', open + 1);
        // A value whose closing quote is missing takes the rest of the tag text and is the last
        // one read.
        const clsString raw = close < 0 ? tag.Mid(open + 1) : tag.SubString(open + 1, close - open - 1);
        out.Put(key, raw.HtmlDecode(false), true, false);
        if (close < 0) return;
        p = close + 1;
    }
}

namespace {

int Height(const clsXML* node)
{
    // A node without children has height 0. MergeChildren uses the height to find out how deep a
    // copied subtree would reach.
    int deepest = 0;
    const auto& children = node->Children();
    for (int i = 0; i < children.Count(); ++i)
        if (const clsXML* child = children.Item(i)) {
            const int h = Height(child) + 1;
            if (h > deepest) deepest = h;
        }
    return deepest;
}

void CollectAll(clsXML* node, const clsString& pattern, clsPCollection<clsXML>& list, int flags)
{
    // The node itself is tested before its children, so the list follows the order of the
    // document.
    if (node->Name().Compare(pattern, flags) != 0) list.Add(node);
    const auto& children = node->Children();
    for (int i = 0; i < children.Count(); ++i)
        if (clsXML* child = children.Item(i)) CollectAll(child, pattern, list, flags);
}

} // namespace

clsXMLCollection::~clsXMLCollection() = default;

// Only the link to the parent is set here. The new node does not appear among the parent's
// children until the caller adds it there.
clsXML::clsXML(int kind, clsXML* parent, const clsString& name)
    : parent_(parent), kind_(kind), name_(name), children_(true)
{
    if (kind < xkDocument || kind > xkCData) ThrowRuntimeError("invalid xml type");
}

clsXML::clsXML(const clsString& text, clsXML* parent, const clsCStrings* folders)
    : parent_(parent), kind_(xkDocument), children_(true)
{
    // The result of Parse is dropped here: if the reading fails, the object still exists and holds
    // the nodes read up to that point.
    Parse(text, folders, true, false);
}

clsXML::~clsXML()
{
    name_.Clear(true);
    attributes_.Clear(true);
    text_.Clear(true);
    children_.Clear(true);
}

// ---- reading a node ----

clsString clsXML::Attribute(const clsString& key, int mode) const
{
    const int index = attributes_.Find(&key);
    // An attribute that is present with an empty value counts as found and ends the climb through
    // the parents.
    if (index >= 0) return attributes_.ValueAt(index);
    if (mode == 0 || !parent_) return clsString();
    // Mode 2 is handed on unchanged and climbs as far as the root. Any other nonzero mode turns
    // into 0, so that only the direct parent is asked.
    return parent_->Attribute(key, mode == 2 ? 2 : 0);
}

clsXML* clsXML::SetAttribute(const clsString& key, const clsString& value)
{
    if (!key.IsEmpty()) attributes_.Put(key, value, true, false);
    return this;
}

// ---- building ----

clsXML* clsXML::AddChild(int kind, const clsString& name)
{
    clsXML* node;
    // Only a CDATA node may be without a name; for the other kinds an empty name gives nullptr and
    // no node.
    if (kind == xkCData) node = new clsXML(kind, this, clsString());
    else if (name.IsEmpty()) return nullptr;
    else node = new clsXML(kind, this, name);
    // A negative result means the collection did not take the node, so it is still owned here and
    // has to be deleted.
    if (children_.AddPair(&node->name_, node) < 0) {
        delete node;
        return nullptr;
    }
    return node;
}

clsXML* clsXML::AddElement(const clsString& name)
{
    return AddChild(xkElement, name);
}

clsXML* clsXML::AddTextElement(const clsString& name, const clsString& text)
{
    clsXML* node = AddChild(xkText, name);
    if (node) node->SetText(text);
    return node;
}

clsXML* clsXML::SetChildText(const clsString& path, const clsString& text)
{
    if (clsXML* node = Find(path)) {
        node->SetText(text);
        return node;
    }
    return AddTextElement(path, text);
}

clsXML* clsXML::AddList(const clsString& list)
{
    // The list a(b,c) adds a below this node, then b and c below a. The ")" climbs back, so the
    // result is this node again.
    clsXML* current = this;
    clsString name;
    for (int i = 0; i < list.Length() && current; ++i) {
        const char c = list[i];
        if (c == '(') {
            // A "(" without a name before it makes current nullptr, which ends the loop and is the
            // result.
            current = name.IsEmpty() ? nullptr : current->AddElement(name);
            name.Clear();
        } else if (c == ')') {
            if (!name.IsEmpty()) current->AddElement(name);
            current = current->parent_;
            name.Clear();
        } else if (c == ',') {
            if (!name.IsEmpty()) current->AddElement(name);
            name.Clear();
        } else {
            name.AppendChar(c);
        }
    }
    return current;
}

// Copies the whole subtree. The copy knows the given parent but is not yet one of its children, so
// the caller must add it or delete it.
clsXML* clsXML::Clone(clsXML* parent) const
{
    clsXML* copy = new clsXML(kind_, parent, name_);
    copy->attributes_ = attributes_;
    copy->text_ = text_;
    for (int i = 0; i < children_.Count(); ++i) {
        const clsXML* child = children_.Item(i);
        if (!child) continue;
        // The child's copy gets the new node as its parent, so that Depth and Root work within the
        // copied tree.
        clsXML* childCopy = child->Clone(copy);
        if (copy->children_.AddPair(&child->name_, childCopy) < 0) delete childCopy;
    }
    return copy;
}

// ---- lookups ----

clsXML* clsXML::Child(const clsString& name, bool create)
{
    if (clsXML* child = children_.GetValueOf(&name)) return child;
    return create ? AddElement(name) : nullptr;
}

clsString clsXML::ChildText(const clsString& name) const
{
    const clsXML* child = children_.GetValueOf(&name);
    return child ? child->text_ : clsString();
}

clsXML* clsXML::Find(const clsString& path, const clsString& key, const clsString& value)
{
    clsXML* node = this;
    int steps = 0;
    int pos = 0;
    while (pos < path.Length()) {
        int slash = path.IndexOf('/', pos);
        if (slash < 0) slash = path.Length();
        // Empty steps are skipped, so a//b and a/b/ lead to the same node as a/b.
        if (slash > pos) {
            node = node->Child(path.SubString(pos, slash - pos), false);
            if (!node) return nullptr;
            ++steps;
        }
        pos = slash + 1;
    }
    // An empty path stays on this node, whereas a path of slashes alone names no step and finds
    // nothing.
    if (!path.IsEmpty() && steps == 0) return nullptr;
    if (!key.IsEmpty()) return node->FindByAttribute(key, value, clsString(), false);
    return node;
}

clsString clsXML::GetText(const clsString& path, const clsString& fallback)
{
    const clsXML* node = Find(path);
    // The fallback stands for a missing node only; a node that exists with an empty text gives the
    // empty text.
    return node ? node->text_ : fallback;
}

clsXML* clsXML::FindByAttribute(const clsString& key, const clsString& value, const clsString& name, bool create)
{
    // A missing attribute reads as an empty text, so an empty value matches the first node that
    // lacks the key. Callers that do not want this must test the value first, as Parse does with
    // its id.
    if (Attribute(key, 0).CompareNoCase(value) == 0) return this;
    for (int i = 0; i < children_.Count(); ++i) {
        clsXML* child = children_.Item(i);
        if (!child) continue;
        clsXML* found = child->FindByAttribute(key, value, clsString(), false);
        if (!found) continue;
        // The name is tested on the match that comes back from a child, not on this node, which
        // was already accepted above by its attribute alone.
        if (name.IsEmpty() || found->name_.CompareNoCase(name) == 0) return found;
    }
    if (!create) return nullptr;
    // The new element becomes a direct child of this node. With an empty name none can be made,
    // and the result is nullptr.
    clsXML* added = AddElement(name);
    if (added) added->SetAttribute(key, value);
    return added;
}

int clsXML::FindAll(const clsString& pattern, clsPCollection<clsXML>& list, int flags)
{
    // The nodes belong to this tree, so a list that would own them as well is turned down
    // unchanged. The count returned includes entries the list already had.
    if (list.Owns()) return list.Count();
    CollectAll(this, pattern, list, flags);
    return list.Count();
}

clsXML* clsXML::Root()
{
    clsXML* node = this;
    while (node->parent_) node = node->parent_;
    return node;
}

int clsXML::CollectLines(const clsString& prefix, const clsCStrings& keys, clsCStrings& lines) const
{
    if (kind_ == xkText) {
        // With prefix p., name a, the one key id of value 7 and text x, the line is p.a:7=x. A
        // missing attribute leaves its place empty, as in p.a:=x, so the number of fields stays
        // the same.
        clsString line(prefix);
        line += name_;
        for (int k = 0; k < keys.Count(); ++k) {
            line += ":";
            line += Attribute(keys.ValueAt(k), 0);
        }
        line += "=";
        line += text_;
        lines.AddValue(line);
    }
    for (int i = 0; i < children_.Count(); ++i)
        if (const clsXML* child = children_.Item(i)) child->CollectLines(prefix, keys, lines);
    return lines.Count();
}

int clsXML::Depth() const
{
    // The root has depth 0; each parent link adds one.
    int depth = 0;
    for (const clsXML* p = parent_; p; p = p->parent_) ++depth;
    return depth;
}

bool clsXML::IsAncestorOrSelfOf(const clsXML* node) const
{
    for (; node; node = node->parent_)
        if (node == this) return true;
    return false;
}

// ---- merging ----

clsXML* clsXML::MergeChildren(clsXML* source, const clsString& key, bool replace, bool noAdd)
{
    if (!source) return this;
    // A source that shares nodes with this subtree would change while it is read: merge from
    // a copy of it.
    clsXML* snapshot = nullptr;
    if (source->IsAncestorOrSelfOf(this) || IsAncestorOrSelfOf(source)) source = snapshot = source->Clone(nullptr);
    const int count = source->children_.Count();
    for (int i = 0; i < count; ++i) {
        clsXML* child = source->children_.Item(i);
        if (!child) continue;
        // The search begins at this node and covers its whole subtree, so a match may lie deeper
        // than the child does in the source.
        clsXML* match = FindByAttribute(key, child->Attribute(key, 0), clsString(), false);
        if (match) {
            match->attributes_.Merge(child->attributes_, replace);
            // The text is taken over even when replace is false, and also when it is empty;
            // replace governs the attributes alone.
            match->text_ = child->text_;
            match->MergeChildren(child, key, replace, noAdd);
        } else if (!noAdd) {
            // The copy would stand at Depth() + 1 and its deepest node Height(child) below that:
            // at depth 3 a child of height 2 reaches depth 6. A child that would go too deep is
            // left out, and the merge goes on with the next one.
            if (Depth() + 1 + Height(child) > kMaxDepth) continue;
            clsXML* copy = child->Clone(this);
            if (children_.AddPair(&child->name_, copy) < 0) delete copy;
        }
    }
    delete snapshot;
    return this;
}

clsXML* clsXML::ApplyClass(clsXML* pattern, const clsString& key, bool replace, bool replaceAttributes)
{
    if (!pattern) return this;
    // The node's own key value is saved before the merge, because replaceAttributes lets the
    // pattern overwrite it. It is put back before the children are merged, so the node keeps its
    // identity.
    const clsString own = Attribute(key, 0);
    if (pattern != this) {
        attributes_.Merge(pattern->attributes_, replaceAttributes);
        text_ = pattern->text_;
    }
    SetAttribute(key, own);
    return MergeChildren(pattern, key, replace, false);
}

// ---- text ----

namespace {

// Nesting of Parse calls on this thread; the outermost call starts the directive budget.
thread_local int tParseNesting = 0;

// Counting in constructor and destructor brings the count back down on every way out of Parse, its
// early returns included.
struct ParseNesting {
    ParseNesting() { ++tParseNesting; }
    ~ParseNesting() { --tParseNesting; }
    ParseNesting(const ParseNesting&) = delete;
    ParseNesting& operator=(const ParseNesting&) = delete;
};

} // namespace

// Gives the number of children, or a negative position when the reading fails. That position
// counts in the normalized text, not in the caller's, and nodes read before the failure stay in
// the tree.
int clsXML::Parse(const clsString& text, const clsCStrings* folders, bool clear, bool merge)
{
    // This test must come before the nesting object, which raises the count. A Parse entered while
    // another one runs on the thread then shares that one's budget.
    if (tParseNesting == 0) ResetDirectiveBudget();
    ParseNesting nesting;
    // Only the children go; the node's own attributes and text stay.
    if (clear) children_.Clear(true);
    const clsString w = NormalizeMarkup(text);
    const int n = w.Length();
    int pos = 0;
    clsXML* current = this;
    int currentDepth = Depth();
    clsXML* last = nullptr;
    while (pos >= 0 && pos < n) {
        const int lt = w.IndexOf('<', pos);
        if (lt < 0) break;
        // A ">" inside a quoted value does not end the tag, as in a t="1>0".
        const int gt = w.FindOutsideQuotes(">", lt + 1, '"', '\'', true);
        const clsString tagText = gt < 0 ? clsString() : w.SubString(lt + 1, gt - lt - 1);

        if (StartsWithNoCase(tagText, "![CDATA[")) {
            // The opening mark is nine characters long. The end is searched byte by byte from
            // there, since the content may hold quotes and ">" that mean nothing as markup.
            const int from = lt + 9;
            int end = -1;
            for (int i = from; i + 3 <= n; ++i)
                if (w[i] == ']' && w[i + 1] == ']' && w[i + 2] == '>') {
                    end = i;
                    break;
                }
            // Before any tag the position is 0, whose negative would read as an empty text.
            if (end < 0) return pos > 0 ? -pos : -1;
            // The section makes no node of its own: its raw text is appended to the newest node,
            // so adjoining sections join. Before any node there is nothing to hold it and it is
            // dropped.
            if (last) {
                last->kind_ = xkText;
                last->text_ += w.SubString(from, end - from);
            }
            // As after a tag, pos stands on the closing ">", so the text that follows begins at
            // pos + 1. With the section content at 12 and its end mark at 13, pos becomes 15.
            pos = end + 2;
            continue;
        }

        if (last && lt > pos + 1) {
            clsString between = w.SubString(pos + 1, lt - pos - 1).HtmlDecode(false);
            between.Trim(' ');
            // Blanks between tags leave the node as it is. Real text turns it into xkText, the
            // kind for which Write puts the text between start and end tag.
            if (!between.IsEmpty()) {
                last->text_ = between;
                last->kind_ = xkText;
            }
        }
        if (gt < 0) break; // a "<" that no ">" closes ends the text
        pos = gt;

        clsString tag(tagText);
        tag.Trim(' ');
        // Directives have to be caught before the general "?" case below, which would store them
        // as instruction nodes. A negative result ends the reading and is handed to the caller.
        if (StartsWithNoCase(tag, "?vk")) {
            const int result = RunDirective(tag, pos, current, last, folders);
            if (result < 0) return result;
            continue;
        }
        int kind = xkElement;
        const char first = tag.FirstChar();
        if (first == '!') {
            kind = xkComment;
            tag.Delete(0, 1);
        } else if (first == '/') {
            // The reader never climbs above the node it reads into.
            if (current == this || tag.Mid(1).CompareNoCase(current->name_) != 0) return -pos;
            // The cursor and its depth must move together, since the depth test for new nodes
            // relies on currentDepth instead of walking up the parents each time.
            current = current->parent_;
            --currentDepth;
            continue;
        } else if (first == '?') {
            kind = xkInstruction;
            // Takes off the "?" at both ends: ?xml a="1"? becomes xml a="1".
            tag = tag.Length() >= 2 ? tag.SubString(1, tag.Length() - 2) : clsString();
        } else if (tag.LastChar() == '/') {
            kind = xkEmpty;
            tag.DropRight(1);
        }

        clsStrings attributes;
        ReadAttributes(tag, attributes);
        const int blank = tag.IndexOf(' ');
        const clsString name = blank < 0 ? tag : tag.Left(blank);

        clsXML* node = nullptr;
        int nodeDepth = 0;
        if (merge) {
            const clsString id = attributes.Value("id");
            // An empty id is not searched for, because FindByAttribute would then return the first
            // node without an id.
            if (!id.IsEmpty()) node = current->FindByAttribute("id", id, clsString(), false);
            // A node found by id may lie several levels below current, so its depth is counted
            // afresh.
            if (node) nodeDepth = node->Depth();
        }
        if (!node) {
            // Too deep a nesting ends the reading as a failure, unlike in MergeChildren, which
            // skips the child.
            if (currentDepth + 1 > kMaxDepth) return -pos;
            node = current->AddChild(kind, name);
            if (!node) continue; // a tag without a name makes no node
            nodeDepth = currentDepth + 1;
        }
        last = node;
        for (int i = 0; i < attributes.Count(); ++i) {
            const clsString* key = attributes.GetKey(i);
            if (key) last->SetAttribute(*key, attributes.ValueAt(i));
        }
        // Only a plain element opens a level. The other kinds have no end tag that would lead back
        // up, so current stays where it is.
        if (kind == xkElement) {
            current = last;
            currentDepth = nodeDepth;
        }
    }
    return children_.Count();
}

void clsXML::Write(clsString& out, clsString& indent, bool compact) const
{
    const char* lineEnd = compact ? "" : "\r\n";
    const bool hasChildren = children_.Count() > 0;
    clsString name;
    if (kind_ != xkDocument) {
        name = name_.HtmlEncode();
        // A comment is written with its name too, and XML does not allow "--" inside a comment.
        name.Replace("--", "==", false, true);
        out += indent;
        switch (kind_) {
        case xkInstruction: out += "<?"; break;
        case xkComment: out += "<!--"; break;
        case xkCData: out += "<![CDATA["; break;
        default: out += "<";
        }
        out += name;
        for (int i = 0; i < attributes_.Count(); ++i) {
            const clsString* key = attributes_.GetKey(i);
            out += " ";
            if (key) out += *key;
            out += "=\"";
            out += attributes_.ValueAt(i).HtmlEncode();
            out += "\"";
        }
        switch (kind_) {
        case xkElement:
            // An element without children is closed right here; the second switch makes the same
            // test and then writes no end tag.
            out += hasChildren ? ">" : " />";
            out += lineEnd;
            break;
        case xkEmpty:
            out += "/>";
            out += lineEnd;
            break;
        case xkText:
            // The text follows the ">" directly, and its end tag comes without indent, so that no
            // line end or tab gets into the text when it is read again.
            out += ">";
            out += text_.HtmlEncode();
            break;
        case xkInstruction:
            out += "?>";
            out += lineEnd;
            break;
        // Comments and CDATA sections hold their text as it is, without entities, so it is not
        // encoded.
        default: out += text_;
        }
    }
    if (hasChildren) {
        // One indent text serves the whole recursion: a tab is added for the children and taken
        // off after them, so the end tag lines up with its start tag. The document node writes no
        // tag and adds none.
        if (kind_ != xkDocument && !compact) indent.AppendChar('\t');
        for (int i = 0; i < children_.Count(); ++i)
            if (const clsXML* child = children_.Item(i)) child->Write(out, indent, compact);
        if (kind_ != xkDocument) indent.DropRight(1);
    }
    switch (kind_) {
    case xkElement:
        if (!hasChildren) break;
        out += indent;
        out += "</";
        out += name;
        out += ">";
        out += lineEnd;
        break;
    case xkText:
        out += "</";
        out += name;
        out += ">";
        out += lineEnd;
        break;
    case xkComment:
        out += "-->";
        out += lineEnd;
        break;
    case xkCData:
        out += "]]>";
        out += lineEnd;
        break;
    default: break;
    }
}

clsString clsXML::ToString(const clsString& indent, bool compact) const
{
    clsString out;
    // Write changes the indent while it runs, so it gets a working copy. In compact mode the given
    // indent is ignored.
    clsString working = compact ? clsString() : indent;
    Write(out, working, compact);
    return out;
}

bool clsXML::SaveToFile(const clsString& file, bool overwrite)
{
    return ToString(clsString(), false).SaveToFile(file, overwrite);
}

} // namespace quilbase

namespace quilbase {

namespace {

// Plain byte search, NUL bytes included.
int FindBytes(const clsString& s, const char* what, int from)
{
    // The searched text is covered to its full length, while what ends at its first NUL.
    const int n = static_cast<int>(std::strlen(what));
    for (int i = from < 0 ? 0 : from; i + n <= s.Length(); ++i)
        if (std::memcmp(s.c_str() + i, what, n) == 0) return i;
    return -1;
}

// The XML document inside a signed or Base64-encoded envelope, with the octet-string chunk
// headers of the signature's encoding taken out; empty when there is none.
clsString ExtractDocument(const clsString& content)
{
    clsString data(content);
    int start = FindBytes(data, "<?xml ", 0);
    if (start < 0) {
        // Without an XML declaration in the raw bytes, the content is taken as Base64, decoded in
        // place and searched once more.
        data.Base64Decode();
        start = FindBytes(data, "<?xml ", 0);
        if (start < 0) return clsString();
    }
    const int n = data.Length();
    int root = start;
    // Steps over the declaration and other "<?" instructions to the first different tag: after an
    // XML declaration of 21 characters that starts at 0, root stops at 21.
    do {
        ++root;
        while (root < n && data[root] != '<') ++root;
    } while (root + 1 < n && data[root + 1] == '?');
    if (root + 1 >= n) return clsString();
    // The root's name ends at a blank, or where its tag or the name itself ends.
    int nameEnd = root + 1;
    while (nameEnd < n && std::strchr(" >/\t\r\n", data[nameEnd]) == nullptr) ++nameEnd;
    // The loop above stops at a NUL byte too, because strchr also finds the terminator of its
    // list. A name without any characters gives no document.
    if (nameEnd >= n || nameEnd == root + 1) return clsString();
    clsString endTag("</");
    endTag += data.SubString(root + 1, nameEnd - root - 1);
    endTag += ">";
    const int end = FindBytes(data, endTag.c_str(), nameEnd);
    if (end < 0) return clsString();
    const int stop = end + endTag.Length();

    clsString document;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data.c_str());
    for (int i = start; i < stop;) {
        // The byte 0x04 is not allowed in XML text, so outside a chunk it can only be the tag of
        // an octet string. Inside a chunk the bytes are copied without being looked at.
        if (p[i] != 0x04) {
            document.AppendChar(static_cast<char>(p[i++]));
            continue;
        }
        int length, header;
        if (i + 1 >= stop) break;
        if (p[i + 1] == 0x81) {
            if (i + 2 >= stop) break;
            length = p[i + 2];
            header = 3;
        } else if (p[i + 1] == 0x82) {
            if (i + 3 >= stop) break;
            // Two length bytes, high byte first: 03 E8 gives 3 * 256 + 232 = 1000.
            length = (p[i + 2] << 8) | p[i + 3];
            header = 4;
        } else {
            length = p[i + 1];
            header = 2;
        }
        i += header;
        // The last chunk may run on past the document's end tag, so its length is cut at stop.
        const int take = length < stop - i ? length : stop - i;
        document.Append(data.c_str() + i, take);
        i += take;
    }
    return document;
}

} // namespace

int clsXML::LoadFromFile(const clsString& file, bool extract, const clsCStrings* folders)
{
    clsCStrings search;
    const clsString folder = file.DirectoryOf('/');
    // The file's own folder comes first in the search list, ahead of the caller's folders; a file
    // name without a folder stands for the current one.
    search.AddValue(folder.IsEmpty() ? clsString(".") : folder);
    if (folders) search.Append(*folders);
    clsString content;
    // A file that cannot be read or is empty gives 0 before Parse clears anything, so the node
    // keeps its former children. The same holds when no document can be extracted.
    if (content.LoadFromFile(file) <= 0) return 0;
    if (extract) {
        content = ExtractDocument(content);
        if (content.IsEmpty()) return 0;
    }
    return Parse(content, &search, true, false);
}

} // namespace quilbase
