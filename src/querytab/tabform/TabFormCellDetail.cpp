// The cell detail (the viewers for the current cell) and the text editor of a query tab.
#include "TabForm.h"

#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/OpenFileDialogManager.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "foundation/strings/TimeTexts.h"
#include "platform/Exception.h"
#include "platform/db/DbField.h"
#include "resultgrid/cellview/CellDetailRule.h"
#include "resultgrid/cellview/CellViewerWindows.h"
#include "resultgrid/cellview/FileSignature.h"
#include "resultgrid/cellview/LineBreakChoice.h"
#include "resultgrid/cellview/PicViewForm.h"
#include "resultgrid/cellview/TextEditorForm.h"
#include "resultgrid/cellview/TextViewForm.h"
#include "resultgrid/gridbase/InplaceEdit.h"
#include "resultgrid/gridbase/LineBreakKeeper.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QUrl>

namespace {

const QString kTextEditor = QStringLiteral("TextEditor");
const QString kEOLChar = QStringLiteral("EOLChar");
const QString kWordWrap = QStringLiteral("WordWrap");

// The array takes its own copy, two bytes for each UTF-16 unit in the machine's byte order and no
// terminator: "abc" gives 6 bytes, an empty text none. The size must be in bytes, hence the factor
// of 2.
QByteArray Utf16Bytes(const QString &Text)
{
    return QByteArray(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
}

// A grid may have no in-cell editor yet, so the pointer is tested before its visibility.
bool InplaceEditorShowing(const TDataGrid &Grid)
{
    return Grid.InplaceEditor() && Grid.InplaceEditor()->isVisible();
}

} // namespace

void TTabForm::ShowCellDetail()
{
    ShowCellDetailAt(FResultsGrid->Col(), FResultsGrid->Row());
}

// Tries the viewers in a fixed order: a picture for a large object whose bytes pass the image
// test, the browser for short text that is a web address, the text viewer for the rest. The first
// two return when they apply, so a large object that is no image falls through to the text viewer.
void TTabForm::ShowCellDetailAt(int ACol, int ARow)
{
    if (!GridManager.HasData() || InplaceEditorShowing(*FResultsGrid) ||
        FResultsGrid->GridMode() != gmBrowse)
        return;
    // No field behind the cell ends the call quietly.
    TDbField *field = GridManager.GetCellField(ACol, ARow);
    if (!field)
        return;
    const TFieldType type = field->DataType();
    // The viewers belong to the main window and live as long as it does.
    QWidget *owner = window();

    if (TCellDetailRule::IsLargeObject(type)) {
        // With false the call may give no viewer, so it is checked here; with true the result is
        // used unchecked. Clearing first means an open viewer does not go on showing the previous
        // cell's picture when this cell turns out to hold none.
        if (TPicViewForm *viewer = TCellViewerWindows::PicViewer(owner, false))
            viewer->ClearPicture();
        QElapsedTimer watch;
        watch.start();
        QByteArray bytes = field->AsBytes();
        // QBuffer works on the array itself, so bytes has to stay alive and unchanged while the
        // stream is read.
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        const bool isImage = TFileSignature::IsImageStream(stream);
        // The watch started before AsBytes, so this figure, in milliseconds, covers fetching the
        // value as well as testing it.
        QString timings = QStringLiteral(" Stream Test: ") + QString::number(watch.elapsed());
        if (isImage) {
            TPicViewForm *viewer = TCellViewerWindows::PicViewer(owner, true);
            viewer->LengthStatusPane->setText(SizeToText(bytes.size(), false));
            QElapsedTimer setup;
            setup.start();
            // Whatever standard exception the set-up raises becomes one message for the user. As
            // show comes later, a viewer that was hidden stays hidden.
            try {
                viewer->Setup(bytes);
            } catch (const std::exception &) {
                throw Exception(QStringLiteral("Blob is not a displayable image."));
            }
            timings += QStringLiteral(" Image Setup: ") + QString::number(setup.elapsed());
            viewer->TextRzStatusPane->setText(viewer->TextRzStatusPane->text() +
                                              QStringLiteral(" Timings: ") + timings);
            viewer->show();
            viewer->raise();
            viewer->activateWindow();
            return;
        }
    }

    if (TCellDetailRule::IsShortText(type)) {
        // Trimmed for the address test and the launch only; the text viewer reads the cell again
        // with its blanks.
        const QString text = FResultsGrid->GetCellText(ACol, ARow, false).trimmed();
        const TOptionHandler &o = *GetOptionHandler();
        // NoURLLaunching wins: with both options on, the address is shown as text.
        if (o.GetBooleanOption(QStringLiteral("ShowURLsInBrowser")) &&
            !o.GetBooleanOption(QStringLiteral("NoURLLaunching")) &&
            TCellDetailRule::IsBrowserUrl(text)) {
            // Only to the desktop's handler for web addresses: no cell text reaches a shell.
            const QUrl url(text, QUrl::StrictMode);
            // OpenUrl, when set, takes the place of the desktop call, and its result decides about
            // the error in the same way.
            const bool opened = OpenUrl ? OpenUrl(url) : QDesktopServices::openUrl(url);
            if (!opened)
                throw Exception(QStringLiteral("Error starting: %1").arg(text));
            return;
        }
    }

    TTextViewForm *viewer = TCellViewerWindows::TextViewer(owner, true);
    const TCellDetailRule::TTextViewChoice choice = TCellDetailRule::TextViewFor(type);
    // The same choice settles the form of the bytes and the view they are shown in, so the two
    // must stay together: either the field's raw bytes or the grid's text as UTF-16.
    viewer->Data = choice.FieldBytes ? field->AsBytes()
                                     : Utf16Bytes(FResultsGrid->GetCellText(ACol, ARow, false));
    viewer->KeepHex = false;
    viewer->ViewComboBox->setCurrentIndex(choice.View);
    // The viewer may be one already open for another cell, so position, data and view are all set
    // again before Setup.
    viewer->CursorPos = 0;
    viewer->BigText->SetTabWidth(4);
    viewer->BigText->SetEditorFont(ScriptText->font());
    viewer->Setup();
    // A viewer already on screen is refreshed in place and does not take the focus.
    if (!viewer->isVisible()) {
        viewer->show();
        viewer->BigText->setFocus();
    }
}

// Leaves the edit on the column info as a pending value or file name with Modified set; the field
// itself is not written here.
void TTabForm::ShowTextEditor()
{
    TColInfo *info = FResultsGrid->GetColInfo(FResultsGrid->Col(), citDisplay);
    if (!info || info->IsReadOnly())
        return;
    // A row already in edit is used as it is; otherwise one is started, and a refusal ends the
    // call before a dialog opens.
    if (!GridManager.IsRowEditing() && !FResultsGrid->StartEdit(TEditContext::ecUser))
        return;
    if (InplaceEditorShowing(*FResultsGrid))
        FResultsGrid->LeaveEditorMode();

    if (info->IsBlob()) {
        // A large object takes a file; edited text would not reach it.
        TOpenFileDialogManager dialog;
        dialog.SetFileTypeList(QStringLiteral("All Files (*.*)|*.*"));
        dialog.SetDefaultExtension(QStringLiteral("jpg"));
        dialog.UseEncoding = false;
        // Cancel leaves the column unmarked, though the row stays in edit.
        if (dialog.Execute(this)) {
            info->Modified = true;
            info->NewEditFilename = dialog.FileName();
        }
    } else {
        const QString text =
            FResultsGrid->GetCellText(FResultsGrid->Col(), FResultsGrid->Row(), false);
        TKorvaneAppManager &settings = GetAppManager();
        const QString lineBreak = TLineBreakChoice::Detect(
            text, settings.ReadString(kTextEditor, kEOLChar, QStringLiteral("LF")));
        // A reference to the shared pointer, so the window made here is the one FreeTextEditor
        // later finds. QPointer turns null by itself when the window is destroyed.
        QPointer<TTextEditorForm> &editor = TCellViewerWindows::TextEditor();
        if (!editor) {
            editor = new TTextEditorForm(this);
            editor->ApplyWrap(settings.ReadBool(kTextEditor, kWordWrap, true));
        }
        editor->EOLComboBox->setCurrentText(lineBreak);
        editor->SynEdit1->SetEditorFont(ScriptText->font());
        editor->SynEdit1->SetText(text);
        // Accepting with the same break and the same lines matches neither branch below, so
        // Modified is left alone.
        if (GetDialogProvider().ExecModal(*editor) == QDialog::Accepted) {
            const QString choice = editor->EOLComboBox->currentText();
            const QStringList lines = editor->SynEdit1->Lines();
            const QString edited = lines.join(QLatin1Char('\n'));
            if (choice != lineBreak) {
                // Another break chosen: it is the break of every line.
                info->NewEditValue = TLineBreakChoice::Join(lines, choice);
                info->Modified = true;
            } else if (edited != TLineBreakKeeper::Normalized(text)) {
                // Lines the user did not touch keep their own breaks.
                info->NewEditValue =
                    TLineBreakKeeper::Restore(text, edited, TLineBreakChoice::Separator(choice));
                info->Modified = true;
            }
        }
        // The window is kept for the next cell, so the text is emptied rather than held; the test
        // covers a window destroyed while the dialog ran.
        if (editor)
            editor->SynEdit1->SetText(QString());
    }
    FResultsGrid->InvalidateGrid();
}

void TTabForm::FreeTextEditor()
{
    QPointer<TTextEditorForm> &editor = TCellViewerWindows::TextEditor();
    if (!editor)
        return;
    // The choices are read from the window's own controls, so they have to be saved before it is
    // deleted.
    try {
        TKorvaneAppManager &settings = GetAppManager();
        settings.WriteBool(kTextEditor, kWordWrap, editor->WrapEditorCheckBox->isChecked());
        settings.WriteString(kTextEditor, kEOLChar, editor->EOLComboBox->currentText());
    } catch (...) {
        // The choices are lost, the window still goes.
    }
    // Deleting sets the shared pointer to null, so the next ShowTextEditor makes a new window and
    // reads the wrap setting again.
    delete editor.data();
}
