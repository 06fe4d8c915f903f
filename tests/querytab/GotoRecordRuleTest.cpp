/*
 * Checks how TGotoRecordRule::Resolve turns typed text into a record number for a given record
 * count. Numbers below 1 become 1, and numbers above the count become the count with PastLast set.
 * Text that is no whole number gives record 0 with IsNumber false.
 */
#include "querytab/tabform/GotoRecordRule.h"

#include <gtest/gtest.h>

TEST(GotoRecordRuleTest, ParsesAndClamps)
{
    struct Case
    {
        const char *text;
        int records;
        bool isNumber, pastLast;
        int record;
    };
    const Case cases[] = {
        {"5", 10, true, false, 5},
        {" 7 ", 10, true, false, 7},
        {"0", 10, true, false, 1},
        {"-3", 10, true, false, 1},
        {"11", 10, true, true, 10},
        {"99999999999", 10, true, true, 10}, // beyond 32 bits still clamps
        {"3", 0, true, true, 0},             // no rows: the grid stays where it is
        {"abc", 10, false, false, 0},
        {"", 10, false, false, 0},
        {"1.5", 10, false, false, 0},
    };
    for (const Case &c : cases) {
        const TGotoRecordTarget t = TGotoRecordRule::Resolve(c.text, c.records);
        EXPECT_EQ(t.IsNumber, c.isNumber) << c.text;
        EXPECT_EQ(t.PastLast, c.pastLast) << c.text;
        EXPECT_EQ(t.Record, c.record) << c.text;
    }
}
