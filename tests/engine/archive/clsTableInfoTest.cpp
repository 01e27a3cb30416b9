/*
 * Checks how a table definition is built from comma-separated field names and a string with one
 * type letter per field, and how later edits keep names, types, keys, order and the auto-increment
 * index in agreement. Make builds a definition from the few arguments a test cares about, and S
 * turns the engine's strings into std::string so that they can be compared. Name lookup ignores
 * case throughout, which several expectations depend on.
 */
#include "clsTableInfo.h"

#include <gtest/gtest.h>

#include <string>

using namespace ortanis;
using quilbase::clsString;

namespace {

// The table is named "T" here, so an empty Name afterwards shows that the definition was rejected.
clsTableInfo Make(const char* fields, const char* types, const char* orderBy = nullptr, const char* keys = nullptr,
                  int autoInc = -1, const int* widths = nullptr, const char* linked = nullptr,
                  const char* properties = nullptr)
{
    return clsTableInfo(nullptr, "T", fields, types, keys, orderBy, clsString(), 0, widths, 1, autoInc, 0, 0, nullptr,
                        clsString(), 0, nullptr, linked, nullptr, properties);
}

std::string S(const clsString& s) { return std::string(s.c_str(), s.Length()); }

} // namespace

TEST(clsTableInfo, DefineReadsTypeSuffixesAndRejectsMismatches)
{
    // With no type letters given, they come from the suffixes: (+) gives L and marks the
    // auto-increment column, (T) gives T. The suffixes are cut from the names.
    const clsTableInfo suffixed = Make("id(+),Nome(T)", "");
    EXPECT_EQ(suffixed.GetFieldCount(), 2);
    EXPECT_EQ(S(suffixed.Types), "LT");
    EXPECT_EQ(S(suffixed.GetFieldsText()), "id,Nome");
    EXPECT_EQ(suffixed.AutoIncIndex, 0);
    EXPECT_EQ(suffixed.AutoIncValue, 0);

    // Links from a field's suffix and links from the separate text end up in the same map.
    const clsTableInfo linked = Make("idX(L=Tab.Nome),Y(T)", "", nullptr, nullptr, -1, nullptr, "Z=Other");
    EXPECT_EQ(S(linked.LinkedFields.Value(clsString("idX"))), "Tab.Nome");
    EXPECT_EQ(S(linked.LinkedFields.Value(clsString("Z"))), "Other");

    // Three fields against two type letters: nothing is kept, not even the name.
    const clsTableInfo rejected = Make("a,b,c", "LT");
    EXPECT_EQ(rejected.GetFieldCount(), 0);
    EXPECT_TRUE(rejected.Name.IsEmpty());

    // A width of zero or below, and a column past the end, read as the default of 80.
    const int widths[] = {10, 0, -3};
    const clsTableInfo sized = Make("a,b,c", "LTF", nullptr, nullptr, -1, widths);
    EXPECT_EQ(sized.GetColumnWidth(0), 10);
    EXPECT_EQ(sized.GetColumnWidth(1), 80);
    EXPECT_EQ(sized.GetColumnWidth(2), 80);
    EXPECT_EQ(sized.GetColumnWidth(7), 80);
    EXPECT_TRUE(sized.IsArrayField(0) == false);
    EXPECT_EQ(sized.GetFieldType(clsString("B")), 'T');
    EXPECT_EQ(sized.GetFieldType(clsString("zz")), 0);
}

