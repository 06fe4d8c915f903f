#pragma once

#include <QByteArray>
#include <QString>

// How cell values are spelled inside a worksheet part.

// The text with the characters XML cannot carry as _xHHHH_, and a text that already looks like
// such an escape keeping its underscore ("_x005F_"), so readers give back exactly what was
// written. XML's own escaping, and a carriage return's character reference, are left to the
// writer.
QString EscapeXString(const QString &Text);

// Appends Text as UTF-8 element content: escaped as EscapeXString does and XML-escaped, a
// carriage return as "&#13;".
void AppendXlsxCellText(QByteArray &Out, QStringView Text);

// Appends the shortest decimal that reads back as exactly Value (finite).
void AppendXlsxNumber(QByteArray &Out, double Value);
