// The progress window the long comparisons show while they work: a captioned
// bar for each side (tag 1 System 1 above, tag 2 System 2 below), a looping
// clip and a Cancel button at the bottom. It is shown without waiting and
// driven by the comparison's calls between its steps, on the user interface
// thread; while shown it is what the comparison asks whether to stop.
#pragma once

#include "compare/ComparisonHost.h"
#include "base/Cancellation.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QWidget>
#include <memory>
#include <optional>

namespace Ui {
class FrmProgress;
}

// A progress bar that keeps its position inside its range, showing a
// position outside it at the nearer end, and refuses a maximum below its
// minimum (or a minimum above its maximum) with "TProgressBar property out
// of range".
class TProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    explicit TProgressBar(QWidget* parent = nullptr);

    void SetMax(int value);
    void SetMin(int value);
    void SetPosition(int value);

protected:
    // An empty range draws an empty bar, where Qt would draw its moving
    // "busy" block.
    void paintEvent(QPaintEvent* event) override;
};

class TFrmProgress : public QWidget, public TProgress
{
    Q_OBJECT

public:
    // Owned by the application: a window of its own, without parent.
    TFrmProgress();
    ~TFrmProgress() override;

    // Each operation below is a step of the comparison: once the user asked
    // to stop, it raises the error of a cancelled comparison.

    // Sets the caption of the labels with that tag. Throws "Please give the
    // label a caption" for an empty caption, then "No label has this tag
    // number" for a tag above 2; a tag no label has changes nothing.
    void SetLabelCaption(int tag, const QString& caption) override;
    // Sets range and position of the bars with that tag, a maximum below the
    // minimum raised to it. Throws "No bar has this tag number" above 2.
    void SetBarRange(int tag, int min, int max, int position) override;
    void SetBarPosition(int tag, int position) override;
    // Shows the window without waiting; it activates at once. From then on
    // until the window goes, the comparison's waits ask it whether to stop.
    void Show() override;

    // The user's Cancel (the button, Escape, the close box): the comparison
    // stops at its next step or wait.
    void BtnCancelClick();
    bool Cancelled() const { return FCancelled; }

    // Each time the window becomes active: opens the "CHECKING" clip (only
    // the first time), plays it and paints the window.
    void FormActivate();
    // When the user closes the window: stops the clip at its first frame;
    // the window is only hidden.
    void FormClose();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Activated();
    void KeepPainting();
    // Paints, lets the user answer, and raises once the user cancelled.
    void Step();
    void PlaceOnDesktop();

    std::unique_ptr<Ui::FrmProgress> FUi;
    QElapsedTimer FSincePainted;
    // FormActivate has run for the current activation.
    bool FActivated = false;
    bool FPlaced = false;
    bool FCancelled = false;
    std::optional<TCancelScope> FCancelScope;
};
