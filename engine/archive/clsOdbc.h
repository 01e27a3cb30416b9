// ODBC links: connections to external databases through the ODBC 3 interface of the driver
// manager (unixODBC), a pool of statement handles per connection, SQL statements and their result
// columns. Every return code passes through clsOdbc::Check: SQL_SUCCESS (0),
// SQL_SUCCESS_WITH_INFO (1) and SQL_NEED_DATA (99) succeed, anything else (SQL_NO_DATA too) fails.
//
// A connection text names its driver only by a name registered with the driver manager or by a
// DSN, never by a path, and carries every value in braces. It holds the password: it is never
// logged or shown, and diagnostics pass through the connection's Mask before they leave.
#pragma once

#include "clsCollection.h"
#include "clsDateTime.h"
#include "clsPCollection.h"
#include "clsString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qsodbc {

using quilbase::clsString;

// The driver manager's handle, return code and length types, kept out of this header.
using OdbcHandle = void*;
using OdbcReturn = int16_t;
using OdbcLen = int64_t;

class clsOdbc {
public:
    clsOdbc() = default;
    clsOdbc(const clsOdbc&) = delete;
    clsOdbc& operator=(const clsOdbc&) = delete;
    virtual ~clsOdbc() = default;

    virtual bool Open() = 0;
    virtual OdbcReturn Close() = 0;
    virtual clsString GetError() = 0;

    // Keeps code as the last return code; true for a success code.
    bool Check(OdbcReturn code);
    bool IsSuccess() const { return success_; }
    OdbcReturn GetLastReturn() const { return lastReturn_; }

    // The diagnostic records of a handle of the type (SQL_HANDLE_ENV, _DBC, _STMT), one after
    // the other: message " (" SQLSTATE "," record "," native error ")".
    static clsString DiagnosticText(int16_t handleType, OdbcHandle handle);

protected:
    bool success_ = false;
    OdbcReturn lastReturn_ = 0;
};

class clsOdbcConnection;

// One statement handle of a connection's pool; free while nobody holds it.
class clsOdbcStatement : public clsOdbc {
public:
    explicit clsOdbcStatement(clsOdbcConnection* connection) : connection_(connection) {}
    ~clsOdbcStatement() override;

    // Allocates a handle on the connection, freeing any held before.
    bool Open() override;
    // Frees the handle and marks the statement free.
    OdbcReturn Close() override;
    clsString GetError() override;

    OdbcHandle GetHandle() const { return handle_; }
    bool IsFree() const { return free_; }
    void SetFree(bool free) { free_ = free; }

private:
    clsOdbcConnection* connection_;
    OdbcHandle handle_ = nullptr;
    bool free_ = true;
};

class clsOdbcConnection : public clsOdbc {
public:
    clsOdbcConnection() : statements_(1) {}
    ~clsOdbcConnection() override;

    // Stores the seven parts (closing the connection first) and opens with a text built from them.
    bool Connect(const clsString& driver, const clsString& server, const clsString& options, const clsString& dsn,
                 const clsString& user, const clsString& password, const clsString& database);
    bool Open() override { return Open(clsString()); }
    // An empty (or blank) text is built from the parts; a text that names a driver by a path or
    // by a name the driver manager does not know is refused.
    bool Open(const clsString& connectionText);
    // Commits what is pending, frees every statement and both handles.
    OdbcReturn Close() override;
    // The environment's diagnostics, then the connection's, masked.
    clsString GetError() override;
    bool Commit();
    bool Rollback();
    // A pool statement marked in use, with a handle when the connection has one; null when none.
    clsOdbcStatement* GetStatement();

    bool IsOpen() const { return dbc_ != nullptr && success_; }
    OdbcHandle GetHandle() const { return dbc_; }
    // The text of the last Open; it holds the password.
    const clsString& GetConnectionText() const { return connectionText_; }
    // text with the password (and its brace-quoted form) blanked out.
    clsString Mask(const clsString& text) const;

    // The connection text of the parts: "DRIVER={..};SERVER={..};UID={..};PWD={..};DBQ={..};
    // DSN={..};" (each only when its part is not empty) and the options as written.
    static clsString BuildConnectionText(const clsString& driver, const clsString& server, const clsString& options,
                                         const clsString& dsn, const clsString& user, const clsString& password,
                                         const clsString& database);
    // False when a DRIVER value is a path or not a registered driver, a DSN value holds a path,
    // or a FILEDSN or SAVEFILE keyword appears.
    static bool IsSafeConnectionText(const clsString& text);

private:
    bool EndTransaction(int16_t completion);
    void FreeHandles();

