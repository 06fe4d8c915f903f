#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// "About": the logo, the product name, version, build, release date, the web site and
// support links and the copyright.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    // "Version: 5.2  Build: 12 64bit".
    static QString VersionText(const QString &MajorMinor, const QString &Build);

    QLabel *Image1;
    QLabel *VersionLabel;
    QLabel *ReleaseDateLabel;
    QLabel *WebSiteURLLabel;
    QLabel *SupportEmailURLLabel;
    QLabel *CopyrightLabel;
    QPushButton *Button1;

public slots:
    // Esc presses Close, which ends the box with OK.
    void reject() override { accept(); }

protected:
    void showEvent(QShowEvent *event) override;
};
