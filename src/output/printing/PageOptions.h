#pragma once

#include <QString>

class QPrinter;
class QWidget;

// Margins, header and footer texts and the print flags, all held as text and kept in the
// registry section "PagePrintSettings" of the program key. A flag is on only when it is "1".
// The orientation is not a field: it lives in the printer and is stored beside the rest.
class TKorvanePageOptions
{
public:
    // Loads from the registry at once; an empty base path reads and writes nothing. The
    // printer receives the stored orientation and gives it back on save.
    TKorvanePageOptions(const QString &RegistryBasePath, bool UseInches, QPrinter &Printer);

    bool UseInches;
    int FCurrentPageIndex = 0;
    QString FLeftMargin, FRightMargin, FTopMargin, FBottomMargin;
    QString FHeaderLeftText, FHeaderCenterText, FHeaderRightText;
    QString FFooterLeftText = QStringLiteral("{datetime}");
    QString FFooterCenterText;
    QString FFooterRightText = QStringLiteral("Page {page} of {totalpages}");
    QString FPlainPrinting = QStringLiteral("0");
    QString FLineNumbers = QStringLiteral("0");
    QString FTitleText;
    QString FShowTitle = QStringLiteral("1");
    QString FHeaderLine = QStringLiteral("1");
    QString FRecordLines = QStringLiteral("1");
    QString FColumnLines = QStringLiteral("1");
    QString FLastColumnLine = QStringLiteral("1");
    QString FRegistryBasePath;
    QString FRegistrySection = QStringLiteral("PagePrintSettings");

    void LoadPageSettingsFromRegistry();
    void SavePageSettingsToRegistry();
    // The "Printed Page Options" dialog; true on OK or "Save as Defaults".
    bool ShowPageOptionsModal(QWidget *Parent = nullptr);

    double LeftMarginInches() const;
    double RightMarginInches() const;
    double TopMarginInches() const;
    double BottomMarginInches() const;

    QPrinter &Printer() const { return FPrinter; }

private:
    QString SectionPath() const;
    // Each stored value's name and the text this object holds for it.
    QList<std::pair<const char *, QString>> StoredValues() const;
    QPrinter &FPrinter;
};

// The absolute registry path of a section below a program key.
QString RegistrySectionPath(const QString &BasePath, const QString &Section);

// The process-wide page options on the program key and the process-wide printer.
TKorvanePageOptions &GetPageOptions();
