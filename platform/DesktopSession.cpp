#include "DesktopSession.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Where the session's own icon theme lacks a freedesktop name (or the session names no theme:
// no desktop environment, the tests) the picture comes from this theme's folders.
constexpr const char* kIconTheme = "Adwaita";

// Windows and dialogs; menus, tool tips and the like place themselves.
bool IsPlacedWindow(const QWidget& widget)
{
    const Qt::WindowType type = widget.windowType();
    return widget.isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

QMargins FrameOf(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

} // namespace

TDesktopSession::TDesktopSession(QApplication& application) : application_(application)
{
    translated_ = qtTexts_.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                  QCoreApplication::installTranslator(&qtTexts_);
    application_.installEventFilter(this);
}

TDesktopSession::~TDesktopSession()
{
    application_.removeEventFilter(this);
    if (translated_) QCoreApplication::removeTranslator(&qtTexts_);
}

bool TDesktopSession::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Resize && type != QEvent::Move && type != QEvent::Hide)
        return QObject::eventFilter(watched, event);
    if (!watched->isWidgetType()) return QObject::eventFilter(watched, event);
    if (type == QEvent::Hide) {
        unframed_.erase(watched);
        return QObject::eventFilter(watched, event);
    }
    auto* window = static_cast<QWidget*>(watched);
    const bool placed = IsPlacedWindow(*window) &&
                        !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    if (!event->spontaneous()) {
        // A window being shown by the program, before its native window appears, so that it
        // appears where it stays; a window the desktop shows again (from the task bar) is left as
        // it was. So is a shown window that the program resizes, as when a panel opens in it.
        const bool shown = type == QEvent::Show;
        if ((shown || type == QEvent::Resize) && placed && (shown || window->isVisible())) {
            FitOnScreen(*window, ExpectedFrame(*window));
            // Placed by another window's frame: the window manager's own may differ.
            if (shown && FrameOf(*window).isNull() && !(window->windowFlags() & Qt::FramelessWindowHint))
                AwaitFrame(*window);
        }
    } else if (type != QEvent::Show && unframed_.count(watched) != 0 && !FrameOf(*window).isNull()) {
        // The window manager has framed the window and placed it: fitted once more by the frame
        // it really has, after which the user's own moves are left alone.
        unframed_.erase(watched);
        if (placed) FitOnScreen(*window, FrameOf(*window));
    }
    return QObject::eventFilter(watched, event);
}

void TDesktopSession::AwaitFrame(QWidget& window)
{
    if (unframed_.insert(&window).second)
        connect(&window, &QObject::destroyed, this, [this](QObject* gone) { unframed_.erase(gone); });
}

QMargins ExpectedFrame(const QWidget& window)
{
    if (window.windowFlags() & Qt::FramelessWindowHint) return {};
    const QMargins own = FrameOf(window);
    if (!own.isNull()) return own;
    // A maximised window loses borders that the others keep, so it tells only when no other is
    // shown, and then the largest of the frames tells.
    QMargins largest;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || !other->isVisible() || !IsPlacedWindow(*other)) continue;
        const QMargins frame = FrameOf(*other);
        if (frame.isNull()) continue;
        if (!(other->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return frame;
        largest = QMargins(std::max(largest.left(), frame.left()), std::max(largest.top(), frame.top()),
                           std::max(largest.right(), frame.right()), std::max(largest.bottom(), frame.bottom()));
    }
    return largest;
}

void FitOnScreen(QWidget& window, const QMargins& frame)
{
    const QScreen* screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize room = area.size().shrunkBy(frame);
    if (window.width() > room.width() || window.height() > room.height())
        window.resize(window.size().boundedTo(room));
    // A top-level window's position is its frame's corner.
    const QSize outer = window.size().grownBy(frame);
    const QPoint corner(std::clamp(window.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
                        std::clamp(window.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    if (corner != window.pos()) window.move(corner);
}

QIcon DesktopIcon(const QString& name)
{
    if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    // The theme's own folders, one a size ("48x48") holding one a context ("legacy"); pictures
    // only, since Qt reads no SVG without its plug-in. Read here rather than made the session's
    // fallback theme, which would change the pictures the style gives the other windows.
    QStringList roots = QIcon::themeSearchPaths();
    roots += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory);
    roots.removeDuplicates();
    QIcon icon;
    for (const QString& root : roots) {
        const QDir theme(root + QLatin1Char('/') + QString::fromLatin1(kIconTheme));
        for (const QString& size : theme.entryList({QStringLiteral("*x*")}, QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& context : QDir(theme.filePath(size)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                const QString file = theme.filePath(size + QLatin1Char('/') + context + QLatin1Char('/') + name +
                                                    QStringLiteral(".png"));
                if (QFileInfo::exists(file)) icon.addFile(file);
            }
        if (!icon.isNull()) break;
    }
    return icon;
}
