/*
 * Runs the spool and title commands and writes results as padded text lines. RunSpoolCommand opens
 * the file and holds it in LogFile until the next SPOOL command, CloseSpool or a failed write;
 * SpoolLine and SpoolDataSetToFile do nothing without it. WriteDataSet lays out a result from the
 * title, heading and separator settings and hands each line to a callback, which the file, the
 * text view and DataSetLines supply in their own way. A callback that returns false ends the
 * layout, which is how a write error stops a long result.
 */
#include "TabSpool.h"

#include "SpoolCellWidth.h"
#include "SpoolCommand.h"
#include "SpoolLineSink.h"

#include "foundation/encoding/EncodingManager.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "foundation/sqllex/SqlLex.h"
#include "foundation/strings/LiteralRoutines.h"
#include "foundation/strings/StringSearch.h"
#include "foundation/strings/TextFiles.h"
#include "platform/files/FileNames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <vector>

namespace {

// Text longer than Width is returned whole, not cut.
QString PadCell(const QString &Text, int Width, bool Right)
{
    return Right ? Text.rightJustified(Width, u' ') : Text.leftJustified(Width, u' ');
}

using TColumnReaders = std::vector<std::unique_ptr<IColumnTextReader>>;

// Gives one slot per field, null where the data set offers no reader; AppendCell and CellWidth
// then fall back to FieldText.
TColumnReaders ColumnReaders(ISpoolDataSource &DataSet, int Fields, bool WithColumnSettings)
{
    TColumnReaders readers(size_t(std::max(Fields, 0)));
    for (int f = 0; f < Fields; ++f)
        readers[size_t(f)] = DataSet.ColumnReader(f, WithColumnSettings);
    return readers;
}

// Appends the current record's text of a field: through the column's reader where it has one
// and takes the cell, else as the data set formats it.
void AppendCell(ISpoolDataSource &DataSet, const TColumnReaders &Readers, int Record, int Field,
                TSpoolLineSink &To, QString &Line)
{
    IColumnTextReader *reader = Readers[size_t(Field)].get();
    // A Read that returns false must have added nothing, because the formatted text goes to the
    // end of the same line.
    if (!reader || !reader->Read(Record + 1, To))
        Line += DataSet.FieldText(Field, true);
}

// The length of the current record's text of a field without the column settings.
qsizetype CellWidth(ISpoolDataSource &DataSet, const TColumnReaders &Readers, int Record,
                    int Field, TSpoolCellWidth &Width)
{
    IColumnTextReader *reader = Readers[size_t(Field)].get();
    // The sink sets Width anew for each cell it is given, so one object serves the whole result
    // without a reset.
    if (reader && reader->Read(Record + 1, Width))
        return Width.Width;
    return DataSet.FieldText(Field, false).size();
}

} // namespace

TTabSpool::TTabSpool()
{
    // The option is looked up when a SPOOL command runs, not here, so a changed folder applies
    // from the next command on.
    DefaultSpoolDir = [] {
        TOptionHandler *options = GetOptionHandler();
        return options->Exists(QStringLiteral("DefaultSpoolDir"))
                   ? options->GetOption(QStringLiteral("DefaultSpoolDir"))
                   : QString();
    };
    AppDisplayName = [] { return GetAppManager().AppDisplayName(); };
}

TTabSpool::~TTabSpool() = default;

QString TTabSpool::SpoolFileName(const QString &Argument, const QString &DefaultDir)
{
    QString name = DequoteString(Argument);
    // Only the last part of the path is searched for a dot: "a.b/report" becomes "a.b/report.lst",
    // while "report.txt" stays as it is.
    if (!QFileInfo(name).fileName().contains(u'.'))
        name += QStringLiteral(".lst");
    // A name with a slash is taken as written, even a relative one. With the default folder
    // "/data", "report" becomes "/data/report.lst".
    if (!name.contains(u'/')) {
        const QString dir = DefaultDir.isEmpty() ? FileNames::CurrentFolder() : DefaultDir;
        name = AddPathDelimiter(dir) + name;
    }
    return name;
}

void TTabSpool::CloseSpool()
{
    // Destroying the log file closes it and releases its lock.
    LogFile.reset();
}

