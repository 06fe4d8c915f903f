#pragma once

#include <QStringList>

// The 65 SQL keywords offered for completion, in capitals and in lower case, same order.
const QStringList &UpperCaseKeywords();
const QStringList &LowerCaseKeywords();