TEST(clsTableInfo, ValueColumnsAnswerToTheirAtNames)
{
    // "@1" means NuovoValore and falls back to Valore when that column is absent; other names
    // after "@", such as "@x", mean Valore. Without either column the result is -1.
    struct Case { const char* fields; const char* types; const char* name; int expected; } cases[] = {
        {"Name,Valore,NuovoValore", "TFF", "@1", 2},
        {"Name,Valore", "TF", "@1", 1},
        {"Name,Valore,NuovoValore", "TFF", "@0", 1},
        {"Name,Valore,NuovoValore", "TFF", "@x", 1},
        {"Name,Other", "TF", "@1", -1},
        {"Name,Valore", "TF", "valore", 1},
        {"Name,Valore", "TF", "missing", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Make(c.fields, c.types).GetFieldIndex(clsString(c.name)), c.expected) << c.fields << " " << c.name;
}

TEST(clsTableInfo, EditingKeepsTypesWidthsAndAutoIncrementInStep)
{
    // Adding "A" fails because "a" exists.
    clsTableInfo t = Make("a,id,b,c", "TLTF", "b,id", nullptr, 1);
    EXPECT_EQ(t.AddField(clsString("A"), 'T'), -1);
    EXPECT_EQ(t.AddField(clsString("d"), 'D', true), 4);
    EXPECT_EQ(S(t.Types), "TLTFD");
    EXPECT_EQ(S(t.GetSecondFieldsText()), "d");

    // Removing column 0 shifts the auto-increment index from 1 to 0; removing that column itself
    // resets the index to -1 and drops the name from OrderBy.
    t.RemoveField(clsString("a"));
    EXPECT_EQ(t.AutoIncIndex, 0);
    EXPECT_EQ(S(t.Types), "LTFD");
    t.RemoveField(clsString("ID"));
    EXPECT_EQ(t.AutoIncIndex, -1);
    EXPECT_EQ(S(t.OrderBy), "b");
    EXPECT_EQ(S(t.GetFieldsText()), "b,c,d");

    // The index follows its column: moving 1 to 4 closes the gap, so 4 becomes 3, while a move
    // from 0 to 2 leaves 3 alone.
    struct Case { int from, to, autoInc, expected; } moves[] = {{1, 4, 4, 3}, {4, 1, 1, 2}, {2, 4, 2, 4}, {0, 2, 3, 3}};
    for (const Case& c : moves) {
        clsTableInfo m = Make("f0,f1,f2,f3,f4", "LLLLL", nullptr, nullptr, c.autoInc);
        EXPECT_TRUE(m.MoveField(c.from, c.to));
        EXPECT_EQ(m.AutoIncIndex, c.expected) << c.from << "->" << c.to;
    }
    clsTableInfo m = Make("f0,f1,f2", "LTF");
    EXPECT_TRUE(m.MoveField(0, 2));
    EXPECT_EQ(S(m.GetFieldsText()), "f1,f2,f0");
    EXPECT_EQ(S(m.Types), "TFL");
    EXPECT_FALSE(m.MoveField(1, 1));
    EXPECT_FALSE(m.MoveField(0, 3));

    EXPECT_TRUE(m.ExchangeFields(0, 2));
    EXPECT_EQ(S(m.GetFieldsText()), "f0,f2,f1");
    EXPECT_EQ(S(m.Types), "LFT");
}

TEST(clsTableInfo, RenameTouchesOnlyWholeItems)
{
    // CogNome contains "Nome", so replacing plain substrings would damage it. The "nome" in
    // OrderBy is matched without regard to case and takes the new spelling.
    clsTableInfo t = Make("Nome,CogNome", "TT", "CogNome,nome", "Nome");
    EXPECT_TRUE(t.RenameField(clsString("Nome"), clsString("Name")));
    EXPECT_EQ(S(t.OrderBy), "CogNome,Name");
    EXPECT_EQ(S(t.KeyFields), "Name");
    EXPECT_EQ(S(t.GetFieldsText()), "Name,CogNome");
    EXPECT_EQ(t.GetFieldIndex(clsString("name")), 0);
    EXPECT_FALSE(t.RenameField(clsString("Missing"), clsString("X")));
    EXPECT_FALSE(t.RenameField(clsString("Name"), clsString("cognome")));
}

TEST(clsTableInfo, PrefixesAndTextForms)
{
    // With false the old prefix is replaced, so other.a becomes x.a; with true the new one goes in
    // front of the full name.
    clsTableInfo t = Make("other.a,b", "TT", "b", "a,b");
    t.SetFieldPrefix(clsString("x."), false);
    EXPECT_EQ(S(t.GetFieldsText()), "x.a,x.b");
    EXPECT_EQ(S(t.KeyFields), "x.a,x.b");
    EXPECT_EQ(S(t.OrderBy), "x.b");
    clsTableInfo full = Make("other.a,b", "TT");
    full.SetFieldPrefix(clsString("x."), true);
    EXPECT_EQ(S(full.GetFieldsText()), "x.other.a,x.b");

    clsTableInfo p = Make("a", "T", nullptr, nullptr, -1, nullptr, nullptr, "one=1\rtwo=");
    EXPECT_EQ(S(p.GetPropertiesText()), "one=1\rtwo=");
    // The new text replaces the old properties, and an item is split at its first "=", so k holds
    // "v=w".
    p.SetPropertiesText(clsString("k=v=w\rz=0"));
    EXPECT_EQ(S(p.Properties.Value(clsString("k"))), "v=w");
    EXPECT_EQ(S(p.GetPropertiesText()), "k=v=w\rz=0");

    clsTableInfo copy;
    copy = p;
    EXPECT_EQ(S(copy.GetPropertiesText()), "k=v=w\rz=0");
    EXPECT_EQ(copy.GetFieldCount(), 1);
    copy.Clear();
    EXPECT_EQ(copy.GetFieldCount(), 0);
    EXPECT_EQ(copy.AutoIncIndex, -1);
}
