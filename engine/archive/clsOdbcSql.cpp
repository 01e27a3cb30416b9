// SQL statements on an ODBC connection and their result columns. Each column is bound to a
// buffer sized by its SQL type (one byte longer than told, and NUL-terminated) and read back as
// text: character data as it came, wide character data from UTF-8 into the engine's 8-bit text,
// numbers in decimal, dates in the driver's character form, binary data not at all.
#include "clsOdbc.h"

#include "clsTSafeOutput.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <string>

namespace qsodbc {

namespace {

// Sizes a driver describes beyond these are taken as "unbounded".
constexpr SQLULEN kUnboundedSize = 0x3FFFFFFF;
// Open applies this before it stores the size, so a column reported as 0x7FFFFFFF long shows 256
// as its column size, and its driver buffer becomes 256 + 2 = 258 bytes for character data. Longer
// values arrive cut.
constexpr SQLULEN kUnboundedReplacement = 256;
// No column buffer grows past this, whatever size a driver reports.
constexpr SQLULEN kMaxColumnBuffer = 1u << 20;
// Bytes of UTF-8 that one character of a wide column may take.
constexpr SQLULEN kUtf8BytesPerChar = 4;

// Valid where SQLLEN is 64 bits wide, like OdbcLen: the driver writes a whole SQLLEN through this
// pointer.
SQLLEN* Indicator(OdbcLen* value) { return reinterpret_cast<SQLLEN*>(value); }

template <typename T>
T Load(const char* buffer)
{
    // Copying avoids reading a number through a char pointer, which may break alignment and
    // aliasing rules. The buffer must hold at least sizeof(T) bytes, so the C type read in GetText
    // has to match the one chosen in clsOdbcColumn::Open.
    T value{};
    std::memcpy(&value, buffer, sizeof value);
    return value;
}

clsString Decimal(long long value) { return clsString(std::to_string(value).c_str()); }

bool IsCharType(int16_t type) { return type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_LONGVARCHAR; }
bool IsWideType(int16_t type) { return type == SQL_WCHAR || type == SQL_WVARCHAR || type == SQL_WLONGVARCHAR; }
// Exact NUMERIC and DECIMAL values travel as a double too, so digits beyond roughly the fifteenth
// may be rounded.
bool IsDoubleType(int16_t type)
{
    return type == SQL_NUMERIC || type == SQL_DECIMAL || type == SQL_FLOAT || type == SQL_REAL || type == SQL_DOUBLE;
}
bool IsCharacterFormType(int16_t type)
{
    // The range tests rely on consecutive type codes: 91 to 93 for date, time and timestamp, 101
    // to 113 for the intervals.
    return (type >= SQL_TYPE_DATE && type <= SQL_TYPE_TIMESTAMP) ||
           (type >= SQL_INTERVAL_YEAR && type <= SQL_INTERVAL_MINUTE_TO_SECOND) || type == SQL_GUID;
}
bool IsBinaryType(int16_t type) { return type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY; }

} // namespace

// ---- statement ----

clsOdbcSql::clsOdbcSql(clsOdbcConnection* connection, const clsString& sql)
    : connection_(connection), sql_(sql), columns_(true)
{
}

// Gives the pool statement back, so the connection must still exist at this point.
clsOdbcSql::~clsOdbcSql() { Close(); }

OdbcHandle clsOdbcSql::GetHandle() const { return statement_ ? statement_->GetHandle() : nullptr; }

bool clsOdbcSql::Open() { return Prepare() && Execute(); }

bool clsOdbcSql::Prepare()
{
    // Gives back a statement taken earlier and drops its columns, so preparing again neither holds
    // two pool statements nor mixes two results.
    Close();
    // Decided here and kept for Execute: a text set after Prepare has no effect until the next
    // Prepare.
    listTables_ = sql_.CompareNoCase("[ListTables]") == 0;
    if (!connection_) return success_ = false;
    statement_ = connection_->GetStatement();
    if (!statement_ || !statement_->GetHandle()) {
        // A statement without a handle goes back to the pool rather than staying taken.
        if (statement_) statement_->SetFree(true);
        statement_ = nullptr;
        return success_ = false;
    }
    SQLHSTMT h = statement_->GetHandle();
    // The cursor type has to be set before the statement is prepared. The result is not tested, so
    // a driver that refuses dynamic cursors still goes on with its own kind.
    Check(SQLSetStmtAttr(h, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_DYNAMIC), 0));
    // SQLTables runs directly in Execute, so there is no text to prepare.
    if (listTables_) return success_ = true;
    // SQLPrepare takes a non-const pointer, hence the copy. The length passed on leaves out the
    // terminator added here.
    std::vector<SQLCHAR> text(sql_.c_str(), sql_.c_str() + sql_.Length());
    text.push_back(0);
    return success_ = Check(SQLPrepare(h, text.data(), static_cast<SQLINTEGER>(sql_.Length())));
}

