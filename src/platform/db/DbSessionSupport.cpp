#include "DbSessionSupport.h"

#include "DbDataSet.h"

namespace DbSessionSupport {

TDbBoundValue Text(const QString &s)
{
    TDbBoundValue v;
    v.Value = s;
    return v;
}

TDbColumnDesc Col(const char *name, TFieldType type)
{
    TDbColumnDesc d;
    d.Name = QString::fromLatin1(name);
    d.DataType = type;
    return d;
}

std::unique_ptr<TDbDataSet> MakeSet(const QVector<TDbColumnDesc> &cols,
                                    const QVector<QVector<QVariant>> &rows)
{
    auto ds = std::make_unique<TDbDataSet>();
    ds->SetupColumns(cols);
    for (const auto &r : rows)
        ds->AppendRecord(r);
    ds->First();
    return ds;
}

} // namespace DbSessionSupport
