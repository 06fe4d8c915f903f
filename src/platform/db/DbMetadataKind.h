#pragma once

#include <QString>
#include <QStringList>

// Metadata result sets a session can produce. Arguments named "...Pattern" are LIKE patterns
// ("%" and "_"; empty means any); the other names are exact ("_" and "%" are literal).
// Column names of each result (in this order):
// - Catalogs: TABLE_CAT
// - Schemas: TABLE_SCHEM, TABLE_CATALOG
// - TableTypes: TABLE_TYPE
// - Tables: TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE, REMARKS
// - Columns: TABLE_CAT, TABLE_SCHEM, TABLE_NAME, COLUMN_NAME, DATA_TYPE (TFieldType ordinal),
//   TYPE_NAME, COLUMN_SIZE, BUFFER_LENGTH, DECIMAL_DIGITS, NUM_PREC_RADIX, NULLABLE, REMARKS,
//   COLUMN_DEF, ORDINAL_POSITION, IS_NULLABLE ("YES"/"NO")
// - PrimaryKeys: TABLE_CAT, TABLE_SCHEM, TABLE_NAME, COLUMN_NAME, KEY_SEQ, PK_NAME
// - IndexInfo: TABLE_CAT, TABLE_SCHEM, TABLE_NAME, NON_UNIQUE (boolean), INDEX_QUALIFIER,
//   INDEX_NAME, TYPE, ORDINAL_POSITION, COLUMN_NAME, ASC_OR_DESC, CARDINALITY, PAGES,
//   FILTER_CONDITION — ordered by NON_UNIQUE, INDEX_NAME, ORDINAL_POSITION
// - Procedures: PROCEDURE_CAT, PROCEDURE_SCHEM, PROCEDURE_NAME, REMARKS, PROCEDURE_TYPE
// - ProcedureColumns: PROCEDURE_CAT, PROCEDURE_SCHEM, PROCEDURE_NAME, COLUMN_NAME,
//   COLUMN_TYPE (TProcedureColumnType ordinal), DATA_TYPE (TFieldType ordinal), TYPE_NAME,
//   PRECISION, LENGTH, SCALE, RADIX, NULLABLE, REMARKS — in parameter order, a function's
//   result first (COLUMN_TYPE pctReturn)
enum class TDbMetadataKind
{
    Catalogs,
    Schemas,
    TableTypes,
    Tables,
    Columns,
    PrimaryKeys,
    IndexInfo,
    Procedures,
    ProcedureColumns
};

// Arguments of a metadata request (which ones a kind reads is listed above).
struct TDbMetadataArgs
{
    QString Catalog;          // exact; empty: the current catalog / any
    QString SchemaPattern;    // Tables, Procedures: pattern
    QString Schema;           // Columns, PrimaryKeys, IndexInfo, ProcedureColumns: exact
    QString TablePattern;     // Tables: pattern
    QString Table;            // Columns, PrimaryKeys, IndexInfo: exact
    QString ColumnPattern;    // Columns, ProcedureColumns: pattern
    QString ProcedurePattern; // Procedures: pattern
    QString Procedure;        // ProcedureColumns: exact
    QStringList TableTypes;   // Tables: filter, empty for all
    bool UniqueOnly = false;  // IndexInfo
};
