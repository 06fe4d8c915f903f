/*
 * Builds a statement as text pieces with the values between them, keeping one piece more than
 * values, so that Text can put a placeholder in each gap.
 */
#include "DbEditStatement.h"

TDbEditStatement &TDbEditStatement::operator<<(const QString &text)
{
    m_pieces.last() += text;
    return *this;
}

TDbEditStatement &TDbEditStatement::operator<<(const TDbEditStatement &other)
{
    // The two pieces at the seam merge: {"a=", ""} and {" AND b=", ""} give {"a=", " AND b=", ""},
    // three pieces for two values.
    m_pieces.last() += other.m_pieces.first();
    m_pieces += other.m_pieces.mid(1);
    m_values += other.m_values;
    return *this;
}

TDbEditStatement &TDbEditStatement::Param(const QVariant &value)
{
    m_values.append(value);
    m_pieces.append(QString());
    return *this;
}

TDbEditStatement TDbEditStatement::Join(const QVector<TDbEditStatement> &pieces,
                                        const QString &separator)
{
    TDbEditStatement out;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out << separator;
        out << pieces[i];
    }
    return out;
}

QString TDbEditStatement::Text(const std::function<QString(int)> &placeholder) const
{
    QString out = m_pieces.first();
    for (int i = 0; i < m_values.size(); ++i)
        out += placeholder(i) + m_pieces[i + 1];
    return out;
}
