// The ways a clsXML is filled from something other than plain XML text: the "?vk" directives
// that pull in other files (include, merge, class, dfm), class-library form text, and JSON.
//
// Directive files are read only when they are regular files inside one of the search folders
// (the folder of the document read first), reached without ".." and without symbolic links
// that lead out. A file already being read further up is refused, and the number of nested
// and total reads is bounded, so no set of files can make a parse run away.
#include "clsXML.h"

#include "Windows1252.h"
#include "clsC.h"
#include "clsCStrings.h"
#include "clsFile.h"
#include "clsJSON.h"
#include "clsMutex.h"
#include "clsTSafeOutput.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace quilbase {

namespace {

// Compared with the number of files on the open stack, which only include and merge push to. Once
// 16 are open, include, merge and dfm are all refused.
constexpr int kMaxNestedReads = 16;
constexpr int kMaxReads = 1000;
// Bounds the sum of pattern sizes over the class directives since the last reset. A pattern that
// doubles from one node with each use (1, 2, 4 and so on) adds up to 1,048,575 at the twentieth
// use, which is refused.
constexpr int64_t kMaxClassNodes = 1000000;

struct DirectiveBudget {
    int reads = 0;
    int64_t classNodes = 0;
    std::vector<std::string> open; // files being read, outermost first
};

// A nested parse started by include or merge runs on the same thread, so it shares these counts
// with the parse around it, while parses on other threads have their own.
thread_local DirectiveBudget tBudget;

// The form files read by "dfm", each converted once and kept until the program ends.
struct FormCache {
    // Guards both the pointer and the trees behind it. Pointers into a cached tree must not be
    // used after the lock is released.
    clsMutex lock;
    clsCollection<clsXML, clsString>* documents = nullptr;
    ~FormCache() { delete documents; }
};

FormCache& Forms()
{
    // A function-local static is built at the first call, and the language makes that first call
    // thread-safe, so the lock exists before two threads can compete for it.
    static FormCache cache;
    return cache;
}

// Resolves symbolic links, "." and relative parts, so that results can be compared as plain
// strings. An empty path means the current directory; an empty result means the path could not be
// resolved.
std::string RealPath(const clsString& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.IsEmpty() ? "." : path.c_str(), resolved)) return std::string();
    return resolved;
}

// The real path of the file that a directive names, or empty when it must not be read.
std::string DirectiveFile(const clsString& main, const clsCStrings* folders)
{
    // Without search folders no file directive can succeed. FromJSON relies on this: it parses
    // with null folders, so converted JSON cannot pull in files.
    if (!folders || folders->Count() == 0 || main.IsEmpty()) return std::string();
    // Must come before the loop below, which splits at "/" only; otherwise a ".." between
    // backslashes would go unnoticed.
    const clsString name = main.ReplaceChar('\\', '/');
    int pos = 0;
    // Compares whole path parts: "a/../b" is refused at its second part, while "a/..b" passes. The
    // last part has no slash after it, so the name's length ends it and pos then moves past the
    // end.
    while (pos >= 0 && pos <= name.Length()) {
        int slash = name.IndexOf('/', pos);
        if (slash < 0) slash = name.Length();
        if (name.SubString(pos, slash - pos).CompareNoCase("..") == 0) return std::string();
        pos = slash + 1;
    }
    const clsString found = clsFile::FindFile(name, folders, true);
    if (found.IsEmpty()) return std::string();
    const std::string real = RealPath(found);
    struct stat st;
    // Checked on the resolved path, so a link is judged by its target. Folders, pipes and devices
    // are turned away before anything tries to read them.
    if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
    for (int i = 0; i < folders->Count(); ++i) {
        std::string root = RealPath(folders->ValueAt(i));
        if (root.empty()) continue;
        // The closing slash makes the prefix test stop at a folder boundary: "/data/forms/" does
        // not match "/data/forms2/a.xml", which "/data/forms" would.
        if (root.back() != '/') root += '/';
        // The real path is returned, not the name as written, so that IsOpen and the form cache
        // recognise one file under different spellings.
        if (real.compare(0, root.size(), root) == 0) return real;
    }
    return std::string();
}

