#pragma once

// A value of the user's settings file as another program reads it: Python parses user.reg
// (the registry export format) from the folder TAVRIMOOR_REGISTRY names. Empty when the key or
// the value is missing.
#include <QDir>
#include <QProcess>
#include <QString>

#include <optional>

inline std::optional<QString> StoredUserValue(const QString &Key, const QString &Name)
{
    static const char *script = R"(
import os, sys
key, name = sys.argv[1].lower(), sys.argv[2].lower()
path = os.path.join(os.environ["TAVRIMOOR_REGISTRY"], "user.reg")
section = None
for line in open(path, encoding="utf-8").read().splitlines():
    if line.startswith("[") and line.endswith("]"):
        section = line[1:-1].lower()
        continue
    if section != key or not line.startswith('"'):
        continue
    i, text = 1, ""
    while line[i] != '"':
        if line[i] == "\\":
            i += 1
        text += line[i]
        i += 1
    if text.lower() != name:
        continue
    value = line[i + 2:]
    if value.startswith('"'):
        out, j = "", 1
        while value[j] != '"':
            if value[j] == "\\":
                j += 1
            out += value[j]
            j += 1
        value = out
    sys.stdout.write("=" + value)
)";
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(script),
                  QStringLiteral("HKEY_CURRENT_USER") + Key, Name});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return std::nullopt;
    const QString out = QString::fromUtf8(python.readAllStandardOutput());
    if (!out.startsWith(QLatin1Char('=')))
        return std::nullopt;
    return out.mid(1);
}
