#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The statements and lists the schema browser writes into query tabs, before formatting.
// Lines are joined by CR LF.
namespace SchemaSqlSamples {

// Keeps the digits, ASCII letters and "_" of a column name, in order.
QString MakeBindName(const QString &name);
// One bind name per column: a name that keeps no bind character becomes "col" and the
// column's number (from 1); a name already taken (A-Z folded) gets "_2", "_3", ...
QStringList BindNames(const QStringList &columns);
// The names without the alias and "." when "Use Alias" is on and an alias is typed.
QStringList NamesWithoutAlias(const QStringList &names, bool useAlias, const QString &alias);

// select / each name on its own line / from object [alias];
QString SampleSelect(const QString &object, const QStringList &names, const QString &alias);
QString SampleInsert(const QString &object, const QStringList &columns);
QString SampleUpdate(const QString &object, const QStringList &columns);
// Every name on its own line, indented by two, separated by ",".
QString FormattedColumnList(const QStringList &names);

struct TPasteContext
{
    bool SmartFormat = true;  // the option "SmartFormatPastes"
    bool FromList = false;    // the paste comes from the object or detail list
    bool CaretAtStart = true; // the caret stands at the very start of the text
    bool HasSelection = false;
    QChar Before; // the character before the caret
};
// What goes in front of a pasted name or list: ", ", " " or nothing.
QString PasteSeparator(const TPasteContext &at, const QString &text);

} // namespace SchemaSqlSamples
