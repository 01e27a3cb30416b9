// TQuilWord: the printer component whose pages are freely placed cells. It keeps the cells in
// the order they were added, lays them out in that order (so a cell should follow the cells it
// links to), lists the cells of each page, and can repeat a page's content several times on one
// sheet ("copie" extra copies, each moved by "copia_x" and "copia_y" tenths of a millimetre).
#pragma once

#include "Quilprinter.h"
#include "clsCStrings.h"
#include "clsCell.h"
#include "clsPCollection.h"

#include <functional>

class TQuilWord : public TQuilPrinter {
public:
    explicit TQuilWord(TComponent* owner);
    ~TQuilWord() override;
    MIBO_CLASS_NAME(TQuilWord, TQuilPrinter)

    using TClickCellEvent = std::function<void(TObject* sender, clsCell* cell)>;
    TClickCellEvent OnClickCell;
    bool GrayMode = false;

    clsCell* AddCell(const quilbase::clsString& text, int style, const TRect& rect, int page, int wichPage,
                     int reserved, const quilbase::clsString& pictureName, int picturePos, int pictureWidth,
                     int recordId, int copy, int pictureMargin);
    // Without closing the gap the slot stays empty, so the page lists keep pointing right.
    bool RemoveCell(clsCell* cell, bool closeGap);
    void DestroyCells();
    // A cell of a flowing body: below lastBody, inside cell1 (going on over the page), level
    // with cell2 and below cell3. It becomes lastBody.
    clsCell* LinkBodyCell(const quilbase::clsString& text, clsCell* cell1, clsCell*& lastBody, clsCell* cell2,
                          clsCell* cell3, int style, int page, int offset, int unused);

    bool DrawCustomPage(TCanvas* canvas, int page) override;
    void Compute(TCanvas* canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

    const quilbase::clsPCollection<clsCell>& Cells() const { return FCells; }
    const quilbase::clsPCollection<quilbase::clsCInts>& PageLists() const { return FPageLists; }

private:
    // A page's content is repeated at most this often, so a mistyped "copie" cannot hang a run.
    static constexpr int kMaxCopies = 1000;

    quilbase::clsPCollection<clsCell> FCells{1};
    quilbase::clsPCollection<quilbase::clsCInts> FPageLists{1};
};
