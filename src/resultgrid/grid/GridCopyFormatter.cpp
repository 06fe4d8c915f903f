#include "GridCopyFormatter.h"

#include "foundation/strings/CsvRoutines.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

void appendQuoted(QString &out, const QString &cell)
{
    out += u'"';
    for (QChar c : cell) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
}

template <typename Fn> void forEachIndex(const std::vector<std::pair<int, int>> &spans, Fn fn)
{
    for (auto [first, last] : spans) {
        for (int i = first; i <= last; ++i)
            fn(i);
    }
}

int64_t countOf(const std::vector<std::pair<int, int>> &spans)
{
    int64_t n = 0;
    for (auto [first, last] : spans)
        n += last >= first ? int64_t(last) - first + 1 : 0;
    return n;
}

} // namespace

QString FormatCopyLine(const QStringList &Cells, TCopyOptions Options)
{
    const bool csv = Options.testFlag(coCSVFormat);
    const bool strict = !csv && Options.testFlag(coStrictExcelFormat);
    const QChar sep = csv ? QChar(u',') : QChar(u'\t');
    if ((csv || strict) && Cells.size() == 1 && Cells.front().isEmpty())
        return QStringLiteral("\"\"");
    QString out;
    for (qsizetype i = 0; i < Cells.size(); ++i) {
        if (i > 0)
            out += sep;
        const QString &cell = Cells.at(i);
        const bool quote = (csv || strict) && (cell.contains(sep) || cell.contains(u'"'));
        if (quote)
            appendQuoted(out, cell);
        else
            out += cell;
    }
    return out;
}

QString FormatCopy(const TCopySource &Source, TCopyOptions Options)
{
    const bool titles = Options.testFlag(coTitles);
    const bool data = Options.testFlag(coData);
    const int64_t rows = countOf(Source.RowSpans);
    int64_t lineCount = 0;
    if (titles && !Source.Transposed)
        ++lineCount;
    if (titles && !data && Source.Transposed)
        lineCount += rows;
    if (data)
        lineCount += rows;

    QString out;
    QStringList cells;
    auto addLine = [&](const QStringList &line) {
        out += FormatCopyLine(line, Options);
        if (lineCount != 1)
            out += CrLf;
    };
    if (titles && !Source.Transposed) {
        cells.clear();
        forEachIndex(Source.ColSpans, [&](int c) { cells.append(Source.Caption(c)); });
        addLine(cells);
    }
    if (titles && !data && Source.Transposed) {
        forEachIndex(Source.RowSpans, [&](int r) { addLine(QStringList{Source.Caption(r)}); });
    }
    if (data) {
        forEachIndex(Source.RowSpans, [&](int r) {
            cells.clear();
            if (titles && Source.Transposed)
                cells.append(Source.Caption(r));
            forEachIndex(Source.ColSpans, [&](int c) { cells.append(Source.CellText(c, r)); });
            addLine(cells);
        });
    }
    return out;
}

bool TPasteData::SameColumnCount() const
{
    const int c = ColumnCount();
    for (const QStringList &line : Lines) {
        if (line.size() != c)
            return false;
    }
    return true;
}

TPasteData SplitPasteText(const QString &Text, TPasteOptions Options)
{
    TPasteData out;
    if (Text.isEmpty())
        return out;
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(Text.mid(start, i - start));
            if (c == u'\r' && i + 1 < Text.size() && Text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < Text.size())
        lines.append(Text.mid(start));
    out.Lines.reserve(size_t(lines.size()));
    for (const QString &line : std::as_const(lines)) {
        QStringList cells;
        if (line.isEmpty())
            cells.append(QString());
        else if (Options.testFlag(poCSVFormat))
            CSVLineToStrings(line, cells);
        else
            cells = line.split(u'\t');
        out.Lines.push_back(std::move(cells));
    }
    return out;
}
