// Keyboard shortcuts without windows: the stored 16-bit form and Qt's keys, the action-list
// routines, and loading and saving the "ShortCuts" section.
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/registry/Registry.h"
#include "shell/actions/MainActionList.h"
#include "shell/actions/MainActionTable.h"
#include "shell/shortcuts/ActionListRoutines.h"
#include "shell/shortcuts/ShortCutKeys.h"
#include "shell/shortcuts/ShortcutStore.h"
#include "support/RegistryEditedElsewhere.h"

#include <QAction>

#include <gtest/gtest.h>

using namespace ActionListRoutines;
using ShortCutKeys::scAlt;
using ShortCutKeys::scCtrl;
using ShortCutKeys::scShift;

namespace {

QKeySequence Seq(const char *text)
{
    return QKeySequence::fromString(QString::fromLatin1(text), QKeySequence::PortableText);
}

} // namespace

TEST(ShortCutKeysTest, EveryBuiltInShortcutRoundTrips)
{
    int withKey = 0;
    for (const TActionDef &def : MainActionTable()) {
        const QKeySequence key = Seq(def.Shortcut);
        const std::optional<quint16> sc = ShortCutKeys::FromKeySequence(key);
        ASSERT_TRUE(sc.has_value()) << def.Name << " " << def.Shortcut;
        EXPECT_EQ(ShortCutKeys::ToKeySequence(*sc), key) << def.Name;
        EXPECT_TRUE(IsValidShortCut(*sc)) << def.Name;
        withKey += *sc != 0;
    }
    EXPECT_EQ(MainActionTable().size(), 145u);
    EXPECT_GT(withKey, 60);
}

TEST(ShortCutKeysTest, StoredValuesAndQtKeys)
{
    const struct
    {
        QKeyCombination key;
        int stored; // -1: refused
    } cases[] = {
        {Qt::CTRL | Qt::Key_A, 16449}, // Ctrl+A as the registry keeps it
        {Qt::Key_F5, 0x74},
        {Qt::SHIFT | Qt::Key_F2, scShift | 0x71},
        {Qt::CTRL | Qt::ALT | Qt::Key_E, scCtrl | scAlt | 0x45},
        {Qt::CTRL | Qt::Key_Minus, scCtrl | 0xBD},
        // Shifted punctuation arrives as its own character on the US layout.
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Underscore, scCtrl | scShift | 0xBD},
        {Qt::CTRL | Qt::Key_Underscore, scCtrl | scShift | 0xBD},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Exclam, scCtrl | scShift | 0x31},
        {Qt::CTRL | Qt::Key_BraceLeft, scCtrl | scShift | 0xDB},
        {Qt::CTRL | Qt::Key_Plus, scCtrl | scShift | 0xBB}, // main keyboard: Shift+=
        {QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus), scCtrl | 0x6B},
        {QKeyCombination(Qt::AltModifier | Qt::KeypadModifier, Qt::Key_5), scAlt | 0x65},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_Left), 0x25}, // keypad arrows are arrows
        {Qt::SHIFT | Qt::Key_Backtab, scShift | 0x09},
        {Qt::CTRL | Qt::Key_Enter, scCtrl | 0x0D},
        {Qt::CTRL | Qt::Key_PageDown, scCtrl | 0x22},
        {Qt::CTRL | Qt::Key_Control, -1}, // a modifier alone
        {Qt::META | Qt::Key_A, -1},
        {Qt::CTRL | Qt::Key_Eacute, -1}, // outside the US layout
        {Qt::Key_VolumeUp, -1},
    };
    for (const auto &c : cases) {
        const std::optional<quint16> sc = ShortCutKeys::FromKeyCombination(c.key);
        const QString label = QKeySequence(c.key).toString();
        if (c.stored < 0) {
            EXPECT_FALSE(sc.has_value()) << label.toStdString();
            continue;
        }
        ASSERT_TRUE(sc.has_value()) << label.toStdString();
        EXPECT_EQ(*sc, c.stored) << label.toStdString();
    }
    EXPECT_EQ(ShortCutKeys::ToText(scCtrl | scShift | 0xBD), "Ctrl+Shift+-");
    EXPECT_EQ(ShortCutKeys::ToText(16449), "Ctrl+A");
    EXPECT_EQ(ShortCutKeys::ToText(0), "");
    EXPECT_TRUE(ShortCutKeys::ToKeySequence(0x1000 | 0x41).isEmpty()); // unknown bits
    EXPECT_TRUE(ShortCutKeys::ToKeySequence(scCtrl | 0xFF).isEmpty()); // unknown key
    // Two chords are no shortcut of ours.
    EXPECT_FALSE(ShortCutKeys::FromKeySequence(QKeySequence("Ctrl+K, Ctrl+C")).has_value());
}

