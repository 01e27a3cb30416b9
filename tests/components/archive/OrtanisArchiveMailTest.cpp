// Blobs beside the archive and mails stored with their attachments.
#include "ArchiveTestSupport.h"

#include "Utilitiescomuni.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace archivetest;

namespace {

// Covers blobs and the mails built on them. A blob has a row in ZSYSBLOBS and its bytes in the
// folder given when the archive is created; a mail has a row in ZSYSMAILS, and each readable
// attachment becomes a blob tied to the mail by a row in ZSYSMAILATT. The helpers check these
// tables through the archive's own queries, which are logged, so a test looks at the log before it
// calls them.
class ArchiveMail : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.path / "blob");
        ASSERT_TRUE(archive.New(dir.File("posta.qls"), dir.File("blob")));
        archive.SetTcpLog(&log);
    }

    // Rows of a select (a count statement stops at the first row a where clause finds).
    int Count(const std::string& sql)
    {
        const int h = archive.SqlQuery(sql.c_str(), "");
        const int rows = archive.SqlGetRowCount(h);
        archive.SqlClose(h);
        return rows;
    }
    std::string Text(const std::string& sql) { return S(archive.QueryStr(sql.c_str(), "missing", false)); }
    // The default of -99 matches no value expected here, so a missing row cannot pass for a real
    // number.
    int Int(const std::string& sql) { return archive.QueryInt(sql.c_str(), -99, false); }

    TempDir dir;
    RecordingLog log;
    TOrtanisArchive archive{nullptr};
};

TEST_F(ArchiveMail, ABlobIsAddedReadReplacedAndDeleted)
{
    clsString bytes;
    // The length is given because the text has a zero byte in the middle; measured as a C string
    // it would end after ab.
    bytes.Append("ab\0cd", 5);
    // An id of 0 asks for a new blob, and the answer is the id it was given.
    const int id = archive.SetBlob(0, bytes, "nota.bin", 7);
    ASSERT_GT(id, 0);
    // Blobs send nothing to the operation log.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(Int("select Type from ZSYSBLOBS where idBlob=" + std::to_string(id)), 1);
    EXPECT_EQ(archive.GetBlob(id).Length(), 5);
    EXPECT_EQ(S(archive.GetBlob(id)), std::string("ab\0cd", 5));
    EXPECT_EQ(S(archive.GetBlobFileName(id)), "nota.bin");

    // The same id replaces the file name and the bytes.
    EXPECT_EQ(archive.SetBlob(id, "nuovo", "nuovo.txt", 0), id);
    EXPECT_EQ(S(archive.GetBlob(id)), "nuovo");
    EXPECT_EQ(S(archive.GetBlobFileName(id)), "nuovo.txt");
    // Still one row, so the second call updated the blob instead of adding another.
    EXPECT_EQ(Count("select * from ZSYSBLOBS"), 1);
    // A negative id also asks for a new blob and is not kept as an id.
    const int second = archive.SetBlob(-5, "altro", "altro.txt", 0);
    EXPECT_GT(second, id);

    // An unknown id gives an empty text, so the result alone does not tell a missing blob from an
    // empty one.
    EXPECT_EQ(S(archive.GetBlob(id + 100)), "");
    EXPECT_EQ(S(archive.GetBlobFileName(id + 100)), "");
    EXPECT_EQ(archive.DeleteBlob(id), 1);
    // The answer is the number of blobs deleted, hence 0 the second time.
    EXPECT_EQ(archive.DeleteBlob(id), 0);
    EXPECT_EQ(S(archive.GetBlob(id)), "");
    EXPECT_EQ(S(archive.GetBlob(second)), "altro");
}

TEST_F(ArchiveMail, ABlobWhoseFileCannotBeWrittenIsNotStored)
{
    TOrtanisArchive noFolder(nullptr);
    ASSERT_TRUE(noFolder.New(dir.File("senza.qls"), ""));
    // With no folder to write to, the answer is 0 and no row is added, so no row is left without
    // its bytes.
    EXPECT_EQ(noFolder.SetBlob(0, "dati", "a.txt", 0), 0);
    EXPECT_EQ(noFolder.SqlExecuteCount("select * from ZSYSBLOBS"), 0);
}

