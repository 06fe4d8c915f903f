// The open and save file-dialog managers: what they ask, what they take from the answer, and
// the encoding choice through Qt's own dialog.
#include "foundation/dialogs/EncodingFileDialog.h"
#include "foundation/dialogs/FileDialogRoutines.h"
#include "foundation/dialogs/OpenFileDialogManager.h"
#include "foundation/dialogs/SaveFileDialogManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "platform/Exception.h"
#include "platform/registry/Registry.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include <functional>

namespace {

using TestSupport::WhenModalOpens;

// Keeps the combo's own order, so the result can be compared with a manager's EncodingList and its
// positions are the ones setCurrentIndex takes.
QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

TEST(DialogFile, ManagersStartWithTheirDefaults)
{
    TOpenFileDialogManager open;
    EXPECT_EQ(open.FileTypeList(), "Text Files|*.txt|All Files|*.*");
    // File types count from one: 1 is Text Files and 2 is All Files in the list above. Encoding
    // indexes count from zero.
    EXPECT_EQ(open.FileTypeIndex(), 1u);
    EXPECT_TRUE(open.UseEncoding);
    EXPECT_FALSE(open.UseTabOptions);
    EXPECT_FALSE(open.AllowMultiSelect);
    EXPECT_EQ(open.EncodingName(), "Auto-Detect");
    EXPECT_EQ(open.EncodingList.size(), 6);
    // With six encodings the valid indexes are 0 to 5, so -1 and 6 lie just outside the two ends.
    // A bad index gives an empty name, not the last good one or a clamped one.
    for (int bad : {-1, 6, 99}) {
        open.SetEncodingIndex(bad);
        EXPECT_EQ(open.EncodingName(), "") << bad;
    }

    TSaveFileDialogManager save;
    EXPECT_TRUE(save.OverwriteWarning);
    // There is no Auto-Detect when saving, so the encodings sit one place lower than in the open
    // list: UTF-16BE is 4 here and 5 there.
    EXPECT_EQ(save.EncodingList,
              QStringList({"ANSI", "UTF-8", "UTF-8 with BOM", "UTF-16LE", "UTF-16BE"}));
    // The lookup by name ignores case, and EncodingName returns the list's own spelling.
    save.SetEncodingIndexFromName("utf-16be");
    EXPECT_EQ(save.EncodingName(), "UTF-16BE");
    // An unknown name leaves the selection as it was, unlike a bad index, which empties the name.
    save.SetEncodingIndexFromName("EBCDIC");
    EXPECT_EQ(save.EncodingName(), "UTF-16BE");
}

TEST(DialogFile, FilterIndexFollowsTheExtension)
{
    TSaveFileDialogManager save;
    const struct
    {
        // Captions and masks alternate, separated by bars. One mask may hold several patterns with
        // semicolons between them, so r.txt finds the CSV entry, the second.
        const char *list;
        const char *file;
        // The expected type, counted from one. A specific mask is matched without regard to case,
        // b.sql and noextension fall to *.*, and r.xml, which nothing in its list matches, gets 1.
        quint32 index;
    } cases[] = {
        {"Text Files|*.txt|All Files|*.*", "a.txt", 1},
        {"Text Files|*.txt|All Files|*.*", "/x/y/A.TXT", 1},
        {"Text Files|*.txt|All Files|*.*", "b.sql", 2},
        {"Text Files|*.txt|All Files|*.*", "noextension", 2},
        {"SQL|*.sql|CSV|*.csv;*.txt|HTML|*.htm", "r.txt", 2},
        {"SQL|*.sql|CSV|*.csv;*.txt|HTML|*.htm", "r.htm", 3},
        {"SQL|*.sql|CSV|*.csv", "r.xml", 1},
    };
    for (const auto &c : cases) {
        save.SetFileTypeList(c.list);
        // The manager is shared by all cases. Starting from 7, more than the two or three types in
        // these lists, keeps the previous case's result from passing for this one's.
        save.SetFileTypeIndex(7);
        EXPECT_EQ(save.SetFileTypeIndexFromExtension(c.file), c.index) << c.file;
        EXPECT_EQ(save.FileTypeIndex(), c.index);
    }
    // A null character inside the name is refused with an exception, although the text after it
    // would match *.txt.
    EXPECT_THROW(save.SetFileTypeIndexFromExtension(QString("a") + QChar(0) + ".txt"), EInOutError);
}

TEST(DialogFile, ExecuteAsksWithTheSettingsAndTakesTheAnswer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TScriptedDialogProvider dialogs;
    // While the scope lives, Execute is answered from the script and no window opens. Declared
    // after the provider, it is also destroyed before it.
    TDialogProviderScope scope(dialogs);
    QWidget parent;

    TOpenFileDialogManager open;
    open.UseTabOptions = true;
    open.AllowMultiSelect = true;
    open.SetFileTypeList("SQL Files|*.sql|All Files|*.*");
    open.SetFileName(dir.filePath("start.sql"));
    open.SetDefaultExtension("sql");
    const QString a = dir.filePath("a.sql"), b = dir.filePath("b.sql");
    // The answer is queued before Execute asks for it. Its fields are accepted, the files, file
    // type 2, encoding 3 and tab type 2, and the checks below look for these values in the
    // manager.
    dialogs.AnswerFile(TFileDialogResult{true, {a, b}, 2, 3, 2});
    ASSERT_TRUE(open.Execute(&parent, "{open-guid}"));

    // These checks come before the second Execute, which records a further request.
    const TFileDialogRequest &asked = dialogs.FileDialogs().at(0);
    EXPECT_EQ(asked.kind, TFileDialogRequest::Open);
    EXPECT_EQ(asked.parent, &parent);
    EXPECT_EQ(asked.filters.size(), 2);
    // The outer parentheses are needed: the preprocessor would otherwise take the comma between
    // the template arguments as a separator of macro arguments.
    EXPECT_EQ(asked.filters.at(0), (QPair<QString, QString>("SQL Files", "*.sql")));
    // A proposed name with a folder opens that folder and proposes the bare name.
    EXPECT_EQ(asked.folder, dir.path());
    EXPECT_EQ(asked.fileName, "start.sql");
    EXPECT_EQ(asked.defaultExtension, "sql");
    EXPECT_TRUE(asked.multiSelect);
    EXPECT_TRUE(asked.useEncoding);
    EXPECT_EQ(asked.encodings.first(), "Auto-Detect");
    EXPECT_TRUE(asked.useTabOptions);

    // With several files chosen, FileName is the first of them and Files holds them all in the
    // order of the answer.
    EXPECT_EQ(open.FileName(), a);
    EXPECT_EQ(open.Files(), QStringList({a, b}));
    EXPECT_EQ(open.FileTypeIndex(), 2u);
    // Index 3 counts from zero with Auto-Detect at 0, whereas the file type 2 above counts from
    // one.
    EXPECT_EQ(open.EncodingName(), "UTF-8 with BOM");
    EXPECT_EQ(open.TabTypeIndex(), 2);
    // Accepting moves the process's current folder to that of the chosen file. Both sides are made
    // canonical because the temporary folder may be reached through a symbolic link.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(dir.path()).canonicalPath());

    // Cancel changes nothing, not even the current folder.
    QDir::setCurrent(QDir::tempPath());
    // The current folder was moved away just before, so a cancelled Execute that still changed it
    // back to the test's folder would be noticed.
    dialogs.CancelFile();
    EXPECT_FALSE(open.Execute(&parent, "{open-guid}"));
    EXPECT_EQ(open.FileName(), a);
    EXPECT_EQ(open.EncodingIndex(), 3);
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
}

TEST(DialogFile, DialogsWithTheSameIdRememberTheirFolder)
{
    QTemporaryDir one, two;
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TSaveFileDialogManager save;
    dialogs.AnswerFile(one.filePath("x.sql"));
    ASSERT_TRUE(save.Execute(nullptr, "{export}"));
    dialogs.AnswerFile(two.filePath("y.sql"));
    // The same manager runs under a second id, which must get a folder of its own and leave the
    // one kept for {export} alone.
    ASSERT_TRUE(save.Execute(nullptr, "{script}"));

    // A fresh manager has no file name or folder of its own, so what it proposes under a known id
    // can only come from what was remembered for that id.
    TSaveFileDialogManager other;
    // Cancelling is enough for these three calls, as only the recorded requests are examined.
    dialogs.CancelFile();
    // The id is written in capitals here and in small letters above: both must lead to the same
    // remembered folder.
    other.Execute(nullptr, "{EXPORT}");
    dialogs.CancelFile();
    other.SetDefaultFolder(two.path());
    other.Execute(nullptr, "{export}");
    dialogs.CancelFile();
    // The default folder is cleared again, since it would otherwise win and hide what a call
    // without an id does.
    other.SetDefaultFolder(QString());
    other.Execute(nullptr, QString());

    const auto &asked = dialogs.FileDialogs();
    // The requests are kept in call order, cancelled ones included: 0 and 1 set up the folders, 2
    // repeats the id in capitals, 3 adds a default folder and 4 has no id.
    ASSERT_EQ(asked.size(), 5);
    EXPECT_EQ(QDir(asked.at(2).folder).canonicalPath(), QDir(one.path()).canonicalPath());
    EXPECT_EQ(asked.at(3).folder, two.path()); // a default folder wins
    EXPECT_EQ(asked.at(4).folder, "");         // no id: the current folder
    EXPECT_EQ(asked.at(2).kind, TFileDialogRequest::Save);

    // Kept in the user's settings, so a later run starts there too.
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Korvane\\Tavrimoor\\FileDialogs"));
    // The value was stored under {script}, so reading it as {Script} also shows that value names
    // ignore case.
    EXPECT_EQ(QDir(registry.ReadString("{Script}")).canonicalPath(),
              QDir(two.path()).canonicalPath());
    EXPECT_TRUE(asked.at(2).overwriteWarning);
}

TEST(DialogFile, EncodingChoiceRoundTripsThroughTheRealDialog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSaveFileDialogManager save;
    save.SetDefaultFolder(dir.path());
    save.SetFileTypeList("SQL Files|*.sql|All Files|*.*");
    save.SetDefaultExtension("sql");
    save.SetEncodingIndexFromName("UTF-8 with BOM");

    QStringList offered;
    int preselected = -1;
    QStringList filters;
    // The handler is set up first because Execute does not return until the dialog closes. It may
    // capture locals by reference, as they outlive that call.
    WhenModalOpens([&](QWidget *w) {
        auto *dialog = qobject_cast<TEncodingFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        // Extra controls such as the encoding combo can only be placed in Qt's own dialog, not in
        // the platform's native one.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->OpenModeCombo(), nullptr);
        offered = comboItems(dialog->EncodingCombo());
        preselected = dialog->EncodingCombo()->currentIndex();
        filters = dialog->nameFilters();
        // Index 4 of the save list is UTF-16BE, which differs from the preselected entry, so the
        // check after Execute proves that the choice was taken back.
        dialog->EncodingCombo()->setCurrentIndex(4);
        // The name has no extension, so the default extension has to make it report.sql.
        dialog->selectFile("report");
        // QFileDialog declares accept as protected while QDialog has it public. The cast gives
        // access, and the virtual call still runs the file dialog's version.
        static_cast<QDialog *>(dialog)->accept();
    });
    ASSERT_TRUE(save.Execute(nullptr, QString()));
    EXPECT_EQ(offered, save.EncodingList);
    // UTF-8 with BOM, set by name before the dialog opened, is at 2 when counted from zero.
    EXPECT_EQ(preselected, 2);
    // The mask *.* turns into *, which also matches names without a dot.
    EXPECT_EQ(filters, QStringList({"SQL Files (*.sql)", "All Files (*)"}));
    EXPECT_EQ(save.EncodingName(), "UTF-16BE");
    EXPECT_EQ(save.FileName(), QDir(dir.path()).filePath("report.sql"));
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(dir.path()).canonicalPath());
}

