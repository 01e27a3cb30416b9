// The few Windows services the Parts call, by their Windows names, over Linux and Qt: message
// box flags and answers, the extended window style, MulDiv, the temporary path, the program
// file and its version. The numbers are the Windows ones, so code written against them reads
// as it did.
#pragma once

#include "AnsiString.h"

#include <cstdint>

class QWidget;

// A window is its widget.
using HWND = QWidget*;

// Message box buttons, icons and default button.
constexpr int MB_OK = 0x0;
constexpr int MB_OKCANCEL = 0x1;
constexpr int MB_ABORTRETRYIGNORE = 0x2;
constexpr int MB_YESNOCANCEL = 0x3;
constexpr int MB_YESNO = 0x4;
constexpr int MB_RETRYCANCEL = 0x5;
constexpr int MB_ICONHAND = 0x10;
constexpr int MB_ICONERROR = MB_ICONHAND;
constexpr int MB_ICONSTOP = MB_ICONHAND;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr int MB_ICONASTERISK = 0x40;
constexpr int MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr int MB_DEFBUTTON1 = 0x0;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int MB_DEFBUTTON3 = 0x200;
constexpr int MB_TYPEMASK = 0xF;
constexpr int MB_ICONMASK = 0xF0;
constexpr int MB_DEFMASK = 0xF00;

// The button a message box answers with.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Virtual key codes.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;

// Extended window style: the window's text is right-aligned.
constexpr int GWL_EXSTYLE = -20;
constexpr int32_t WS_EX_RIGHT = 0x1000;

// The window's value of the index (only GWL_EXSTYLE is kept); 0 for a null window.
int32_t GetWindowLong(HWND window, int index);
// Sets it and returns the previous value. WS_EX_RIGHT right-aligns an edit's or a label's text.
int32_t SetWindowLong(HWND window, int index, int32_t value);

// a * b / c rounded to the nearest, halves away from zero, in 64 bits; -1 when c is 0.
int MulDiv(int a, int b, int c);

// Paths are the file system's own bytes, as clsString holds them everywhere a file is opened.
// The user's temporary folder ($TMPDIR, else /tmp) with its trailing "/".
quilbase::clsString GetTempPath();
// The running program's file, read from /proc/self/exe; empty when it cannot be read.
quilbase::clsString GetModuleFileName();
// The variable's bytes; "APPDATA" is $XDG_DATA_HOME (default ~/.local/share). Empty when missing.
quilbase::clsString GetEnvironmentVariable(const quilbase::clsString& name);
// The file version compiled into the program, four dot-separated numbers.
extern const char* const ProgramFileVersion;