bool IsOpen(const std::string& file)
{
    for (const std::string& f : tBudget.open)
        if (f == file) return true;
    return false;
}

// Pushes the file on the stack of files being read for the object's life.
class OpenFile {
public:
    // Tying push and pop to scope keeps the stack right on every way out, exceptions included.
    // Objects must end in reverse order of creation, because the destructor removes whatever is
    // last.
    explicit OpenFile(const std::string& file) { tBudget.open.push_back(file); }
    ~OpenFile() { tBudget.open.pop_back(); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
};

// A file's content from after its first ">" to before its last "<".
clsString InnerContent(const clsString& content)
{
    const int open = content.IndexOf('>');
    int close = -1;
    for (int i = content.Length() - 1; i >= 0; --i)
        if (content[i] == '<') {
            close = i;
            break;
        }
    // For "<a><b/></a>" open is 2 and close is 7, giving "<b/>". Text with a single tag has its
    // last "<" before its first ">" and gives an empty result.
    if (open < 0 || close < 0 || close <= open) return clsString();
    return content.SubString(open + 1, close - open - 1);
}

// Counts the node itself, so a leaf gives 1. The recursion goes as deep as the tree.
int64_t SubtreeSize(const clsXML* node)
{
    int64_t size = 1;
    const auto& children = node->Children();
    for (int i = 0; i < children.Count(); ++i)
        if (const clsXML* child = children.Item(i)) size += SubtreeSize(child);
    return size;
}

bool IsStrictDescendant(const clsXML* node, const clsXML* ancestor)
{
    // Starts at the parent, so a node is not its own descendant, and a null node gives false.
    for (const clsXML* p = node ? node->Parent() : nullptr; p; p = p->Parent())
        if (p == ancestor) return true;
    return false;
}

// The field type named by a field class: TIntegerField gives integer, TStringField string.
clsString FieldType(const clsString& fieldClass)
{
    // TIntegerField loses "Field", then its first letter, and ends as "integer". TAutoIncField
    // comes out as "autoinc" and is mapped to integer, TBCDField as "bcd" and is mapped to
    // currency.
    clsString type = fieldClass.Replaced("Field", "", false, false);
    type = type.Mid(1).ToLower();
    if (type.CompareNoCase("autoinc") == 0) return "integer";
    if (type.CompareNoCase("bcd") == 0) return "currency";
    return type;
}

} // namespace

// Call this only when no OpenFile is alive on the thread: it empties the stack, and a live
// object's destructor would then pop from an empty vector.
void clsXML::ResetDirectiveBudget()
{
    tBudget.reads = 0;
    tBudget.classNodes = 0;
    tBudget.open.clear();
}

