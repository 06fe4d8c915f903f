#pragma once

#include "editoraids/findreplace/FindReplaceTypes.h"
#include "editoraids/findreplace/FindResultsLine.h"
#include "editoraids/findreplace/FindDialogLogic.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The modeless find and replace dialog. It searches nothing itself: each button gathers the
// choices, shows "Searching..." and raises its event; the owner searches the editors and
// reports back through the results line.
class TFind : public QDialog, public IFindResultsLine
{
    Q_OBJECT
public:
    explicit TFind(QWidget *parent = nullptr);

    void ShowFind(const QString &findText);
    void ShowReplace(const QString &findText);
    TFRMode Mode() const { return FMode; }

    QString SearchText() const;
    void SetSearchText(const QString &text);
    QString ReplaceText() const;
    void SetReplaceText(const QString &text);
    QStringList SearchHistory() const;
    QStringList ReplaceHistory() const;
    // Applied at the next show.
    TFindDisplayOptions DisplayOptions() const { return FDisplayOptions; }
    void SetDisplayOptions(TFindDisplayOptions options) { FDisplayOptions = options; }
    // The choices of the last button press; setting them also sets the boxes and buttons.
    TFindUserChoices UserChoices() const { return FUserChoices; }
    void SetUserChoices(TFindUserChoices choices);

    // The stored choices under the current user's key; nothing when either name is empty.
    void LoadOptionsFromReg(const QString &regPath, const QString &regName);
    void SaveOptionsToReg(const QString &regPath, const QString &regName) const;

    // --- IFindResultsLine ---
    bool ResultsLineUsable() const override;
    void SetResultsText(const QString &text) override;
    QString ResultsText() const;

    // Raised by the buttons (the dialog is the sender).
    std::function<void()> OnFind;
    std::function<void()> OnReplace;
    std::function<void()> OnReplaceAll;
    std::function<void()> OnClose;

    void FindNextButtonClick();
    void ReplaceButtonClick();
    void ReplaceAllButtonClick();
    void CloseButtonClick();

    QComboBox *SearchComboBox;
    QComboBox *ReplaceComboBox;
    QCheckBox *MatchCaseCheckBox;
    QCheckBox *WholeWordCheckBox;
    QCheckBox *RegularExpressionsCheckBox;
    QCheckBox *AcrossTabsCheckBox;
    QRadioButton *UpDirectionRadioButton;
    QRadioButton *DownDirectionRadioButton;
    QCheckBox *WrapCheckBox;
    QPushButton *FindNextButton;
    QPushButton *ReplaceButton;
    QPushButton *ReplaceAllButton;
    QPushButton *MultiLineButton;
    QPushButton *CloseButton;
    QLabel *ResultsLabel;

protected:
    void reject() override;
    void showEvent(QShowEvent *event) override;

private:
    void buttonPressed(TFindUserChoice action, const std::function<void()> &event);
    void applyLayout();
    void showMode(TFRMode mode, const QString &findText);

    QLabel *ReplaceLabel;
    TFindDisplayOptions FDisplayOptions = frdoShowWrap | frdoShowResults;
    // As a load of the empty stored text gives them, so that saving unchanged choices writes
    // what the next start reads back (and no run rewrites the settings for nothing).
    TFindUserChoices FUserChoices = TFindDialogLogic::ChoicesFromStoredText(QString());
    TFRMode FMode = frmFind;
};
