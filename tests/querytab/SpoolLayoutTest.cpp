/*
 * These tests check how a result set is turned into text lines and where those lines go. A small
 * in-memory table stands in for a query result, so widths, alignment and titles can be worked out
 * by hand. The layout is checked first as a list of lines, then through the writers that send it
 * to the spool file and the text page, including a long result written with pauses. The last test
 * covers the separate line buffer of the log page.
 */
#include "querytab/spool/LogPageLines.h"
#include "querytab/spool/TabSpool.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TableSource : ISpoolDataSource
{
    QStringList fields;
    QList<bool> numeric;
    QList<QStringList> rows;
    bool open = true;
    // No row is current at first: FieldText indexes rows with this value, so a successful MoveTo
    // has to come before it.
    int current = -1;
    QString suffix; // what the column settings add to each text

    bool IsOpen() const override { return open; }
    int FieldCount() const override { return int(fields.size()); }
    QString FieldName(int f) const override { return fields[f]; }
    bool IsNumericField(int f) const override { return numeric[f]; }
    int RecordCount() const override { return int(rows.size()); }
    bool MoveTo(int r) override
    {
        // Stored even when out of range; the false result is the caller's sign not to read any
        // field.
        current = r;
        return r >= 0 && r < rows.size();
    }
    QString FieldText(int f, bool withSettings) const override
    {
        // The suffix makes it visible in the output whether the caller asked for the text with its
        // column settings.
        return rows[current][f] + (withSettings ? suffix : QString());
    }
};

// The two columns get their widths from different places: ENAME (5) is longer than its values,
// while 12345678 (8) is longer than its heading SAL.
TableSource Emp()
{
    TableSource t;
    t.fields = {"ENAME", "SAL"};
    t.numeric = {false, true};
    t.rows = {{"KING", "5000"}, {"AL", "12345678"}};
    return t;
}

TEST(SpoolLayoutTest, TTitleWords)
{
    struct Case
    {
        const char *statement;
        const char *title;
        const char *alignment;
    };
    // An alignment word may stand before or after the title, and the last one counts: CE followed
    // by R gives RIGHT. Of several loose words the last becomes the title. FORMAT, COL, TAB and
    // SKIP use up the value after them, so 999, 10, 3 and 2 never show up as titles. A trailing
    // OFF clears the alignment but keeps the title already read.
    const Case cases[] = {
        {"TTITLE 'Monthly report'", "Monthly report", "LEFT"},
        {"ttitle center 'Monthly report';", "Monthly report", "CENTER"},
        {"TTITLE CE \"Q1\" R", "Q1", "RIGHT"},
        {"TTITLE OFF", "", ""},
        {"TTITLE ON BOLD x", "x", "LEFT"},
        {"TTITLE LE a b", "b", "LEFT"},
        {"TTITLE FORMAT 999 COL 10 TAB 3 t", "t", "LEFT"},
        {"TTITLE SKIP 2 t", "t", "LEFT"},
        {"TTITLE S x2 t", "t", "LEFT"}, // "x2" is no count, so it is the title until "t"
        {"TTITLE C -- comment\n t", "t", "LEFT"},
        {"TTITLE RIGHT 'a' OFF", "a", ""},
    };
    for (const Case &c : cases) {
        TTabSpool spool;
        spool.RunTTitleCommand(c.statement);
        EXPECT_EQ(spool.SpoolTitle, c.title) << c.statement;
        EXPECT_EQ(spool.SpoolTitleAlignment, c.alignment) << c.statement;
    }
}

TEST(SpoolLayoutTest, ColumnsHeadingAndTitle)
{
    TTabSpool spool;
    TableSource t = Emp();
    t.suffix = "*";
    spool.RunTTitleCommand("TTITLE CENTER 'Rep'");
    // Widths 5 and 8: S = 6 + 9 - 1 = 14; centred to 14/2 + 3/2 = 8 characters.
    const QStringList expected = {
        "     Rep",         "", "ENAME      SAL ", "----- -------- ", "KING*    5000* ",
        "AL*   12345678* ", ""};
    // Widths are measured without the column settings. "12345678*" therefore has 9 characters in a
    // column of 8 and is not cut; its line grows to 16 characters where the others have 15.
    EXPECT_EQ(spool.DataSetLines(t, true).join('|').toStdString(),
              expected.join('|').toStdString());

    spool.RunTTitleCommand("TTITLE RIGHT 'Rep'");
    // Right alignment ends the title at S: 11 blanks and 3 letters make 14.
    EXPECT_EQ(spool.DataSetLines(t, true).first(), "           Rep");
    // The text page gets no title.
    EXPECT_EQ(spool.DataSetLines(t, false).first(), "ENAME      SAL ");

    spool.HeadingFlag = false;
    spool.EmbeddedFlag = true;
    spool.NoSeparators = true;
    spool.RunTTitleCommand("TTITLE OFF");
    // Without heading and separators the cells run together unpadded, and no closing blank line
    // follows.
    EXPECT_EQ(spool.DataSetLines(t, true), (QStringList{"KING*5000*", "AL*12345678*"}));

    t.open = false;
    spool.EmbeddedFlag = false;
    // A closed source still gives one empty line here, not an empty list.
    EXPECT_EQ(spool.DataSetLines(t, false), QStringList{QString()});
}

