/*
 * Plays a clip of run-length encoded frames by drawing them one after another into a single
 * palette image, which the paint event centres on a background colour. Changing the name or module
 * closes the old clip, loads the new one and shows its first frame. A timer then advances
 * playback, and each move to another frame goes through Seek, which keeps the picture and the
 * frame number in step.
 */
#include "ui/Animate.h"

#include "base/Exception.h"

#include <QPainter>

// The clips are compiled into the GUI library, which is static: registering
// them by hand keeps the linker from dropping them. (Outside any namespace:
// the registering function is global.)
static void RegisterClips()
{
    // A static local is initialised once, so later widgets skip the registration.
    static const bool registered = [] {
        Q_INIT_RESOURCE(progress);
        return true;
    }();
    Q_UNUSED(registered);
}

TAnimate::TAnimate(QWidget* parent) : QWidget(parent), FResModule(ProgramModule())
{
    RegisterClips();
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TAnimate::NextFrame);
}

QString TAnimate::ProgramModule()
{
    return QStringLiteral(":/avi");
}

void TAnimate::SetResName(const QString& name)
{
    if (name == FResName)
        return;
    FResName = name;
    Reopen();
}

void TAnimate::SetResModule(const QString& module)
{
    if (module == FResModule)
        return;
    FResModule = module;
    Reopen();
}

void TAnimate::Reopen()
{
    // Closing also resets FShown to 0; otherwise Seek(1) could take the new clip's first frame as
    // already shown.
    Close();
    if (FResName.isEmpty())
        return;
    FClip = LoadAviClip(FResModule + QLatin1Char('/') + FResName);
    FPicture = QImage(FClip.Width, FClip.Height, QImage::Format_Indexed8);
    FPicture.setColorTable(FClip.Palette);
    updateGeometry();
    emit Opened();
    Seek(1);
}

void TAnimate::Close()
{
    if (!Open())
        return;
    if (Active()) {
        FTimer.stop();
        emit Stopped();
    }
    FClip = TAviClip();
    FPicture = QImage();
    FShown = 0;
    updateGeometry();
    update();
    emit Closed();
}

void TAnimate::SetActive(bool active)
{
    if (active == Active())
        return;
    // Zero repetitions means looping until stopped.
    if (active)
        Play(1, FrameCount(), 0);
    else
        Stop();
}

void TAnimate::Play(int fromFrame, int toFrame, int repetitions)
{
    if (!Open())
        return;
    FPlayFrom = qBound(1, fromFrame, FrameCount());
    // The end can't precede the start: in a 10-frame clip, Play(8, 3, 1) shows frame 8 alone.
    FPlayTo = qBound(FPlayFrom, toFrame, FrameCount());
    FRepetitionsLeft = repetitions;
    Seek(FPlayFrom);
    // Read before the timer starts, so that replaying during playback doesn't emit Started again.
    const bool wasActive = Active();
    FTimer.start(FClip.FrameInterval);
    if (!wasActive)
        emit Started();
}

void TAnimate::Stop()
{
    if (Active()) {
        FTimer.stop();
        emit Stopped();
    }
    if (Open())
        Seek(1);
}

void TAnimate::NextFrame()
{
    if (FShown < FPlayTo) {
        Seek(FShown + 1);
        return;
    }
    // Counts down at the end of each pass. With 2 repetitions, the first pass leaves 1 and
    // rewinds; the second reaches 0 and stops on the last frame. A count of 0 is never
    // decremented.
    if (FRepetitionsLeft > 0 && --FRepetitionsLeft == 0) {
        FTimer.stop();
        emit Stopped();
        return;
    }
    Seek(FPlayFrom);
}

void TAnimate::Seek(int frame)
{
    if (!Open())
        return;
    frame = qBound(1, frame, FrameCount());
    if (frame == FShown)
        return;
    // Frames are drawn over their predecessors, so going anywhere but to the
    // next frame means drawing again from the first.
    if (frame < FShown || FShown == 0) {
        FPicture.fill(0);
        FShown = 0;
    }
    // FShown counts from 1 but Frames from 0, so Frames[FShown] is the next frame to draw. Going
    // from 5 to 7 draws indexes 5 and 6; going back to 3 clears the picture and draws 0 to 2.
    while (FShown < frame) {
        // A malformed frame leaves what it drew; the clip plays on.
        DecodeRle8(FClip.Frames[FShown], FPicture.bits(), FPicture.width(), FPicture.height(), FPicture.bytesPerLine());
        ++FShown;
    }
    update();
}

void TAnimate::SetColor(const QColor& color)
{
    FColor = color;
    update();
}

QSize TAnimate::sizeHint() const
{
    return Open() ? QSize(FClip.Width, FClip.Height) : QSize(100, 80);
}

void TAnimate::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), FColor);
    // A clip larger than the widget gets negative offsets and is cropped about equally on opposite
    // sides.
    if (Open())
        painter.drawImage(QPoint((width() - FPicture.width()) / 2, (height() - FPicture.height()) / 2), FPicture);
}
