#include "SharedEditorObjects.h"

#include "editoraids/highlighter/SynKvSQLSyn.h"

namespace {

TSynKvSQLSyn *sharedHighlighter = nullptr;

} // namespace

void CreateSharedEditorObjects()
{
    if (sharedHighlighter)
        return;
    sharedHighlighter = new TSynKvSQLSyn();
    sharedHighlighter->SetSQLDialect(sqlOracle);
}

void FreeSharedEditorObjects()
{
    delete sharedHighlighter;
    sharedHighlighter = nullptr;
}

TSynKvSQLSyn *SharedSQLHighlighter()
{
    return sharedHighlighter;
}

TSQLDialect SqlDialectForProtocol(const QString &protocol)
{
    const QString p = protocol.trimmed().toLower();
    if (p.startsWith(QLatin1String("postgres")))
        return sqlPostgres;
    if (p.startsWith(QLatin1String("mysql")) || p.startsWith(QLatin1String("mariadb")))
        return sqlMySQL;
    if (p.startsWith(QLatin1String("firebird")) || p.startsWith(QLatin1String("interbase")))
        return sqlInterbase6;
    return sqlOracle;
}

void SetSharedHighlighterProtocol(const QString &protocol)
{
    if (sharedHighlighter)
        sharedHighlighter->SetSQLDialect(SqlDialectForProtocol(protocol));
}
