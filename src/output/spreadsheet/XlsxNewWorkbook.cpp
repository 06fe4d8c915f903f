#include "output/spreadsheet/XlsxNewWorkbook.h"

#include "output/export/BaseExport.h"
#include "output/spreadsheet/SheetNames.h"
#include "output/spreadsheet/WorkbookRules.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int MaxCellText = 32767;
constexpr double MaxColumnWidth = 255;

QString LibraryError(lxw_error Error)
{
    return QString::fromUtf8(lxw_strerror(Error));
}

// The permissions a new file gets from the process's umask (read from /proc: asking umask()
// means changing it for a moment, which other threads could see).
QFileDevice::Permissions NewFilePermissions()
{
    int mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const int m = line.mid(6).trimmed().toInt(&ok, 8);
                if (ok)
                    mask = m;
            }
    const int mode = 0666 & ~mask;
    QFileDevice::Permissions p;
    const std::pair<int, QFileDevice::Permission> bits[] = {
        {0400, QFileDevice::ReadOwner}, {0200, QFileDevice::WriteOwner},
        {0040, QFileDevice::ReadGroup}, {0020, QFileDevice::WriteGroup},
        {0004, QFileDevice::ReadOther}, {0002, QFileDevice::WriteOther}};
    for (const auto &[bit, perm] : bits)
        if (mode & bit)
            p |= perm;
    if (p & QFileDevice::ReadOwner)
        p |= QFileDevice::ReadUser;
    if (p & QFileDevice::WriteOwner)
        p |= QFileDevice::WriteUser;
    return p;
}

bool IsHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// A text as the file stores it: spreadsheet programs read "_xHHHH_" as the character HHHH,
// so such a sequence in the text gets its underscore escaped ("_x005F_"); and a NUL, which
// would end the C string, becomes its own escape.
QString EscapedText(const QString &Text)
{
    if (!Text.contains(QLatin1String("_x")) && !Text.contains(QChar(0)))
        return Text;
    QString out;
    out.reserve(Text.size() + 16);
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c == QChar(0)) {
            out += QLatin1String("_x0000_");
            continue;
        }
        if (c == u'_' && i + 6 < Text.size() && Text.at(i + 1) == u'x' && IsHex(Text.at(i + 2)) &&
            IsHex(Text.at(i + 3)) && IsHex(Text.at(i + 4)) && IsHex(Text.at(i + 5)) &&
            Text.at(i + 6) == u'_')
            out += QLatin1String("_x005F");
        out += c;
    }
    return out;
}

} // namespace

std::unique_ptr<TWorkbook> NewXlsxWorkbook(const QString &Filename)
{
    return std::make_unique<TXlsxNewWorkbook>(Filename);
}

