#include "ui/FmProgress.h"

#include "base/ErrorHandler.h"
#include "base/Exception.h"
#include "ui/Animate.h"
#include "ui_FmProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QCoreApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {
constexpr int OuterWidth = 350;
constexpr int OuterHeight = 179;
// The Cancel button's row under the clip.
constexpr int ButtonRowMargin = 4;
constexpr int ButtonHeight = 24;

// The comparison holds the user interface thread from start to end, where
// the original control played its clip on a thread of its own. So that the
// clip moves and the bars and captions paint all the same, and so that the
// user can cancel, the progress updates (and the comparison's waits on a
// server) let the event loop turn, at most this often.
constexpr qint64 PaintIntervalMs = 40;

// While the comparison lets the event loop turn, only the progress window
// takes the user's input (its Cancel button, Escape, its close box): input
// to any other window is dropped, and so are requests to close other
// windows (closing the main window midway would pull the program from
// under the comparison).
class TInputGuard : public QObject
{
public:
    explicit TInputGuard(QWidget* progress) : FProgress(progress) { qApp->installEventFilter(this); }
    ~TInputGuard() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close && !IsUserInput(event->type()))
            return false;
        const auto* widget = qobject_cast<QWidget*>(watched);
        // A message box that the window's own handling opens takes its
        // input too.
        const QWidget* const takers[] = {FProgress, QApplication::activeModalWidget()};
        for (const QWidget* open : takers)
            if (open && (watched == open || watched == open->windowHandle() || (widget && widget->window() == open)))
                return false;
        if (event->type() != QEvent::Close)
            return true;
        if (!(widget && widget->isWindow()) && !qobject_cast<QWindow*>(watched))
            return false;
        event->ignore();
        return true;
    }

private:
    static bool IsUserInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: case QEvent::Wheel: case QEvent::KeyPress: case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: case QEvent::Shortcut: case QEvent::ContextMenu:
        case QEvent::TouchBegin: case QEvent::TouchUpdate: case QEvent::TouchEnd: case QEvent::TouchCancel:
        case QEvent::TabletPress: case QEvent::TabletMove: case QEvent::TabletRelease:
        case QEvent::NativeGesture: case QEvent::Gesture:
            return true;
        default:
            return false;
        }
    }

    QWidget* FProgress;
};

void PaintAndTick(QWidget* progress)
{
    TInputGuard guard(progress);
    QCoreApplication::processEvents();
}
} // namespace

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent)
{
    // A continuous bar rather than blocks, alike under every style.
    setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid palette(mid); background: palette(base); }"
                                 "QProgressBar::chunk { background: palette(highlight); }"));
}

void TProgressBar::SetMax(int value)
{
    if (value == maximum())
        return;
    if (value < minimum())
        throw Exception(QStringLiteral("%1 property out of range").arg(QLatin1String(metaObject()->className())));
    const int position = this->value();
    setMaximum(value);
    SetPosition(position);
}

void TProgressBar::SetMin(int value)
{
    if (value == minimum())
        return;
    if (value > maximum())
        throw Exception(QStringLiteral("%1 property out of range").arg(QLatin1String(metaObject()->className())));
    const int position = this->value();
    setMinimum(value);
    SetPosition(position);
}

void TProgressBar::SetPosition(int value)
{
    setValue(qBound(minimum(), value, maximum()));
}

void TProgressBar::paintEvent(QPaintEvent* event)
{
    if (minimum() != maximum()) {
        QProgressBar::paintEvent(event);
        return;
    }
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    option.minimum = 0;
    option.maximum = 1;
    option.progress = 0;
    QPainter painter(this);
    style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
}

TFrmProgress::TFrmProgress() : FUi(std::make_unique<Ui::FrmProgress>())
{
    FUi->setupUi(this);
    // The components were made in the order the window walks them; this
    // layout puts them in their places: the labels and bars at the top
    // across the width, the clip at the bottom.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FUi->Label1);
    layout->addWidget(FUi->ProgressBar2);
    layout->addWidget(FUi->Label2);
    layout->addWidget(FUi->ProgressBar1);
    // The clip's white box takes whatever height the bars leave, so no
    // empty band shows between them whatever the frame takes of the
    // window's outer size.
    layout->addWidget(FUi->Animate1, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, ButtonRowMargin, 0, ButtonRowMargin);
    FUi->BtnCancel->setFixedHeight(ButtonHeight);
    buttonRow->addStretch();
    buttonRow->addWidget(FUi->BtnCancel);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, &TFrmProgress::BtnCancelClick);
    PlaceOnDesktop();
}

