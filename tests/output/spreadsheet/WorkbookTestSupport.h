#pragma once

#include "output/export/BaseExport.h"
#include "output/spreadsheet/Workbook.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

// What every workbook writer must refuse, whatever its format; the writer is made fresh for
// each case with one sheet named "Data".
struct TWorkbookRefusal
{
    const char *What;
    std::function<void(TWorkbook &)> Act;
    const char *MessagePart;
};

inline std::vector<TWorkbookRefusal> CommonRefusals(int MaxRows, int MaxCols)
{
    return {
        {"empty sheet name", [](TWorkbook &w) { w.AddSheet(QString()); }, "needs a name"},
        {"32 characters", [](TWorkbook &w) { w.AddSheet(QString(32, u'x')); }, "at most 31"},
        {"slash", [](TWorkbook &w) { w.AddSheet(QStringLiteral("a/b")); }, "\"a/b\""},
        {"backslash", [](TWorkbook &w) { w.AddSheet(QStringLiteral("a\\b")); }, "\"a\\b\""},
        {"bracket", [](TWorkbook &w) { w.AddSheet(QStringLiteral("[x]")); }, "cannot hold"},
        {"colon", [](TWorkbook &w) { w.AddSheet(QStringLiteral("x:y")); }, "cannot hold"},
        {"star", [](TWorkbook &w) { w.AddSheet(QStringLiteral("x*")); }, "cannot hold"},
        {"question mark", [](TWorkbook &w) { w.AddSheet(QStringLiteral("x?")); }, "cannot hold"},
        {"name taken in other case", [](TWorkbook &w) { w.AddSheet(QStringLiteral("DATA")); },
         "already has"},
        {"text over 32,767",
         [](TWorkbook &w) { w.SetCell(0, 3, 2, TSheetValue::Text(QString(32768, u'a'))); },
         "cell B3 of sheet \"Data\" has 32768 characters"},
        {"row past the sheet",
         [MaxRows](TWorkbook &w) { w.SetCell(0, MaxRows + 1, 1, TSheetValue::Number(1)); },
         "outside a sheet"},
        {"column past the sheet",
         [MaxCols](TWorkbook &w) { w.SetCell(0, 1, MaxCols + 1, TSheetValue::Number(1)); },
         "outside a sheet"},
        {"no such sheet", [](TWorkbook &w) { w.SetCell(7, 1, 1, TSheetValue::Number(1)); },
         "no sheet 8"},
        {"rows going back",
         [](TWorkbook &w) {
             w.SetCell(0, 300, 1, TSheetValue::Number(1));
             w.SetCell(0, 2, 1, TSheetValue::Number(1));
         },
         "row order"},
    };
}

// Runs every common refusal on a fresh workbook from Make and checks the message.
inline void ExpectCommonRefusals(const std::function<std::unique_ptr<TWorkbook>()> &Make,
                                 int MaxRows, int MaxCols)
{
    for (const TWorkbookRefusal &r : CommonRefusals(MaxRows, MaxCols)) {
        auto w = Make();
        try {
            r.Act(*w);
            ADD_FAILURE() << r.What << ": no error";
        } catch (const EExportError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(r.MessagePart)))
                << r.What << ": " << e.what();
        }
    }
}

inline QByteArray ReadAll(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The names in Folder that look like a writer's temporary files.
inline QStringList Leftovers(const QString &Folder)
{
    return QDir(Folder).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden);
}

// Runs Save on a workbook whose target cannot be replaced and checks that it raised and left
// the target as it was. Target is an existing directory (rename fails for everyone) or a file
// in a read-only folder (root can still write there: skipped then).
inline void
ExpectFailedSaveKeepsTarget(const std::function<std::unique_ptr<TWorkbook>(QString)> &Make,
                            const QString &Folder)
{
    const QString asDir = Folder + QStringLiteral("/busy.out");
    QDir().mkpath(asDir);
    QFile marker(asDir + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("keep");
    marker.close();
    {
        auto w = Make(asDir);
        try {
            w->Save();
            ADD_FAILURE() << "saving over a folder succeeded";
        } catch (const EExportError &e) {
            EXPECT_TRUE(e.Message().contains(asDir)) << e.Message().toStdString();
        }
    }
    EXPECT_EQ(ReadAll(asDir + QStringLiteral("/keep.txt")), QByteArray("keep"));
    EXPECT_TRUE(Leftovers(Folder).isEmpty()) << Leftovers(Folder).join(u' ').toStdString();

    if (::geteuid() == 0)
        return; // root writes into read-only folders
    const QString locked = Folder + QStringLiteral("/locked");
    QDir().mkpath(locked);
    const QString target = locked + QStringLiteral("/old.out");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        auto w = Make(target);
        EXPECT_THROW(w->Save(), EExportError);
    }
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadAll(target), QByteArray("old content"));
    EXPECT_TRUE(Leftovers(locked).isEmpty());
}
