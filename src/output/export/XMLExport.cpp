/*
 * Writes the rows of a result grid as an XML document, one text line per row. Execute opens the
 * writer, checks the row-set name and all headings, then writes the declaration, the root element
 * and the rows, and commits last. Text that XML cannot carry is refused with an error rather than
 * altered, while headings are bent into legal element names.
 */
#include "XMLExport.h"

#include "HTMLExport.h"

#include "resultgrid/gridmgr/DataGridInterface.h"

namespace {
bool IsNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u':';
}

// Combining marks are accepted inside a name but not at its start, so a heading that begins with
// one gets the leading underscore.
bool IsNameChar(QChar c)
{
    return IsNameStart(c) || c.isDigit() || c == u'-' || c == u'.' ||
           c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining;
}
} // namespace

// The index counts UTF-16 units, so a character outside the basic plane advances it by two.
qsizetype TXMLExport::BadXmlChar(const QString &Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t c = Text.at(i).unicode();
        if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)
            return i;
        if (c == 0xFFFE || c == 0xFFFF)
            return i;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < Text.size() && QChar::isLowSurrogate(Text.at(i + 1).unicode())) {
                ++i;
                continue;
            }
            return i;
        }
        // A low surrogate met here has no partner, since valid pairs were stepped over above.
        if (QChar::isLowSurrogate(c))
            return i;
    }
    return -1;
}

// "Unit Price" gives "Unit_Price", "2nd" gives "_2nd" and an empty heading gives "_". A colon is
// replaced too, because it would be read as a namespace prefix. Different headings may give the
// same name.
QString TXMLExport::ElementName(const QString &Heading)
{
    QString name;
    name.reserve(Heading.size() + 1);
    for (QChar c : Heading)
        name += IsNameChar(c) && c != u':' ? c : QChar(u'_');
    if (name.isEmpty() || !IsNameStart(name.at(0)))
        name.prepend(u'_');
    return name;
}

QString TXMLExport::Declaration(const TEncoding &Encoding)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\" ?>").arg(Encoding.CharsetName());
}

void TXMLExport::Execute(const QString &Filename, const QString &RowSetName)
{
    OpenWriter(Filename, false);
    try {
        WritePreamble();
        const QList<int> cols = ExportColumns();
        if (BadXmlChar(RowSetName) >= 0)
            throw EExportError(
                QStringLiteral("The row-set name holds a character XML cannot carry."));
        // Names are built once, in the order of cols, so names.at(i) belongs to cols.at(i) in each
        // row.
        QStringList names;
        for (int c : cols) {
            const QString heading = HeadingText(c);
            if (BadXmlChar(heading) >= 0)
                throw EExportError(
                    QStringLiteral("The heading of column %1 holds a character XML cannot carry.")
                        .arg(c));
            names.append(ElementName(heading));
        }
        WriteText(Declaration(Encoding), true);
        WriteText(QStringLiteral("<ROWSET name=\"%1\">").arg(HTMLEscape(RowSetName)), true);
        ForEachRow([&](int row) {
            QString line = QStringLiteral("<ROW>");
            for (qsizetype i = 0; i < cols.size(); ++i) {
                QString value = CellText(cols.at(i), row);
                if (BadXmlChar(value) >= 0)
                    throw EExportError(QStringLiteral("Row %1, column %2 holds a control character "
                                                      "XML cannot carry.")
                                           .arg(row)
                                           .arg(cols.at(i)));
                // Escaping comes before the CR replacement; the other order would escape the
                // ampersand of the inserted reference.
                if (value.contains(u'\r')) {
                    // Readers turn a raw CR into a line feed, in sections too: a reference
                    // keeps it.
                    value = HTMLEscape(value).replace(u'\r', QStringLiteral("&#13;"));
                } else if (value.contains(u'&') || value.contains(u'<') || value.contains(u'>')) {
                    // "]]>" would end the section early: split it across two sections.
                    value.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
                    // A cell "a]]>b" ends up as two sections, one holding "a]]" and the next ">b",
                    // which a reader joins again.
                    value = QStringLiteral("<![CDATA[") + value + QStringLiteral("]]>");
                }
                const QString &name = names.at(i);
                line += u'<' + name + u'>' + value + QStringLiteral("</") + name + u'>';
            }
            WriteText(line + QStringLiteral("</ROW>"), true);
        });
        WriteText(QStringLiteral("</ROWSET>"), true);
        CommitWriter();
    } catch (...) {
        // Reached without a commit on a bad cell or a failed write; the writer is closed and the
        // caller gets the same exception.
        CloseWriter();
        throw;
    }
}
