/*
 * Checks the record limit text rules: -2 lets the preset text through while -1 and 20 replace it,
 * blanks around a number are allowed, and text that is no int, too large a number included, gives
 * no limit and a retain size of -1.
 */
#include "querytab/tabform/RecordLimitRule.h"

#include <gtest/gtest.h>

TEST(RecordLimitRuleTest, PresetParseAndRetainSize)
{
    EXPECT_EQ(TRecordLimitRule::Preset(-2, "500"), "500") << "the tab has no limit yet";
    EXPECT_EQ(TRecordLimitRule::Preset(-1, "500"), "-1");
    EXPECT_EQ(TRecordLimitRule::Preset(20, "500"), "20");

    struct Case
    {
        const char *text;
        std::optional<int> limit;
        int retain;
    };
    const Case cases[] = {
        {"100", 100, 100},         {" -1 ", -1, -1},       {"0", 0, 0},
        {"ten", std::nullopt, -1}, {"", std::nullopt, -1}, {"99999999999", std::nullopt, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TRecordLimitRule::Parse(c.text), c.limit) << c.text;
        EXPECT_EQ(TRecordLimitRule::RetainSize(c.text), c.retain) << c.text;
    }
}
