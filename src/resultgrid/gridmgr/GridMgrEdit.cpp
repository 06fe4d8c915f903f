#include "GridMgr.h"

#include "DateTimeFormat.h"
#include "foundation/dialogs/Dialogs.h"
#include "platform/Exception.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbTimeText.h"

#include <QLocale>

namespace {
const QString kDefaultNullMarker = QStringLiteral("[null]");

bool IsEditDateType(TFieldType t)
{
    return t == ftDate || t == ftTime || t == ftDateTime;
}

// A type no empty text is a value of: an empty cell there is null, which is also how a null
// of it copies out.
bool EmptyIsNull(TFieldType t)
{
    return t == ftBoolean || IsNumericFieldType(t);
}

QString ErrorText(const std::exception &e)
{
    const auto *own = dynamic_cast<const Exception *>(&e);
    return own ? own->Message() : QString::fromUtf8(e.what());
}

QString InvalidDateText(const QString &fieldName)
{
    return QStringLiteral("Field %1: Invalid date entered. Format should be %2")
        .arg(fieldName, DateTimeFormatHint());
}

// The Qt pattern the field's value is shown with, so that its own text reads back.
QString ShownPattern(const TDbField *f)
{
    const TDbFormatSettings &fs = f->DataSet()->FormatSettings();
    switch (f->DataType()) {
    case ftDate:
        return fs.EditDateFormat;
    case ftTime:
        return fs.EditTimeFormat;
    default:
        return fs.EditDateTimeFormat;
    }
}

// A typed time with its fraction cut to the digits the column holds, written with just those
// digits (Firebird reads no more than its four); empty when milliseconds hold it.
QString MicrosecondText(const TDbField *f, const QDateTime &dt, int &usecs)
{
    const int scale = f->Scale();
    const int digits = scale > 0 && scale < 6 ? scale : 6;
    int cut = 1;
    for (int i = digits; i < 6; ++i)
        cut *= 10;
    usecs -= usecs % cut;
    if (usecs % 1000 == 0 || f->DataType() == ftDate)
        return QString();
    const QString fraction =
        QStringLiteral(".%1").arg(usecs / cut, digits, 10, QLatin1Char('0'));
    const QString time = dt.time().toString(QStringLiteral("HH:mm:ss")) + fraction;
    if (f->DataType() == ftTime)
        return time;
    return dt.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time;
}

// A time stamp the server keeps as an instant: its offset names the instant, so no wall-clock
// reading of ours may stand in for it.
bool IsZonedTimeStamp(const TDbField *f)
{
    const QString type = f->Desc().TypeName.toLower();
    return f->DataType() == ftDateTime &&
           (type == QLatin1String("timestamptz") || type.endsWith(QLatin1String("with time zone")));
}

// Typed text into a date column: our reading first, then the field's own conversion. A zoned
// time stamp in the server's own notation goes as typed: an offset and every digit of the
// fraction kept, a text without offset read in the session's zone.
void WriteDate(TDbField *f, const QString &text, bool update)
{
    if (IsZonedTimeStamp(f)) {
        const QByteArray typed = text.trimmed().toUtf8();
        if (DbTimeText::Read(TDbStorage::DateTime, typed.constData(), typed.size()).Known) {
            f->SetAsString(QString::fromUtf8(typed));
            return;
        }
    }
    try {
        int usecs = 0;
        const QDateTime dt = EditTextToDateTime(text, TFormatSettings::Current(), QLocale(),
                                                ShownPattern(f), &usecs);
        const QString exact = MicrosecondText(f, dt, usecs);
        if (exact.isEmpty()) {
            const QTime t = dt.time();
            f->SetAsDateTime(
                QDateTime(dt.date(), QTime(t.hour(), t.minute(), t.second(), usecs / 1000)));
        }
        else
            f->SetAsString(exact);
        return;
    } catch (const std::exception &) {
    }
    try {
        f->SetAsString(text);
    } catch (const std::exception &e) {
        QString msg = InvalidDateText(f->FieldName());
        if (update)
            msg += QStringLiteral("\r\n") + ErrorText(e);
        throw EConvertError(msg);
    }
}

// A decimal typed as the grid shows it ("1.234,5" under a comma locale) in the notation the
// field reads ("1234.5"); a text without the locale's decimal separator is taken as it is,
// as a float's is.
QString DecimalFromLocal(const QString &text)
{
    const QLocale locale;
    const QString point = locale.decimalPoint();
    if (point == QLatin1String(".") || !text.contains(point))
        return text;
    QString t = text.trimmed();
    t.remove(locale.groupSeparator());
    t.replace(point, QStringLiteral("."));
    return t;
}

// One modified column into its field. An insert clears a column holding the null marker
// first; an update tests the marker only for plain columns, so a date column becomes null
// through an empty value and a large object is cleared before a chosen file is loaded. An
// empty number or truth value is null.
void WriteColumn(TDbField *f, TColInfo &ci, bool nullMarker, bool update)
{
    if (nullMarker && !update) {
        f->Clear();
    } else if (ci.IsBlob() || !ci.NewEditFilename.isEmpty()) {
        // Some drivers report binary columns as plain bytes: a chosen file is loaded into
        // whichever binary column it was chosen for.
        if (update)
            f->Clear();
        if (!ci.NewEditFilename.isEmpty()) {
            f->LoadFromFile(ci.NewEditFilename);
            ci.NewEditFilename.clear();
        }
    } else if (IsEditDateType(f->DataType())) {
        if (ci.NewEditValue.isEmpty())
            f->Clear();
        else
            WriteDate(f, ci.NewEditValue, update);
    } else if (nullMarker || (ci.NewEditValue.isEmpty() && EmptyIsNull(f->DataType()))) {
        f->Clear();
    } else if (f->DataType() == ftFMTBcd || f->DataType() == ftBCD) {
        f->SetAsString(DecimalFromLocal(ci.NewEditValue));
    } else {
        f->SetAsString(ci.NewEditValue);
    }
}

// Posts through the driver layer and reads the row back; a failed read-back is ignored.
void PostAndRefresh(TDbDataSet *ds)
{
    ds->Post();
    try {
        ds->RefreshCurrentRow();
    } catch (const std::exception &) {
    }
}
} // namespace

