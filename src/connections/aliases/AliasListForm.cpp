/*
 * Shows the pairs of PairList as rows and turns the buttons into calls on that list. The rows are
 * only copies: after changing PairList a handler calls SetInterface, which throws the rows away
 * and builds them anew. The caller sets PairList and calls SetInterface before showing the form.
 * Changes reach the list at once, so closing the dialog does not undo them.
 */
#include "AliasListForm.h"

#include "AliasEditorForm.h"

#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/lists/KVPairList.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TAliasListForm::TAliasListForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AliasListForm"));
    setWindowTitle(QStringLiteral("Alias List Editor"));
    m_view = new QTreeWidget;
    m_view->setObjectName(QStringLiteral("AliasListView"));
    m_view->setHeaderLabels({QStringLiteral("Alias"), QStringLiteral("Value")});
    m_view->setRootIsDecorated(false);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view orders the rows by the chosen column, so a row's position says nothing about its
    // place in PairList; the handlers go by the text in column 0.
    m_view->setSortingEnabled(true);
    m_view->sortByColumn(0, Qt::AscendingOrder);
    m_view->header()->resizeSection(0, 140);
    auto *side = new QVBoxLayout;
    const auto button = [&](const char *name, const QString &text, void (TAliasListForm::*slot)()) {
        auto *b = new QPushButton(text);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default, so one with the focus would otherwise take
        // Enter away from OK.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        side->addWidget(b);
    };
    button("AddButton", QStringLiteral("Add Alias..."), &TAliasListForm::AddButtonClick);
    button("EditButton", QStringLiteral("Edit Selected..."), &TAliasListForm::EditButtonClick);
    button("DeleteButton", QStringLiteral("Delete Selected"), &TAliasListForm::DeleteButtonClick);
    side->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(m_view, 1);
    top->addLayout(side);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    // The signal's item and column are dropped; the handler works on the current row, which the
    // double-click has set.
    connect(m_view, &QTreeWidget::itemDoubleClicked, this, &TAliasListForm::EditButtonClick);
    resize(480, 320);
}

void TAliasListForm::showEvent(QShowEvent *event)
{
    CenterFormOnForm(this, nullptr, true);
    QDialog::showEvent(event);
}

void TAliasListForm::SetInterface()
{
    m_view->setUpdatesEnabled(false);
    // Deletes the items, so a row pointer taken before this call must not be used after it.
    m_view->clear();
    if (PairList)
        for (const auto &pair : PairList->InternalDict())
            new QTreeWidgetItem(m_view, {pair.first, pair.second});
    m_view->setUpdatesEnabled(true);
}

void TAliasListForm::AddButtonClick()
{
    TAliasEditorForm editor(this);
    if (ExecDialog(editor) != QDialog::Accepted || !PairList)
        return;
    PairList->AddPair(editor.AliasKey(), editor.AliasTable());
    SetInterface();
}

void TAliasListForm::EditButtonClick()
{
    QTreeWidgetItem *row = m_view->currentItem();
    // The current row can be unselected, for instance after a Ctrl+click on it, and is not edited
    // then.
    if (!row || !row->isSelected() || !PairList)
        return;
    TAliasEditorForm editor(this);
    editor.SetAliasKey(row->text(0));
    editor.SetAliasTable(row->text(1));
    editor.PairList = PairList;
    if (ExecDialog(editor) != QDialog::Accepted)
        return;
    PairList->AddPair(editor.AliasKey(), editor.AliasTable());
    SetInterface();
}

void TAliasListForm::DeleteButtonClick()
{
    if (!PairList)
        return;
    // The keys are gathered first, so that one DeleteKeys call covers the whole selection and the
    // rows are rebuilt once.
    QStringList keys;
    for (const QTreeWidgetItem *row : m_view->selectedItems())
        keys << row->text(0);
    if (keys.isEmpty())
        return;
    PairList->DeleteKeys(keys);
    SetInterface();
}
