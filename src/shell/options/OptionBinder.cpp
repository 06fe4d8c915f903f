/*
 * Copies option values into a form's controls and back again. Load and Store walk the same list of
 * tagged widgets and test their classes in the same order, so a new kind of control needs a branch
 * in both. The object name is the option key, which means that renaming a widget changes the
 * option it edits.
 */
#include "OptionBinder.h"

#include "OptionColorBox.h"
#include "OptionFontEdit.h"
#include "OptionRadioGroup.h"

#include "foundation/CommaText.h"
#include "foundation/options/BaseOptionHandler.h"
#include "foundation/options/OptionColors.h"
#include "foundation/strings/StringSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {

QList<QWidget *> BoundControls(const QWidget &Form)
{
    QList<QWidget *> out;
    // The search is recursive, so controls nested in group boxes or pages are found too. A widget
    // without the property, or with one that is not a number, converts to 0 and is left out.
    for (QWidget *w : Form.findChildren<QWidget *>())
        if (w->property("Tag").toInt() >= 1)
            out << w;
    return out;
}

QString SkipText(const QWidget &w)
{
    // The meta object names the class at run time; a subclass that lacks its own Q_OBJECT appears
    // under its nearest base that has one.
    return QStringLiteral("Skipping component %1 Type: %2")
        .arg(w.objectName(), QString::fromLatin1(w.metaObject()->className()));
}

} // namespace

QStringList TOptionBinder::BoundNames(const QWidget &Form)
{
    QStringList names;
    // Only the tag counts here, so controls that Load and Store would report as skipped are listed
    // as well.
    for (QWidget *w : BoundControls(Form))
        names << w->objectName();
    return names;
}

void TOptionBinder::Load(QWidget &Form, const TBaseOptionHandler &Options,
                         const TSkipReport &Skipped)
{
    for (QWidget *w : BoundControls(Form)) {
        const QString name = w->objectName();
        // The first matching cast wins and qobject_cast accepts subclasses, so a class derived
        // from another one in this chain must be tested before its base.
        if (auto *colour = qobject_cast<TOptionColorBox *>(w)) {
            colour->SetSelected(Options.GetColorOption(name));
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            QStringList lines;
            Options.FillListOption(name, lines);
            memo->setPlainText(lines.join(QLatin1Char('\n')));
        } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
            check->setChecked(Options.GetBooleanOption(name));
        } else if (auto *font = qobject_cast<TOptionFontEdit *>(w)) {
            font->SetFontText(Options.GetOption(name));
        } else if (auto *spin = qobject_cast<QSpinBox *>(w)) {
            bool ok = false;
            // " 8 " loads as 8, while "abc" takes the option's default. setValue then limits the
            // number to the box's range, and a later Store writes that limited number.
            int value = Options.GetOption(name).trimmed().toInt(&ok);
            if (!ok)
                value = Options.GetOptionDefault(name).trimmed().toInt();
            spin->setValue(value);
        } else if (auto *radio = qobject_cast<TOptionRadioGroup *>(w)) {
            radio->SetItemIndex(Options.GetIntegerOption(name, -1));
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            const QString value = Options.GetOption(name);
            // "2" selects the third item, whereas other text is looked up exactly, including case;
            // findText gives -1 when nothing matches, which clears the selection.
            combo->setCurrentIndex(IsAllDigits(value) ? value.toInt() : combo->findText(value));
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->setText(Options.GetOption(name));
        } else if (Skipped) {
            Skipped(SkipText(*w));
        }
    }
}

void TOptionBinder::Store(const QWidget &Form, TBaseOptionHandler &Options,
                          const TSkipReport &Skipped)
{
    for (QWidget *w : BoundControls(Form)) {
        const QString name = w->objectName();
        if (auto *colour = qobject_cast<TOptionColorBox *>(w)) {
            Options.SetOption(name, OptionColorToText(colour->Selected()));
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
            // Splitting an empty text yields one empty string, not an empty list, so without this
            // an empty memo would be stored as one blank line.
            if (memo->toPlainText().isEmpty())
                lines.clear();
            Options.SetOption(name, CommaTextJoin(lines, TCommaTextMode::NonStrict));
        } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
            Options.SetOption(name, check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (auto *font = qobject_cast<TOptionFontEdit *>(w)) {
            Options.SetOption(name, font->FontText());
        } else if (auto *spin = qobject_cast<QSpinBox *>(w)) {
            Options.SetOption(name, QString::number(spin->value()));
        } else if (auto *radio = qobject_cast<TOptionRadioGroup *>(w)) {
            Options.SetOption(name, QString::number(radio->ItemIndex()));
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (combo->currentIndex() < 0)
                continue; // nothing picked: the stored value stays as it is
            // The stored value decides the form and must be read before it is overwritten. With
            // the items Red and Green, picking Green writes 1 over a value of digits and Green
            // over any other.
            const bool asIndex = IsAllDigits(Options.GetOption(name));
            Options.SetOption(name, asIndex ? QString::number(combo->currentIndex())
                                            : combo->currentText());
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            Options.SetOption(name, edit->text());
        } else if (Skipped) {
            Skipped(SkipText(*w));
        }
    }
}