bool clsOdbcSql::Execute()
{
    SQLHSTMT h = GetHandle();
    if (!h) return success_ = false;
    const SQLRETURN rc = listTables_ ? SQLTables(h, nullptr, 0, nullptr, SQL_NTS, nullptr, SQL_NTS, nullptr, 0)
                                     : SQLExecute(h);
    // A searched update or delete that meets no row answers SQL_NO_DATA: it ran, it just
    // changed nothing.
    if (rc == SQL_NO_DATA && !listTables_) {
        // Replaces the kept SQL_NO_DATA, so that GetLastReturn also reports success.
        Check(SQL_SUCCESS);
        return success_ = true;
    }
    if (!Check(rc)) {
        // The error text is read while the statement is still held, since the diagnostics belong
        // to its handle.
        quilbase::SharedLog.Write("# clsOdbcSql::Connect: " + GetError(), true);
        return success_ = false;
    }
    // Stays 0 for statements without a result, such as an insert; then no column is made.
    SQLSMALLINT count = 0;
    if (Check(SQLNumResultCols(h, &count))) {
        for (int number = 1; number <= count; ++number) {
            auto column = std::make_unique<clsOdbcColumn>(this, number);
            // A column that cannot be described keeps an empty name and no buffer, and the binding
            // loop below passes over it.
            column->Open();
            const clsString name = column->GetName();
            // Ownership moves to the collection only when it accepts the column; otherwise the
            // unique_ptr deletes it.
            if (columns_.AddPair(&name, column.get()) >= 0) column.release();
        }
        if (Check(SQLFreeStmt(h, SQL_UNBIND)))
            for (int i = 0; i < columns_.Count(); ++i)
                if (clsOdbcColumn* column = columns_.GetValue(i); column && column->HasBuffer())
                    Check(column->Bind() ? SQL_SUCCESS : column->GetLastReturn());
    }
    return success_ = Check(lastReturn_);
}

OdbcReturn clsOdbcSql::Close()
{
    if (statement_) {
        // Unbinding comes before the columns are cleared, because the driver holds the addresses
        // of their buffers and indicators.
        if (statement_->GetHandle()) Check(SQLFreeStmt(statement_->GetHandle(), SQL_UNBIND));
        statement_->Close();
        statement_ = nullptr;
    }
    columns_.Clear(true);
    success_ = false;
    return lastReturn_;
}

clsString clsOdbcSql::GetError()
{
    if (statement_) return statement_->GetError();
    if (connection_) return connection_->GetError();
    return "??? error";
}

bool clsOdbcSql::Fetch()
{
    SQLHSTMT h = GetHandle();
    // SQL_NO_DATA fails Check like an error does; GetLastReturn tells the two apart. Each fetch
    // overwrites the column buffers, so values must be read before the next one.
    return h && Check(SQLFetch(h));
}

bool clsOdbcSql::BindParameter(int number, std::vector<char> bytes, int16_t valueType, int16_t sqlType,
                               uint64_t size, bool withLength)
{
    SQLHSTMT h = GetHandle();
    if (!h || number < 1) return false;
    while (parameters_.size() < static_cast<size_t>(number)) parameters_.push_back(std::make_unique<Parameter>());
    // Parameters may be bound in any order: binding number 3 first creates three entries and fills
    // index 2. Each entry lives behind its own pointer, so growing the vector does not move an
    // indicator whose address the driver already has.
    Parameter& p = *parameters_[static_cast<size_t>(number - 1)];
    // The driver reads these bytes when the statement executes, not when it is bound, so they must
    // outlive this call. Replacing them frees the old buffer, and the SQLBindParameter below hands
    // over the new address.
    p.bytes = std::move(bytes);
    // The terminator is not counted: "abc" arrives as 4 bytes and has length 3.
    const SQLLEN length = withLength ? static_cast<SQLLEN>(p.bytes.size()) - 1 : 0;
    p.indicator = length;
    // Fixed-size values pass no indicator: their C type gives the size, and they count as not
    // null.
    return Check(SQLBindParameter(h, static_cast<SQLUSMALLINT>(number), SQL_PARAM_INPUT, valueType, sqlType, size, 0,
                                  p.bytes.data(), withLength ? length : 0, withLength ? Indicator(&p.indicator) : nullptr));
}

