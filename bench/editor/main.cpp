// Editor benchmark: load a generated 10 MB script (200,000 lines with block comments and
// strings) into an offscreen editor, paint its last screen, then type 100 characters at its
// first, middle and last line (and delete them again) and time each keystroke with the
// repaint it causes.
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/editor/SqlEditorLexer.h"
#include "editoraids/highlighter/SynKvSQLSyn.h"
#include "editoraids/routines/EditorBracketRoutines.h"
#include "editoraids/routines/EditorHighlighterRoutines.h"
#include "editoraids/routines/EditorSetup.h"
#include "editoraids/routines/SharedEditorObjects.h"

#include "../BenchResult.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

// With mixed, the lines end in turn in CR LF, LF, CR and CR LF again, as a file edited on
// several systems does.
QString generateScript(int lines, bool mixed)
{
    static const QString breaks[] = {QStringLiteral("\r\n"), QStringLiteral("\n"),
                                     QStringLiteral("\r"), QStringLiteral("\r\n")};
    QString text;
    text.reserve(lines * 56);
    for (int i = 0; i < lines; ++i) {
        text += QStringLiteral("   ");
        switch (i % 8) {
        case 0:
            text += QStringLiteral("/* block comment %1 opens here").arg(i);
            break;
        case 1:
            text += QStringLiteral("   and closes on the next line */ select %1 from dual;").arg(i);
            break;
        case 2:
            text += QStringLiteral("insert into t%1 (a, b) values ('text %1', 'more');").arg(i);
            break;
        case 3:
            text += QStringLiteral("select col_%1, q'[it's]' from tab where x = :v; -- c").arg(i);
            break;
        case 4:
            text += QStringLiteral("update \"Quoted Name %1\" set s = 'multi").arg(i);
            break;
        case 5:
            text += QStringLiteral("line string %1' where id = %1;").arg(i);
            break;
        case 6:
            text += QStringLiteral("  begin dbms_output.put_line('x' || %1); end;").arg(i);
            break;
        default:
            text += QStringLiteral("delete from t where a between 1 and %1 /* c */;").arg(i);
            break;
        }
        text += mixed ? breaks[i % 4] : breaks[0];
    }
    return text;
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int lineCount = 200000;
    const bool mixed = argc > 1 && QByteArray(argv[1]) == "--mixed";
    const QString script = generateScript(lineCount, mixed);
    std::printf("script: %d lines%s, %.1f MB (UTF-8)\n", lineCount,
                mixed ? " with mixed line breaks" : "",
                double(script.toUtf8().size()) / (1024.0 * 1024.0));

    CreateSharedEditorObjects();
    SqlEditor editor;
    SetupEditorDefaults(editor);
    AssignSQLHighlighter(editor);
    editor.resize(1000, 800);
    editor.show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    const qint64 cpuStart = threadCpuNs();
    editor.LoadText(script);
    const qint64 loaded = timer.nsecsElapsed();
    editor.SetTopLine(editor.LineCount() - editor.LinesInWindow() + 1);
    editor.viewport()->repaint();
    const qint64 painted = timer.nsecsElapsed();
    // The processor time of this thread too: on a machine busy with other work the wall time
    // also counts the waits for a processor.
    std::printf("load: %.1f ms, first paint of the last screen: %.1f ms, total %.1f ms "
                "(target < 500 ms); processor time %.1f ms\n",
                ms(loaded), ms(painted - loaded), ms(painted), ms(threadCpuNs() - cpuStart));
    BenchResult("10 MB load + paint of the last screen", ms(painted), "ms", "<500");

    // Styles what the next paint would need, so that styling and painting are timed apart.
    auto styleVisible = [&editor]() {
        const long last = editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE) +
                          editor.LinesInWindow() + 1;
        const long end =
            editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION,
                                 (unsigned long)std::min<long>(last, editor.LineCount() - 1));
        const long styled = editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
        if (styled < end)
            editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, (unsigned long)styled, end);
    };
    auto report = [](const char *what, std::vector<double> &v, std::vector<double> &st, int lines) {
        const auto worst = std::max_element(v.begin(), v.end());
        const long worstIndex = long(worst - v.begin());
        double sum = 0;
        for (double d : v)
            sum += d;
        double styleSum = 0;
        for (double d : st)
            styleSum += d;
        std::sort(v.begin(), v.end());
        std::sort(st.begin(), st.end());
        std::printf("%s (key, styling and a full repaint): mean %.2f ms, worst %.2f ms (key %ld), "
                    "median %.2f ms (target < 5 ms)\n  of which styling: mean %.3f ms, worst "
                    "%.3f ms; most lines restyled by one key: %d\n",
                    what, sum / double(v.size()), v.back(), worstIndex + 1, v[v.size() / 2],
                    styleSum / double(st.size()), st.back(), lines);
        BenchResult((std::string(what) + ", mean").c_str(), sum / double(v.size()), "ms", "<5");
        BenchResult((std::string(what) + ", worst").c_str(), v.back(), "ms", "<5");
    };
    // Times 100 edits, each with the styling and the full repaint it causes.
    auto timeKeys = [&](const QString &what, const std::function<void(int)> &edit) {
        std::vector<double> keys;
        std::vector<double> styling;
        int maxLines = 0;
        for (int i = 0; i < 100; ++i) {
            timer.restart();
            edit(i);
            const qint64 typedAt = timer.nsecsElapsed();
            styleVisible();
            styling.push_back(ms(timer.nsecsElapsed() - typedAt));
            editor.viewport()->repaint();
            keys.push_back(ms(timer.nsecsElapsed()));
            maxLines = std::max(maxLines, editor.SqlLexer()->LastStyledLineCount());
        }
        report(what.toLatin1().constData(), keys, styling, maxLines);
    };
    const QString typed = QStringLiteral("select abc, 'x' from dual where 1 = 1 ");

    // Typing at the first, the middle and the last line: the caret goes to the line's end,
    // each key is typed and painted; then the typed text is deleted key by key (the other
    // half of editing), so each run starts from the same text.
    for (const int line : {1, lineCount / 2, lineCount}) {
        editor.SetCaretXY({editor.LineLength(line) + 1, line});
        editor.viewport()->repaint();
        timeKeys(QStringLiteral("keystroke at line %1").arg(line),
                 [&](int i) { QTest::keyClick(&editor, typed[i % typed.size()].toLatin1()); });
        timeKeys(QStringLiteral("backspace at line %1").arg(line),
                 [&](int) { QTest::keyClick(&editor, Qt::Key_Backspace); });
    }

    // The same at line 1 while the last screen stays in view: the restyle must stop where the
    // line ranges agree again instead of running down to the visible lines.
    editor.SetTopLine(editor.LineCount() - editor.LinesInWindow() + 1);
    editor.viewport()->repaint();
    timeKeys(QStringLiteral("insert at line 1, last screen shown"), [&](int i) {
        const QByteArray c(1, typed[i % typed.size()].toLatin1());
        editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, c.constData());
    });

    // The bracket commands on the whole script: nothing encloses the caret on the last line,
    // and a "(" without partner is added at the first line.
    editor.SetCaretXY({4, editor.LineCount()});
    timer.restart();
    SelectEnclosingBrackets(editor);
    const double selectMs = ms(timer.nsecsElapsed());
    editor.ReplaceRange({1, 1}, {1, 1}, QStringLiteral("("));
    editor.SetCaretXY({1, 1});
    timer.restart();
    GotoMatchingBracket(editor);
    const double gotoMs = ms(timer.nsecsElapsed());
    editor.Undo();
    std::printf("select enclosing brackets with none around the last line: %.1f ms; go to the "
                "partner of an unmatched bracket at line 1: %.1f ms (each bounded to about "
                "100 ms)\n",
                selectMs, gotoMs);
    BenchResult("select enclosing brackets, last line", selectMs, "ms", "bounded to ~100 ms");
    BenchResult("go to an unmatched bracket's partner", gotoMs, "ms", "bounded to ~100 ms");

    if (argc > 2 && QByteArray(argv[1]) == "--screenshot") {
        SqlEditor small;
        SetupEditorDefaults(small);
        AssignSQLHighlighter(small);
        small.resize(700, 300);
        small.LoadText(script.left(1200));
        small.show();
        small.grab().save(QString::fromLocal8Bit(argv[2]));
        std::printf("screenshot: %s\n", argv[2]);
    }
    editor.SetHighlighter(nullptr);
    FreeSharedEditorObjects();
    return 0;
}
