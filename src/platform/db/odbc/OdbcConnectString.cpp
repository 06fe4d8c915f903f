/*
 * Splits a connect string into key and value pairs once, when the object is built, and answers
 * lookups from that list. Add extends the text and the list together, so that both describe the
 * same attributes.
 */
#include "OdbcConnectString.h"

TOdbcConnectString::TOdbcConnectString(QString text) : m_text(std::move(text))
{
    const qsizetype n = m_text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype eq = m_text.indexOf(QLatin1Char('='), i);
        const qsizetype semi = m_text.indexOf(QLatin1Char(';'), i);
        // In "abc;UID=x" the semicolon comes before the equals sign, so reading goes on at "UID".
        if (eq < 0 || (semi >= 0 && semi < eq)) { // a part without "=": skipped
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        const QString key = m_text.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        while (j < n && m_text[j] == QLatin1Char(' '))
            ++j;
        QString value;
        if (j < n && m_text[j] == QLatin1Char('{')) {
            for (++j; j < n; ++j) {
                // A doubled brace is data and a single one ends the value: "{a;b}}c}" gives
                // "a;b}c". Without a closing brace the value runs to the end of the text.
                if (m_text[j] == QLatin1Char('}')) {
                    if (j + 1 < n && m_text[j + 1] == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        ++j;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += m_text[j];
            }
            // Whatever stands between the closing brace and the next semicolon is dropped.
            const qsizetype end = m_text.indexOf(QLatin1Char(';'), j);
            i = end < 0 ? n : end + 1;
        } else {
            const qsizetype end = m_text.indexOf(QLatin1Char(';'), j);
            value = m_text.mid(j, (end < 0 ? n : end) - j).trimmed();
            i = end < 0 ? n : end + 1;
        }
        m_items.append({key, value});
    }
}

bool TOdbcConnectString::Has(const QString &key) const
{
    for (const auto &item : m_items)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TOdbcConnectString::Value(const QString &key) const
{
    for (const auto &item : m_items)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0)
            return item.second;
    return QString();
}

void TOdbcConnectString::Add(const QString &key, const QString &value)
{
    // Adds a separator only where one is missing, so "DSN=a" and "DSN=a;" grow alike.
    if (!m_text.isEmpty() && !m_text.endsWith(QLatin1Char(';')))
        m_text += QLatin1Char(';');
    m_text += key + QLatin1Char('=') + value;
    // Appended last, so an earlier attribute with the same key still wins in Value.
    m_items.append({key, value});
}
