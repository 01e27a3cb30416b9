// TQuilDocument: a word component that also owns a document, the container of named document
// objects and metafiles. Its pages are the word component's.
#pragma once

#include "Quilword.h"
#include "clsCanvas.h"

class TQuilDocument : public TQuilWord {
public:
    explicit TQuilDocument(TComponent* owner) : TQuilWord(owner) {}
    MIBO_CLASS_NAME(TQuilDocument, TQuilWord)

    bool DrawCustomPage(TCanvas* canvas, int page) override { return TQuilWord::DrawCustomPage(canvas, page); }
    void Compute(TCanvas* canvas) override { TQuilWord::Compute(canvas); }

    clsDocument& Document() { return FDocument; }

private:
    clsDocument FDocument{0, TRect{0, 0, 0, 0}};
};
