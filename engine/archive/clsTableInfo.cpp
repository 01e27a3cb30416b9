/*
 * Keeps the description of one table: field names, type letters, column widths, sort and key
 * lists, the auto-increment column, the row filter and the link to an external database. A column
 * is known by its position, which Fields, Types, Widths and AutoIncIndex share, so adding,
 * removing, swapping or moving a field has to change them together. Define builds a description
 * from its compact text form and empties the object when fields and types differ in number. The
 * storable checks decide which names AddField and RenameField accept.
 */
#include "clsTableInfo.h"

#include <cstring>
#include <vector>

namespace ortanis {

using quilbase::clsString;
using quilbase::clsStrings;

namespace {

clsString FromText(const char* text) { return clsString(text); }

void SetNameList(clsStrings& list, const clsString& text)
{
    // Split at every "," with no trimming and no quote protection; key and value are the name.
    // Every byte stays, a NUL too, so that a name the file cannot carry is seen as it is.
    // Nothing follows a final ",".
    list.Clear(true);
    const char* const bytes = text.c_str();
    const int length = text.Length();
    for (int from = 0; from < length;) {
        int at = from;
        while (at < length && bytes[at] != ',') ++at;
        clsString name;
        name.SetBytes(bytes + from, at - from);
        list.Put(name, name, false, false);
        from = at + 1;
    }
}

// A plain copy of the names that callers can reorder or edit before SetNames writes them back.
std::vector<clsString> Names(const clsStrings& list)
{
    std::vector<clsString> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(list.ValueAt(i));
    return names;
}

// Rebuilds keys as well as values, so that Find sees the new names at their new positions.
void SetNames(clsStrings& list, const std::vector<clsString>& names)
{
    list.Clear(true);
    for (const clsString& name : names) list.Put(name, name, false, false);
}

// Replaces every comma-separated item equal to oldName (ignoring case) by newName.
clsString RenameInList(const clsString& list, const clsString& oldName, const clsString& newName)
{
    clsString result;
    int pos = 0;
    bool first = true;
    // NextToken moves pos past each item. Renaming b to x in "a,B,c" gives "a,x,c".
    while (pos >= 0 && pos < list.Length()) {
        clsString item = clsString::NextToken(list, ',', pos, false, false, '\'');
        if (!first) result.AppendChar(',');
        first = false;
        result += item.CompareNoCase(oldName) == 0 ? newName : item;
    }
    return result;
}

// Reads name=definition pairs separated by sep; a sep inside single quotes stays in the definition.
void ParsePairs(clsStrings& list, const clsString& text, char sep, bool valueMayBeEmpty)
{
    // With "," as sep, "a='x,y',b=2" gives a the definition 'x,y', quotes included, and b the
    // definition 2. Only the first "=" divides a piece, so "a=b=c" gives a the definition "b=c".
    list.Clear(true);
    const int n = text.Length();
    int pos = 0;
    while (pos < n) {
        int eq = pos;
        while (eq < n && text[eq] != '=' && text[eq] != sep) ++eq;
        const clsString name = text.SubString(pos, eq - pos);
        if (eq >= n || text[eq] == sep) {
            // a piece without "=" has an empty definition
            if (!name.IsEmpty() && valueMayBeEmpty) list.Put(name, clsString(), false, false);
            pos = eq + 1;
            continue;
        }
        int end = eq + 1;
        bool quoted = false;
        while (end < n && (quoted || text[end] != sep)) {
            // A doubled quote flips the state twice and so changes nothing; a quote left open
            // takes the rest of the text into this definition.
            if (text[end] == '\'') quoted = !quoted;
            ++end;
        }
        const clsString value = text.SubString(eq + 1, end - eq - 1);
        if (!name.IsEmpty() && (valueMayBeEmpty || !value.IsEmpty())) list.Put(name, value, false, false);
        pos = end + 1;
    }
}

} // namespace

clsTableInfo::clsTableInfo(clsRowSet* owner) : Owner(owner) {}

clsTableInfo::clsTableInfo(clsRowSet* owner, const char* name, const char* fields, const char* types,
                           const char* keyFields, const char* orderBy, const clsString& rowFilter, char rowFilterOn,
                           const int* widths, int folder, int autoIncIndex, int autoIncValue, char userTable,
                           const char* ignored, const clsString& odbcLink, char passThrough, const char* secondFields,
                           const char* linkedFields, const char* text, const char* properties)
{
    Define(owner, name, fields, types, keyFields, orderBy, rowFilter, rowFilterOn, widths, folder, autoIncIndex,
           autoIncValue, userTable, ignored, odbcLink, passThrough, secondFields, linkedFields, text, properties);
}

void clsTableInfo::Define(clsRowSet* owner, const char* name, const char* fields, const char* types,
                          const char* keyFields, const char* orderBy, const clsString& rowFilter, char rowFilterOn,
                          const int* widths, int folder, int autoIncIndex, int autoIncValue, char userTable,
                          const char*, const clsString& odbcLink, char passThrough, const char* secondFields,
                          const char* linkedFields, const char* text, const char* properties)
{
    // Clear runs before the arguments are read, so none of them may point into this object. It
    // also replaces Owner, which is why Owner is set afterwards.
    Clear();
    RowCount = 0;
    Owner = owner;
    Name = FromText(name);
    Folder = folder;
    Text = FromText(text);
    SetNameList(Fields, FromText(fields));
    SetNameList(SecondFields, FromText(secondFields));
    Types = FromText(types);
    clsString linked = FromText(linkedFields);

    // A field may carry its own type, as in "c(S=x)": the name becomes c, S is appended to Types
    // and "c=x" joins the linked fields. As letters are appended at the end, such fields must come
    // after those whose letters are in types: "a,b,c(S)" with "SI" gives "SIS". The definition
    // ends at the first ")" and cannot hold a comma, since the names were already split there.
    for (int i = 0; i < Fields.Count(); ++i) {
        const clsString item = Fields.ValueAt(i);
        const int open = item.IndexOf('(', 0);
        if (open < 0) continue;
        const clsString bare = item.Left(open);
        clsString spec = item.Mid(open + 1);
        const int close = spec.IndexOf(')', 0);
        if (close >= 0) spec.Truncate(close);
        // Empty brackets add no letter and stay part of the field name.
        if (spec.IsEmpty()) continue;
        const int eq = spec.IndexOf('=', 0);
        clsString letter = eq < 0 ? spec : spec.Left(eq);
        const clsString definition = eq < 0 ? clsString() : spec.Mid(eq + 1);
        // "+" stands for an L column that counts by itself. It overrides the index and value
        // passed in, and with several of them the last one wins.
        if (letter.CompareNoCase("+") == 0) {
            letter = "L";
            autoIncIndex = i;
            autoIncValue = 0;
        }
        Fields.SetKey(i, bare);
        Fields.SetValueAt(i, bare);
        Types += letter;
        if (!definition.IsEmpty()) {
            if (!linked.IsEmpty()) linked.AppendChar(',');
            linked += bare + "=" + definition;
        }
    }
    // Linked fields without a definition are dropped, while properties may have an empty one.
    ParsePairs(LinkedFields, linked, ',', false);
    ParsePairs(Properties, FromText(properties), '\r', true);

    // One letter per field is what every lookup by column relies on. On a mismatch nothing is
    // kept, not even Name and Owner.
    if (Types.Length() != Fields.Count()) {
        Clear();
        return;
    }
    KeyFields = FromText(keyFields);
    OrderBy = FromText(orderBy);
    AutoIncValue = autoIncValue;
    AutoIncIndex = autoIncIndex;
    Bad = false;
    // The array must hold at least one width per field, counted after the field list is parsed.
    if (widths)
        for (int i = 0; i < Fields.Count(); ++i) Widths.AddValue(widths[i]);
    RowFilter = rowFilter;
    RowFilterOn = rowFilterOn != 0;
    UserTable = userTable != 0;
    OdbcLink = odbcLink;
    PassThrough = passThrough != 0;
}

// Resets by copying a default-made object, so a new member has to be added to Assign for Clear to
// reset it too.
void clsTableInfo::Clear() { Assign(clsTableInfo()); }

clsTableInfo& clsTableInfo::Assign(const clsTableInfo& other)
{
    if (&other == this) return *this;
    // Owner is copied too, so a caller that must keep its own row set has to set it again
    // afterwards.
    Owner = other.Owner;
    Name = other.Name;
    RowCount = other.RowCount;
    Folder = other.Folder;
    Fields = other.Fields;
    SecondFields = other.SecondFields;
    LinkedFields = other.LinkedFields;
    Text = other.Text;
    Properties = other.Properties;
    Types = other.Types;
    OrderBy = other.OrderBy;
    KeyFields = other.KeyFields;
    AutoIncIndex = other.AutoIncIndex;
    AutoIncValue = other.AutoIncValue;
    Bad = other.Bad;
    Widths.Assign(other.Widths);
    RowFilter = other.RowFilter;
    RowFilterOn = other.RowFilterOn;
    UserTable = other.UserTable;
    OdbcLink = other.OdbcLink;
    PassThrough = other.PassThrough;
    return *this;
}

clsString clsTableInfo::GetFieldName(int column) const { return Fields.ValueAt(column); }

int clsTableInfo::GetFieldIndex(const clsString& name) const
{
    const int index = Fields.Find(&name);
    // A field really bearing the name wins. Otherwise a name starting with "@" is an alias: "@1"
    // looks for NuovoValore and then Valore, any other goes straight to Valore.
    if (index >= 0 || name.FirstChar() != '@') return index;
    if (name[1] == '1') {
        const clsString newValue("NuovoValore");
        const int found = Fields.Find(&newValue);
        if (found >= 0) return found;
    }
    const clsString value("Valore");
    return Fields.Find(&value);
}

// Resolves "@" aliases as GetFieldIndex does; 0 means that no such field exists.
char clsTableInfo::GetFieldType(const clsString& name) const
{
    const int column = GetFieldIndex(name);
    return column >= 0 ? Types[column] : 0;
}

bool clsTableInfo::IsArrayField(int column) const
{
    const char letter = Types[column];
    // These are the lower-case letters among those IsStorableType accepts.
    return column >= 0 && column < Types.Length() && letter != 0 && clsString("bcdfhilstu").IndexOf(letter, 0) >= 0;
}

int clsTableInfo::GetColumnWidth(int column) const
{
    const int width = Widths.ValueAt(column);
    // A width of zero or less counts as not set and gives 80, the width AddField starts with.
    return width > 0 ? width : 80;
}

// Answers the width passed in even when the column is out of range and nothing was stored.
int clsTableInfo::SetColumnWidth(int column, int width)
{
    if (column >= 0 && column < GetFieldCount() && column < Widths.Count()) Widths.PutValue(column, width, 0);
    return width;
}

clsString clsTableInfo::GetFieldsText() const { return Fields.Join(","); }
// Replaces the names alone; Types, Widths and AutoIncIndex stay, so the caller has to bring them
// into step.
void clsTableInfo::SetFieldsText(const clsString& text) { SetNameList(Fields, text); }
clsString clsTableInfo::GetSecondFieldsText() const { return SecondFields.Join(","); }
void clsTableInfo::SetSecondFieldsText(const clsString& text) { SetNameList(SecondFields, text); }
clsString clsTableInfo::GetLinkedFieldsText() const { return LinkedFields.Join(",", true, true, "="); }
void clsTableInfo::SetLinkedFieldsText(const clsString& text) { LinkedFields.Split(text, ',', 2); }
clsString clsTableInfo::GetPropertiesText() const { return Properties.Join("\r", true, true, "="); }
void clsTableInfo::SetPropertiesText(const clsString& text) { Properties.Split(text, '\r', 2); }

bool clsTableInfo::HoldsNul(const clsString& text)
{
    // Searches the full length, since a C string function would stop at the very byte looked for.
    return std::memchr(text.c_str(), '\0', static_cast<size_t>(text.Length())) != nullptr;
}

// A comma is refused because the lists are joined and split at commas: a field "a,b" would come
// back as two.
bool clsTableInfo::IsCarriedName(const clsString& name)
{
    return !name.IsEmpty() && !HoldsNul(name) &&
           std::memchr(name.c_str(), ',', static_cast<size_t>(name.Length())) == nullptr;
}

bool clsTableInfo::IsStorableName(const clsString& name)
{
    return IsCarriedName(name) && name.Length() <= kMaxNameLength;
}

bool clsTableInfo::IsStorableType(char letter)
{
    return letter != 0 && clsString("=BCDFHILSTUbcdfhilstu").IndexOf(letter, 0) >= 0;
}

bool clsTableInfo::IsStorable() const { return IsStorableName(Name) && HasStorableFields(); }

bool clsTableInfo::HasStorableFields() const
{
    // Checked first so that Types[i] below stays in range. A table with no fields and no types
    // passes.
    if (Types.Length() != Fields.Count()) return false;
    for (int i = 0; i < Fields.Count(); ++i)
        if (!IsStorableName(Fields.ValueAt(i)) || !IsStorableType(Types[i])) return false;
    return true;
}

// Appends the field at the end and answers its column, so the fourth field gives 3; -1 when the
// name is taken or either check refuses.
int clsTableInfo::AddField(const clsString& name, char type, bool second)
{
    if (!IsStorableName(name) || !IsStorableType(type) || Fields.Find(&name) >= 0) return -1;
    Fields.Put(name, name, false, false);
    Types.AppendChar(type);
    if (second) SecondFields.Put(name, name, false, false);
    Widths.AddValue(80);
    return Fields.Count() - 1;
}

void clsTableInfo::RemoveField(const clsString& name)
{
    const int column = Fields.Find(&name);
    if (column < 0) return;
    Fields.RemoveAt(column, true);
    Types.Delete(column, 1);
    Widths.RemoveAt(column, true);

    clsStrings order;
    // OrderBy is a text, so it is split into a temporary list to drop the whole name and then
    // joined again.
    order.Split(OrderBy, ',', 1);
    order.Remove(&name, true);
    OrderBy = order.Join(",");

    // Later columns move down by one: with the counter in column 3, removing column 1 leaves it in
    // 2.
    if (AutoIncIndex == column) AutoIncIndex = -1;
    else if (column < AutoIncIndex) --AutoIncIndex;
    SecondFields.Remove(&name, true);
}

// Changes the name in place, so the column keeps its position, type and width. A name already in
// use is refused, the field's own current name included.
bool clsTableInfo::RenameField(const clsString& oldName, const clsString& newName)
{
    const int column = Fields.Find(&oldName);
    if (column < 0 || !IsStorableName(newName) || Fields.Find(&newName) >= 0) return false;
    Fields.SetKey(column, newName);
    Fields.SetValueAt(column, newName);
    if (!OrderBy.IsEmpty()) OrderBy = RenameInList(OrderBy, oldName, newName);
    if (!KeyFields.IsEmpty()) KeyFields = RenameInList(KeyFields, oldName, newName);
    return true;
}

// Each list is checked against its own length, as Widths may be shorter than Fields. The answer is
// true even when nothing was swapped.
bool clsTableInfo::ExchangeFields(int a, int b)
{
    const int n = GetFieldCount();
    if (a >= 0 && b >= 0 && a < Types.Length() && b < Types.Length()) {
        char* types = Types.Buffer();
        std::swap(types[a], types[b]);
    }
    if (a >= 0 && b >= 0 && a < Widths.Count() && b < Widths.Count()) Widths.Swap(a, b);
    if (a != b && a >= 0 && b >= 0 && a < n && b < n) {
        std::vector<clsString> names = Names(Fields);
        std::swap(names[a], names[b]);
        SetNames(Fields, names);
    }
    // The counter follows its column; without the else, a counter just moved from a to b would be
    // moved straight back.
    if (AutoIncIndex == a) AutoIncIndex = b;
    else if (AutoIncIndex == b) AutoIncIndex = a;
    return true;
}

bool clsTableInfo::MoveField(int from, int to)
{
    const int n = GetFieldCount();
    if (from < 0 || to < 0 || from >= n || to >= n || from == to) return false;
    std::vector<clsString> names = Names(Fields);
    const clsString moved = names[from];
    names.erase(names.begin() + from);
    // The place is counted after the removal, so to is the final position: moving 0 to 2 in
    // "a,b,c,d" gives "b,c,a,d".
    names.insert(names.begin() + to, moved);
    SetNames(Fields, names);
    if (from < Types.Length() && to < Types.Length()) Types.MoveChar(from, to);
    if (from < Widths.Count() && to < Widths.Count()) Widths.Move(from, to);

    // Columns between the two places shift by one towards the gap. Moving 0 to 2 takes a counter
    // in 2 to 1; moving 3 to 1 takes a counter in 1 to 2.
    const int a = AutoIncIndex;
    if (a == from) AutoIncIndex = to;
    else if (from < to && a > from && a <= to) AutoIncIndex = a - 1;
    else if (from > to && a >= to && a < from) AutoIncIndex = a + 1;
    return true;
}

void clsTableInfo::SetFieldPrefix(const clsString& prefix, bool keepFull)
{
    for (clsStrings* list : {&Fields, &SecondFields}) {
        std::vector<clsString> names = Names(*list);
        for (clsString& name : names) {
            clsString bare = name;
            // Drops an earlier prefix up to the last dot, so "x.id" with prefix "t." becomes
            // "t.id"; keepFull gives "t.x.id". The prefix must bring its own dot.
            if (!keepFull) bare.KeepAfterLast('.', false);
            name = prefix + bare;
        }
        SetNames(*list, names);
    }
    const clsString withPrefix = clsString(",") + prefix;
    // The prefix goes before the first name and after each comma: "a,b" becomes "t.a,t.b". An
    // empty list is left alone, or it would turn into a bare prefix.
    if (!KeyFields.IsEmpty()) KeyFields = prefix + KeyFields.Replaced(",", withPrefix, false, true, false);
    if (!OrderBy.IsEmpty()) OrderBy = prefix + OrderBy.Replaced(",", withPrefix, false, true, false);
}

} // namespace ortanis
