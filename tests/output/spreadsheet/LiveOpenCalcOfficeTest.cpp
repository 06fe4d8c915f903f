// Drives a real office through the office link module. Runs only where the Calc stage
// (scripts/ci.d/calc.sh) sets TAVRIMOOR_CALC_MODULE; elsewhere each test skips.
#include "output/FakeExportGrid.h"
#include "WorkbookReadBack.h"
#include "support/SharedAccessList.h"

#include "output/spreadsheet/CalcOffice.h"
#include "output/spreadsheet/CalcOfficeModule.h"
#include "output/spreadsheet/LiveOpenCalcExport.h"
#include "output/spreadsheet/NativeExcelExport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

class LiveOpenCalcOfficeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("TAVRIMOOR_CALC_MODULE"))
            GTEST_SKIP() << "needs an office: scripts/ci.d/calc.sh runs it";
        QString why;
        ASSERT_NE(TCalcOfficeModule::Office(&why), nullptr) << why.toStdString();
        ASSERT_TRUE(dir.isValid());
        // Blanks and "#" in every path the office sees.
        folder = dir.filePath(QStringLiteral("calc #1 out"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    // An office this process started ends with the test.
    void TearDown() override
    {
        if (ICalcOffice *office = TCalcOfficeModule::Office())
            office->Terminate();
    }

    // The first sheet of each file as the office's CSV export shows it (formatted texts), all
    // converted by one office of its own profile, so it never meets the one under test.
    QList<QStringList> CsvLines(const QStringList &Files)
    {
        const QString out = dir.filePath(QStringLiteral("csv"));
        QDir().mkpath(out);
        QProcess p;
        p.start(QStringLiteral("soffice"),
                QStringList{QLatin1String("-env:UserInstallation=") +
                                QUrl::fromLocalFile(dir.filePath(QStringLiteral("convert-profile")))
                                    .toString(QUrl::FullyEncoded),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                            QStringLiteral("csv"), QStringLiteral("--outdir"), out} +
                    Files);
        EXPECT_TRUE(p.waitForFinished(300000)) << "soffice did not finish";
        QList<QStringList> result;
        for (const QString &file : Files) {
            const QString csv = out + u'/' + QFileInfo(file).completeBaseName() + ".csv";
            QFile f(csv);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly))
                << csv.toStdString() << ": " << p.readAllStandardError().toStdString();
            QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
            for (QString &l : lines)
                l = l.trimmed();
            result << lines;
        }
        return result;
    }
    QStringList CsvLines(const QString &File) { return CsvLines(QStringList{File}).value(0); }

    static FakeExportGrid Grid(int Rows)
    {
        QList<QList<QVariant>> rows;
        for (int i = 1; i <= Rows; ++i)
            rows.append({i, QDateTime(QDate(2024, 3, i), QTime(13, 30)), "007"});
        FakeExportGrid g({"id", "when", "code"}, rows);
        g.Types = {idtNumber, idtDate, idtString};
        return g;
    }

    QTemporaryDir dir;
    QString folder;
};

TEST_F(LiveOpenCalcOfficeTest, DatesShowAsDatesAndTextsKeepTheirZeros)
{
    QStringList files;
    for (const QString name : {"book #1.xlsx", "book #2.xls", "book #3.ods"}) {
        FakeExportGrid grid = Grid(2);
        TLiveOpenCalcExport e;
        e.SetGrid(&grid);
        e.SaveToFilename = folder + u'/' + name;
        e.Execute();
        files << e.SaveToFilename;
    }
    const QList<QStringList> csv = CsvLines(files);
    for (int i = 0; i < files.size(); ++i) {
        const QStringList &lines = csv.at(i);
        ASSERT_EQ(lines.size(), 3)
            << files.at(i).toStdString() << ": " << lines.join('|').toStdString();
        EXPECT_EQ(lines.at(0), "id,when,code");
        // A date format, not the day number 45352.5625 the value travels as.
        static const QRegularExpression shown(
            QStringLiteral("^1,[^,]*(24|2024)[^,]*13:30[^,]*,007$"));
        EXPECT_TRUE(shown.match(lines.at(1)).hasMatch())
            << files.at(i).toStdString() << ": " << lines.at(1).toStdString();
    }
}

