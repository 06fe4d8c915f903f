/*
 * Keeps named options as text and moves them to and from a section of the application's registry
 * key. AddOption fills the table, setters change the text and mark it modified, and typed getters
 * convert it anew on each call. LoadFromRegistry and SaveToRegistry walk the table under the write
 * lock and pass each value through ReadOptionValue or WriteOptionValue, which throw when the key,
 * section or value name is empty. Options must be added before a load, since only listed names are
 * read. An option with an encryption key is held as plain text in memory and encrypted when
 * written.
 */
#include "BaseOptionHandler.h"

#include "OptionColors.h"
#include "RegWriteLock.h"

#include "foundation/CommaText.h"
#include "foundation/crypto/Crypt.h"
#include "foundation/settings/WinDirs.h"
#include "foundation/strings/IntegerText.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryBatch.h"
#include "platform/registry/RegistryHive.h"

#include <QDir>
#include <QTemporaryFile>
#include <QUuid>

namespace {

// Cuts every character up to 0x20 from both ends, so control characters go as well as blanks.
// Unlike QString::trimmed, it keeps a no-break space. A text made up only of such characters
// becomes empty.
QString trimControls(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).unicode() <= 0x20)
        ++start;
    while (end > start && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(start, end - start);
}

[[noreturn]] void notInitialized()
{
    throw EOptionError(QStringLiteral("BaseOptionHandler not initialized."));
}

} // namespace

TBaseOptionHandler::TBaseOptionHandler(const QString &AppRegKey,
                                       const QString &AppOptionsRegSection)
    : FRegKey(AppRegKey), FRegSection(AppOptionsRegSection)
{}

TBaseOptionHandler::~TBaseOptionHandler() = default;

void TBaseOptionHandler::AddOption(const QString &Name, const QString &DefaultValue,
                                   const QString &InitialValue, bool ShouldBeLoaded,
                                   bool ShouldBeStored, const QString &AltKeyName,
                                   const QString &EncryptionKey)
{
    // The first registration wins; adding a name again changes neither its value nor its settings.
    if (BaseOptionList.count(Name))
        return;
    auto option = std::make_unique<TSingleOption>();
    option->Name = Name;
    option->AltKeyName = AltKeyName;
    option->DefaultValue = DefaultValue;
    // An empty initial value means the default, so an option cannot start out empty unless its
    // default is empty.
    option->Value = InitialValue.isEmpty() ? DefaultValue : InitialValue;
    option->EncryptionKey = EncryptionKey;
    option->ShouldBeLoaded = ShouldBeLoaded;
    option->ShouldBeStored = ShouldBeStored;
    BaseOptionList.emplace(Name, std::move(option));
}

// The table owns the returned option; the pointer is valid only until ResetOptions clears the
// table.
TSingleOption *TBaseOptionHandler::find(const QString &OptionName) const
{
    const auto it = BaseOptionList.find(OptionName);
    return it == BaseOptionList.end() ? nullptr : it->second.get();
}

QStringList TBaseOptionHandler::OptionNames() const
{
    QStringList names;
    for (const auto &[name, option] : BaseOptionList)
        names << option->Name;
    return names;
}

// An unknown name is ignored here, whereas GetOption throws for it. ForceSet marks an option as
// modified even when its text stays the same.
void TBaseOptionHandler::SetOption(const QString &OptionName, const QString &Value, bool ForceSet)
{
    TSingleOption *option = find(OptionName);
    if (!option || (!ForceSet && option->Value == Value))
        return;
    option->Value = Value;
    option->Modified = true;
    // The option's own flag answers GetOptionModifiedFlag; this one, shared by all options, lets
    // SaveToRegistry return early.
    Modified = true;
}

// Text has to be passed as a QString: a plain string literal converts to bool before it converts
// to QString, and would be stored as 1.
void TBaseOptionHandler::SetOption(const QString &OptionName, bool Value, bool ForceSet)
{
    SetOption(OptionName, Value ? QStringLiteral("1") : QStringLiteral("0"), ForceSet);
}

void TBaseOptionHandler::SetOption(const QString &OptionName, int Value, bool ForceSet)
{
    SetOption(OptionName, QString::number(Value), ForceSet);
}

QString TBaseOptionHandler::storedText(const TSingleOption &option) const
{
    return option.EncryptionKey.isEmpty() ? option.Value
                                          : EncryptStringToHex(option.Value, option.EncryptionKey);
}

