/*
 * Owns the single highlighter and the two search engines, held in file-level pointers and handed
 * out by the accessors. Creation must come before use. The protocol functions map a login to a
 * dialect and apply it to the shared highlighter.
 */
#include "SharedEditorObjects.h"

#include "editoraids/findreplace/EditorPlainSearch.h"
#include "editoraids/findreplace/EditorRegexSearch.h"
#include "editoraids/highlighter/SynKvSQLSyn.h"

namespace {

TSynKvSQLSyn *sharedHighlighter = nullptr;
TEditorPlainSearch *sharedSearch = nullptr;
TEditorRegexSearch *sharedRegexSearch = nullptr;

} // namespace

void CreateSharedEditorObjects()
{
    // Each object is tested by itself, so a repeated call creates only what is absent and leaves
    // an existing highlighter's dialect alone.
    if (!sharedSearch)
        sharedSearch = new TEditorPlainSearch();
    if (!sharedRegexSearch)
        sharedRegexSearch = new TEditorRegexSearch();
    if (sharedHighlighter)
        return;
    sharedHighlighter = new TSynKvSQLSyn();
    sharedHighlighter->SetSQLDialect(sqlOracle);
}

void FreeSharedEditorObjects()
{
    // The pointers are reset so that the accessors return nullptr and the objects can be created
    // again.
    delete sharedSearch;
    sharedSearch = nullptr;
    delete sharedRegexSearch;
    sharedRegexSearch = nullptr;
    delete sharedHighlighter;
    sharedHighlighter = nullptr;
}

TSynKvSQLSyn *SharedSQLHighlighter()
{
    return sharedHighlighter;
}

TEditorPlainSearch *SharedEditorSearch()
{
    return sharedSearch;
}

TEditorRegexSearch *SharedEditorRegexSearch()
{
    return sharedRegexSearch;
}

TSQLDialect SqlDialectForProtocol(const QString &protocol)
{
    // Matching is by prefix after trimming and lowering, so " PostgreSQL-9" gives sqlPostgres.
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