    OdbcHandle env_ = nullptr;
    OdbcHandle dbc_ = nullptr;
    clsString driver_, server_, options_, dsn_, user_, password_, database_;
    clsString connectionText_;
    quilbase::clsPCollection<clsOdbcStatement> statements_;
};

class clsOdbcSql;

// A linked database of an archive.
class clsOdbcDatabase : public clsOdbcConnection {
public:
    clsOdbcDatabase() = default;
    ~clsOdbcDatabase() override;

    // The statement opened on this connection, or null (its error kept as the last error).
    std::unique_ptr<clsOdbcSql> Query(const clsString& sql);
    // Runs the statement, committing when asked; false when it could not run.
    bool Execute(const clsString& sql, bool commit);
    const clsString& GetLastError() const { return lastError_; }

private:
    clsString lastError_;
};

class clsOdbcColumn;

// One SQL statement on a connection. The text "[ListTables]" (any case) lists the data source's
// tables. REQUIRES: the connection stays open while the statement holds a pool statement.
class clsOdbcSql : public clsOdbc {
public:
    explicit clsOdbcSql(clsOdbcConnection* connection, const clsString& sql = clsString());
    ~clsOdbcSql() override;

    void SetSql(const clsString& sql) { sql_ = sql; }
    const clsString& GetSql() const { return sql_; }
    // Prepare, then Execute.
    bool Open() override;
    // Takes a pool statement and prepares the text; parameters may be bound afterwards.
    bool Prepare();
    // Runs the prepared statement and describes and binds its result columns.
    bool Execute();
    OdbcReturn Close() override;
    clsString GetError() override;
    // False at the end of the data, on error and without a statement.
    bool Fetch();

    int GetColumnCount() const { return columns_.Count(); }
    clsOdbcColumn* GetColumn(int index) const { return columns_.GetValue(index); }
    clsOdbcColumn* GetColumn(const clsString& name) const { return columns_.GetValueOf(&name); }
    OdbcHandle GetHandle() const;
    clsOdbcConnection* GetConnection() const { return connection_; }

    // Input parameters by number (from 1), on the prepared statement.
    virtual bool BindInt(int number, int32_t value);
    virtual bool BindFloat(int number, double value);
    virtual bool BindDouble(int number, double value);
    virtual bool BindString(int number, const clsString& value);
    virtual bool BindDate(int number, const quilbase::clsDateTime& value);
    virtual bool BindTimestamp(int number, const quilbase::clsDateTime& value);

private:
    // A parameter's value bytes and length indicator, alive as long as the statement.
    struct Parameter {
        std::vector<char> bytes;
        OdbcLen indicator = 0;
    };
    bool BindParameter(int number, std::vector<char> bytes, int16_t valueType, int16_t sqlType, uint64_t size,
                       bool withLength);

    clsOdbcConnection* connection_;
    clsOdbcStatement* statement_ = nullptr;
    clsString sql_;
    bool listTables_ = false;
    std::vector<std::unique_ptr<Parameter>> parameters_;
    quilbase::clsCollection<clsOdbcColumn, clsString> columns_;
};

// One result column, bound to its own buffer.
class clsOdbcColumn : public clsOdbc {
public:
    clsOdbcColumn(clsOdbcSql* sql, int number) : sql_(sql), number_(static_cast<uint16_t>(number)) {}
    ~clsOdbcColumn() override = default;

    // Describes the column and sizes its buffer.
    bool Open() override;
    OdbcReturn Close() override;
    clsString GetError() override;
    // Binds the buffer to the statement; false for a column without one.
    bool Bind();

    bool IsNull() const;
    clsString GetText() const;
    const clsString& GetName() const { return name_; }
    int16_t GetSqlType() const { return sqlType_; }
    uint64_t GetColumnSize() const { return columnSize_; }
    bool HasBuffer() const { return buffer_ != nullptr; }

private:
    clsOdbcSql* sql_;
    uint16_t number_;
    std::unique_ptr<char[]> buffer_;
    OdbcLen bufferSize_ = 0;
    OdbcLen indicator_ = 0;
    clsString name_;
    int16_t sqlType_ = 0;
    int16_t targetType_ = 0;
    uint64_t columnSize_ = 0;
    int16_t decimals_ = 0;
    int16_t nullable_ = 0;
};

} // namespace qsodbc
