#pragma once

#include <QFont>

// The face an editor shows for a stored font. A stored face that is not installed (the
// default "Courier New" on most Linux desktops) becomes the face the font configuration puts
// in its place when that one is fixed pitch (its metric alias, such as Liberation Mono), else
// the system's fixed-pitch font (or, when that shows no fixed-pitch face, an installed one
// that is): an SQL editor never turns proportional. Size and styles stay.
QFont InstalledEditorFont(const QFont &Requested);

// The installed face shown for any stored font, fixed pitch or not: where a font dialog starts.
QFont InstalledFont(const QFont &Requested);

// The system's fixed font when the font configuration marks the face it shows as fixed pitch;
// otherwise the first installed scalable face it marks so ("monospace" may be a face it does
// not mark, such as Noto Sans Mono, which then draws as a proportional font).
QString FixedPitchFamily();