// Writes the option even when ShouldBeStored is false, and leaves the modified flags as they are.
void TBaseOptionHandler::WriteSingleOptionToRegistry(const QString &OptionName)
{
    if (const TSingleOption *option = find(OptionName))
        WriteOptionValue(FRegSection, option->ValueName(), storedText(*option));
}

bool TBaseOptionHandler::Exists(const QString &OptionName) const
{
    return find(OptionName) != nullptr;
}

QString TBaseOptionHandler::GetOption(const QString &OptionName) const
{
    const TSingleOption *option = find(OptionName);
    if (!option)
        throw EOptionError(QStringLiteral("Option not found: %1").arg(OptionName));
    return option->Value;
}

QString TBaseOptionHandler::GetOptionDefault(const QString &OptionName) const
{
    const TSingleOption *option = find(OptionName);
    if (!option)
        throw EOptionError(QStringLiteral("Option not found: %1").arg(OptionName));
    return option->DefaultValue;
}

bool TBaseOptionHandler::GetBooleanOption(const QString &OptionName) const
{
    // Only the exact text 0 is false; an empty text or the word false counts as true.
    return GetOption(OptionName) != QLatin1String("0");
}

int TBaseOptionHandler::GetIntegerOption(const QString &OptionName, int OptionDefault) const
{
    // OptionDefault covers text that is not a number; an unknown option still throws.
    return StrToIntDef(GetOption(OptionName), OptionDefault);
}

QColor TBaseOptionHandler::GetColorOption(const QString &OptionName) const
{
    QColor color;
    if (!TextToOptionColor(GetOption(OptionName), color))
        return QColor(Qt::black);
    return color;
}

// Accepts the style name or its number, where 3 combines 1 and 2. The comparison is exact, so bold
// in small letters gives no style.
TFontStyles TBaseOptionHandler::GetFontStyleOption(const QString &OptionName) const
{
    const QString value = GetOption(OptionName);
    if (value == QLatin1String("Bold") || value == QLatin1String("1"))
        return fsBold;
    if (value == QLatin1String("Italic") || value == QLatin1String("2"))
        return fsItalic;
    if (value == QLatin1String("Bold Italic") || value == QLatin1String("3"))
        return TFontStyles(fsBold) | fsItalic;
    return {};
}

void TBaseOptionHandler::FillListOption(const QString &OptionName, QStringList &ListToFill) const
{
    ListToFill = CommaTextSplit(GetOption(OptionName), TCommaTextMode::NonStrict);
}

QString TBaseOptionHandler::GetMultiLineOptionWithSep(const QString &OptionName,
                                                      const QString &Separator) const
{
    const QString value = GetOption(OptionName);
    // An empty value is an error here, unlike in GetOption, so callers have to expect the
    // exception for a listed option too.
    if (value.isEmpty())
        throw EOptionError(QStringLiteral("Option: %1 not found in option list").arg(OptionName));
    QStringList items = CommaTextSplit(value, TCommaTextMode::NonStrict);
    for (QString &item : items)
        item = trimControls(item);
    return items.join(Separator);
}

