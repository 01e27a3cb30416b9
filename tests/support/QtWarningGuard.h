// Makes a Qt warning printed while a test runs a failure of that test: a view or an editor that
// warns has gone wrong even when everything the test reads back still looks right. Each message
// is still printed as Qt would print it.
#pragma once

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

namespace qtwarnings {

// Messages of the test platform that every run prints and that say nothing about the program.
inline bool IsPlatformNoise(const QString& message)
{
    static constexpr std::string_view kNoise[] = {
        // The offscreen platform has no window manager to pass these requests on to.
        "This plugin does not support propagateSizeHints()",
        "This plugin does not support raise()",
        // Nor a keyboard to grab when a menu or a drop-down list opens.
        "This plugin does not support grabbing the keyboard",
        // Tests run outside a desktop session, so nothing sets the session's runtime folder.
        "QStandardPaths: XDG_RUNTIME_DIR not set",
        // There is no sound server where tests run; the player's own test checks that it carries on.
        "PulseAudioService: pa_context_connect() failed",
    };
    for (const std::string_view noise : kNoise)
        if (message.startsWith(QLatin1String(noise.data(), static_cast<qsizetype>(noise.size())))) return true;
    return false;
}

inline void FailOnWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (type != QtWarningMsg && type != QtCriticalMsg) return;
    // Outside a test there is none to fail: the message stays printed only.
    if (IsPlatformNoise(message) || !::testing::UnitTest::GetInstance()->current_test_info()) return;
    ADD_FAILURE() << "Qt warned: " << message.toStdString();
}

inline void Install() { qInstallMessageHandler(FailOnWarning); }

} // namespace qtwarnings
