/*
 * Runs SQL over ODBC. A connection builds or receives its connection text, tests it pair by pair,
 * then allocates and sets up the handles in order, each step only if the one before succeeded.
 * Statements live in the connection's list and are reused once marked free. Autocommit is off, so
 * work stays pending until a commit, which Close also issues on an open connection. Error text
 * comes from the driver's diagnostic records, with the password masked, and must be fetched before
 * the handles are freed.
 */
#include "clsOdbc.h"

#include <sql.h>
#include <sqlext.h>

#include <type_traits>

namespace qsodbc {

// The header's own handle and return types are passed straight to ODBC, so a mismatch has to stop
// the build. For the length type only the size is compared.
static_assert(std::is_same_v<OdbcHandle, SQLHANDLE>);
static_assert(std::is_same_v<OdbcReturn, SQLRETURN>);
static_assert(sizeof(OdbcLen) == sizeof(SQLLEN));

namespace {

// Text of a NUL-terminated driver buffer.
clsString FromBuffer(const SQLCHAR* buffer) { return clsString(reinterpret_cast<const char*>(buffer)); }

// value in braces, a closing brace inside doubled.
clsString Braced(const clsString& value)
{
    clsString out("{");
    for (int i = 0; i < value.Length(); ++i) {
        out.AppendChar(value[i]);
        // The value a}b becomes {a}}b}, which ConnectionPairs reads back as a}b.
        if (value[i] == '}') out.AppendChar('}');
    }
    out.AppendChar('}');
    return out;
}

// The key=value pairs of a connection text, split at ";" outside braces, values unbraced.
std::vector<std::pair<clsString, clsString>> ConnectionPairs(const clsString& text)
{
    std::vector<std::pair<clsString, clsString>> pairs;
    int i = 0;
    while (i < text.Length()) {
        clsString key;
        while (i < text.Length() && text[i] != '=' && text[i] != ';') key.AppendChar(text[i++]);
        clsString value;
        if (i < text.Length() && text[i] == '=') {
            ++i;
            while (i < text.Length() && text[i] == ' ') ++i;
            // A brace opens a quoted value only as its first character after spaces. Inside it ";"
            // is ordinary text, so DRIVER={a;b};UID=x gives DRIVER with a;b and UID with x.
            if (i < text.Length() && text[i] == '{') {
                for (++i; i < text.Length(); ++i) {
                    if (text[i] == '}') {
                        if (i + 1 < text.Length() && text[i + 1] == '}') {
                            value.AppendChar('}');
                            ++i;
                            continue;
                        }
                        // Steps past the closing brace. Characters between it and the next ";"
                        // still join the value, so {a}b reads as ab.
                        ++i;
                        break;
                    }
                    value.AppendChar(text[i]);
                }
            }
            while (i < text.Length() && text[i] != ';') value.AppendChar(text[i++]);
        }
        if (i < text.Length()) ++i; // the ";"
        key.Trim(' ', true, false);
        value.Trim(' ', true, false);
        // Pairs without a key are dropped, so stray semicolons yield nothing.
        if (!key.IsEmpty()) pairs.emplace_back(key, value);
    }
    return pairs;
}

bool HoldsPath(const clsString& value) { return value.IndexOf('/', 0) >= 0 || value.IndexOf('\\', 0) >= 0; }

// Whether the driver manager knows a driver of that name.
bool IsRegisteredDriver(const clsString& name)
{
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return false;
    bool found = false;
    // The ODBC version must be set on the environment before drivers can be listed from it.
    if (SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
        SQLCHAR description[512];
        SQLCHAR attributes[2048];
        SQLSMALLINT descriptionLength = 0;
        SQLSMALLINT attributesLength = 0;
        SQLUSMALLINT direction = SQL_FETCH_FIRST;
        // A driver whose attributes do not fit the buffer returns SQL_SUCCESS_WITH_INFO, which
        // SQL_SUCCEEDED accepts, so the listing goes on past it.
        while (!found && SQL_SUCCEEDED(SQLDrivers(env, direction, description, sizeof description, &descriptionLength,
                                                  attributes, sizeof attributes, &attributesLength))) {
            found = FromBuffer(description).CompareNoCase(name) == 0;
            direction = SQL_FETCH_NEXT;
        }
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return found;
}

} // namespace

// ---- base ----

bool clsOdbc::Check(OdbcReturn code)
{
    // Kept for failures as well, since both Close methods return the last code stored.
    lastReturn_ = code;
    return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO || code == SQL_NEED_DATA;
}

clsString clsOdbc::DiagnosticText(int16_t handleType, OdbcHandle handle)
{
    clsString text;
    if (!handle) return text;
    // Diagnostic records are numbered from 1, and the loop ends when the driver has no more. Each
    // adds its message and then state, record number and native code, as in "text (42000,1,102)".
    // A message longer than the buffer is cut but still included.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLCHAR message[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN rc =
            SQLGetDiagRec(handleType, handle, record, state, &native, message, sizeof message, &length);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
        text += FromBuffer(message);
        text += " (";
        text += FromBuffer(state);
        text += ",";
        text += clsString(std::to_string(record).c_str());
        text += ",";
        text += clsString(std::to_string(native).c_str());
        text += ")";
    }
    return text;
}

// ---- statement ----

clsOdbcStatement::~clsOdbcStatement() { Close(); }

bool clsOdbcStatement::Open()
{
    if (handle_) Close();
    // A statement handle can only be allocated on a connection handle, so without one this fails
    // before any ODBC call.
    if (!connection_ || !connection_->GetHandle()) return success_ = false;
    SQLHSTMT handle = SQL_NULL_HSTMT;
    success_ = Check(SQLAllocHandle(SQL_HANDLE_STMT, connection_->GetHandle(), &handle));
    if (success_) handle_ = handle;
    return success_;
}

OdbcReturn clsOdbcStatement::Close()
{
    if (handle_) {
        Check(SQLFreeHandle(SQL_HANDLE_STMT, handle_));
        handle_ = nullptr;
    }
    // The object itself survives and can be handed out again by GetStatement, which reopens it.
    free_ = true;
    success_ = false;
    return lastReturn_;
}

clsString clsOdbcStatement::GetError()
{
    const clsString text = DiagnosticText(SQL_HANDLE_STMT, handle_);
    return connection_ ? connection_->Mask(text) : text;
}

// ---- connection ----

clsOdbcConnection::~clsOdbcConnection() { Close(); }

// Stores the parts after closing the previous connection. The empty text passed to Open makes it
// build the connection text from them, and a later Open with blank text does the same.
bool clsOdbcConnection::Connect(const clsString& driver, const clsString& server, const clsString& options,
                                const clsString& dsn, const clsString& user, const clsString& password,
                                const clsString& database)
{
    Close();
    driver_ = driver;
    server_ = server;
    options_ = options;
    dsn_ = dsn;
    user_ = user;
    password_ = password;
    database_ = database;
    return Open(clsString());
}

clsString clsOdbcConnection::BuildConnectionText(const clsString& driver, const clsString& server,
                                                 const clsString& options, const clsString& dsn,
                                                 const clsString& user, const clsString& password,
                                                 const clsString& database)
{
    clsString text;
    const auto add = [&text](const char* key, const clsString& value) {
        // Empty parts are left out altogether, so driver X and server h with options A=1 give
        // DRIVER={X};SERVER={h};A=1.
        if (value.IsEmpty()) return;
        text += key;
        text += "=";
        text += Braced(value);
        text += ";";
    };
    add("DRIVER", driver);
    add("SERVER", server);
    add("UID", user);
    add("PWD", password);
    add("DBQ", database);
    add("DSN", dsn);
    // Options go in as given, without braces, so the caller must supply complete key=value pairs.
    text += options;
    return text;
}

// Tests every pair, so a key repeated in the options is examined too. FILEDSN and SAVEFILE are
// refused outright, a DSN may not contain a slash or backslash, and a DRIVER must be a name the
// driver manager lists. Text without a DRIVER key skips that lookup.
bool clsOdbcConnection::IsSafeConnectionText(const clsString& text)
{
    for (const auto& [key, value] : ConnectionPairs(text)) {
        if (key.CompareNoCase("FILEDSN") == 0 || key.CompareNoCase("SAVEFILE") == 0) return false;
        if (key.CompareNoCase("DSN") == 0 && HoldsPath(value)) return false;
        if (key.CompareNoCase("DRIVER") == 0 && (HoldsPath(value) || !IsRegisteredDriver(value))) return false;
    }
    return true;
}

clsString clsOdbcConnection::Mask(const clsString& text) const
{
    if (password_.IsEmpty()) return text;
    clsString masked = text;
    // The braced form goes first because it doubles closing braces: for the password a}b the text
    // holds {a}}b}, which the plain replacement below would not match.
    masked.Replace(Braced(password_), "{***}", false);
    masked.Replace(password_, "***", false);
    return masked;
}

bool clsOdbcConnection::Open(const clsString& connectionText)
{
    Close();
    clsString trimmed = connectionText;
    trimmed.Trim(' ', true, false);
    // Text of spaces alone counts as empty and selects the stored parts; other text is used
    // untrimmed.
    connectionText_ = trimmed.IsEmpty()
                          ? BuildConnectionText(driver_, server_, options_, dsn_, user_, password_, database_)
                          : connectionText;
    // Close has left no connection handle, so this statement starts without one. It is held until
    // the end of Open and then marked free, and GetStatement opens it on first use.
    clsOdbcStatement* reserved = GetStatement();
    if (!reserved) return success_ = false;
    // Comes before any handle is allocated, so refused text never reaches a driver.
    success_ = IsSafeConnectionText(connectionText_);
    if (success_) {
        SQLHENV env = SQL_NULL_HENV;
        success_ = Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env));
        if (success_) env_ = env;
    }
    if (success_)
        success_ = Check(SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    if (success_) {
        SQLHDBC dbc = SQL_NULL_HDBC;
        success_ = Check(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc));
        if (success_) dbc_ = dbc;
    }
    // The login timeout, in seconds, has to be set before connecting to have effect.
    if (success_) success_ = Check(SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0));
    if (success_)
        success_ = Check(
            SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
    if (success_)
        success_ = Check(SQLSetConnectAttr(dbc_, SQL_ATTR_TXN_ISOLATION,
                                           reinterpret_cast<SQLPOINTER>(SQL_TXN_READ_COMMITTED), 0));
    if (success_) {
        std::vector<SQLCHAR> completed(2048, 0);
        SQLSMALLINT completedLength = 0;
        // SQLDriverConnect takes a non-const buffer, so the text is copied. The length passed
        // leaves out the added zero.
        std::vector<SQLCHAR> text(connectionText_.c_str(), connectionText_.c_str() + connectionText_.Length());
        text.push_back(0);
        success_ = Check(SQLDriverConnect(dbc_, nullptr, text.data(), static_cast<SQLSMALLINT>(connectionText_.Length()),
                                          completed.data(), static_cast<SQLSMALLINT>(completed.size()),
                                          &completedLength, SQL_DRIVER_NOPROMPT));
    }
    // A failed connection keeps its handles until Close, for GetError.
    reserved->SetFree(true);
    return success_;
}

