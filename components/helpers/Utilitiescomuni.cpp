/*
 * Free functions that keep no state here and build on a few low-level ones. ReadWholeFile feeds
 * the comparing and copying of files, and copying writes through WriteWholeFile. The message boxes
 * all end in ShowMessageBox, and the field readers all rest on ReadTypedNumber, which itself shows
 * nothing. TempFolder and TempUniquePart supply the places and names that TempFileName and the
 * mail hand-off use. Text crosses between clsString bytes and AnsiString at the calls to the class
 * library, with paths decoded separately through PathText.
 */
#include "Utilitiescomuni.h"

#include "Files.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "ReplacingFile.h"
#include "Shell.h"
#include "clsRandom.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

using quilbase::clsString;

namespace {

// Paths go through Qt's file-name decoding, not ToAnsiString, because they are file-system bytes.
// The explicit length spares a search for the terminator.
QString PathText(const clsString& path) { return QFile::decodeName(QByteArray(path.c_str(), path.Length())); }

// The leading decimal digits; 0 without any, INT_MAX when they overflow (no date has that).
int LeadingNumber(const clsString& text)
{
    const char* begin = text.c_str();
    const char* end = begin + text.Length();
    int value = 0;
    // from_chars skips no blanks and stops at the first character that is no digit: "12abc" gives
    // 12, while " 12" gives 0 because nothing was consumed.
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error == std::errc::result_out_of_range) return INT_MAX;
    return stop == begin ? 0 : value;
}

bool CreateParentFolders(const clsString& name)
{
    const std::filesystem::path parent = std::filesystem::path(name.c_str()).parent_path();
    // A bare file name has no parent, so there is nothing to create, and false tells
    // WriteWholeFile that a second try is pointless.
    if (parent.empty()) return false;
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    // The error code decides, not the result of create_directories, which is also false when the
    // folders already exist.
    return !error;
}

bool SameBytes(const char* a, int sizeA, const char* b, int sizeB)
{
    // The size test comes first so that memcmp never reads past the shorter block. Two empty
    // blocks are equal without calling it, so their pointers may be null.
    return sizeA == sizeB && (sizeA == 0 || std::memcmp(a, b, static_cast<size_t>(sizeA)) == 0);
}

// A value of the mail command file on one line: CR LF, then any lone CR or LF, become "|".
clsString OneLine(const clsString& value)
{
    // The pair must go first: "a\r\nb" becomes "a|b", whereas replacing lone characters first
    // would give "a||b".
    return value.Replaced("\r\n", "|").Replaced("\r", "|").Replaced("\n", "|");
}

QStringList Addresses(const clsString& list)
{
    QStringList addresses;
    for (QString part : ToAnsiString(list).split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops only parts with no characters at all. Parts made of blanks vanish
        // here, after trimming, so "a; ;b" gives two addresses.
        part = part.trimmed();
        if (!part.isEmpty()) addresses << part;
    }
    return addresses;
}

} // namespace

// ---- shell and windows ----

bool ShellRun(const clsString& file, const clsString& params, int, const clsString& verb)
{
    return !ShellExecute(PathText(file), ToAnsiString(params), ToAnsiString(verb));
}

bool ShellOpenOrWarn(const clsString& path, const AnsiString& failure, const AnsiString& remark)
{
    // ShellRun answers false for success, the reverse of this function's own result.
    if (!ShellRun(path)) return true;
    AnsiString text = failure + QStringLiteral("\r\r") + PathText(path);
    if (!remark.isEmpty()) text += QStringLiteral("\r\r") + remark;
    ShowWarningBox(text);
    return false;
}

bool InheritsFromName(const AnsiString& className, const TObject* object)
{
    return object && object->ClassNameIsOrInherits(className.toStdString());
}

AnsiString ShortStringToAnsiString(const unsigned char* shortString)
{
    if (!shortString) return {};
    clsString bytes;
    // The length byte limits the text to 255 bytes. No terminator is looked for, so the caller
    // must supply as many readable bytes as that first byte says.
    bytes.SetBytes(shortString + 1, shortString[0]);
    return ToAnsiString(bytes);
}

