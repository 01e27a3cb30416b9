// clsRowReference: a row of a query result that shows a data row of another row set, its
// target. Operations on a single column translate the column through the owner's column map
// (result column -> source column) first; every other operation passes to the target as it is.
//
// The target is held through its liveness token: once the target row is destroyed (removed,
// cleared, or its table deleted) the reference reads as "no row": no fields, the neutral values
// of the getters, setters that do nothing, and deleted. The target's address is kept beside its
// token and used once the token says the target lives: a cursor read then waits for one cache
// miss, the token's and the row's loads overlapping, rather than for one after the other.
#pragma once

#include "clsRowData.h"

#include <cstddef>
#include <memory>

namespace ortanis {

class clsRowReference : public clsRow {
public:
    // Raises "Error in clsRowReference" for a null target.
    clsRowReference(clsRowSet* owner, clsRowData* target);
    ~clsRowReference() override = default;
    // Carved from shared blocks: a cursor makes one reference per row it finds.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

    // The owner's source column of column; column itself without an owner.
    int MapColumn(int column) const;
    clsRowData* GetTarget() const
    {
        clsRowData* const* cell = target_.get();
        return cell && *cell ? row_ : nullptr;
    }
    // Asks the memory for the token's cell and the target ahead of a read to come.
    void Prefetch() const
    {
        __builtin_prefetch(target_.get());
        __builtin_prefetch(row_);
    }
    // What a reference shows, apart from where it lies: its target and the target's id. A cursor
    // moves them between its references to lay its rows out in memory in their order.
    struct Shown {
        std::shared_ptr<clsRowData*> target;
        clsRowData* row = nullptr;
        int32_t objectId = -1;
    };
    // True while the reference holds nothing but what Shown carries: no state, blob or
    // record of its own, as every reference made for a target starts.
    bool ShowsOnly() const { return flags_ == 0 && blobId_.id == 0 && RecordId == 0; }
    // Moves out what the reference shows; it then reads as "no row" until given another.
    Shown TakeShown();
    void Show(Shown&& shown);

    clsField* GetField(int index) const override;
    clsField* GetField(const quilbase::clsString& name) const override;
    void ViewField(int index, FieldUse use, void* context) const override;
    bool PeekText(int index, const char*& data, int& length) const override;
    bool PeekDate(int index, int64_t& packed) const override;
    bool PeekDouble(int index, double& value) const override;
    bool PeekInt(int index, int& value) const override;
    clsBlobID& GetBlobID() override { return blobId_; }
    // Forgets the target; the target itself is not changed.
    void Clear() override
    {
        target_.reset();
        row_ = nullptr;
    }
    bool CopyFrom(const clsRow* source, int first, bool copyId) override;

    bool IsModified() const override;
    void SetModified() override;
    void ClearModified() override;
    bool IsDeleted() const override;
    void SetDeleted() override;
    void Undelete() override;
    bool IsMarked() const override;
    void SetMarked() override;
    void ClearMarked() override;

    int SetFieldFromFormula(clsArchivio* archive, clsRowSet* rowSet, const quilbase::clsString& fieldName,
                            char letter, const quilbase::clsString& formula, bool create, bool quoteCurrent,
                            int index) override;
    clsRowSet* GetRowSet() const override { return owner_; }
    clsRowSet* GetDataRowSet() const override;
    clsRowData* GetRowData() const override { return GetTarget(); }

    bool ReadFromFile(uint64_t key, quilbase::clsFile& file, bool stateByte) override;
    bool ReadFromBuffer(uint64_t key, const char* data, int extent = 0) override;
    bool ImportPieces(const std::vector<quilbase::clsString>& pieces, bool trim, const quilbase::clsString& separator,
                      bool useMap, const quilbase::clsCInts* columnMap, int keepColumn, TextBreaks breaks) override;
    bool WriteToFile(uint64_t key, quilbase::clsFile& file, bool writeDeleted) const override;
    bool ExportLine(quilbase::clsString& out, bool trim, int mode, const quilbase::clsString& separator,
                    TextBreaks breaks) const override;
    bool AppendToBuffer(quilbase::clsString& buffer, uint64_t key) const override;
    bool SaveToHolm(quilholm::clsHolm* store) const override;
    bool LoadFromHolm(quilholm::clsHolm* store) override;

    bool SetText(int index, const quilbase::clsString& value, int element) override;
    void SetInt(int index, int value, int element) override;
    void SetChar(int index, char value, int element) override;
    void SetBool(int index, bool value, int element) override;
    void SetUInt64(int index, uint64_t value, int element) override;
    void SetDouble(int index, double value, int element) override;
    void SetCurrency(int index, const quilbase::clsCurrency& value, int element) override;
    void SetDateTime(int index, const quilbase::clsDateTime& value, int element) override;

    // The target's own getters on the mapped column, never a field taken out of it.
    quilbase::clsVariant* GetVariant(int index, int element) const override;
    quilbase::clsString GetText(int index, int element) const override;
    int GetInt(int index, int element) const override;
    char GetChar(int index, int element) const override;
    bool GetBool(int index, int element) const override;
    uint64_t GetUInt64(int index, int element) const override;
    double GetDouble(int index, int element) const override;
    quilbase::clsCurrency GetCurrency(int index, int element) const override;
    quilbase::clsDateTime GetDateTime(int index, int element) const override;

    int AddField(clsField* field) override;
    bool DeleteField(int index) override;
    bool SetTexts(const quilbase::clsCStrings* values, const quilbase::clsCInts* skipColumns) override;
    int GetTexts(quilbase::clsCStrings* out) const override;
    int GetFieldCount() const override;
    // The column count of the target's row set.
    int GetColumnCount() const override;
    int GetColumnWidth(int index) const override;
    int SetColumnWidth(int index, int width) override;
    int GetRowHeight() const override;
    void SetRowHeight(int height) override;
    const char* GetOffsetRecordField(const char* record, int index, int count) const override;
    bool ReadFromOffsetRecord(const char* record, int size = 0) override;
    int BuildFields(const clsTableInfo* definition) override;
    bool TrimTexts() override;
    bool SwapFields(int a, int b) override;
    bool MoveField(int from, int to) override;
    uint32_t GetTextSignature(int index) const override;

private:
    // The target's getter on the mapped column; none without a target.
    template <typename T>
    T ReadTarget(T (clsRow::*get)(int, int) const, int index, int element, T none) const
    {
        const clsRowData* t = GetTarget();
        return t ? (t->*get)(MapColumn(index), element) : none;
    }

    std::shared_ptr<clsRowData*> target_;
    clsBlobID blobId_;
    clsRowData* row_ = nullptr;
};

} // namespace ortanis