void TGridMgr::StartRecordEdit(TEditType EditType, TEditContext EditContext, int RecordNumber,
                               bool &Allow)
{
    if (!FDataSet)
        throw Exception(QStringLiteral("No current data."));
    if (RowsHeld) {
        Allow = false;
        return;
    }
    if (EditType == etInsert) {
        if (EditContext == TEditContext::ecUser)
            Status(QStringLiteral("EditMode: New record started.  Press <Esc> to cancel."));
    } else {
        FDataSet->SetRecNo(RecordNumber);
        if (EditContext == TEditContext::ecUser) {
            try {
                FDataSet->RefreshCurrentRow();
            } catch (const std::exception &) {
                // the row as fetched is edited
            }
            if (EditType == etUpdate)
                Status(QStringLiteral("EditMode: Update started.  Press <Esc> to cancel."));
        }
    }
    Allow = true;
}

void TGridMgr::FinishRecordEdit(TEditType EditType, TEditContext EditContext, int RecordNumber,
                                const TColInfoList &ColList, bool WasCanceled, bool &Allow)
{
    TDbDataSet *ds = FDataSet;
    if (!ds) {
        ShowMessageDialog(QStringLiteral("Query object couldn't be converted to an edit object."),
                          mtInformation, {mbOK});
        return;
    }
    if (RowsHeld) {
        Allow = false;
        return;
    }
    if (!ds->Active()) {
        ShowMessageDialog(QStringLiteral("Query not open for editing."), mtInformation, {mbOK});
        WasCanceled = true;
    }
    if (WasCanceled) {
        try {
            if (ds->Active())
                ds->SetRecNo(RecordNumber);
            ds->Cancel();
        } catch (const std::exception &e) {
            ds->Cancel();
            ShowMessageDialog(QStringLiteral("Session or query error during cancel, please "
                                             "refresh query and check edits.\r\n") +
                                  ErrorText(e),
                              mtWarning, {mbOK});
        }
        Allow = false;
        Status(QStringLiteral("EditMode: Changes to record canceled."));
        return;
    }
    const QString gridNull = DataGrid ? DataGrid->NullText() : QString();
    auto isNullMarker = [&](const TColInfo &ci) {
        const QString marker = !ci.NullString.isEmpty() ? ci.NullString
                               : !gridNull.isEmpty()    ? gridNull
                                                        : kDefaultNullMarker;
        return ci.NewEditValue.compare(marker, Qt::CaseInsensitive) == 0;
    };
    try {
        switch (EditType) {
        case etInsert: {
            if (RecordNumber > ds->RecordCount()) {
                ds->Append();
            } else {
                ds->SetRecNo(RecordNumber);
                ds->Insert();
            }
            bool any = false;
            for (size_t i = 0; i < ColList.size(); ++i) {
                TColInfo &ci = *ColList[i];
                TDbField *f = ds->Fields(int(i));
                if (!ci.Modified || !f)
                    continue;
                any = true;
                WriteColumn(f, ci, isNullMarker(ci), false);
            }
            if (!any) {
                ds->Cancel();
                Allow = false;
                if (EditContext != TEditContext::ecPaste)
                    Status(QStringLiteral("EditMode: Can't insert empty record. Press Escape "
                                          "to cancel insert."));
                return;
            }
            PostAndRefresh(ds);
            if (EditContext != TEditContext::ecPaste)
                Status(QStringLiteral("EditMode: Record inserted."));
            break;
        }
        case etUpdate: {
            ds->SetRecNo(RecordNumber);
            // A record whose columns were only looked at writes nothing and reports nothing.
            bool any = false;
            for (const auto &ci : ColList)
                any |= ci->Modified;
            if (!any)
                break;
            ds->Edit();
            for (size_t i = 0; i < ColList.size(); ++i) {
                TColInfo &ci = *ColList[i];
                TDbField *f = ds->Fields(int(i));
                if (!ci.Modified || !f)
                    continue;
                WriteColumn(f, ci, isNullMarker(ci), true);
            }
            PostAndRefresh(ds);
            if (EditContext != TEditContext::ecPaste)
                Status(QStringLiteral("EditMode: Record updated."));
            break;
        }
        case etDelete:
            ds->SetRecNo(RecordNumber);
            ds->Delete();
            Status(QStringLiteral("EditMode: Record deleted."));
            break;
        }
    } catch (const std::exception &e) {
        ds->Cancel();
        const QString prefix = EditType == etInsert   ? QStringLiteral("Couldn't insert record:")
                               : EditType == etUpdate ? QStringLiteral("Couldn't update record:")
                               : EditType == etDelete ? QStringLiteral("Couldn't delete record:")
                                                      : QStringLiteral("Record edit failure:");
        ShowMessageDialog(prefix + QStringLiteral("\r\n") + ErrorText(e), mtWarning, {mbOK});
        Allow = false;
    }
}

void TGridMgr::FinishEditMode()
{
    if (!DataGrid || DataGrid->GridMode() == gmBrowse)
        return;
    if (DataGrid->RowEditing() && !DataGrid->EndEdit(false, TEditContext::ecUser))
        return;
    if (FDataSet)
        SetDataSet(FDataSet, -1, true);
}

void TGridMgr::CancelEditing()
{
    if (!DataGrid)
        return;
    DataGrid->EndEdit(true, TEditContext::ecUser);
    DataGrid->viewport()->update();
}