TEST(SpoolLayoutTest, TitleOfFortyCharacters)
{
    TTabSpool spool;
    TableSource t;
    t.fields = {QString(19, 'A'), QString(19, 'B')};
    t.numeric = {false, false};
    spool.RunTTitleCommand("TTITLE CENTER 'Monthly report'");
    // With no rows the headings alone set the widths: S = 20 + 20 - 1 = 39, and the 14-character
    // title is padded to 39/2 + 14/2 = 19 + 7 = 26.
    EXPECT_EQ(spool.DataSetLines(t, true).first().size(), 26);
}

TEST(SpoolLayoutTest, WritersReachFileAndTextPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TTabSpool spool;
    spool.DefaultSpoolDir = [&] { return dir.path(); };
    spool.FeedbackFlag = false;
    QStringList text;
    spool.OnTextViewLine = [&](const QString &l) { text << l; };
    TableSource t = Emp();
    t.suffix = "*";
    spool.RunTTitleCommand("TTITLE 'Rep'");

    spool.SpoolDataSetToFile(t); // no spool file: nothing happens
    EXPECT_FALSE(spool.IsSpooling());

    // The text page: no title; the rows with their column settings.
    spool.SpoolDataSetToTextView(t);
    const QStringList rows = {"ENAME      SAL ", "----- -------- ", "KING*    5000* ",
                              "AL*   12345678* ", ""};
    EXPECT_EQ(text.join('|').toStdString(), rows.join('|').toStdString());

    // The spool file: the title first, every line ended by CR LF.
    spool.RunSpoolCommand("spool rep");
    spool.SpoolDataSetToFile(t);
    spool.CloseSpool();
    QFile file(dir.filePath("rep.lst"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The last entry of rows is empty, so joining and adding one more CR LF yields the closing
    // blank line.
    EXPECT_EQ(file.readAll().toStdString(),
              (QByteArray("\xEF\xBB\xBFRep\r\n\r\n") + (rows.join("\r\n") + "\r\n").toUtf8())
                  .toStdString());
}

// A long result is written in blocks with a pause for the window between them; what reaches
// the file and the text page is the same as without the pauses.
TEST(SpoolLayoutTest, LongResultsPauseForTheWindowAndLoseNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TableSource t;
    t.fields = {"ID", "NAME"};
    t.numeric = {true, false};
    for (int r = 0; r < 20000; ++r)
        t.rows << QStringList{QString::number(r), QStringLiteral("row %1").arg(r)};
    // Runs one complete spool with its own TTabSpool, so the two runs differ only in file name and
    // in whether the pause callback is set.
    auto spoolTo = [&](const QString &name, bool pauses, int &pauseCount, QStringList &text) {
        TTabSpool spool;
        spool.DefaultSpoolDir = [&] { return dir.path(); };
        spool.FeedbackFlag = false;
        // With a slice of 0 ms a pause is due at the first chance, so the pause count does not
        // hang on the speed of the machine.
        spool.LongWriteSliceMs = 0;
        if (pauses)
            spool.OnLongWrite = [&] { ++pauseCount; };
        spool.OnTextViewLine = [&](const QString &l) { text << l; };
        spool.RunSpoolCommand("spool " + name);
        spool.SpoolDataSetToFile(t);
        spool.SpoolDataSetToTextView(t);
        spool.CloseSpool();
        QFile file(dir.filePath(name + ".lst"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    int pausesWith = 0, pausesWithout = 0;
    QStringList textWith, textWithout;
    const QByteArray with = spoolTo("with", true, pausesWith, textWith);
    const QByteArray without = spoolTo("without", false, pausesWithout, textWithout);
    EXPECT_GT(pausesWith, 2);
    EXPECT_EQ(with.size(), without.size());
    // Compared as a plain condition so that a failure does not print both large files.
    EXPECT_TRUE(with == without);
    EXPECT_EQ(textWith, textWithout);
    // The 3 extra lines are the heading, the dashes and the closing blank line.
    EXPECT_EQ(textWith.size(), 20000 + 3);
    // The last row arrived: the number fills its column of 5 digits, then come one blank and the
    // name.
    EXPECT_TRUE(with.contains("19999 row 19999"));
}

TEST(SpoolLayoutTest, LogPageKeepsLimitPlusOneLines)
{
    TLogPageLines page;
    page.LogLineLimit = 3;
    int dropped = 0;
    // AddLogLine returns how many old lines it removed. With a limit of 3 the page holds 4 lines,
    // so the fifth and the sixth call each drop one, 2 in all.
    for (int i = 1; i <= 6; ++i)
        dropped += page.AddLogLine(QString::number(i));
    EXPECT_EQ(page.Lines(), (QStringList{"3", "4", "5", "6"}));
    EXPECT_EQ(dropped, 2);
}

} // namespace