// Reads up to five items by position: family, size, styles, colour and charset. A shorter list
// leaves the remaining properties untouched, and items after the fifth are ignored.
void TBaseOptionHandler::SetFontFromOption(const QString &OptionName, TOptionFont &FontToSet) const
{
    const std::function<void()> onChange = std::move(FontToSet.OnChange);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly. This keeps
    // the handler from running while the font is half changed.
    FontToSet.OnChange = nullptr;
    try {
        const QStringList items = CommaTextSplit(GetOption(OptionName), TCommaTextMode::NonStrict);
        for (int i = 0; i < items.size() && i < 5; ++i) {
            const QString &item = items.at(i);
            bool ok = true;
            switch (i) {
            case 0:
                FontToSet.Font.setFamily(item);
                break;
            case 1: {
                int size = 0;
                ok = TryStrToInt(item, size);
                // A size of 0 or less counts as a failure and ends the loop. With the items Arial,
                // 0, [fsBold] the family is set, but size and styles stay as they were.
                if (ok && size > 0)
                    FontToSet.Font.setPointSize(size);
                ok = ok && size > 0;
                break;
            }
            case 2: {
                QString styles = item;
                // Strips the brackets of a set such as [fsBold,fsItalic]. The pair [] becomes an
                // empty text, which turns all four styles off below.
                if (styles.size() >= 2) {
                    if (styles.startsWith(QLatin1Char('[')))
                        styles.remove(0, 1);
                    if (styles.endsWith(QLatin1Char(']')))
                        styles.chop(1);
                }
                QFont &font = FontToSet.Font;
                // All styles are cleared first because the item names the complete set. A name
                // that matches none is passed over and does not stop the later items.
                font.setBold(false);
                font.setItalic(false);
                font.setUnderline(false);
                font.setStrikeOut(false);
                for (const QString &style : CommaTextSplit(styles, TCommaTextMode::NonStrict)) {
                    if (style.compare(QLatin1String("fsBold"), Qt::CaseInsensitive) == 0)
                        font.setBold(true);
                    else if (style.compare(QLatin1String("fsItalic"), Qt::CaseInsensitive) == 0)
                        font.setItalic(true);
                    else if (style.compare(QLatin1String("fsUnderline"), Qt::CaseInsensitive) == 0)
                        font.setUnderline(true);
                    else if (style.compare(QLatin1String("fsStrikeOut"), Qt::CaseInsensitive) == 0)
                        font.setStrikeOut(true);
                }
                break;
            }
            case 3:
                ok = TextToOptionColor(item, FontToSet.Color);
                break;
            case 4: {
                int charset = 0;
                ok = TryStrToInt(item, charset);
                if (ok)
                    FontToSet.Charset = charset;
                break;
            }
            }
            if (!ok)
                break;
        }
    } catch (const std::exception &) {
        // An unlisted option or a damaged value leaves the font as far as it got.
    }
    // Reached after a caught exception too, so the caller always gets its handler back. It is then
    // called once, even when no property was changed.
    FontToSet.OnChange = onChange;
    if (FontToSet.OnChange)
        FontToSet.OnChange();
}

void TBaseOptionHandler::ClearAllModifiedFlags()
{
    for (auto &[name, option] : BaseOptionList)
        option->Modified = false;
}

bool TBaseOptionHandler::GetOptionModifiedFlag(const QString &OptionName) const
{
    const TSingleOption *option = find(OptionName);
    return option && option->Modified;
}

void TBaseOptionHandler::ResetOptions()
{
    // DeleteSectionKey throws for an empty section, hence the test. The stored section goes before
    // the table, so if that call throws, the options in memory are still intact.
    if (!FRegSection.isEmpty())
        DeleteSectionKey(FRegSection);
    BaseOptionList.clear();
    SetupOptions();
}

void TBaseOptionHandler::LoadFromRegistry()
{
    RunRegWriteLocked([this] {
        for (auto &[name, option] : BaseOptionList) {
            if (!option->ShouldBeLoaded)
                continue;
            // Both flags are declared inside the loop because ReadOptionValue only ever sets them
            // to true; a flag kept from one option would misjudge the next.
            bool damaged = false;
            bool missing = false;
            QString value = ReadOptionValue(FRegSection, option->ValueName(), option->DefaultValue,
                                            &damaged, &missing);
            if (damaged) {
                // A value of another data type cannot be an option: keep what the option holds
                // and go on with the others, so that a later save does not write defaults over
                // every option after it.
                AddRegistryWarning(
                    QStringLiteral("The option value \"%1\" under \"%2\\%3\" is not a text "
                                   "value and was ignored.")
                        .arg(option->ValueName(), FRegKey, FRegSection));
                continue;
            }
            if (!option->EncryptionKey.isEmpty())
                value = DecryptHexString(value, option->EncryptionKey);
            // A missing value falls back to the default, not to the initial value: an option added
            // with default 0 and initial 1 holds 0 after a load that finds nothing. The modified
            // flags are not touched.
            option->Value = value;
            // A missing option is taken as its default: a save that writes just that is no
            // change of this copy's, and leaves a value another running copy stored since.
            // (A cipher text differs at each save; an encrypted default is not noted.)
            if (missing && option->EncryptionKey.isEmpty())
                TRegistry(HKEY_CURRENT_USER)
                    .NoteTakenText(FRegKey + QLatin1Char('\\') + FRegSection, option->ValueName(),
                                   value);
        }
    });
}

