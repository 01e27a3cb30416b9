// Catches the addresses the program hands to the desktop (a browser for links, a viewer for
// files), so that a test sees what would have opened and nothing opens.
#pragma once

#include "Forms.h"

#include <QDesktopServices>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <string>
#include <vector>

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

// Takes the place of the desktop's opener for its lifetime: writes every address down and answers
// as told, so a test can see what happens when the desktop cannot open a thing.
class RecordingOpener {
public:
    explicit RecordingOpener(bool opens)
    {
        previous_ = Application->SetDesktopOpener(std::make_unique<Opener>(*this, opens));
    }
    ~RecordingOpener() { Application->SetDesktopOpener(std::move(previous_)); }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    std::vector<QUrl> opened;

private:
    struct Opener : TDesktopOpener {
        Opener(RecordingOpener& owner, bool opens) : owner(owner), opens(opens) {}
        bool Open(const QUrl& url) override
        {
            owner.opened.push_back(url);
            return opens;
        }
        RecordingOpener& owner;
        bool opens;
    };

    std::unique_ptr<TDesktopOpener> previous_;
};

} // namespace apptest