TEST_F(ArchiveMail, AMailKeepsEveryAttachmentThatCanBeRead)
{
    WriteAll(dir.File("fattura.pdf"), "%PDF-1");
    WriteAll(dir.File("vuoto.txt"), "");
    WriteAll(dir.File("a|b.txt"), "barra");
    const std::string folder = dir.path.string() + "/";
    // Five entries: a readable file, a missing one, an empty entry between two bars, a file of
    // zero bytes, and a quoted path whose own bar must not split it. Two of them can be stored.
    const std::string attachments = folder + "fattura.pdf|" + folder + "manca.pdf||" + folder + "vuoto.txt|'" +
                                    folder + "a|b.txt'";
    // Fixes the user id that the mail row is expected to record further down.
    archive.SetUserId(0);
    log.lines.clear();
    const int idMail = archive.StoreMail("anna@example.it", "bruno@example.it", "carla@example.it", "Rata",
                                         "Testo della mail", attachments.c_str(), "extra", mtInitial, 3);
    ASSERT_GT(idMail, 0);
    // It runs through the component's own queries, and sends no line of its own.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"select * from ZSYSMAILS where idMail=0",
                                                   "select * from ZSYSMAILATT where idMail=" + std::to_string(idMail)}));
    const std::string mail = " from ZSYSMAILS where idMail=" + std::to_string(idMail);
    EXPECT_EQ(Text("select To" + mail), "anna@example.it");
    EXPECT_EQ(Text("select CC" + mail), "bruno@example.it");
    EXPECT_EQ(Text("select CCN" + mail), "carla@example.it");
    EXPECT_EQ(Text("select Subject" + mail), "Rata");
    EXPECT_EQ(Text("select Text" + mail), "Testo della mail");
    EXPECT_EQ(Text("select Extra" + mail), "extra");
    EXPECT_EQ(Int("select Type" + mail), 0);
    EXPECT_EQ(Int("select idUser" + mail), 0);
    // Only the first ten characters are compared, which hold the date and leave out the time.
    EXPECT_EQ(Text("select Date" + mail).substr(0, 10), S(ToClsString(DateToText(Now(), false))));

    // The missing file and the empty one are left out; the quoted name keeps its "|".
    const std::string rows = " from ZSYSMAILATT where idMail=" + std::to_string(idMail);
    ASSERT_EQ(Count("select *" + rows), 2);
    // Reads the first of the two rows, which belongs to the first readable attachment in the list.
    const int first = Int("select idBlob" + rows);
    EXPECT_EQ(S(archive.GetBlob(first)), "%PDF-1");
    // The blob keeps the full path as it was given, not just the file name.
    EXPECT_EQ(S(archive.GetBlobFileName(first)), folder + "fattura.pdf");
    EXPECT_EQ(Count("select * from ZSYSBLOBS"), 2);
    EXPECT_EQ(Count("select * from ZSYSBLOBS where FileName='" + folder + "a|b.txt'"), 1);
}

TEST_F(ArchiveMail, TwoFilesTheSecondMissingStoreOneAttachment)
{
    WriteAll(dir.File("uno.txt"), "uno");
    const std::string attachments = S(dir.File("uno.txt")) + "|" + S(dir.File("due.txt"));
    const int idMail = archive.StoreMail("a@b.it", "", "", "", "", attachments.c_str(), "",
                                         static_cast<archivio_mailtypes>(4), 0);
    ASSERT_GT(idMail, 0);
    EXPECT_EQ(Count("select * from ZSYSMAILATT where idMail=" + std::to_string(idMail)), 1);
    // A type other than the initial one is written to the mail.
    EXPECT_EQ(Int("select Type from ZSYSMAILS where idMail=" + std::to_string(idMail)), 4);

    const int next = archive.StoreMail("a@b.it", "", "", "", "", "", "", mtInitial, 0);
    EXPECT_GT(next, idMail);
    // An empty attachment list is valid: the mail is stored with no attachment rows.
    EXPECT_EQ(Count("select * from ZSYSMAILATT where idMail=" + std::to_string(next)), 0);
}

TEST_F(ArchiveMail, AMailThatCannotBeStoredGivesNoValidId)
{
    archive.SetConnected(false);
    // Failure may be 0 or negative, so a caller has to test for an id above 0.
    EXPECT_LT(archive.StoreMail("a@b.it", "", "", "", "", "", "", mtInitial, 0), 1);
    archive.SetConnected(true);
    // A mail table that is gone: nothing is stored and the answer is no id either.
    ASSERT_EQ(archive.RemoveTable("ZSYSMAILS", false), 1);
    EXPECT_LT(archive.StoreMail("a@b.it", "", "", "", "", "", "", mtInitial, 0), 1);
    // The failed mails left no attachment rows behind.
    EXPECT_EQ(Count("select * from ZSYSMAILATT"), 0);
}

} // namespace
