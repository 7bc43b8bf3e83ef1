#include "app/cli/CliHost.h"

#include "compare/KeyPairs.h"
#include "base/Cancellation.h"
#include "base/Exception.h"

#include <QElapsedTimer>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Progress without a terminal: the calls are checked as a window would
// check them, so a comparison fails the same way, and nothing is drawn.
class TQuietProgress : public TProgress
{
public:
    void SetLabelCaption(int tag, const QString& caption) override { CheckLabelCaption(tag, caption); }
    void SetBarRange(int tag, int, int, int) override { CheckBarTag(tag); }
    // Each step is where an interrupted run stops.
    void SetBarPosition(int tag, int) override
    {
        CheckBarTag(tag);
        CheckCancelled();
    }
    void Show() override {}
};

// The progress window as one line on the terminal: each side's caption and
// how far its bar has come, redrawn in place and wiped when the phase ends.
class TTerminalProgress : public TProgress
{
public:
    ~TTerminalProgress() override
    {
        if (FShown)
            Write(QStringLiteral("\r\x1b[K"));
    }

    void SetLabelCaption(int tag, const QString& caption) override
    {
        CheckLabelCaption(tag, caption);
        if (tag >= 1) {
            FBars[tag - 1].Caption = caption;
            Draw(true);
        }
    }
    void SetBarRange(int tag, int min, int max, int position) override
    {
        CheckBarTag(tag);
        if (tag >= 1) {
            TBar& bar = FBars[tag - 1];
            bar.Min = min;
            bar.Max = qMax(min, max);
            bar.Position = position;
            Draw(true);
        }
    }
    void SetBarPosition(int tag, int position) override
    {
        CheckBarTag(tag);
        if (tag >= 1) {
            FBars[tag - 1].Position = position;
            Draw(false);
        }
        CheckCancelled();
    }
    void Show() override
    {
        FShown = true;
        Draw(true);
    }
    void SetStatus(const QString& text) override
    {
        FStatus = text;
        Draw(false);
    }

private:
    struct TBar
    {
        QString Caption;
        int Min = 0;
        int Max = 100;
        int Position = 0;
        // As far as a bar shows it: a position outside the range at the
        // nearer end.
        int Percent() const
        {
            if (Max <= Min)
                return 0;
            const qint64 at = qBound(Min, Position, Max);
            return int((at - Min) * 100 / (qint64(Max) - Min));
        }
    };

    static int TerminalWidth()
    {
        winsize size{};
        if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
            return size.ws_col;
        return 80;
    }

    static void Write(const QString& text)
    {
        std::fputs(text.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }

    // Redraws at most ten times a second while the bars move, so a long walk
    // spends its time on the databases rather than on the terminal.
    void Draw(bool always)
    {
        if (!FShown)
            return;
        if (!always && FLastDraw.isValid() && FLastDraw.elapsed() < 100)
            return;
        FLastDraw.start();
        const int width = TerminalWidth() - 1;
        // Each side: caption, blank, percentage; the sides joined by " | ".
        // On a narrow terminal the captions give way from the front, since
        // they end with the database and table names.
        QString captions[2] = {FBars[0].Caption, FBars[1].Caption};
        const auto line = [&] {
            QStringList sides;
            for (int i = 0; i < 2; ++i)
                sides << captions[i] + QLatin1Char(' ') + QString::number(FBars[i].Percent()) + QLatin1Char('%');
            if (!FStatus.isEmpty())
                sides << FStatus;
            return sides.join(QStringLiteral(" | "));
        };
        if (line().size() > width) {
            const int room = qMax(4, (width - 3) / 2 - 5);
            for (QString& caption : captions)
                if (caption.size() > room)
                    caption = QStringLiteral("...") + caption.right(room - 3);
        }
        Write(QStringLiteral("\r") + line().left(width) + QStringLiteral("\x1b[K"));
    }

    TBar FBars[2] = {{QStringLiteral("System 1")}, {QStringLiteral("System 2")}};
    bool FShown = false;
    QString FStatus;
    QElapsedTimer FLastDraw;
};

} // namespace

TCliHost::TCliHost(const QStringList& keyPairs, bool showProgress, bool keepRecords)
    : FKeyPairs(keyPairs), FShowProgress(showProgress), FKeepRecords(keepRecords)
{
}

void TCliHost::ShowResults(const QStringList& lines)
{
    FResults = lines;
}

std::unique_ptr<TProgress> TCliHost::CreateProgress()
{
    if (FShowProgress)
        return std::make_unique<TTerminalProgress>();
    return std::make_unique<TQuietProgress>();
}

bool TCliHost::ChooseKeyPairs(const QStringList& fields1, const QStringList& fields2, QStringList& pairs)
{
    pairs = MatchKeyPairs(fields1, fields2, FKeyPairs);
    return true;
}

void TCliHost::Notice(const QString& text)
{
    if (FNotices.contains(text))
        return;
    FNotices << text;
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}