void clsOdbcConnection::FreeHandles()
{
    // Handles go in reverse order of allocation: statements before their connection, and the
    // connection before its environment.
    statements_.Clear(true, false);
    if (dbc_) {
        Check(SQLDisconnect(dbc_));
        Check(SQLFreeHandle(SQL_HANDLE_DBC, dbc_));
        dbc_ = nullptr;
    }
    if (env_) {
        Check(SQLFreeHandle(SQL_HANDLE_ENV, env_));
        env_ = nullptr;
    }
}

OdbcReturn clsOdbcConnection::Close()
{
    // Commits before disconnecting, so work not wanted must be rolled back before Close.
    if (IsOpen()) Commit();
    FreeHandles();
    success_ = false;
    return lastReturn_;
}

clsString clsOdbcConnection::GetError()
{
    // A null handle adds no text, so after Close there is nothing left to report.
    return Mask(DiagnosticText(SQL_HANDLE_ENV, env_) + DiagnosticText(SQL_HANDLE_DBC, dbc_));
}

bool clsOdbcConnection::EndTransaction(int16_t completion)
{
    // Returns false without touching the last return code.
    if (!dbc_) return false;
    return Check(SQLEndTran(SQL_HANDLE_DBC, dbc_, completion));
}

bool clsOdbcConnection::Commit() { return EndTransaction(SQL_COMMIT); }

