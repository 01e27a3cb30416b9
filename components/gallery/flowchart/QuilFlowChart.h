// The flow-chart editor: a paint box showing one graph (the root graph or a group's nested graph)
// that the mouse edits. A left drag on empty space creates a box, on the selected box moves it or,
// along its edges, resizes it; a right drag links the selected box to another. A double click on a
// group enters its graph, on empty space goes back out. The rubber band is state drawn by the
// next paint, inverting what it covers.
#pragma once

#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "clsGraf.h"

#include <QPicture>

#include <functional>
#include <memory>

namespace quilgrafica {

enum InputStates {
    qfcNothing = 0, qfcCreateBox, qfcMoveBox, qfcResizeNW, qfcResizeN, qfcResizeNE, qfcResizeE, qfcResizeSE,
    qfcResizeS, qfcResizeSW, qfcResizeW, qfcConnect
};

class TQuilFlowChart : public TControl {
public:
    using TBoxEvent = std::function<void(TObject* sender, clsBox* box)>;
    using TBoxCancelEvent = std::function<void(TObject* sender, clsBox* box, bool& cancel)>;
    using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, int shift, int x, int y)>;
    using TMouseMoveEvent = std::function<void(TObject* sender, int shift, int x, int y)>;

    explicit TQuilFlowChart(TComponent* owner);
    ~TQuilFlowChart() override;
    MIBO_CLASS_NAME(TQuilFlowChart, TControl)

    // ---- properties ----
    // The grid settings are copied into the graph shown when they are set.
    bool GetGridShow() const { return gridShow_; }
    void SetGridShow(bool show);
    bool GetGridAlignTo() const { return gridAlignTo_; }
    void SetGridAlignTo(bool align);
    TColor GetGridColor() const { return gridColor_; }
    void SetGridColor(TColor color);
    bool GetGridChar() const { return gridChar_; }
    void SetGridChar(bool gridChar);
    // 0 or less: a tenth of the control's width (height) in pixels.
    int GridHorizontalChars = 0;
    int GridVerticalChars = 0;
    // Given to every box CreateBox makes.
    int ShadowWidth = 4;
    TColor ShadowColor = clSilver;
    TColor BoxFillColor = clAqua;
    AnsiString BoxStyle = QStringLiteral("clsBoxRectangle");
    int BoxId = 0;
    int ResizeBorderWidth = 6;
    bool ReadOnly = false;
    bool ConnectBoxes = false;
    bool SelectOnMouseMove = false;
    bool ShowBoxName = false;
    bool ShowBoxText = false;
    bool DrawFlags = false;
    TFont Font;
    // A background picture stretched into (ImageLeft, ImageTop, ImageRight, ImageBottom).
    TImage* GetImage() const { return image_; }
    void SetImage(TImage* image);
    int ImageLeft = 0, ImageTop = 0, ImageRight = 0, ImageBottom = 0;
    // Shows the path of nested graphs.
    TLabel* GetLabel() const { return label_; }
    void SetLabel(TLabel* label);
    // The preview of the enclosing graph; Width and Height are its right and bottom edges.
    int GetPreviewLeft() const { return preview_.Left; }
    int GetPreviewTop() const { return preview_.Top; }
    int GetPreviewWidth() const { return preview_.Right; }
    int GetPreviewHeight() const { return preview_.Bottom; }
    void SetPreviewLeft(int value);
    void SetPreviewTop(int value);
    void SetPreviewWidth(int value);
    void SetPreviewHeight(int value);
    InputStates InputState() const { return state_; }

    clsBox* GetSelectedBox() const { return graf_->Selected; }
    // A new selection is stored in the graph shown and reported to BoxSelected.
    void SetSelectedBox(clsBox* box);
    bool GetUnlockAll() const { return graf_->UnlockAll; }
    void SetUnlockAll(bool unlock) { graf_->UnlockAll = unlock; }

