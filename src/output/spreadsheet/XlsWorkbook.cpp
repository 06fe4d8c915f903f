/*
 * Collects sheets, texts and settings in memory and temporary files, and turns them into one
 * compound file on Save. SetCell checks a value, picks its cell format and passes it to the
 * sheet's writer, with texts going through the string table shared by the sheets. Save works in
 * two passes: it first measures the globals, strings and sheets to learn where each sheet starts,
 * then writes them in that same order. The second pass must produce exactly the sizes of the
 * first, or the sheet offsets would point to the wrong place.
 */
#include "output/spreadsheet/XlsWorkbook.h"

#include "output/export/BaseExport.h"
#include "output/spreadsheet/BiffBytes.h"
#include "output/spreadsheet/WorkbookRules.h"
#include "output/spreadsheet/XlsxSheetPatcher.h"
#include "platform/files/FileErrors.h"
#include "platform/files/FileNames.h"
#include "platform/files/ReplacingFile.h"

#include <QFile>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>

#include <gsf/gsf-infile.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint16 BofRecord = 0x0809;
constexpr quint16 EofRecord = 0x000A;
constexpr quint16 CodePageRecord = 0x0042;
constexpr quint16 DateModeRecord = 0x0022;
constexpr quint16 Window1Record = 0x003D;
constexpr quint16 FontRecord = 0x0031;
constexpr quint16 FormatRecord = 0x041E;
constexpr quint16 XfRecord = 0x00E0;
constexpr quint16 StyleRecord = 0x0293;
constexpr quint16 BoundSheetRecord = 0x0085;

// Cell formats after the 15 style formats every workbook starts with.
constexpr quint16 GeneralXf = 15;
// These numbers are positions in the list of XF records, so they must match the order in which
// Globals writes them: 15 style formats, then general, text, date, date and time.
constexpr quint16 TextXf = 16;
constexpr quint16 DateXf = 17;
constexpr quint16 DateTimeXf = 18;
constexpr quint16 TextFormat = 49; // the built-in "@"
// The ids tie the FORMAT records in Globals to the XF records that use them; they are not
// positions in a list.
constexpr quint16 DateFormatId = 164;
constexpr quint16 DateTimeFormatId = 165;

QByteArray Xf(quint16 Font, quint16 Format, bool Style)
{
    TBiffBytes x;
    x.U16(Font).U16(Format);
    // Locked; a style format has no parent (0xFFF), a cell format the Normal style (0).
    x.U16(Style ? 0xFFF5 : 0x0001);
    x.U8(0x20).U8(0).U8(0); // bottom aligned, no rotation, no indent
    // Which attributes differ from the parent: for a cell format, its number format.
    x.U8(Style ? 0xF4 : (Format != 0 ? 0x04 : 0x00));
    x.U32(0).U32(0).U16(0x20C0); // no borders; automatic pattern colours
    return BiffRecord(XfRecord, x.Data());
}

} // namespace

QStringList TXlsWorkbook::SheetNames() const
{
    QStringList names;
    for (const auto &s : FSheets)
        names.append(s->Name());
    return names;
}

// Returns the new sheet's 0-based index. A negative After, or one past the last sheet, appends:
// with three sheets, After 0 gives index 1, while -1 and 7 give 3.
int TXlsWorkbook::AddSheet(const QString &Name, int After)
{
    CheckNewSheetName(Name, SheetNames());
    const int index = After < 0 || After >= int(FSheets.size()) ? int(FSheets.size()) : After + 1;
    FSheets.insert(FSheets.begin() + index, std::make_unique<TXlsSheetWriter>(Name));
    // Keeps the same sheet active when one is inserted at or before its place: with sheet 1
    // active, an insert at 1 moves it to 2. The first sheet of an empty workbook is excluded, or
    // FActive would point past the end.
    if (index <= FActive && FSheets.size() > 1)
        ++FActive;
    return index;
}

void TXlsWorkbook::SetActiveSheet(int Sheet)
{
    // Called only for its range check, which throws before FActive changes. The parameter hides
    // the method's name, hence this->.
    this->Sheet(Sheet);
    FActive = Sheet;
}

void TXlsWorkbook::SetDateFormats(const QString &DateFormat, const QString &DateTimeFormat)
{
    FDateFormat = DateFormat;
    FDateTimeFormat = DateTimeFormat;
}

TXlsSheetWriter &TXlsWorkbook::Sheet(int Index)
{
    if (Index < 0 || Index >= int(FSheets.size()))
        throw EExportError(QStringLiteral("The workbook has no sheet %1.").arg(Index + 1));
    return *FSheets[size_t(Index)];
}

