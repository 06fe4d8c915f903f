#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

// The text of a record edit's statement with its parameters held apart, in order: each value
// is placed by its position when the text is made for a server, so no character of a name or
// value in the text can be taken for a parameter.
class TDbEditStatement
{
public:
    TDbEditStatement() = default;
    explicit TDbEditStatement(const QString &text) : m_pieces{text} {}

    // Appends SQL text as it is.
    TDbEditStatement &operator<<(const QString &text);
    // Appends another statement's text and parameters.
    TDbEditStatement &operator<<(const TDbEditStatement &other);
    // Appends a parameter bound to value.
    TDbEditStatement &Param(const QVariant &value);
    // Each piece joined by separator.
    static TDbEditStatement Join(const QVector<TDbEditStatement> &pieces, const QString &separator);

    // The text with the i-th parameter written as placeholder(i).
    QString Text(const std::function<QString(int)> &placeholder) const;
    const QVector<QVariant> &Values() const { return m_values; }

private:
    QStringList m_pieces{QString()}; // one more than the values: the text around them
    QVector<QVariant> m_values;
};
