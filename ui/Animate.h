// The animation control: plays a silent AVI clip of 8-bit RLE frames that
// the program carries among its resources, centred on a plain background.
// A clip is found by its resource name inside a resource module, a folder of
// the program's Qt resources (":/avi" for the program's own clips).
#pragma once

#include "ui/AviClip.h"

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>

class TAnimate : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    explicit TAnimate(QWidget* parent = nullptr);

    // Where the program's own clips are.
    static QString ProgramModule();

    // Changing either closes the clip and opens it again from the resource,
    // showing its first frame; throws Exception "Cannot open AVI" when the
    // clip is missing or unreadable (the control is then left without one).
    QString ResName() const { return FResName; }
    void SetResName(const QString& name);
    QString ResModule() const { return FResModule; }
    void SetResModule(const QString& module);

    bool Open() const { return !FClip.Frames.isEmpty(); }
    int FrameCount() const { return int(FClip.Frames.size()); }
    int FrameWidth() const { return FClip.Width; }
    int FrameHeight() const { return FClip.Height; }
    int FrameInterval() const { return FClip.FrameInterval; }
    // The frame shown, from 1; 0 without a clip.
    int CurrentFrame() const { return FShown; }
    // The picture of the frame shown.
    const QImage& Frame() const { return FPicture; }

    // Playing from the first frame to the last without end; switching on a
    // clip that already plays does nothing. Without a clip nothing plays.
    bool Active() const { return FTimer.isActive(); }
    void SetActive(bool active);
    // Plays fromFrame to toFrame (from 1), repetitions times, 0 for without
    // end; the frames are clamped to the clip's.
    void Play(int fromFrame, int toFrame, int repetitions);
    // Stops playing and goes back to the first frame.
    void Stop();
    void Seek(int frame);

    QColor Color() const { return FColor; }
    void SetColor(const QColor& color);

    QSize sizeHint() const override;

signals:
    void Opened();
    void Closed();
    void Started();
    void Stopped();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Reopen();
    void Close();
    void NextFrame();

    QString FResName;
    QString FResModule;
    QColor FColor = Qt::white;
    TAviClip FClip;
    QImage FPicture;
    // The frame drawn into FPicture (from 1), 0 for none.
    int FShown = 0;
    QTimer FTimer;
    int FPlayFrom = 0, FPlayTo = 0, FRepetitionsLeft = 0;
};
