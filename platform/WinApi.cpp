/*
 * Stands in for a few Windows calls with Qt widgets, the process environment and /proc. The
 * extended style is kept as a property on the widget itself, and setting it also realigns the text
 * of line edits and labels.
 */
#include "WinApi.h"

#include <QLabel>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <system_error>

const char* const ProgramFileVersion = MIBO_FILE_VERSION;

namespace {

constexpr const char* kExStyleProperty = "mibo.exStyle";

void ApplyRightAlign(QWidget* window, bool right)
{
    // Without the flag the text goes back to the left; the vertical alignment is kept either way.
    const Qt::Alignment horizontal = right ? Qt::AlignRight : Qt::AlignLeft;
    if (auto* edit = qobject_cast<QLineEdit*>(window))
        edit->setAlignment((edit->alignment() & ~Qt::AlignHorizontal_Mask) | horizontal);
    else if (auto* label = qobject_cast<QLabel*>(window))
        label->setAlignment((label->alignment() & ~Qt::AlignHorizontal_Mask) | horizontal);
}

} // namespace

int32_t GetWindowLong(HWND window, int index)
{
    if (!window || index != GWL_EXSTYLE) return 0;
    // A widget never given a style has no such property, which reads as 0.
    return window->property(kExStyleProperty).toInt();
}

int32_t SetWindowLong(HWND window, int index, int32_t value)
{
    if (!window || index != GWL_EXSTYLE) return 0;
    const int32_t previous = GetWindowLong(window, index);
    // The whole value is stored, though only WS_EX_RIGHT has a visible effect.
    window->setProperty(kExStyleProperty, value);
    ApplyRightAlign(window, (value & WS_EX_RIGHT) != 0);
    return previous;
}

int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    int64_t quotient = product / c;
    // Division truncates towards zero, and the remainder takes the product's sign. For -1 * 1 / 2
    // the quotient is 0 and has lost its sign, so the rounding step takes the sign from the
    // operands and gives -1.
    const int64_t remainder = product % c;
    // Round half away from zero.
    if (2 * (remainder < 0 ? -remainder : remainder) >= (c < 0 ? -static_cast<int64_t>(c) : c))
        quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int>(quotient);
}

quilbase::clsString GetTempPath()
{
    const char* dir = std::getenv("TMPDIR");
    // A TMPDIR set to nothing counts as missing.
    quilbase::clsString path(dir && *dir ? dir : "/tmp");
    if (path.LastChar() != '/') path.AppendChar('/');
    return path;
}

quilbase::clsString GetModuleFileName()
{
    std::error_code error;
    // With the error code passed in, a failed read gives an empty name instead of an exception.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? quilbase::clsString() : quilbase::clsString(exe.c_str());
}

quilbase::clsString GetEnvironmentVariable(const quilbase::clsString& name)
{
    // This name matches in any case; others go to getenv as spelled.
    if (name.CompareNoCase("APPDATA") == 0) {
        const char* data = std::getenv("XDG_DATA_HOME");
        if (data && *data) return data;
        const char* home = std::getenv("HOME");
        return home && *home ? quilbase::clsString(home) + "/.local/share" : quilbase::clsString();
    }
    const char* value = name.IsEmpty() ? nullptr : std::getenv(name.c_str());
    return value ? quilbase::clsString(value) : quilbase::clsString();
}
