// Driving real windows in tests: modal windows are answered from a timer
// while the code under test sits in their modal loop.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

class TComparisonHost;
class TDMStandardHarrowfen;
class TFrmQuorvane;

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

// The main window as the program shows it after the login: the connection
// manager with the aliases at the given positions (the session's sorted
// order) connected, without a login prompt where loginPrompt is false, the
// host as the comparisons' host, both database lists filled. Undone when it
// goes.
class TMainWindowFixture
{
public:
    TMainWindowFixture(TComparisonHost& host, std::initializer_list<quint8> connected, bool loginPrompt = true);
    ~TMainWindowFixture();
    TMainWindowFixture(const TMainWindowFixture&) = delete;
    TMainWindowFixture& operator=(const TMainWindowFixture&) = delete;

    std::unique_ptr<TDMStandardHarrowfen> Manager;
    std::unique_ptr<TFrmQuorvane> Window;
};
