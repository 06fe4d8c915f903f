/*
 * Lets the user pick a language for copying SQL as source code and shows at once how a sample
 * statement would look in it. Fill must be called first, since it supplies the language names and
 * the function that finds a language's options. Choosing a language loads its options into the
 * fields, and editing a field reformats the sample from what the fields then contain. The dialog
 * stores nothing itself: the caller reads the selected name, delimiter, escaping and continuation
 * through the getters.
 */
#include "LangCopyForm.h"

#include "LangCopyManager.h"
#include "LangLiteral.h"

#include "foundation/dialogs/Dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

TLangCopyForm::TLangCopyForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LangCopyForm"));
    setWindowTitle(QStringLiteral("Language Copy/Paste Options"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The sample contains both double quotes and a doubled single quote, so the effect of the
    // escaping choice shows for either kind of delimiter.
    sSampSQL << QStringLiteral("SELECT ") << QStringLiteral("  ORDER_ID AS \"Order Id\", ")
             << QStringLiteral("  'Data''s Literal' AS \"Column 2\" ")
             << QStringLiteral("FROM SOME_TABLE");

    FormatOptionsGroupBox = new QGroupBox(QStringLiteral("Format Options"), this);
    FormatOptionsGroupBox->setObjectName(QStringLiteral("FormatOptionsGroupBox"));
    LangListComboBox = new QComboBox(FormatOptionsGroupBox);
    LangListComboBox->setObjectName(QStringLiteral("LangListComboBox"));
    eStringDelimiter = new QLineEdit(FormatOptionsGroupBox);
    eStringDelimiter->setObjectName(QStringLiteral("eStringDelimiter"));
    // The limit also applies to text set from code, so a longer delimiter in a language's options
    // would be cut to three characters.
    eStringDelimiter->setMaxLength(3);
    EscapingComboBox = new QComboBox(FormatOptionsGroupBox);
    EscapingComboBox->setObjectName(QStringLiteral("EscapingComboBox"));
    // The names must be in the order of the TEscaping values, because a language's escaping is
    // later selected by its number.
    EscapingComboBox->addItems(EscapingNames());
    eLineContinuation = new QLineEdit(FormatOptionsGroupBox);
    eLineContinuation->setObjectName(QStringLiteral("eLineContinuation"));
    eLineContinuation->setMaxLength(20);
    mSample = new QPlainTextEdit(FormatOptionsGroupBox);
    mSample->setObjectName(QStringLiteral("mSample"));
    mSample->setReadOnly(true);
    mSample->setLineWrapMode(QPlainTextEdit::NoWrap);
    mSample->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mSample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mSample->setMinimumSize(420, 110);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Language:"), LangListComboBox);
    form->addRow(QStringLiteral("String delimiter:"), eStringDelimiter);
    form->addRow(QStringLiteral("Escaping:"), EscapingComboBox);
    form->addRow(QStringLiteral("Line Continuation:"), eLineContinuation);
    auto *group = new QVBoxLayout(FormatOptionsGroupBox);
    group->addLayout(form);
    group->addWidget(new QLabel(QStringLiteral("Sample SQL:"), FormatOptionsGroupBox));
    group->addWidget(mSample, 1);

    auto *buttons = new QDialogButtonBox(this);
    OkButton = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *top = new QVBoxLayout(this);
    top->addWidget(FormatOptionsGroupBox, 1);
    top->addWidget(buttons);

    // The activated signal comes only from a choice made by the user, while textChanged also fires
    // when code sets the text. That is why Fill loads the language itself and why loading needs
    // the ignoreChanges guard.
    connect(LangListComboBox, &QComboBox::activated, this, [this] { LangListComboBoxSelect(); });
    connect(EscapingComboBox, &QComboBox::activated, this, [this] { FormatChange(); });
    connect(eStringDelimiter, &QLineEdit::textChanged, this, [this] { FormatChange(); });
    connect(eLineContinuation, &QLineEdit::textChanged, this, [this] { FormatChange(); });
}

void TLangCopyForm::Fill(const QStringList &Names, const QString &Current, TFindLang FindLang)
{
    FFindLang = std::move(FindLang);
    LangListComboBox->clear();
    LangListComboBox->addItems(Names);
    // A Current that is not among the names gives index -1: nothing is selected, SelectedLangName
    // returns an empty string and the option fields are left as they were.
    LangListComboBox->setCurrentIndex(int(Names.indexOf(Current)));
    LangListComboBoxSelect();
}

QString TLangCopyForm::SelectedLangName() const
{
    return LangListComboBox->currentIndex() < 0 ? QString() : LangListComboBox->currentText();
}

QString TLangCopyForm::StringDelimiter() const
{
    return eStringDelimiter->text();
}

QString TLangCopyForm::LineContinuation() const
{
    return eLineContinuation->text();
}

int TLangCopyForm::EscapingIndex() const
{
    return EscapingComboBox->currentIndex();
}

void TLangCopyForm::LangListComboBoxSelect()
{
    {
        // Without the guard, each setText below could reformat the sample with a mix of old and
        // new options. It is released at the end of this block, also on the early return.
        const QScopedValueRollback guard(ignoreChanges, true);
        const TLangOptions *lang = FFindLang && LangListComboBox->currentIndex() >= 0
                                       ? FFindLang(LangListComboBox->currentText())
                                       : nullptr;
        // With no language found, both the fields and the sample stay as they are.
        if (!lang)
            return;
        eStringDelimiter->setText(lang->StringDelim);
        eLineContinuation->setText(lang->LineContinuation);
        EscapingComboBox->setCurrentIndex(int(lang->Escaping));
        // Only custom languages can be edited; for the others the fields just display the options.
        const bool custom = TLangCopyManager::IsCustom(lang->LangName);
        for (QWidget *w :
             {static_cast<QWidget *>(eStringDelimiter), static_cast<QWidget *>(EscapingComboBox),
              static_cast<QWidget *>(eLineContinuation)})
            w->setEnabled(custom);
    }
    // Called directly and once, after all three fields have their new values.
    FormatSQL();
}

void TLangCopyForm::FormatChange()
{
    if (!ignoreChanges)
        FormatSQL();
}

void TLangCopyForm::FormatSQL()
{
    TEscaping escaping = lceNone;
    // Escaping is looked up by name here, whereas LangListComboBoxSelect sets it by number; both
    // rely on the same list of names.
    EscapingFromName(EscapingComboBox->currentText(), escaping);
    const QString delim = eStringDelimiter->text();
    const QString continuation = eLineContinuation->text();
    QStringList lines;
    for (qsizetype i = 0; i < sSampSQL.size(); ++i) {
        // Escaping comes before wrapping, so that the delimiters WrapLine is given are not escaped
        // themselves. The last argument marks the final line: with the four lines added in the
        // constructor it is true only for i = 3.
        lines << LangLiteral::WrapLine(LangLiteral::EscapeLine(sSampSQL.at(i), delim, escaping),
                                       delim, continuation, i == sSampSQL.size() - 1);
    }
    mSample->setPlainText(lines.join(QLatin1Char('\n')));
    // The tooltip keeps the unformatted statement at hand for comparison with the result.
    mSample->setToolTip(QStringLiteral("Original:\n") + sSampSQL.join(QLatin1Char('\n')).trimmed());
}

void TLangCopyForm::showEvent(QShowEvent *event)
{
    // The base class handles the event first, then the dialog is placed over its parent. This
    // happens each time it is shown, so a position from an earlier showing is not kept.
    QDialog::showEvent(event);
    CenterFormOnForm(this, parentWidget(), true);
}
