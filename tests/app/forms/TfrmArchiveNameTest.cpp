// The smallest main window opens the program's archive on first showing, names it, and on
// closing saves it and remembers it.
#include "AppTestSupport.h"
#include "TfrmArchiveName.h"
#include "clsMibo.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace apptest;

namespace {

// Both tests run on this fixture, whose base supplies the dir in which the second test places its
// archive file.
class ArchiveNameWindow : public ScratchHome {};

TEST_F(ArchiveNameWindow, FirstShowingOpensTheDefaultArchiveAndClosingRemembersIt)
{
    clsMibo program;
    const std::string path = S(program.DefaultArchivePath());
    {
        // The inner block ends the window's life before the last two checks, so they see what
        // remains in program once the window is gone.
        TfrmArchiveName window(program);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Compares addresses: the program must work on the window's own archive object, not on
        // another one.
        EXPECT_EQ(program.ArchiveComponent(), &window.Archive());
        EXPECT_TRUE(window.Archive().GetConnected());
        EXPECT_EQ(window.Archive().GetUserRelease(), 37);
        EXPECT_EQ(window.NameLabel()->text().toStdString(), path);

        // findChild without a name returns a QPushButton below the window; its click must both
        // hide the window and disconnect the archive.
        window.findChild<QPushButton*>()->click();
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.Archive().GetConnected());
    }
    // The archive belonged to the destroyed window, so a pointer left here would dangle.
    EXPECT_EQ(program.ArchiveComponent(), nullptr);
    EXPECT_EQ(S(program.ReadSetting("Archive", "")), path);
}

TEST_F(ArchiveNameWindow, TheLastArchiveIsOpenedWhenItIsThere)
{
    clsMibo program;
    RecordingArchive other;
    // A stand-alone component lets the program create ultimo.dat before a window exists.
    program.SetArchiveComponent(&other);
    const clsString last = dir.File("ultimo.dat");
    program.NewArchive(last);
    // Detached so that the window starts without this helper attached.
    program.SetArchiveComponent(nullptr);
    // Stored under the same key that the first test reads back after closing.
    ASSERT_TRUE(program.WriteSetting("Archive", last));

    TfrmArchiveName window(program);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.NameLabel()->text().toStdString(), S(last));
    EXPECT_TRUE(window.Archive().GetConnected());
}

} // namespace
