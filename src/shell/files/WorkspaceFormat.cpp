/*
 * Turns a list of tabs into one text and back. Write puts out a header for each tab and then the
 * tab's own lines; Read takes a header and collects what follows until the next one. Two disguises
 * keep headers and text apart: escaped line breaks hold a header to one line, and an extra leading
 * blank keeps a text line from passing for a header. Read undoes both, so each pair of writing and
 * reading steps must change together.
 */
#include "WorkspaceFormat.h"

#include "foundation/strings/CsvRoutines.h"
#include "foundation/strings/StringSearch.h"

// The double quote at the front is the one HeaderItem adds: the first item holds a blank and so is
// written quoted. Without that quoting IsHeader would not know the headers HeaderLine makes.
const QString TWorkspaceFormat::HeaderMarker = QStringLiteral("\"REM WORKSPACETAB");

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A caption or linked name may hold line breaks (a file may be named so), and the header is one
// line: CR and LF are written as ESC "r" and ESC "n", ESC itself as two. Older files hold no such
// pairs, and a lone ESC that begins none reads as itself.
constexpr char16_t kEscape = 0x1B;

QString EscapeBreaks(const QString &Item)
{
    // Doubling ESC keeps a caption that really holds ESC and "n" apart from one that holds a line
    // feed: the first is written ESC ESC "n", the second ESC "n".
    if (!Item.contains(u'\r') && !Item.contains(u'\n') && !Item.contains(QChar(kEscape)))
        return Item;
    QString out;
    out.reserve(Item.size() + 8);
    for (const QChar c : Item) {
        if (c == u'\r' || c == u'\n' || c == QChar(kEscape)) {
            out += QChar(kEscape);
            out += c == u'\r' ? QChar(u'r') : c == u'\n' ? QChar(u'n') : c;
        } else {
            out += c;
        }
    }
    return out;
}

QString UnescapeBreaks(const QString &Item)
{
    if (!Item.contains(QChar(kEscape)))
        return Item;
    QString out;
    out.reserve(Item.size());
    for (qsizetype i = 0; i < Item.size(); ++i) {
        // At the last character next is a null character, which matches no pair, so an ESC at the
        // end is kept.
        const QChar next = i + 1 < Item.size() ? Item[i + 1] : QChar();
        if (Item[i] == QChar(kEscape) &&
            (next == u'r' || next == u'n' || next == QChar(kEscape))) {
            out += next == u'r' ? QChar(u'\r') : next == u'n' ? QChar(u'\n') : next;
            // The second half of a pair is skipped so that it cannot begin another: ESC ESC "r"
            // gives ESC and "r", not ESC and a carriage return.
            ++i;
            continue;
        }
        out += Item[i];
    }
    return out;
}

// Blanks, control characters, commas and double quotes make a header item quoted.
QString HeaderItem(const QString &Item)
{
    bool quote = false;
    for (const QChar c : Item) {
        if (c.unicode() <= 0x20 || c == QLatin1Char(',') || c == QLatin1Char('"') ||
            c.category() == QChar::Other_Control) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return Item;
    QString quoted = Item;
    // Inner quotes are doubled before the outer ones go on: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

qsizetype LeadingBlanks(const QString &Line)
{
    qsizetype i = 0;
    while (i < Line.size() && (Line[i] == QLatin1Char(' ') || Line[i] == QLatin1Char('\t')))
        ++i;
    return i;
}

bool LooksLikeHeaderAfterBlanks(const QString &Line)
{
    return QStringView(Line).mid(LeadingBlanks(Line)).startsWith(TWorkspaceFormat::HeaderMarker);
}

} // namespace

bool TWorkspaceFormat::IsHeader(const QString &Line)
{
    return Line.startsWith(HeaderMarker);
}

QString TWorkspaceFormat::HeaderLine(int Position, const TWorkspaceTab &Tab)
{
    // The position is written for the header only. Read ignores the first item's number and takes
    // the tabs in the order it meets them.
    const QStringList items{QStringLiteral("REM WORKSPACETAB") + QString::number(Position),
                            EscapeBreaks(Tab.Caption), EscapeBreaks(Tab.FileName),
                            QString::number(Tab.LineCount)};
    QStringList written;
    for (const QString &item : items)
        written << HeaderItem(item);
    return written.join(QLatin1Char(','));
}

QString TWorkspaceFormat::Write(const QList<TWorkspaceTab> &Tabs)
{
    QString text;
    for (int i = 0; i < Tabs.size(); ++i) {
        const TWorkspaceTab &tab = Tabs[i];
        text += HeaderLine(i, tab) + kCrLf;
        // An empty text gets no closing break either, so its header is followed directly by the
        // next one.
        if (!tab.FileName.isEmpty() || tab.Text.isEmpty())
            continue;
        for (const auto &[line, lineBreak] : SplitLinesWithBreaks(tab.Text)) {
            if (LooksLikeHeaderAfterBlanks(line))
                text += QLatin1Char(' ');
            text += line + lineBreak;
        }
        // This break puts the next header on a line of its own even when the text ends without
        // one. It is added also after a text that ends in a break: "a" CR LF is written with two,
        // and Read takes one off.
        text += kCrLf;
    }
    return text;
}

TWorkspaceReadResult TWorkspaceFormat::Read(const QString &Text)
{
    TWorkspaceReadResult result;
    const auto lines = SplitLinesWithBreaks(Text);
    qsizetype i = 0;
    while (i < lines.size()) {
        const QString &header = lines[i++].first;
        if (!IsHeader(header)) {
            // Only the first line can end up here: the inner loop below stops just at a header or
            // at the end of the lines.
            result.Valid = false;
            break;
        }
        QStringList items;
        CSVLineToStrings(header, items);
        // A short header reads its missing items as empty.
        while (items.size() < 4)
            items << QString();
        TWorkspaceTab tab;
        tab.Caption = UnescapeBreaks(items[1]);
        tab.FileName = UnescapeBreaks(items[2]);
        // A missing or unreadable count gives 0, which does not affect how many lines are read.
        tab.LineCount = items[3].toInt();
        for (; i < lines.size() && !IsHeader(lines[i].first); ++i) {
            const auto &[line, lineBreak] = lines[i];
            // Just one blank goes, and only before something like a header: a header-like line
            // with two blanks was written with three and gets its two back. Other indented lines
            // stay as they are.
            if (line.startsWith(QLatin1Char(' ')) && LooksLikeHeaderAfterBlanks(line))
                tab.Text += QStringView(line).mid(1);
            else
                tab.Text += line;
            tab.Text += lineBreak;
        }
        // The break written after the text is no part of it.
        if (tab.Text.endsWith(kCrLf))
            tab.Text.chop(2);
        else if (tab.Text.endsWith(u'\n') || tab.Text.endsWith(u'\r'))
            tab.Text.chop(1);
        result.Tabs << tab;
    }
    return result;
}
