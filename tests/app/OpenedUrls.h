// Catches the addresses the program hands to the desktop (a browser for links, a viewer for
// files), so that a test sees what would have opened and nothing opens.
#pragma once

#include <QDesktopServices>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>

#include <string>

namespace apptest {

class OpenedUrls {
public:
    explicit OpenedUrls(const char* scheme) : scheme_(QString::fromLatin1(scheme))
    {
        QDesktopServices::setUrlHandler(scheme_, &catcher_, "setSource");
    }
    ~OpenedUrls() { QDesktopServices::unsetUrlHandler(scheme_); }
    OpenedUrls(const OpenedUrls&) = delete;
    OpenedUrls& operator=(const OpenedUrls&) = delete;

    std::string LastAddress() const { return catcher_.source().toString().toStdString(); }
    std::string LastFile() const { return catcher_.source().toLocalFile().toStdString(); }

private:
    // Keeps the address and shows it in place of what it names: a plain browser would read the
    // file or fail to fetch the link, and warn about either.
    class Catcher : public QTextBrowser {
    protected:
        QVariant loadResource(int, const QUrl& name) override { return name.toString(); }
    };

    QString scheme_;
    Catcher catcher_;
};

} // namespace apptest
