/*
 * Turns JSON text into a tree of clsJSON nodes and writes that tree out as XML. Parse cuts the
 * text into tokens, cleans them and hands the list to ParseLevel, which calls itself for each
 * nested object or array. One index, passed by reference through every level, marks the next
 * unread token, so a level resumes just after the bracket that closed its child. Nodes join the
 * tree before their contents are read, which is why a failed parse keeps what came before the bad
 * token.
 */
#include "clsJSON.h"

#include "BackslashEscapes.h"

#include "clsCStrings.h"
#include "clsTSafeOutput.h"

namespace quilbase {

namespace {

const clsString kObjectKey("_object_");

bool IsJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// CR LF pairs become blanks everywhere, as the reader always did; outside quoted runs every
// other JSON white space byte becomes a blank too. Then blanks are trimmed.
clsString NormalizeToken(const clsString& token)
{
    clsString out = token.Replaced("\r\n", " ", false, true);
    bool quoted = false;
    const int n = out.Length();
    char* p = out.Buffer();
    for (int i = 0; i < n; ++i) {
        const char c = p[i];
        if (quoted) {
            // The byte after a backslash is skipped, so an escaped quote does not end the quoted
            // run.
            if (c == '\\') ++i;
            else if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (IsJsonBlank(c)) {
            p[i] = ' ';
        }
    }
    out.Trim(' ');
    return out;
}

// The enclosing quotes go (a doubled quote inside becomes one), then the backslash escapes
// are decoded, \uXXXX included.
clsString DecodeString(const clsString& token)
{
    // Unquoting comes first: decoding first would turn two escaped quotes into a doubled quote,
    // which Unquote would then shrink to one.
    clsString s(token);
    s.Unquote(true, 0);
    return UnescapeBackslashes(s, true);
}

bool IsScalarElement(const clsString& token)
{
    // A number is told by its first character alone; the three words match in any letter case.
    const char c = token.FirstChar();
    if ((c >= '0' && c <= '9') || c == '-') return true;
    return token.CompareNoCase("null") == 0 || token.CompareNoCase("true") == 0 ||
           token.CompareNoCase("false") == 0;
}

void ReportBadToken(const clsString& token)
{
    SharedLog.Write(clsString("# bad JSON token: ") + token.Quote('\''), true);
}

} // namespace

clsJSON::clsJSON(const clsString& name, const clsString& value) : name_(name), value_(value), children_(true) {}

clsJSON::~clsJSON()
{
    children_.Clear(true);
}

bool clsJSON::LoadFromFile(const clsString& file)
{
    clsString text;
    text.LoadFromFile(file);
    return Parse(text);
}

// Nodes are added to those already held, since nothing here clears children_.
bool clsJSON::Parse(const clsString& text)
{
    clsCStrings raw;
    text.Tokenize(":{[,]}", raw, true, '"', 0, '\\');
    clsCStrings tokens;
    for (int i = 0; i < raw.Count(); ++i) {
        const clsString token = NormalizeToken(raw.ValueAt(i));
        // Blank tokens are dropped because ParseLevel looks for ":" directly after a name.
        if (!token.IsEmpty()) tokens.AddValue(token);
    }
    int index = 0;
    return ParseTokens(tokens, index);
}

bool clsJSON::ParseTokens(const clsCStrings& tokens, int& index)
{
    return ParseLevel(tokens, index, 0, true);
}

// For {"a":[1,2]} the top level meets "{" and opens an unnamed child; there "a" is followed by
// ":", so a member is made and "[" sends it one level down, where 1 and 2 become elements. "]"
// then "}" each end one level.
bool clsJSON::ParseLevel(const clsCStrings& tokens, int& index, int depth, bool inArray)
{
    if (index < 0) index = 0;
    while (index < tokens.Count()) {
        clsString token = tokens.ValueAt(index++);
        token.Trim(' ');
        const char first = token.FirstChar();
        if (token.IsEmpty()) continue;
        if (first == '{' || first == '[') {
            // The top is depth 0, so 128 nested brackets are read and the next is refused, which
            // bounds the recursion. The same test guards member values below, the other place that
            // recurses.
            if (depth >= kMaxDepth) {
                ReportBadToken(token);
                return false;
            }
            clsJSON* child = new clsJSON;
            children_.AddPair(nullptr, child);
            if (!child->ParseLevel(tokens, index, depth + 1, first == '[')) return false;
            continue;
        }
        if (first == ']' || first == '}') return true;
        if (first == ',') continue;
        if (first == '"') {
            const clsString text = DecodeString(token);
            // Only looks ahead; the ":" is consumed further down, once the string is known not to
            // be an array element.
            const bool named = index < tokens.Count() && tokens.ValueAt(index).CompareNoCase(":") == 0;
            if (!named && inArray) {
                children_.AddPair(&kObjectKey, new clsJSON(clsString(), text));
                continue;
            }
            // Inside an object a string without ":" still names a node, and ends the object
            // together with the token after it.
            if (index < tokens.Count()) ++index;
            clsJSON* member = new clsJSON(text, clsString());
            children_.AddPair(&text, member);
            if (!named || index >= tokens.Count()) return true;
            const clsString value = tokens.ValueAt(index++);
            const char v = value.FirstChar();
            if (v == '[' || v == '{') {
                if (depth >= kMaxDepth) {
                    ReportBadToken(value);
                    return false;
                }
                if (!member->ParseLevel(tokens, index, depth + 1, v == '[')) return false;
            } else {
                member->value_ = DecodeString(value);
            }
            continue;
        }
        if (IsScalarElement(token)) {
            children_.AddPair(&kObjectKey, new clsJSON(clsString(), token));
            continue;
        }
        ReportBadToken(token);
        return false;
    }
    return true;
}

clsString clsJSON::ToXml() const
{
    clsString indent;
    return WriteXml(indent);
}

// Each call adds one tab and a parent adds another around each child, so the root has one tab and
// its children three. Every tab is dropped again, leaving the shared indent as the caller passed
// it. A node's text value takes precedence over its children.
clsString clsJSON::WriteXml(clsString& indent) const
{
    indent.AppendChar('\t');
    clsString tag(name_);
    // The length test keeps a name that is one lone quote from being cut to a negative length.
    if (tag.Length() >= 2 && tag.FirstChar() == '"' && tag.LastChar() == '"') tag = tag.SubString(1, tag.Length() - 2);
    if (tag.IsEmpty()) tag = kObjectKey;
    tag = tag.HtmlEncode();
    clsString out("\r\n");
    out += indent;
    out += "<";
    out += tag;
    if (value_.CompareNoCase("null") == 0) {
        out += " />";
    } else {
        out += ">";
        if (!value_.IsEmpty()) {
            out += value_.HtmlEncode();
        } else if (children_.Count() > 0) {
            for (int i = 0; i < children_.Count(); ++i) {
                const clsJSON* child = children_.Item(i);
                if (!child) continue;
                indent.AppendChar('\t');
                out += child->WriteXml(indent);
                indent.DropRight(1);
            }
            out += "\r\n";
            out += indent;
        }
        out += "</";
        out += tag;
        out += ">";
    }
    indent.DropRight(1);
    return out;
}

} // namespace quilbase
