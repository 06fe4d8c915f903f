#include "output/spreadsheet/KVExcelUtils.h"

#include "output/export/BaseExport.h"

int ParseCellReference(const QString &Text, int &Row, int &Col)
{
    if (Text.size() < 2)
        return -1;
    int i = 0;
    if (Text.at(i) == u'$')
        ++i;
    qint64 col = 0;
    const int lettersStart = i;
    for (; i < Text.size(); ++i) {
        // ASCII letters only: QChar::toUpper maps some other letters (U+017F, U+0131) into A-Z.
        char16_t c = Text.at(i).unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        if (c < u'A' || c > u'Z')
            break;
        // Past any sheet's width the number only has to stay out of range, not exact.
        col = qMin<qint64>(col * 26 + (c - u'A' + 1), qint64(1) << 40);
    }
    if (i == lettersStart)
        return -2;
    if (i < Text.size() && Text.at(i) == u'$')
        ++i;
    if (i >= Text.size())
        return -3;
    qint64 row = 0;
    for (; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c < u'0' || c > u'9')
            return -4;
        row = qMin<qint64>(row * 10 + (c.unicode() - u'0'), qint64(1) << 40);
    }
    // Beyond any sheet: clamp so the limit checks name the sheet's limit, not an overflow.
    Row = int(qMin<qint64>(row, INT_MAX));
    Col = int(qMin<qint64>(col, INT_MAX));
    return 1;
}

void ParseStartCell(const QString &StartCell, int &Row, int &Col)
{
    int row = 1, col = 1;
    if (ParseCellReference(StartCell, row, col) < 0)
        throw EExportError(QStringLiteral("Invalid Spreadsheet Cell Reference: ") + StartCell +
                           QStringLiteral("\r\nShould be a reference like \"A1\"."));
    Row = qMax(row, 1);
    Col = qMax(col, 1);
}

int GetExcelMajorVersion()
{
    return 8;
}

void CheckSheetLimits(const TSheetLimits &Limits, qint64 Rows, qint64 Cols)
{
    if (Cols > Limits.MaxCols)
        throw EExportError(QStringLiteral("Your Excel workbook format can only handle %1 columns.")
                               .arg(Limits.MaxCols));
    if (Rows > Limits.MaxRows)
        throw EExportError(QStringLiteral("Your Excel workbook format can only handle %1 rows.")
                               .arg(Limits.MaxRows));
}

namespace {
// The letters of a format outside quoted text.
QString ConvertFormatLetters(QString s)
{
    s.replace(u'n', u'm');
    s.replace(u'z', u'0');
    s.replace(QLatin1String("ampm"), QLatin1String("AM/PM"), Qt::CaseInsensitive);
    s.replace(QLatin1String("a/p"), QLatin1String("AM/PM"), Qt::CaseInsensitive);
    return s;
}
} // namespace

QString ToSpreadsheetDateFormat(const QString &Format)
{
    // Quoted text is literal in both notations and keeps its letters; a workbook format only
    // knows double quotes, so single-quoted text is requoted.
    QString out, plain;
    for (qsizetype i = 0; i < Format.size(); ++i) {
        const QChar c = Format.at(i);
        if (c != u'"' && c != u'\'') {
            plain += c;
            continue;
        }
        out += ConvertFormatLetters(plain);
        plain.clear();
        qsizetype end = Format.indexOf(c, i + 1);
        if (end < 0)
            end = Format.size();
        QString literal = Format.mid(i + 1, end - i - 1);
        // A double quote inside single quotes: close, an escaped quote, open again.
        literal.replace(QLatin1String("\""), QLatin1String("\"\\\"\""));
        out += u'"' + literal + u'"';
        i = end;
    }
    return out + ConvertFormatLetters(plain);
}
