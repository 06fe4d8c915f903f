#pragma once

#include <QString>

// One occurrence of a substitution variable in the statement being run.
class TVarObj
{
public:
    bool FDouble = false;   // written with two ampersands
    bool FHasValue = false; // never set
    QString FName;          // as written
    QString FValue;         // the answer, filled by the substitution dialog
    int FLine = 0;
    int FColumn = 0;
    int FPos = 0; // 1-based position of the first ampersand in BeforeText
};