// Runs the tag's attributes in order, each as one command: class, dfm and merge by name, and any
// other key as an include. The first failure returns the negated position and skips the rest, but
// what earlier commands did to current stays.
int clsXML::RunDirective(const clsString& tag, int pos, clsXML* current, clsXML*& last, const clsCStrings* folders)
{
    clsStrings commands;
    ReadAttributes(tag, commands);
    for (int i = 0; i < commands.Count(); ++i) {
        const clsString* keyText = commands.GetKey(i);
        if (!keyText || keyText->CompareNoCase("?") == 0) continue;
        const clsString& key = *keyText;
        const clsString value = commands.ValueAt(i);
        // The part before the first bar names the file or the class; only dfm uses what follows
        // it, as the table name.
        const int bar = value.IndexOf('|');
        const clsString main = bar < 0 ? value : value.Left(bar);

        if (key.CompareNoCase("class") == 0) {
            // "types/base:id=key1" gives the path "types/base", the key "id" and the value "key1".
            // Without a colon the key is empty and the path alone decides.
            const int colon = main.IndexOf(':');
            const clsString path = colon < 0 ? main : main.Left(colon);
            const clsString rest = colon < 0 ? clsString() : main.Mid(colon + 1);
            const int eq = rest.IndexOf('=');
            const clsString patternKey = eq < 0 ? rest : rest.Left(eq);
            const clsString patternValue = eq < 0 ? clsString() : rest.Mid(eq + 1);
            // The search starts at the root of the tree being built, so a class has to stand in it
            // before the directive that uses it. Inside a merged file that root is the merged
            // document, which has no parent.
            clsXML* pattern = Root()->Find(path, patternKey, patternValue);
            if (!pattern) {
                clsString line("** class not found at ");
                line += clsString().SetInt(pos);
                line += ": ";
                line += main;
                SharedLog.Write(line, true);
                return -pos;
            }
            // Measured at each use and added before anything is applied, so a pattern enlarged by
            // earlier directives counts at its present size and an excessive one is stopped before
            // it is copied.
            tBudget.classNodes += SubtreeSize(pattern);
            if (tBudget.classNodes > kMaxClassNodes) return -pos;
            current->ApplyClass(pattern, patternKey, false, false);
            continue;
        }

        const std::string file = DirectiveFile(main, folders);
        // IsOpen breaks circles of files that pull each other in. Refusal is reported as a failed
        // directive and not passed over silently.
        if (file.empty() || IsOpen(file) || static_cast<int>(tBudget.open.size()) >= kMaxNestedReads ||
            tBudget.reads >= kMaxReads)
            return -pos;
        // Counted before loading, so a file that turns out empty uses up a read, and so does a
        // form already in the cache.
        ++tBudget.reads;
        const clsString path(file.c_str());
        clsString content;
        if (content.LoadFromFile(path) <= 0) return -pos;

        if (key.CompareNoCase("dfm") == 0) {
            clsString table = bar < 0 ? clsString() : value.Mid(bar + 1);
            // For "main.dfm|Orders|x" the table is "Orders"; anything from a second bar on is
            // dropped.
            const int nextBar = table.IndexOf('|');
            if (nextBar >= 0) table.Truncate(nextBar);
            FormCache& forms = Forms();
            // Held to the end of this command, since tableNode and fieldNames point into the
            // cached tree while the fields are copied out.
            clsCriticalSection guard(forms.lock);
            if (!forms.documents) forms.documents = new clsCollection<clsXML, clsString>(true);
            clsXML* document = forms.documents->GetValueOf(&path);
            if (!document) {
                document = new clsXML(xkDocument, nullptr, clsString());
                document->LoadFormText(path);
                forms.documents->AddPair(&path, document);
            }
            clsXML* tableNode = document->FindByAttribute("name", table, "TTable", false);
            // A table missing from the form adds no fields and is not an error, unlike a class
            // that is not found.
            if (!tableNode) continue;
            clsXMLCollection fieldNames;
            tableNode->FindAll("FieldName", fieldNames, scEqual);
            // The new fields are all direct children of current, so one depth test serves for the
            // whole loop.
            const bool roomForChild = current->Depth() + 1 <= kMaxDepth;
            for (int f = 0; f < fieldNames.Count() && roomForChild; ++f) {
                const clsXML* fieldName = fieldNames.Get(f);
                // FieldName is a property inside the field's own element, so its parent is that
                // element, whose name is the field class that FieldType turns into a type.
                const clsXML* field = fieldName ? fieldName->Parent() : nullptr;
                if (!field || field->ChildText("Calculated").CompareNoCase("True") == 0) continue;
                clsString id = fieldName->Text();
                // "IdOrder" becomes "idOrder", while "IDOrder" is left alone because its second
                // letter is a capital.
                if (id[0] == 'I' && id[1] == 'd') id.Buffer()[0] = 'i';
                clsXML* element = current->AddElement("field");
                if (element) element->SetAttribute("id", id)->SetAttribute("type", FieldType(field->Name()));
            }
            continue;
        }

        const clsString inner = InnerContent(content);
        // Has to be in place before the nested parse below, so that directives inside the file see
        // it as open. It ends with this command, so a later one in the same tag may read the file
        // again.
        const OpenFile reading(file);
        if (key.CompareNoCase("merge") == 0) {
            clsXML merged(inner, nullptr, folders);
            current->MergeChildren(&merged, "id", false, false);
        } else {
            // The included elements replace the children; a last node among them is gone.
            if (IsStrictDescendant(last, current)) last = nullptr;
            current->Parse(inner, folders, true, false);
        }
    }
    return 0;
}

// ---- form text ----

