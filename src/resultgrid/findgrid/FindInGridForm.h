#pragma once

#include "resultgrid/findgrid/FindInGridSearchMethod.h"
#include "resultgrid/findgrid/FindTextHistory.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

// The modeless "Find in Results" window: collects the text and the options and hands each
// request to FindNextHandler, which searches the current tab's grid. Closing only hides it;
// options and history live as long as the window.
class TFindInGridForm : public QDialog
{
public:
    explicit TFindInGridForm(QWidget *PopupParent);

    std::function<void(TFindInGridForm *Sender)> FindNextHandler;
    // Run once the window is closed: the owner gives the keyboard back to the grid.
    std::function<void()> ClosedHandler;

    bool MatchCase() const { return FMatchCase; }
    void SetMatchCase(bool Value) { FMatchCase = Value; }
    bool MatchWholeCellOnly() const { return FMatchWholeCellOnly; }
    void SetMatchWholeCellOnly(bool Value) { FMatchWholeCellOnly = Value; }
    QString TextToFind() const { return FTextToFind; }
    void SetTextToFind(const QString &Value) { FTextToFind = Value; }
    TFindInGridSearchMethod SearchMethod() const { return FSearchMethod; }
    void SetSearchMethod(TFindInGridSearchMethod Value) { FSearchMethod = Value; }
    bool StartFromTop() const { return FStartFromTop; }

    void FindFirstButtonClick() { FindRequest(true); }
    void FindNextButtonClick() { FindRequest(false); }
    const QStringList &History() const { return FHistory.Items(); }

    QComboBox *FindTextComboBox;
    QPushButton *FindFirstButton;
    QPushButton *FindNextButton;
    QPushButton *CancelButton;
    QRadioButton *SearchMethodButtons[3];
    QCheckBox *MatchCaseCheckBox;
    QCheckBox *MatchEntireCellCheckBox;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void FindRequest(bool FromTop);

    bool FMatchCase = false;
    bool FMatchWholeCellOnly = false;
    QString FTextToFind;
    TFindInGridSearchMethod FSearchMethod = figSearchByColumns;
    bool FStartFromTop = false;
    TFindTextHistory FHistory;
};