// SheetIndex counts from 0 but Row and Col from 1; the sheet writer takes them from 0. Its row
// order rule holds here too, so cells of one sheet must come row by row.
void TXlsWorkbook::SetCell(int SheetIndex, int Row, int Col, const TSheetValue &Value,
                           TSheetFormat Format)
{
    TXlsSheetWriter &sheet = Sheet(SheetIndex);
    const bool isTextValue = Value.kind == TSheetValue::Kind::Text;
    CheckCellFits(XlsLimits, sheet.Name(), Row, Col, isTextValue ? &Value.text : nullptr);
    QString text;
    bool isText = isTextValue;
    if (isText) {
        text = Value.text;
    } else if (Value.kind != TSheetValue::Kind::Blank && !std::isfinite(Value.number)) {
        // No cell number is NaN or infinite: the value stays readable as text.
        isText = true;
        text = NonFiniteText(Value.number);
    }
    // The format follows the request, not the kind of value: a non-finite number turned into text
    // keeps its date format. A blank in the general format needs no record, as it would say
    // nothing.
    const quint16 xf = Format == TSheetFormat::Text       ? TextXf
                       : Format == TSheetFormat::Date     ? DateXf
                       : Format == TSheetFormat::DateTime ? DateTimeXf
                                                          : GeneralXf;
    if (isText)
        sheet.AddLabel(Row - 1, Col - 1, xf, FStrings.Add(text));
    else if (Value.kind != TSheetValue::Kind::Blank)
        sheet.AddNumber(Row - 1, Col - 1, xf, CellNumber(Value));
    else if (xf != GeneralXf)
        sheet.AddBlank(Row - 1, Col - 1, xf);
}

void TXlsWorkbook::SetColumnWidth(int SheetIndex, int Col, double Width)
{
    TXlsSheetWriter &sheet = Sheet(SheetIndex);
    CheckCellFits(XlsLimits, sheet.Name(), 1, Col, nullptr);
    // In 1/256 of a character, with the cell padding the spreadsheet programs add.
    const double stored = std::min(StoredColumnWidth(Width) * 256.0, 65535.0);
    sheet.SetWidth(Col - 1, quint16(std::lround(stored)));
}

// Needs one offset for each sheet. They are fixed 32-bit fields, so a call with zeros has the same
// length as the final one, which Save relies on.
QByteArray TXlsWorkbook::Globals(const std::vector<quint32> &SheetOffsets) const
{
    TBiffBytes bof;
    bof.U16(0x0600).U16(0x0005).U16(0x0DBB).U16(0x07CC).U32(0).U32(6);
    QByteArray out = BiffRecord(BofRecord, bof.Data());
    out += BiffRecord(CodePageRecord, TBiffBytes().U16(1200).Data()); // UTF-16
    TBiffBytes window;
    window.U16(0)
        .U16(0)
        .U16(0x25BC)
        .U16(0x1572)
        .U16(0x0038)
        .U16(quint16(FActive))
        .U16(0)
        .U16(1)
        .U16(0x0258);
    out += BiffRecord(Window1Record, window.Data());
    out += BiffRecord(DateModeRecord, TBiffBytes().U16(0).Data()); // dates count from 1900
    // Readers skip font number 4, so four fonts cover every reference to font 0.
    for (int i = 0; i < 4; ++i) {
        TBiffBytes font;
        font.U16(220).U16(0).U16(0x7FFF).U16(400).U16(0).U8(0).U8(2).U8(0).U8(0).ShortString(
            QStringLiteral("Calibri"));
        out += BiffRecord(FontRecord, font.Data());
    }
    out += BiffRecord(FormatRecord, TBiffBytes().U16(DateFormatId).String(FDateFormat).Data());
    out +=
        BiffRecord(FormatRecord, TBiffBytes().U16(DateTimeFormatId).String(FDateTimeFormat).Data());
    for (int i = 0; i < 15; ++i)
        out += Xf(0, 0, true);
    out += Xf(0, 0, false);
    out += Xf(0, TextFormat, false);
    out += Xf(0, DateFormatId, false);
    out += Xf(0, DateTimeFormatId, false);
    out += BiffRecord(StyleRecord, TBiffBytes().U16(0x8000).U8(0).U8(0xFF).Data()); // Normal
    for (size_t i = 0; i < FSheets.size(); ++i) {
        TBiffBytes sheet;
        sheet.U32(SheetOffsets[i]).U8(0).U8(0).ShortString(FSheets[i]->Name());
        out += BiffRecord(BoundSheetRecord, sheet.Data());
    }
    return out;
}

void TXlsWorkbook::SaveFailed(const QString &Why) const
{
    throw EExportError(QStringLiteral("Couldn't save the workbook %1: %2").arg(FFilename, Why));
}

