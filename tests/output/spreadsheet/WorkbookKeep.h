#pragma once

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

// The live office check (scripts/ci.d/calc.sh) opens every workbook the native tests read back:
// with TAVRIMOOR_SPREADSHEET_OUT set, each one read back is first copied there under a name of
// its own (test, process, count), since the test removes its folder when it ends.
namespace WorkbookKeep {

inline void ForTheOffice(const QString &Path)
{
    const QString folder = qEnvironmentVariable("TAVRIMOOR_SPREADSHEET_OUT");
    if (folder.isEmpty() || !QFileInfo(Path).isFile())
        return;
    static QAtomicInt count;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = test ? QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') +
                              QString::fromUtf8(test->name())
                        : QStringLiteral("workbook");
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString copy = QDir(folder).filePath(
        QStringLiteral("%1-%2-%3.%4")
            .arg(name)
            .arg(QCoreApplication::applicationPid())
            .arg(count.fetchAndAddRelaxed(1))
            .arg(QFileInfo(Path).suffix()));
    QFile::copy(Path, copy);
}

} // namespace WorkbookKeep
