/*
 * Builds the dialog in its constructor and wires the list to the edit, so the edit holds the
 * result however it was filled. The list, edit, buttons and labels are children of the dialog and
 * are deleted with it.
 */
#include "OdbcConnectDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

TOdbcConnectDialog::TOdbcConnectDialog(const QStringList &DataSources, const QStringList &Drivers,
                                       const QString &Start, QWidget *parent)
    : QDialog(parent), m_list(new QListWidget(this)), m_edit(new QLineEdit(Start, this))
{
    setObjectName(QStringLiteral("OdbcConnectDialog"));
    setWindowTitle(tr("ODBC Connection"));
    m_list->setObjectName(QStringLiteral("SourceList"));
    m_edit->setObjectName(QStringLiteral("ConnectEdit"));
    for (const QString &dsn : DataSources)
        m_list->addItem(QStringLiteral("DSN=") + dsn);
    for (const QString &driver : Drivers)
        m_list->addItem(QStringLiteral("DRIVER={") + driver + QLatin1Char('}'));
    // Replaces the whole text of the edit, so parts typed by hand after an earlier pick are
    // dropped.
    connect(m_list, &QListWidget::currentTextChanged, m_edit, &QLineEdit::setText);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Data sources and drivers:"), this));
    layout->addWidget(m_list);
    layout->addWidget(new QLabel(tr("Connect string:"), this));
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

// Gives the text as it stands, untrimmed, after Cancel too, so the caller has to check how the
// dialog ended.
QString TOdbcConnectDialog::ConnectString() const
{
    return m_edit->text();
}
