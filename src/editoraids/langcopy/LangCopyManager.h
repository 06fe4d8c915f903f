#pragma once

#include "LangOptions.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;
class SqlEditor;

// The language profiles of copy and paste, the current one, and their settings under the
// program key's section "LangCopy". One per process (GetLangCopyManager). Main thread only.
class TLangCopyManager
{
public:
    // Makes the seven profiles, makes "PHP Double Quote" current and loads the settings.
    TLangCopyManager();
    ~TLangCopyManager();
    TLangCopyManager(const TLangCopyManager &) = delete;
    TLangCopyManager &operator=(const TLangCopyManager &) = delete;

    // Profile names in the order they were made.
    QStringList LangNames() const;
    // The profile of that name (case ignored), or none.
    TLangOptions *Find(const QString &Name) const;
    QString CurrentLangName() const { return FCurrentLangName; }
    void SetCurrentLangName(const QString &Name) { FCurrentLangName = Name; }
    // The current profile; an unknown name first falls back to "PHP Double Quote".
    TLangOptions &CurrentLangOpt();
    // Profiles whose name begins with "Custom" (letter case counts) can be edited.
    static bool IsCustom(const QString &Name);

    void LoadSettings();
    // "LangName" always; a custom current profile's three values too.
    void SaveSettings();

    // The editor's selection, or its whole text, to the clipboard as literal lines.
    void LanguageCopy(SqlEditor &Editor);
    // The clipboard's literal lines into the editor as SQL, in place of the selection;
    // nothing on a read-only editor.
    void LanguagePaste(SqlEditor &Editor);
    // The options dialog, modal; true when it ended with OK.
    bool ShowOptionWindow(QWidget *Owner);

    static constexpr const char *Section = "LangCopy";
    static constexpr const char *DefaultLangName = "PHP Double Quote";

private:
    void Add(const char *Name, const char *Delim, const char *Continuation, TEscaping Escaping);

    std::vector<std::unique_ptr<TLangOptions>> FLangList;
    QString FCurrentLangName;
};

// The process-wide manager, made on first use.
TLangCopyManager &GetLangCopyManager();
