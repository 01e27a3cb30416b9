// TQuilStyle: the named look of a printed cell (font, pen, brush, frame and shadow, inner
// margins, fixed width), stored in a module as one "Style" element whose children hold decimal
// numbers, colours as "#" and at least 8 upper-case hexadecimal digits (0x00BBGGRR), and the
// class library's enumeration numbers for pen modes, pen styles and brush styles.
// TQuilStyleEditor shows a sample text in a style and lets the user pick its font.
#pragma once

#include "Graphics.h"
#include "StdCtrls.h"
#include "clsCStrings.h"
#include "clsString.h"
#include "clsXML.h"

#include <functional>
#include <memory>

class TQuilStyle {
public:
    explicit TQuilStyle(const quilbase::clsString& name);
    virtual ~TQuilStyle();
    TQuilStyle(const TQuilStyle&) = delete;
    TQuilStyle& operator=(const TQuilStyle&) = delete;

    quilbase::clsString Name;
    TFont* Font() const { return font_.get(); }
    TPen* Pen() const { return pen_.get(); }
    TBrush* Brush() const { return brush_.get(); }
    quilbase::clsCInts& Integers() { return integers_; }

    int PenWidthDmm = 1;
    int DoubleBorderSizeDmm = 4;
    int ShadowSizeDmm = 0;
    TColor ShadowColor = 0xC0C0C0;
    int Frame = 340;
    int ExtraFrame = 0;
    int FixedWidthDmm = -1;
    int xMarginDmm = 0;
    int yMarginDmm = 0;

    TQuilStyle& Assign(const TQuilStyle& source);
    void SetFrame(int frame) { Frame = frame; }
    void SetExtraFrame(int extraFrame) { ExtraFrame = extraFrame; }
    TFont* SetFont(const AnsiString& name, int size, int styles, TColor color);
    void AssignFont(const TFont& font);
    void SetBrush(TColor color, TBrushStyle style);
    void SetPen(int width, TColor color, TPenMode mode, TPenStyle style);
    // The style then draws with the printer's default font and brush.
    void DropFontAndBrush()
    {
        font_.reset();
        brush_.reset();
    }

    bool ExportConfiguration(quilbase::clsXML* parent) const;
    bool LoadConfiguration(quilbase::clsXML* node);

private:
    TFont& NeedFont();
    TPen& NeedPen();
    TBrush& NeedBrush();

    std::unique_ptr<TFont> font_;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
    quilbase::clsCInts integers_;
};

// Shows a sample text drawn in a style it does not own; a click lets the user change the font.
class TQuilStyleEditor : public TLabel {
public:
    explicit TQuilStyleEditor(TComponent* owner);
    MIBO_CLASS_NAME(TQuilStyleEditor, TLabel)

    void SetQuilStyle(TQuilStyle* style);
    TQuilStyle* GetQuilStyle() const { return style_; }
    void SetText(const quilbase::clsString& text);
    const quilbase::clsString& GetText() const { return text_; }

    void Paint(TCanvas& canvas) override;
    void Click() override;

    // The font chooser; the font dialog unless a test puts another in.
    std::function<bool(TFont&)> ChooseFont;

private:
    TQuilStyle* style_ = nullptr;
    quilbase::clsString text_;
};
