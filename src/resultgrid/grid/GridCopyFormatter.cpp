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

bool IsLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// TAB-separated text as spreadsheet programs write it: a cell that starts with a double quote
// and has its closing one before a TAB or line end is that quoted text (doubled quotes are
// one), across TABs and line breaks; any other cell is taken as it stands.
std::vector<QStringList> ReadTabText(const QString &Text)
{
    std::vector<QStringList> lines;
    QStringList cells;
    const qsizetype n = Text.size();
    qsizetype i = 0;
    for (;;) {
        bool quoted = false;
        if (i < n && Text.at(i) == u'"') {
            QString cell;
            qsizetype j = i + 1;
            while (j < n) {
                if (Text.at(j) == u'"') {
                    if (j + 1 < n && Text.at(j + 1) == u'"') {
                        cell += u'"';
                        j += 2;
                        continue;
                    }
                    quoted = j + 1 == n || Text.at(j + 1) == u'\t' || IsLineBreak(Text.at(j + 1));
                    break;
                }
                cell += Text.at(j++);
            }
            if (quoted) {
                cells.append(cell.isNull() ? QStringLiteral("") : cell);
                i = j + 1;
            }
        }
        if (!quoted) {
            qsizetype j = i;
            while (j < n && Text.at(j) != u'\t' && !IsLineBreak(Text.at(j)))
                ++j;
            // An empty cell that is not quoted is a null.
            cells.append(j > i ? Text.mid(i, j - i) : QString());
            i = j;
        }
        if (i < n && Text.at(i) == u'\t') {
            ++i;
            continue;
        }
        lines.push_back(std::move(cells));
        cells = QStringList();
        if (i >= n)
            break;
        i += Text.at(i) == u'\r' && i + 1 < n && Text.at(i + 1) == u'\n' ? 2 : 1;
        if (i >= n)
            break;
    }
    return lines;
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
        // An empty text is two double quotes, told from a null (nothing), which a paste reads
        // back as such; so is the one empty cell of a line in the quoting forms.
        if ((FQuoting && FSingle && Text.isEmpty()) || (Text.isEmpty() && !Text.isNull()))
            FOut += QLatin1String("\"\"");
        else if (NeedsQuotes(Text))
            appendQuoted(FOut, Text);
        else
            FOut += Text;
    }

private:
    // A cell that would end its line or row early, or start a quoted one, is read back whole
    // by spreadsheet programs only when quoted.
    bool NeedsQuotes(const QString &Text) const
    {
        return Text.contains(FSep) || Text.contains(u'"') || Text.contains(u'\r') ||
               Text.contains(u'\n');
    }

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
    if (!Options.testFlag(poCSVFormat)) {
        out.Lines = ReadTabText(Text);
        return out;
    }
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
        else
            CSVLineToStrings(line, cells);
        out.Lines.push_back(std::move(cells));
    }
    return out;
}
