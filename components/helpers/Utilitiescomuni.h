// The window helpers shared by the windows, the application shell, the archive component and the
// controls: conversion at the class library's boundary, the shell, text and date helpers, whole
// files, folders and temporary names, message boxes titled with the application's title, the
// program's version, registry strings, environment variables, the mail hand-off, filling a
// string grid from separated text, and the numbers the windows show and users type into them.
//
// Paths are clsString bytes, as the engine opens them; the class library's texts are AnsiString
// and positions in them are 1-based. None of the functions shows a message of its own but the
// message boxes and the reading of a number field, and all report failure through their results.
#pragma once

#include "AnsiString.h"
#include "Classes.h"
#include "Controls.h"
#include "Grids.h"
#include "Printers.h"
#include "Registry.h"
#include "SysUtils.h"
#include "WinApi.h"
#include "clsString.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// ---- shell and windows ----

// Opens the file, link or program through the desktop (programs with the parameters as their
// arguments). False when the request was accepted, true when it failed. The wait is not used.
bool ShellRun(const quilbase::clsString& file, const quilbase::clsString& params = "", int wait = 0,
              const quilbase::clsString& verb = "");
// ShellRun with the default verb; when the desktop does not open the path, a warning box tells so:
// the failure, the path on a line of its own, then the remark when there is one. No shell reports
// the failure here as Windows' does. True when the path opened.
bool ShellOpenOrWarn(const quilbase::clsString& path, const AnsiString& failure, const AnsiString& remark = {});
// True when the object's class or one of its ancestors is named exactly so; false for null.
bool InheritsFromName(const AnsiString& className, const TObject* object);
// A length byte followed by that many bytes.
AnsiString ShortStringToAnsiString(const unsigned char* shortString);
void EnableChildren(TWinControl* control, bool enabled);
// Mode 1 sets WS_EX_RIGHT, any other mode clears it; the previous extended style.
int32_t SetWindowRightAlign(HWND window, int mode);

// ---- text ----

AnsiString ReplaceAll(const AnsiString& text, const AnsiString& search, const AnsiString& replacement);
AnsiString TextLeft(const AnsiString& text, int n);
AnsiString TextFrom(const AnsiString& text, int position);
// The part from position up to separator; position moves past it, or becomes 0 at the end.
// A position of 0 or below gives an empty part and stays.
AnsiString NextToken(const AnsiString& text, const AnsiString& separator, int& position);
AnsiString FirstToken(const AnsiString& text, QChar ch);
AnsiString TextAfterLast(const AnsiString& text, QChar ch);

// ---- dates ----

// 1 January 1901: dates before it count as empty where a caller asks.
inline constexpr TDateTime EmptyDateThreshold(367.0);
// dd/mm/yyyy; empty for 0 and, with the flag, for dates before EmptyDateThreshold.
AnsiString DateToText(TDateTime date, bool blankBeforeThreshold);
// Day/month/year (two-digit years in 2000..2099), then hours:minutes:seconds:milliseconds;
// "." reads as ":" and "-" as "/". 0 for an empty text or a 0 day, month or year; EConvertError
// for a date or time that does not exist.
TDateTime ParseDateText(const quilbase::clsString& text);

// ---- files and folders ----

// The whole file followed by at least three zero bytes; size is the count of bytes read. Null
// (size 0) when the file cannot be read.
std::unique_ptr<char[]> ReadWholeFile(const quilbase::clsString& name, int& size);
// Replaces the file with the bytes (buffer may be null when count is 0), creating the missing
// folders and trying again when asked. True only when everything was written; a read-only file
// is left alone.
bool WriteWholeFile(const quilbase::clsString& name, const void* buffer, int count, bool createFolders);
bool FileEqualsBuffer(const void* buffer, int size, const quilbase::clsString& name);
// True when the target holds the source's bytes afterwards (read back when verify is set);
// with skipWhenEqual an identical target is not written.
bool CopyFileVerified(const quilbase::clsString& source, const quilbase::clsString& target, bool verify,
                      bool createFolders, bool skipWhenEqual);
// The folder of the program file, with its trailing "/".
quilbase::clsString ProgramFolder();
// The temporary folder without trailing "/"; with the flag a new private subfolder of it named by
// TempUniquePart. Empty when there is none or the subfolder cannot be made.
quilbase::clsString TempFolder(bool newSubfolder);
// The date-time times 10000 in base 26 (at least 8 digits), then a number below 32768 in base 26
// (at least 6 digits); the digits are 0-9 then A-P.
quilbase::clsString TempUniquePart();
// TempFolder, "/", the prefix and "." unless it is empty, then clsString::UniqueName(extension).
// The file is not created.
quilbase::clsString TempFileName(const quilbase::clsString& prefix, const quilbase::clsString& extension,
                                 bool newSubfolder);

// ---- message boxes ----

