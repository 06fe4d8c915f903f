#include "output/spreadsheet/LiveOpenCalcExport.h"
#include "platform/ProgramLog.h"

#include "output/spreadsheet/CalcCellValue.h"
#include "output/spreadsheet/CalcOffice.h"
#include "output/spreadsheet/CalcOfficeModule.h"
#include "output/spreadsheet/KVExcelUtils.h"
#include "platform/files/FileErrors.h"
#include "platform/files/ReplacingFile.h"
#include "platform/sync/OffThreadCall.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QtDebug>

#include <exception>

namespace {

const char *const NotFound = "Open Office Calc/Libre Office Calc not found.";
const char *const SaveFailed =
    "Couldn't save file or file already exists and NOOVERWRITEWARNING not used.";
constexpr int MaxCellText = 32767;
constexpr int MaxExcelSheetName = 31;
// Values go to the office a slice of a column at a time, so memory stays bounded on large
// results.
constexpr int ColumnSlice = 8192;

enum class TTarget
{
    Document, // the office's own format
    Xlsx,
    Xls
};

TTarget TargetOf(const QString &Filename)
{
    if (Filename.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return TTarget::Xlsx;
    if (Filename.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return TTarget::Xls;
    return TTarget::Document;
}

// Without a filter the office keeps the format the document was loaded in, whatever the
// target's extension says.
QString FilterOf(TTarget Target)
{
    switch (Target) {
    case TTarget::Xlsx:
        return QStringLiteral("Calc Office Open XML");
    case TTarget::Xls:
        return QStringLiteral("MS Excel 97");
    default:
        return QStringLiteral("calc8");
    }
}

// A name already given as a URL ("file:" in any case) is passed as it is; a path becomes a
// URL with its blanks, "#" and other characters encoded.
QString OfficeUrl(const QString &Name)
{
    if (Name.left(5).compare(QLatin1String("file:"), Qt::CaseInsensitive) == 0)
        return Name;
    return QUrl::fromLocalFile(QFileInfo(Name).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

// The local file a save target names: a path, or a "file:" URL; empty for another URL.
QString LocalFileOf(const QString &Name)
{
    if (Name.left(5).compare(QLatin1String("file:"), Qt::CaseInsensitive) != 0)
        return QFileInfo(Name).absoluteFilePath();
    const QUrl url(Name);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// Puts the workbook the office saved at Saved in place of Target through the program's file
// replacer, as every other writer saves: the file keeps its owner, mode, access lists and
// attributes, another hard link keeps the old content, and a failure leaves it whole.
void ReplaceWithSaved(const QString &Saved, const QString &Target)
{
    const auto failed = [&](const QString &why) {
        throw EExportError(QStringLiteral("Couldn't save the workbook %1: %2").arg(Target, why));
    };
    QFile in(Saved);
    if (!in.open(QIODevice::ReadOnly))
        failed(in.errorString());
    TReplacingFile file(Target, TReplacingFile::ModeFor(Target));
    QString error;
    if (!file.Open(&error))
        failed(error);
    constexpr qint64 chunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray data = in.read(chunk);
        if (data.isEmpty() && in.error() != QFileDevice::NoError)
            failed(in.errorString());
        if (!file.Write(data, &error))
            failed(error);
    }
    if (!file.Commit(&error))
        failed(error);
}

QString ColumnName(int Col)
{
    QString s;
    for (; Col > 0; Col = (Col - 1) / 26)
        s.prepend(QChar(u'A' + (Col - 1) % 26));
    return s;
}

void CheckSheetName(const QString &Name, TTarget Target)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    bool bad = false;
    for (QChar c : Name)
        bad = bad || forbidden.contains(c);
    if (bad)
        throw EExportError(QStringLiteral("The sheet name \"%1\" cannot be used: a sheet name "
                                          "holds none of the characters %2.")
                               .arg(Name, forbidden));
    if (Target != TTarget::Document && Name.size() > MaxExcelSheetName)
        throw EExportError(QStringLiteral("The sheet name \"%1\" cannot be used: a sheet name in "
                                          "an Excel workbook has at most %2 characters.")
                               .arg(Name)
                               .arg(MaxExcelSheetName));
}

// Sheet names are unique ignoring case.
int SheetIndex(const QStringList &Names, const QString &Name)
{
    for (int i = 0; i < Names.size(); ++i)
        if (Names.at(i).compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// "SQL", or "SQL (2)" and so on when the document has a sheet of that name already.
QString FreeSheetName(const QStringList &Names, const QString &Base)
{
    QString name = Base;
    for (int n = 2; Names.contains(name, Qt::CaseInsensitive); ++n)
        name = QStringLiteral("%1 (%2)").arg(Base).arg(n);
    return name;
}

// Inside a handler: the program's own errors as they are, an office's as an export error.
[[noreturn]] void RethrowAsExportError()
{
    try {
        throw;
    } catch (const Exception &) {
        throw;
    } catch (const std::exception &e) {
        throw EExportError(QString::fromUtf8(e.what()));
    }
}

// Runs a call of the office that may wait for seconds (start, load, save) off the main thread.
template <typename F> void Slow(F &&Call)
{
    CallOffMainThread(std::function<void()>(std::forward<F>(Call)));
}

} // namespace

TLiveOpenCalcExport::TLiveOpenCalcExport() = default;
TLiveOpenCalcExport::~TLiveOpenCalcExport() = default;

void TLiveOpenCalcExport::Execute()
{
    if (!FGrid)
        throw EExportError(QStringLiteral("There is no result to export."));
    const QList<int> cols = ExportColumns();
    qint64 rows = 0;
    ForEachRow([&rows](int) { ++rows; });
    int startRow = 1, startCol = 1;
    ParseStartCell(StartCell, startRow, startCol);

    // Everything that can be refused is refused before the office is touched.
    const TTarget target = TargetOf(SaveToFilename);
    if (!WorksheetName.isEmpty())
        CheckSheetName(WorksheetName, target);
    const QStringList &sql = FSQLTextList;
    const bool above = IncludeSQL == isAboveData && !sql.isEmpty();
    const bool below = IncludeSQL == isBelowData && !sql.isEmpty();
    const bool nextSheet = IncludeSQL == isNextSheet && !sql.isEmpty();
    const int captionRows = ExportHeaders ? 1 : 0;
    {
        const qint64 top = startRow + (above ? sql.size() + 1 : 0);
        qint64 last = top + captionRows + rows - 1;
        if (below)
            last = top + rows + 2 + sql.size() - 1;
        const TSheetLimits limits = target == TTarget::Xls ? XlsLimits : XlsxLimits;
        CheckSheetLimits(limits, last, qint64(startCol) + cols.size() - 1);
        if (nextSheet)
            CheckSheetLimits(limits, sql.size(), 1);
    }
    const bool transposed = FGrid && FGrid->IsTransposed();
    auto kindOf = [&](int c) { return transposed ? idtString : FGrid->GetColDataType(c); };

    ICalcOffice *office = Office ? Office : TCalcOfficeModule::Office();
    if (!office)
        throw EExportError(QString::fromLatin1(NotFound));
    bool started = false;
    try {
        Slow([&] { started = office->Connect(); });
    } catch (const std::exception &e) {
        qCWarning(lcProgram, "Calc export: no office: %s", e.what());
        throw EExportError(QString::fromLatin1(NotFound));
    }

    const bool hidden = CloseAfterSave;
    std::unique_ptr<ICalcDocument> doc;
    try {
        const QString url = TemplateFilename.isEmpty() ? QStringLiteral("private:factory/scalc")
                                                       : OfficeUrl(TemplateFilename);
        Slow([&] { doc = office->LoadDocument(url, hidden); });
    } catch (const std::exception &e) {
        if (TemplateFilename.isEmpty())
            throw EExportError(QString::fromUtf8(e.what()));
        throw EExportError(QStringLiteral("Calc could not open the template %1: %2")
                               .arg(TemplateFilename, QString::fromUtf8(e.what())));
    }

    // A hidden document nobody can reach any more is closed, and so is an office this export
    // started for it.
    auto closeHidden = [&] {
        Slow([&] {
            doc->Close();
            if (started)
                office->Terminate();
        });
    };
    try {
        const qint32 dateFormat = doc->StandardDateTimeFormat();
        const QDate nullDate = doc->NullDate();

        int sheet = 0;
        if (!WorksheetName.isEmpty()) {
            sheet = SheetIndex(doc->SheetNames(), WorksheetName);
            if (sheet < 0) {
                if (!TemplateFilename.isEmpty()) {
                    doc->InsertSheet(WorksheetName, 0);
                    sheet = SheetIndex(doc->SheetNames(), WorksheetName);
                } else {
                    sheet = 0;
                    doc->RenameSheet(sheet, WorksheetName);
                }
            }
        }

        if (above) {
            for (const QString &line : sql)
                doc->SetCellText(sheet, startRow++, startCol, line);
            ++startRow;
        }

        const int firstData = startRow + captionRows;
        const int lastData = int(firstData + rows - 1);
        if (rows > 0) {
            for (int i = 0; i < cols.size(); ++i)
                if (kindOf(cols.at(i)) == idtDate)
                    doc->SetNumberFormat(sheet, startCol + i, firstData, startCol + i, lastData,
                                         dateFormat);
        }

        const bool checkLength = target != TTarget::Document;
        QList<TSheetValue> slice;
        slice.reserve(int(qMin<qint64>(rows, ColumnSlice)));
        for (int i = 0; i < cols.size(); ++i) {
            const int c = cols.at(i);
            const int sheetCol = startCol + i;
            if (ExportHeaders) {
                const QString heading = FGrid->GetHeading(c);
                if (const QString what = CalcCannotCarry(heading); !what.isEmpty())
                    throw EExportError(
                        QStringLiteral("The heading of column %1 holds %2 Calc cannot carry.")
                            .arg(c)
                            .arg(what));
                doc->SetCellText(sheet, startRow, sheetCol, heading);
            }
            const TKVInterfaceDataType kind = kindOf(c);
            int top = firstData;
            ForEachRow([&](int row) {
                TSheetValue v = CalcCellValue(*FGrid, c, row, kind, nullDate);
                if (checkLength && v.text.size() > MaxCellText)
                    throw EExportError(
                        QStringLiteral("The text for cell %1%2 has %3 characters; a cell of an "
                                       "Excel workbook holds at most 32,767.")
                            .arg(ColumnName(sheetCol))
                            .arg(top + slice.size())
                            .arg(v.text.size()));
                slice.append(std::move(v));
                if (slice.size() == ColumnSlice) {
                    doc->SetColumnData(sheet, sheetCol, top, slice);
                    top += int(slice.size());
                    slice.clear();
                }
            });
            if (!slice.isEmpty()) {
                doc->SetColumnData(sheet, sheetCol, top, slice);
                slice.clear();
            }
        }
        if (!cols.isEmpty())
            doc->SetOptimalWidth(sheet, startCol, startCol + int(cols.size()) - 1);

        if (below) {
            int row = int(startRow + rows + 2);
            for (const QString &line : sql)
                doc->SetCellText(sheet, row++, startCol, line);
        } else if (nextSheet) {
            const QString name = FreeSheetName(doc->SheetNames(), QStringLiteral("SQL"));
            doc->InsertSheet(name, 1);
            const int sqlSheet = SheetIndex(doc->SheetNames(), name);
            int row = 1;
            for (const QString &line : sql)
                doc->SetCellText(sqlSheet, row++, 1, line);
            doc->SetOptimalWidth(sqlSheet, 1, 1);
        }

        const QString local = SaveToFilename.isEmpty() ? QString() : LocalFileOf(SaveToFilename);
        const QString final = local.isEmpty() ? QString() : TReplacingFile::FinalTarget(local);
        if (!final.isEmpty() && QFileInfo::exists(final)) {
            // Over a file that exists the office saves a copy into a private folder of ours and
            // the replacer puts it in place: the office never writes over the user's file.
            if (!NoSaveOverwriteWarning)
                throw EExportError(QString::fromLatin1(SaveFailed));
            if (const int refusal = TReplacingFile::WriteRefusal(final))
                throw EExportError(QStringLiteral("Couldn't save the workbook %1: %2")
                                       .arg(final, SystemReason(refusal)));
            QTemporaryDir scratch;
            if (!scratch.isValid())
                throw EExportError(QStringLiteral("Couldn't save the workbook %1: %2")
                                       .arg(final, scratch.errorString()));
            const QString saved = scratch.filePath(QStringLiteral("book.") +
                                                   QFileInfo(final).suffix());
            try {
                const QString url = OfficeUrl(saved);
                Slow([&] { doc->StoreCopy(url, FilterOf(target)); });
            } catch (const std::exception &e) {
                qCWarning(lcProgram, "Calc export: saving failed: %s", e.what());
                throw EExportError(QString::fromLatin1(SaveFailed));
            }
            ReplaceWithSaved(saved, final);
        } else if (!SaveToFilename.isEmpty()) {
            // A new file: nothing of an old one to keep.
            try {
                const QString url = OfficeUrl(SaveToFilename);
                Slow([&] { doc->Store(url, FilterOf(target), NoSaveOverwriteWarning); });
            } catch (const std::exception &e) {
                qCWarning(lcProgram, "Calc export: saving failed: %s", e.what());
                throw EExportError(QString::fromLatin1(SaveFailed));
            }
        }
    } catch (...) {
        if (hidden) {
            try {
                closeHidden();
            } catch (const std::exception &e) {
                // The first failure is the one to report.
                qCWarning(lcProgram, "Calc export: closing the hidden document failed: %s", e.what());
            }
        }
        RethrowAsExportError();
    }
    if (hidden) {
        try {
            closeHidden();
        } catch (...) {
            RethrowAsExportError();
        }
    }
}
