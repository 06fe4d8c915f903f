#pragma once

#include <QDialog>

class QCheckBox;
class QPrinter;
class QGroupBox;
class QLineEdit;
class QMenu;
class QTabWidget;
class TKorvanePageOptions;

// "Printed Page Options": margins, header and footer texts, the SQL and grid print flags.
// Copies the options in on creation; CopyOut writes them back (the caller does it on OK).
class TPageOptionsForm : public QDialog
{
    Q_OBJECT
public:
    TPageOptionsForm(const TKorvanePageOptions &Options, QWidget *Parent = nullptr);

    void CopyOut(TKorvanePageOptions &Options) const;
    // Inserts a tag menu caption (without "&") into the edit that opened the menu, or clears it.
    void InsertTag(QLineEdit *Edit, const QString &Caption);
    // The tag menu offered on the header and footer edits.
    QMenu *TagPopupMenu() const { return FTagMenu; }

    bool SaveRequested = false;

    QTabWidget *PageControl1;
    QGroupBox *MarginGroupBox;
    QLineEdit *LeftEdit, *RightEdit, *TopEdit, *BottomEdit;
    QLineEdit *HeaderLeftEdit, *HeaderCenterEdit, *HeaderRightEdit;
    QLineEdit *FooterLeftEdit, *FooterCenterEdit, *FooterRightEdit;
    QCheckBox *PrintPlainText, *PrintLineNumbersCheckbox;
    QLineEdit *SpreadsheetTitleEdit;
    QCheckBox *ShowTitle, *HeaderLine, *RecordLines, *ColumnLines, *LastColumnLine;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void PrinterSettingsClick();
    QLineEdit *FMenuEdit = nullptr;
    QMenu *FTagMenu;
    bool FUseInches;
    QPrinter &FPrinter;
};

// The keys a margin edit accepts: digits, point, comma, the inch mark, "c" and "m".
bool MarginKeyAllowed(const QString &Typed);