void TXlsWorkbook::Save()
{
    // A workbook without sheets gets an empty one, so there is at least one sheet for FActive to
    // name.
    if (FSheets.empty())
        AddSheet(QStringLiteral("Sheet1"));
    static std::once_flag gsfReady;
    std::call_once(gsfReady, [] { gsf_init(); });

    // The stream: globals with the shared strings last, then each sheet at the offset its
    // BOUNDSHEET record gives.
    std::vector<quint32> offsets(FSheets.size(), 0);
    // First pass: the zero offsets serve only to measure. With globals of 1,000 bytes, strings of
    // 500 and an EOF of 4, the first sheet starts at 1,504; if it takes 300, the second starts at
    // 1,804.
    const qint64 headSize = Globals(offsets).size();
    const QByteArray eof = BiffRecord(EofRecord);
    qint64 position = headSize + FStrings.Write(headSize, {}) + eof.size();
    for (size_t i = 0; i < FSheets.size(); ++i) {
        // Must come before Size, which does not count a row or block still open.
        FSheets[i]->Finish();
        offsets[i] = quint32(position);
        position += FSheets[i]->Size();
        // Every position in the stream is 32 bits.
        if (position > qint64(std::numeric_limits<quint32>::max()))
            SaveFailed(QStringLiteral("an Excel 97-2003 workbook holds at most 4 GB."));
    }
    const QByteArray globals = Globals(offsets);

    // A link keeps linking: the file at the end of its chain gets the workbook.
    const QString target = TReplacingFile::FinalTarget(FFilename);
    TReplacingFile file(target, TReplacingFile::ModeFor(target));
    file.RefuseWhenHeld();
    QString error;
    if (!file.Open(&error))
        SaveFailed(error);
    // The stdio stream gets its own descriptor, because closing it closes the descriptor under it,
    // while the original handle still belongs to file.
    const int copy = ::dup(file.Handle());
    FILE *stdioFile = copy >= 0 ? ::fdopen(copy, "wb") : nullptr;
    if (!stdioFile) {
        // Read before close, which may change errno. The copy is closed by hand only here; once
        // fdopen succeeds, the stdio stream owns it.
        const QString why = SystemReason(errno);
        if (copy >= 0)
            ::close(copy);
        SaveFailed(why);
    }
    const QByteArray name = FileNames::NativeName(FFilename);
    // FALSE hands the stdio stream over: closing the sink closes it as well.
    GsfOutput *sink = gsf_output_stdio_new_FILE(name.constData(), stdioFile, FALSE);
    GsfOutfile *ole = gsf_outfile_msole_new(sink);
    GsfOutput *stream = gsf_outfile_new_child(ole, "Workbook", FALSE);
    bool ok = stream != nullptr;
    QString why;
    // A failure sticks: once ok is false, later pieces are dropped. This also covers a stream that
    // could not be created, since ok then starts false and the null pointer is not used.
    const auto put = [&](const char *Data, qsizetype Size) {
        ok = ok && (Size == 0 || gsf_output_write(stream, size_t(Size),
                                                  reinterpret_cast<const guint8 *>(Data)));
    };
    // The gsf objects are plain pointers, so an export error, such as a temporary file that can't
    // be read back, is held until they are released and is thrown again by SaveFailed.
    try {
        put(globals.constData(), globals.size());
        FStrings.Write(headSize, put);
        put(eof.constData(), eof.size());
        for (size_t i = 0; i < FSheets.size() && ok; ++i)
            FSheets[i]->Write(offsets[i], int(i) == FActive, put);
    } catch (const EExportError &e) {
        ok = false;
        why = e.Message();
    }
    // A stream under 4,096 bytes would live in the compound file's small-block area, where
    // some readers do not look for a workbook: zeros after the last EOF fill it up.
    if (position < 4096) {
        const QByteArray zeros(4096 - position, '\0');
        put(zeros.constData(), zeros.size());
    }
    if (stream) {
        // The message belongs to the stream, so it is copied before the unref. An earlier reason
        // is kept, as it is nearer to the cause.
        if (!ok && why.isEmpty() && gsf_output_error(stream))
            why = QString::fromUtf8(gsf_output_error(stream)->message);
        // Closed from the inside out: stream, compound file, sink. The close stands left of && so
        // that it runs even after a failure.
        ok = gsf_output_close(stream) && ok;
        g_object_unref(stream);
    }
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    if (!gsf_output_is_closed(sink))
        ok = gsf_output_close(sink) && ok;
    if (!ok && why.isEmpty() && gsf_output_error(sink))
        why = QString::fromUtf8(gsf_output_error(sink)->message);
    g_object_unref(sink);
    if (!ok)
        SaveFailed(why.isEmpty() ? QStringLiteral("the file could not be written.") : why);
    // Reached only when the writes and closes above succeeded. Closing the sink also flushes
    // stdio's buffer, so committing earlier could miss the end of the file.
    if (!file.Commit(&error))
        SaveFailed(error);
}

std::unique_ptr<TWorkbook> NewXlsWorkbook(const QString &Filename)
{
    return std::make_unique<TXlsWorkbook>(Filename);
}
