/*
 * Converts a toolbar layout to and from named text values, and reduces toolbar positions to forms
 * that can be replayed or compared. ToValues and FromValues are counterparts: the value name alone
 * decides whether a text is the dock state or a toolbar's command list. Rows and Arrangement work
 * only on the list they are given and share no state.
 */
#include "ToolbarLayout.h"

#include "foundation/CommaText.h"

#include <algorithm>

const QString TToolbarLayout::Section = QStringLiteral("Toolbars");
const QString TToolbarLayout::Separator = QStringLiteral("-");
const QString TToolbarLayout::StateName = QStringLiteral("State");

namespace {
const QString &kState = TToolbarLayout::StateName;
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
            // Strict decoding matters: by default Qt skips invalid characters and would return
            // altered bytes as if they were a dock state.
            const auto decoded = QByteArray::fromBase64Encoding(
                it.value().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (decoded)
                layout.State = *decoded;
        } else {
            QStringList names = SplitStrictCommaText(it.value());
            // Empty names identify no command, so a blank entry between commas disappears here;
            // separators survive because they are stored as "-".
            names.removeAll(QString());
            layout.Items.insert(it.key(), names);
        }
    }
    return layout;
}

QList<QStringList> TToolbarArrange::Rows(QList<TToolbarPlace> Places)
{
    // Toolbars with equal row and position keep their incoming order, so the result is repeatable.
    std::stable_sort(Places.begin(), Places.end(),
                     [](const TToolbarPlace &a, const TToolbarPlace &b) {
                         return a.Row != b.Row ? a.Row < b.Row : a.Position < b.Position;
                     });
    QList<QStringList> rows;
    for (qsizetype i = 0; i < Places.size(); ++i) {
        // Comparing with the previous row number closes gaps: rows 0, 0, 3 yield two lists, not
        // four.
        if (i == 0 || Places[i].Row != Places[i - 1].Row)
            rows.append(QStringList());
        rows.last() << Places[i].Name;
    }
    return rows;
}

QStringList TToolbarArrange::Arrangement(const QList<TToolbarSpot> &Spots)
{
    // A rank among the distinct coordinates of the docked, shown toolbars of one area.
    const auto rank = [&Spots](const TToolbarSpot &spot, auto coordinate, auto sameGroup) {
        QList<int> seen;
        for (const TToolbarSpot &other : Spots)
            if (other.Visible && !other.Floating && other.Area == spot.Area && sameGroup(other) &&
                !seen.contains(coordinate(other)))
                seen << coordinate(other);
        std::sort(seen.begin(), seen.end());
        // The spot passes its own filter, so its coordinate is always found.
        return seen.indexOf(coordinate(spot));
    };
    QStringList arrangement;
    for (const TToolbarSpot &spot : Spots) {
        QString text = spot.Name + QLatin1Char(':') + QString::number(spot.Area);
        if (!spot.Visible) {
            text += QStringLiteral(":hidden");
        } else if (spot.Floating) {
            text += QStringLiteral(":floating");
        } else {
            const int line = rank(
                spot, [](const TToolbarSpot &s) { return s.Across; },
                [](const TToolbarSpot &) { return true; });
            // Only toolbars with the same Across are ranked, so places restart at 0 on each line.
            const int place = rank(
                spot, [](const TToolbarSpot &s) { return s.Along; },
                [&spot](const TToolbarSpot &s) { return s.Across == spot.Across; });
            text += QStringLiteral(":%1:%2").arg(line).arg(place);
        }
        arrangement << text;
    }
    // Sorting makes the result independent of the order of Spots, so two arrangements can be
    // compared directly.
    arrangement.sort();
    return arrangement;
}
