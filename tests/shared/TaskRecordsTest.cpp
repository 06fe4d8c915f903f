/*
 * Checks three helpers that tasks share: the lookup of a procedure's parameter variable by index,
 * the range, ordinals and display names of the meta types, and an event that stays set until it is
 * reset. The tests are independent of each other, and only the event test uses a second thread.
 */
#include "shared/tasks/SProcInfo.h"
#include "shared/tasks/TaskEnums.h"

#include "platform/sync/ManualResetEvent.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <thread>

TEST(TaskRecords, ParamVarFromIndexSkipsTheResultParameter)
{
    TSProcInfo info;
    info.ParamVarList = {QStringLiteral("A"), QStringLiteral("B")};

    struct Case
    {
        bool hasResult;
        int index;
        const char *expected;
    };
    // With a result parameter, index 0 belongs to the result and the list shifts by one, so index
    // 2 finds "B" at list position 1. Indexes out of range give an empty string.
    const Case cases[] = {
        {false, 0, "A"}, {false, 1, "B"}, {false, 2, ""}, {false, -1, ""},
        {true, 0, ""},   {true, 1, "A"},  {true, 2, "B"}, {true, 3, ""},
    };
    for (const Case &c : cases) {
        info.HasResult = c.hasResult;
        EXPECT_EQ(info.GetParamVarFromIndex(c.index), QString::fromLatin1(c.expected))
            << "hasResult " << c.hasResult << " index " << c.index;
    }
}

TEST(TaskRecords, MetaTypeRoutines)
{
    EXPECT_FALSE(IsValidMetaType(-1));
    EXPECT_TRUE(IsValidMetaType(0));
    EXPECT_TRUE(IsValidMetaType(8));
    EXPECT_FALSE(IsValidMetaType(9));

    EXPECT_EQ(GetMetaTypeOrdinal(zolNone), 0);
    EXPECT_EQ(GetMetaTypeOrdinal(zolSProcInfo), 8);
    const QStringList names = {"None",          "Database Details",  "Catalogs",
                               "Schemas",       "TableTypes",        "Tables",
                               "Table Details", "Stored Procedures", "Stored Procedure Details"};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(GetMetaTypeDisplayName(static_cast<TKvMetaType>(i)), names.at(i));
}

TEST(TaskRecords, ManualResetEventStaysSetAcrossThreads)
{
    TManualResetEvent event;
    EXPECT_FALSE(event.IsSignalled());
    EXPECT_FALSE(event.WaitFor(0));

    std::thread setter([&] { event.SetEvent(); });
    // Ten seconds is only the upper limit.
    EXPECT_TRUE(event.WaitFor(10000));
    setter.join();
    // Manual reset: every later test sees it until it is reset.
    EXPECT_TRUE(event.IsSignalled());
    EXPECT_TRUE(event.WaitFor(0));
    event.ResetEvent();
    EXPECT_FALSE(event.IsSignalled());

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(event.WaitFor(20));
    // One millisecond of slack allows for rounding.
    EXPECT_GE(timer.elapsed(), 19);
}