void EnableChildren(TWinControl* control, bool enabled)
{
    if (!control) return;
    // Only the direct children are switched. The control itself and the children of its children
    // keep their own setting.
    for (int i = 0; i < control->ControlCount(); ++i) control->Controls(i)->SetEnabled(enabled);
}

int32_t SetWindowRightAlign(HWND window, int mode)
{
    // Read before the change, both to keep the other style bits and to return the old value, which
    // lets a caller put it back.
    const int32_t previous = GetWindowLong(window, GWL_EXSTYLE);
    SetWindowLong(window, GWL_EXSTYLE, mode == 1 ? (previous | WS_EX_RIGHT) : (previous & ~WS_EX_RIGHT));
    return previous;
}

// ---- text ----

AnsiString ReplaceAll(const AnsiString& text, const AnsiString& search, const AnsiString& replacement)
{
    // Qt would insert the replacement around every character for an empty search text, so such a
    // call leaves the text unchanged.
    if (search.isEmpty()) return text;
    AnsiString result = text;
    return result.replace(search, replacement, Qt::CaseSensitive);
}

// The guard matters for negative counts, for which Qt's left returns the whole text instead of
// none.
AnsiString TextLeft(const AnsiString& text, int n) { return n <= 0 ? AnsiString() : text.left(n); }

AnsiString TextFrom(const AnsiString& text, int position)
{
    // Converts the 1-based position to Qt's 0-based one: in "abc", position 3 gives "c" and
    // position 4 gives an empty text.
    return position < 1 || position > text.length() ? AnsiString() : text.mid(position - 1);
}

AnsiString NextToken(const AnsiString& text, const AnsiString& separator, int& position)
{
    if (position <= 0) return {};
    const AnsiString rest = TextFrom(text, position);
    // An empty separator counts as not found, so the whole rest comes back as the last part.
    const qsizetype found = separator.isEmpty() ? -1 : rest.indexOf(separator, 0, Qt::CaseSensitive);
    if (found < 0) {
        position = 0;
        return rest;
    }
    // Start with position 1 and go on while it is above 0. For "a;b" and ";" the first call finds
    // index 1, moves position to 3 and returns "a"; the second finds nothing, sets 0 and returns
    // "b". After a trailing separator, as in "a;", one more empty part follows.
    position += static_cast<int>(found + separator.length());
    return rest.left(found);
}

AnsiString FirstToken(const AnsiString& text, QChar ch)
{
    const qsizetype found = text.indexOf(ch);
    // Without the character the whole text is the first token; TextAfterLast answers the same way.
    return found < 0 ? text : text.left(found);
}

AnsiString TextAfterLast(const AnsiString& text, QChar ch)
{
    const qsizetype found = text.lastIndexOf(ch);
    return found < 0 ? text : text.mid(found + 1);
}

// ---- dates ----

AnsiString DateToText(TDateTime date, bool blankBeforeThreshold)
{
    // The threshold day itself still prints, as the comparison is strict.
    if (date.Val == 0 || (blankBeforeThreshold && date.Val < EmptyDateThreshold.Val)) return {};
    return FormatDate(date);
}

TDateTime ParseDateText(const clsString& text)
{
    // Normalising first leaves one separator for the date and one for the time, so the reading
    // below needs no variants.
    clsString t = text.Replaced(".", ":").Replaced("-", "/");
    t.Trim(' ', true);
    if (t.IsEmpty()) return TDateTime(0);
    int pos = 0;
    const auto next = [&t, &pos](char separator) {
        // Here the position is 0-based and turns negative once the text is used up, unlike the
        // AnsiString NextToken. From then on each part reads as 0, so the time or its last parts
        // may be left out.
        return pos < 0 ? 0 : LeadingNumber(clsString::NextToken(t, separator, pos));
    };
    // Each call moves pos on, so these reads must stay in this order. "5/3/24 14:30" gives day 5,
    // month 3, year 24, hour 14 and minute 30, with seconds and milliseconds 0.
    const int day = next('/');
    const int month = next('/');
    int year = next(' ');
    const int hour = next(':');
    const int minute = next(':');
    const int second = next(':');
    const int millisecond = next(':');
    // Two-digit years move into this century: 24 becomes 2024.
    if (year < 100) year += 2000;
    if (day == 0 || month == 0 || year == 0) return TDateTime(0);
    // The date is a count of whole days and the time a fraction of a day, so their sum is the full
    // moment. Values out of range, including the INT_MAX from LeadingNumber, are left to the
    // encoders to refuse.
    return EncodeDate(year, month, day).Val + EncodeTime(hour, minute, second, millisecond).Val;
}

