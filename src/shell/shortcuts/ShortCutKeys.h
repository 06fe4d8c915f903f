#pragma once

#include <QKeyCombination>
#include <QKeySequence>
#include <QString>

#include <optional>

// The stored form of a keyboard shortcut: a 16-bit value holding a Windows virtual-key code in
// the low byte and the modifier bits Shift $2000, Ctrl $4000 and Alt $8000 (0 is none), as the
// "ShortCuts" registry section keeps it. Translated to and from Qt keys for the US layout: a
// shifted punctuation key (Ctrl+Shift+minus arrives as Ctrl+Shift+underscore) is stored as its
// unshifted key with Shift. Keys outside the table are refused.
namespace ShortCutKeys {

constexpr quint16 scShift = 0x2000;
constexpr quint16 scCtrl = 0x4000;
constexpr quint16 scAlt = 0x8000;
constexpr quint16 scModifiers = scShift | scCtrl | scAlt;

// True for 0 and for a value whose key is in the table and which holds no bits besides the
// three modifiers.
bool IsKnown(quint16 shortCut);
bool IsFunctionKey(quint16 shortCut); // F1 to F24, any modifiers

// Empty for 0 and for unknown values.
QKeySequence ToKeySequence(quint16 shortCut);
// The platform's text of a shortcut ("Ctrl+A"); empty for none.
QString ToText(quint16 shortCut);

// A key as Qt reports it; none for a key outside the table, a modifier key alone or Meta.
std::optional<quint16> FromKeyCombination(QKeyCombination key);
// A sequence of one key (0 for an empty sequence); none for longer sequences or unknown keys.
std::optional<quint16> FromKeySequence(const QKeySequence &sequence);

} // namespace ShortCutKeys