void TTabSpool::SetEncoding(const QString &Name)
{
    // The name is checked before it is stored, so an unknown one throws and leaves the earlier
    // setting in force.
    const QString standard = EncodingManager.GetStandardEncodingName(Name.trimmed());
    if (EncodingManager.GetEncodingFromName(standard).isNull())
        throw ESpoolCommandError(QStringLiteral("Encoding %1 not found.").arg(Name));
    SetEncodingName = standard;
}

void TTabSpool::RunSpoolCommand(const QString &Statement)
{
    const TSpoolCommand spool = ParseSpoolCommand(Statement);
    const QString &argument = spool.Target;
    if (argument.compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0) {
        CloseSpool();
        SpoolToText = true;
        return;
    }
    if (argument.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0 ||
        argument.compare(QLatin1String("OUT"), Qt::CaseInsensitive) == 0) {
        CloseSpool();
        SpoolToText = false;
        return;
    }
    // The old spool has to go first: its lock would refuse a second open of the same file, even
    // from this process. It therefore stays closed when the new command fails below.
    CloseSpool();
    SpoolToText = false;
    CurrentSpoolFilename = SpoolFileName(NameAsWritten ? NameAsWritten(argument) : argument,
                                         DefaultSpoolDir ? DefaultSpoolDir() : QString());

    const QString &mode = spool.Mode;
    // REPLACE and no mode at all both leave this false, so the file is emptied on its first open.
    bool append = false;
    if (IsKeywordAbbreviation(mode, QStringLiteral("CREATE"), 3)) {
        if (FileNames::Exists(CurrentSpoolFilename))
            throw ESpoolCommandError(
                QStringLiteral("CREATE specified for spool file but file exists."));
    } else if (IsKeywordAbbreviation(mode, QStringLiteral("APPEND"), 3) &&
               !IsKeywordAbbreviation(mode, QStringLiteral("REPLACE"), 3)) {
        append = true;
    }

    const TEncoding encoding = SetEncodingName.isEmpty()
                                   ? TEncoding::UTF8()
                                   : EncodingManager.GetEncodingFromName(SetEncodingName);
    // An encoding no one knows is an error, never a silent ANSI file.
    if (encoding.isNull())
        throw ESpoolCommandError(QStringLiteral("Encoding %1 not found.").arg(SetEncodingName));
    // Appending goes on in the file's own encoding. A replaced file gets the one SET ENCODING
    // asked for, and keeps its own only when none was asked for.
    const bool matchExisting = append || SetEncodingName.isEmpty();
    // Kept open, so the lock lasts as long as the spool, and with a size limit of 0, which turns
    // off the move to a dated file.
    auto file = std::make_unique<TLogFile>(CurrentSpoolFilename, append, true, encoding,
                                           matchExisting, 0);
    // Opened now so that a bad path or a locked file fails the SPOOL command itself. LogFile is
    // set only afterwards and so never holds a file that failed to open here.
    if (!file->TestOpen())
        throw ESpoolCommandError(QStringLiteral("Could not create spool file:\r\n") +
                                 file->ErrorMessage());
    LogFile = std::move(file);
    if (FeedbackFlag) {
        // A failed first line has already reset LogFile, so the blank line is tried only after a
        // success.
        if (SpoolLine((AppDisplayName ? AppDisplayName() : QString()) +
                          QStringLiteral(" Spool File"),
                      true))
            SpoolLine(QString());
    }
}

void TTabSpool::RunTTitleCommand(const QString &Statement)
{
    QStringList words = GetStatementWordArray(Statement, 0, false);
    if (!words.isEmpty())
        words.removeFirst();
    // Each TTITLE starts from nothing: settings of an earlier one do not carry over.
    SpoolTitle.clear();
    SpoolTitleAlignment = QStringLiteral("LEFT");
    auto whole = [](const QString &w, const char *k) {
        return w.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
    };
    for (int i = 0; i < words.size(); ++i) {
        const QString &w = words.at(i);
        if (whole(w, "ON") || whole(w, "BOLD"))
            continue;
        // An empty alignment hides the title in WriteDataSet. A later LEFT, CENTER or RIGHT in the
        // same command shows it again.
        if (whole(w, "OFF"))
            SpoolTitleAlignment.clear();
        else if (IsKeywordAbbreviation(w, QStringLiteral("LEFT"), 2))
            SpoolTitleAlignment = QStringLiteral("LEFT");
        else if (IsKeywordAbbreviation(w, QStringLiteral("CENTER"), 2))
            SpoolTitleAlignment = QStringLiteral("CENTER");
        else if (IsKeywordAbbreviation(w, QStringLiteral("RIGHT"), 1))
            SpoolTitleAlignment = QStringLiteral("RIGHT");
        else if (whole(w, "FORMAT") || whole(w, "COL") || whole(w, "TAB"))
            ++i;
        else if (IsKeywordAbbreviation(w, QStringLiteral("SKIP"), 1)) {
            // The count after SKIP is optional, so the next word is passed over only when it is a
            // number. In "SKIP 2 Sales" the 2 is dropped and Sales becomes the title.
            if (i + 1 < words.size() && IsAllDigits(words.at(i + 1)))
                ++i;
        } else
            SpoolTitle = DequoteString(w);
    }
}

