/*
 * Sets up the application's options: the catalogue is declared and loaded first, then each
 * restriction is declared and switched on if one of its sources asks for it. A source is a small
 * check on the command line, the marker file or one registry value, run only when the restriction
 * loop calls it. Restrictions are only ever set to "1" here, so a source that says no does not
 * undo another's yes.
 */
#include "OptionHandler.h"

#include "foundation/cmdline/KVCLManager.h"
#include "foundation/strings/RegistryRead.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>

#include <functional>
#include <vector>

namespace {

const QString kSpecial = QStringLiteral("Software\\Korvane\\Special");
const QString kAppSpecial = QStringLiteral("Software\\Korvane\\Tavrimoor\\Special");
const QString kHalvorSpecial = QStringLiteral("Software\\Korvane\\Halvor\\Special");
const QString kHalvor32Special = QStringLiteral("Software\\Korvane\\Halvor32\\Special");
const QString kPolicies = QStringLiteral("Software\\Policies\\KorvaneSoftware\\Halvor");

using Source = std::function<bool()>;

// Builds the check without reading anything yet; the registry is read when the check is called. In
// the table below neither default, empty or "1", equals the wanted text, so falling back to it
// does not turn a restriction on.
Source equals(TRegRoot root, const QString &key, const QString &name, const QString &wanted,
              const QString &defaultValue = QString())
{
    return [=] { return ReadRegStringValue(root, key, name, defaultValue) == wanted; };
}

// Any text counts as a yes, even "0": only an empty result leaves the restriction off.
Source nonEmpty(TRegRoot root, const QString &key, const QString &name)
{
    return [=] { return !ReadRegStringValue(root, key, name, QString()).isEmpty(); };
}

} // namespace

TOptionHandler::TOptionHandler(const QString &AppRegKey, const QString &AppOptionsRegSection)
    : TBaseOptionHandler(AppRegKey, AppOptionsRegSection)
{}

TOptionHandler::~TOptionHandler() = default;

