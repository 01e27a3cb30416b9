// The four standard kinds of flow-chart box: a framed rectangle with centred text, a straight
// line, a rectangle holding a nested graph, and a rectangle with a picture file stretched into it.
// A group box's block in the text format wraps its box lines once more and carries the nested
// graph after a "Graf=" line.
#pragma once

#include "clsBox.h"

#include <memory>

namespace quilgrafica {

class clsBoxRectangle : public clsBox {
public:
    using clsBox::clsBox;
    // The fill, a one-line border with a shadow along the right and bottom edges, the name and
    // the text centred from the top, a blue outline when selected.
    void Draw(TCanvas* canvas, bool selected, bool showName, bool showText, bool drawFlags) override;
    const char* ClassName() const override { return "clsBoxRectangle"; }
};

class clsBoxLine : public clsBox {
public:
    using clsBox::clsBox;
    // One line from (Left, Top) to (Right, Bottom) with the canvas's pen: no text, outline or flag.
    void Draw(TCanvas* canvas, bool selected, bool showName, bool showText, bool drawFlags) override;
    // Within 5 units of a slanted line; on a horizontal or vertical line itself, its far end excluded.
    bool HitTest(int x, int y) const override;
    const char* ClassName() const override { return "clsBoxLine"; }
};

class clsBoxGroup : public clsBoxRectangle {
public:
    explicit clsBoxGroup(clsGraf* ownerGraf);
    ~clsBoxGroup() override;

    // The nested graph, whose Owner is this box.
    const std::unique_ptr<clsGraf> Graf;

    // "Graf" reads the nested graph from the block on the following lines.
    bool ReadKey(const clsConfig& lines, const clsString& key, const clsString& value, int& index) override;
    void DataTo(clsConfig& lines) const override;
    const char* ClassName() const override { return "clsBoxGroup"; }
};

class clsBoxPicture : public clsBoxRectangle {
public:
    using clsBoxRectangle::clsBoxRectangle;

    // Not part of the text format; loaded at every drawing.
    clsString PictureFile;

    // The rectangle, then the picture stretched into the frame when the file loads.
    void Draw(TCanvas* canvas, bool selected, bool showName, bool showText, bool drawFlags) override;
    const char* ClassName() const override { return "clsBoxPicture"; }
};

} // namespace quilgrafica
