#include "OptionFontEdit.h"

#include "FontOptionText.h"
#include "OptionButtonIcon.h"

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

void TOptionFontEdit::SetFontText(const QString &Text)
{
    FText = Text;
    ShowFont();
}

void TOptionFontEdit::SetMonospace(bool Value)
{
    FMonospace = Value;
    ShowFont();
}

void TOptionFontEdit::ShowFont()
{
    setText(FontOptionText::Shown(FText, FMonospace));
}

void TOptionFontEdit::ChooseFont()
{
    // The dialog starts on the face shown, not on the first face of its list when the stored
    // one is not installed. Name and size come from the dialog.
    QFontDialog dialog(FontOptionText::Drawn(FText, FMonospace), this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    SetFontText(FontOptionText::AfterChoice(FText, dialog.currentFont(), FMonospace));
}
