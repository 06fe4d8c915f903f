#pragma once

#include <QString>
#include <QStringView>

// The text a layout writes, with its current column kept as it grows so that no routine
// rescans what was written before.
class TSqlFormatOutput
{
public:
    // StartColumn: the column the text will start at once placed.
    explicit TSqlFormatOutput(int StartColumn = 0) : FColumn(StartColumn) {}

    void Add(QStringView Text);
    void Add(QChar C) { Add(QStringView(&C, 1)); }
    void Spaces(int Count);
    void LineBreak() { Add(u"\r\n"); }
    // Removes trailing spaces and tabs (never a line break).
    void TrimSpaces();

    const QString &Text() const { return FText; }
    qsizetype Size() const { return FText.size(); }
    int Column() const { return FColumn; }
    // Index of the last CR or LF written, -1 when none.
    qsizetype LastBreak() const { return FLastBreak; }
    bool EndsWithBreak() const;
    bool EndsWithBlank() const;
    // The text ends with blanks among which is a line break.
    bool EndsWithBreakAmongBlanks() const;

private:
    QString FText;
    int FColumn = 0;
    qsizetype FLastBreak = -1;
};
