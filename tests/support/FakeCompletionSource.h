/*
 * Stands in for a live completion source, with every answer taken from public members that a test
 * sets directly. Readers go through the Cached methods, where false means the list has not been
 * fetched yet; the caller then uses Request and reads again once Done has run. FillServer loads
 * only the server side, so the first lookup of schemas, tables or columns still misses until a
 * Request or a direct assignment fills the cache. Aliases live apart from both and are written
 * straight away.
 */
#pragma once

// A completion source over lists held in memory. What a reader sees is the cache; Request
// copies the "server" lists into it, at once or after AnswerDelayMs on the event loop.
#include "editoraids/completion/CompletionSource.h"

#include <QMap>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>

class FakeCompletionSource : public ICompletionSource
{
public:
    bool connected = true;
    int login = 1;
    QString catalog;
    QString schema = QStringLiteral("hr");
    TCaseChange caseChange = ccUnchanged;
    bool keywordsUpper = true;
    int AnswerDelayMs = -1; // -1: at once, inside Request

    // The "server".
    QStringList serverSchemas;
    std::map<QString, QStringList> serverTables;  // by schema
    std::map<QString, QStringList> serverColumns; // by "schema.table", exact
    // The cache.
    std::optional<QStringList> schemas;
    std::map<QString, QStringList> tables;
    std::map<QString, QStringList> columns;
    QMap<QString, QString> aliases;
    QStringList requests;

    bool Connected() const override { return connected; }
    int LoginCounter() const override { return login; }
    QString CurrentCatalog() const override { return catalog; }
    QString CurrentSchema() const override { return schema; }
    TCaseChange CaseChange() const override { return caseChange; }
    // Quotes names that are not plain lower-case identifiers, like a server that folds to
    // lower case; otherwise applies the case change.
    QString IdentQuote(const QString &Name, TCaseChange ACase) const override
    {
        static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
        // Inner quotes are doubled: Col One becomes "Col One" in quotes, and a"b becomes "a""b".
        // Mixed is quoted too, since a capital letter fails the pattern, and a quoted name keeps
        // its case whatever ACase says.
        if (!plain.match(Name).hasMatch())
            return u'"' + QString(Name).replace(u'"', QStringLiteral("\"\"")) + u'"';
        return ACase == ccUpper ? Name.toUpper() : Name;
    }
    bool KeywordsUpperCase() const override { return keywordsUpper; }
    bool CachedCatalogs(QStringList &Names) const override
    {
        Names = {QStringLiteral("db")};
        return true;
    }
    bool CachedSchemas(QStringList &Names) const override
    {
        // An unset optional is a miss, while a list that is set but empty is a hit with no names.
        if (!schemas)
            return false;
        Names = *schemas;
        return true;
    }
    bool CachedTables(const QString &Schema, QStringList &Names) const override
    {
        // The lookup is case-sensitive, and find is used so that a miss adds no entry that would
        // later pass for a cached list.
        const auto it = tables.find(Schema);
        if (it == tables.end())
            return false;
        Names = it->second;
        return true;
    }
    bool CachedColumns(const QString &, const QString &Schema, const QString &Table,
                       QStringList &Names) const override
    {
        // The key has the same form as the one Request writes, such as hr.employees; the catalog
        // takes no part in it.
        const auto it = columns.find(Schema + u'.' + Table);
        if (it == columns.end())
            return false;
        Names = it->second;
        return true;
    }
    bool CachedProcedures(const QString &, const QString &, QStringList &Names) const override
    {
        // Always a hit, with no Request needed, and not in alphabetical order, so a caller that
        // shows a sorted list has to sort it.
        Names = {QStringLiteral("proc_b"), QStringLiteral("proc_a")};
        return true;
    }
    void Request(TPopupListType List, const QString &, const QString &Schema, const QString &Table,
                 std::function<void()> Done) override
    {
        // Logged before any answer, so a delayed request is already visible here. With an empty
        // Table the entry ends in a dot, as in ":hr." after the caption.
        requests << PopupListTypeCaption(List) + u':' + Schema + u'.' + Table;
        // The arguments are captured by value because a delayed answer runs after Request has
        // returned; the object itself must still exist then. The server lists are read when the
        // answer runs, so changes made during the delay are included. An unknown schema or table
        // is cached as an empty list, which later reads as a hit.
        auto answer = [this, List, Schema, Table, Done] {
            if (List == pltSchemas)
                schemas = serverSchemas;
            else if (List == pltTables)
                tables[Schema] = serverTables[Schema];
            else if (List == pltColumns)
                columns[Schema + u'.' + Table] = serverColumns[Schema + u'.' + Table];
            // Called after the copy so that the callback can read the new list from the cache. It
            // also runs for list types that copy nothing.
            if (Done)
                Done();
        };
        // With a negative delay Done has run before Request returns; a delay of 0 still waits for
        // the event loop.
        if (AnswerDelayMs < 0)
            answer();
        else
            QTimer::singleShot(AnswerDelayMs, answer);
    }
    QString ObjectFromAlias(const QString &Alias) const override
    {
        return aliases.value(Alias.toLower());
    }
    void AddTempAlias(const QString &Alias, const QString &Object) override
    {
        // Keys are lowered here and in ObjectFromAlias, so E and e are one alias and a later
        // insert replaces the earlier object.
        aliases.insert(Alias.toLower(), Object);
    }

    // A small catalogue: schema hr (employees, a_b, axb, "Mixed") and sales (orders).
    void FillServer()
    {
        serverSchemas = {QStringLiteral("hr"), QStringLiteral("sales")};
        // a_b and axb differ only at the underscore, which is a wildcard in SQL LIKE; their
        // different column names below reveal which table was really used.
        serverTables[QStringLiteral("hr")] = {QStringLiteral("employees"), QStringLiteral("axb"),
                                              QStringLiteral("a_b"), QStringLiteral("Mixed")};
        serverTables[QStringLiteral("sales")] = {QStringLiteral("orders")};
        serverColumns[QStringLiteral("hr.employees")] = {
            QStringLiteral("id"), QStringLiteral("first_name"), QStringLiteral("last_name"),
            QStringLiteral("NAME"), QStringLiteral("HireDate")};
        serverColumns[QStringLiteral("hr.a_b")] = {QStringLiteral("ab_col")};
        serverColumns[QStringLiteral("hr.axb")] = {QStringLiteral("axb_col")};
        serverColumns[QStringLiteral("hr.Mixed")] = {QStringLiteral("Col One")};
        serverColumns[QStringLiteral("sales.orders")] = {QStringLiteral("order_id")};
    }
};
