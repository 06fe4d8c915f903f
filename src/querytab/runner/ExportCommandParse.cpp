/*
 * Turns the words of an EXPORT statement into export options. The type is taken off first, then
 * each option word is removed wherever it stands, so that the words left over are the arguments,
 * read by position according to the type. Fields of the options that no word touches mostly keep
 * what the caller put there.
 */
#include "ExportCommandParse.h"

#include "ScriptRunTypes.h"

#include "foundation/encoding/EncodingManager.h"
#include "foundation/sqllex/SqlWords.h"

#include <QDir>

namespace {
// Removes the first word equal to Keyword (any case); true when there was one.
bool TakeOption(QStringList &Words, const char *Keyword)
{
    // Only the first match goes: an option written twice leaves its second copy among the
    // arguments, where it takes up a position.
    for (qsizetype i = 0; i < Words.size(); ++i)
        if (Words.at(i).compare(QLatin1String(Keyword), Qt::CaseInsensitive) == 0) {
            Words.removeAt(i);
            return true;
        }
    return false;
}

// A missing word reads as empty, so callers need not check the count. With NoneMeansEmpty, NONE
// holds the place of an argument left out before a later one.
QString Arg(const QStringList &Words, int Index, bool NoneMeansEmpty)
{
    const QString value = Index < Words.size() ? Words.at(Index) : QString();
    if (NoneMeansEmpty && value.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0)
        return QString();
    return value;
}

QString FilePath(const QString &Name, const QString &CurrentDir)
{
    // An empty name must stay empty; resolved like the others it would become the current
    // directory itself. With /work as that directory, "out/../a.csv" becomes "/work/a.csv".
    if (Name.isEmpty())
        return Name;
    return QDir::cleanPath(QDir(CurrentDir).absoluteFilePath(Name));
}
} // namespace

void ParseExportCommand(const QString &Statement, const QString &EncodingName,
                        const QString &CurrentDir, TExportOptions &Options)
{
    // The words' quotes are already gone; the first word is EXPORT itself.
    QStringList words = GetStatementWordArray(Statement, 0, false);
    if (!words.isEmpty())
        words.removeFirst();
    // The type counts among these 30 words; whatever follows them is dropped without an error.
    if (words.size() > 30)
        words.resize(30);
    if (words.isEmpty())
        throw EScriptError(QStringLiteral("Incomplete Export command:"), seError);
    QString type = words.takeFirst().toUpper();
    if (type == u"OOCALC" || type == u"OCALC")
        type = QStringLiteral("CALC");

    // All options have to be taken before the first Arg call, since each one removed shifts the
    // words after it.
    if (TakeOption(words, "CLOSE"))
        Options.SpreadCloseApplication = true;
    if (TakeOption(words, "NOOVERWRITEWARNING"))
        Options.SpreadFileOverwriteWarning = false;
    if (TakeOption(words, "NOTITLES"))
        Options.IncludeColumnHeaders = false;
    if (TakeOption(words, "NOHEADERS"))
        Options.IncludeColumnHeaders = false;
    if (TakeOption(words, "ALWAYSQUALIFY"))
        Options.AlwaysQualifyFields = true;
    if (TakeOption(words, "USESEMICOLON"))
        Options.CSVUseSemiColon = true;
    if (TakeOption(words, "NOBORDER"))
        Options.HTMLTableBorder = false;
    if (TakeOption(words, "USEGRIDALIGNMENT"))
        Options.HTMLUseGridAlignment = true;
    // The last test that matches wins, whatever the order in the statement: SQLNEXTSHEET beats
    // SQLBELOWDATA, which beats SQLABOVEDATA.
    if (TakeOption(words, "SQLABOVEDATA"))
        Options.SpreadIncludeSQL = isAboveData;
    if (TakeOption(words, "SQLBELOWDATA"))
        Options.SpreadIncludeSQL = isBelowData;
    if (TakeOption(words, "SQLNEXTSHEET"))
        Options.SpreadIncludeSQL = isNextSheet;
    if (TakeOption(words, "TIMING"))
        Options.DebugMode = true;

    const TEncoding named =
        EncodingName.isEmpty() ? TEncoding() : EncodingManager.GetEncodingFromName(EncodingName);
    Options.RequestedEncoding =
        named ? named : (type == u"CSV" ? TEncoding::ANSI() : TEncoding::UTF8WithoutBOM());

    if (type == u"EXCEL" || type == u"CALC" || type == u"EXCELFILE") {
        Options.CurrentExportFormat =
            type == u"EXCEL" ? efExcel : (type == u"CALC" ? efCalc : efDirectExcel);
        // For "EXPORT EXCEL NONE out.xls CLOSE Data B2" the words are now NONE, out.xls, Data, B2:
        // no template, then file, worksheet and start cell.
        Options.SpreadTemplateFileName = FilePath(Arg(words, 0, true), CurrentDir);
        Options.Filename = FilePath(Arg(words, 1, true), CurrentDir);
        Options.SpreadWorksheetName = Arg(words, 2, true);
        // Without a fourth word the start cell already in Options stays, unlike the worksheet
        // name, which is emptied.
        if (words.size() > 3)
            Options.SpreadStartCell = Arg(words, 3, false);
    } else if (type == u"CSV") {
        Options.CurrentExportFormat = efCSV;
        // NONE has no special meaning here: it is taken as a file name.
        Options.Filename = FilePath(Arg(words, 0, false), CurrentDir);
    } else if (type == u"TAB") {
        Options.CurrentExportFormat = efDelimited;
        Options.FieldDelimiter = QStringLiteral("\t");
        Options.FieldQualifier = QStringLiteral("\"");
        Options.RecordDelimiter = QStringLiteral("\r\n");
        Options.Filename = FilePath(Arg(words, 0, false), CurrentDir);
    } else if (type == u"HTML") {
        Options.CurrentExportFormat = efHTML;
        Options.Filename = FilePath(Arg(words, 0, false), CurrentDir);
        Options.HTMLPageTitle = Arg(words, 1, true);
        Options.HTMLStyleSheet = Arg(words, 2, true);
    } else if (type == u"XML") {
        Options.CurrentExportFormat = efXML;
        Options.Filename = FilePath(Arg(words, 0, false), CurrentDir);
        Options.XMLRowSetName = Arg(words, 1, true);
    } else {
        // By now the option words and the encoding have been written to Options; only the format
        // and its arguments are untouched.
        throw EScriptError(QStringLiteral("Export type \"%1\" is not found.  Please check the "
                                          "EXPORT command syntax in the help file.")
                               .arg(type),
                           seError);
    }
}