TEST(ActionListRoutinesTest, RoutinesOnTheMainList)
{
    TMainActionList list;
    QAction *open = list.Action("FileOpenAction");
    QAction *save = list.Action("FileSaveAction");
    QAction *toggle = list.Action("EditToggleCaseAction");
    QAction *newTab = list.Action("FocusNewTabAction");

    EXPECT_EQ(ActionDisplayText(list, open), "File | Open...");
    EXPECT_EQ(ActionDisplayText(list, list.Action("ResultsGotoRecordAction")),
              "Results | Goto Record Number...");
    EXPECT_EQ(ActionDisplayText(list, nullptr), "");

    const struct
    {
        quint16 sc;
        bool valid;
    } validity[] = {{0, true},
                    {0x74, true},
                    {scCtrl | 0x53, true},
                    {0x53, false},
                    {scShift | 0x53, true},
                    {0x87, true},
                    {scAlt | 0x30, true},
                    {0x2E, false},
                    {scCtrl | 0xFF, false}};
    for (const auto &v : validity)
        EXPECT_EQ(IsValidShortCut(v.sc), v.valid) << v.sc;

    // Ctrl+T is built in for two actions; the first in list order finds it and owns the key.
    const quint16 ctrlT = scCtrl | 0x54;
    EXPECT_EQ(FindActionByShortCut(list, ctrlT), toggle);
    EXPECT_EQ(FindActionByShortCut(list, 0), nullptr);
    EXPECT_EQ(toggle->shortcut(), QKeySequence("Ctrl+T"));
    EXPECT_TRUE(newTab->shortcut().isEmpty());

    // Assigning takes the shortcut from every holder; the keys follow.
    const quint16 ctrlS = scCtrl | 0x53;
    AssignShortCut(list, open, ctrlS);
    EXPECT_EQ(ShortCut(list, save), 0);
    EXPECT_EQ(ShortCut(list, open), ctrlS);
    EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_TRUE(save->shortcut().isEmpty());
    AssignShortCut(list, newTab, ctrlT);
    EXPECT_EQ(ShortCut(list, toggle), 0);
    EXPECT_EQ(newTab->shortcut(), QKeySequence("Ctrl+T"));
}

namespace {

class ShortcutStoreTest : public testing::Test
{
protected:
    void SetUp() override { TRegistry().DeleteKey(QStringLiteral("\\Software")); }
    TKorvaneAppManager &App() { return GetAppManager(); }
    QStringList Stored()
    {
        QStringList values;
        App().ReadSectionValues("ShortCuts", values);
        values.sort();
        return values;
    }
};

} // namespace

