#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// What identifies a table's rows: its primary key and its unique indexes (columns in key
// order; an empty name stands for an expression), and which of its columns are NOT NULL.
struct TDbTableKeys
{
    struct TUnique
    {
        QString Name;
        QStringList Columns;
    };
    QStringList PrimaryKey;
    QVector<TUnique> UniqueIndexes;
    QSet<QString> NotNull;
};
