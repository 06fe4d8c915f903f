#pragma once

#include <QString>
#include <QStringList>

// Text rules of the favourites menu.
namespace FavNames {

// The caption of a folder or file: a name written in capitals only (digits, punctuation,
// "_" and "~" allowed) reads with one capital ("MONTHLY.SQL" -> "Monthly.sql"); a name holding
// any lower-case letter or a character above "Z" other than "_" and "~" is shown as written.
QString FavDisplayName(const QString &name);

// The filters option ("SQL, .txt") as upper-case extensions without leading dots; only commas
// separate items. Empty items stay (they match nothing).
QStringList FilterExtensions(const QString &filters);

// The extension the filters are matched against: upper case without the dot; "." for a name
// ending in a dot; empty for none.
QString MatchExtension(const QString &fileName);

// A folder and a name in it.
QString JoinPath(const QString &folder, const QString &name);

// A menu caption showing Text literally (an "&" would otherwise mark an access key).
QString MenuCaption(const QString &text);

} // namespace FavNames
