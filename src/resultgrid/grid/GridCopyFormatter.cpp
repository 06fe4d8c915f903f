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

namespace {

// Appends one line of cells to Out, quoting as the options ask.
class TLineWriter
{
public:
    TLineWriter(QString &Out, TCopyOptions Options) : FOut(Out)
    {
        FCsv = Options.testFlag(coCSVFormat);
        FQuoting = FCsv || Options.testFlag(coStrictExcelFormat);
        FSep = FCsv ? QChar(u',') : QChar(u'\t');
    }
    void Begin(int CellCount)
    {
        FFirst = true;
        FSingle = CellCount == 1;
    }
    void Cell(const QString &Text)
    {
        if (!FFirst)
            FOut += FSep;
        FFirst = false;
        if (FQuoting && FSingle && Text.isEmpty())
            FOut += QLatin1String("\"\"");
        else if (FQuoting && (Text.contains(FSep) || Text.contains(u'"')))
            appendQuoted(FOut, Text);
        else
            FOut += Text;
    }

private:
    QString &FOut;
    bool FCsv = false;
    bool FQuoting = false;
    bool FFirst = true;
    bool FSingle = false;
    QChar FSep;
};

} // namespace

QString FormatCopyLine(const QStringList &Cells, TCopyOptions Options)
{
    QString out;
    TLineWriter w(out, Options);
    w.Begin(int(Cells.size()));
    for (const QString &cell : Cells)
        w.Cell(cell);
    return out;
}

QString FormatCopy(const TCopySource &Source, TCopyOptions Options)
{
    const bool titles = Options.testFlag(coTitles);
    const bool data = Options.testFlag(coData);
    const int64_t rows = countOf(Source.RowSpans);
    const int64_t cols = countOf(Source.ColSpans);
    int64_t lineCount = 0;
    if (titles && !Source.Transposed)
        ++lineCount;
    if (titles && !data && Source.Transposed)
        lineCount += rows;
    if (data)
        lineCount += rows;

    QString out;
    TLineWriter w(out, Options);
    auto endLine = [&] {
        if (lineCount != 1)
            out += CrLf;
    };
    if (titles && !Source.Transposed) {
        w.Begin(int(cols));
        forEachIndex(Source.ColSpans, [&](int c) { w.Cell(Source.Caption(c)); });
        endLine();
    }
    if (titles && !data && Source.Transposed) {
        forEachIndex(Source.RowSpans, [&](int r) {
            w.Begin(1);
            w.Cell(Source.Caption(r));
            endLine();
        });
    }
    if (data) {
        const bool rowCaption = titles && Source.Transposed;
        int64_t done = 0;
        forEachIndex(Source.RowSpans, [&](int r) {
            w.Begin(int(cols + (rowCaption ? 1 : 0)));
            if (rowCaption)
                w.Cell(Source.Caption(r));
            forEachIndex(Source.ColSpans, [&](int c) { w.Cell(Source.CellText(c, r)); });
            endLine();
            // After the first lines, make room for the rest at the size seen so far.
            if (++done == 64 && rows > 128)
                out.reserve(qsizetype(double(out.size()) / done * rows * 1.1));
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