TXlsxNewWorkbook::TXlsxNewWorkbook(const QString &Filename)
{
    // A link is followed: the file it points to gets the workbook, the link stays.
    const QFileInfo given(Filename);
    FFilename = given.isSymLink() ? given.symLinkTarget() : given.absoluteFilePath();
    const QFileInfo target(FFilename);
    FTemp.setFileTemplate(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                          QStringLiteral(".XXXXXX"));
    if (!FTemp.open())
        throw EExportError(
            QStringLiteral("Cannot write \"%1\": %2").arg(Filename, FTemp.errorString()));
    FTemp.close();
    // The rows wait beside the target too: /tmp may be memory.
    FTmpDir = QFile::encodeName(target.absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = FTmpDir.data();
    FBook = workbook_new_opt(QFile::encodeName(FTemp.fileName()).constData(), &options);
    if (!FBook)
        throw EExportError(QStringLiteral("Cannot start the workbook \"%1\".").arg(Filename));
}

TXlsxNewWorkbook::~TXlsxNewWorkbook()
{
    // Abandoned: the rows' temporary files go, nothing is written (FTemp removes its file).
    if (FBook)
        lxw_workbook_free(FBook);
}

lxw_worksheet *TXlsxNewWorkbook::Sheet(int Index) const
{
    if (!FBook)
        throw EExportError(QStringLiteral("The workbook \"%1\" was saved already.").arg(FFilename));
    if (Index < 0 || Index >= int(FSheets.size()))
        throw EExportError(
            QStringLiteral("The workbook \"%1\" has no sheet %2.").arg(FFilename).arg(Index + 1));
    return FSheets[size_t(Index)];
}

int TXlsxNewWorkbook::AddSheet(const QString &Name, int After)
{
    if (!FBook)
        throw EExportError(QStringLiteral("The workbook \"%1\" was saved already.").arg(FFilename));
    CheckSheetName(Name);
    if (FNames.contains(Name, Qt::CaseInsensitive))
        throw EExportError(QStringLiteral("The workbook already has a sheet \"%1\".").arg(Name));
    if (After != -1 && After != int(FSheets.size()) - 1)
        throw EExportError(
            QStringLiteral("A new .xlsx workbook adds sheets only after its last one."));
    lxw_worksheet *ws = workbook_add_worksheet(FBook, Name.toUtf8().constData());
    if (!ws)
        throw EExportError(QStringLiteral("The sheet \"%1\" cannot be added.").arg(Name));
    FSheets.push_back(ws);
    FExactNumbers.push_back({QStringLiteral("xl/worksheets/sheet%1.xml").arg(FSheets.size()), {}});
    FNames << Name;
    return int(FSheets.size()) - 1;
}

void TXlsxNewWorkbook::SetActiveSheet(int Index)
{
    Sheet(Index);
    // Marked on the sheet only at Save: activating two sheets would select both.
    FActive = Index;
}

void TXlsxNewWorkbook::SetDateFormats(const QString &DateFormat, const QString &DateTimeFormat)
{
    FDateCode = DateFormat;
    FDateTimeCode = DateTimeFormat;
    FDate = FDateTime = nullptr;
}

lxw_format *TXlsxNewWorkbook::NumberFormat(const QString &Code)
{
    lxw_format *f = workbook_add_format(FBook);
    if (!f)
        throw EExportError(QStringLiteral("Out of memory for a cell format."));
    format_set_num_format(f, Code.toUtf8().constData());
    return f;
}

lxw_format *TXlsxNewWorkbook::FormatOf(TSheetFormat Format)
{
    switch (Format) {
    case TSheetFormat::Text:
        return FText ? FText : (FText = NumberFormat(QStringLiteral("@")));
    case TSheetFormat::Date:
        return FDate ? FDate : (FDate = NumberFormat(FDateCode));
    case TSheetFormat::DateTime:
        return FDateTime ? FDateTime : (FDateTime = NumberFormat(FDateTimeCode));
    case TSheetFormat::General:
        break;
    }
    return nullptr;
}

void TXlsxNewWorkbook::CellFailure(int SheetIndex, int Row, int Col, int Error) const
{
    throw EExportError(
        QStringLiteral("Cell %1 of sheet \"%2\" cannot be written: %3")
            .arg(CellName(Row, Col), FNames.value(SheetIndex), LibraryError(lxw_error(Error))));
}

void TXlsxNewWorkbook::SetCell(int SheetIndex, int Row, int Col, const TSheetValue &Value,
                               TSheetFormat Format)
{
    lxw_worksheet *ws = Sheet(SheetIndex);
    if (Row < 1 || Col < 1 || Row > LXW_ROW_MAX || Col > LXW_COL_MAX)
        CellFailure(SheetIndex, Row, Col, LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    const lxw_row_t r = lxw_row_t(Row - 1);
    const lxw_col_t c = lxw_col_t(Col - 1);
    lxw_error err = LXW_NO_ERROR;
    switch (Value.kind) {
    case TSheetValue::Kind::Blank:
        if (lxw_format *f = FormatOf(Format))
            err = worksheet_write_blank(ws, r, c, f);
        break;
    case TSheetValue::Kind::Text:
        if (Value.text.size() > MaxCellText)
            throw EExportError(
                QStringLiteral("The text for cell %1 of sheet \"%2\" has %3 characters; a "
                               "workbook cell holds at most 32,767.")
                    .arg(CellName(Row, Col), FNames.value(SheetIndex))
                    .arg(Value.text.size()));
        if (Value.text.isEmpty()) {
            if (lxw_format *f = FormatOf(Format))
                err = worksheet_write_blank(ws, r, c, f);
        } else {
            const QString text = EscapedText(Value.text);
            err = worksheet_write_string(ws, r, c, text.toUtf8().constData(), FormatOf(Format));
        }
        break;
    case TSheetValue::Kind::Number:
    case TSheetValue::Kind::Date: {
        if (!std::isfinite(Value.number))
            throw EExportError(QStringLiteral("Cell %1 of sheet \"%2\" gets no finite number.")
                                   .arg(CellName(Row, Col), FNames.value(SheetIndex)));
        const double number = CellNumber(Value);
        TSheetFormat format = Format;
        if (Value.kind == TSheetValue::Kind::Date) {
            if (format == TSheetFormat::General)
                format = number == std::floor(number) ? TSheetFormat::Date : TSheetFormat::DateTime;
        }
        err = worksheet_write_number(ws, r, c, number, FormatOf(format));
        const QByteArray exact = XlsxExactNumberText(number);
        if (!exact.isEmpty())
            FExactNumbers[size_t(SheetIndex)].Cells.insert(CellName(Row, Col).toLatin1(), exact);
        break;
    }
    }
    if (err != LXW_NO_ERROR)
        CellFailure(SheetIndex, Row, Col, err);
}

void TXlsxNewWorkbook::SetColumnWidth(int SheetIndex, int Col, double Width)
{
    lxw_worksheet *ws = Sheet(SheetIndex);
    if (Col < 1 || Col > LXW_COL_MAX)
        CellFailure(SheetIndex, 1, Col, LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    const lxw_col_t c = lxw_col_t(Col - 1);
    const lxw_error err =
        worksheet_set_column(ws, c, c, qBound(0.0, Width, MaxColumnWidth), nullptr);
    if (err != LXW_NO_ERROR)
        CellFailure(SheetIndex, 1, Col, err);
}

void TXlsxNewWorkbook::Save()
{
    if (!FBook)
        throw EExportError(QStringLiteral("The workbook \"%1\" was saved already.").arg(FFilename));
    if (!FSheets.empty())
        worksheet_activate(FSheets[size_t(FActive)]);
    errno = 0;
    const lxw_error err = workbook_close(FBook); // frees the workbook whatever it answers
    const int systemError = errno;
    FBook = nullptr;
    if (err != LXW_NO_ERROR) {
        // The library names a failed write "Zip generic error": the system's reason says more.
        const bool diskError = systemError == ENOSPC || systemError == EDQUOT ||
                               systemError == EFBIG || systemError == EIO;
        throw EExportError(QStringLiteral("Cannot write \"%1\": %2")
                               .arg(FFilename, diskError ? QString::fromLocal8Bit(
                                                               std::strerror(systemError))
                                                         : LibraryError(err)));
    }
    const QString temp = FTemp.fileName();
    PatchXlsxNumbers(temp, FExactNumbers, QFile::decodeName(FTmpDir));
    QFile::setPermissions(temp, QFileInfo::exists(FFilename) ? QFile::permissions(FFilename)
                                                             : NewFilePermissions());
    if (std::rename(QFile::encodeName(temp).constData(),
                    QFile::encodeName(FFilename).constData()) != 0)
        throw EExportError(QStringLiteral("Cannot write \"%1\": %2")
                               .arg(FFilename, QString::fromLocal8Bit(std::strerror(errno))));
    FTemp.setAutoRemove(false);
}