    TBoxEvent OnBoxClick;
    TBoxEvent OnBoxDblClick;
    TBoxCancelEvent OnAfterNewBox;
    TBoxCancelEvent OnRemoveBox;
    TBoxEvent OnBoxFrameChanged;
    TNotifyEvent OnBoxRegister;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;

    // ---- operations ----
    virtual void BoxSelected(clsBox* box);
    // Computes a box of the graph shown, then repaints.
    virtual bool Compute(const clsString& name, bool backward, bool reset);

    clsGraf* RootGraf() const { return root_.get(); }
    clsGraf* CurrentGraf() const { return graf_; }
    void DataTo(clsConfig& config) const { graf_->DataTo(config); }
    void DataFrom(const clsConfig& config);
    void ClearBoxes();
    // A box of BoxStyle with the control's shadow and fill, added unless the frame is empty or
    // OnAfterNewBox cancels it; with inChars the frame is in grid cells. Null when not added.
    clsBox* CreateBox(const clsString& name, const TRect& frame, bool inChars);
    // Removes the selected box itself, whatever its name, unless OnRemoveBox cancels.
    void RemoveBox();
    int GetBoxCount() const { return graf_->GetBoxCount(); }
    clsBox* GetBox(int index) const { return graf_->GetBox(index); }
    clsBox* GetBox(const clsString& name) const { return graf_->GetBox(name); }
    clsBox* FindBoxAt(int x, int y) const { return graf_->FindBoxAt(x, y); }
    int GetNames(const clsString& type, clsCStrings& names) const { return graf_->GetNames(type, names); }
    int GetScripts(const clsString& type, clsGraf::ScriptCollection& scripts) const
    {
        return graf_->GetScripts(type, scripts);
    }
    int X2Chars(int x) const { return graf_->X2Chars(x); }
    int Y2Chars(int y) const { return graf_->Y2Chars(y); }
    int Chars2X(int column) const { return graf_->Chars2X(column); }
    int Chars2Y(int row) const { return graf_->Chars2Y(row); }
    void AllineaXY(int& x, int& y) const;
    // The state a press at (x, y) would start on the selected box; records the grab offset.
    int CheckBoxMargin(int x, int y);
    // Shows the rubber band, or hides it when shown: drawing it twice leaves the picture as it was.
    void Selezione();
    bool RubberBandShown() const { return bandShown_; }
    TRect RubberBand() const { return {x1_, y1_, x2_, y2_}; }
    void PreviousGraf();
    AnsiString GetLabelCaption() const;
    void SetLabelCaption();
    // The page, the graph and, inside a group, the preview of the enclosing graph.
    void DrawOn(TCanvas* canvas);
    // The enclosing graph as recorded by the last paint inside a group.
    const QPicture& Preview() const { return previewPicture_; }
    // A paint now.
    void RePaint();
    void Invalidate();
    int Width() const;
    int Height() const;

    // What a paint draws: the control, then the rubber band when shown.
    virtual void Paint(TCanvas& canvas);
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, int shift, int x, int y);
    virtual void MouseMove(int shift, int x, int y);
    virtual void MouseUp(TMouseButton button, int shift, int x, int y);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void SetCursor(TCursor cursor);
    // The band is state: a paint draws it while shown (the erase and draw of each gesture step).
    void ShowBand(bool show);
    void DrawPreview(TCanvas* canvas);
    // The frame a move or resize gesture gives the selected box at the snapped pointer.
    void DragSelectedBox(int x, int y);

    std::unique_ptr<clsGraf> root_;
    clsGraf* graf_;
    InputStates state_ = qfcNothing;
    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    int grabX_ = 0, grabY_ = 0;
    bool bandShown_ = false;
    bool busy_ = false;
    bool gridShow_ = false;
    bool gridAlignTo_ = true;
    TColor gridColor_ = clSilver;
    bool gridChar_ = false;
    TImage* image_ = nullptr;
    TLabel* label_ = nullptr;
    TRect preview_;
    QPicture previewPicture_;
};

} // namespace quilgrafica