TEST(DialogFile, OpenDialogOffersTheOpenModeAndKeepsAChoiceOnCancel)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("in.sql"));
    // The file has to exist on disk, since the handler selects it in a dialog meant for opening
    // existing files.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    TOpenFileDialogManager open;
    open.UseTabOptions = true;
    open.SetDefaultFolder(dir.path());
    // The second type of the default list is All Files. The dialog must open with it selected, and
    // it must come back as 2 when left alone.
    open.SetFileTypeIndex(2);
    WhenModalOpens([&](QWidget *w) {
        auto *dialog = qobject_cast<TEncodingFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->OpenModeCombo(), nullptr);
        EXPECT_EQ(comboItems(dialog->OpenModeCombo()),
                  QStringList(
                      {"Open into new tab", "Open into current tab", "Open into new private tab"}));
        EXPECT_EQ(dialog->selectedNameFilter(), "All Files (*)");
        dialog->OpenModeCombo()->setCurrentIndex(1);
        // Auto-Detect takes place 0 in the open list, so UTF-16BE is 5 here.
        dialog->EncodingCombo()->setCurrentIndex(5);
        dialog->selectFile(file.fileName());
        static_cast<QDialog *>(dialog)->accept();
    });
    ASSERT_TRUE(open.Execute(nullptr, QString()));
    EXPECT_EQ(open.TabTypeIndex(), 1);
    EXPECT_EQ(open.EncodingName(), "UTF-16BE");
    EXPECT_EQ(open.FileTypeIndex(), 2u);
    EXPECT_EQ(QFileInfo(open.FileName()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());

    WhenModalOpens([](QWidget *w) {
        auto *dialog = qobject_cast<TEncodingFileDialog *>(w);
        // The combo is moved to another entry before the dialog is rejected. The manager must keep
        // UTF-16BE from the accepted run, so a choice is copied back only on acceptance.
        dialog->EncodingCombo()->setCurrentIndex(1);
        dialog->reject();
    });
    EXPECT_FALSE(open.Execute(nullptr, QString()));
    EXPECT_EQ(open.EncodingName(), "UTF-16BE");
}

