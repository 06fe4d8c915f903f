/*
 * Answers completion requests from lists in memory and has the connection's metadata worker read
 * what is not there. Request queues one read per key, the worker's result goes to Arrived, and
 * Arrived stores the list before it runs the callbacks waiting for it, so a callback can ask the
 * matching Cached method again and get an answer. Schema and table lists are stored with the
 * connection; catalogs, procedures and columns stay here and are dropped by DropStale once the
 * login counter has changed.
 */
#include "ConnCompletionSource.h"

#include "connections/aliases/AliasManager.h"
#include "connections/connmanager/IdentRules.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/metadata/DBTableInfo.h"
#include "foundation/options/OptionHandler.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbField.h"

#include <algorithm>

namespace {

// Request, Arrived and the Cached lookups must build the same key, or an answer is stored where
// nobody finds it. The list type comes first and empty parts keep their separators: the columns of
// hr.emp without a catalog give "3", an empty part, "hr" and "emp".
QString Key(TPopupListType List, const QString &Catalog, const QString &Schema,
            const QString &Table)
{
    // The unit separator never occurs in names the catalogue hands out.
    const QChar sep(0x1F);
    return QString::number(int(List)) + sep + Catalog + sep + Schema + sep + Table;
}

QStringList Column(TDbDataSet &Set, const char *Name)
{
    QStringList values;
    // The field is looked up once; inside the loop AsString reads whichever row the set stands on.
    TDbField *field = Set.FieldByName(QString::fromLatin1(Name));
    for (Set.First(); !Set.Eof(); Set.Next())
        values << field->AsString();
    return values;
}

bool IsMySql(const TZConnManager &Conn)
{
    return Conn.GetProtocol() == QLatin1String("MYSQL");
}

} // namespace

TConnCompletionSource::TConnCompletionSource(TZConnManager &Conn, TAliasMngr &Aliases,
                                             QObject *parent)
    : QObject(parent), Conn(Conn), Aliases(Aliases)
{}

bool TConnCompletionSource::Connected() const
{
    return Conn.Connected();
}

int TConnCompletionSource::LoginCounter() const
{
    return Conn.LoginCounter();
}

QString TConnCompletionSource::CurrentCatalog() const
{
    return Conn.Catalog();
}

QString TConnCompletionSource::CurrentSchema() const
{
    return Conn.Schema();
}

TCaseChange TConnCompletionSource::CaseChange() const
{
    return Conn.CaseChange();
}

QString TConnCompletionSource::IdentQuote(const QString &Name, TCaseChange ACase) const
{
    return Conn.IdentQuote(Name, iqTable, ACase);
}

TIdentCaseRules TConnCompletionSource::NameRules() const
{
    // Without a connection there are no server rules to read, so the default ones are returned.
    return Conn.Connected() ? Conn.CaseRules() : TIdentCaseRules();
}

QStringList TConnCompletionSource::IdentQuoteAll(const QStringList &Names, TCaseChange ACase) const
{
    // Quoting depends on the server's rules, so without a connection the names go back unchanged.
    if (!Conn.Connected())
        return Names;
    const TIdentCaseRules rules = Conn.CaseRules(); // read once: it holds the keyword set
    QStringList out;
    out.reserve(Names.size());
    for (const QString &name : Names)
        out << IdentQuoteWith(name, ACase, rules);
    return out;
}

bool TConnCompletionSource::KeywordsUpperCase() const
{
    const TOptionHandler *options = GetOptionHandler();
    // Upper case is also the default when there is no option handler; otherwise only the exact
    // value "Uppercase" selects it.
    return !options ||
           options->GetOption(QStringLiteral("KeywordCasePastes")) == QLatin1String("Uppercase");
}

// Runs before each use of the lists kept here, so names read under an earlier login are never
// handed out. It is const, with mutable fields behind it, because the const Cached methods call
// it. FWaiting is left alone: the callback made in Request clears its own key when the login has
// changed.
void TConnCompletionSource::DropStale() const
{
    if (FLogin == Conn.LoginCounter())
        return;
    FLogin = Conn.LoginCounter();
    FCatalogs.reset();
    FProcedures.clear();
    FColumns.clear();
}