namespace {

// Character codes written between quoted parts: in "'A'#39'B'" the run "'#39'" becomes one
// apostrophe. Codes above 255 become the code page's byte for the character.
void DecodeCharacterCodes(clsString& s)
{
    // Each round replaces a run of at least three characters with at most one, so the text shrinks
    // and the loop ends even if a decoded apostrophe forms a new run.
    for (;;) {
        int at = -1;
        for (int i = 0; i + 1 < s.Length(); ++i)
            if (s[i] == '\'' && s[i + 1] == '#') {
                at = i;
                break;
            }
        if (at < 0) return;
        int close = -1;
        for (int i = at + 1; i < s.Length(); ++i)
            if (s[i] == '\'') {
                close = i;
                break;
            }
        // A code with no apostrophe after it stays as written, for there is no end to cut at.
        if (close < 0) return;
        const clsString run = s.SubString(at, close - at + 1);
        int i = 0;
        while (i < run.Length() && (run[i] < '0' || run[i] > '9')) ++i;
        int code = 0;
        for (; i < run.Length() && run[i] >= '0' && run[i] <= '9'; ++i) {
            code = code * 10 + (run[i] - '0');
            // Holds the number just above the highest Unicode code point, so a long row of digits
            // cannot overflow the int.
            if (code > 0x10FFFF) code = 0x110000;
        }
        clsString byte;
        // Code 0, or a run without digits, leaves byte empty and the run simply disappears.
        if (code > 0) byte.AppendChar(static_cast<char>(code <= 255 ? code : UnicodeToWindows1252(code)));
        s.Replace(run, byte, false, true);
    }
}

} // namespace

