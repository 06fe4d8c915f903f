/*
 * Checks how the text of an EXPORT command becomes export options. Each test walks a table of
 * statements, parses each one into a fresh TExportOptions and compares the fields that the
 * statement should set. The first covers types, option words and arguments, the second the choice
 * of encoding, the third the script errors. Nothing is exported and no file is touched, so the
 * paths need not exist.
 */
#include "querytab/runner/ExportCommandParse.h"
#include "querytab/runner/ScriptRunTypes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One statement and the checks on its result; a check looks only at the fields that matter for
// that statement.
struct Case
{
    const char *statement;
    std::function<void(const TExportOptions &)> check;
};

TEST(ExportCommandParseTest, TypesOptionsAndArguments)
{
    // Relative names are resolved against this folder: out.csv gives /work/here/out.csv, and
    // ../up.csv gives /work/up.csv with the dots removed.
    const QString cwd = QStringLiteral("/work/here");
    const Case cases[] = {
        {"EXPORT CSV out.csv;",
         [](const TExportOptions &o) {
             EXPECT_EQ(o.CurrentExportFormat, efCSV);
             EXPECT_EQ(o.Filename, "/work/here/out.csv");
             EXPECT_EQ(o.RequestedEncoding, TEncoding::ANSI());
             EXPECT_TRUE(o.IncludeColumnHeaders);
         }},
        {"export csv '/tmp/a b.csv' noheaders alwaysqualify UseSemicolon",
         [](const TExportOptions &o) {
             // The quotes keep the blank inside the name, and an absolute path ignores the working
             // folder.
             EXPECT_EQ(o.Filename, "/tmp/a b.csv");
             EXPECT_FALSE(o.IncludeColumnHeaders);
             EXPECT_TRUE(o.AlwaysQualifyFields);
             EXPECT_TRUE(o.CSVUseSemiColon);
         }},
        {"EXPORT TAB sub/t.txt NOTITLES",
         [](const TExportOptions &o) {
             EXPECT_EQ(o.CurrentExportFormat, efDelimited);
             EXPECT_EQ(o.FieldDelimiter, "\t");
             EXPECT_EQ(o.FieldQualifier, "\"");
             EXPECT_EQ(o.RecordDelimiter, "\r\n");
             EXPECT_EQ(o.Filename, "/work/here/sub/t.txt");
             // The default encoding depends on the type: UTF-8 without a byte order mark here,
             // ANSI for CSV above.
             EXPECT_EQ(o.RequestedEncoding, TEncoding::UTF8WithoutBOM());
             EXPECT_FALSE(o.IncludeColumnHeaders);
         }},
        {"EXPORT HTML p.html \"My Title\" none NOBORDER USEGRIDALIGNMENT",
         [](const TExportOptions &o) {
             EXPECT_EQ(o.CurrentExportFormat, efHTML);
             EXPECT_EQ(o.HTMLPageTitle, "My Title");
             // A bare none holds the place of an argument and leaves it empty, in any letter case.
             EXPECT_EQ(o.HTMLStyleSheet, "");
             EXPECT_FALSE(o.HTMLTableBorder);
             EXPECT_TRUE(o.HTMLUseGridAlignment);
         }},
        {"EXPORT XML x.xml None",
         [](const TExportOptions &o) {
             EXPECT_EQ(o.CurrentExportFormat, efXML);
             EXPECT_EQ(o.XMLRowSetName, "");
         }},
        {"EXPORT XML x.xml Rows",
         [](const TExportOptions &o) { EXPECT_EQ(o.XMLRowSetName, "Rows"); }},
        {"EXPORT XML",
         [](const TExportOptions &o) {
             EXPECT_EQ(o.Filename, ""); // the tab asks
         }},
        {"EXPORT EXCEL NONE /tmp/b.xlsx Sheet1 B2 CLOSE SQLBELOWDATA TIMING",
         [](const TExportOptions &o) {
             EXPECT_EQ(o.CurrentExportFormat, efExcel);
             // For EXCEL the template comes before the file name, so NONE is needed to reach the
             // second argument. The option words may follow the arguments in any number.
             EXPECT_EQ(o.SpreadTemplateFileName, "");
             EXPECT_EQ(o.Filename, "/tmp/b.xlsx");
             EXPECT_EQ(o.SpreadWorksheetName, "Sheet1");
             EXPECT_EQ(o.SpreadStartCell, "B2");
             EXPECT_TRUE(o.SpreadCloseApplication);
             EXPECT_EQ(o.SpreadIncludeSQL, isBelowData);
             EXPECT_TRUE(o.DebugMode);
         }},
        {"EXPORT ocalc t.ods",
         [](const TExportOptions &o) {
             EXPECT_EQ(o.CurrentExportFormat, efCalc);
             // With a single argument the name is the template, not the output file, and it is
             // resolved against the working folder too.
             EXPECT_EQ(o.SpreadTemplateFileName, "/work/here/t.ods");
             EXPECT_EQ(o.SpreadStartCell, "A1");
         }},
        {"EXPORT OCALC", [](const TExportOptions &o) { EXPECT_EQ(o.CurrentExportFormat, efCalc); }},
        {"EXPORT excelfile none out.xlsx none NOOVERWRITEWARNING SQLABOVEDATA",
         [](const TExportOptions &o) {
             EXPECT_EQ(o.CurrentExportFormat, efDirectExcel);
             EXPECT_EQ(o.Filename, "/work/here/out.xlsx");
             EXPECT_EQ(o.SpreadWorksheetName, "");
             EXPECT_FALSE(o.SpreadFileOverwriteWarning);
             EXPECT_EQ(o.SpreadIncludeSQL, isAboveData);
         }},
        // An option word is taken only once; a second one is an argument.
        {"EXPORT HTML CLOSE.html close",
         [](const TExportOptions &o) { EXPECT_EQ(o.Filename, "/work/here/CLOSE.html"); }},
        {"EXPORT CSV ../up.csv -- a comment",
         [](const TExportOptions &o) { EXPECT_EQ(o.Filename, "/work/up.csv"); }},
    };
    for (const Case &c : cases) {
        // New for each case, so a field left unset shows its default and not the value of the case
        // before.
        TExportOptions o;
        ParseExportCommand(QString::fromUtf8(c.statement), QString(), cwd, o);
        // The checks sit in lambdas, so without the trace a failure would not name the statement.
        SCOPED_TRACE(c.statement);
        c.check(o);
    }
}

