/*
 * Registers the formatter's stored options with their defaults and copies them into a
 * TKSQLFormatter. SetupOptions and ApplyTo are tied together only by the option names, so a name
 * changed in one must change in the other. The current handler is shared through one plain
 * pointer.
 */
#include "SQLFormatterOptionHand.h"

#include "KSQLFormatter.h"

namespace SQLFormatterOptionHand {

namespace {

TOptionHandler *g_handler = nullptr;

} // namespace

TOptionHandler::TOptionHandler(const QString &AppRegKey)
    : TBaseOptionHandler(AppRegKey, QStringLiteral("SQLFormatterOptions"))
{}

void TOptionHandler::SetupOptions()
{
    AddOption(QStringLiteral("SQLFormatterWrapListItems"), QStringLiteral("1"));
    AddOption(QStringLiteral("SQLFormatterWrapLength"), QStringLiteral("80"));
    // ApplyTo doesn't pass this one on, because the formatter lays out a single statement and has
    // no such setting.
    AddOption(QStringLiteral("SQLFormatterEmptyLineBetweenStatements"), QStringLiteral("1"));
    AddOption(QStringLiteral("SQLFormatterListItemsOnSeparateLines"), QStringLiteral("0"));
    AddOption(QStringLiteral("SQLFormatterStartListItemsOnNewLine"), QStringLiteral("1"));
    AddOption(QStringLiteral("SQLFormatterSingleLineWhenOneItem"), QStringLiteral("1"));
    AddOption(QStringLiteral("SQLFormatterAndOrPositionAtBeginning"), QStringLiteral("0"));
    AddOption(QStringLiteral("SQLFormatterInsertItemsSeparateLines"), QStringLiteral("0"));
    AddOption(QStringLiteral("SQLFormatterInsertStartItemsOnNewLine"), QStringLiteral("1"));
    // Loading comes last, once the names and defaults are all in place.
    LoadFromRegistry();
}

// Overwrites all nine layout settings and the dialect, so nothing set on the formatter earlier
// survives. Eight settings come from this handler and the indent from AppOptions.
void TOptionHandler::ApplyTo(TKSQLFormatter &F, const TBaseOptionHandler &AppOptions,
                             const QString &Protocol) const
{
    F.Dialect = TSqlFormatDialect::ForProtocol(Protocol);
    F.WrapListItems = GetBooleanOption(QStringLiteral("SQLFormatterWrapListItems"));
    // The fallback repeats the default registered in SetupOptions; keep the two equal.
    F.WrapLength = GetIntegerOption(QStringLiteral("SQLFormatterWrapLength"), 80);
    F.ListItemsOnSeparateLines =
        GetBooleanOption(QStringLiteral("SQLFormatterListItemsOnSeparateLines"));
    F.StartListItemsOnNewLine =
        GetBooleanOption(QStringLiteral("SQLFormatterStartListItemsOnNewLine"));
    F.SingleLineWhenOneItem = GetBooleanOption(QStringLiteral("SQLFormatterSingleLineWhenOneItem"));
    // The stored flag becomes the enum: the default "0" gives faopEndOfClause, and a true value
    // gives faopBeginningOfClause.
    F.AndOrPosition = GetBooleanOption(QStringLiteral("SQLFormatterAndOrPositionAtBeginning"))
                          ? faopBeginningOfClause
                          : faopEndOfClause;
    F.InsertListItemsOnSeparateLines =
        GetBooleanOption(QStringLiteral("SQLFormatterInsertItemsSeparateLines"));
    F.StartInsertListItemsOnNewLine =
        GetBooleanOption(QStringLiteral("SQLFormatterInsertStartItemsOnNewLine"));
    F.IndentSize = AppOptions.GetIntegerOption(QStringLiteral("TabSize"), -1);
}

// Callers have to test for null, which is also the value before the first SetFormatterOptions.
TOptionHandler *FormatterOptions()
{
    return g_handler;
}

// Only the pointer is stored: the previous handler isn't deleted, and the owner must set null when
// its handler goes away.
void SetFormatterOptions(TOptionHandler *Handler)
{
    g_handler = Handler;
}

} // namespace SQLFormatterOptionHand
