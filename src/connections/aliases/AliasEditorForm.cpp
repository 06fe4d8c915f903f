/*
 * Edits one alias and the table it stands for, held only in the input widgets until the caller
 * reads them back. The caller fills the fields and public members before the dialog runs; showing
 * it loads the table list, key presses pass through eventFilter, and finishing the alias edit
 * looks the alias up in PairList. OK and Cancel both end in done, which decides whether the dialog
 * may close. Nothing is stored here, so keeping the result is up to the caller.
 */
#include "AliasEditorForm.h"

#include "AliasKeyRule.h"

#include "connections/connmanager/ZConnManager.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/lists/KVPairList.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TAliasEditorForm::TAliasEditorForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AliasEditorForm"));
    setWindowTitle(QStringLiteral("Alias Editor"));
    auto *grid = new QGridLayout;
    m_keyLabel = new QLabel(QStringLiteral("Alias Key"));
    m_keyLabel->setObjectName(QStringLiteral("AliasKeyLabel"));
    m_keyEdit = new QLineEdit;
    m_keyEdit->setObjectName(QStringLiteral("AliasKeyEdit"));
    // Lets eventFilter see a key press before the edit does.
    m_keyEdit->installEventFilter(this);
    auto *tableLabel = new QLabel(QStringLiteral("Alias Table"));
    tableLabel->setObjectName(QStringLiteral("AliasTableLabel"));
    m_tableCombo = new QComboBox;
    m_tableCombo->setObjectName(QStringLiteral("AliasValueComboBox"));
    m_tableCombo->setEditable(true);
    m_tableCombo->setMaxVisibleItems(10);
    m_tableCombo->setInsertPolicy(QComboBox::NoInsert);
    // completer() relies on setEditable(true) above; on a combo that is not editable it returns
    // null.
    m_tableCombo->completer()->setCompletionMode(QCompleter::PopupCompletion);
    m_tableCombo->setMinimumWidth(260);
    grid->addWidget(m_keyLabel, 0, 0);
    grid->addWidget(m_keyEdit, 1, 0);
    grid->addWidget(tableLabel, 2, 0);
    grid->addWidget(m_tableCombo, 3, 0);
    auto *buttons = new QDialogButtonBox;
    auto *ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    auto *cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(buttons);
    connect(m_keyEdit, &QLineEdit::editingFinished, this, &TAliasEditorForm::CheckDuplicate);
    // The connection is asked when this runs, not when the form is built. Without one the list is
    // empty, and a table name can still be typed.
    TableSource = [] {
        QStringList tables;
        TZConnManager &cm = ConnManager();
        if (cm.Connected())
            cm.GetTableListWithSchema(QString(), QString(), tables, ccUnchanged);
        return tables;
    };
    m_keyEdit->setFocus();
}

QString TAliasEditorForm::AliasKey() const
{
    return m_keyEdit->text();
}

void TAliasEditorForm::SetAliasKey(const QString &Value)
{
    m_keyEdit->setText(Value);
}

QString TAliasEditorForm::AliasTable() const
{
    return m_tableCombo->currentText();
}

void TAliasEditorForm::SetAliasTable(const QString &Value)
{
    m_tableCombo->setEditText(Value);
}

void TAliasEditorForm::showEvent(QShowEvent *event)
{
    // clear and addItems change the combo's edit text, so a text set through SetAliasTable or
    // typed earlier is kept aside and put back after the refill.
    const QString typed = m_tableCombo->currentText();
    QStringList tables = TableSource ? TableSource() : QStringList();
    tables.sort(Qt::CaseInsensitive);
    m_tableCombo->clear();
    m_tableCombo->addItems(tables);
    m_tableCombo->setEditText(typed);
    CenterFormOnForm(this, nullptr, true);
    MakeFullyVisible(this);
    QDialog::showEvent(event);
    m_keyEdit->setFocus();
}

bool TAliasEditorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_keyEdit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Navigation and shortcuts have no text; only typed characters are judged.
        const QString text = key->text();
        // Returning true swallows the key. Backspace has its own test because its character is not
        // printable and would miss the check below; in an empty edit the rule refuses it,
        // otherwise it goes on to the edit.
        if (key->key() == Qt::Key_Backspace)
            return !AliasKeyAccepts(m_keyEdit->text().isEmpty(), QChar(u'\b'));
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier))
            return !AliasKeyAccepts(m_keyEdit->text().isEmpty(), text.at(0));
    }
    return QDialog::eventFilter(watched, event);
}

void TAliasEditorForm::CheckDuplicate()
{
    // An empty result counts as not found. Only the label changes; a duplicate does not stop OK.
    if (PairList && !PairList->GetValFromKey(AliasKey()).isEmpty())
        m_keyLabel->setText(QStringLiteral("Alias Key - Note: Key is a duplicate"));
}

void TAliasEditorForm::done(int r)
{
    // accept and reject both arrive here, so the result code is tested to let Cancel pass with
    // empty fields. Returning without QDialog::done leaves the dialog open.
    if (r == QDialog::Accepted && (AliasKey().isEmpty() || AliasTable().isEmpty())) {
        ShowMessageDialog(QStringLiteral("You must enter both an Alias Key and an Alias Value to "
                                         "continue (or you can click Cancel.)"),
                          mtInformation, {mbOK}, mbOK, this);
        return;
    }
    QDialog::done(r);
}
