#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// What identifies a table's rows: its primary key and its unique indexes (columns in key
// order; an empty name stands for an expression), and which of its columns are NOT NULL.
// Where a backend tells them, the collations the key's index compares its columns by (in the
// same order; empty for a column compared as the column itself compares).
// Generated columns, whose values an edit of other columns moves.
struct TDbTableKeys
{
    struct TUnique
    {
        QString Name;
        QStringList Columns;
        QStringList Collations;
    };
    QStringList PrimaryKey;
    QStringList PrimaryKeyCollations;
    QVector<TUnique> UniqueIndexes;
    QSet<QString> NotNull;
    // Columns the server computes from others (generated columns), where the backend tells.
    QSet<QString> Generated;
};
