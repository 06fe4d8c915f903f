#pragma once

#include <QFlags>

// What the date and time format dialog asks for: a date format, a time format or both.
enum TFormatEntryType
{
    fetDate,
    fetTime,
    fetTimestamp
};

// "None" lines in the common lists (timestamps only), and the box that keeps the format for
// later columns of the same name.
enum TFormatEntryOption
{
    feoAllowNones = 0x1,
    feoShowUseInFuture = 0x2
};
Q_DECLARE_FLAGS(TFormatEntryOptions, TFormatEntryOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFormatEntryOptions)
