#pragma once

#include "WorkbookKeep.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Reads workbooks back through Python's openpyxl and xlrd (tests/output/spreadsheet/*.py).
namespace WorkbookDump {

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
    WorkbookKeep::ForTheOffice(File);
    const QByteArray json = Run(Python, QStringLiteral("workbook_dump.py"), {File}, Error);
    return Error->isEmpty() ? QJsonDocument::fromJson(json).object() : QJsonObject();
}

// The value at a path of keys in a dump ("cells", "Data", "A1", "v").
inline QJsonValue At(const QJsonObject &Dump, const QStringList &Path)
{
    QJsonValue v = Dump;
    for (const QString &key : Path)
        v = v.toObject().value(key);
    return v;
}

} // namespace WorkbookDump

// Tests that write workbook files into a temporary folder and read them back through Python.
class WorkbookFileTest : public ::testing::Test
{
protected:
    // Skips the test when no Python can import Module (from the Debian package Package).
    void RequirePython(const char *Module, const char *Package)
    {
        Python = WorkbookDump::PythonWith(QString::fromLatin1(Module));
        if (Python.isEmpty())
            GTEST_SKIP() << "python3 with " << Module << " (" << Package
                         << ") is needed to read the files back";
        ASSERT_TRUE(Dir.isValid());
    }

    QJsonObject Dump(const QString &Path)
    {
        QString error;
        const QJsonObject dump = WorkbookDump::Dump(Python, Path, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return dump;
    }

    QString Python;
    QTemporaryDir Dir;
};