TFrmProgress::~TFrmProgress() = default;

void TFrmProgress::SetLabelCaption(int tag, const QString& caption)
{
    CheckLabelCaption(tag, caption);
    for (QObject* component : children()) {
        auto* label = qobject_cast<QLabel*>(component);
        if (label && label->property("Tag").toInt() == tag)
            label->setText(caption);
    }
    Step();
}

void TFrmProgress::SetBarRange(int tag, int min, int max, int position)
{
    CheckBarTag(tag);
    for (QObject* component : children()) {
        auto* bar = qobject_cast<TProgressBar*>(component);
        if (!bar || bar->property("Tag").toInt() != tag)
            continue;
        if (max < min)
            max = min;
        bar->SetMax(max);
        bar->SetMin(min);
        bar->SetPosition(position);
    }
    Step();
}

void TFrmProgress::SetBarPosition(int tag, int position)
{
    CheckBarTag(tag);
    for (QObject* component : children()) {
        auto* bar = qobject_cast<TProgressBar*>(component);
        if (bar && bar->property("Tag").toInt() == tag)
            bar->SetPosition(position);
    }
    Step();
}

void TFrmProgress::Show()
{
    if (!FCancelScope)
        FCancelScope.emplace([this] {
            KeepPainting();
            return FCancelled;
        });
    show();
    raise();
    activateWindow();
    // The platform reports the activation later, if at all; the caller's
    // work starts right away and must find the clip playing.
    Activated();
}

void TFrmProgress::FormActivate()
{
    FUi->Animate1->SetResName(QStringLiteral("CHECKING"));
    FUi->Animate1->SetResModule(TAnimate::ProgramModule());
    if (FUi->Animate1->Open())
        FUi->Animate1->SetActive(true);
    FSincePainted.start();
    PaintAndTick(this);
}

void TFrmProgress::FormClose()
{
    FUi->Animate1->Stop();
}

void TFrmProgress::BtnCancelClick()
{
    FCancelled = true;
    FUi->BtnCancel->setEnabled(false);
}

bool TFrmProgress::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        Activated();
    else if (event->type() == QEvent::WindowDeactivate)
        FActivated = false;
    return QWidget::event(event);
}

void TFrmProgress::Activated()
{
    if (FActivated)
        return;
    FActivated = true;
    // Reached from the window's event handling: a clip that cannot be
    // opened is reported and the work goes on without it.
    Guarded([this] { FormActivate(); });
}

void TFrmProgress::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!FPlaced) {
        // Only now does the window know its frame.
        FPlaced = true;
        PlaceOnDesktop();
    }
}

void TFrmProgress::closeEvent(QCloseEvent* event)
{
    FormClose();
    // The user's close box cancels; the program closing the window only
    // hides it.
    if (event->spontaneous())
        BtnCancelClick();
    QWidget::closeEvent(event);
}

void TFrmProgress::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        BtnCancelClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFrmProgress::KeepPainting()
{
    if (!isVisible() || (FSincePainted.isValid() && FSincePainted.elapsed() < PaintIntervalMs))
        return;
    FSincePainted.start();
    PaintAndTick(this);
}

void TFrmProgress::Step()
{
    KeepPainting();
    if (FCancelled) {
        // Told through the watch, so a failure the stop causes on its way
        // out is told as the stop too.
        CancelRequested();
        RaiseCancelled();
    }
}

void TFrmProgress::PlaceOnDesktop()
{
    // The outer size includes the frame; centred on the whole desktop.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    resize(OuterWidth - frame.left() - frame.right(), OuterHeight - frame.top() - frame.bottom());
    const QRect desktop = screen()->geometry();
    move(desktop.x() + (desktop.width() - OuterWidth) / 2, desktop.y() + (desktop.height() - OuterHeight) / 2);
}
