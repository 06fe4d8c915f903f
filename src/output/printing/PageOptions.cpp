/*
 * Holds the page print settings as text and moves them between the registry, the options dialog
 * and the printer. Construction fills in default margins and then loads, so a value missing from
 * the registry keeps its default. Loading first moves values stored under old names to the current
 * ones, then reads the current names, sets the printer's orientation and refreshes the shared
 * printer metrics. StoredValues is the one list of what is persisted, used both when saving and
 * when noting what was loaded.
 */
#include "PageOptions.h"

#include "MarginText.h"
#include "PageOptionsForm.h"
#include "PrinterInfo.h"

#include "foundation/dialogs/DialogProvider.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryBatch.h"

#include <QPageLayout>
#include <QPrinter>

namespace {

// Reads a value, keeping the current one when it is missing.
void ReadInto(const TRegistry &reg, const QString &name, QString &field)
{
    // Reading into a local first leaves the field untouched when the read fails, which is what
    // preserves the defaults.
    QString text;
    if (reg.ReadText(name, text)) // a value of another type is named among the warnings
        field = text;
}

} // namespace

TKorvanePageOptions::TKorvanePageOptions(const QString &RegistryBasePath, bool AUseInches,
                                         QPrinter &Printer)
    : UseInches(AUseInches), FRegistryBasePath(RegistryBasePath), FPrinter(Printer)
{
    // Must precede the load, which overwrites just the margins it finds.
    FLeftMargin = FRightMargin = FTopMargin = FBottomMargin = DefaultMarginText(UseInches);
    LoadPageSettingsFromRegistry();
}

// Adds the outer backslashes only where they are missing: "Software\App" and "\Software\App\" both
// give "\Software\App\" followed by the section.
QString RegistrySectionPath(const QString &BasePath, const QString &Section)
{
    QString base = BasePath;
    if (!base.startsWith(u'\\'))
        base.prepend(u'\\');
    if (!base.endsWith(u'\\'))
        base += u'\\';
    return base + Section;
}

QString TKorvanePageOptions::SectionPath() const
{
    return RegistrySectionPath(FRegistryBasePath, FRegistrySection);
}

// Works in two passes: the first looks for old names and, if needed, saves them under the new
// ones; the second reads the new names whether or not anything was moved.
void TKorvanePageOptions::LoadPageSettingsFromRegistry()
{
    if (FRegistryBasePath.isEmpty())
        return;
    bool migrate = false;
    {
        // The inner block ends this reader's life before the save below opens the same section for
        // writing.
        TRegistry reg;
        if (reg.OpenKeyReadOnly(SectionPath())) {
            // Probes with locals, so looking for the old layout changes no field. Only an empty or
            // missing LeftMargin beside a filled LeftEdit counts as old.
            QString left;
            ReadInto(reg, QStringLiteral("LeftMargin"), left);
            QString old;
            ReadInto(reg, QStringLiteral("LeftEdit"), old);
            if (left.isEmpty() && !old.isEmpty()) {
                // Older versions stored the values under their edit boxes' names.
                ReadInto(reg, QStringLiteral("LeftEdit"), FLeftMargin);
                ReadInto(reg, QStringLiteral("RightEdit"), FRightMargin);
                ReadInto(reg, QStringLiteral("TopEdit"), FTopMargin);
                ReadInto(reg, QStringLiteral("BottomEdit"), FBottomMargin);
                ReadInto(reg, QStringLiteral("HeaderLeftEdit"), FHeaderLeftText);
                ReadInto(reg, QStringLiteral("HeaderCenterEdit"), FHeaderCenterText);
                ReadInto(reg, QStringLiteral("HeaderRightEdit"), FHeaderRightText);
                ReadInto(reg, QStringLiteral("FooterLeftEdit"), FFooterLeftText);
                ReadInto(reg, QStringLiteral("FooterCenterEdit"), FFooterCenterText);
                ReadInto(reg, QStringLiteral("FooterRightEdit"), FFooterRightText);
                // Once saved, LeftMargin is no longer empty, so the next start skips this branch.
                migrate = true;
            }
        }
    }
    if (migrate)
        SavePageSettingsToRegistry();

    TRegistry reg;
    if (reg.OpenKeyReadOnly(SectionPath())) {
        // Margins are brought to the unit in use right after reading: a stored 25.4mm becomes 1"
        // when UseInches is set.
        for (auto [name, field] : {std::pair{"LeftMargin", &FLeftMargin},
                                   {"RightMargin", &FRightMargin},
                                   {"TopMargin", &FTopMargin},
                                   {"BottomMargin", &FBottomMargin}}) {
            ReadInto(reg, QLatin1String(name), *field);
            *field = NormalizeMarginText(*field, UseInches);
        }
        // These texts are taken as stored; the flags among them are not checked here, and a value
        // other than "1" counts as off.
        for (auto [name, field] : {std::pair{"HeaderLeftText", &FHeaderLeftText},
                                   {"HeaderCenterText", &FHeaderCenterText},
                                   {"HeaderRightText", &FHeaderRightText},
                                   {"FooterLeftText", &FFooterLeftText},
                                   {"FooterCenterText", &FFooterCenterText},
                                   {"FooterRightText", &FFooterRightText},
                                   {"PrintPlainSQL", &FPlainPrinting},
                                   {"LineNumbers", &FLineNumbers},
                                   {"ShowTitle", &FShowTitle},
                                   {"HeaderLine", &FHeaderLine},
                                   {"RecordLines", &FRecordLines},
                                   {"ColumnLines", &FColumnLines},
                                   {"LastColumnLine", &FLastColumnLine}})
            ReadInto(reg, QLatin1String(name), *field);
        // A missing value means portrait and any text but "0" means landscape. If the section
        // cannot be opened, the printer keeps the orientation it had.
        QString orientation = QStringLiteral("0");
        ReadInto(reg, QStringLiteral("Orientation"), orientation);
        FPrinter.setPageOrientation(orientation == u"0" ? QPageLayout::Portrait
                                                        : QPageLayout::Landscape);
    }
    // Has to follow the orientation change, since turning the sheet swaps the page width and
    // height that the metrics are built from.
    GetPrinterInfo().Setup(FPrinter);
    // What this copy took for each value (its default for a missing one, a margin in its own
    // unit): a later save of just that leaves what another running copy stored meanwhile.
    const TRegistry taken;
    for (const auto &[name, value] : StoredValues())
        taken.NoteTakenText(SectionPath(), QLatin1String(name), value);
}

