// The clipboard's text format over the system clipboard. Without a graphical application the
// clipboard is empty and keeps nothing.
#pragma once

#include "AnsiString.h"

class TClipboard {
public:
    AnsiString AsText() const;
    void SetAsText(const AnsiString& text);
    bool HasText() const { return !AsText().isEmpty(); }
    void Clear();
};

TClipboard* Clipboard();
