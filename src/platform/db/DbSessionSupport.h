#pragma once

#include "DbColumnDesc.h"
#include "DbCursor.h"
#include "DbMetadataKind.h"
#include "DbProcParamDesc.h"

#include <QStringList>
#include <QVector>

#include <memory>

class TDbDataSet;

// Small builders the backend sessions share for their catalog queries and metadata results.
namespace DbSessionSupport {

// An input parameter holding text.
TDbBoundValue Text(const QString &s);

// Why a call failed whose link the link watch cut (TDbLinkWatch), and what follows a client's
// own error when the answer could not be read and the link was closed for it.
QString StalledLinkMessage();
QString UnreadableAnswerNote();

// An in-memory data set of the given columns and rows, positioned on its first row.
std::unique_ptr<TDbDataSet> MakeSet(const QVector<TDbColumnDesc> &cols,
                                    const QVector<QVector<QVariant>> &rows);

// Every row of a cursor as typed values, the cursor closed after the last; *columns, when
// given, gets the cursor's columns.
QVector<QVector<QVariant>> ReadAndClose(IDbCursor &cursor, QVector<TDbColumnDesc> *columns);

// The first words (up to count) of a statement after blanks and comments, in upper case; they
// end at the first character that is no letter and no blank.
QStringList LeadingWords(const QString &sql, int count);

// The first word of a statement after blanks and comments, in upper case ("" when none).
QString FirstWord(const QString &sql);

// The statement asks to end the transaction it runs in by committing it (COMMIT or END in any
// of their forms): if its answer never came, whether it took effect would be unknown.
bool AsksToCommit(const QString &sql);

// The statement only reads (SELECT, SHOW, DESCRIBE, VALUES, TABLE): run as a transaction of its
// own it keeps no work. A function it calls may still write; that is not seen here.
bool OnlyReads(const QString &sql);

// Why a result is not written back when the statement joins SELECTs by UNION, INTERSECT or
// EXCEPT (a server that describes its columns by the first SELECT names that one's table for
// every row); empty for any other statement.
QString CompoundResultReason(const QString &sql);

// The columns of a metadata result (names and types as DbMetadataKind.h lists them).
QVector<TDbColumnDesc> MetadataColumns(TDbMetadataKind kind);

// The ProcedureColumns row of a procedure parameter. outputsAreRows: the procedure hands its
// outputs back as rows (pctResultSet), not as output values (pctOut).
QVector<QVariant> ProcedureColumnRow(const QVariant &catalog, const QVariant &schema,
                                     const QString &procedure, const TDbProcParamDesc &d,
                                     bool outputsAreRows);

} // namespace DbSessionSupport