// Read back from the saved file: texts whole, doubles exact, time stamps as dates whether they
// carry milliseconds or microseconds (which arrive as text). The office's own writers (as of
// LibreOffice 7.4) keep 15 digits of a number in .ods and .xlsx, and hundredths of a second in
// the date values of .ods; .xls keeps the double.
TEST_F(LiveOpenCalcOfficeTest, ValuesGoInWholeAndOneKindPerColumn)
{
    const double numbers[] = {0.30000000000000004, 1.7976931348623157e308, 123456789.12345679};
    FakeExportGrid grid(
        {"txt", "num", "stamp"},
        {{"a\tb", numbers[0], QDateTime(QDate(2024, 3, 1), QTime(13, 30, 0, 123))},
         {"  two\nlines  ", numbers[1], QStringLiteral("2024-03-01 13:30:00.123456")},
         {"x", numbers[2], QStringLiteral("1950-01-02 00:00:00.000001")}});
    grid.Types = {idtString, idtNumber, idtDate};
    for (const QString name : {"values.ods", "values.xlsx", "values.xls"}) {
        SCOPED_TRACE(name.toStdString());
        const bool ods = name.endsWith(".ods"), xls = name.endsWith(".xls");
        TLiveOpenCalcExport e;
        e.SetGrid(&grid);
        e.SaveToFilename = folder + u'/' + name;
        e.Execute();
        READ_WORKBOOK_OR_SKIP(book, e.SaveToFilename);
        const WorkbookReadBack::TSheet &sheet = book.Sheet(book.Sheets.value(0));
        EXPECT_EQ(sheet.Cells.value("A2").Value.toString(), "a\tb");
        EXPECT_EQ(sheet.Cells.value("A3").Value.toString(), "  two\nlines  ");
        for (int row = 2; row <= 4; ++row) {
            const WorkbookReadBack::TCell number = sheet.Cells.value("B" + QString::number(row));
            EXPECT_EQ(number.Kind, "n") << row;
            const double want = numbers[row - 2];
            // (which writes the largest double whole)
            const double fifteen = std::strtod(QByteArray::number(want, 'g', 15).constData(), nullptr);
            EXPECT_EQ(number.Value.toDouble(), !xls && std::isfinite(fifteen) ? fifteen : want)
                << row;
            EXPECT_EQ(sheet.Cells.value("C" + QString::number(row)).Kind, "d") << row;
        }
        EXPECT_TRUE(sheet.Cells.value("C3").Value.toString().startsWith(
            ods ? "2024-03-01T13:30:00.12" : "2024-03-01T13:30:00.123"))
            << sheet.Cells.value("C3").Value.toString().toStdString();
    }
}

TEST_F(LiveOpenCalcOfficeTest, ACharacterTheDocumentCannotHoldIsRefused)
{
    FakeExportGrid grid({"txt"}, {{"ok"}, {QStringLiteral("bell\u0001")}});
    grid.Types = {idtString};
    TLiveOpenCalcExport e;
    e.SetGrid(&grid);
    e.SaveToFilename = folder + QStringLiteral("/control.ods");
    e.CloseAfterSave = true;
    try {
        e.Execute();
        ADD_FAILURE() << "the export went on";
    } catch (const Exception &x) {
        EXPECT_EQ(x.Message(), "Row 2, column 1 holds a control character Calc cannot carry.");
    }
    EXPECT_FALSE(QFileInfo::exists(e.SaveToFilename));
}

// A text with CR LF, read back from the file by another program: the own .xlsx and .xls
// writers keep it byte for byte. Every call that fills an office cell makes the CR a line
// break, so the Calc export refuses it naming the cell and leaves no file, whatever the format;
// a text with LF alone comes back from it as from the own writers.
TEST_F(LiveOpenCalcOfficeTest, CrLfIsRefusedRatherThanSavedAsLf)
{
    FakeExportGrid crlf({"t"}, {{"ok"}, {"a\r\nb"}});
    FakeExportGrid lf({"t"}, {{"ok"}, {"a\nb"}});
    crlf.Types = lf.Types = {idtString};
    // Cell A3 (the text under the heading and "ok") as UTF-8 in hex.
    const auto a3 = [](const WorkbookReadBack::TBook &Book) {
        return Book.Sheet(Book.Sheets.value(0)).Cells.value("A3").Value.toString().toUtf8().toHex();
    };
    for (const QString name : {"own.xlsx", "own.xls"}) {
        TNativeExcelExport own;
        own.SetGrid(&crlf);
        own.SaveToFilename = folder + u'/' + name;
        own.Execute();
        READ_WORKBOOK_OR_SKIP(book, own.SaveToFilename);
        EXPECT_EQ(a3(book), "610d0a62") << name.toStdString();
    }
    for (const QString name : {"calc.ods", "calc.xlsx", "calc.xls"}) {
        SCOPED_TRACE(name.toStdString());
        TLiveOpenCalcExport e;
        e.SetGrid(&crlf);
        e.SaveToFilename = folder + u'/' + name;
        e.CloseAfterSave = true;
        try {
            e.Execute();
            ADD_FAILURE() << "the export went on; the file holds "
                          << a3(WorkbookReadBack::Read(e.SaveToFilename)).data();
        } catch (const Exception &x) {
            EXPECT_EQ(x.Message(), "Row 2, column 1 holds a carriage return Calc cannot carry.");
        }
        EXPECT_FALSE(QFileInfo::exists(e.SaveToFilename));

        TLiveOpenCalcExport plain;
        plain.SetGrid(&lf);
        plain.SaveToFilename = folder + u'/' + "lf-" + name;
        plain.CloseAfterSave = true;
        plain.Execute();
        READ_WORKBOOK_OR_SKIP(book, plain.SaveToFilename);
        EXPECT_EQ(a3(book), "610a62");
    }
}

