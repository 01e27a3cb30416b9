// The RTF reader of the document editor: any bytes end in a document, and what it read is
// written and read again without failing.
#include "RtfFormat.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_RtfReader";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    QTextDocument document;
    QTextCursor cursor(&document);
    rtf::Read(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), cursor);
    QTextDocument again;
    QTextCursor back(&again);
    if (!rtf::Read(rtf::Write(document), back)) std::abort();
    return 0;
}
