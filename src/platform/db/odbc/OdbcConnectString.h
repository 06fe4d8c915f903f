#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// An ODBC connect string read as its attributes ("KEY=value;..."; a value in braces may hold
// ";", and "}}" inside braces is one "}"). Keys compare without case and without the blanks
// around them.
class TOdbcConnectString
{
public:
    explicit TOdbcConnectString(QString text);

    const QString &Text() const { return m_text; }
    bool Has(const QString &key) const;
    // The value of the first attribute with that key; empty when absent.
    QString Value(const QString &key) const;
    // Appends an attribute; value must not hold ";", "{" or "}".
    void Add(const QString &key, const QString &value);

private:
    QString m_text;
    QVector<QPair<QString, QString>> m_items;
};
