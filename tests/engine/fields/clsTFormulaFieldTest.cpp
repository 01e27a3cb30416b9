// The formula field: an empty text to every getter, its formula kept for the archive file, and
// the current row of its row set published as variables whenever it is read.
#include "TempDir.h"
#include "clsArchivio.h"
#include "clsOperando.h"
#include "clsRowData.h"
#include "clsRowSet.h"
#include "clsTFormulaField.h"
#include "clsUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ortanis;
using quilbase::clsFile;
using quilbase::clsString;

namespace {

std::string S(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

std::string Variable(clsArchivio& archive, const char* name)
{
    clsOperando value;
    if (!archive.GetCurrentUser()->GetVariable(clsString(name), value)) return "<none>";
    return S(value.text);
}

} // namespace

TEST(clsTFormulaField, ReadsAsAnEmptyTextWhateverItHolds)
{
    clsTFormulaField<clsString> field(nullptr, clsString("A*2"));
    EXPECT_EQ(S(field.GetText(0)), "");
    EXPECT_EQ(field.GetInt(0), 0);
    EXPECT_EQ(field.GetCount(), 1);
    EXPECT_EQ(S(field.ExportText(clsString(";"))), "\"\"");

    field.SetInt(5, 0);
    EXPECT_EQ(S(field.GetText(0)), "");
    std::unique_ptr<clsField> clone(field.Clone());
    EXPECT_EQ(S(clone->GetText(0)), "");
    EXPECT_EQ(dynamic_cast<clsTFormulaField<clsString>*>(clone.get()), nullptr); // a plain text field

    field.SetText(clsString("x"), 0);
    EXPECT_EQ(S(field.GetText(0)), "");
    clone.reset(field.Clone());
    EXPECT_EQ(S(clone->GetText(0)), "x");

    // Compared as a text field whose text is empty, from either side.
    clsTField<clsString> empty(clsString(""));
    clsTField<clsString> text(clsString("b"));
    EXPECT_EQ(field.Compare(&empty), 0);
    EXPECT_EQ(empty.Compare(&field), 0);
    EXPECT_EQ(text.Compare(&field), 1);
}

TEST(clsTFormulaField, ReadingPublishesTheCurrentRowOfItsRowSet)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.CreateTable(clsTableInfo(nullptr, "T", "A,F,B", "L=T", nullptr, nullptr, clsString(), 0, nullptr,
                                                 1, -1, 0, 0, nullptr, clsString(), 0, nullptr, nullptr, nullptr,
                                                 "F=A*2")));
    clsRowSet* t = archive.FindRowSet(clsString("T"));
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 5; ++i) {
        clsRowData* row = t->CreateRow();
        row->SetInt(0, 10 + i, 0);
        row->SetText(2, clsString("b") + i, 0);
    }
    t->SetCurrentRow(3);
    EXPECT_EQ(Variable(archive, "T.A"), "<none>");
    // The field of row 0 is read, but the row set's current row is what gets published.
    EXPECT_EQ(S(t->GetRow(0)->GetText(1, 0)), "");
    EXPECT_EQ(Variable(archive, "T.$ROW_INDEX"), "3");
    EXPECT_EQ(Variable(archive, "T.A"), "13");
    EXPECT_EQ(Variable(archive, "T.B"), "b3");
    EXPECT_EQ(Variable(archive, "T.F"), "<none>"); // formula columns are not published

    // A formula field of a row without row set publishes nothing.
    clsRowData loose(nullptr, false);
    clsField* field = loose.NewField('=', clsString("1+1"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(S(field->GetText(0)), "");
}

TEST(clsTFormulaField, TheFormulaSurvivesTheFile)
{
    TempDir dir;
    for (uint64_t key : {uint64_t{0}, uint64_t{0x1234}}) {
        clsTFormulaField<clsString> out(nullptr, clsString("FSUM(A;B)"));
        clsFile file;
        ASSERT_TRUE(file.Open(dir.File("f.bin"), "wb"));
        out.WriteToFile(key, file);
        file.Close();

        clsTFormulaField<clsString> in(nullptr, clsString());
        ASSERT_TRUE(file.Open(dir.File("f.bin"), "rb"));
        in.ReadFromFile(key, file);
        EXPECT_EQ(S(in.GetFormula()), "FSUM(A;B)");
        EXPECT_EQ(S(in.GetText(0)), "");
    }
}
