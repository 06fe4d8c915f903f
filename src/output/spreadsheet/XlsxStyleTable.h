#pragma once

#include "output/spreadsheet/Workbook.h"
#include "output/spreadsheet/XmlNode.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>

// The cell formats (cellXfs) and number formats of a workbook's styles part. Written cells that
// need a number format get a copy of the format their cell had, with only the number format
// changed, so a template's fonts, borders and fills stay; the new entries are appended when
// the part is written back.
class TXlsxStyleTable
{
public:
    // Reads a styles part; an empty one stands for a workbook without styles.
    void Load(const QByteArray &Xml);
    void SetDateFormats(const QString &DateFormat, const QString &DateTimeFormat);

    // The cell format for a cell whose own (or inherited) format was BaseXf.
    int Resolve(int BaseXf, TSheetFormat Format);
    bool Changed() const { return !FNewXfs.isEmpty(); }
    // The part with the added number and cell formats.
    QByteArray Write(const QByteArray &Original) const;

private:
    int NumFmtFor(const QString &Code);

    QMap<int, QString> FNumFmts; // id -> format code, from the part
    QList<QPair<int, QString>> FNewNumFmts;
    QList<TXmlNode> FXfs;
    QList<TXmlNode> FNewXfs;
    QHash<QPair<int, int>, int> FDerived; // (base xf, numFmtId) -> xf
    QString FDateFormat = QStringLiteral("yyyy-mm-dd");
    QString FDateTimeFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");
};

// A styles part with one font, fill, border and cell format, for a workbook that has none.
QByteArray MinimalStylesXml();
