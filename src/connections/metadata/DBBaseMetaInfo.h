#pragma once

#include <QString>
#include <QStringList>

// A database object named by catalog, schema and name.
class TDBBaseMetaInfo
{
public:
    TDBBaseMetaInfo() = default;
    // "name", "schema.name" or longer; double quotes enclose a part that holds "." (and are
    // dropped). The last part is the name, the one before it the schema.
    explicit TDBBaseMetaInfo(const QString &AFullName);
    TDBBaseMetaInfo(const QString &ACatalog, const QString &ASchema, const QString &AName);
    virtual ~TDBBaseMetaInfo() = default;
    TDBBaseMetaInfo(const TDBBaseMetaInfo &) = delete;
    TDBBaseMetaInfo &operator=(const TDBBaseMetaInfo &) = delete;

    const QString &Catalog() const { return FCatalog; }
    const QString &Schema() const { return FSchema; }
    const QString &Name() const { return FName; }

    // Splits a dotted name: "." separates, a part beginning with a double quote runs to its
    // closing quote (two double quotes inside stand for one).
    static QStringList SplitFullName(const QString &AFullName);

protected:
    QString FCatalog;
    QString FSchema;
    QString FName;
};
