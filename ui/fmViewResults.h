// The results viewer: every comparison ends by showing its lines here,
// modally; the user may save them as a text file.
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class QFileDialog;
namespace Ui { class TFrmViewResults; }

class TFrmViewResults : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmViewResults(QWidget* owner = nullptr);
    ~TFrmViewResults() override;

    // Shows the lines (or "No Differences Found") in a new viewer, with
    // their count in the status line under them, and returns when the user
    // has closed it. The last scriptLines lines are a "Generate SQL" script,
    // shown and saved with the lines but not counted among the differences.
    static void ShowResults(const QStringList& lines, int scriptLines = 0);

    void BtnSaveClick();
    // Writes every shown line followed by CR LF, in the locale's 8-bit
    // encoding, replacing the file.
    void SaveToFile(const QString& fileName) const;

    QFileDialog* SDResults() const { return FSDResults; }

private:
    std::unique_ptr<Ui::TFrmViewResults> ui;
    QFileDialog* FSDResults;
};
