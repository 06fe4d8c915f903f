/*
 * Reads one registry string, turning any exception on the way into Default.
 */
#include "RegistryRead.h"

QString ReadRegStringValue(TRegRoot Root, const QString &SubKey, const QString &ValueName,
                           const QString &Default)
{
    try {
        TRegistry registry(Root);
        const QString key = SubKey.startsWith(u'\\') ? SubKey.mid(1) : SubKey;
        if (!registry.OpenKeyReadOnly(key))
            return Default;
        // Asked before reading, so that a missing value gives Default while one that ReadText
        // declines gives the empty text.
        if (!registry.ValueExists(ValueName))
            return Default;
        QString text;
        if (!registry.ReadText(ValueName, text)) // another type: named among the warnings
            return {};
        const qsizetype end = text.indexOf(QChar(0));
        return end < 0 ? text : text.left(end);
    } catch (...) {
        return Default;
    }
}