int clsXML::LoadFormText(const clsString& file)
{
    clsCStrings lines;
    lines.LoadLines(file);
    clsXML* current = nullptr;
    // Holds the elements to go back to, with null standing for this node. The flags run parallel
    // to it, true where the block is a parenthesised list, so both must be pushed and popped
    // together.
    clsPCollection<clsXML> stack(0);
    clsC<bool> flags;
    auto target = [&]() { return current ? current : this; };
    // Saves current, so it must be called before current moves to the new element.
    auto push = [&](bool flag) {
        stack.Add(current);
        flags.AddValue(flag);
    };
    auto pop = [&]() {
        // An "end" too many finds the stack empty and leads back to this node.
        current = stack.Count() > 0 ? stack.Pop() : nullptr;
        if (flags.Count() > 0) flags.PopValue();
    };
    // Elements too deep for the tree are not made; their lines go to the element above.
    auto add = [&](int kind, const clsString& name) -> clsXML* {
        clsXML* parent = target();
        return parent->Depth() + 1 <= kMaxDepth ? parent->AddChild(kind, name) : nullptr;
    };

    for (int i = 0; i < lines.Count(); ++i) {
        clsString s = lines.ValueAt(i);
        s.Trim(' ');
        DecodeCharacterCodes(s);

        // Inside a parenthesised list a line is an item and not a property, so this test comes
        // before any keyword or "=" is looked for.
        if (flags.Count() > 0 && flags.LastValue()) {
            bool ended = false;
            // A closing "+" joins the next line to the item: "'abc' +" followed by "'def')" gives
            // "abcdef" and ends the list. Taking the next line advances i, so the outer loop does
            // not see it again.
            for (;;) {
                const bool close = s.LastChar() == ')';
                const bool more = !close && s.LastChar() == '+';
                if (close || more) {
                    s.DropRight(1);
                    s.Trim(' ');
                }
                s.Trim('\'');
                if (close) ended = true;
                if (!more) break;
                clsString next = i + 1 < lines.Count() ? lines.ValueAt(++i) : clsString();
                next.TrimBlanks(false);
                next.TrimLeft(' ');
                next.TrimLeft('\'');
                s += next;
            }
            // The lines joined above were not decoded when they were fetched, so codes they
            // brought in are handled here.
            DecodeCharacterCodes(s);
            if (clsXML* item = add(xkText, "item")) item->SetText(s);
            // Comes after the item is added, so that the last one still lands in the list.
            if (ended) pop();
            continue;
        }

        const int blank = s.IndexOf(' ');
        clsString w = blank < 0 ? s : s.Left(blank);
        if (w.LastChar() == '>') {
            // "end>" closes two blocks, the item and the collection around it: one pop happens
            // here, the other in the "end" branch below.
            pop();
            w.DropRight(1);
        }
        const bool inherited = w.CompareNoCase("inherited") == 0;
        if (inherited || w.CompareNoCase("object") == 0 || w.CompareNoCase("item") == 0) {
            const clsString rest = blank < 0 ? clsString() : s.Mid(blank);
            const int colon = rest.IndexOf(':');
            clsString objectName = colon < 0 ? rest : rest.Left(colon);
            clsString className = colon < 0 ? clsString() : rest.Mid(colon + 1);
            objectName.Trim(' ');
            className.Trim(' ');
            // Collection items carry no class, so they are named after their collection: inside
            // "Columns" an item becomes "Columns.item".
            if (className.IsEmpty() && current) className = current->name_ + ".item";
            clsXML* element = add(xkElement, className);
            if (element) {
                if (!objectName.IsEmpty()) element->SetAttribute("Name", objectName);
                if (inherited) element->SetAttribute("Inherited", "true");
            }
            // A block that makes no element still takes its "end".
            push(false);
            if (element) current = element;
            continue;
        }
        if (w.CompareNoCase("end") == 0) {
            pop();
            continue;
        }
        const int eq = s.IndexOf('=');
        if (eq < 0) continue;
        clsString value = s.Mid(eq + 1);
        value.TrimBlanks(true);
        const char first = value.FirstChar();
        if (first == '\'' || first == '[') {
            // Drops the delimiter at each end, so "'OK'" gives "OK" and "[a,b]" gives "a,b", then
            // encodes the rest. A lone delimiter gives an empty text.
            value = value.Length() >= 2 ? value.SubString(1, value.Length() - 2).HtmlEncode() : clsString();
            if (clsXML* element = add(xkText, w)) element->SetText(value);
        } else if (first == '(') {
            clsXML* element = add(xkElement, w);
            if (element) element->SetAttribute("dfm_array", "true");
            // Without a ")" on this line the flag is true, and the following lines are read as
            // items until one closes the list.
            push(s.LastChar() != ')');
            if (element) current = element;
        } else if (first == '<') {
            clsXML* element = add(xkElement, w);
            push(false);
            if (element) current = element;
        } else if (first == '{') {
            clsXML* element = add(xkElement, w);
            if (element) element->SetAttribute("dfm_data", "true");
            push(false);
            if (element) current = element;
            // Consumes the data lines here, so none of them is taken for a property or an "end".
            // If the file stops before a "}", the loop ends with the last line and the block is
            // still popped.
            while (i + 1 < lines.Count()) {
                clsString data = lines.ValueAt(++i);
                data.Trim(' ');
                DecodeCharacterCodes(data);
                const bool end = data.LastChar() == '}';
                if (end) data.DropRight(1);
                if (clsXML* line = add(xkText, "data")) line->SetText(data);
                if (end) break;
            }
            pop();
        } else {
            if (clsXML* element = add(xkText, w)) element->SetText(value);
        }
    }
    return -1;
}

// ---- JSON ----

int clsXML::FromJSON(const clsJSON& json)
{
    // JSON is turned into XML text and read by the ordinary parser, so the node's former children
    // are replaced and the result has the same meaning as that of Parse.
    return Parse(json.ToXml(), nullptr, true, false);
}

int clsXML::LoadJSONFile(const clsString& file)
{
    clsJSON json;
    json.LoadFromFile(file);
    return FromJSON(json);
}

int clsXML::LoadJSONText(const clsString& text)
{
    clsJSON json;
    json.Parse(text);
    return FromJSON(json);
}

clsXML* clsXML::DescendObjects(const clsString& path)
{
    clsXML* node = this;
    while (clsXML* child = node->Child("_object_", false)) node = child;
    // With an empty path the result is never null, since it is this node when there is no
    // "_object_" child. With a path, Find starts from the deepest node reached.
    return path.IsEmpty() ? node : node->Find(path);
}

} // namespace quilbase