// An encoding set beforehand replaces the format's default. An empty or unknown name counts as not
// set: "no such" with CSV gives ANSI, without an error.
TEST(ExportCommandParseTest, SetEncodingWinsOverTheFormatsDefault)
{
    struct EncCase
    {
        const char *statement, *setEncoding;
        TEncoding expected;
    };
    const EncCase cases[] = {
        {"EXPORT CSV a.csv", "UTF-16LE", TEncoding::Unicode()},
        {"EXPORT XML a.xml", "ANSI", TEncoding::ANSI()},
        {"EXPORT CSV a.csv", "", TEncoding::ANSI()},
        {"EXPORT HTML a.html", "", TEncoding::UTF8WithoutBOM()},
        {"EXPORT CSV a.csv", "no such", TEncoding::ANSI()},
    };
    for (const EncCase &c : cases) {
        TExportOptions o;
        ParseExportCommand(QString::fromUtf8(c.statement), QString::fromUtf8(c.setEncoding),
                           QStringLiteral("/"), o);
        EXPECT_EQ(o.RequestedEncoding, c.expected) << c.statement << " / " << c.setEncoding;
    }
}

TEST(ExportCommandParseTest, MissingOrUnknownTypeIsAScriptError)
{
    struct ErrCase
    {
        const char *statement, *message;
    };
    // A lone semicolon counts as no type at all. An unknown type is named in capitals in the
    // message, however it was typed: pdf becomes PDF.
    const ErrCase cases[] = {
        {"EXPORT", "Incomplete Export command:"},
        {"EXPORT ;", "Incomplete Export command:"},
        {"EXPORT pdf x.pdf",
         "Export type \"PDF\" is not found.  Please check the EXPORT command syntax in the help "
         "file."},
    };
    for (const ErrCase &c : cases) {
        TExportOptions o;
        try {
            ParseExportCommand(QString::fromUtf8(c.statement), QString(), QStringLiteral("/"), o);
            // Reached only when the parser accepts the statement; without it a missing error would
            // pass unnoticed.
            ADD_FAILURE() << c.statement << ": no error";
        } catch (const EScriptError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message)) << c.statement;
            EXPECT_EQ(e.ErrorType, seError);
        }
    }
}

} // namespace
