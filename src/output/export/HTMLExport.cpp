/*
 * Writes the chosen grid columns and rows as one HTML page, line by line. Execute opens the
 * writer, emits the head with its optional style rules, then the table, and commits at the end; an
 * exception on the way closes the writer and goes on to the caller. The column list is fetched
 * once, so style rules, headings and cells keep the same order.
 */
#include "HTMLExport.h"

#include "resultgrid/gridmgr/DataGridInterface.h"

QString HTMLEscape(const QString &Text)
{
    QString out = Text;
    // The ampersand must go first: done later, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    out.replace(u'"', QStringLiteral("&quot;"));
    return out;
}

namespace {
// The space entity bypasses the escaping, which would otherwise show it as literal text.
QString CellOrSpace(const QString &Text)
{
    return Text.isEmpty() ? QStringLiteral("&nbsp;") : HTMLEscape(Text);
}

QString AlignName(TAlignment a)
{
    switch (a) {
    case taLeftJustify:
        return QStringLiteral("left");
    case taRightJustify:
        return QStringLiteral("right");
    case taCenter:
        return QStringLiteral("center");
    }
    return QString();
}

// An empty result means no rule is wanted; Execute tests for it.
QString VAlignName(THTMLVAlignOption a)
{
    switch (a) {
    case hvaoTop:
        return QStringLiteral("top");
    case hvaoMiddle:
        return QStringLiteral("middle");
    case hvaoBottom:
        return QStringLiteral("bottom");
    case hvaoDefault:
        break;
    }
    return QString();
}
} // namespace

THTMLExport::THTMLExport()
{
    ExportHeaders = true;
}

void THTMLExport::Execute(const QString &Filename)
{
    OpenWriter(Filename, false);
    try {
        WritePreamble();
        const auto line = [this](const QString &t) { WriteText(t, true); };
        const QList<int> cols = ExportColumns();
        // The second test also drops a value that is outside the enum.
        const bool valign =
            VerticalAlignment != hvaoDefault && !VAlignName(VerticalAlignment).isEmpty();
        const QString cls = HTMLEscape(TableClassName);
        line(QStringLiteral("<html>"));
        line(QStringLiteral("<head>"));
        // Without it readers take the bytes for Latin-1.
        line(QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                            "charset=%1\">")
                 .arg(Encoding.CharsetName()));
        if (!PageTitle.isEmpty())
            line(QStringLiteral("<title>%1</title>").arg(HTMLEscape(PageTitle)));
        if (!StyleSheetName.isEmpty())
            line(QStringLiteral("<LINK HREF=\"%1\" REL=\"stylesheet\" TYPE=\"text/css\">")
                     .arg(HTMLEscape(StyleSheetName)));
        if (UseGridAlignment || valign) {
            line(QStringLiteral("<style>"));
            // Class and alignment go into one arg call, so a "%2" inside the class name is not
            // taken for a placeholder.
            if (valign)
                line(QStringLiteral(".%1 td {vertical-align:%2}")
                         .arg(cls, VAlignName(VerticalAlignment)));
            // nth-child counts from 1 by place in the table, not by grid column: with grid columns
            // 3 and 5 exported, the rules for children 1 and 2 carry the alignments of 3 and 5.
            if (UseGridAlignment)
                for (int i = 0; i < cols.size(); ++i)
                    line(QStringLiteral(".%1 td:nth-child(%2) {text-align:%3}")
                             .arg(cls, QString::number(i + 1),
                                  AlignName(FGrid->GetColAlignment(cols.at(i)))));
            line(QStringLiteral("</style>"));
        }
        line(QStringLiteral("</head>"));
        line(QStringLiteral("<body>"));
        line(
            QStringLiteral("<table %1 %2>")
                .arg(TableClassName.isEmpty() ? QString() : QStringLiteral("class=\"%1\"").arg(cls),
                     TableBorder ? QStringLiteral("border=\"1\"") : QString()));
        if (ExportHeaders) {
            line(QStringLiteral("<tr>"));
            for (int c : cols)
                line(QStringLiteral("<th>") + CellOrSpace(HeadingText(c)) +
                     QStringLiteral("</th>"));
            line(QStringLiteral("</tr>"));
        }
        ForEachRow([&](int row) {
            line(QStringLiteral("<tr>"));
            for (int c : cols)
                line(QStringLiteral("<td>") + CellOrSpace(CellText(c, row)) +
                     QStringLiteral("</td>"));
            line(QStringLiteral("</tr>"));
        });
        line(QStringLiteral("</table>"));
        line(QStringLiteral("</body>"));
        line(QStringLiteral("</html>"));
        // Inside the try, so a commit that throws also reaches CloseWriter.
        CommitWriter();
    } catch (...) {
        CloseWriter();
        throw;
    }
}
