#pragma once

#include "resultgrid/formatdlg/FormatEntryTypes.h"
#include "resultgrid/formatdlg/FormatHistory.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class THelpPopupForm;

// "DateTime Formats": a date format, a time format or both for the selected result columns,
// with a history of the last eight of each kept in one registry value (read when the dialog
// is set up, updated on OK and written back when the dialog goes, after OK or Cancel).
class TDateFormatForm : public QDialog
{
public:
    explicit TDateFormatForm(QWidget *PopupParent = nullptr);
    ~TDateFormatForm() override;

    bool GetUseInFuture() const;
    void SetUseInFuture(bool Value);
    // The box's text without blanks around it.
    QString GetDateFormat() const;
    void SetDateFormat(const QString &Value);
    QString GetTimeFormat() const;
    void SetTimeFormat(const QString &Value);
    // Both formats joined by a blank; a "None" part is left out.
    QString GetTimestampFormat() const;

    // Sets the dialog up for the type and shows it modally; true when closed with OK. The
    // history is read from and written to the value RegName of the key RegPath when both are
    // set.
    bool Execute(TFormatEntryType FormatType, TFormatEntryOptions Options, const QString &RegPath,
                 const QString &RegName);
    void Setup(TFormatEntryType FormatType, TFormatEntryOptions Options, const QString &RegPath,
               const QString &RegName);

    // Copies the format of the list's current line into its box.
    void CommonFormatsPick(QTreeWidget *List);
    // Gives the box the focus and shows or hides its help balloon below it.
    void HelpButtonClick(bool IsDate);
    // The history in the drop-downs, as stored.
    const TFormatHistory &History() const { return FHistory; }
    THelpPopupForm *HelpPopup() const { return FHelpPopup; }

    QGroupBox *DateGroupBox;
    QComboBox *DateFormatCB;
    QToolButton *DateFormatHelpButton;
    QLabel *SampleDateLabel;
    QLabel *CommonDateFormatsLabel;
    QTreeWidget *CommonDateFormats;
    QGroupBox *TimeGroupBox;
    QComboBox *TimeFormatCB;
    QToolButton *TimeFormatHelpButton;
    QLabel *SampleTimeLabel;
    QLabel *CommonTimeFormatsLabel;
    QTreeWidget *CommonTimeFormats;
    QWidget *UseForFuturetPanel;
    QCheckBox *PersistentCheckbox;
    QPushButton *OKButton;
    QPushButton *CancelButton;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QGroupBox *BuildGroup(bool IsDate);
    void FillCommonList(QTreeWidget *List, const QStringList &Lines);
    void RefreshSample(bool IsDate);
    void LoadHistory();
    void UpdateHistory();
    void ShowHistory();

    TFormatEntryType FMode = fetTimestamp;
    TFormatEntryOptions FOptions;
    QString FRegPath;
    QString FRegName;
    TFormatHistory FHistory;
    // The formats this dialog's user picked, newest first: what it adds to the stored history.
    TFormatHistory FPicked;
    THelpPopupForm *FHelpPopup = nullptr; // a child of the dialog
};
