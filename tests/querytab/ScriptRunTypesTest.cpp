/*
 * Checks how the text and type given to an EScriptError together decide its message, one table row
 * at a time.
 */
#include "querytab/runner/ScriptRunTypes.h"

#include <gtest/gtest.h>

TEST(ScriptErrorTest, MessageByKind)
{
    struct Case
    {
        QString msg;
        TScriptErrorType type;
        QString expected;
    };
    // The trailing space matters: an error with empty text gets it, while a warning drops its own
    // text, here "anything", for the phrase without it.
    const Case cases[] = {
        {"Unhandled SET statement:", seError, "Unhandled SET statement:"},
        {"", seError, "Unsupported script statement: "},
        {"anything", seWarning, "Unsupported script statement:"},
        {"User canceled script.", seAbort, "User canceled script."},
    };
    for (const Case &c : cases) {
        EScriptError e(c.msg, c.type);
        EXPECT_EQ(e.Message(), c.expected) << c.msg.toStdString();
        EXPECT_EQ(e.ErrorType, c.type);
    }
}