bool TConnCompletionSource::CachedCatalogs(QStringList &Names) const
{
    DropStale();
    // Only a list that was never read counts as missing. A catalog list that was read and came
    // back empty is still an answer and returns true.
    if (!FCatalogs)
        return false;
    Names = *FCatalogs;
    return true;
}

bool TConnCompletionSource::CachedSchemas(QStringList &Names) const
{
    return Conn.CachedSchemaList(Names);
}

bool TConnCompletionSource::CachedTables(const QString &Schema, QStringList &Names) const
{
    return Conn.CachedTableList(Schema, Names);
}

bool TConnCompletionSource::CachedColumns(const QString &Catalog, const QString &Schema,
                                          const QString &Table, QStringList &Names) const
{
    DropStale();
    // Read once per request: the answer is used up.
    const auto it = FColumns.find(Key(pltColumns, Catalog, Schema, Table));
    if (it == FColumns.end())
        return false;
    Names = *it;
    // Erasing the entry makes the next lookup miss, so a column added to the table meanwhile shows
    // up at the next request.
    FColumns.erase(it);
    return true;
}

bool TConnCompletionSource::CachedProcedures(const QString &Catalog, const QString &Schema,
                                             QStringList &Names) const
{
    DropStale();
    // The empty table part must match the one given to Request. The catalog is the caller's own,
    // also for Oracle, where Request clears only the copy it sends to the worker.
    const auto it = FProcedures.constFind(Key(pltStoredProcedures, Catalog, Schema, QString()));
    if (it == FProcedures.cend())
        return false;
    Names = *it;
    return true;
}

void TConnCompletionSource::Request(TPopupListType List, const QString &Catalog,
                                    const QString &Schema, const QString &Table,
                                    std::function<void()> Done)
{
    // Done is dropped without being called here: keywords are not read from the server, and
    // without a connection there is nothing to ask.
    if (!Conn.Connected() || List == pltKeywords)
        return;
    const QString key = Key(List, Catalog, Schema, Table);
    // The lookup creates the entry if needed, so a size of 1 after the push means this caller is
    // the first and has to queue the read. A second caller for the same table makes it 2, returns,
    // and is called back by the same answer.
    auto &waiting = FWaiting[key];
    waiting.push_back(std::move(Done));
    if (waiting.size() > 1)
        return; // already asked; every caller hears of the answer

    TKvMetaType kind = zolNone;
    // These copies are adapted to the server, while the key and the values captured below keep
    // what the caller asked for.
    QString catalog = Catalog, schema = Schema;
    switch (List) {
    case pltCatalogs:
        kind = zolCatalogs;
        break;
    case pltSchemas:
        // The server without schemas lists its databases as schemas.
        kind = IsMySql(Conn) ? zolCatalogs : zolSchemas;
        break;
    case pltTables:
        kind = zolTables;
        // MySQL's databases are catalogs to the metadata call, so a request for the tables of
        // schema "shop" is sent with catalog "shop" and no schema. Arrived still gets "shop" as
        // the schema and stores the list under that name.
        if (IsMySql(Conn) && !Schema.isEmpty()) {
            catalog = Schema;
            schema.clear();
        }
        break;
    case pltColumns:
        kind = zolColumns;
        break;
    case pltStoredProcedures:
        kind = zolSProcs;
        if (Conn.GetProtocol() == QLatin1String("ORACLE"))
            catalog.clear();
        break;
    case pltKeywords:
        return;
    }
    // Taken before queueing and compared when the answer arrives: a list read under one login must
    // not be stored as belonging to the next. In that case the waiting callers are dropped without
    // a call.
    const int login = Conn.LoginCounter();
    Conn.QueueMetaData(kind, catalog, schema, Table,
                       TMetaDataDoneMethod(this,
                                           [this, key, List, Catalog, Schema, Table,
                                            login](TTaskResultMetaData &Result) {
                                               if (login != Conn.LoginCounter()) {
                                                   FWaiting.remove(key);
                                                   return;
                                               }
                                               Arrived(key, List, Catalog, Schema, Table, Result);
                                           }),
                       nullptr);
}

