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

// Packing the dock's toolbars: the rows in order of their row number, each row's toolbars in
// order of their position, empty rows gone. The window re-adds the toolbars in this order with
// a break between rows, which removes the space between them.
class TToolbarArrange
{
public:
    static QList<QStringList> Rows(QList<TToolbarPlace> Places);
};
