/*
 * Converts between byte strings and QString: text goes character by character through the
 * Windows-1252 mapping, paths go through Qt's file name encoding.
 */
#include "AnsiString.h"

#include "Windows1252.h"

#include <QFile>
#include <QList>

#include <array>

namespace {

// The code page's character of every byte, built once from the base library's mapping so the
// two layers can never disagree.
const std::array<char16_t, 256>& ByteToChar()
{
    // A local static is initialised once even when several threads make the first call.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[b] = static_cast<char16_t>(quilbase::Windows1252ToUnicode(static_cast<unsigned char>(b)));
        return t;
    }();
    return table;
}

} // namespace

AnsiString ToAnsiString(const quilbase::clsString& text)
{
    const auto& table = ByteToChar();
    const char* bytes = text.c_str();
    AnsiString result;
    result.reserve(text.Length());
    // The cast to unsigned char matters where char is signed: byte 0x80 would otherwise index the
    // table at -128.
    for (int i = 0; i < text.Length() && bytes[i] != 0; ++i)
        result.append(QChar(table[static_cast<unsigned char>(bytes[i])]));
    return result;
}

quilbase::clsString ToClsString(const AnsiString& text)
{
    quilbase::clsString result;
    // Going by code points rather than UTF-16 units turns a character stored as a surrogate pair
    // into one "?", not two.
    for (const char32_t codePoint : text.toUcs4()) {
        if (codePoint == 0) break;
        result.AppendChar(static_cast<char>(quilbase::UnicodeToWindows1252(static_cast<int>(codePoint))));
    }
    return result;
}

quilbase::clsString ToFileName(const AnsiString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    quilbase::clsString name;
    name.Append(bytes.constData(), static_cast<int>(bytes.size()));
    return name;
}

AnsiString FromFileName(const quilbase::clsString& path)
{
    return QFile::decodeName(QByteArray(path.c_str(), path.Length()));
}
