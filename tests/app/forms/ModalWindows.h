// Acts on the modal window that the code under test is about to show: a timer waits for a
// visible window of the type to be the active modal widget and hands it to the test's function.
// A window the function leaves open (a failed assertion) is closed, so the test goes on.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

template <typename Window>
void WhenShown(std::function<void(Window&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(*window);
        if (window->isVisible()) window->close();
    });
    timer->start();
}
