// A user's way to a field and a tool button: the tab pages that hold the field are clicked open,
// the field is clicked, what it holds selected and the text typed; a tool button is clicked.
#pragma once

#include "Patience.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <vector>

// Outermost first, so that each click finds its tab bar on the screen.
inline void ClickTabsTo(QWidget* widget)
{
    std::vector<std::pair<QTabWidget*, QWidget*>> tabs;
    for (QWidget* page = widget; page && page->parentWidget(); page = page->parentWidget()) {
        if (!qobject_cast<QStackedWidget*>(page->parentWidget())) continue;
        if (auto* owner = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget())) tabs.emplace_back(owner, page);
    }
    for (auto step = tabs.rbegin(); step != tabs.rend(); ++step) {
        const int index = step->first->indexOf(step->second);
        ASSERT_GE(index, 0);
        QTabBar* bar = step->first->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(step->first->currentIndex(), index) << step->first->tabText(index).toStdString();
    }
}

inline void TypeIntoField(QLineEdit* field, const QString& text)
{
    ClickTabsTo(field);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->isVisible(); }, kEventPatienceMs))
        << field->objectName().toStdString();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

inline void ClickToolButton(QToolBar* bar, QAction* action)
{
    QWidget* button = bar->widgetForAction(action);
    ASSERT_NE(button, nullptr) << action->objectName().toStdString();
    // A panel just shown is laid out by the event loop, as the user sees it a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, kEventPatienceMs))
        << action->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}
