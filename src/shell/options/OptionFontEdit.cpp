#include "OptionFontEdit.h"

#include "OptionButtonIcon.h"

#include "editoraids/editor/EditorFontFallback.h"
#include "foundation/CommaText.h"
#include "foundation/dialogs/DialogProvider.h"

#include <QAction>
#include <QFontDialog>

TOptionFontEdit::TOptionFontEdit(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    QAction *pick =
        addAction(OptionButtonIcon(QStringLiteral("preferences-desktop-font")),
                  QLineEdit::TrailingPosition);
    pick->setText(QStringLiteral("..."));
    pick->setToolTip(QStringLiteral("Choose font"));
    connect(pick, &QAction::triggered, this, &TOptionFontEdit::ChooseFont);
}

void TOptionFontEdit::ChooseFont()
{
    // Name and size come from the dialog; the styles, colour and character set stay.
    QStringList parts = CommaTextSplit(text(), TCommaTextMode::NonStrict);
    const QFont stored(parts.value(0), parts.value(1).toInt() > 0 ? parts.value(1).toInt() : 10);
    // The dialog starts on the face shown, not on the first face of its list when the stored
    // one is not installed.
    QFontDialog dialog(FMonospace ? InstalledEditorFont(stored) : InstalledFont(stored), this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.currentFont();
    while (parts.size() < 5)
        parts << (parts.size() == 2   ? QStringLiteral("[]")
                  : parts.size() == 3 ? QStringLiteral("clWindowText")
                                      : QStringLiteral("0"));
    parts[0] = chosen.family();
    parts[1] = QString::number(chosen.pointSize() > 0 ? chosen.pointSize() : 10);
    setText(CommaTextJoin(parts, TCommaTextMode::NonStrict));
}
