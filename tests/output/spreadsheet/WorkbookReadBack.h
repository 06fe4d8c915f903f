#pragma once

#include "WorkbookKeep.h"

// A workbook file as python3 reads it back (tests/output/spreadsheet/read_workbook.py: openpyxl
// for .xlsx, xlrd for .xls, the content of an .ods), for tests that check what an export wrote.
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

// Readable values in the tests' failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << (v.isNull() ? std::string("null") : '"' + v.toString().toStdString() + '"');
}

namespace WorkbookReadBack {

struct TCell
{
    QVariant Value; // text, number, ISO date text, or null
    QString Kind;   // "s" text, "n" number or blank, "d" date
    QString Format; // the number format
};

struct TSheet
{
    QHash<QString, TCell> Cells;   // by A1 name
    QHash<QString, double> Widths; // by column letters, only the columns given a width
    QStringList Merged;
    int Rows = 0; // the last row holding a cell

    TCell Cell(const QString &Name) const { return Cells.value(Name); }
    bool Has(const QString &Name) const { return Cells.contains(Name); }
};

struct TBook
{
    QString Error;     // empty when the file was read
    bool Skip = false; // python3 lacks the module to read it
    QString Format;    // "xlsx" or "xls"
    QStringList Sheets;
    int Active = -1;
    QStringList Selected;
    QStringList DefinedNames;
    QHash<QString, TSheet> Data;

    const TSheet &Sheet(const QString &Name) const
    {
        static const TSheet none;
        const auto it = Data.find(Name);
        return it == Data.end() ? none : *it;
    }
};

inline QString ColumnLetters(int Col)
{
    QString letters;
    for (int c = Col; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

// Debian's python3 first: python3-openpyxl and python3-xlrd install for it, and a python3
// found earlier on the PATH may not see them.
inline QString Python()
{
    const QString system =
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStringLiteral("python3") : system;
}

inline TBook Read(const QString &Path)
{
    WorkbookKeep::ForTheOffice(Path);
    TBook book;
    QProcess p;
    p.start(
        Python(),
        {QStringLiteral(TAVRIMOOR_SOURCE_DIR "/tests/output/spreadsheet/read_workbook.py"), Path});
    if (!p.waitForFinished(300000)) {
        book.Error = QStringLiteral("python3 did not finish: ") + p.errorString();
        return book;
    }
    if (p.exitCode() != 0) {
        book.Skip = p.exitCode() == 3;
        book.Error = QString::fromUtf8(p.readAllStandardError());
        return book;
    }
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    book.Format = root.value(QLatin1String("format")).toString();
    for (const QJsonValue &v : root.value(QLatin1String("sheets")).toArray())
        book.Sheets << v.toString();
    for (const QJsonValue &v : root.value(QLatin1String("selected")).toArray())
        book.Selected << v.toString();
    for (const QJsonValue &v : root.value(QLatin1String("defined_names")).toArray())
        book.DefinedNames << v.toString();
    book.Active = root.value(QLatin1String("active")).toInt(-1);
    const QJsonObject data = root.value(QLatin1String("data")).toObject();
    for (auto it = data.begin(); it != data.end(); ++it) {
        TSheet sheet;
        const QJsonObject s = it.value().toObject();
        for (const QJsonValue &c : s.value(QLatin1String("cells")).toArray()) {
            const QJsonArray a = c.toArray();
            const int row = a.at(0).toInt();
            TCell cell{a.at(2).toVariant(), a.at(3).toString(), a.at(4).toString()};
            sheet.Cells.insert(ColumnLetters(a.at(1).toInt()) + QString::number(row), cell);
            sheet.Rows = qMax(sheet.Rows, row);
        }
        const QJsonObject widths = s.value(QLatin1String("widths")).toObject();
        for (auto w = widths.begin(); w != widths.end(); ++w)
            sheet.Widths.insert(w.key(), w.value().toDouble());
        for (const QJsonValue &m : s.value(QLatin1String("merged")).toArray())
            sheet.Merged << m.toString();
        book.Data.insert(it.key(), sheet);
    }
    if (book.Sheets.isEmpty())
        book.Error = QStringLiteral("no sheets read from ") + Path;
    return book;
}

} // namespace WorkbookReadBack

// Reads Path into Book, or skips the test when python3 lacks the module, or fails it.
#define READ_WORKBOOK_OR_SKIP(Book, Path)                                                          \
    const WorkbookReadBack::TBook Book = WorkbookReadBack::Read(Path);                             \
    if (Book.Skip)                                                                                 \
        GTEST_SKIP() << Book.Error.toStdString();                                                  \
    ASSERT_TRUE(Book.Error.isEmpty()) << Book.Error.toStdString()
