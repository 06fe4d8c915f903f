#pragma once

#include "LangOptions.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Language Copy/Paste Options": the profile list, the chosen profile's delimiter, escaping
// and continuation (editable for the custom profiles only) and the sample SQL as a literal.
class TLangCopyForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLangCopyForm(QWidget *parent = nullptr);

    using TFindLang = std::function<const TLangOptions *(const QString &Name)>;
    // The profile names, the current one selected and shown.
    void Fill(const QStringList &Names, const QString &Current, TFindLang FindLang);

    QString SelectedLangName() const;
    QString StringDelimiter() const;
    QString LineContinuation() const;
    // The escaping list's index, -1 when nothing is selected.
    int EscapingIndex() const;

    // Recomputes the sample from the controls.
    void FormatSQL();

    QStringList sSampSQL;
    QGroupBox *FormatOptionsGroupBox;
    QComboBox *LangListComboBox;
    QLineEdit *eStringDelimiter;
    QComboBox *EscapingComboBox;
    QLineEdit *eLineContinuation;
    QPlainTextEdit *mSample;
    QPushButton *OkButton;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LangListComboBoxSelect();
    void FormatChange();

    TFindLang FFindLang;
    bool ignoreChanges = false;
};