// ---- files and folders ----

std::unique_ptr<char[]> ReadWholeFile(const clsString& name, int& size)
{
    // Set before the first return, so that every failure leaves size at 0.
    size = 0;
    if (name.IsEmpty()) return nullptr;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) return nullptr;
    std::unique_ptr<char[]> buffer;
    long length = -1;
    // Length stays -1 when the file cannot be positioned, and ftell also gives -1 on error; the
    // range test below then skips the reading and the result is null.
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    // The buffer size must stay an int, as the callers count in ints.
    if (length >= 0 && length <= INT_MAX - 64 && std::fseek(file, 0, SEEK_SET) == 0) {
        // Rounds up in steps of 16 while keeping at least three bytes spare: length 13 gives 0 +
        // 16 = 16, three more than needed, and length 14 gives 16 + 16 = 32.
        const size_t capacity = ((static_cast<size_t>(length) + 2) & ~static_cast<size_t>(15)) + 16;
        buffer = std::make_unique<char[]>(capacity); // zero-filled
        // A file that shrank since it was measured gives fewer bytes. Size takes the count really
        // read, and the rest of the buffer stays zero.
        const size_t read = std::fread(buffer.get(), 1, static_cast<size_t>(length), file);
        // After a read error the partial data is dropped, so null means failure, while an empty
        // file gives a buffer with size 0.
        if (std::ferror(file)) buffer.reset();
        else size = static_cast<int>(read);
    }
    std::fclose(file);
    return buffer;
}

bool WriteWholeFile(const clsString& name, const void* buffer, int count, bool createFolders)
{
    if (name.IsEmpty() || count < 0 || (count > 0 && !buffer) || IsReadOnlyFile(name)) return false;
    // Kept as a lambda because the same write may run twice, before and after the folders are
    // made.
    const auto write = [&] { return quilbase::WriteFileBytes(name.c_str(), buffer, static_cast<size_t>(count), true); };
    if (write()) return true;
    // Folders are created only once a plain write has failed, so the usual case pays nothing for
    // them. If they cannot be made there is no second write.
    return createFolders && CreateParentFolders(name) && write();
}

bool FileEqualsBuffer(const void* buffer, int size, const clsString& name)
{
    int fileSize = 0;
    const std::unique_ptr<char[]> bytes = ReadWholeFile(name, fileSize);
    // An unreadable file never equals anything, not even an empty buffer. A null buffer is
    // accepted only with size 0.
    return bytes && (size == 0 || buffer) && SameBytes(bytes.get(), fileSize, static_cast<const char*>(buffer), size);
}

bool CopyFileVerified(const clsString& source, const clsString& target, bool verify, bool createFolders,
                      bool skipWhenEqual)
{
    int sourceSize = 0;
    const std::unique_ptr<char[]> bytes = ReadWholeFile(source, sourceSize);
    if (!bytes) return false;
    if (skipWhenEqual) {
        int targetSize = 0;
        const std::unique_ptr<char[]> old = ReadWholeFile(target, targetSize);
        // A missing or unreadable target gives null and falls through to the write. When the bytes
        // match, verify needs no further step, since the target has just been read.
        if (old && SameBytes(bytes.get(), sourceSize, old.get(), targetSize)) return true;
    }
    if (!WriteWholeFile(target, bytes.get(), sourceSize, createFolders)) return false;
    // The check reads the target again and compares it with the bytes in memory, not with the
    // source, which is read only once.
    return !verify || FileEqualsBuffer(bytes.get(), sourceSize, target);
}

