#pragma once

#include <QDialog>

class QPlainTextEdit;
class TBaseOptionHandler;

// "SQLFormatter Options": the formatter's nine options bound by name, with a sample statement
// laid out again whenever a layout option changes.
class TSQLFormatterOptionsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSQLFormatterOptionsForm(QWidget *parent = nullptr);

    TBaseOptionHandler *OptionHandler = nullptr; // not owned
    // The login's driver protocol (empty with no login): the sample is laid out by its forms.
    QString Protocol;

    void SetInterfaceFromOptionList();
    void SetOptionListFromInterface();
    // Lays the sample out with the settings shown; the text stays when the formatter cannot.
    void UpdateFormatSample();
    void SQLFormatterWrapLengthExit();
    void done(int r) override;

    QPlainTextEdit *SQLFormatSampleMemo;

protected:
    // Fully on the screen it opens on, shrunk to it when the screen is smaller.
    void showEvent(QShowEvent *event) override;

private:
    bool FSaveDefaults = false;
};
