// The key pairing dialog "Key Finder": before a row comparison the user pairs
// the fields that identify a row, a System 1 field (left list) with a System 2
// field (right list); the pairs ("NAME1<->NAME2", in the order added) are what
// OK hands to the row comparison.
//
// Use: RunKeyFinder below, or by hand:
//   TFrmKeyFinder dialog;
//   dialog.SetLiveFieldNames(fields1);
//   dialog.SetDevFieldNames(fields2);
//   if (dialog.ShowModal() == mrOk) pairs = dialog.KeyPairs();
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class QListWidget;

namespace Ui {
class TFrmKeyFinder;
}

// How a modal window ended. The dialog's exec() returns these numbers too.
enum TModalResult { mrNone, mrOk, mrCancel, mrAbort };

class TFrmKeyFinder : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmKeyFinder(QWidget* parent = nullptr);
    ~TFrmKeyFinder() override;

    // Replace the contents of LstLive (System 1's field names) and LstDev
    // (System 2's), in the tables' field order.
    void SetLiveFieldNames(const QStringList& names);
    void SetDevFieldNames(const QStringList& names);
    // The lines of LstKeys, in the order added.
    QStringList KeyPairs() const;

    QListWidget* LstLive() const;
    QListWidget* LstKeys() const;
    QListWidget* LstDev() const;

    // Shows the dialog modally and returns how it ended: mrOk (OK with at
    // least one pair), mrAbort (Abort) or mrCancel (closed from the title
    // bar). Escape does nothing: there is no Cancel button.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return FModalResult; }

    // The handlers; each control's signal reaches them through the
    // application's error handling, so an error shows in the error box and
    // the dialog stays open.
    // Selection of LstLive changed by the user: select the first line of
    // LstDev equal to it ignoring letter case, or clear LstDev's selection.
    void LstLiveClick();
    // The same from LstDev to LstLive.
    void LstDevClick();
    // Appends "LIVE<->DEV" from the selected lines (LstLive read first);
    // a list without a selection raises "List index out of bounds (-1)".
    void SpeedButton1Click();
    // Removes the selected pair of LstKeys (the button, or Delete in the
    // list); without a selection nothing happens.
    void BtnRemoveKeyClick();
    // OK: takes back the button's OK while LstKeys is empty.
    void BitBtn1Click();

    // Closing from the title bar: the dialog ends with mrCancel.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A button's modal result; any but mrNone ends the dialog with it.
    void EndOnModalResult();
    void SelectSameName(QListWidget* from, QListWidget* to, bool clearWhenAbsent);

    std::unique_ptr<Ui::TFrmKeyFinder> ui;
    TModalResult FModalResult = mrNone;
    // Set while the dialog itself moves a selection, which is no user's click.
    bool FSelecting = false;
};

// The key pairing of a row comparison: creates the dialog (no parent window:
// it belongs to the application), fills LstLive with fields1 and LstDev with
// fields2, shows it modally and, on OK, replaces pairs with the lines of
// LstKeys and returns true. Any other ending returns false and leaves pairs
// alone. The dialog is destroyed before returning, whatever the result.
bool RunKeyFinder(const QStringList& fields1, const QStringList& fields2, QStringList& pairs);
