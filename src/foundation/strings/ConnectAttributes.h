#pragma once

#include <QList>
#include <QString>

// One attribute of an ODBC connection string ("DSN=x;UID=u;PWD={p;w}"), split as the driver
// manager splits it: an attribute ends at ";"; a value that begins with "{" (after blanks)
// runs to its closing "}" and may hold ";", with "}}" inside standing for one "}"; blanks
// around the name do not count. Depends on Qt only, so any layer may take it over.
struct TConnectAttribute
{
    QString Name;        // trimmed, letter case as written
    QString Value;       // as written; a braced one without its braces and with "}}" undone
    qsizetype Start = 0; // the attribute's first character, blanks before its name included
    qsizetype End = 0;   // after its ";", or the length of the text for the last one
};

QList<TConnectAttribute> SplitConnectAttributes(const QString &Text);

// Text without every attribute named Name (letter case ignored) and its ";"; the other
// attributes stay exactly as written. A braced value that is never closed runs to the end of
// the text, so nothing of it is left behind.
QString RemoveConnectAttribute(const QString &Text, const QString &Name);