template <typename T>
static std::vector<char> BytesOf(const T& value)
{
    std::vector<char> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

bool clsOdbcSql::BindInt(int number, int32_t value)
{
    return BindParameter(number, BytesOf(static_cast<SQLINTEGER>(value)), SQL_C_LONG, SQL_INTEGER, 0, false);
}

bool clsOdbcSql::BindFloat(int number, double value)
{
    // Sent as an 8-byte double, as in BindDouble; only the SQL type declared to the driver
    // differs.
    return BindParameter(number, BytesOf(value), SQL_C_DOUBLE, SQL_FLOAT, 0, false);
}

bool clsOdbcSql::BindDouble(int number, double value)
{
    return BindParameter(number, BytesOf(value), SQL_C_DOUBLE, SQL_DOUBLE, 0, false);
}

bool clsOdbcSql::BindString(int number, const clsString& value)
{
    // The text's real length goes with it, and a NUL after it for drivers that look for one.
    std::vector<char> bytes(value.c_str(), value.c_str() + value.Length());
    bytes.push_back(0);
    // "Rome" gives 5 bytes, size 4 and indicator 4. An empty text gives size 1, since drivers may
    // refuse a VARCHAR of size 0, while its indicator stays 0.
    const uint64_t size = value.Length() > 0 ? static_cast<uint64_t>(value.Length()) : 1;
    return BindParameter(number, std::move(bytes), SQL_C_CHAR, SQL_VARCHAR, size, true);
}

bool clsOdbcSql::BindDate(int number, const quilbase::clsDateTime& value)
{
    SQL_DATE_STRUCT date{};
    date.year = static_cast<SQLSMALLINT>(value.Year());
    date.month = static_cast<SQLUSMALLINT>(value.Month());
    date.day = static_cast<SQLUSMALLINT>(value.Day());
    return BindParameter(number, BytesOf(date), SQL_C_TYPE_DATE, SQL_TYPE_DATE, 0, false);
}

bool clsOdbcSql::BindTimestamp(int number, const quilbase::clsDateTime& value)
{
    SQL_TIMESTAMP_STRUCT stamp{};
    stamp.year = static_cast<SQLSMALLINT>(value.Year());
    stamp.month = static_cast<SQLUSMALLINT>(value.Month());
    stamp.day = static_cast<SQLUSMALLINT>(value.Day());
    stamp.hour = static_cast<SQLUSMALLINT>(value.Hour());
    stamp.minute = static_cast<SQLUSMALLINT>(value.Minute());
    stamp.second = static_cast<SQLUSMALLINT>(value.Second());
    // Milliseconds are dropped, in step with the zero decimal digits that BindParameter declares.
    stamp.fraction = 0;
    return BindParameter(number, BytesOf(stamp), SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 0, false);
}

// ---- column ----

bool clsOdbcColumn::Open()
{
    SQLHSTMT h = sql_ ? sql_->GetHandle() : nullptr;
    if (!h) return success_ = false;
    // Holds 255 bytes of name and a terminator; a longer name is cut, which the driver reports as
    // success with info.
    SQLCHAR name[256] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    success_ = Check(SQLDescribeCol(h, number_, name, sizeof name, &nameLength, &type, &size, &digits, &nullable));
    if (!success_) return false;
    name_ = clsString(reinterpret_cast<const char*>(name));
    if (size >= kUnboundedSize) size = kUnboundedReplacement;
    sqlType_ = type;
    columnSize_ = size;
    decimals_ = digits;
    nullable_ = nullable;

    // Zero means no buffer: a type not handled below, or character data of size 0, is not bound
    // and reads as null.
    SQLULEN bytes = 0;
    if (IsCharType(type)) {
        // A VARCHAR(20) tells the driver 22 bytes and allocates 23.
        bytes = size > 0 ? std::min(size, kMaxColumnBuffer) + 2 : 0;
        targetType_ = SQL_C_CHAR;
    } else if (IsWideType(type)) {
        // Twenty wide characters give 20 * 4 + 2 = 82 bytes.
        bytes = size > 0 ? std::min(size, kMaxColumnBuffer) * kUtf8BytesPerChar + 2 : 0;
        targetType_ = SQL_C_CHAR;
    } else if (IsDoubleType(type)) {
        bytes = sizeof(double);
        targetType_ = SQL_C_DOUBLE;
    } else if (type == SQL_INTEGER) {
        bytes = sizeof(SQLINTEGER);
        targetType_ = SQL_C_LONG;
    } else if (type == SQL_SMALLINT) {
        bytes = sizeof(SQLSMALLINT);
        targetType_ = SQL_C_SHORT;
    } else if (type == SQL_BIGINT) {
        bytes = sizeof(SQLBIGINT);
        targetType_ = SQL_C_SBIGINT;
    } else if (type == SQL_BIT) {
        bytes = 1;
        targetType_ = SQL_C_BIT;
    } else if (type == SQL_TINYINT) {
        bytes = 1;
        targetType_ = SQL_C_STINYINT;
    } else if (IsCharacterFormType(type) || IsBinaryType(type)) {
        // Binary columns are bound here as well, but GetText returns an empty text for them.
        bytes = 64;
        targetType_ = SQL_C_CHAR;
    }
    buffer_.reset();
    bufferSize_ = static_cast<OdbcLen>(bytes);
    if (bytes > 0) buffer_ = std::make_unique<char[]>(bytes + 1); // zeroed
    return true;
}

bool clsOdbcColumn::Bind()
{
    SQLHSTMT h = sql_ ? sql_->GetHandle() : nullptr;
    if (!h || !buffer_) return false;
    // Every fetch writes to these two addresses, so the column must keep its place and its buffer
    // until the statement is unbound.
    return success_ = Check(SQLBindCol(h, number_, targetType_, buffer_.get(), static_cast<SQLLEN>(bufferSize_),
                                       Indicator(&indicator_)));
}

OdbcReturn clsOdbcColumn::Close()
{
    // Does not unbind: no fetch may follow on a statement this column is still bound to.
    buffer_.reset();
    bufferSize_ = 0;
    success_ = false;
    return lastReturn_;
}

clsString clsOdbcColumn::GetError()
{
    if (sql_ && sql_->GetHandle()) return sql_->GetError();
    return "uncknow error";
}

// Before the first fetch the indicator is 0 and the buffer zeroed, so a bound column reads as an
// empty text or 0 rather than null.
bool clsOdbcColumn::IsNull() const { return !buffer_ || indicator_ == SQL_NULL_DATA; }

clsString clsOdbcColumn::GetText() const
{
    if (IsNull()) return clsString();
    const char* b = buffer_.get();
    const auto text = [&] {
        // The driver NUL-terminates within the buffer; the extra byte guards a driver that does not.
        clsString s;
        // The length comes from the terminator, not the indicator, which for a cut value may give
        // the full length: 500 characters in a 258-byte buffer yield 257. A NUL inside the data
        // ends the text.
        s.SetBytes(b, static_cast<int>(strnlen(b, static_cast<size_t>(bufferSize_))));
        return s;
    };
    if (IsCharType(sqlType_) || IsCharacterFormType(sqlType_)) return text();
    if (IsWideType(sqlType_)) return text().Utf8ToAnsi();
    if (IsDoubleType(sqlType_)) {
        clsString s;
        s = Load<double>(b);
        return s;
    }
    switch (sqlType_) {
    case SQL_INTEGER: return Decimal(Load<SQLINTEGER>(b));
    case SQL_SMALLINT: return Decimal(Load<SQLSMALLINT>(b));
    case SQL_BIGINT: return Decimal(Load<SQLBIGINT>(b));
    case SQL_BIT: return Decimal(b[0] != 0 ? 1 : 0);
    // Read as signed, matching SQL_C_STINYINT: the byte 0xFF gives -1.
    case SQL_TINYINT: return Decimal(static_cast<signed char>(b[0]));
    default: return clsString();
    }
}

} // namespace qsodbc
