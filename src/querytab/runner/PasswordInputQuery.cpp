/*
 * Builds a small modal input box with hidden text, lays it out by hand in dialog units, runs it
 * and hands the text back only when it was accepted. All controls are children of the dialog,
 * which lives on the stack and destroys them on return.
 */
#include "PasswordInputQuery.h"

#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

bool PasswordInputQuery(const QString &Caption, const QString &Prompt, QString &Value,
                        QWidget *Parent, bool ValueIsDefault)
{
    QDialog dialog(Parent);
    dialog.setObjectName(QStringLiteral("PasswordInputQuery"));
    dialog.setWindowTitle(Caption);

    // Dialog units: X is the average width of the 52 letters, Y their height.
    const QFontMetrics metrics(dialog.font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int x = std::max(1, metrics.horizontalAdvance(letters) / 52);
    const int y = std::max(1, metrics.height());
    // Multiplied before dividing, to keep the fraction: with x = 7 and y = 16, the 180 by 63 units
    // become 315 by 126 pixels.
    auto dx = [x](int Units) { return Units * x / 4; };
    auto dy = [y](int Units) { return Units * y / 8; };
    dialog.setFixedSize(dx(180), dy(63));

    auto *label = new QLabel(Prompt, &dialog);
    label->move(dx(8), dy(8));
    label->adjustSize();

    auto *edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("ValueEdit"));
    edit->setEchoMode(QLineEdit::Password);
    // Set before the text, so a longer Value is cut to 255 characters, and OK returns it cut.
    edit->setMaxLength(255);
    edit->setText(Value);
    edit->selectAll();
    edit->setGeometry(dx(8), dy(19), dx(164), edit->sizeHint().height());

    auto *ok = new QPushButton(QStringLiteral("&Ok"), &dialog);
    ok->setDefault(true);
    ok->setGeometry(dx(38), dy(41), dx(50), dy(14));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), &dialog);
    // The buttons sit centred: 38 units on the left, 50 + 4 + 50 for both and their gap, 38 on the
    // right.
    cancel->setGeometry(dx(92), dy(41), dx(50), dy(14));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    CenterFormOnForm(&dialog, ApplicationMainForm(), true);
    // Has to be set before ExecDialog, which blocks until there is a result.
    if (ValueIsDefault)
        SetUnattendedResult(dialog, QDialog::Accepted);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return false;
    Value = edit->text();
    return true;
}
