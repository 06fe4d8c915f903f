#include "GridMgr.h"
#include "SessionTurn.h"

#include "foundation/dialogs/Dialogs.h"
#include "platform/Exception.h"
#include "platform/db/DbDataSet.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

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

// A number typed as the grid shows it ("1.234,5" under a comma locale) in the notation the
// server reads ("1234.5"); any other text ("$1,234.56", "Infinity") is the server's to read.
QString DecimalFromLocal(const QString &text)
{
    const QLocale locale;
    const QString point = locale.decimalPoint();
    if (point == QLatin1String(".") || !text.contains(point))
        return text;
    QString t = text.trimmed();
    t.remove(locale.groupSeparator());
    t.replace(point, QStringLiteral("."));
    static const QRegularExpression plain(
        QStringLiteral("^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    return plain.match(t).hasMatch() ? t : text;
}

// One modified column into its field. An insert clears a column holding the null marker
// first; an update tests the marker only for plain columns, so a date column becomes null
// through an empty value and a large object is cleared before a chosen file is loaded. An
// empty number or truth value is null. Any other typed text goes whole to the server, which
// converts or refuses it as it would the same literal in its client: the editor opened with
// the value's exact text, and no reader of ours takes a part of it or a zone of the desktop.
void WriteColumn(TDbField *f, TColInfo &ci, bool nullMarker, bool update)
{
    const TFieldType type = f->DataType();
    if (nullMarker && !update) {
        f->Clear();
    } else if (ci.NewEditHex) {
        // Pasted bytes, as the grid copies them: hex.
        f->SetValue(QByteArray::fromHex(ci.NewEditValue.toLatin1()));
    } else if (ci.IsBlob() || !ci.NewEditFilename.isEmpty()) {
        // Some drivers report binary columns as plain bytes: a chosen file is loaded into
        // whichever binary column it was chosen for.
        if (update)
            f->Clear();
        if (!ci.NewEditFilename.isEmpty()) {
            f->LoadFromFile(ci.NewEditFilename);
            ci.NewEditFilename.clear();
        }
    } else if (IsEditDateType(type)) {
        if (ci.NewEditValue.isEmpty())
            f->Clear();
        else
            f->SetAsTypedText(ci.NewEditValue);
    } else if (nullMarker || (ci.NewEditValue.isEmpty() && EmptyIsNull(type))) {
        f->Clear();
    } else if (IsNumericFieldType(type) && !IsIntegerFieldType(type)) {
        f->SetAsTypedText(DecimalFromLocal(ci.NewEditValue));
    } else {
        f->SetAsTypedText(ci.NewEditValue);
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
        const TSessionTurn turn(FDataSet, SessionRunning());
        if (EditType == etDelete && !turn.Held()) {
            ShowMessageDialog(turn.Refusal(), mtInformation, {mbOK});
            Allow = false;
            return;
        }
        if (EditContext == TEditContext::ecUser) {
            try {
                if (turn.Held())
                    FDataSet->RefreshCurrentRow();
            } catch (const std::exception &) {
                // the row as fetched is edited
            }
            if (EditType == etUpdate)
                Status(turn.Held()
                           ? QStringLiteral("EditMode: Update started.  Press <Esc> to cancel.")
                           : QStringLiteral("EditMode: Update started on the row as fetched "
                                            "(the session is busy).  Press <Esc> to cancel."));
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
    // A record whose columns were only looked at needs no turn. The typed values of one refused
    // stay in the grid's record in edit, to be posted once the session is free.
    std::optional<TSessionTurn> turn;
    if (EditType == etDelete ||
        std::any_of(ColList.begin(), ColList.end(), [](const auto &ci) { return ci->Modified; }))
        turn.emplace(ds, SessionRunning());
    if (turn && !turn->Held()) {
        ShowMessageDialog(turn->Refusal() +
                              QStringLiteral("\r\nThe record stays in edit: accept it once the "
                                             "session is free, or press <Esc> to cancel it."),
                          mtInformation, {mbOK});
        Allow = false;
        return;
    }
    const QString gridNull = DataGrid ? DataGrid->NullText() : QString();
    auto isNullMarker = [&](const TColInfo &ci) {
        const QString marker = !ci.NullString.isEmpty() ? ci.NullString
                               : !gridNull.isEmpty()    ? gridNull
                                                        : kDefaultNullMarker;
        return ci.NewEditNull || ci.NewEditValue.compare(marker, Qt::CaseInsensitive) == 0;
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
        // The pane must not go on telling an earlier success.
        Status(QStringLiteral("EditMode: ") + prefix.chopped(1) + QLatin1Char('.'));
        ShowMessageDialog(prefix + QStringLiteral("\r\n") + ErrorText(e), mtWarning, {mbOK});
        Allow = false;
    }
}

bool TGridMgr::SessionRunning() const
{
    return AnyTabRunning && AnyTabRunning();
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