// An empty caption shows the application's title; the answer is IDOK, IDCANCEL, IDYES, IDNO ...
int ShowMessageBox(const AnsiString& text, bool secondButtonDefault, int flags, const AnsiString& caption = {});
int ShowWarningBox(const AnsiString& text, const AnsiString& caption = {});
int ShowInfoBox(const AnsiString& text, const AnsiString& caption = {});
// Why a file could not be written, in the user's words, from an errno value (0 when not known);
// cut adds that the file, written in place, may have been left cut.
AnsiString WriteFailureCause(int error, bool cut = false);
// The warning after a write the user asked for failed: what failed, the file, and why; cut says
// that the file, written in place, may have been left cut.
int ShowWriteFailure(const AnsiString& what, const AnsiString& path, int error, bool cut = false);
// What a failed print job tells the user after the heading: where it went and why it failed.
AnsiString PrintFailureText(const AnsiString& heading, const TPrinter& printer);

// ---- numbers shown and typed in windows ----

// The text a window shows for a number with decimals, from the engine's text ("115.084"): in a
// session whose decimal separator is a comma, each point becomes a comma and nothing else changes
// (every digit kept, no grouping), so the shown text reads back as typed; elsewhere the same text.
AnsiString ShownNumber(AnsiString engineText);

// A number as the user typed it. Its text is locale-free, as the engine reads numbers: an
// optional "-", digits, and "." before the decimals when there are any; an empty field gives an
// empty text and 0.
struct TypedNumber {
    std::string text;
    double value = 0;
    bool Empty() const { return text.empty(); }
};
// Blanks around the text are dropped; what is left is an optional sign and digits with at most
// one decimal separator, comma and point alike: "1,05" and "1.05" are 1.05, "1.000" is 1. No text
// (or blanks alone) is the empty number. Anything else is none: letters (an exponent too, which
// no shown number has), a second separator, thousands groups ("1.000,5"), a sign alone.
std::optional<TypedNumber> ReadTypedNumber(std::string_view typed);
// The same for the text of a window's number field. When it holds no number, a warning box names
// the field and what was typed, and the caller keeps the old value.
std::optional<TypedNumber> ReadNumberField(const AnsiString& typed, const AnsiString& field);
// The same for a field that holds an integer: decimals other than zeros ("3,5") and numbers
// beyond int are refused with the box, never cut; the text has no decimals.
std::optional<TypedNumber> ReadIntegerField(const AnsiString& typed, const AnsiString& field);
// A whole-number field's value through ReadIntegerField: empty when nothing is typed, old after
// the box.
int WholeFieldValue(const AnsiString& typed, const AnsiString& field, int empty, int old);

// ---- version, registry, environment ----

// "FileVersion" and "ProductVersion" are the version compiled into the program; any other name
// gives "__uncknown__".
quilbase::clsString VersionInfoValue(const quilbase::clsString& name);
// The whole file version, or only its first and last dot-separated parts.
quilbase::clsString ProgramVersion(bool full);
// The default when the key or the value is missing, the value is not a string, or on any error.
quilbase::clsString ReadRegistryString(const quilbase::clsString& key, const quilbase::clsString& name,
                                       const quilbase::clsString& defaultValue, HKEY root = HKEY_CURRENT_USER);
// The value under the first key, or when that is empty the value (or default) under the second.
quilbase::clsString ReadRegistryStringEither(const quilbase::clsString& firstKey, const quilbase::clsString& secondKey,
                                             const quilbase::clsString& name, const quilbase::clsString& defaultValue,
                                             HKEY root = HKEY_CURRENT_USER);
// Creates the key when missing; writes nothing and answers false when it cannot be opened;
// ERegistryException when the value cannot be stored.
bool WriteRegistryString(const quilbase::clsString& key, const quilbase::clsString& name,
                         const quilbase::clsString& value, HKEY root = HKEY_CURRENT_USER);
// Empty when missing or longer than 259 bytes.
quilbase::clsString EnvironmentVariable(const quilbase::clsString& name);

// ---- mail and grids ----

// Writes the mail command file (key=value lines ended by CR LF; CR LF and lone CR or LF in any
// value become "|") into a new private temporary folder, then hands the same message to the
// desktop's mail composer. False when the composer is missing (nothing written), the temporary
// folder is missing or the file cannot be written; true when the composer started.
bool SendMailViaHelper(const quilbase::clsString& to, const quilbase::clsString& cc,
                       const quilbase::clsString& hiddenCc, const quilbase::clsString& subject,
                       const quilbase::clsString& body);
// The text split into rows at rowSeparator and cells at cellSeparator, from (firstColumn,
// firstRow) on; the grid grows to hold every cell and never shrinks. A cell beginning with the
// unquote character (0: none) is unquoted.
void FillGridFromText(TStringGrid* grid, const quilbase::clsString& text, int firstRow, int firstColumn,
                      char cellSeparator, char rowSeparator, char unquote);
