/*
 * Passes text to and from the system clipboard through one shared object, looking the clipboard up
 * afresh on every call.
 */
#include "Clipbrd.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

QClipboard* SystemClipboard()
{
    // The cast gives null both for no application object and for a console-only one.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

AnsiString TClipboard::AsText() const
{
    const QClipboard* clipboard = SystemClipboard();
    return clipboard ? clipboard->text() : AnsiString();
}

void TClipboard::SetAsText(const AnsiString& text)
{
    if (QClipboard* clipboard = SystemClipboard()) clipboard->setText(text);
}

void TClipboard::Clear()
{
    if (QClipboard* clipboard = SystemClipboard()) clipboard->clear();
}

TClipboard* Clipboard()
{
    static TClipboard clipboard;
    return &clipboard;
}
