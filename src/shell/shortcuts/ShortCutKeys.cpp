/*
 * Translates shortcuts between the stored 16-bit value and Qt's key combinations through one table
 * of rows. The table is built once on first use, and two hash indexes point into it: ByVk serves
 * the way to Qt, ByKey the way back. FromKeyCombination looks for the reported key first and only
 * then tries the keypad, shifted and lower-case variants, so an exact row wins. An empty key
 * sequence and 0 stand for each other, while a key that cannot be stored gives an empty optional.
 */
#include "shell/shortcuts/ShortCutKeys.h"

#include <QHash>

#include <vector>

namespace ShortCutKeys {

namespace {

// One key: its low byte in the stored value, its Qt key and whether it sits on the keypad. Each Vk
// and each pair of Key and Keypad occurs once in the table; a repeated one would replace the
// earlier row in the index.
struct TKeyRow
{
    quint16 Vk;
    int Key;
    bool Keypad;
};

std::vector<TKeyRow> BuildTable()
{
    std::vector<TKeyRow> rows = {
        {0x08, Qt::Key_Backspace, false},  {0x09, Qt::Key_Tab, false},
        {0x0D, Qt::Key_Return, false},     {0x13, Qt::Key_Pause, false},
        {0x1B, Qt::Key_Escape, false},     {0x20, Qt::Key_Space, false},
        {0x21, Qt::Key_PageUp, false},     {0x22, Qt::Key_PageDown, false},
        {0x23, Qt::Key_End, false},        {0x24, Qt::Key_Home, false},
        {0x25, Qt::Key_Left, false},       {0x26, Qt::Key_Up, false},
        {0x27, Qt::Key_Right, false},      {0x28, Qt::Key_Down, false},
        {0x2C, Qt::Key_Print, false},      {0x2D, Qt::Key_Insert, false},
        {0x2E, Qt::Key_Delete, false},     {0x6A, Qt::Key_Asterisk, true},
        {0x6B, Qt::Key_Plus, true},        {0x6D, Qt::Key_Minus, true},
        {0x6E, Qt::Key_Period, true},      {0x6F, Qt::Key_Slash, true},
        {0xBA, Qt::Key_Semicolon, false},  {0xBB, Qt::Key_Equal, false},
        {0xBC, Qt::Key_Comma, false},      {0xBD, Qt::Key_Minus, false},
        {0xBE, Qt::Key_Period, false},     {0xBF, Qt::Key_Slash, false},
        {0xC0, Qt::Key_QuoteLeft, false},  {0xDB, Qt::Key_BracketLeft, false},
        {0xDC, Qt::Key_Backslash, false},  {0xDD, Qt::Key_BracketRight, false},
        {0xDE, Qt::Key_Apostrophe, false},
    };
    // Both sets of digits share Qt's key codes and differ only in the keypad flag: 5 is 0x35 on
    // the main keyboard and 0x65 on the keypad.
    for (int i = 0; i < 10; ++i) {
        rows.push_back({quint16(0x30 + i), Qt::Key_0 + i, false});
        rows.push_back({quint16(0x60 + i), Qt::Key_0 + i, true});
    }
    for (int i = 0; i < 26; ++i)
        rows.push_back({quint16(0x41 + i), Qt::Key_A + i, false});
    for (int i = 0; i < 24; ++i)
        rows.push_back({quint16(0x70 + i), Qt::Key_F1 + i, false});
    return rows;
}

const std::vector<TKeyRow> &Table()
{
    static const std::vector<TKeyRow> table = BuildTable();
    return table;
}

const TKeyRow *ByVk(quint16 vk)
{
    static const QHash<quint16, const TKeyRow *> index = [] {
        QHash<quint16, const TKeyRow *> h;
        // The stored pointers stay good because the static table is not changed after it is built.
        for (const TKeyRow &r : Table())
            h.insert(r.Vk, &r);
        return h;
    }();
    return index.value(vk);
}

const TKeyRow *ByKey(int key, bool keypad)
{
    static const QHash<qint64, const TKeyRow *> index = [] {
        QHash<qint64, const TKeyRow *> h;
        for (const TKeyRow &r : Table())
            h.insert(qint64(r.Key) * 2 + (r.Keypad ? 1 : 0), &r);
        // The lowest bit carries the keypad flag: minus (0x2D) gives 0x5A for the main key and
        // 0x5B for the keypad one.
        return h;
    }();
    return index.value(qint64(key) * 2 + (keypad ? 1 : 0));
}

// What the US layout's Shift makes of a key: the shifted character back to its key.
int UnshiftedKey(int key)
{
    static const QHash<int, int> shifted = {
        {Qt::Key_Exclam, Qt::Key_1},
        {Qt::Key_At, Qt::Key_2},
        {Qt::Key_NumberSign, Qt::Key_3},
        {Qt::Key_Dollar, Qt::Key_4},
        {Qt::Key_Percent, Qt::Key_5},
        {Qt::Key_AsciiCircum, Qt::Key_6},
        {Qt::Key_Ampersand, Qt::Key_7},
        {Qt::Key_Asterisk, Qt::Key_8},
        {Qt::Key_ParenLeft, Qt::Key_9},
        {Qt::Key_ParenRight, Qt::Key_0},
        {Qt::Key_Underscore, Qt::Key_Minus},
        {Qt::Key_Plus, Qt::Key_Equal},
        {Qt::Key_Colon, Qt::Key_Semicolon},
        {Qt::Key_Less, Qt::Key_Comma},
        {Qt::Key_Greater, Qt::Key_Period},
        {Qt::Key_Question, Qt::Key_Slash},
        {Qt::Key_AsciiTilde, Qt::Key_QuoteLeft},
        {Qt::Key_BraceLeft, Qt::Key_BracketLeft},
        {Qt::Key_Bar, Qt::Key_Backslash},
        {Qt::Key_BraceRight, Qt::Key_BracketRight},
        {Qt::Key_QuoteDbl, Qt::Key_Apostrophe},
    };
    return shifted.value(key, 0);
}

} // namespace

bool IsKnown(quint16 shortCut)
{
    if (shortCut == 0)
        return true;
    // The bits 0x1F00 must be clear, so 0x4174 is refused although its low byte is F5. A modifier
    // without a key, such as 0x4000, fails in ByVk.
    return (shortCut & ~(scModifiers | 0xFF)) == 0 && ByVk(shortCut & 0xFF) != nullptr;
}

bool IsFunctionKey(quint16 shortCut)
{
    const quint16 vk = shortCut & 0xFF;
    return vk >= 0x70 && vk <= 0x87;
}

QKeySequence ToKeySequence(quint16 shortCut)
{
    if (shortCut == 0 || !IsKnown(shortCut))
        return QKeySequence();
    const TKeyRow *row = ByVk(shortCut & 0xFF);
    Qt::KeyboardModifiers mods;
    if (shortCut & scShift)
        mods |= Qt::ShiftModifier;
    if (shortCut & scCtrl)
        mods |= Qt::ControlModifier;
    if (shortCut & scAlt)
        mods |= Qt::AltModifier;
    // Without this flag 0x65 would come out as the main 5 and be read back as 0x35.
    if (row->Keypad)
        mods |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(mods, Qt::Key(row->Key)));
}

