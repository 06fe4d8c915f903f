#pragma once

#include <QChar>
#include <QString>

// One field description of a TKVSimpleDataSet.
struct TDSFieldProps
{
    QString FieldName;
    int FieldDBType = 0;
    int FieldType = 0;
    int FieldPrecision = 0;
    int FieldScale = 0;
    QChar FieldAlign = u'L';
    bool FieldHasData = true;
};
