#include "ToolbarLayout.h"

#include "foundation/CommaText.h"

#include <algorithm>

const QString TToolbarLayout::Section = QStringLiteral("Toolbars");
const QString TToolbarLayout::Separator = QStringLiteral("-");

namespace {
const QString kState = QStringLiteral("State");
}

QMap<QString, QString> TToolbarLayout::ToValues() const
{
    QMap<QString, QString> values;
    values.insert(kState, QString::fromLatin1(State.toBase64()));
    for (auto it = Items.cbegin(); it != Items.cend(); ++it)
        values.insert(it.key(), StrictCommaText(it.value()));
    return values;
}

TToolbarLayout TToolbarLayout::FromValues(const QMap<QString, QString> &Values)
{
    TToolbarLayout layout;
    for (auto it = Values.cbegin(); it != Values.cend(); ++it) {
        if (it.key().compare(kState, Qt::CaseInsensitive) == 0) {
            const auto decoded = QByteArray::fromBase64Encoding(
                it.value().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (decoded)
                layout.State = *decoded;
        } else {
            QStringList names = SplitStrictCommaText(it.value());
            names.removeAll(QString());
            layout.Items.insert(it.key(), names);
        }
    }
    return layout;
}

QList<QStringList> TToolbarArrange::Rows(QList<TToolbarPlace> Places)
{
    std::stable_sort(Places.begin(), Places.end(),
                     [](const TToolbarPlace &a, const TToolbarPlace &b) {
                         return a.Row != b.Row ? a.Row < b.Row : a.Position < b.Position;
                     });
    QList<QStringList> rows;
    for (qsizetype i = 0; i < Places.size(); ++i) {
        if (i == 0 || Places[i].Row != Places[i - 1].Row)
            rows.append(QStringList());
        rows.last() << Places[i].Name;
    }
    return rows;
}