TEST_F(ShortcutStoreTest, SaveWritesOnlyDifferencesAndLoadRestoresThem)
{
    TMainActionList list;
    ShortcutStore::LoadShortcuts(list); // nothing stored: the built-in keys
    QAction *open = list.Action("FileOpenAction");
    QAction *login = list.Action("FileLoginAction");
    const quint16 ctrlO = scCtrl | 0x4F;
    AssignShortCut(list, login, ctrlO); // Ctrl+O moves from Open to Login
    ShortcutStore::SaveShortcuts(list);
    EXPECT_EQ(Stored(),
              (QStringList{"FileLoginAction=" + QString::number(ctrlO), "FileOpenAction=0"}));

    TMainActionList next; // the next start
    ShortcutStore::LoadShortcuts(next);
    EXPECT_EQ(ShortCut(next, next.Action("FileLoginAction")), ctrlO);
    EXPECT_EQ(ShortCut(next, next.Action("FileOpenAction")), 0);
    EXPECT_EQ(next.Action("FileLoginAction")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_TRUE(next.Action("FileOpenAction")->shortcut().isEmpty());

    // A stored key that another action still has built in: the first in list order gets it
    // on its QAction, the other keeps it in its list entry only.
    TRegistry().DeleteKey(QStringLiteral("\\Software"));
    App().WriteString("ShortCuts", "FileLoginAction", QString::number(ctrlO));
    TMainActionList shared;
    ShortcutStore::LoadShortcuts(shared);
    EXPECT_EQ(ShortCut(shared, shared.Action("FileLoginAction")), ctrlO);
    EXPECT_EQ(shared.Action("FileOpenAction")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_TRUE(shared.Action("FileLoginAction")->shortcut().isEmpty());

    // Set back to the built-in keys: nothing is stored after the next save.
    AssignShortCut(list, open, ctrlO);
    AssignShortCut(list, login, scCtrl | 0x4C);
    ShortcutStore::SaveShortcuts(list);
    EXPECT_EQ(Stored(), QStringList());

    // Reset gives every action its built-in key back.
    AssignShortCut(next, next.Action("FileExitAction"), scAlt | 0x58);
    ShortcutStore::ResetShortcuts(next);
    EXPECT_EQ(ShortCut(next, next.Action("FileOpenAction")), ctrlO);
    EXPECT_EQ(ShortCut(next, next.Action("FileExitAction")), 0);
    EXPECT_EQ(next.Action("FileOpenAction")->shortcut(), QKeySequence("Ctrl+O"));
}

// Two running copies: A loads the stored shortcuts, then another copy clears a shortcut of its
// own. A's save writes its user's changes (one set back to its built-in key loses its entry)
// and leaves the other copy's entry: the section was once rewritten whole, which dropped it.
TEST_F(ShortcutStoreTest, SaveKeepsAnotherCopysShortcutStoredSinceTheLoad)
{
    App().WriteString("ShortCuts", "FileOpenAction", "0");
    TMainActionList list;
    ShortcutStore::LoadShortcuts(list);
    ASSERT_EQ(ShortCut(list, list.Action("FileOpenAction")), 0);
    {
        RegistryEditedElsewhere other(
            [](QByteArray &text) {
                text.replace("\"FileOpenAction\"=\"0\"\n",
                             "\"FileLoginAction\"=\"0\"\n\"FileOpenAction\"=\"0\"\n");
            },
            0);
    }
    AssignShortCut(list, list.Action("FileOpenAction"), scCtrl | 0x4F); // its built-in key
    AssignShortCut(list, list.Action("FileExitAction"), scAlt | 0x58);
    ShortcutStore::SaveShortcuts(list);
    EXPECT_EQ(Stored(), (QStringList{"FileExitAction=" + QString::number(scAlt | 0x58),
                                     "FileLoginAction=0"}));
}

TEST_F(ShortcutStoreTest, LoadOnStoredValues)
{
    const struct
    {
        const char *value;
        int expected; // the shortcut after the load
    } cases[] = {
        {"-1", scCtrl | 0x4F}, // keep the built-in one
        {"", 0},               // no shortcut
        {"0", 0},
        {"32884", scAlt | 0x74},   // Alt+F5
        {"83", scCtrl | 0x4F},     // "S" alone is refused
        {"98387", scAlt | 0x53},   // the low 16 bits: 98387 - 65536 is Alt+S
        {"abc", scCtrl | 0x4F},    // no whole number: ignored
        {"12abc", scCtrl | 0x4F},  //
        {" 16449", scCtrl | 0x4F}, //
        {"16639", scCtrl | 0x4F},  // Ctrl with a key outside the table
        {"-16449", scCtrl | 0x4F}, // low bits of a negative number: unknown bits
    };
    for (const auto &c : cases) {
        TRegistry().DeleteKey(QStringLiteral("\\Software"));
        App().WriteString("ShortCuts", "FileOpenAction", QString::fromLatin1(c.value));
        TMainActionList list;
        ShortcutStore::LoadShortcuts(list);
        EXPECT_EQ(ShortCut(list, list.Action("FileOpenAction")), quint16(c.expected)) << c.value;
    }
    // A section of another name.
    TRegistry().DeleteKey(QStringLiteral("\\Software"));
    App().WriteString("OtherKeys", "FileOpenAction", "");
    TMainActionList list;
    ShortcutStore::LoadShortcuts(list, "OtherKeys");
    EXPECT_EQ(ShortCut(list, list.Action("FileOpenAction")), 0);
}
