// Find and replace benchmark, two modes called by run.sh:
//   generate <file>            writes a 10 MB script of CR LF lines with about 85,000 matches
//                              of \bcust_[a-z]+_id\b;
//   run <file> <out> <runs>    loads it into an offscreen editor and times, best of <runs>,
//                              Replace All of the pattern by "customer_key" (regex, Wrap) and
//                              Find Next of a pattern found nowhere (one pass over the text);
//                              writes the edited text to <out> and prints "replace_ms count
//                              find_ms".
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/findreplace/EditorFindRoutines.h"
#include "editoraids/findreplace/EditorReplaceAll.h"
#include "editoraids/findreplace/FindResultsLine.h"
#include "editoraids/routines/EditorHighlighterRoutines.h"
#include "editoraids/routines/SharedEditorObjects.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <limits>

namespace {

// A minimal results line, so that the find and replace routines can report their outcome without a
// real window around the editor. It keeps just the latest message.
class TResults : public IFindResultsLine
{
public:
    bool ResultsLineUsable() const override { return true; }
    void SetResultsText(const QString &text) override { Text = text; }
    QString Text;
};

// Repeats four kinds of line, two of which hold one match each: cust_name_id and cust_region_id.
// cust_note_idx is a near miss, because the x after "id" leaves no word boundary there.
int generate(const QString &path)
{
    QByteArray out;
    // Slightly more than the limit, since the loop checks the size before each line and so
    // overshoots by up to one line; the buffer need not grow at the end.
    out.reserve(10'600'000);
    for (int i = 0; out.size() < 10'000'000; ++i) {
        QByteArray line;
        switch (i % 4) {
        case 0:
            // arg fills both %1 places with the same number, so i = 4 gives amount_4 and o4.
            line = QStringLiteral("select cust_name_id, amount_%1, order_date from orders o%1")
                       .arg(i)
                       .toLatin1();
            break;
        case 1:
            line = QStringLiteral("  where cust_region_id = %1 and status <> 'closed' -- "
                                  "cust_note_idx")
                       .arg(i)
                       .toLatin1();
            break;
        case 2:
            line = QStringLiteral("  and total > %1.50 and note = 'x'").arg(i).toLatin1();
            break;
        default:
            line = QStringLiteral("  group by order_date, amount_%1 having count(*) > 1;")
                       .arg(i)
                       .toLatin1();
            break;
        }
        out += line;
        out += "\r\n";
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size())
        return 1;
    return 0;
}

// Needs runs of at least 1: both best times start at the largest qint64 and are lowered only
// inside the loops.
int run(const QString &path, const QString &outPath, int runs)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QString text = QString::fromUtf8(f.readAll());
    CreateSharedEditorObjects();
    SqlEditor editor;
    AssignSQLHighlighter(editor);
    editor.SetChangeTrackerVisible(true);
    editor.resize(1000, 800);
    editor.show();
    // Handles the pending show and resize events now, so that they do not fall into the first
    // measurement.
    QApplication::processEvents();

    qint64 bestReplace = std::numeric_limits<qint64>::max();
    int count = 0;
    TResults results;
    for (int r = 0; r < runs; ++r) {
        // Reloads the original text each round, because the round before has replaced every match
        // and would leave nothing to do. Loading and its events stay outside the timer.
        editor.LoadText(text);
        editor.SetCaretXY({1, 100}); // Wrap: from the top whatever the caret
        QApplication::processEvents();
        TFindUserChoices choices{frucDown, frucWrap, frucRegEx, frucReplaceAllAction};
        QElapsedTimer t;
        t.start();
        count = ReplaceAllInEditor(editor, &results, QStringLiteral("\\bcust_[a-z]+_id\\b"),
                                   QStringLiteral("customer_key"), choices);
        bestReplace = std::min(bestReplace, t.elapsed());
    }
    // Saves the text as the last replace round left it, before the find rounds, which then search
    // this edited text.
    QFile out(outPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(editor.Text().toUtf8()) < 0)
        return 1;

    qint64 bestFind = std::numeric_limits<qint64>::max();
    bool found = true;
    for (int r = 0; r < runs; ++r) {
        // Back to the top each time: the search below goes down without wrapping, so from any
        // other position it would cover only part of the text.
        editor.SetCaretXY({1, 1});
        QElapsedTimer t;
        t.start();
        found = FindInEditor(editor, &results, QStringLiteral("\\bnowhere_[a-z]+_id\\b"),
                             {frucDown, frucRegEx, frucFindAction});
        bestFind = std::min(bestFind, t.elapsed());
    }
    // Four numbers on one line: best replace time in ms, replacements in the last round, best find
    // time in ms, and 1 or 0 for whether the last search found something. The pattern is meant to
    // match nowhere, so the last should be 0.
    std::printf("%lld %d %lld %d\n", static_cast<long long>(bestReplace), count,
                static_cast<long long>(bestFind), found ? 1 : 0);
    FreeSharedEditorObjects();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("generate"))
        return generate(args[2]);
    if (args.size() == 5 && args[1] == QLatin1String("run"))
        return run(args[2], args[3], args[4].toInt());
    std::fprintf(stderr, "usage: bench_findreplace generate <file> | run <file> <out> <runs>\n");
    return 2;
}
