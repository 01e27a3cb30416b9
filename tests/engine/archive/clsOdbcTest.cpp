// ODBC links through the unixODBC driver manager and the SQLite ODBC driver: connection texts,
// reading and writing a linked table of a real SQLite file, pass-through, refused statements,
// and links across a save and a reload. The driver manager reads odbcinst.ini and odbc.ini
// written here into a folder of this process (ODBCSYSINI, ODBCINI).
#include "TempDir.h"
#include "clsArchivio.h"
#include "clsOdbc.h"
#include "clsRowSet.h"
#include "clsSqlRowSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace ortanis;
using namespace qsodbc;
using quilbase::clsCStrings;
using quilbase::clsString;

// The SQLite driver loads the driver manager's configuration library for itself and unloads it
// with its never-freed profile cache; holding the library here keeps it loaded and named, and
// that cache is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libodbcinst.so\n"; }

namespace {

const char* const kDriverPath = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

std::string S(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

// The driver manager's configuration for this process: the driver "SQLite3" and the data source
// "mibo_dsn" on the file dsn.db, both in a folder removed when the process ends.
struct OdbcConfig {
    OdbcConfig()
    {
        folder = std::filesystem::temp_directory_path() / ("mibo-odbc-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        WriteAll((folder / "odbcinst.ini").c_str(), std::string("[SQLite3]\nDescription=SQLite3\nDriver=") +
                                                        kDriverPath + "\n");
        WriteAll((folder / "odbc.ini").c_str(), "[mibo_dsn]\nDriver=SQLite3\nDatabase=" + DsnFile() + "\n");
        ::setenv("ODBCSYSINI", folder.c_str(), 1);
        ::setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
        configLibrary = ::dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_GLOBAL);
    }
    ~OdbcConfig()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string DsnFile() const { return (folder / "dsn.db").string(); }
    std::filesystem::path folder;
    void* configLibrary = nullptr; // never closed, see above
};

const OdbcConfig& Config()
{
    static const OdbcConfig config;
    return config;
}

// A connection of its own to the SQLite file, to set it up and to look at it.
class Direct {
public:
    explicit Direct(const std::string& file)
    {
        Config();
        EXPECT_TRUE(db.Connect("SQLite3", "", ("Database=" + file + ";").c_str(), "", "", "", ""))
            << S(db.GetError());
    }
    bool Run(const char* sql) { return db.Execute(sql, true); }
    // Column 0 of every row, joined by "|".
    std::string Rows(const char* sql)
    {
        auto query = db.Query(sql);
        if (!query) return "<refused>";
        std::string out;
        while (query->Fetch()) {
            if (!out.empty()) out += "|";
            out += S(query->GetColumn(0)->GetText());
        }
        return out;
    }
    clsOdbcDatabase db;
};

// An archive with the link "ext" to a SQLite file holding Ext(N, Name, Big, Price) with three
// rows, and the linked table Ext described as N L, Name T, Big U, Price F.
class OdbcLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = (dir.path / "ext.db").string();
        Direct admin(file);
        ASSERT_TRUE(admin.Run("create table Ext(N integer, Name varchar(40), Big bigint, Price double)"));
        ASSERT_TRUE(admin.Run("insert into Ext values(1,'uno',4294967301,1.5)"));
        ASSERT_TRUE(admin.Run("insert into Ext values(2,'due',9000000000,2.25)"));
        ASSERT_TRUE(admin.Run("insert into Ext values(3,'tre',null,null)"));
        AddLink("ext", "SQLite3", ("Database=" + file + ";").c_str());
        ASSERT_TRUE(archive.CreateTables(Items({"Ext", "N,Name,Big,Price", "LTUF", "N", "N", "", "ext"})));
        ASSERT_TRUE(archive.LinkODBC());
    }

    static clsCStrings Items(std::initializer_list<const char*> items)
    {
        clsCStrings list;
        for (const char* item : items) list.Add(new clsString(item));
        return list;
    }
    void AddLink(const char* name, const char* driver, const char* options, const char* dsn = "",
                 const char* password = "")
    {
        clsSqlRowSet insert(&archive);
        const std::string sql = std::string("insert into ZSYSODBC(Name,Driver,Options,DSN,User,Password) values('") +
                                name + "','" + driver + "','" + options + "','" + dsn + "','mibo','" + password + "')";
        ASSERT_EQ(insert.Execute(sql.c_str(), false), 1);
    }
    int Status(const char* name)
    {
        return archive.QueryInt(clsString("select Status from ZSYSODBC where Name='") + name + "'", -1, false);
    }
    int Run(const char* sql)
    {
        clsSqlRowSet cursor(&archive);
        return cursor.Execute(sql, false);
    }
    // Each row of a select as "field,field,…", rows joined by "|".
    std::string Select(const char* sql)
    {
        clsSqlRowSet cursor(&archive);
        const int n = cursor.Execute(sql, false);
        if (n < 0) return "<" + std::to_string(n) + ">";
        std::string out;
        for (int r = 0; r < cursor.GetRowCount(); ++r) {
            if (r > 0) out += "|";
            for (int c = 0; c < cursor.GetFieldCount(); ++c)
                out += (c > 0 ? "," : "") + S(cursor.GetTextFieldByColumn(c, r, 0));
        }
        return out;
    }

    TempDir dir;
    std::string file;
    clsArchivio archive;
};

} // namespace