TEST(DialogFile, FilterTextsBecomeDialogFilters)
{
    // Five parts make two pairs of caption and mask. The last caption has no mask and is dropped.
    EXPECT_EQ(ParseFileTypeList("A|*.a|B|*.b|odd").size(), 2);
    EXPECT_TRUE(ParseFileTypeList("").isEmpty());
    // Each filter shows its patterns once, the ones it filters by, whether or not the name
    // carried them already.
    const struct
    {
        // A bracket in Name is replaced when it holds the same patterns as Mask, whatever their
        // order or case: (*.SQL; *.txt) equals *.txt;*.sql, and the result follows the mask's
        // order and spelling. In SQL Files (*.sql) the mask has *.ddl as well, so the bracket
        // stays and a second one is added.
        const char *Name, *Mask, *Filter;
    } cases[] = {
        {"Scripts", "*.sql;*.txt", "Scripts (*.sql *.txt)"},
        {"All Files", "*.*", "All Files (*)"},
        {"Comma Delimited (*.csv)", "*.csv", "Comma Delimited (*.csv)"},
        {"All Files (*.*)", "*.*", "All Files (*)"},
        {"Scripts (*.SQL; *.txt)", "*.txt;*.sql", "Scripts (*.txt *.sql)"},
        {"Shared libraries", "*.so *.so.*", "Shared libraries (*.so *.so.*)"},
        // A bracket that is not the same patterns is part of the name.
        {"SQL Files (*.sql)", "*.sql;*.ddl", "SQL Files (*.sql) (*.sql *.ddl)"},
        {"Text (tab delimited)", "*.txt", "Text (tab delimited) (*.txt)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NameFilterOf(c.Name, c.Mask), c.Filter) << c.Name;
}