clsString ProgramFolder()
{
    clsString program = GetModuleFileName();
    // A missing slash gives npos, which the cast to int turns into -1, the same mark as for an
    // empty program name.
    const int slash = program.IsEmpty() ? -1 : static_cast<int>(std::string_view(program.c_str()).rfind('/'));
    return slash < 0 ? clsString() : program.Left(slash + 1);
}

clsString TempFolder(bool newSubfolder)
{
    // Trailing slashes are stripped next, but a folder that is just "/" keeps its one character.
    clsString folder = GetTempPath();
    while (folder.Length() > 1 && folder.LastChar() == '/') folder.DropRight(1);
    if (!newSubfolder) return folder;
    std::error_code error;
    // The parent must exist before a private subfolder can be made in it. An already existing
    // folder is no error.
    std::filesystem::create_directories(folder.c_str(), error);
    if (error) return {};
    return CreatePrivateFolder(folder, TempUniquePart());
}

clsString TempUniquePart()
{
    // Date-times count days, so one unit of the stamp is 8.64 seconds. Names made within the same
    // unit share their first part and differ only through the random part.
    const double stamp = Now().Val * 10000.0;
    clsString part;
    // A negative stamp becomes 0, because converting a negative double to an unsigned type is
    // undefined.
    part.SetNumber(static_cast<uint64_t>(stamp > 0 ? stamp : 0), false, 26, 8);
    clsString noise;
    // The largest value, 32767, needs four digits in base 26, so padding to six always leaves
    // leading zeros and a fixed width.
    noise.SetNumber(static_cast<uint64_t>(quilbase::SharedRandom.Range(0, 32768)), false, 26, 6);
    return part + noise;
}

clsString TempFileName(const clsString& prefix, const clsString& extension, bool newSubfolder)
{
    // With newSubfolder every call asks for another private folder on disk, although the file
    // itself is left to the caller.
    clsString name = TempFolder(newSubfolder);
    name.AppendChar('/');
    if (!prefix.IsEmpty()) name += prefix + ".";
    return name + clsString::UniqueName(extension);
}

// ---- message boxes ----

int ShowMessageBox(const AnsiString& text, bool secondButtonDefault, int flags, const AnsiString& caption)
{
    // Added to the caller's flags, so icon and button choices in them are kept.
    if (secondButtonDefault) flags |= MB_DEFBUTTON2;
    return Application->MessageBox(text, caption.isEmpty() ? Application->Title() : caption, flags);
}

int ShowWarningBox(const AnsiString& text, const AnsiString& caption)
{
    return ShowMessageBox(text, false, MB_ICONWARNING, caption);
}

int ShowInfoBox(const AnsiString& text, const AnsiString& caption)
{
    return ShowMessageBox(text, false, MB_ICONINFORMATION, caption);
}

