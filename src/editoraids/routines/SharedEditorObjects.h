#pragma once

#include "editoraids/highlighter/SqlHighlighterTypes.h"

#include <QString>

class TSynKvSQLSyn;
class TEditorPlainSearch;
class TEditorRegexSearch;

// The process-wide SQL highlighter every editor shares. Created at start-up (after the alias
// manager) and freed at exit, after every editor has let go of it.
void CreateSharedEditorObjects();
void FreeSharedEditorObjects();
// nullptr before CreateSharedEditorObjects and after FreeSharedEditorObjects.
TSynKvSQLSyn *SharedSQLHighlighter();
// The search engines every editor's find and replace use (created and freed with the
// highlighter; nullptr outside that time).
TEditorPlainSearch *SharedEditorSearch();
TEditorRegexSearch *SharedEditorRegexSearch();

// The highlighter dialect for a login's protocol: PostgreSQL, MySQL and Firebird have their
// own; every other protocol, and no login at all (empty text), use the Oracle dialect.
TSQLDialect SqlDialectForProtocol(const QString &protocol);
// Called by the shell after each login and logout; recolours every editor when it changes.
void SetSharedHighlighterProtocol(const QString &protocol);
