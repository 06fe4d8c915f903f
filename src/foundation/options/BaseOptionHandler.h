#pragma once

#include "SingleOption.h"

#include "platform/Exception.h"

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

// "Option not found: %s" and the other failures of the option handlers.
TAVRIMOOR_EXCEPTION(EOptionError, Exception);

enum TFontStyle
{
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8
};
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// A font as an option describes it: QFont carries name, size and styles; colour and character
// set travel beside it. OnChange, when set, is told once after SetFontFromOption.
struct TOptionFont
{
    QFont Font;
    QColor Color;
    int Charset = 0;
    std::function<void()> OnChange;
};

// A named set of text options with defaults, kept in memory and stored as one string value per
// option in the sub-key RegSection of the program key RegKey under HKEY_CURRENT_USER.
// Subclasses declare their options in SetupOptions (with AddOption) and then call
// LoadFromRegistry. Names compare without regard to letter case.
//
// A full load and a full save hold the lock "KorvaneRegWrite" (10 s; after a timeout they go
// ahead without it, only a failed wait skips them); writing a single option takes no lock.
class TBaseOptionHandler
{
public:
    TBaseOptionHandler(const QString &AppRegKey, const QString &AppOptionsRegSection);
    virtual ~TBaseOptionHandler();

    TBaseOptionHandler(const TBaseOptionHandler &) = delete;
    TBaseOptionHandler &operator=(const TBaseOptionHandler &) = delete;

    const QString &RegKey() const { return FRegKey; }
    const QString &RegSection() const { return FRegSection; }

    virtual void SetupOptions() = 0;
    // Deletes the section with all it holds, then declares and loads the options afresh.
    virtual void ResetOptions();
    virtual void LoadFromRegistry();
    virtual void SaveToRegistry(bool OnlyIfModified);

    // Changes a listed option when ForceSet or the text differs; unlisted names are ignored.
    void SetOption(const QString &OptionName, const QString &Value, bool ForceSet = false);
    void SetOption(const QString &OptionName, const char *Value, bool ForceSet = false)
    {
        SetOption(OptionName, QString::fromUtf8(Value), ForceSet);
    }
    void SetOption(const QString &OptionName, bool Value, bool ForceSet = false);
    void SetOption(const QString &OptionName, int Value, bool ForceSet = false);
    // Writes one option at once (cipher text when it has a key), stored or not; no lock.
    void WriteSingleOptionToRegistry(const QString &OptionName);

    bool Exists(const QString &OptionName) const;
    // Raise "Option not found: %s" for an unlisted name.
    QString GetOption(const QString &OptionName) const;
    bool GetBooleanOption(const QString &OptionName) const; // false only for "0"
    // The value a load gives when nothing is stored; raises like GetOption.
    QString GetOptionDefault(const QString &OptionName) const;
    int GetIntegerOption(const QString &OptionName, int OptionDefault) const;
    QColor GetColorOption(const QString &OptionName) const; // black when unreadable
    TFontStyles GetFontStyleOption(const QString &OptionName) const;
    void FillListOption(const QString &OptionName, QStringList &ListToFill) const;
    QString GetMultiLineOptionWithSep(const QString &OptionName, const QString &Separator) const;
    // Applies name, size, styles, colour and character set from a font option; stops at the
    // first item that does not parse; never raises. OnChange fires once.
    void SetFontFromOption(const QString &OptionName, TOptionFont &FontToSet) const;

    void ClearAllModifiedFlags();
    bool GetOptionModifiedFlag(const QString &OptionName) const;
    // All option names in list order (ascending, letter case ignored).
    QStringList OptionNames() const;

    QString GetLocalAppDataDir();
    QString GetAppDataDir();
    QString GetUsersDocumentDir();
    // An empty, uniquely named new file in the temporary folder; EInOutError on failure.
    QString GetTempFilename(const QString &AFirstThreeChars) const;
    QString GetTempFilenameGuid(const QString &APath, const QString &APrefix,
                                const QString &AExt) const;

    bool Modified = false; // set by every SetOption that changes a value; never cleared
    bool Debug = false;    // the process-wide "-debug" flag
    QString CurrentPageName;

protected:
    void AddOption(const QString &Name, const QString &DefaultValue,
                   const QString &InitialValue = QString(), bool ShouldBeLoaded = true,
                   bool ShouldBeStored = true, const QString &AltKeyName = QString(),
                   const QString &EncryptionKey = QString());
    TSingleOption *find(const QString &OptionName) const;

private:
    struct CaseInsensitiveLess
    {
        bool operator()(const QString &a, const QString &b) const
        {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        }
    };

    void DeleteSectionKey(const QString &KeyName);
    QString ReadOptionValue(const QString &Section, const QString &Name, const QString &Default,
                            bool *damaged = nullptr, bool *missing = nullptr) const;
    void WriteOptionValue(const QString &Section, const QString &Name, const QString &Value);
    QString storedText(const TSingleOption &option) const;

    QString FRegKey;
    QString FRegSection;
    std::map<QString, std::unique_ptr<TSingleOption>, CaseInsensitiveLess> BaseOptionList;
    QString FLocalAppDataDir, FAppDataDir, FUserDocumentsDir;
};
