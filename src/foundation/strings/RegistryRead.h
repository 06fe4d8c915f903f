#pragma once

#include "platform/registry/Registry.h"

#include <QString>

// A string value read straight from the registry, without the settings store. One leading
// backslash of SubKey is ignored. A missing key or value gives Default; a value that is not a
// string, or is empty, gives the empty text; otherwise the text up to its first U+0000.
// Never raises.
QString ReadRegStringValue(TRegRoot Root, const QString &SubKey, const QString &ValueName,
                           const QString &Default);
