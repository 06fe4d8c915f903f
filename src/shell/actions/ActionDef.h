#pragma once

// How an action's check mark behaves.
enum class TActionCheck
{
    None,      // a plain command
    Toggle,    // checks and unchecks itself when run
    RadioGroup // checks itself and unchecks the others of its group
};

// One row of the main window's command table. Plain data, so the table reads as a table.
struct TActionDef
{
    const char *Name;
    const char *Category;
    const char *Caption;  // "&" marks the access key
    const char *Hint;     // short hint, "|", long hint; no "|" means both are the whole text
    const char *Shortcut; // portable key sequence text; empty for none
    int Tag = 0;          // tells apart actions sharing one handler
    TActionCheck Check = TActionCheck::None;
    bool CheckedAtStart = false;
    int GroupIndex = 0; // radio group of RadioGroup actions
};
