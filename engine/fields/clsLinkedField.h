// clsLinkedField: how one column of a row set is shown. The column holds a key into another
// table (table form: "field=Table.key?condition:shown") or one of a few codes (list form:
// "field=|'code':'text'|..."); the key-to-text pairs are cached and answered from memory.
#pragma once

#include "clsString.h"
#include "clsStrings.h"

namespace ortanis {

class clsRowSet;

class clsLinkedField {
public:
    clsLinkedField(clsRowSet* owner, const quilbase::clsString& definition);
    clsLinkedField(const clsLinkedField&) = delete;
    clsLinkedField& operator=(const clsLinkedField&) = delete;

    // Rebuilds the cache; row is a row of the owner (-3 its current row) whose fields the
    // condition's references take, -2 for none. The number of pairs.
    int Reload(int row);
    // Both load the cache (without a row) when it is not loaded; empty when there is no match.
    quilbase::clsString GetValue(const quilbase::clsString& key);
    quilbase::clsString GetKey(const quilbase::clsString& text);

    bool IsLoaded() const { return loaded_; }
    const quilbase::clsStrings& GetCache() const { return cache_; }
    const quilbase::clsString& GetFieldName() const { return fieldName_; }
    const quilbase::clsString& GetTable() const { return table_; }
    const quilbase::clsString& GetKeyField() const { return keyField_; }
    const quilbase::clsString& GetCondition() const { return condition_; }
    const quilbase::clsString& GetShownField() const { return shownField_; }
    const quilbase::clsString& GetEnumeration() const { return enumeration_; }
    // The select a table-form reload runs for the row.
    quilbase::clsString BuildQuery(int row);

    // A value as it may enter SQL text: a number as it is, anything else quoted with its single
    // quotes doubled, so that no value can widen the query.
    static quilbase::clsString SqlLiteral(const quilbase::clsString& value);

private:
    clsRowSet* owner_;
    bool loaded_ = false;
    quilbase::clsString fieldName_;
    quilbase::clsString table_;
    quilbase::clsString keyField_;
    quilbase::clsString condition_;
    quilbase::clsString shownField_;
    quilbase::clsString enumeration_;
    quilbase::clsStrings cache_;
};

} // namespace ortanis
