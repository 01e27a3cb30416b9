// Bar code renderers. A symbol table gives each character nine elements (five bars and four
// spaces, alternating from a bar); bit k of an entry is set when element k is wide. A symbol
// sequence has one byte a symbol: 0xFF the start and stop character, any other byte a data
// character's value + 1.
#pragma once

#include "Graphics.h"
#include "clsString.h"

#include <array>
#include <cstdint>

struct clsBarCodeTable {
    std::array<uint16_t, 44> patterns; // entry 0 the start and stop character
    TColor barColor;
    TColor spaceColor;
};

class clsBarCode {
public:
    explicit clsBarCode(const clsBarCodeTable& table) : table_(table) {}
    virtual ~clsBarCode() = default;
    clsBarCode(const clsBarCode&) = delete;
    clsBarCode& operator=(const clsBarCode&) = delete;

    quilbase::clsString Text;
    // The caption under the symbol: its first line at the left, its last line at the right.
    quilbase::clsString Caption;

    // With pixelUnits the rectangle and margins are pixels, otherwise millimetres. The canvas
    // font keeps the caption size afterwards.
    virtual void Draw(TCanvas& canvas, const TRect& rect, bool pixelUnits, int marginY, int marginX, int fontSize,
                      int captionFontSize) const = 0;
    virtual quilbase::clsString Encode() const = 0;

    const clsBarCodeTable& Table() const { return table_; }

private:
    const clsBarCodeTable& table_;
};

// Code 39 (ISO/IEC 16388), without a check character.
class clsBarCodeEAN39 : public clsBarCode {
public:
    clsBarCodeEAN39();

    void Draw(TCanvas& canvas, const TRect& rect, bool pixelUnits, int marginY, int marginX, int fontSize,
              int captionFontSize) const override;
    quilbase::clsString Encode() const override;

    // The narrow element for a symbol area width W and n symbols; the wide one is 2.7 of it.
    static int NarrowWidth(int areaWidth, int symbols);
    static int WideWidth(int narrow);
    // The Code 39 value of a character (0 to 42); -1 outside the 43-character set.
    static int CharacterValue(char ch);
};

extern const clsBarCodeTable Code39Table;