QString TOptionHandler::ProgramFolder() const
{
    if (!m_programFolder.isEmpty())
        return m_programFolder;
    // Empty when there is no application object; the marker file check then answers no.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

QString TOptionHandler::EditorFontDefault()
{
    // The font database needs a QGuiApplication. The cast gives null for a plain QCoreApplication
    // or none at all, and the short-circuit then keeps the database from being asked.
    const bool consolas = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
                          QFontDatabase::families().contains(QStringLiteral("Consolas"));
    return consolas ? QStringLiteral("\"Consolas\",10,[],clWindowText,0")
                    : QStringLiteral("\"Courier New\",10,[],clWindowText,0");
}

void TOptionHandler::SetupOptions()
{
#include "OptionCatalogue.inc"
    // The load must follow the catalogue, as it works on declared options, and come before the
    // restrictions, so that it cannot overwrite what they force.
    LoadFromRegistry();
    ApplyRestrictions();
}

void TOptionHandler::ApplyRestrictions()
{
    const TKVCLManager *commandLine = m_commandLine ? m_commandLine : CLManager();
    // The checks keep the bare pointer, which is enough because they live in a local table and do
    // not outlast this call.
    const auto hasSwitch = [commandLine](const QString &name) -> Source {
        return [commandLine, name] { return commandLine->CLParamExists(name); };
    };
    const QString folder = ProgramFolder();
    const Source markerFile = [folder] {
        // An empty folder must be ruled out first: QDir would take it as the current directory,
        // and a "readonly.lic" lying there would count.
        return !folder.isEmpty() &&
               QFileInfo::exists(QDir(folder).filePath(QStringLiteral("readonly.lic")));
    };
    const auto hklm = HKEY_LOCAL_MACHINE;
    const auto hkcu = HKEY_CURRENT_USER;
    const QString one = QStringLiteral("1");

    struct Restriction
    {
        QString name;
        // Passed to AddOption twice, as ShouldBeLoaded and as ShouldBeStored.
        bool stored;
        std::vector<Source> sources;
    };
    // Rows are handled from top to bottom, and "Limit" relies on "NoPasswordSaving" standing above
    // it. The AllowEditing sources work in reverse: "0" there turns ReadOnly on.
    const std::vector<Restriction> restrictions = {
        {QStringLiteral("ReadOnly"),
         false,
         {hasSwitch(QStringLiteral("ro")), markerFile,
          equals(hkcu, kAppSpecial, QStringLiteral("AllowEditing"), QStringLiteral("0"), one),
          equals(hklm, kAppSpecial, QStringLiteral("AllowEditing"), QStringLiteral("0"), one),
          equals(hkcu, kSpecial, QStringLiteral("AllowEditing"), QStringLiteral("0"), one),
          equals(hklm, kSpecial, QStringLiteral("AllowEditing"), QStringLiteral("0"), one),
          equals(hkcu, kPolicies, QStringLiteral("ReadOnly"), one)}},
        {QStringLiteral("NoPasswordSaving"),
         false,
         {hasSwitch(QStringLiteral("npws")),
          nonEmpty(hklm, kSpecial, QStringLiteral("NoPasswordSaving")),
          nonEmpty(hkcu, kSpecial, QStringLiteral("NoPasswordSaving"))}},
        {QStringLiteral("NoPasswordChanging"),
         false,
         {hasSwitch(QStringLiteral("npwc")),
          nonEmpty(hklm, kSpecial, QStringLiteral("NoPasswordChanging")),
          nonEmpty(hkcu, kSpecial, QStringLiteral("NoPasswordChanging"))}},
        {QStringLiteral("NoOptions"),
         false,
         {hasSwitch(QStringLiteral("no")),
          equals(hklm, kHalvor32Special, QStringLiteral("NoOptions"), one),
          equals(hkcu, kHalvor32Special, QStringLiteral("NoOptions"), one),
          equals(hklm, kSpecial, QStringLiteral("NoOptions"), one),
          equals(hkcu, kSpecial, QStringLiteral("NoOptions"), one)}},
        {QStringLiteral("Limit"),
         false,
         {hasSwitch(QStringLiteral("limit")),
          equals(hklm, kHalvor32Special, QStringLiteral("Limit"), one),
          equals(hkcu, kHalvor32Special, QStringLiteral("Limit"), one),
          equals(hklm, kSpecial, QStringLiteral("Limit"), one),
          equals(hkcu, kSpecial, QStringLiteral("Limit"), one)}},
        {QStringLiteral("NoBuilder"),
         false,
         {hasSwitch(QStringLiteral("nb")),
          equals(hklm, kHalvorSpecial, QStringLiteral("NoBuilder"), one),
          equals(hkcu, kHalvorSpecial, QStringLiteral("NoBuilder"), one),
          equals(hkcu, kPolicies, QStringLiteral("NoBuilder"), one)}},
        {QStringLiteral("HideWebUpdateMenuItem"),
         false,
         {hasSwitch(QStringLiteral("hwumi")),
          equals(hklm, kSpecial, QStringLiteral("HideWebUpdateMenuItem"), one),
          equals(hkcu, kSpecial, QStringLiteral("HideWebUpdateMenuItem"), one)}},
        {QStringLiteral("NoURLLaunching"),
         true,
         {equals(hklm, kSpecial, QStringLiteral("NoURLLaunching"), one),
          equals(hkcu, kSpecial, QStringLiteral("NoURLLaunching"), one)}},
    };

    for (const Restriction &restriction : restrictions) {
        // The option has to be declared before the SetOption below, which ignores unlisted names.
        AddOption(restriction.name, QStringLiteral("0"), QString(), restriction.stored,
                  restriction.stored);
        bool yes = false;
        try {
            // The first yes ends the search. With the switch "ro" given, neither the marker file
            // nor the five registry values of ReadOnly are looked at.
            for (const Source &source : restriction.sources)
                if ((yes = source()))
                    break;
        } catch (const std::exception &) {
            // A source that cannot be read says no; those read before it still count.
        }
        if (!yes)
            continue;
        SetOption(restriction.name, QStringLiteral("1"), true);
        // Limit brings NoPasswordSaving with it, even when that restriction's own sources said no:
        // the switch "limit" alone sets both to "1". NoPasswordSaving is already declared by then,
        // thanks to the row order.
        if (restriction.name == QLatin1String("Limit"))
            SetOption(QStringLiteral("NoPasswordSaving"), QStringLiteral("1"), true);
    }
}

TOptionHandler *GetOptionHandler()
{
    // Built once, on the first call, even if several threads call together, and destroyed at
    // program exit. Callers share this one object and must not delete it.
    static TOptionHandler handler(QStringLiteral("\\Software\\Korvane\\Tavrimoor"),
                                  QStringLiteral("Options"));
    return &handler;
}
