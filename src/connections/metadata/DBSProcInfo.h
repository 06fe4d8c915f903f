#pragma once

#include "DBBaseMetaInfo.h"
#include "DBSProcParamInfo.h"
#include "MetaDataTypes.h"
#include "MetadataSource.h"
#include "OwningDictionary.h"

// A stored procedure with its parameters (keyed by their position in decimal, from "0"; a
// function's result first).
class TDBSProcInfo : public TDBBaseMetaInfo
{
public:
    TDBSProcInfo() = default;
    explicit TDBSProcInfo(const QString &AFullName) : TDBBaseMetaInfo(AFullName) {}
    TDBSProcInfo(const QString &ACatalog, const QString &ASchema, const QString &AName)
        : TDBBaseMetaInfo(ACatalog, ASchema, AName)
    {}

    QString ProcType;    // not loaded here
    QString ProcComment; // not loaded here
    TOwningDictionary<TDBSProcParamInfo> Params;

    // Reads the parameters. Always true; errors propagate, leaving what was loaded so far.
    bool LoadFromDB(TDbConnection *ZConn);
    bool LoadFromDB(const TMetadataSource &source);
};
