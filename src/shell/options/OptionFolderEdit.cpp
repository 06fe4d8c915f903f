/*
 * A line edit whose trailing action runs a modal folder chooser and writes an accepted folder back
 * into the edit; a cancelled or empty choice leaves the text alone.
 */
#include "OptionFolderEdit.h"

#include "OptionButtonIcon.h"

#include "foundation/dialogs/DialogProvider.h"
#include "foundation/strings/TextFiles.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>

TOptionFolderEdit::TOptionFolderEdit(QWidget *parent) : QLineEdit(parent)
{
    FChoose =
        addAction(OptionButtonIcon(QStringLiteral("folder-open")), QLineEdit::TrailingPosition);
    FChoose->setObjectName(QStringLiteral("ChooseFolderAction"));
    FChoose->setText(QStringLiteral("..."));
    FChoose->setToolTip(QStringLiteral("Choose folder"));
    connect(FChoose, &QAction::triggered, this, &TOptionFolderEdit::ChooseFolder);
}

void TOptionFolderEdit::ChooseFolder()
{
    QFileDialog dialog(this, QStringLiteral("Select Folder"));
    dialog.setObjectName(QStringLiteral("FolderDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    const QString start = text().trimmed();
    // A blank text or a folder that does not exist falls back to the process's current directory.
    dialog.setDirectory(!start.isEmpty() && QDir(start).exists() ? start : QDir::currentPath());
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    // The delimiter is added here because setText does not emit editingFinished, the signal the
    // options dialog's exit checks wait for.
    setText(AddPathDelimiter(chosen.first()));
    setFocus();
}