bool clsOdbcConnection::Rollback() { return EndTransaction(SQL_ROLLBACK); }

clsOdbcStatement* clsOdbcConnection::GetStatement()
{
    for (int i = 0; i < statements_.Count(); ++i) {
        clsOdbcStatement* statement = statements_.Get(i);
        if (!statement || !statement->IsFree()) continue;
        // A free statement without a handle is opened here; if that fails, the search moves on.
        if (statement->GetHandle() || statement->Open()) {
            statement->SetFree(false);
            return statement;
        }
    }
    // A new statement gets its handle at once when the connection has one, so a second
    // statement can run while the first is still held.
    auto statement = std::make_unique<clsOdbcStatement>(this);
    // During Open there is no connection handle yet, so this is skipped. The statement is returned
    // even when its own Open fails.
    if (dbc_ && success_) statement->Open();
    statement->SetFree(false);
    if (statements_.Add(statement.get()) < 0) return nullptr;
    // The list owns the statement from here on. Had Add failed, the unique_ptr would have deleted
    // it.
    return statement.release();
}

// ---- database ----

clsOdbcDatabase::~clsOdbcDatabase() { Close(); }

std::unique_ptr<clsOdbcSql> clsOdbcDatabase::Query(const clsString& sql)
{
    lastError_.Clear();
    auto query = std::make_unique<clsOdbcSql>(this, sql);
    if (query->Open()) return query;
    // Copied out now because the failed query is destroyed on return.
    lastError_ = query->GetError();
    return nullptr;
}

// With commit false the change stays pending on the connection until a later Commit, Rollback or
// Close.
bool clsOdbcDatabase::Execute(const clsString& sql, bool commit)
{
    std::unique_ptr<clsOdbcSql> query = Query(sql);
    if (!query) return false;
    // The statement goes first, so that no open statement stands in the commit's way; a
    // commit the database refuses is a refused statement.
    query.reset();
    return !commit || Commit();
}

} // namespace qsodbc
