// TOrtaArrayIndex: a bar of three buttons ("0", "<", ">") that chooses the current index of an
// array field of the data source's dataset. It shows only while it is connected and its column
// is an array; indexes below 0 are refused.
#pragma once

#include "Controls.h"
#include "OrtanisControl.h"

#include <vector>

class TBitBtn;
class TCustomMemo;
class TOrtanisDataSet;
class TOrtanisDataSource;

class TOrtaArrayIndex : public TCustomControl, public TOrtanisControl {
public:
    explicit TOrtaArrayIndex(TComponent* owner);
    ~TOrtaArrayIndex() override;
    MIBO_CLASS_NAME(TOrtaArrayIndex, TCustomControl)

    int GetColumn() const { return column_; }
    void SetColumn(int column);
    int GetIndex();
    void SetIndex(int index);
    TOrtanisDataSource* GetOrtanisDataSource() const { return source_; }
    void SetOrtanisDataSource(TOrtanisDataSource* source);
    TOrtanisDataSet* GetOrtanisDataSet() const;
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TBitBtn* Button(int index) const;

    virtual void CreateButtons();
    // 0 goes back to index 0; any other delta steps from the current index.
    virtual void ChangeIndex(int delta);
    int SetFieldArrayIndex(int index);
    bool IsArray();

    bool Reload(bool connect) override;
    // Reloads; when the bar then shows, the editor gives up the bar's width at its right end,
    // where the bar stands, height pixels high, as a child of parent.
    void PlaceAtEditorEnd(TCustomMemo& editor, TWinControl* parent, int height);
    // Lays the buttons side by side in equal widths.
    void SetBounds(int left, int top, int width, int height) override;

    quilbase::clsString ReceiverName() const override;

protected:
    void LinkedDestroyed(clsNotifyReceiver* component) override;
    void Repaint() override { Invalidate(); }
    void Notification(TComponent* component, TOperation operation) override;

private:
    TOrtanisDataSet* ConnectedDataSet() const;
    void ButtonClicked(TObject* sender);

    int column_ = -1;
    TOrtanisDataSource* source_ = nullptr;
    // Owned by the bar's owner, children of the bar.
    std::vector<TBitBtn*> buttons_;
};
