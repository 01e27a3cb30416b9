// The class library's file dialogs over QFileDialog. A filter is the class library's text of
// "description|pattern" pairs joined by "|"; the file name is the one last chosen (or set), kept
// between runs by the windows that own the dialogs.
#pragma once

#include "AnsiString.h"

class QWidget;

// Option bits, in the class library's numbers.
constexpr int ofOverwritePrompt = 0x2;
constexpr int ofPathMustExist = 0x800;

class TOpenDialog {
public:
    virtual ~TOpenDialog() = default;

    AnsiString FileName;
    // Without the dot; added to a chosen name that has no extension.
    AnsiString DefaultExt;
    AnsiString Filter;
    // The window's title; empty for the platform's own.
    AnsiString Title;
    int Options = 0;

    // Shows the dialog modally over the parent, starting at FileName; true when a file was
    // chosen, which then becomes FileName.
    bool Execute(QWidget* parent = nullptr);
    // "Archivio (*.dat)|*.dat|Tutti (*.*)|*.*" becomes "Archivio (*.dat);;Tutti (*.*)".
    static QString QtFilter(const AnsiString& filter);

protected:
    virtual bool Saving() const { return false; }
};

class TSaveDialog : public TOpenDialog {
protected:
    bool Saving() const override { return true; }
};

// The class library's input question: a modal box titled caption with the prompt and an edit
// starting at value; true, with the edit's text in value, when confirmed with OK.
bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value);
