/*
 * Checks which part of the grid a click falls on and which popup items are visible there. Classify
 * turns a position into a click kind, TagOf gives an action's tag, and ItemVisible combines the
 * two. Tag 0 shows for all three kinds, tag 1 on the caption alone and tag 2 nowhere.
 */
#include "querytab/tabform/GridPopupRule.h"

#include <gtest/gtest.h>

TEST(GridPopupRuleTest, ClickKindAndVisibleItems)
{
    using K = TGridClickKind;
    struct Case
    {
        QPoint pos;
        bool transposed;
        K kind;
    };
    // Caption row 20 pixels high, row-number column 30 wide.
    const Case cases[] = {
        {{-1, -1}, false, K::General}, {{100, 10}, false, K::Caption},
        {{10, 10}, false, K::Corner},  {{100, 40}, false, K::General},
        {{100, 10}, true, K::General}, {{100, 20}, false, K::General},
        {{30, 10}, false, K::Caption},
    };
    // Both sizes are exclusive bounds: y 20 is already below the caption and x 30 already right of
    // the corner.
    for (const Case &c : cases)
        EXPECT_EQ(TGridPopupRule::Classify(c.pos, 20, 30, c.transposed), c.kind)
            << c.pos.x() << "," << c.pos.y();

    const int align = TGridPopupRule::TagOf("GridAlignLeftAction");
    const int format = TGridPopupRule::TagOf("GridFormatColumnAction");
    const int filter = TGridPopupRule::TagOf("GridFilterLikeCurrentAction");
    EXPECT_EQ(align, 1);
    EXPECT_EQ(format, 1);
    EXPECT_EQ(filter, 0);
    for (K kind : {K::General, K::Caption, K::Corner}) {
        EXPECT_TRUE(TGridPopupRule::ItemVisible(filter, kind));
        EXPECT_EQ(TGridPopupRule::ItemVisible(align, kind), kind == K::Caption);
        EXPECT_FALSE(TGridPopupRule::ItemVisible(2, kind));
    }
}
