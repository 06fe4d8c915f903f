/*
 * Reads and writes per-user settings as registry text, and saves and restores window placements.
 * The typed readers and writers convert values and go through readText and writeText, which get
 * the key path from sectionKey and open a TRegistry of their own for the call. Each typed read
 * then records its result through noteTaken, in the text form the matching writer produces.
 * Placements take another route, through the in-process cache and the locked registry functions.
 * RegKey must be set before settings are used without a HardKey, since sectionKey raises when both
 * are empty.
 */
#include "KorvaneAppManager.h"

#include "foundation/platformutils/JumpList.h"
#include "foundation/settings/FormPlacementCache.h"
#include "foundation/settings/FormPosition.h"
#include "foundation/settings/RegistryLock.h"
#include "foundation/strings/IntegerText.h"
#include "foundation/strings/KeyState.h"
#include "platform/Exception.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryHive.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

const QString kSectionOrNameNotSet = QStringLiteral("Registry section or name not set.");

// Adds the leading backslash only when it is missing, so "Software\X" and "\Software\X" give the
// same path.
QString absoluteKey(const QString &key)
{
    return key.startsWith(u'\\') ? key : u'\\' + key;
}

} // namespace

TKorvaneAppManager::TKorvaneAppManager() : FJumpList(std::make_unique<TJumpList>()) {}

// Defined here, where TJumpList is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TKorvaneAppManager::~TKorvaneAppManager() = default;

QString TKorvaneAppManager::AppDisplayName() const
{
    return FAppDisplayName.isEmpty() ? FAppName : FAppDisplayName;
}

void TKorvaneAppManager::SetIniFilename(const QString &value)
{
    if (value != FIniFilename)
        FIniFilename = value;
}

void TKorvaneAppManager::SetRegKey(const QString &value)
{
    if (value != FRegKey)
        FRegKey = value;
}

// With RegKey "\Software\Korvane\Tavrimoor" and Section "Options" the result is
// "\Software\Korvane\Tavrimoor\Options". A HardKey takes the place of the first part, not of the
// section.
QString TKorvaneAppManager::sectionKey(const QString &Section, const QString &HardKey) const
{
    const QString base = HardKey.isEmpty() ? FRegKey : HardKey;
    if (base.isEmpty())
        throw Exception(QStringLiteral("Registry path not set."));
    return absoluteKey(base) + u'\\' + Section;
}

// Returns false when the section cannot be opened or ReadText finds no usable text, and the typed
// readers then take their default.
bool TKorvaneAppManager::readText(const QString &Section, const QString &Name,
                                  const QString &HardKey, QString &text) const
{
    if (Section.isEmpty() || Name.isEmpty())
        throw Exception(kSectionOrNameNotSet);
    const QString key = sectionKey(Section, HardKey);
    TRegistry reg(HKEY_CURRENT_USER);
    // Opens the base key with creation allowed, so even a read can create it; the section itself
    // is opened read-only and is not created. The result is ignored because the next open decides.
    // The base cannot be empty here, as sectionKey has already raised in that case.
    reg.OpenKey(absoluteKey(HardKey.isEmpty() ? FRegKey : HardKey), true);
    return reg.OpenKeyReadOnly(key) && reg.ReadText(Name, text);
}

// Empty names and an unset path still raise, because those checks come before the registry is
// opened. Of the failures while storing, only ERegistryException is swallowed.
void TKorvaneAppManager::writeText(const QString &Section, const QString &Name,
                                   const QString &HardKey, const QString &text)
{
    if (Section.isEmpty() || Name.isEmpty())
        throw Exception(kSectionOrNameNotSet);
    const QString key = sectionKey(Section, HardKey);
    TRegistry reg(HKEY_CURRENT_USER);
    // A setting that cannot be stored never stops the program: the registry warnings say why
    // (each reason once), and the stored value stays as it was.
    if (!reg.OpenKey(key, true)) {
        AddRegistryWarning(QStringLiteral("The settings key \"%1\" could not be opened for "
                                          "writing; its settings were not stored.")
                               .arg(key));
        return;
    }
    try {
        reg.WriteString(Name, text);
    } catch (const ERegistryException &) {
        // Already among the registry warnings.
    }
}

// Uses the same path as readText and writeText, so that the note and a later write refer to the
// same value.
void TKorvaneAppManager::noteTaken(const QString &Section, const QString &Name,
                                   const QString &HardKey, const QString &text) const
{
    TRegistry().NoteTakenText(sectionKey(Section, HardKey), Name, text);
}

int TKorvaneAppManager::ReadInteger(const QString &Section, const QString &Name, int Default,
                                    const QString &HardKey) const
{
    QString text;
    const int value = readText(Section, Name, HardKey, text) ? StrToIntDef(text, Default) : Default;
    // Notes the converted number and not the stored text, because WriteInteger would write it back
    // in just this form. Text that is no integer gives Default, and Default is what gets noted.
    noteTaken(Section, Name, HardKey, QString::number(value));
    return value;
}