TEST_F(LiveOpenCalcOfficeTest, ATemplatePathWithBlanksAndHashIsFilled)
{
    const QString templ = folder + QStringLiteral("/my template #2.ods");
    {
        FakeExportGrid grid({"kept"}, {{QStringLiteral("from the template")}});
        TLiveOpenCalcExport e;
        e.SetGrid(&grid);
        e.SaveToFilename = templ;
        e.Execute();
    }
    FakeExportGrid grid = Grid(1);
    TLiveOpenCalcExport e;
    e.SetGrid(&grid);
    e.TemplateFilename = templ;
    e.WorksheetName = QStringLiteral("Data");
    e.SaveToFilename = folder + QStringLiteral("/filled #3.ods");
    e.CloseAfterSave = true;
    e.Execute();
    const QStringList lines = CsvLines(e.SaveToFilename);
    ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
    EXPECT_EQ(lines.at(0), "id,when,code");
    EXPECT_TRUE(QFileInfo::exists(templ));
}

TEST_F(LiveOpenCalcOfficeTest, AnEmptyResultSavesItsCaptions)
{
    FakeExportGrid grid = Grid(0);
    TLiveOpenCalcExport e;
    e.SetGrid(&grid);
    e.SaveToFilename = folder + QStringLiteral("/empty.xlsx");
    e.CloseAfterSave = true;
    e.Execute();
    EXPECT_EQ(CsvLines(e.SaveToFilename), QStringList{"id,when,code"});
}

TEST_F(LiveOpenCalcOfficeTest, AnExistingFileIsKeptWithoutTheOverwriteSetting)
{
    const QString target = folder + QStringLiteral("/twice.ods");
    for (bool second : {false, true}) {
        FakeExportGrid grid = Grid(second ? 2 : 1);
        TLiveOpenCalcExport e;
        e.SetGrid(&grid);
        e.SaveToFilename = target;
        if (!second) {
            e.Execute();
            continue;
        }
        try {
            e.Execute();
            ADD_FAILURE() << "the second save overwrote the file";
        } catch (const Exception &x) {
            EXPECT_EQ(x.Message(), "Couldn't save file or file already exists and "
                                   "NOOVERWRITEWARNING not used.");
        }
    }
    EXPECT_EQ(CsvLines(target).size(), 2);
}

TEST_F(LiveOpenCalcOfficeTest, CloseAfterSaveWithoutATargetEndsTheOfficeItStarted)
{
    FakeExportGrid grid = Grid(1);
    TLiveOpenCalcExport e;
    e.SetGrid(&grid);
    e.CloseAfterSave = true;
    e.Execute();
    // The office holds its profile's lock file while it runs. It has ended when the export
    // returns: an office started next on the profile would otherwise hand its work to the
    // ending one, whose documents then fail to save.
    const QString lock = qEnvironmentVariable("TAVRIMOOR_CALC_PROFILE") + "/.lock";
    EXPECT_FALSE(QFileInfo::exists(lock)) << "the office still runs";
}