// Message is taken by value because callers pass LogFile's own error text, which the reset below
// destroys. The reset also makes later writes return early, so one failure is reported once.
void TTabSpool::ReportSpoolFailure(QString Message)
{
    const QString name = LogFile ? LogFile->LogFilename() : CurrentSpoolFilename;
    LogFile.reset();
    FFailure = QStringLiteral("Spooling stopped: could not write to the spool file %1: %2")
                   .arg(name, Message);
    if (OnLogLine)
        OnLogLine(FFailure);
}

bool TTabSpool::SpoolLine(const QString &Text, bool ShowTime)
{
    if (!LogFile)
        return false;
    if (LogFile->AddLine(Text, ShowTime))
        return true;
    ReportSpoolFailure(LogFile->ErrorMessage());
    return false;
}

QStringList TTabSpool::DataSetLines(ISpoolDataSource &DataSet, bool WithTitle) const
{
    QStringList lines;
    // The callback never stops the layout, so the whole result is held in memory.
    WriteDataSet(DataSet, WithTitle, [&lines](const QString &Line) {
        lines << Line;
        return true;
    });
    return lines;
}

// Makes two passes over the records: the first finds the column widths, the second emits the rows.
// When Emit returns false it returns at once, without the closing blank line.
void TTabSpool::WriteDataSet(ISpoolDataSource &DataSet, bool WithTitle,
                             const std::function<bool(const QString &)> &Emit) const
{
    if (DataSet.IsOpen()) {
        const int fields = DataSet.FieldCount();
        std::vector<int> widths(fields);
        std::vector<bool> numeric(fields);
        for (int f = 0; f < fields; ++f) {
            // The field name sets the least width, so a heading always fits its column.
            widths[f] = int(DataSet.FieldName(f).size());
            numeric[f] = DataSet.IsNumericField(f);
        }
        const int records = DataSet.RecordCount();
        // Cells are read twice, for the widths and for the lines: straight from the data by
        // the columns' readers where they have them, into buffers reused for every cell.
        TSpoolCellWidth width;
        TColumnReaders readers = ColumnReaders(DataSet, fields, false);
        // A record that cannot be reached ends the pass early, whatever RecordCount said.
        for (int r = 0; r < records && DataSet.MoveTo(r); ++r) {
            for (int f = 0; f < fields; ++f)
                widths[f] = std::max(widths[f], int(CellWidth(DataSet, readers, r, f, width)));
        }
        // The first set is released before the second is requested, since a field's settings may
        // follow the reader made last.
        readers.clear();
        readers = ColumnReaders(DataSet, fields, true);
        if (WithTitle && !SpoolTitle.isEmpty() && !SpoolTitleAlignment.isEmpty()) {
            int s = 0;
            // Sums the columns with a blank after each, then takes off the last blank: widths 10
            // and 9 give 11 + 10 - 1 = 20. Without fields the sum stays 0.
            for (int w : widths)
                s += w + 1;
            if (s > 0)
                --s;
            QString title = SpoolTitle;
            // Padding on the left alone centers the title. For a line of 20 and a title of 6 the
            // padded length is 10 + 3 = 13, which puts 7 blanks in front.
            if (SpoolTitleAlignment == QLatin1String("CENTER"))
                title = SpoolTitle.rightJustified(s / 2 + int(SpoolTitle.size()) / 2, u' ');
            else if (SpoolTitleAlignment == QLatin1String("RIGHT"))
                title = SpoolTitle.rightJustified(s, u' ');
            if (!Emit(title) || !Emit(QString()))
                return;
        }
        if (HeadingFlag) {
            QString heading, dashes;
            for (int f = 0; f < fields; ++f) {
                heading += PadCell(DataSet.FieldName(f), widths[f], numeric[f]) + u' ';
                dashes += QString(widths[f], u'-') + u' ';
            }
            if (!Emit(heading) || !Emit(dashes))
                return;
        }
        // One line buffer for all rows, its cells padded in place; a right-aligned cell is
        // read first, to know its padding.
        QString line, cell;
        // The sinks keep references to these two strings, so the loop empties them in place with
        // resize(0), which also keeps their capacity.
        TSpoolLineSink toLine(line), toCell(cell);
        for (int r = 0; r < records && DataSet.MoveTo(r); ++r) {
            line.resize(0);
            for (int f = 0; f < fields; ++f) {
                // Cells are joined with neither padding nor a blank between them; the title and
                // heading above still follow the column widths.
                if (NoSeparators) {
                    AppendCell(DataSet, readers, r, f, toLine, line);
                    continue;
                }
                if (numeric[f]) {
                    cell.resize(0);
                    AppendCell(DataSet, readers, r, f, toCell, cell);
                    // At width 6, the text "42" gets 4 blanks in front and one behind. A text
                    // wider than the column gets no padding and pushes the rest of the row to the
                    // right.
                    line.resize(line.size() + std::max<qsizetype>(widths[f] - cell.size(), 0),
                                u' ');
                    line += cell;
                    line += u' ';
                    continue;
                }
                const qsizetype start = line.size();
                AppendCell(DataSet, readers, r, f, toLine, line);
                // The cell is already in the line, so its length is what the line grew by. At
                // width 5, "ab" needs 3 blanks, and the extra one below separates the columns.
                const qsizetype pad = std::max<qsizetype>(widths[f] - (line.size() - start), 0);
                line.resize(line.size() + pad + 1, u' ');
            }
            if (!Emit(line))
                return;
        }
    }
    // Also reached when the data set is not open, which then yields just this blank line.
    if (!EmbeddedFlag)
        Emit(QString());
}