QString ToText(quint16 shortCut)
{
    return ToKeySequence(shortCut).toString(QKeySequence::NativeText);
}

std::optional<quint16> FromKeyCombination(QKeyCombination key)
{
    const Qt::KeyboardModifiers mods = key.keyboardModifiers();
    // The stored form has no bit for these modifiers; ignoring them would turn Meta+A into a plain
    // A.
    if (mods & (Qt::MetaModifier | Qt::GroupSwitchModifier))
        return std::nullopt;
    int k = key.key();
    bool shift = mods & Qt::ShiftModifier;
    const bool keypad = mods & Qt::KeypadModifier;
    // Qt reports Shift+Tab as Backtab and the keypad's Enter as a key of its own; neither has a
    // row in the table.
    if (k == Qt::Key_Backtab) {
        k = Qt::Key_Tab;
        shift = true;
    } else if (k == Qt::Key_Enter) {
        k = Qt::Key_Return;
    }
    const TKeyRow *row = ByKey(k, keypad);
    if (!row && keypad)
        row = ByKey(k, false); // keypad arrows and the like
    // Ctrl+Shift+underscore has no row, so it becomes minus with Shift: 0xBD + 0x2000 + 0x4000 =
    // 0x60BD.
    if (!row && !keypad) {
        if (const int base = UnshiftedKey(k)) {
            row = ByKey(base, false);
            shift = true;
        }
    }
    if (!row && k >= 'a' && k <= 'z')
        row = ByKey(k - 'a' + 'A', false);
    if (!row)
        return std::nullopt;
    quint16 sc = row->Vk;
    if (shift)
        sc |= scShift;
    if (mods & Qt::ControlModifier)
        sc |= scCtrl;
    if (mods & Qt::AltModifier)
        sc |= scAlt;
    return sc;
}

std::optional<quint16> FromKeySequence(const QKeySequence &sequence)
{
    if (sequence.isEmpty())
        return quint16(0);
    // A sequence such as Ctrl+K, Ctrl+C does not fit a value with a single key byte.
    if (sequence.count() != 1)
        return std::nullopt;
    return FromKeyCombination(sequence[0]);
}

} // namespace ShortCutKeys
