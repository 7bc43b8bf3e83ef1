/*
 * Answers modal windows, collects error messages, reads tooltips and sets up a main window for
 * tests. WhenModal has to be called before the code that opens the window, because its timer then
 * ticks inside that window's modal loop. The error handler, the comparison host and
 * DMStandardHarrowfen are global, so the two classes set them when built and clear them when
 * destroyed.
 */
#include "tests/GuiTestSupport.h"

#include "compare/ComparisonHost.h"
#include "access/DMGlobal.h"
#include "base/ErrorHandler.h"
#include "ui/fmQuorvane.h"

#include <QHelpEvent>
#include <QPointer>
#include <QTest>
#include <QToolTip>
#include <QTimer>

void WhenModal(std::function<void(QWidget* window)> action, int timeoutMs)
{
    auto* timer = new QTimer(qApp);
    timer->setObjectName(QStringLiteral("quorvane-modal-watch"));
    // Only the modal windows that show up after this call are answered.
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto started = std::make_shared<qint64>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, started, timeoutMs, before]() mutable {
        *started += 10;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && modal != before) {
            // Stopped before the action runs: an action that spins the event loop would otherwise
            // let the timer tick again and answer twice.
            timer->stop();
            timer->deleteLater();
            action(modal);
            return;
        }
        // Time is counted in ticks of 10, not by a clock: with 5000 the watch fails on tick 501,
        // at 5010.
        if (*started > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window showed up";
        }
    });
    timer->start();
}

TErrorCatcher::TErrorCatcher()
{
    SetApplicationErrorHandler([this](const QString& message) { Messages << message; });
}

TErrorCatcher::~TErrorCatcher()
{
    SetApplicationErrorHandler(nullptr);
}

void CancelModalWatches()
{
    for (QTimer* timer : qApp->findChildren<QTimer*>(QStringLiteral("quorvane-modal-watch"), Qt::FindDirectChildrenOnly)) {
        timer->stop();
        timer->deleteLater();
        // Deletion waits for the event loop, so the name is cleared to keep a later search from
        // finding this timer again.
        timer->setObjectName(QString());
    }
}

QString ToolTipAt(QWidget* widget, const QPoint& pos)
{
    // A tooltip still up from an earlier question must not answer this one.
    if (QToolTip::isVisible()) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    }
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TMainWindowFixture::TMainWindowFixture(TComparisonHost& host, std::initializer_list<quint8> connected, bool loginPrompt)
    : Manager(std::make_unique<TDMStandardHarrowfen>())
{
    DMStandardHarrowfen = Manager.get();
    Manager->FLoginPrompt = loginPrompt;
    for (const quint8 position : connected)
        Manager->SetToConnect(true, position);
    Manager->ConnectDatabases(nullptr);
    SetComparisonHost(&host);
    Window = std::make_unique<TFrmQuorvane>();
    Window->FormActivate();
}

TMainWindowFixture::~TMainWindowFixture()
{
    // The window goes while the host and manager are still set; Manager is freed after this body.
    Window.reset();
    SetComparisonHost(nullptr);
    DMStandardHarrowfen = nullptr;
}
