#pragma once

#include <QString>

// One row of the protocol table: how a database type offered to the user is reached.
class TProtocolInfo
{
public:
    TProtocolInfo(const QString &AZeosName, bool AIsNative, const QString &ASampleDrivers)
        : ZeosName(AZeosName), IsNative(AIsNative), SampleDriverFiles(ASampleDrivers)
    {}
    TProtocolInfo(const TProtocolInfo &) = default;
    TProtocolInfo &operator=(const TProtocolInfo &) = default;

    QString ZeosName;      // the driver layer's protocol name
    bool IsNative = false; // reached through its own client library; the user may name files
    QString DriverFile32;
    QString DriverFile64;
    QString Properties; // extra driver properties, comma text of name=value pairs
    bool Modified = false;
    QString SampleDriverFiles;
};
