#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Reads workbooks back through Python's openpyxl and xlrd (tests/output/spreadsheet/*.py).
namespace WorkbookReadBack {

inline QString ScriptPath(const QString &Name)
{
    return QStringLiteral(TAVRIMOOR_SOURCE_DIR "/tests/output/spreadsheet/") + Name;
}

// A Python that can import Module: the system's first (where Debian's packages land), then
// the one on the path. Empty when none can.
inline QString PythonWith(const QString &Module)
{
    QStringList candidates = {QStringLiteral("/usr/bin/python3")};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!onPath.isEmpty())
        candidates.append(onPath);
    for (const QString &python : candidates) {
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QStringLiteral("import ") + Module});
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return {};
}

// Runs a script; its standard output, or an error text in *Error.
inline QByteArray Run(const QString &Python, const QString &Script, const QStringList &Args,
                      QString *Error)
{
    QProcess p;
    p.start(Python, QStringList{ScriptPath(Script)} + Args);
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *Error = Script + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    Error->clear();
    return p.readAllStandardOutput();
}

inline QJsonObject Dump(const QString &Python, const QString &File, QString *Error)
{
    const QByteArray json = Run(Python, QStringLiteral("workbook_dump.py"), {File}, Error);
    return Error->isEmpty() ? QJsonDocument::fromJson(json).object() : QJsonObject();
}

} // namespace WorkbookReadBack