// A new persistent setting must be added here and to the reading loops under the same name.
// FTitleText and FCurrentPageIndex are left out, so they last only as long as this object.
QList<std::pair<const char *, QString>> TKorvanePageOptions::StoredValues() const
{
    // Asked of the printer at each call, so a change made in the printer's own dialog is stored
    // too.
    const bool landscape = FPrinter.pageLayout().orientation() == QPageLayout::Landscape;
    return {{"LeftMargin", FLeftMargin},
            {"RightMargin", FRightMargin},
            {"TopMargin", FTopMargin},
            {"BottomMargin", FBottomMargin},
            {"HeaderLeftText", FHeaderLeftText},
            {"HeaderCenterText", FHeaderCenterText},
            {"HeaderRightText", FHeaderRightText},
            {"FooterLeftText", FFooterLeftText},
            {"FooterCenterText", FFooterCenterText},
            {"FooterRightText", FFooterRightText},
            {"Orientation", landscape ? QStringLiteral("1") : QStringLiteral("0")},
            {"PrintPlainSQL", FPlainPrinting},
            {"LineNumbers", FLineNumbers},
            {"ShowTitle", FShowTitle},
            {"HeaderLine", FHeaderLine},
            {"RecordLines", FRecordLines},
            {"ColumnLines", FColumnLines},
            {"LastColumnLine", FLastColumnLine}};
}

void TKorvanePageOptions::SavePageSettingsToRegistry()
{
    if (FRegistryBasePath.isEmpty())
        return;
    // One rewrite of the settings file for the whole group.
    TRegistryBatch batch;
    // Declared after the batch and thus destroyed before it, so the key is released while the
    // batch is still open.
    TRegistry reg;
    if (!reg.OpenKey(SectionPath(), true))
        return;
    // The try sits inside the loop so that one failed value does not stop those after it.
    for (const auto &[name, value] : StoredValues())
        try {
            reg.WriteString(QLatin1String(name), value);
        } catch (const ERegistryException &) {
            // The registry warnings say why; the others are still stored.
        }
}

bool TKorvanePageOptions::ShowPageOptionsModal(QWidget *Parent)
{
    TPageOptionsForm form(*this, Parent);
    if (ExecDialog(form) != QDialog::Accepted)
        return false;
    // The fields are copied before the save, which stores what this object holds and not what the
    // form shows. On Cancel none of this runs.
    form.CopyOut(*this);
    GetPrinterInfo().Setup(FPrinter);
    if (form.SaveRequested)
        SavePageSettingsToRegistry();
    return true;
}

// The text is converted at each call, so a margin edited in the dialog counts at the next layout
// without a cached number to refresh.
double TKorvanePageOptions::LeftMarginInches() const
{
    return MarginTextToInches(FLeftMargin);
}
double TKorvanePageOptions::RightMarginInches() const
{
    return MarginTextToInches(FRightMargin);
}
double TKorvanePageOptions::TopMarginInches() const
{
    return MarginTextToInches(FTopMargin);
}
double TKorvanePageOptions::BottomMarginInches() const
{
    return MarginTextToInches(FBottomMargin);
}

TKorvanePageOptions &GetPageOptions()
{
    // Created on the first call, which also loads the registry, so the application manager must be
    // ready by then. The object is never deleted, and references to it stay valid through program
    // exit.
    static TKorvanePageOptions *options =
        new TKorvanePageOptions(GetAppManager().RegKey(), LocaleUsesInches(), GetPrinter());
    return *options;
}