void TTabSpool::SpoolDataSetToFile(ISpoolDataSource &DataSet)
{
    if (!LogFile)
        return;
    // A result goes to the file in blocks: one write per line would cost a few system calls
    // per row.
    constexpr qsizetype kBlockChars = 32 * 1024;
    QString block;
    block.reserve(kBlockChars + 1024);
    auto flush = [&] {
        if (block.isEmpty())
            return true;
        const bool ok = LogFile->Add(block);
        block.resize(0); // keeps its capacity for the next block
        if (!ok)
            ReportSpoolFailure(LogFile->ErrorMessage());
        return ok;
    };
    bool ok = true;
    // Can be read once, because RunSpoolCommand's TestOpen has already settled the encoding.
    const bool ansi = LogFile->Encoding() == TEncoding::ANSI();
    QElapsedTimer slice;
    slice.start();
    WriteDataSet(DataSet, true, [&](const QString &Line) {
        // A row the file's encoding cannot hold fails alone: the rows before it are written.
        if (ansi && !TEncoding::IsAnsiText(Line) && !flush())
            return false;
        block += Line;
        block += QStringLiteral("\r\n");
        // The limit is tested after a whole line is added, so a block always ends at a line end
        // and can exceed kBlockChars by part of a line.
        if (block.size() < kBlockChars)
            return true;
        ok = flush();
        // Called only after a successful write, and no more often than once per LongWriteSliceMs.
        if (ok && OnLongWrite && slice.elapsed() >= LongWriteSliceMs) {
            OnLongWrite();
            slice.restart();
        }
        return ok;
    });
    // Writes the last, partly filled block. LogFile is tested as well because the early flush for
    // an ANSI file can fail without clearing ok; the failure report has then reset LogFile.
    if (ok && LogFile)
        flush();
}

void TTabSpool::SpoolDataSetToTextView(ISpoolDataSource &DataSet)
{
    if (!OnTextViewLine)
        return;
    QElapsedTimer slice;
    slice.start();
    int lines = 0;
    // The text view gets no title, and its callback never ends the layout early.
    WriteDataSet(DataSet, false, [&](const QString &Line) {
        OnTextViewLine(Line);
        // The timer is read only on every 256th line, which keeps its cost off the other lines.
        if (OnLongWrite && ++lines % 256 == 0 && slice.elapsed() >= LongWriteSliceMs) {
            OnLongWrite();
            slice.restart();
        }
        return true;
    });
}
