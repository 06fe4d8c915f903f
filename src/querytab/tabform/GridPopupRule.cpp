/*
 * Three functions without state: a mouse position becomes a kind of click, an action name becomes
 * a tag, and ItemVisible joins the two.
 */
#include "querytab/tabform/GridPopupRule.h"

#include <QSet>

TGridClickKind TGridPopupRule::Classify(QPoint MousePos, int CaptionHeight, int RowNumberWidth,
                                        bool Transposed)
{
    if (Transposed || MousePos == QPoint(-1, -1))
        return TGridClickKind::General;
    // Both limits are exclusive: with a caption height of 20, y = 0 and y = 20 are General. On the
    // caption x = 0 is Caption, not Corner.
    if (MousePos.y() > 0 && MousePos.y() < CaptionHeight)
        return MousePos.x() > 0 && MousePos.x() < RowNumberWidth ? TGridClickKind::Corner
                                                                 : TGridClickKind::Caption;
    return TGridClickKind::General;
}

int TGridPopupRule::TagOf(const QString &ActionName)
{
    static const QSet<QString> columnItems = {
        QStringLiteral("GridAlignLeftAction"),      QStringLiteral("GridAlignCenterAction"),
        QStringLiteral("GridAlignRightAction"),     QStringLiteral("GridSortAscendingAction"),
        QStringLiteral("GridSortDescendingAction"), QStringLiteral("GridFormatColumnAction"),
        QStringLiteral("GridClearFormatAction")};
    // A name missing from the set gets tag 0, and its item then shows for every kind of click.
    return columnItems.contains(ActionName) ? 1 : 0;
}

bool TGridPopupRule::ItemVisible(int Tag, TGridClickKind Kind)
{
    return Tag == 0 || (Tag == 1 && Kind == TGridClickKind::Caption);
}