void TConnCompletionSource::Arrived(const QString &ReqKey, TPopupListType List,
                                    const QString &Catalog, const QString &Schema,
                                    const QString &Table, TTaskResultMetaData &Result)
{
    // The entry is taken out before anything else. If it stayed, a later Request for this key
    // would count as already asked and never reach the worker, both after an error and when a
    // callback asks again.
    std::vector<std::function<void()>> waiting = FWaiting.take(ReqKey);
    if (!Result.ErrorMessage.isEmpty()) {
        if (Result.ResultSet)
            Conn.QueueFreeDataSet(std::move(Result.ResultSet));
        return; // nothing to show; the next request asks again
    }
    try {
        // Brings FLogin up to date before the answer is stored; otherwise the next Cached call
        // could see a changed login and throw the new list away.
        DropStale();
        switch (List) {
        case pltCatalogs:
            // An answer without a result set is stored as an empty list, so it counts as read and
            // is not requested over and over.
            FCatalogs = Result.ResultSet ? Column(*Result.ResultSet, "TABLE_CAT") : QStringList();
            break;
        case pltSchemas:
            Conn.StoreSchemaList(
                Result.ResultSet
                    ? Column(*Result.ResultSet, IsMySql(Conn) ? "TABLE_CAT" : "TABLE_SCHEM")
                    : QStringList());
            break;
        case pltTables: {
            QStringList names;
            if (TDbDataSet *set = Result.ResultSet.get()) {
                TDbField *name = set->FieldByName(QStringLiteral("TABLE_NAME"));
                TDbField *type = set->FieldByName(QStringLiteral("TABLE_TYPE"));
                for (set->First(); !set->Eof(); set->Next()) {
                    // The type is compared without case and as a whole, so rows of another type,
                    // such as "SYSTEM TABLE", are left out.
                    const QString upper = type->AsString().toUpper();
                    if (upper == QLatin1String("TABLE") || upper == QLatin1String("VIEW") ||
                        upper == QLatin1String("SYNONYM"))
                        names << name->AsString();
                }
            }
            Conn.StoreTableList(Schema, names);
            break;
        }
        case pltColumns: {
            // Columns arrive as a table description, not as a data set. The pointers are borrowed
            // from Result.ObjectInfo and used only in this block; an object of another type leaves
            // the list empty.
            QList<const TDBColumnInfo *> columns;
            if (auto *info = dynamic_cast<TDBTableInfo *>(Result.ObjectInfo.get()))
                for (const auto &entry : info->Columns)
                    columns << entry.second.get();
            std::stable_sort(columns.begin(), columns.end(),
                             [](const TDBColumnInfo *a, const TDBColumnInfo *b) {
                                 return a->ColumnID < b->ColumnID;
                             });
            QStringList names;
            for (const TDBColumnInfo *c : columns)
                names << c->Name;
            FColumns.insert(ReqKey, names);
            break;
        }
        case pltStoredProcedures:
            FProcedures.insert(ReqKey, Result.ResultSet
                                           ? Column(*Result.ResultSet, "PROCEDURE_NAME")
                                           : QStringList());
            break;
        case pltKeywords:
            break;
        }
    } catch (const std::exception &) {
        waiting.clear(); // an answer in an unexpected shape shows nothing
    }
    // A large result is freed on the worker, not here.
    if (Result.ResultSet)
        Conn.QueueFreeDataSet(std::move(Result.ResultSet));
    if (waiting.empty())
        return;
    Q_UNUSED(Catalog);
    Q_UNUSED(Table);
    // Callbacks run last and from the local vector: the list is stored by now, and a callback may
    // call Request, which changes FWaiting, without disturbing this loop.
    for (const auto &done : waiting)
        if (done)
            done();
}

QString TConnCompletionSource::ObjectFromAlias(const QString &Alias) const
{
    return Aliases.GetObjectFromAlias(Alias);
}

void TConnCompletionSource::AddTempAlias(const QString &Alias, const QString &Object)
{
    Aliases.AddTempAlias(Alias, Object);
}