namespace {

// A file written in place that a failed write may have left cut.
const char* const kMayBeCut = "\nIl file potrebbe essere rimasto incompleto.";

AnsiString ErrorCause(int error)
{
    // Several errno values share a sentence where the user would see no difference. The texts are
    // shown as they are, so a new case needs a full sentence in the same language.
    switch (error) {
    case ENOSPC: return QStringLiteral("Il disco è pieno.");
    case EDQUOT: return QStringLiteral("Lo spazio concesso sul disco è esaurito.");
    case EFBIG: return QStringLiteral("Il file supera la dimensione massima consentita.");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("La cartella non esiste.");
    case EACCES:
    case EPERM: return QStringLiteral("Non si ha il permesso di scrivere quel file o in quella cartella.");
    case EROFS: return QStringLiteral("Il disco è di sola lettura.");
    case EISDIR: return QStringLiteral("Il nome indica una cartella, non un file.");
    case EIO: return QStringLiteral("Errore di scrittura sul disco.");
    case ENAMETOOLONG: return QStringLiteral("Il nome del file o della cartella è troppo lungo.");
    case ELOOP: return QStringLiteral("Il percorso contiene troppi collegamenti simbolici.");
    case EEXIST: return QStringLiteral("Esiste già un file con quel nome.");
    case EXDEV: return QStringLiteral("Il file non può essere spostato su un altro disco.");
    case EMLINK: return QStringLiteral("Il file ha troppi collegamenti.");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("Il file è in uso da un altro programma.");
    case EMFILE:
    case ENFILE: return QStringLiteral("Ci sono troppi file aperti.");
    case ENOMEM: return QStringLiteral("La memoria non basta.");
    case EINVAL: return QStringLiteral("Il nome o i dati non sono validi per il file.");
    case ESTALE: return QStringLiteral("Il file su disco di rete non è più raggiungibile.");
    case EAGAIN: return QStringLiteral("Il file è momentaneamente non disponibile: riprova.");
    case EILSEQ:
    case EOVERFLOW: return QStringLiteral("L'archivio contiene dati che il file non può contenere.");
    case ENOTRECOVERABLE:
        return QStringLiteral("L'archivio era danneggiato e non è stato possibile conservarne una copia: il file non "
                              "viene sovrascritto. Salvare l'archivio con un altro nome.");
    // Zero means that no errno was recorded, so the sentence names no cause.
    case 0: return QStringLiteral("Il file non è stato scritto.");
    // Unlisted errors still show their number and the system's own text, which strerror gives in
    // the locale's encoding, hence fromLocal8Bit.
    default: return QStringLiteral("Errore di sistema %1 (%2).").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace

AnsiString WriteFailureCause(int error, bool cut)
{
    // The added sentence begins with its own line break, so it lands on a line below the cause.
    return ErrorCause(error) + (cut ? QString::fromUtf8(kMayBeCut) : QString());
}

int ShowWriteFailure(const AnsiString& what, const AnsiString& path, int error, bool cut)
{
    return ShowWarningBox(what + QStringLiteral(":\n") + path + QStringLiteral("\n\n") + WriteFailureCause(error, cut));
}

AnsiString PrintFailureText(const AnsiString& heading, const TPrinter& printer)
{
    AnsiString text = heading;
    if (!printer.PrinterName().isEmpty()) text += QStringLiteral("\n") + printer.PrinterName();
    // The submit error comes first: when there is one, it is the whole explanation and any write
    // error is not mentioned.
    if (!printer.SubmitError().isEmpty()) return text + QStringLiteral("\n\n") + printer.SubmitError();
    // With neither kind of error known, only the heading and the printer name remain.
    if (printer.WriteError() == 0) return text;
    text += QStringLiteral("\n\n");
    // A queue's job is written first into a temporary file, whose folder the user did not choose.
    if (!printer.SpoolFolder().isEmpty())
        text += QStringLiteral("Non è stato possibile scrivere il file temporaneo della stampa nella cartella ") +
                printer.SpoolFolder() + QStringLiteral(".\n");
    return text + WriteFailureCause(printer.WriteError(), printer.TargetCut());
}

// ---- numbers shown and typed in windows ----

AnsiString ShownNumber(AnsiString engineText)
{
    // Works on the by-value copy, so the caller's text keeps its point: "115.084" is shown as
    // "115,084" only in comma sessions.
    if (FormatSettings.DecimalSeparator == QLatin1Char(','))
        engineText.replace(QLatin1Char('.'), QLatin1Char(','));
    return engineText;
}

std::optional<TypedNumber> ReadTypedNumber(std::string_view typed)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
    TypedNumber number;
    // An empty field is a valid answer, the empty number, and must be told apart from nullopt,
    // which means refused text.
    if (typed.empty()) return number;

    const bool negative = typed.front() == '-';
    // A plus sign is dropped for good, while a minus is put back when the text is rebuilt.
    if (negative || typed.front() == '+') typed.remove_prefix(1);
    // Only the first separator splits the text. A second one stays in the decimals and fails the
    // digit test: "1.000,5" splits into "1" and "000,5" and is refused.
    const size_t separator = typed.find_first_of(",.");
    const std::string_view whole = typed.substr(0, separator);
    const std::string_view decimals = separator == std::string_view::npos ? "" : typed.substr(separator + 1);
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Empty parts pass the digit test, so the size sum is what refuses a lone sign or a lone
    // separator. One empty part is fine: "5," and ",5" are both numbers.
    if (!digits(whole) || !digits(decimals) || whole.size() + decimals.size() == 0) return std::nullopt;

    if (negative) number.text += '-';
    // Rebuilds the canonical form: ",5" becomes "0.5" and "5," becomes "5", with no dangling
    // point.
    number.text += whole.empty() ? std::string_view("0") : whole;
    if (!decimals.empty()) (number.text += '.') += decimals;
    const char* end = number.text.data() + number.text.size();
    // from_chars ignores the locale, which is why the text was given a point first. It runs on the
    // finished text, since changing the string afterwards could invalidate the pointers; a value
    // beyond double's range is refused.
    const auto [stop, error] = std::from_chars(number.text.data(), end, number.value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return number;
}

std::optional<TypedNumber> ReadNumberField(const AnsiString& typed, const AnsiString& field)
{
    std::optional<TypedNumber> number = ReadTypedNumber(typed.toStdString());
    // The two-argument form of arg fills both places at once, so a "%1" typed by the user is shown
    // and not replaced in turn.
    if (!number)
        ShowWarningBox(QString::fromUtf8("Il campo \"%1\" vuole un numero, con la virgola o il punto prima dei "
                                         "decimali e senza punti delle migliaia: \"%2\" non è valido. Resta il "
                                         "valore di prima.")
                           .arg(field, typed.trimmed()));
    return number;
}

std::optional<TypedNumber> ReadIntegerField(const AnsiString& typed, const AnsiString& field)
{
    // Calls ReadTypedNumber and not ReadNumberField, so that bad text brings up one box, the one
    // about integers.
    std::optional<TypedNumber> number = ReadTypedNumber(typed.toStdString());
    if (number && !number->Empty()) {
        // Both int limits are exact in a double, so 2147483647 passes and 2147483648 does not.
        // Resetting the number sends it to the same box as unreadable text. An accepted "3,0" has
        // the text "3.0", cut to "3" at the point.
        if (std::trunc(number->value) != number->value || number->value < INT_MIN || number->value > INT_MAX)
            number.reset();
        else number->text = number->text.substr(0, number->text.find('.'));
    }
    if (!number)
        ShowWarningBox(QString::fromUtf8("Il campo \"%1\" vuole un numero intero: \"%2\" non è valido. Resta il "
                                         "valore di prima.")
                           .arg(field, typed.trimmed()));
    return number;
}

int WholeFieldValue(const AnsiString& typed, const AnsiString& field, int empty, int old)
{
    const std::optional<TypedNumber> number = ReadIntegerField(typed, field);
    if (!number) return old;
    // The cast loses nothing, because ReadIntegerField lets through only whole values within int.
    return number->Empty() ? empty : static_cast<int>(number->value);
}

// ---- version, registry, environment ----

clsString VersionInfoValue(const clsString& name)
{
    if (name.CompareNoCase("FileVersion") == 0 || name.CompareNoCase("ProductVersion") == 0) return ProgramFileVersion;
    return "__uncknown__";
}

clsString ProgramVersion(bool full)
{
    const AnsiString version = ToAnsiString(VersionInfoValue("FileVersion"));
    if (full) return ToClsString(version);
    return ToClsString(FirstToken(version, QLatin1Char('.')) + QLatin1Char('.') + TextAfterLast(version, QLatin1Char('.')));
}

clsString ReadRegistryString(const clsString& key, const clsString& name, const clsString& defaultValue, HKEY root)
{
    try {
        TRegistry registry;
        registry.SetRootKey(root);
        // Opening read-only does not create a missing key, so looking up a value leaves the
        // registry unchanged.
        if (!registry.OpenKeyReadOnly(ToAnsiString(key))) return defaultValue;
        const AnsiString valueName = ToAnsiString(name);
        // The type is checked before reading, so a number or binary value counts as missing and is
        // not converted.
        if (registry.GetDataType(valueName) != rdString) return defaultValue;
        return ToClsString(registry.ReadString(valueName));
    } catch (...) {
        return defaultValue;
    }
}

clsString ReadRegistryStringEither(const clsString& firstKey, const clsString& secondKey, const clsString& name,
                                   const clsString& defaultValue, HKEY root)
{
    // The first lookup uses an empty default, so a missing value and an empty one both lead to the
    // second key. The caller's default applies only there.
    const clsString first = ReadRegistryString(firstKey, name, "", root);
    return first.IsEmpty() ? ReadRegistryString(secondKey, name, defaultValue, root) : first;
}

bool WriteRegistryString(const clsString& key, const clsString& name, const clsString& value, HKEY root)
{
    TRegistry registry;
    registry.SetRootKey(root);
    // Unlike the reading functions this one catches nothing, so a failure to store the value
    // reaches the caller as an exception.
    if (!registry.OpenKey(ToAnsiString(key), true)) return false;
    registry.WriteString(ToAnsiString(name), ToAnsiString(value));
    registry.CloseKey();
    return true;
}

clsString EnvironmentVariable(const clsString& name)
{
    const clsString value = GetEnvironmentVariable(name);
    // A value that is too long is given up whole, not cut, and the caller cannot tell it from a
    // missing variable.
    return value.Length() > 259 ? clsString() : value;
}

// ---- mail and grids ----

bool SendMailViaHelper(const clsString& to, const clsString& cc, const clsString& hiddenCc, const clsString& subject,
                       const clsString& body)
{
    if (!MailComposerAvailable()) return false;
    clsString command;
    command += "command=send\r\nsilent=true\r\n";
    // Each value must pass through OneLine, because a line break inside it would end the entry and
    // make the rest read as another key.
    command += "subject=" + OneLine(subject) + "\r\n";
    command += "body=" + OneLine(body) + "\r\n";
    command += "to=" + OneLine(to) + "\r\n";
    command += "cc=" + OneLine(cc) + "\r\n";
    command += "hidden_cc=" + OneLine(hiddenCc) + "\r\n";

    // Never a path at the root: the temporary folder must really be there.
    const clsString temp = TempFolder(false);
    if (temp.IsEmpty() || !std::filesystem::is_directory(temp.c_str())) return false;
    // The unique part keeps this message's folder apart from those of earlier calls.
    const clsString folder = CreatePrivateFolder(temp, "quil" + TempUniquePart());
    if (folder.IsEmpty()) return false;
    const clsString file = folder + "/quil." + clsString::UniqueName("txt");
    if (!WriteNewFile(file, command.c_str(), static_cast<size_t>(command.Length()))) return false;

    TMailMessage message;
    message.To = Addresses(OneLine(to));
    message.Cc = Addresses(OneLine(cc));
    message.Bcc = Addresses(OneLine(hiddenCc));
    message.Subject = ToAnsiString(OneLine(subject));
    // The composer gets the body from the original text with its line breaks kept as LF, whereas
    // the command file holds it on one line.
    message.Body = ToAnsiString(body.Replaced("\r\n", "\n"));
    return ComposeMail(message);
}

void FillGridFromText(TStringGrid* grid, const clsString& text, int firstRow, int firstColumn, char cellSeparator,
                      char rowSeparator, char unquote)
{
    if (!grid || firstRow < 0 || firstColumn < 0) return;
    // Hidden while rows, columns and cells change, and shown again at the end; there is no early
    // return in between.
    grid->SetVisible(false);
    int row = firstRow;
    int linePos = 0;
    // Both loops run at least once, so an empty text still writes one empty cell. With row
    // separator "\n" and cell separator ";", "a;b\nc" from row 1, column 0 sets a and b in row 1
    // and c in row 2. Cells to the right of a short row keep what they held.
    do {
        const clsString line = clsString::NextToken(text, rowSeparator, linePos);
        int column = firstColumn;
        int cellPos = 0;
        do {
            clsString cell = clsString::NextToken(line, cellSeparator, cellPos);
            if (unquote != 0 && cell.FirstChar() == unquote) cell.Unquote(true, unquote);
            // The grid must grow before the cell is set; the index is 0-based, hence the + 1.
            if (grid->RowCount() <= row) grid->SetRowCount(row + 1);
            if (grid->ColCount() <= column) grid->SetColCount(column + 1);
            grid->SetCells(column, row, ToAnsiString(cell));
            ++column;
        } while (cellPos >= 0);
        ++row;
    } while (linePos >= 0);
    grid->SetVisible(true);
}
