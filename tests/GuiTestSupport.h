// Driving real windows in tests: modal windows are answered from a timer
// while the code under test sits in their modal loop.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// Runs action on the next modal window that shows up (polling the event
// loop), once. Fails the test when none shows within the timeout. A watch
// still waiting when its test ends is dropped, so it never answers a window
// of a later test.
void WhenModal(std::function<void(QWidget* window)> action, int timeoutMs = 5000);
// Drops every watch still waiting.
void CancelModalWatches();

// The child of window with that object name and type; fails the test when
// there is none.
template <typename T>
T* Child(QWidget* window, const QString& name)
{
    T* child = window->findChild<T*>(name);
    if (!child)
        ADD_FAILURE() << "no " << T::staticMetaObject.className() << " named " << name.toStdString();
    return child;
}

// Collects what error boxes say instead of showing them.
class TErrorCatcher
{
public:
    TErrorCatcher();
    ~TErrorCatcher();
    QStringList Messages;
};

// The tooltip the widget shows when the mouse rests at pos (in its own
// coordinates), or "" when it shows none.
QString ToolTipAt(QWidget* widget, const QPoint& pos);
