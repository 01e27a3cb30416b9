// clsTableInfo: the description of one table or query result: name, field names with their
// type letters, key and order fields, widths, folder, auto-increment field, row filter, ODBC
// link and free texts. Held by value in each row set and copied freely.
// Invariant: the number of Fields equals the length of Types; Define rejects anything else.
#pragma once

#include "clsCStrings.h"
#include "clsString.h"
#include "clsStrings.h"

namespace ortanis {

class clsRowSet;

class clsTableInfo {
public:
    explicit clsTableInfo(clsRowSet* owner = nullptr);
    // The fourteenth argument is ignored; callers pass null.
    clsTableInfo(clsRowSet* owner, const char* name, const char* fields, const char* types, const char* keyFields,
                 const char* orderBy, const quilbase::clsString& rowFilter, char rowFilterOn, const int* widths,
                 int folder, int autoIncIndex, int autoIncValue, char userTable, const char* ignored,
                 const quilbase::clsString& odbcLink, char passThrough, const char* secondFields = nullptr,
                 const char* linkedFields = nullptr, const char* text = nullptr, const char* properties = nullptr);
    clsTableInfo(const clsTableInfo& other) { Assign(other); }
    clsTableInfo& operator=(const clsTableInfo& other) { return Assign(other); }

    void Define(clsRowSet* owner, const char* name, const char* fields, const char* types, const char* keyFields,
                const char* orderBy, const quilbase::clsString& rowFilter, char rowFilterOn, const int* widths,
                int folder, int autoIncIndex, int autoIncValue, char userTable, const char* ignored,
                const quilbase::clsString& odbcLink, char passThrough, const char* secondFields = nullptr,
                const char* linkedFields = nullptr, const char* text = nullptr, const char* properties = nullptr);
    void Clear();
    clsTableInfo& Assign(const clsTableInfo& other);

    int GetFieldCount() const { return Fields.Count(); }
    quilbase::clsString GetFieldName(int column) const;
    int GetFieldIndex(const quilbase::clsString& name) const;
    char GetFieldType(const quilbase::clsString& name) const;
    bool IsArrayField(int column) const;
    int GetColumnWidth(int column) const;
    int SetColumnWidth(int column, int width);

    quilbase::clsString GetFieldsText() const;
    void SetFieldsText(const quilbase::clsString& text);
    quilbase::clsString GetSecondFieldsText() const;
    void SetSecondFieldsText(const quilbase::clsString& text);
    quilbase::clsString GetLinkedFieldsText() const;
    void SetLinkedFieldsText(const quilbase::clsString& text);
    quilbase::clsString GetPropertiesText() const;
    void SetPropertiesText(const quilbase::clsString& text);

    // A name the archive file can carry: 1 to kMaxNameLength bytes, none of them "," (its name
    // lists are joined by it) or NUL; any other byte is kept as it is.
    static constexpr int kMaxNameLength = 255;
    static bool IsStorableName(const quilbase::clsString& name);
    // A name the file writes and reads back whole, of any length (older files hold longer ones).
    static bool IsCarriedName(const quilbase::clsString& name);
    static bool HoldsNul(const quilbase::clsString& text);
    // A type letter the archive file knows: "=" and B C D F H I L S T U, lower case for arrays.
    static bool IsStorableType(char letter);
    // The table's name and every field name storable, one known letter per field.
    bool IsStorable() const;
    // As IsStorable, the table's name aside.
    bool HasStorableFields() const;

    // -1 when the name is taken or not storable, or the letter unknown.
    int AddField(const quilbase::clsString& name, char type, bool second = false);
    void RemoveField(const quilbase::clsString& name);
    // False when the old name is unknown, the new one taken or not storable.
    bool RenameField(const quilbase::clsString& oldName, const quilbase::clsString& newName);
    bool ExchangeFields(int a, int b);
    bool MoveField(int from, int to);
    void SetFieldPrefix(const quilbase::clsString& prefix, bool keepFull);

    clsRowSet* Owner = nullptr;
    int RowCount = 0;
    int Folder = 0;
    int AutoIncValue = 0;
    int AutoIncIndex = -1;
    bool Bad = false;
    quilbase::clsString Name;
    quilbase::clsString RowFilter;
    bool RowFilterOn = false;
    bool UserTable = false;
    quilbase::clsString OdbcLink;
    bool PassThrough = false;
    quilbase::clsStrings LinkedFields;
    quilbase::clsStrings Properties;
    quilbase::clsStrings Fields;
    quilbase::clsStrings SecondFields;
    quilbase::clsString Types;
    quilbase::clsString OrderBy;
    quilbase::clsCInts Widths;
    quilbase::clsString KeyFields;
    quilbase::clsString Text;
};

} // namespace ortanis
