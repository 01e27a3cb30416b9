// TOrtaEditTcp: the self-drawn edit bound to one field of a data source. Its editor shows the
// field's text at the dataset's current row and array index and writes it back when it was
// changed; an array field gets the array index bar at the editor's right end.
#pragma once

#include "OrtaEdit.h"

class TOrtaArrayIndex;
class TOrtanisDataSet;
class TOrtanisDataSource;

class TOrtaEditTcp : public TOrtaEdit {
public:
    explicit TOrtaEditTcp(TComponent* owner);
    ~TOrtaEditTcp() override;
    MIBO_CLASS_NAME(TOrtaEditTcp, TOrtaEdit)

    TOrtanisDataSource* GetOrtanisDataSource() const { return source_; }
    void SetOrtanisDataSource(TOrtanisDataSource* source);
    TOrtanisDataSet* GetOrtanisDataSet() const;
    const AnsiString& GetFieldName() const { return fieldName_; }
    void SetFieldName(const AnsiString& name) { fieldName_ = name; }
    // The dataset column of FieldName found at the last reload; negative when there is none.
    int GetColumn() const { return column_; }
    TOrtaArrayIndex* ArrayIndex() const { return bar_; }
    // After the form was read: the bar takes its name and data source from the edit.
    void Loaded();

    bool Reload(bool connect) override;
    bool NotifyMe(const clsNotifyMessage* message) override;
    AnsiString GetSourceText() override;
    void SetSourceText(const AnsiString& text) override;
    AnsiString GetEditText() override;
    void SetEditText(const AnsiString& text) override;
    void EditorResized(const TRect& frame) override;
    bool SetEditor(bool show, bool focus) override;

protected:
    // The dataset while the edit is connected.
    TOrtanisDataSet* BoundDataSet() const;
    void LinkedDestroyed(clsNotifyReceiver* component) override;

private:
    void ShowConnected();

    TOrtanisDataSource* source_ = nullptr;
    AnsiString fieldName_;
    TOrtaArrayIndex* bar_ = nullptr;
    int column_ = -1;
};
