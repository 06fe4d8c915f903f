/*
 * Keeps the string-literal profiles that SQL is copied and pasted through, along with the user's
 * choice among them. The choice is held as a name and looked up whenever a profile is needed, so a
 * changed name takes effect with the next copy or paste. Both of those only move text between
 * editor and clipboard and leave the conversion to LangLiteral. The options dialog edits its own
 * controls; its values reach the profiles, and then the settings, after it is accepted.
 */
#include "LangCopyManager.h"

#include "LangCopyForm.h"
#include "LangLiteral.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "foundation/dialogs/DialogProvider.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"

#include <QApplication>
#include <QClipboard>

TLangCopyManager::TLangCopyManager()
{
    // The profiles must be in the list before LoadSettings runs, because it fills in existing
    // entries and adds none.
    Add("Delphi", "'", " +", lceDouble);
    Add("VB/ASP", "\"", " &_", lceDouble);
    Add("Javascript/C", "\"", " +", lceCStyle);
    Add("PHP Single Quote", "'", " .", lceCStyle);
    Add("PHP Double Quote", "\"", " .", lceCStyle);
    Add("Custom1", "\"", " +", lceCStyle);
    Add("Custom2", "\"", " +", lceCStyle);
    FCurrentLangName = QString::fromLatin1(DefaultLangName);
    LoadSettings();
}

TLangCopyManager::~TLangCopyManager() = default;

void TLangCopyManager::Add(const char *Name, const char *Delim, const char *Continuation,
                           TEscaping Escaping)
{
    // Each profile has its own allocation, so the raw pointers handed out by Find do not move when
    // the vector grows.
    auto p = std::make_unique<TLangOptions>();
    p->LangName = QString::fromLatin1(Name);
    p->StringDelim = QString::fromLatin1(Delim);
    p->LineContinuation = QString::fromLatin1(Continuation);
    p->Escaping = Escaping;
    FLangList.push_back(std::move(p));
}

QStringList TLangCopyManager::LangNames() const
{
    QStringList names;
    for (const auto &p : FLangList)
        names << p->LangName;
    return names;
}

TLangOptions *TLangCopyManager::Find(const QString &Name) const
{
    for (const auto &p : FLangList) {
        if (p->LangName.compare(Name, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    return nullptr;
}

TLangOptions &TLangCopyManager::CurrentLangOpt()
{
    TLangOptions *p = Find(FCurrentLangName);
    // The name may come from the settings or a caller and match nothing. The second lookup finds
    // the profile the constructor added under DefaultLangName, so the dereference below has an
    // object. The fallback also replaces the stored name.
    if (!p) {
        FCurrentLangName = QString::fromLatin1(DefaultLangName);
        p = Find(FCurrentLangName);
    }
    return *p;
}

bool TLangCopyManager::IsCustom(const QString &Name)
{
    return Name.startsWith(QLatin1String("Custom"), Qt::CaseSensitive);
}

void TLangCopyManager::LoadSettings()
{
    TKorvaneAppManager &app = GetAppManager();
    const QString section = QString::fromLatin1(Section);
    FCurrentLangName =
        app.ReadString(section, QStringLiteral("LangName"), QString::fromLatin1(DefaultLangName));
    for (const auto &p : FLangList) {
        if (!IsCustom(p->LangName))
            continue;
        // Keys are the profile name plus a suffix, such as "Custom1StringDelim", so renaming a
        // custom profile would lose its stored values.
        p->StringDelim = app.ReadString(section, p->LangName + QStringLiteral("StringDelim"), "\"");
        p->LineContinuation =
            app.ReadString(section, p->LangName + QStringLiteral("LineContinuation"), " .");
        // The result can be ignored: an unrecognised stored name leaves the escaping the profile
        // already has.
        EscapingFromName(app.ReadString(section, p->LangName + QStringLiteral("Escaping"),
                                        EscapingName(lceCStyle)),
                         p->Escaping);
    }
}

void TLangCopyManager::SaveSettings()
{
    TKorvaneAppManager &app = GetAppManager();
    const QString section = QString::fromLatin1(Section);
    app.WriteString(section, QStringLiteral("LangName"), FCurrentLangName);
    const TLangOptions &cur = CurrentLangOpt();
    // Fixed profiles have nothing more to store. Other custom profiles are not written here, so
    // their stored values stay as they are.
    if (!IsCustom(cur.LangName))
        return;
    app.WriteString(section, cur.LangName + QStringLiteral("StringDelim"), cur.StringDelim);
    app.WriteString(section, cur.LangName + QStringLiteral("LineContinuation"),
                    cur.LineContinuation);
    app.WriteString(section, cur.LangName + QStringLiteral("Escaping"), EscapingName(cur.Escaping));
}

void TLangCopyManager::LanguageCopy(SqlEditor &Editor)
{
    const QString sql = Editor.SelAvail() ? Editor.SelText() : Editor.Text();
    QApplication::clipboard()->setText(LangLiteral::CopyText(sql, CurrentLangOpt()));
}

void TLangCopyManager::LanguagePaste(SqlEditor &Editor)
{
    if (Editor.ReadOnly())
        return;
    const QString source = QApplication::clipboard()->text();
    Editor.SetSelText(LangLiteral::PasteText(source, CurrentLangOpt()));
    EnsureCaretVisible(Editor);
}

bool TLangCopyManager::ShowOptionWindow(QWidget *Owner)
{
    TLangCopyForm form(Owner);
    form.Fill(LangNames(), CurrentLangName(), [this](const QString &name) { return Find(name); });
    if (ExecDialog(form) != QDialog::Accepted)
        return false;
    const QString name = form.SelectedLangName();
    // An empty name means no selection in the list, and the previous profile stays current.
    if (!name.isEmpty())
        FCurrentLangName = name;
    // Looked up after the name has changed, so that the edited values go to the newly chosen
    // profile and not to the former one.
    TLangOptions &cur = CurrentLangOpt();
    if (IsCustom(cur.LangName)) {
        cur.StringDelim = form.StringDelimiter();
        cur.LineContinuation = form.LineContinuation();
        // The cast needs the dialog's rows to be in the order of TEscaping; -1 keeps the present
        // escaping.
        if (form.EscapingIndex() >= 0)
            cur.Escaping = TEscaping(form.EscapingIndex());
    }
    SaveSettings();
    return true;
}

TLangCopyManager &GetLangCopyManager()
{
    static TLangCopyManager manager;
    return manager;
}