// Whole numbers past 2^53 go in as their digits (a double would change them), as the own
// workbook writers keep them. Read back from each saved format.
TEST_F(LiveOpenCalcOfficeTest, WholeNumbersPast2To53ComeBackWhole)
{
    FakeExportGrid grid({"n", "t"}, {{qint64(9007199254740993LL), "a\nb"},
                                     {qint64(std::numeric_limits<qint64>::min()), "c"},
                                     {qint64(4096), "e"}});
    grid.Types = {idtNumber, idtString};
    for (const QString name : {"big.ods", "big.xlsx", "big.xls"}) {
        SCOPED_TRACE(name.toStdString());
        TLiveOpenCalcExport e;
        e.SetGrid(&grid);
        e.SaveToFilename = folder + u'/' + name;
        e.CloseAfterSave = true;
        e.Execute();
        READ_WORKBOOK_OR_SKIP(book, e.SaveToFilename);
        const WorkbookReadBack::TSheet &sheet = book.Sheet(book.Sheets.value(0));
        EXPECT_EQ(sheet.Cells.value("A2").Kind, "s");
        EXPECT_EQ(sheet.Cells.value("A2").Value.toString(), "9007199254740993");
        EXPECT_EQ(sheet.Cells.value("A3").Value.toString(), "-9223372036854775808");
        EXPECT_EQ(sheet.Cells.value("A4").Kind, "n");
        EXPECT_EQ(sheet.Cells.value("A4").Value.toDouble(), 4096.0);
        EXPECT_EQ(sheet.Cells.value("B2").Value.toString(), "a\nb");
    }
}

// Saved over another user's file shared through an access list and carrying an attribute, a
// hard link beside it: the file keeps its owner, group, mode, list and attribute, as the own
// .xlsx writer keeps them, and the other name keeps the old content.
TEST_F(LiveOpenCalcOfficeTest, SavingOverAnotherUsersFileKeepsWhatTheOwnWriterKeeps)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of other owners are made by root";
    const QByteArray acl = TestSupport::SharedReadAccessList();
    // Owner, group, mode, attribute and access list of a file, and the content of its link.
    const auto state = [](const QString &File) {
        const QByteArray path = QFile::encodeName(File);
        struct stat info
        {
        };
        if (::stat(path.constData(), &info) != 0)
            return QStringLiteral("(none)");
        QString text = QStringLiteral("%1:%2 %3 links=%4")
                           .arg(info.st_uid)
                           .arg(info.st_gid)
                           .arg(info.st_mode & 07777, 0, 8)
                           .arg(info.st_nlink);
        for (const char *name : {"user.note", "system.posix_acl_access"}) {
            QByteArray value(256, '\0');
            const ssize_t n = ::getxattr(path.constData(), name, value.data(), size_t(value.size()));
            text += u' ' + (n < 0 ? QStringLiteral("-") : QString::fromLatin1(value.left(n).toHex()));
        }
        return text;
    };
    const auto prepare = [&](const QString &File) {
        QFile f(File);
        if (!f.open(QIODevice::WriteOnly) || f.write("old") != 3)
            return false;
        f.close();
        const QByteArray path = QFile::encodeName(File);
        return ::chown(path.constData(), 65534, 50) == 0 && ::chmod(path.constData(), 0640) == 0 &&
               ::setxattr(path.constData(), "user.note", "kept", 4, 0) == 0 &&
               ::setxattr(path.constData(), "system.posix_acl_access", acl.constData(),
                          size_t(acl.size()), 0) == 0 &&
               ::link(path.constData(), QFile::encodeName(File + ".hard").constData()) == 0;
    };
    FakeExportGrid grid = Grid(2);
    const QString own = folder + QStringLiteral("/own.xlsx");
    const QString calcXlsx = folder + QStringLiteral("/calc.xlsx");
    const QString calcOds = folder + QStringLiteral("/calc.ods");
    for (const QString &file : {own, calcXlsx, calcOds})
        if (!prepare(file))
            GTEST_SKIP() << "the file system here keeps no extended attributes or access lists";
    const QString before = state(own);

    TNativeExcelExport native;
    native.SetGrid(&grid);
    native.SaveToFilename = own;
    native.Execute();
    for (const QString &file : {calcXlsx, calcOds}) {
        SCOPED_TRACE(file.toStdString());
        TLiveOpenCalcExport e;
        e.SetGrid(&grid);
        e.SaveToFilename = file;
        e.NoSaveOverwriteWarning = true;
        e.CloseAfterSave = true;
        e.Execute();
        EXPECT_EQ(state(file), state(own));
        QFile hard(file + ".hard");
        ASSERT_TRUE(hard.open(QIODevice::ReadOnly));
        EXPECT_EQ(hard.readAll(), "old");
        READ_WORKBOOK_OR_SKIP(book, file);
        EXPECT_EQ(book.Sheet(book.Sheets.value(0)).Cells.value("C2").Value.toString(), "007");
    }
    // The own writer kept them all (one link fewer: the hard link keeps the old file).
    EXPECT_EQ(state(own), QString(before).replace(QStringLiteral("links=2"),
                                                 QStringLiteral("links=1")));
}

} // namespace