void TBaseOptionHandler::SaveToRegistry(bool OnlyIfModified)
{
    if (OnlyIfModified && !Modified)
        return;
    RunRegWriteLocked([this] {
        // One update of the registry file for the whole save.
        TRegistryBatch batch(HKEY_CURRENT_USER);
        // Once a save goes ahead, it writes each option marked ShouldBeStored, whether or not that
        // option was changed.
        for (const auto &[name, option] : BaseOptionList)
            if (option->ShouldBeStored)
                WriteOptionValue(FRegSection, option->ValueName(), storedText(*option));
        batch.Commit();
    });
}

void TBaseOptionHandler::DeleteSectionKey(const QString &KeyName)
{
    if (FRegKey.isEmpty() || KeyName.isEmpty())
        notInitialized();
    TRegistry reg(HKEY_CURRENT_USER);
    // Opened without creating, so a reset on a missing application key leaves no empty key behind.
    if (reg.OpenKey(FRegKey, false))
        reg.DeleteKey(KeyName);
}

// Returns Default in three cases: no section key, no value, or a value of another type. The first
// two set missing and the last sets damaged. Either pointer may be null. A stored empty text is a
// real value and comes back as empty, not as Default.
QString TBaseOptionHandler::ReadOptionValue(const QString &Section, const QString &Name,
                                            const QString &Default, bool *damaged,
                                            bool *missing) const
{
    if (FRegKey.isEmpty() || Section.isEmpty() || Name.isEmpty())
        notInitialized();
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(FRegKey + QLatin1Char('\\') + Section)) {
        if (missing)
            *missing = true;
        return Default;
    }
    switch (reg.GetDataType(Name)) {
    case rdUnknown:
        if (missing)
            *missing = true;
        return Default;
    case rdString:
        return reg.ReadString(Name);
    default:
        if (damaged)
            *damaged = true;
        return Default;
    }
}

// Creates the section key when needed. Only ERegistryException is swallowed; the exception for an
// uninitialised handler reaches the caller.
void TBaseOptionHandler::WriteOptionValue(const QString &Section, const QString &Name,
                                          const QString &Value)
{
    if (FRegKey.isEmpty() || Section.isEmpty() || Name.isEmpty())
        notInitialized();
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(FRegKey + QLatin1Char('\\') + Section, true))
        return; // the registry warnings say why
    try {
        reg.WriteString(Name, Value);
    } catch (const ERegistryException &) {
        // An option that cannot be stored keeps its stored value; the registry warnings say
        // why, and the program goes on.
    }
}

// Looks the directory up on the first call and keeps it for later ones, as the next two methods do
// for theirs. An empty answer is not kept, so the next call asks again.
QString TBaseOptionHandler::GetLocalAppDataDir()
{
    if (FLocalAppDataDir.isEmpty())
        FLocalAppDataDir = TWinDirs::GetLocalAppDataDir();
    return FLocalAppDataDir;
}

QString TBaseOptionHandler::GetAppDataDir()
{
    if (FAppDataDir.isEmpty())
        FAppDataDir = TWinDirs::GetAppDataDir();
    return FAppDataDir;
}

QString TBaseOptionHandler::GetUsersDocumentDir()
{
    if (FUserDocumentsDir.isEmpty())
        FUserDocumentsDir = TWinDirs::GetMyDocumentsDir();
    return FUserDocumentsDir;
}

QString TBaseOptionHandler::GetTempFilename(const QString &AFirstThreeChars) const
{
    // Qt replaces the six X characters to get an unused name: report gives a name that starts with
    // rep and ends in .tmp.
    QTemporaryFile file(
        QDir::temp().filePath(AFirstThreeChars.left(3) + QStringLiteral("XXXXXX.tmp")));
    // Without this the file would be deleted when the local object is destroyed on return. The
    // file therefore exists, empty, when the caller gets its name, and the caller has to delete
    // it.
    file.setAutoRemove(false);
    if (!file.open())
        throw EInOutError(file.errorString());
    return file.fileName();
}

// Only builds a name and creates no file. The Id128 form is 32 hex digits without braces or
// hyphens, so prefix p and extension txt give p, the digits and .txt. AExt is passed without its
// dot, and an empty APath yields the bare name.
QString TBaseOptionHandler::GetTempFilenameGuid(const QString &APath, const QString &APrefix,
                                                const QString &AExt) const
{
    QString name = APrefix + QUuid::createUuid().toString(QUuid::Id128);
    if (!AExt.isEmpty())
        name += QLatin1Char('.') + AExt;
    return APath.isEmpty() ? name : QDir(APath).filePath(name);
}