TEST(clsOdbcConnection, BuildsBracedConnectionTexts)
{
    struct Case {
        const char *driver, *server, *options, *dsn, *user, *password, *database, *text;
    };
    const Case cases[] = {
        {"", "", "", "", "", "", "", ""},
        {"SQLite3", "", "", "mibo_dsn", "", "", "", "DRIVER={SQLite3};DSN={mibo_dsn};"},
        {"D", "S", "Timeout=5;", "N", "U", "P", "B", "DRIVER={D};SERVER={S};UID={U};PWD={P};DBQ={B};DSN={N};Timeout=5;"},
        // A value cannot close its braces early and slip in a keyword of its own.
        {"", "", "", "", "u", "x};DRIVER={/tmp/evil.so", "", "UID={u};PWD={x}};DRIVER={/tmp/evil.so};"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(clsOdbcConnection::BuildConnectionText(c.driver, c.server, c.options, c.dsn, c.user, c.password,
                                                           c.database)),
                  c.text);
}

TEST(clsOdbcConnection, DriversOnlyByRegisteredName)
{
    Config();
    struct Case {
        std::string text;
        bool safe;
    };
    const Case cases[] = {
        {"DRIVER={SQLite3};Database=/tmp/x.db;", true},
        {"DSN={mibo_dsn};", true},
        {"", true},
        {std::string("DRIVER={") + kDriverPath + "};", false},
        {std::string("DRIVER=") + kDriverPath + ";", false},
        {"DRIVER={NoSuchDriver};", false},
        {"DSN={../elsewhere};", false},
        {"FILEDSN=/tmp/x.dsn;", false},
        {"DRIVER={SQLite3};SAVEFILE=/tmp/x.dsn;", false},
        {"DSN={mibo_dsn};Timeout=5; driver = /tmp/evil.so;", false},
        {"UID={u};PWD={x}};DRIVER={/tmp/evil.so};", true}, // the braces keep it inside the password
    };
    for (const Case& c : cases) EXPECT_EQ(clsOdbcConnection::IsSafeConnectionText(c.text.c_str()), c.safe) << c.text;

    // A driver given as a path is never handed to the driver manager.
    clsOdbcDatabase db;
    EXPECT_FALSE(db.Connect(kDriverPath, "", "Database=/tmp/x.db;", "", "", "", ""));
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(OdbcLinks, LinksEveryRowAndReadsTheLinkedTable)
{
    EXPECT_EQ(Status("ext"), 1);
    EXPECT_NE(archive.GetOdbcDatabase("EXT"), nullptr);
    EXPECT_EQ(archive.GetOdbcDatabase("other"), nullptr);
    // The where text goes to the database; the order is applied here.
    EXPECT_EQ(Select("select * from Ext where N>=2 order by N desc"), "3,tre,0,0|2,due,9000000000,2.25");
    EXPECT_EQ(Select("select Name,N from Ext where Name='uno'"), "uno,1");
    EXPECT_EQ(Select("select * from Ext where N>5"), "");
    // Joins on a linked table are passed over: its database answers for it alone.
    EXPECT_EQ(Select("select * from Ext left join Nope on Ext.N=Nope.N where N=1"), "1,uno,4294967301,1.5");
}

TEST_F(OdbcLinks, BigIntegersReadInFull)
{
    auto query = archive.GetOdbcDatabase("ext")->Query("select Big,Name,Price from Ext order by N");
    ASSERT_NE(query, nullptr);
    ASSERT_EQ(query->GetColumnCount(), 3);
    EXPECT_EQ(S(query->GetColumn(0)->GetName()), "Big");
    EXPECT_EQ(query->GetColumn("NAME"), query->GetColumn(1));
    std::string seen;
    while (query->Fetch()) {
        seen += S(query->GetColumn(0)->GetText()) + ";" + S(query->GetColumn(2)->GetText()) + ";";
        seen += query->GetColumn(0)->IsNull() ? "null|" : "|";
    }
    EXPECT_EQ(seen, "4294967301;1.5;|9000000000;2.25;|;;null|");
    // Through the table, the unsigned column takes the text as any text input.
    EXPECT_EQ(Select("select Big from Ext where N=1"), "4294967301");
}

TEST_F(OdbcLinks, ListsTheTablesOfTheDataSource)
{
    auto query = archive.GetOdbcDatabase("ext")->Query("[LISTtables]");
    ASSERT_NE(query, nullptr);
    ASSERT_NE(query->GetColumn("TABLE_NAME"), nullptr);
    std::string names;
    while (query->Fetch()) names += S(query->GetColumn("TABLE_NAME")->GetText()) + ";";
    EXPECT_EQ(names, "Ext;");
}

TEST_F(OdbcLinks, InsertUpdateAndDeleteReachTheFile)
{
    EXPECT_EQ(Run("insert into Ext(N,Name) values(4,'quattro')"), 1);
    EXPECT_EQ(Run("update Ext set Name='UNO' where N=1"), 1);
    EXPECT_EQ(Run("delete from Ext where N=2"), 1);
    EXPECT_EQ(Run("update Ext set Name='none' where N=99"), 1); // meets no row, refused by nobody
    EXPECT_EQ(archive.AddRecords("Ext", "N,Name", Items({"5", "D'Angelo"})), 1);

    Direct look(file);
    EXPECT_EQ(look.Rows("select Name from Ext order by N"), "UNO|tre|quattro|D'Angelo");
    // Nothing of it is kept in the archive's own table.
    EXPECT_EQ(archive.FindRowSet("Ext")->GetRowCount(), 0);
}

TEST_F(OdbcLinks, RefusedStatementsAnswerMinusOneAndLogNoPassword)
{
    AddLink("secret", "SQLite3", ("Database=" + file + ";").c_str(), "", "s3cr3t-pw");
    ASSERT_TRUE(archive.CreateTables(Items({"Hidden", "N,Name", "LT", "N", "N", "", "secret"})));
    ASSERT_TRUE(archive.LinkODBC());
    ASSERT_EQ(Status("secret"), 1);
    ASSERT_NE(S(archive.GetOdbcDatabase("secret")->GetConnectionText()).find("s3cr3t-pw"), std::string::npos);

    testing::internal::CaptureStdout();
    const int insert = Run("insert into Hidden(Nope) values(1)");
    const int update = Run("update Hidden set Nope=1");
    const int remove = Run("delete from Hidden where Nope=1");
    const std::string select = Select("select * from Hidden where nosuchfunction(N)=1");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(insert, -1);
    EXPECT_EQ(update, -1);
    EXPECT_EQ(remove, -1);
    EXPECT_EQ(select, "<-1>");
    EXPECT_NE(log.find("# clsOdbcSql::Connect: "), std::string::npos);
    EXPECT_EQ(log.find("s3cr3t-pw"), std::string::npos);
    EXPECT_EQ(S(archive.GetOdbcDatabase("secret")->Mask("PWD={s3cr3t-pw};")), "PWD={***};");

    // A table whose link is not open answers -1 to every statement and sends nothing.
    ASSERT_TRUE(archive.CreateTables(Items({"Orphan", "N", "L", "N", "N", "", "nowhere"})));
    EXPECT_EQ(Select("select * from Orphan"), "<-1>");
    EXPECT_EQ(Run("insert into Orphan(N) values(1)"), -1);
}

TEST_F(OdbcLinks, RowsThatCannotConnectStayUnlinked)
{
    AddLink("bypath", kDriverPath, ("Database=" + file + ";").c_str());
    AddLink("nodriver", "NoSuchDriver", "");
    AddLink("empty", "", "");
    AddLink("dsn", "", "", "mibo_dsn");
    ASSERT_TRUE(archive.LinkODBC());
    EXPECT_EQ(Status("bypath"), 0);
    EXPECT_EQ(Status("nodriver"), 0);
    EXPECT_EQ(Status("empty"), 0);
    EXPECT_EQ(Status("dsn"), 1);
    EXPECT_EQ(Status("ext"), 1);
    EXPECT_EQ(archive.GetOdbcDatabase("bypath"), nullptr);

    // A fresh archive has nothing to link.
    clsArchivio fresh;
    EXPECT_FALSE(fresh.LinkODBC());
}

TEST_F(OdbcLinks, PassThroughSendsTheCallersOwnText)
{
    clsTableInfo info;
    ASSERT_TRUE(archive.GetTableInfo("Ext", info));
    info.PassThrough = true;
    ASSERT_TRUE(archive.SetTableInfo(info));
    // The line end closes the comment only in the text as written: normalised, it would hide
    // the second half of the condition.
    EXPECT_EQ(Select("select N,Name from Ext where N >= 2 --\n and N < 3"), "2,due");
    // Result columns are taken by the position of each field's name in the table's description,
    // not by their place in the caller's list: Name gets column 1 (N), N column 0 (a text).
    EXPECT_EQ(Select("select Name,N from Ext where Name like 't%'"), "3,0");
}

TEST_F(OdbcLinks, ClosingCommitsWhatWasLeftPending)
{
    {
        clsOdbcDatabase db;
        ASSERT_TRUE(db.Connect("SQLite3", "", ("Database=" + file + ";").c_str(), "", "", "", ""));
        ASSERT_TRUE(db.Execute("insert into Ext(N,Name) values(7,'sette')", false));
        auto query = std::make_unique<clsOdbcSql>(&db, "insert into Ext(N,Name,Price) values(?,?,?)");
        ASSERT_TRUE(query->Prepare());
        EXPECT_TRUE(query->BindInt(1, 8));
        EXPECT_TRUE(query->BindString(2, "otto"));
        EXPECT_TRUE(query->BindDouble(3, 8.5));
        EXPECT_FALSE(query->BindInt(0, 1));
        ASSERT_TRUE(query->Execute());
    }
    Direct look(file);
    EXPECT_EQ(look.Rows("select Name from Ext where N>=7 order by N"), "sette|otto");
}

TEST_F(OdbcLinks, LinksSurviveSaveAndReload)
{
    const clsString path = dir.File("linked.qls");
    ASSERT_TRUE(archive.SaveAs(path, 1, archive.GetKey(), false, false, false, ""));

    clsArchivio reloaded;
    ASSERT_EQ(reloaded.LoadArchiveFile(path), 1);
    EXPECT_NE(reloaded.GetOdbcDatabase("ext"), nullptr);
    clsSqlRowSet cursor(&reloaded);
    EXPECT_EQ(cursor.Execute("select * from Ext where N=2", false), 1);
    EXPECT_EQ(S(cursor.GetTextFieldByColumn(1, 0, 0)), "due");

    // A relink closes the old connection and keeps it apart from the new one.
    qsodbc::clsOdbcDatabase* first = reloaded.GetOdbcDatabase("ext");
    ASSERT_TRUE(reloaded.LinkODBC());
    EXPECT_FALSE(first->IsOpen());
    EXPECT_NE(reloaded.GetOdbcDatabase("ext"), nullptr);
    EXPECT_NE(reloaded.GetOdbcDatabase("ext"), first);
}

TEST(clsArchivio, CreatesTablesInGroupsOfSeven)
{
    clsArchivio archive;
    clsCStrings items;
    for (const char* item : {"Counted", "Id,Name", "LT", "Id", "Name", "30,,70", "+",   //
                             "Linked", "N", "L", "N", "N", "", "ext",                  //
                             "Partial", "X", "T"})                                     // not a whole group
        items.Add(new clsString(item));
    EXPECT_TRUE(archive.CreateTables(items));

    clsTableInfo counted, linked;
    ASSERT_TRUE(archive.GetTableInfo("Counted", counted));
    EXPECT_EQ(counted.Folder, 2);
    EXPECT_EQ(counted.AutoIncIndex, 0);
    EXPECT_TRUE(counted.OdbcLink.IsEmpty());
    EXPECT_FALSE(counted.PassThrough);
    ASSERT_EQ(counted.Widths.Count(), 3);
    EXPECT_EQ(counted.Widths.ValueAt(0), 30);
    EXPECT_EQ(counted.Widths.ValueAt(1), 50);
    EXPECT_EQ(counted.Widths.ValueAt(2), 70);
    ASSERT_TRUE(archive.GetTableInfo("Linked", linked));
    EXPECT_EQ(S(linked.OdbcLink), "ext");
    EXPECT_EQ(linked.AutoIncIndex, -1);
    EXPECT_EQ(linked.Widths.Count(), 0);
    EXPECT_EQ(archive.FindRowSet("Partial"), nullptr);

    // The first field of a "+" table counts up by itself.
    EXPECT_TRUE(archive.AddRecord("Counted", "Name", "'a'"));
    EXPECT_TRUE(archive.AddRecord("Counted", "Name", "'b'"));
    EXPECT_EQ(archive.QueryInt("select Id from Counted where Name='b'", -1, false), 2);
}
