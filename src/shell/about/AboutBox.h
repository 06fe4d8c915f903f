#pragma once

#include <QDialog>

class QLabel;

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

protected:
    void showEvent(QShowEvent *event) override;
};
