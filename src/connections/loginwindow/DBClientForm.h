#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// Asks for the client library file when the driver could not load one.
class TRivazADBClientForm : public QDialog
{
    Q_OBJECT

public:
    explicit TRivazADBClientForm(QWidget *parent = nullptr);

    // Lets the message label fit its present text again.
    void SetProtocol(const QString &AOurProtocolString, const QString &ASampleDrivers);
    // The file dialog; a chosen file this process cannot load is refused with a message
    // naming why, and the edit keeps its text.
    void DriverFileButtonClick();

    QLabel *TextLabel;
    QLineEdit *DriverFileEdit;

protected:
    void showEvent(QShowEvent *event) override;
};

// The connection manager's client-library prompt: true with the chosen file on OK.
bool PromptClientLibrary(QWidget *Parent, const QString &Message, const QString &Protocol,
                         const QString &Samples, QString &File);
