#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The stored toolbar layout (the program key's section "Toolbars"): the window's dock state
// as base64 under "State" and, per toolbar, its commands' object names as comma text under
// the toolbar's name ("-" stands for a separator).
struct TToolbarLayout
{
    QByteArray State;                 // the dock state (QMainWindow::saveState)
    QMap<QString, QStringList> Items; // toolbar object name -> command names

    static const QString Section;   // "Toolbars"
    static const QString Separator; // "-"
    static const QString StateName; // "State", the value holding the dock state

    // Section values as NAME -> text, and back; an unreadable State reads as none.
    QMap<QString, QString> ToValues() const;
    static TToolbarLayout FromValues(const QMap<QString, QString> &Values);
};

// One toolbar's place in the dock: its row and its position within the row.
struct TToolbarPlace
{
    QString Name;
    int Row = 0;
    int Position = 0;
};

// One toolbar as the window shows it. Across is its line's coordinate (the top in a horizontal
// area, the left in a vertical one), Along its place within the line.
struct TToolbarSpot
{
    QString Name;
    bool Visible = false;
    int Area = 0; // Qt::ToolBarArea
    bool Floating = false;
    int Across = 0;
    int Along = 0;
};

// Packing the dock's toolbars: the rows in order of their row number, each row's toolbars in
// order of their position, empty rows gone. The window re-adds the toolbars in this order with
// a break between rows, which removes the space between them.
class TToolbarArrange
{
public:
    static QList<QStringList> Rows(QList<TToolbarPlace> Places);
    // The arrangement the user sees, per toolbar by name: hidden or shown, its area, and (shown
    // and docked) its line and place among the area's toolbars as ranks. Pixels are left out:
    // resizing the window or another icon size moves them without changing the arrangement.
    static QStringList Arrangement(const QList<TToolbarSpot> &Spots);
};