bool TKorvaneAppManager::ReadBool(const QString &Section, const QString &Name, bool Default,
                                  const QString &HardKey) const
{
    QString text;
    // The default goes through the conversion as 1 or 0, and any non-zero number reads as true: a
    // stored "5" gives true and is noted as "1".
    const bool value = (readText(Section, Name, HardKey, text) ? StrToIntDef(text, Default ? 1 : 0)
                                                               : (Default ? 1 : 0)) != 0;
    noteTaken(Section, Name, HardKey, value ? QStringLiteral("1") : QStringLiteral("0"));
    return value;
}

QString TKorvaneAppManager::ReadString(const QString &Section, const QString &Name,
                                       const QString &Default, const QString &HardKey) const
{
    QString text;
    if (!readText(Section, Name, HardKey, text))
        text = Default;
    noteTaken(Section, Name, HardKey, text);
    return text;
}

void TKorvaneAppManager::WriteInteger(const QString &Section, const QString &Name, int Value,
                                      const QString &HardKey)
{
    writeText(Section, Name, HardKey, QString::number(Value));
}

void TKorvaneAppManager::WriteBool(const QString &Section, const QString &Name, bool Value,
                                   const QString &HardKey)
{
    writeText(Section, Name, HardKey, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TKorvaneAppManager::WriteString(const QString &Section, const QString &Name,
                                     const QString &Value, const QString &HardKey)
{
    writeText(Section, Name, HardKey, Value);
}

void TKorvaneAppManager::EraseSection(const QString &Section, const QString &HardKey)
{
    // Without this check the path would name no section, only the base key followed by a
    // backslash.
    if (Section.isEmpty())
        throw Exception(kSectionOrNameNotSet);
    TRegistry reg(HKEY_CURRENT_USER);
    reg.DeleteKey(sectionKey(Section, HardKey));
}

void TKorvaneAppManager::DeleteValue(const QString &Section, const QString &Name,
                                     const QString &HardKey)
{
    if (Section.isEmpty() || Name.isEmpty())
        throw Exception(kSectionOrNameNotSet);
    TRegistry reg(HKEY_CURRENT_USER);
    // Opened without creation, so that deleting from a missing section does not leave an empty key
    // behind.
    if (reg.OpenKey(sectionKey(Section, HardKey), false))
        reg.DeleteValue(Name);
}

void TKorvaneAppManager::ReadSection(const QString &Section, QStringList &Strings,
                                     const QString &HardKey) const
{
    if (Section.isEmpty())
        throw Exception(kSectionOrNameNotSet);
    // Cleared before the key is opened, so a missing section gives an empty list and not the
    // caller's old lines.
    Strings.clear();
    TRegistry reg(HKEY_CURRENT_USER);
    if (reg.OpenKeyReadOnly(sectionKey(Section, HardKey)))
        Strings = reg.GetValueNames();
}

void TKorvaneAppManager::ReadSectionValues(const QString &Section, QStringList &Strings,
                                           const QString &HardKey) const
{
    if (Section.isEmpty())
        throw Exception(kSectionOrNameNotSet);
    Strings.clear();
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(sectionKey(Section, HardKey)))
        return;
    // Values of another type are left out, each named among the registry warnings.
    for (const auto &[name, text] : reg.ReadTextValues())
        Strings << name + u'=' + text;
}

void TKorvaneAppManager::GetKeyNames(const QString &Section, QStringList &Strings,
                                     const QString &HardKey) const
{
    if (Section.isEmpty())
        throw Exception(QStringLiteral("Registry section not set."));
    Strings.clear();
    TRegistry reg(HKEY_CURRENT_USER);
    if (reg.OpenKeyReadOnly(sectionKey(Section, HardKey)))
        Strings = reg.GetKeyNames();
}

// Returns RegKey as it was set, without adding the leading backslash that the registry calls in
// this class use.
QString TKorvaneAppManager::GetRegPath(const QString &ASection) const
{
    if (FRegKey.isEmpty())
        throw Exception(QStringLiteral("Registry path not set."));
    return ASection.isEmpty() ? FRegKey : FRegKey + u'\\' + ASection;
}

// An unset path answers false here instead of raising, and an empty KeyName asks about the base
// key itself.
bool TKorvaneAppManager::KeyExists(const QString &KeyName, const QString &HardKey) const
{
    const QString base = HardKey.isEmpty() ? FRegKey : HardKey;
    if (base.isEmpty())
        return false;
    TRegistry reg(HKEY_CURRENT_USER);
    return reg.KeyExists(KeyName.isEmpty() ? absoluteKey(base)
                                           : absoluteKey(base) + u'\\' + KeyName);
}

bool TKorvaneAppManager::CreateKey(const QString &KeyName)
{
    if (KeyName.isEmpty())
        throw Exception(QStringLiteral("Registry key not set."));
    if (FRegKey.isEmpty())
        return false;
    TRegistry reg(HKEY_CURRENT_USER);
    return reg.CreateKey(absoluteKey(FRegKey) + u'\\' + KeyName);
}

// The empty-name check comes first, so this call cannot be aimed at the program key itself; an
// unset RegKey makes it do nothing.
void TKorvaneAppManager::DeleteKey(const QString &KeyName)
{
    if (KeyName.isEmpty())
        throw Exception(QStringLiteral("Registry key not set."));
    if (FRegKey.isEmpty())
        return;
    TRegistry reg(HKEY_CURRENT_USER);
    reg.DeleteKey(absoluteKey(FRegKey) + u'\\' + KeyName);
}

// The value name is AltVal, else the object name, else the class name. Windows of one class
// without object names therefore share one placement. AltKey is used exactly as given.
void TKorvaneAppManager::placementNames(QWidget *Form, const QString &AltKey, const QString &AltVal,
                                        QString &key, QString &value) const
{
    key = AltKey.isEmpty() ? absoluteKey(FRegKey) + QStringLiteral("\\Placements") : AltKey;
    value = AltVal;
    if (value.isEmpty())
        value = Form->objectName().isEmpty() ? QString::fromLatin1(Form->metaObject()->className())
                                             : Form->objectName();
}

QString TKorvaneAppManager::placementText(QWidget *Form)
{
    // For a maximized window this is the size it returns to, not the full-screen one. Qt gives no
    // valid rectangle in some states, such as before the first show, and the current geometry then
    // stands in.
    QRect normal = Form->normalGeometry();
    if (!normal.isValid())
        normal = Form->geometry();
    const int ppi =
        Form->screen() ? qRound(Form->screen()->logicalDotsPerInch()) : Form->logicalDpiY();
    return FormatFormPlacement(normal, Form->isMaximized(), ppi);
}

void TKorvaneAppManager::LoadFormStateEx(QWidget *Form, TFormStateOptions Options,
                                         const QString &AltKey, const QString &AltVal)
{
    // Holding Shift or Ctrl while a window opens is the way out of a placement that went wrong.
    if (!Form || IsShiftDownAsync() || IsCtrlDownAsync())
        return;
    try {
        QString key, value, text;
        placementNames(Form, AltKey, AltVal, key, value);
        // The cache comes first: it holds what this process saved last, even when
        // StoresWindowLayout kept it out of the registry or the locked write was skipped.
        if (!FindCachedFormPlacement(value, text))
            text = ReadLockedRegString(key, value);
        if (const std::optional<TStoredPlacement> stored = ParseFormPlacement(text))
            applyPlacement(Form, *stored, Options);
        // The placement the window opens with is what this copy took: the window left as it
        // is never replaces one another copy stores meanwhile.
        TRegistry().NoteTakenText(key, value, placementText(Form));
    } catch (...) {
        // A placement that cannot be restored leaves the window as designed.
    }
}

// Applies the bounds first and maximizes last, so that the restored bounds are what the window
// returns to when it leaves the maximized state.
void TKorvaneAppManager::applyPlacement(QWidget *Form, const TStoredPlacement &stored,
                                        TFormStateOptions Options)
{
    // Equal minimum and maximum sizes mean a fixed window: one locked at 400 x 300 keeps that size
    // whatever was stored.
    const bool sizeable = Form->minimumSize() != Form->maximumSize() &&
                          !Form->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
    QList<QRect> monitors;
    for (QScreen *screen : QGuiApplication::screens())
        monitors << screen->geometry();
    const QRect r = PlaceRestoredBounds(
        Form->geometry(), stored, Options, sizeable,
        [](int w, int h) { return GetCenteredPositionOnMonitor(w, h, nullptr); }, monitors);
    Form->setGeometry(r);
    // Moving onto a monitor of another pixel density may rescale the window once.
    if (Form->width() != r.width())
        Form->setGeometry(r);
    // A stored "False" does not undo a maximized state the window already has.
    if (Options.testFlag(fsoMaximized) && stored.maximized)
        Form->setWindowState(Form->windowState() | Qt::WindowMaximized);
}

void TKorvaneAppManager::SaveFormStateEx(QWidget *Form, const QString &AltKey,
                                         const QString &AltVal)
{
    if (!Form)
        return;
    try {
        QString key, value;
        placementNames(Form, AltKey, AltVal, key, value);
        const QString text = placementText(Form);
        // Cached before the registry write, so the placement is still found in this process if
        // that write is skipped or fails.
        CacheFormPlacement(value, text);
        if (FStoresWindowLayout)
            WriteLockedRegString(key, value, text);
    } catch (...) {
        // Losing a placement is not worth an error message.
    }
}
