/*
 * Builds the multiline replace dialog in code and lets Ctrl+Tab type a tab into its memos. Ok and
 * Cancel only close the dialog with a result; the input is neither checked nor used here. The
 * event filter and the memos' Tab setting belong together: since Tab is given up to focus
 * movement, the filter supplies the other way to enter a tab.
 */
#include "MultiRepForm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

QPlainTextEdit *memo(QWidget *parent, const char *name)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    // Without wrapping, each row on screen is a real line, so the breaks that take part in the
    // replace can be told from mere display wraps.
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return m;
}

// Returns the panel for the splitter and hands the memo back through edit. The constructor relies
// on this to set Memo1 and Memo2 before it loops over them.
QWidget *memoPanel(QWidget *parent, const QString &caption, QPlainTextEdit *&edit, const char *name)
{
    auto *panel = new QWidget(parent);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(caption, panel));
    edit = memo(panel, name);
    layout->addWidget(edit, 1);
    return panel;
}

} // namespace

TMultiRepForm::TMultiRepForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MultiRepForm"));
    setWindowTitle(QStringLiteral("Multiline Replace"));

    auto *info = new QLabel(
        QStringLiteral("Used to replace text containing multiple lines (the normal search and "
                       "replace feature won't do this.) The replace covers the whole text, "
                       "unless there is a selection and \"Replace Only in Selected text\" is "
                       "ticked."),
        this);
    info->setWordWrap(true);
    // This is a copy, so the colour takes effect only once setPalette hands it back to the label.
    QPalette blue = info->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 192));
    info->setPalette(blue);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(memoPanel(
        splitter, QStringLiteral("Replace:  (note: use ctrl-tab to insert a tab character)"), Memo1,
        "Memo1"));
    splitter->addWidget(memoPanel(splitter, QStringLiteral("With:"), Memo2, "Memo2"));
    // Keeps either memo from being dragged down to nothing.
    splitter->setChildrenCollapsible(false);
    for (QPlainTextEdit *m : {Memo1, Memo2}) {
        m->setTabChangesFocus(true);
        // The filter sees a memo's events before the memo does, which is what lets it take
        // Ctrl+Tab away.
        m->installEventFilter(this);
    }

    CaseSensitiveCheckBox = new QCheckBox(QStringLiteral("Case Sensitive"), this);
    CaseSensitiveCheckBox->setObjectName(QStringLiteral("CaseSensitiveCheckBox"));
    OnlySelectionCheckbox = new QCheckBox(QStringLiteral("Replace Only in Selected text"), this);
    OnlySelectionCheckbox->setObjectName(QStringLiteral("OnlySelectionCheckbox"));
    auto *optionsRow = new QHBoxLayout;
    optionsRow->addWidget(CaseSensitiveCheckBox);
    optionsRow->addWidget(OnlySelectionCheckbox);
    optionsRow->addStretch();

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(splitter, 1);
    layout->addLayout(optionsRow);
    layout->addWidget(buttons);
    resize(520, 420);
}

bool TMultiRepForm::eventFilter(QObject *watched, QEvent *event)
{
    // Qt offers a key as ShortcutOverride before it sends the KeyPress. Accepting the offer claims
    // the key for the memo, so that a shortcut on Ctrl+Tab doesn't swallow it. Both event types
    // are QKeyEvents, which makes the cast below valid.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *memo = qobject_cast<QPlainTextEdit *>(watched);
        // The modifiers must be exactly Ctrl; with Shift or Alt held too, the key goes on to the
        // default handling.
        if (memo && key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            // Only the KeyPress inserts; acting on the ShortcutOverride as well would type two
            // tabs.
            if (event->type() == QEvent::KeyPress)
                memo->insertPlainText(QStringLiteral("\t"));
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
