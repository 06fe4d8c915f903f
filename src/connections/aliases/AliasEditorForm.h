#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class TKVPairList;

// Asks for one alias and its table. The alias edit takes only the characters AliasKeyAccepts
// allows; OK with an empty alias or table is refused with a message and the dialog stays.
class TAliasEditorForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAliasEditorForm(QWidget *parent = nullptr);

    QString AliasKey() const;
    void SetAliasKey(const QString &Value);
    QString AliasTable() const;
    void SetAliasTable(const QString &Value);

    // The list against which a duplicate alias is reported; may be none.
    TKVPairList *PairList = nullptr;
    // The tables offered (schema.table); by default the connection manager's list of the
    // current schema when connected.
    std::function<QStringList()> TableSource;

    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CheckDuplicate();

    QLabel *m_keyLabel;
    QLineEdit *m_keyEdit;
    QComboBox *m_tableCombo;
};
