// Answers the modal message box that the code under test is about to open: a timer waits for
// the box to show, hands it to the test's function (to look at it) and presses a button or key.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

// Calls answer with the first QMessageBox that becomes the active modal widget.
inline void WhenBoxShows(std::function<void(QMessageBox&)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        answer(*box);
    });
    timer->start();
}

// Clicks the box's button of the given kind.
inline void PressWhenShown(QMessageBox::StandardButton button)
{
    WhenBoxShows([button](QMessageBox& box) { box.button(button)->click(); });
}
