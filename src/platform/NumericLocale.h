#pragma once

// Qt's application object adopts the user's locale for the C library (setlocale(LC_ALL, "")).
// Numbers exchanged with client libraries and ODBC drivers must never follow it: under a
// comma-decimal locale a driver writes 0.5 as "0,50" and C parsing reads "3.75" as 3. Called
// right after the application object is made; texts, dates and sorting keep the user's locale.
void UseCNumericLocale();
