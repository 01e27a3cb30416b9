// Acts on the modal window that the code under test is about to show: a timer waits for a
// visible window of the type to be the active modal widget and hands it to the test's function.
// A window the function leaves open (a failed assertion) is closed, so the test goes on.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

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

// Chooses the path in the file dialog as soon as it is up.
inline void AnswerFileDialog(const std::string& path)
{
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return AnswerFileDialog(path);
        dialog->selectFile(QString::fromStdString(path));
        // A name field that has the focus keeps what it holds: the path goes there as typed.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); name && name->hasFocus())
            name->setText(QString::fromStdString(path));
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// Closes the file dialog that is about to show, as Esc would.
inline void CancelFileDialog()
{
    QTimer::singleShot(5, [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return CancelFileDialog();
        QMetaObject::invokeMethod(dialog, "reject");
    });
}

// Chooses the path in the file dialog about to show, then closes the dialog when it comes back.
inline void AnswerThenCancelFileDialog(const std::string& path)
{
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return AnswerThenCancelFileDialog(path);
        dialog->selectFile(QString::fromStdString(path));
        QMetaObject::invokeMethod(dialog, "accept");
        CancelFileDialog();
    });
}
