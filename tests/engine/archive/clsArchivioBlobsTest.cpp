// Blobs: ZSYSBLOBS rows with their side files, obfuscated side files, failures to write or delete
// a side file, and blobs across a save and a reload.
#include "TempDir.h"
#include "clsArchivio.h"
#include "clsRowSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace ortanis;
using quilbase::clsOrtaBlob;
using quilbase::clsString;

namespace {

std::string S(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

clsString Bytes(const std::string& s)
{
    clsString r;
    r.Append(s.data(), static_cast<int>(s.size()));
    return r;
}

// Every byte value once, NUL and the bytes above 127 included.
std::string AllBytes()
{
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

class Blobs : public ::testing::Test {
protected:
    Blobs() { archive.SetBlobFolder(dir.File("blobs")); std::filesystem::create_directories(dir.path / "blobs"); }

    int Store(int id, const std::string& data, const char* fileName = "a.pdf", int type = 1)
    {
        clsOrtaBlob blob;
        blob.id = id;
        blob.type = type;
        blob.data = Bytes(data);
        blob.fileName = fileName;
        return archive.SetBlob(blob);
    }
    std::string Load(int id)
    {
        auto blob = archive.GetBlob(id);
        return blob ? S(blob->data) : "<none>";
    }
    clsRowSet* Table() { return archive.FindRowSet("ZSYSBLOBS"); }
    void SetCryptCode(int id, int code)
    {
        const int row = Table()->FindRowByIntName("idBlob", id, false, false);
        ASSERT_GE(row, 0);
        Table()->SetIntFieldByName("CryptCode", code, row, -1);
    }

    TempDir dir;
    clsArchivio archive;
};

} // namespace

TEST_F(Blobs, FirstBlobIsOneWithItsSideFileNamedByArchiveAndBlob)
{
    EXPECT_EQ(Store(0, AllBytes(), "lettera.pdf", 3), 1);
    const std::string name = S(archive.GetArchiveIdText()) + "_00000001.blb";
    EXPECT_EQ(S(archive.GetBlobPath(1)), (dir.path / "blobs" / name).string());
    EXPECT_EQ(clsArchivio::BlobKey.Length(), 32);
    EXPECT_EQ(ReadAll(archive.GetBlobPath(1)), AllBytes());
    EXPECT_EQ(Load(1), AllBytes());
    EXPECT_EQ(S(archive.GetBlobFileName(1)), "lettera.pdf");
    ASSERT_NE(archive.GetBlob(1), nullptr);
    EXPECT_EQ(archive.GetBlob(1)->type, 3);
    EXPECT_TRUE(archive.GetModified());

    // An id no row has takes the next number; an empty blob is an empty side file.
    EXPECT_EQ(Store(99, ""), 2);
    EXPECT_TRUE(std::filesystem::exists(archive.GetBlobPath(2).c_str()));
    EXPECT_EQ(Load(2), "");
    EXPECT_EQ(archive.GetBlob(99), nullptr);
    EXPECT_EQ(S(archive.GetBlobFileName(99)), "");

    // Storing under an existing id rewrites the side file and the row, not CryptCode.
    SetCryptCode(1, 0);
    EXPECT_EQ(Store(1, "nuovo", "b.txt", 5), 1);
    EXPECT_EQ(ReadAll(archive.GetBlobPath(1)), "nuovo");
    EXPECT_EQ(S(archive.GetBlobFileName(1)), "b.txt");
    EXPECT_EQ(Table()->GetRowCount(), 2);
}

TEST_F(Blobs, ObfuscatedSideFilesGiveBackTheBytes)
{
    ASSERT_EQ(Store(0, "x"), 1);
    SetCryptCode(1, 7);
    clsOrtaBlob blob;
    blob.id = 1;
    blob.data = Bytes(AllBytes());
    ASSERT_EQ(archive.SetBlob(blob), 1);
    EXPECT_EQ(S(blob.data), AllBytes()); // the caller's bytes stay as given

    const std::string stored = ReadAll(archive.GetBlobPath(1));
    ASSERT_EQ(stored.size(), 512u);
    EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_NE(stored, S(clsString::ToHex(Bytes(AllBytes()))));
    EXPECT_EQ(Load(1), AllBytes());

    SetCryptCode(1, 8);
    ASSERT_EQ(archive.SetBlob(blob), 1);
    EXPECT_NE(ReadAll(archive.GetBlobPath(1)), stored);
    EXPECT_EQ(Load(1), AllBytes());
}

TEST_F(Blobs, DeletesSideFileAndRow)
{
    ASSERT_EQ(Store(0, "abc"), 1);
    ASSERT_EQ(Store(0, "def"), 2);
    EXPECT_EQ(archive.DeleteBlob(1), 1);
    EXPECT_FALSE(std::filesystem::exists(archive.GetBlobPath(1).c_str()));
    EXPECT_EQ(archive.GetBlob(1), nullptr);
    EXPECT_EQ(archive.DeleteBlob(1), 0);
    EXPECT_EQ(archive.DeleteBlob(42), 0);

    // A side file already removed by hand does not pin its row for ever.
    std::filesystem::remove(archive.GetBlobPath(2).c_str());
    EXPECT_EQ(archive.DeleteBlob(2), 1);
    EXPECT_EQ(archive.GetBlob(2), nullptr);
    // The numbers of deleted blobs are not given out again.
    EXPECT_EQ(Store(0, "ghi"), 3);
}

TEST_F(Blobs, SideFilesThatCannotBeWrittenOrDeletedAreReported)
{
    ASSERT_EQ(Store(0, "old", "old.txt", 1), 1);
    const int rows = Table()->GetRowCount();

    // A blob folder that is a plain file: nothing can be written into it.
    const clsString good = archive.GetBlobFolder();
    WriteAll(dir.File("plain"), "x");
    archive.SetBlobFolder(dir.File("plain"));
    clsOrtaBlob fresh;
    fresh.id = 0;
    fresh.data = "new";
    EXPECT_EQ(archive.SetBlob(fresh), 0);
    EXPECT_EQ(fresh.id, 0);
    EXPECT_EQ(Table()->GetRowCount(), rows); // no row without its bytes
    EXPECT_EQ(Store(1, "changed", "new.txt", 2), 0);
    archive.SetBlobFolder(good);
    EXPECT_EQ(S(archive.GetBlobFileName(1)), "old.txt");
    ASSERT_NE(archive.GetBlob(1), nullptr);
    EXPECT_EQ(archive.GetBlob(1)->type, 1);
    EXPECT_EQ(Load(1), "old");

    // No blob folder: the current folder is no place for side files.
    archive.SetBlobFolder("");
    EXPECT_EQ(Store(0, "abc"), 0);
    archive.SetBlobFolder(good);

    // A side file that cannot be deleted keeps its row.
    const std::filesystem::path side = archive.GetBlobPath(1).c_str();
    std::filesystem::remove(side);
    std::filesystem::create_directories(side / "inside");
    EXPECT_EQ(archive.DeleteBlob(1), 0);
    EXPECT_EQ(S(archive.GetBlobFileName(1)), "old.txt");
}

TEST_F(Blobs, NoBlobTableMeansNoBlobs)
{
    archive.RemoveTable("ZSYSBLOBS", false);
    ASSERT_EQ(Table(), nullptr);
    EXPECT_EQ(Store(0, "abc"), 0);
    EXPECT_EQ(archive.GetBlob(1), nullptr);
    EXPECT_EQ(S(archive.GetBlobFileName(1)), "");
    EXPECT_EQ(archive.DeleteBlob(1), 0);
}

TEST_F(Blobs, SurviveSaveAndReload)
{
    ASSERT_EQ(Store(0, "plain", "p.bin"), 1);
    ASSERT_EQ(Store(0, "x"), 2);
    SetCryptCode(2, 31);
    ASSERT_EQ(Store(2, AllBytes(), "o.bin"), 2);
    ASSERT_TRUE(archive.SaveAs(dir.File("a.qls"), 1, archive.GetKey(), false, false, false, ""));

    clsArchivio reloaded;
    clsArchivio::clsLoadArchive options;
    options.BlobFolder = archive.GetBlobFolder();
    ASSERT_EQ(reloaded.LoadArchive(dir.File("a.qls"), options), 1);
    EXPECT_EQ(S(reloaded.GetBlobPath(2)), S(archive.GetBlobPath(2)));
    auto plain = reloaded.GetBlob(1);
    auto hidden = reloaded.GetBlob(2);
    ASSERT_TRUE(plain && hidden);
    EXPECT_EQ(S(plain->data), "plain");
    EXPECT_EQ(S(plain->fileName), "p.bin");
    EXPECT_EQ(S(hidden->data), AllBytes());
    clsOrtaBlob next;
    next.id = 0;
    EXPECT_EQ(reloaded.SetBlob(next), 3);
}
