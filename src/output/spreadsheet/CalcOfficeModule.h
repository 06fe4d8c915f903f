#pragma once

#include <QString>
#include <QStringList>

class ICalcOffice;

// The optional office link module (built only where the office's SDK is installed), loaded on
// first use and kept for the rest of the process.
class TCalcOfficeModule
{
public:
    // The office link, or null when no fitting module is found; Why (when given) then says
    // what was tried.
    static ICalcOffice *Office(QString *Why = nullptr);
    // The files tried, in order: TAVRIMOOR_CALC_MODULE when set, then the module beside the
    // program and in its lib/tavrimoor folder.
    static QStringList Candidates();
};
