#pragma once

#include "platform/db/DbColumnDesc.h"
#include "platform/db/DbRowStore.h"

#include <ibase.h>

#include <functional>

// Type mapping between Firebird (described values, system-table type codes) and the layer's
// field types.
namespace FbTypes {

// 128-bit integers (Firebird 4 and later); Firebird 3 has no such type.
constexpr int kSqlInt128 = 32752;
constexpr int kCharsetNone = 0;
constexpr int kCharsetOctets = 1;

// Describes a result column.
void Describe(const XSQLVAR &var, TDbColumnDesc &desc);
// Field type of a column or parameter as the system tables describe it (RDB$FIELD_TYPE,
// RDB$FIELD_SUB_TYPE, RDB$FIELD_SCALE, RDB$CHARACTER_SET_ID); typeName gets its SQL name.
TFieldType TypeOfField(int fieldType, int subType, int scale, int charset, QString *typeName);
// Text of a scaled integer ("-12.345" for -12345 at scale -3).
QString ScaledText(__int128 value, int scale);
// Decodes one non-null value into the store; readBlob reads a blob by its id.
void Decode(TDbRowStore &store, int col, TDbStorage storage, const XSQLVAR &var,
            const std::function<QByteArray(const ISC_QUAD &)> &readBlob);

// Days between 1858-11-17 (the base of Firebird dates) and 1970-01-01.
constexpr int32_t kDateOffset = 40587;

} // namespace FbTypes
