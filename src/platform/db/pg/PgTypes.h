#pragma once

#include "platform/db/DbColumnDesc.h"
#include "platform/db/DbRowStore.h"

#include <QByteArray>

// Type mapping between PostgreSQL (type OIDs, text format) and the layer's field types.
namespace PgTypes {

// Describes a result column of type oid with type modifier fmod.
void Describe(unsigned oid, int fmod, TDbColumnDesc &desc);
// True for a type whose text may hold dates as the session's DateStyle writes them, though its
// values are read as text: arrays, ranges and multiranges of dates and time stamps, rows, and
// the database's own types (a composite, a domain, a range).
bool MayHoldDates(unsigned oid);
// OID to send a parameter of this field type as (0: the server infers it).
unsigned ParamOid(TFieldType type);
// Text (or binary for bytea) of a parameter value; binary set for bytea.
QByteArray ParamText(const QVariant &value, bool *binary);
// The type of single-precision columns (real).
constexpr unsigned kFloat4Oid = 700;
// The type text.
constexpr unsigned kTextOid = 25;

// Decodes one value in text format into the store; an unreadable value is stored as null. A
// single (real) is kept as the other servers' singles are (DbSingle), whatever digits the
// server wrote.
void Decode(TDbRowStore &store, int col, TDbStorage storage, TFieldType type, const char *text,
            int len, bool single = false);

} // namespace PgTypes
