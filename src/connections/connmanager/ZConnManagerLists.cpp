// The protocol table's stored settings, connect strings, identifiers, schema and table lists
// and the forwarding of work to the query task manager.
#include "ZConnManager.h"

#include "OdbcConnectDialog.h"
#include "OdbcSources.h"

#include "connections/logins/LoginItem.h"
#include "connections/metadata/DBTableInfo.h"
#include "foundation/dialogs/DialogProvider.h"
#include "foundation/lists/KorvaneNVPList.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/strings/ConnectAttributes.h"
#include "foundation/strings/CsvRoutines.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbField.h"
#include "platform/db/DbQuery.h"
#include "platform/registry/Registry.h"

#include <algorithm>

// The current catalog and schema are held by the query manager. This getter, its setter and the
// Schema pair below only pass through, so there is no second copy here to keep in step.
QString TZConnManager::Catalog() const
{
    return FQueryManager->CurrentCatalog();
}

void TZConnManager::SetCatalog(const QString &Value)
{
    FQueryManager->SetCurrentCatalog(Value);
}

QString TZConnManager::Schema() const
{
    return FQueryManager->CurrentSchema();
}

void TZConnManager::SetSchema(const QString &Value)
{
    FQueryManager->SetCurrentSchema(Value);
}

// Gives the connection's protocol in upper case, which lets LoadTableList and GetSchemaList
// compare it with literals such as "OLEDB" and "MYSQL". Without a connection the result is empty
// and matches none of them.
QString TZConnManager::GetProtocol() const
{
    const TDbConnection *conn = ZConn();
    return conn ? conn->Protocol().toUpper() : QString();
}

// Prefers the protocol stored in the login item and asks the connection only when there is no
// login item or its protocol is empty. Unlike GetProtocol it keeps the spelling as stored, so a
// caller comparing it must allow for letter case.
QString TZConnManager::GetOurProtocol() const
{
    if (FLoginItem && !FLoginItem->Protocol.isEmpty())
        return FLoginItem->Protocol;
    const TDbConnection *conn = ZConn();
    return conn ? conn->Protocol() : QString();
}

// False also when there is no connection, so a false result alone does not mean that a writable
// connection exists.
bool TZConnManager::ReadOnly() const
{
    const TDbConnection *conn = ZConn();
    return conn && conn->ReadOnly();
}

// Each registry value under the key is named after a protocol and holds a comma list of named
// settings. When the key cannot be opened the protocol map keeps what it has.
void TZConnManager::LoadProtocolProperties()
{
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(DriverInfoKey()))
        return;
    for (const QString &name : reg.GetValueNames()) {
        TProtocolInfo *info = FProtocolMap.Find(name);
        // A stored value whose name the protocol map does not know is passed over; no new protocol
        // is made from the registry.
        if (!info)
            continue;
        TKorvaneNVPList list;
        list.LoadFromCommaList(reg.ReadString(name), true);
        info->DriverFile32 = list.GetValue(QStringLiteral("D32"));
        info->DriverFile64 = list.GetValue(QStringLiteral("D64"));
        info->Properties = list.GetValue(QStringLiteral("DPR"));
    }
}

void TZConnManager::SaveProtocolProperties()
{
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(DriverInfoKey(), true))
        return;
    // The names come from the map itself, so the Find below is used without a null check. Only
    // entries marked Modified are written.
    for (const QString &name : FProtocolMap.Keys()) {
        const TProtocolInfo *info = FProtocolMap.Find(name);
        if (!info->Modified)
            continue;
        TKorvaneNVPList list;
        // The stored list is read first and then changed, so settings in it other than D32, D64
        // and DPR survive the save.
        list.LoadFromCommaList(reg.ReadString(name), true); // another type reads as empty
        list.SetValue(QStringLiteral("D32"), info->DriverFile32);
        list.SetValue(QStringLiteral("D64"), info->DriverFile64);
        list.SetValue(QStringLiteral("DPR"), info->Properties);
        // The try sits inside the loop so that one protocol that cannot be written does not keep
        // the remaining ones from being saved.
        try {
            reg.WriteString(name, list.GetCommaList());
        } catch (const ERegistryException &) {
            // A driver setting that cannot be stored never ends the program: the registry
            // warnings say why.
        }
    }
}

void TZConnManager::ParseConnectString(const QString &AProtocol, const QString &AConnString,
                                       QString &AHost, QString &APort, QString &ADatabase,
                                       QString &ASchema)
{
    ParseLoginDatabase(AProtocol, AConnString, AHost, APort, ADatabase, ASchema);
}

// Puts the parts together as //host:port/database. Host "db1", port "1521" and database "orcl"
// give "//db1:1521/orcl"; host "::1" with port "0" and database "x" gives "//[::1]/x". Without a
// host the port is ignored and the database stands alone.
QString TZConnManager::BuildServerConnectString(const QString &Host, const QString &Port,
                                                const QString &Database)
{
    QString result;
    if (!Host.isEmpty()) {
        // An IPv6 address goes in brackets so that its colons are not read as the port's.
        const bool ipv6 = Host.contains(QLatin1Char(':')) && !Host.startsWith(QLatin1Char('['));
        result = QStringLiteral("//") + (ipv6 ? u'[' + Host + u']' : Host);
        bool ok = false;
        // A port that is empty, "0" or not a number is left out instead of being reported. The
        // parsed number is written, not the text, so "01521" becomes "1521".
        const int port = Port.toInt(&ok);
        if (!Port.isEmpty() && Port != QLatin1String("0") && ok)
            result += QLatin1Char(':') + QString::number(port);
    }
    if (!Database.isEmpty())
        result = result.isEmpty() ? Database : result + QLatin1Char('/') + Database;
    return result;
}

// Cancelling returns Start unchanged. A caller that passes an empty Start, as BuildConnectString
// does, can therefore take an empty result to mean that nothing was chosen.
QString TZConnManager::ODBCDriverConnect(QWidget *Window, const QString &Start)
{
    const TOdbcSources sources = ListOdbcSources();
    TOdbcConnectDialog dialog(sources.DataSources, sources.Drivers, Start, Window);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return Start;
    return dialog.ConnectString();
}

QString TZConnManager::BuildConnectString(QWidget *AHWND, const QString &AProtocol,
                                          const QString &AConnString)
{
    const QString p = AProtocol.toUpper();
    if (p == QLatin1String("ODBC")) {
        const QString chosen = ODBCDriverConnect(AHWND, QString());
        // A saved connect string never carries the password.
        return chosen.isEmpty() ? AConnString
                                : RemoveConnectAttribute(chosen, QStringLiteral("PWD"));
    }
    if (p == QLatin1String("SQLSERVER") || p == QLatin1String("OLEDB") || p == QLatin1String("ADO"))
        return AConnString; // no data-link dialog on this platform
    QString host, port, database, schema;
    ParseConnectString(AProtocol, AConnString, host, port, database, schema);
    if (!ServerDetailsPrompt)
        return AConnString;
    // The prompt has no field for the schema, so it travels inside the database text: database
    // "sales" and schema "hr" are shown as "sales;hr", and that text goes into the new connect
    // string.
    if (!schema.isEmpty() && !database.isEmpty())
        database += QLatin1Char(';') + schema;
    // Port "0" stands for no port here, so the prompt shows an empty field, just as
    // BuildServerConnectString leaves a "0" out.
    if (port == QLatin1String("0"))
        port.clear();
    // The prompt edits the three strings in place. On cancel those local copies are dropped and
    // the caller gets the original text, not one rebuilt from its parsed parts.
    if (!ServerDetailsPrompt(host, port, database))
        return AConnString;
    return BuildServerConnectString(host, port, database);
}

// Bundles the server's case and quoting settings into one value. It is a copy, so a result kept by
// a caller does not follow a later login.
TIdentCaseRules TZConnManager::CaseRules() const
{
    TIdentCaseRules r;
    r.CaseSensitive = FDBCaseSensitive;
    r.StoresUpper = FDBStoresUpper;
    r.StoresLower = FDBStoresLower;
    r.StoresMixed = FDBStoresMixed;
    r.QuoteDelim = FDBQuoteDelim;
    r.Keywords = FDBKeywords;
    return r;
}

QString TZConnManager::IdentQuote(const QString &AInput, TZIdentifierQualifier,
                                  TCaseChange ACaseChange) const
{
    // Without a connection there are no current server rules to quote by, so the name comes back
    // untouched, with no case change either. The qualifier argument has no influence on the
    // result.
    if (!Connected())
        return AInput;
    return IdentQuoteWith(AInput, ACaseChange, CaseRules());
}

QString TZConnManager::ChangeCase(const QString &AInput, TCaseChange ACaseChange)
{
    // The leading :: is needed: without it the name would resolve to this member and the call
    // would recurse without end. The same holds for ParseIdentName below.
    return ::ChangeCase(AInput, ACaseChange);
}

void TZConnManager::ParseIdentName(const QString &AInput, QString &Schema, QString &Table)
{
    ::ParseIdentName(AInput, Schema, Table);
}

TCaseChange TZConnManager::CaseChange() const
{
    // On a case-sensitive server another spelling could name another object, so this test comes
    // before the user's option and overrules it.
    if (FDBCaseSensitive)
        return ccUnchanged;
    const TOptionHandler *options = GetOptionHandler();
    const QString v = options ? options->GetOption(QStringLiteral("TableCasePastes")) : QString();
    if (v == QLatin1String("Uppercase"))
        return ccUpper;
    if (v == QLatin1String("Lowercase"))
        return ccLower;
    return ccUnchanged;
}

// Fills FTableList with the tables and views of the current schema, each with raw name and
// details. It asks the server and uses the connection unchecked, so callers need to be connected.
void TZConnManager::LoadTableList()
{
    const QString schema0 = Schema(), catalog = Catalog(), protocol = GetProtocol();
    TDbMetadataArgs args;
    args.Catalog = catalog;
    args.SchemaPattern = schema0;
    // For OLEDB no type filter is sent and an empty schema becomes "dbo"; other protocols ask for
    // tables and views only. The type test in the loop below does the sorting out for OLEDB.
    if (protocol == QLatin1String("OLEDB")) {
        if (args.SchemaPattern.isEmpty())
            args.SchemaPattern = QStringLiteral("dbo");
    } else {
        args.TableTypes = {QStringLiteral("TABLE"), QStringLiteral("VIEW")};
    }
    std::unique_ptr<TDbDataSet> ds = ZConn()->Metadata(TDbMetadataKind::Tables, args);
    // The metadata call has just used the connection, so the keep-alive clock starts again from
    // here.
    TouchPing();
    // Cleared only after the server has answered: if the metadata call throws, the previous list
    // is still in place.
    FTableList.clear();
    // Looks the field up in the data set's current row, so its results change with each Next.
    const auto col = [&](const char *name) { return ds->FieldByName(QString::fromLatin1(name)); };
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString type = col("TABLE_TYPE")->AsString();
        const QString upper = type.toUpper();
        if (upper != QLatin1String("TABLE") && upper != QLatin1String("VIEW") &&
            upper != QLatin1String("SYNONYM"))
            continue;
        auto obj = std::make_shared<TSchemaObject>();
        obj->Catalog = col("TABLE_CAT")->AsString();
        obj->Schema = col("TABLE_SCHEM")->AsString();
        obj->ObjName = col("TABLE_NAME")->AsString();
        obj->ObjType = type;
        obj->Comment = col("REMARKS")->AsString();
        FTableList.append({obj->ObjName, obj});
    }
}

void TZConnManager::GetSchemaList(QStringList &AStrings)
{
    // An empty list means not loaded yet, so a server that returns no names is asked again at the
    // next call. For MYSQL the catalogs take the place of schemas.
    if (FSchemaList.isEmpty()) {
        FSchemaList = GetProtocol() == QLatin1String("MYSQL") ? ZConn()->GetCatalogNames()
                                                              : ZConn()->GetSchemaNames();
        std::sort(FSchemaList.begin(), FSchemaList.end(), [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
    }
    AStrings = FSchemaList;
}

bool TZConnManager::IsIdentASchema(const QString &AInput)
{
    if (FSchemaList.isEmpty())
        FSchemaList = ZConn()->GetSchemaNames();
    return FSchemaList.contains(AInput, Qt::CaseInsensitive);
}

// Compares with the raw table name, ignoring case, so a quoted or schema-qualified input does not
// match. The first call may go to the server to load the list.
bool TZConnManager::IsIdentATable(const QString &AInput)
{
    if (FTableList.isEmpty())
        LoadTableList();
    return std::any_of(FTableList.cbegin(), FTableList.cend(), [&](const TTableEntry &e) {
        return e.Name.compare(AInput, Qt::CaseInsensitive) == 0;
    });
}

// Searches only what is already loaded and never asks the server. The list entry owns the object,
// so the pointer must not be kept across anything that clears or reloads the table list.
const TSchemaObject *TZConnManager::TableObject(const QString &Name) const
{
    for (const TTableEntry &e : FTableList)
        if (e.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return e.Object.get();
    return nullptr;
}

void TZConnManager::GetTableList(const QString &ASchemaPattern, const QString &ATablePattern,
                                 QStringList &AStrings, TCaseChange ACaseChange)
{
    // With either pattern set the server is asked each time and the cached list is neither read
    // nor changed. Without patterns the cached list of the current schema is used.
    if (!ASchemaPattern.isEmpty() || !ATablePattern.isEmpty()) {
        AStrings = ZConn()->GetTableNames(ASchemaPattern.isEmpty() ? Schema() : ASchemaPattern,
                                          ATablePattern);
    } else {
        if (FTableList.isEmpty())
            LoadTableList();
        AStrings.clear();
        for (const TTableEntry &e : FTableList)
            AStrings.append(e.Name);
    }
    // Quoting is done in place on the caller's list; the names in FTableList stay raw, as
    // IsIdentATable and TableObject need them.
    for (QString &item : AStrings)
        item = IdentQuote(item, iqTable, ACaseChange);
}

void TZConnManager::GetTableListWithSchema(const QString &ASchemaPattern,
                                           const QString &ATablePattern, QStringList &AStrings,
                                           TCaseChange ACaseChange)
{
    const QString schema = ASchemaPattern.isEmpty() ? Schema() : ASchemaPattern;
    if (!ASchemaPattern.isEmpty() || !ATablePattern.isEmpty()) {
        FTableList.clear();
        // These entries carry a name only, so TableObject returns null for them.
        for (const QString &name : ZConn()->GetTableNames(schema, ATablePattern))
            FTableList.append({name, nullptr});
    } else if (FTableList.isEmpty()) {
        LoadTableList();
    }
    AStrings.clear();
    // The same schema text is put before each name and is not quoted itself; only the table name
    // goes through IdentQuote.
    for (const TTableEntry &e : FTableList)
        AStrings.append(JoinStrings(QStringLiteral("."),
                                    {schema, IdentQuote(e.Name, iqTable, ACaseChange)}, false));
}

// Reads afresh from the server's metadata and leaves the cached lists alone. The caller owns the
// returned map and the table infos in it.
TZTableList TZConnManager::GetZTableList(const QString &ACatalog, const QString &ASchema,
                                         TTableListOptions AOptions)
{
    TDbMetadataArgs args;
    args.Catalog = ACatalog;
    args.SchemaPattern = ASchema;
    std::unique_ptr<TDbDataSet> ds = ZConn()->Metadata(TDbMetadataKind::Tables, args);
    TZTableList result;
    const auto col = [&](const char *name) {
        return ds->FieldByName(QString::fromLatin1(name))->AsString();
    };
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString type = col("TABLE_TYPE");
        // The options are bit flags: 1 lets system tables in, 2 changes the key, 3 does both.
        // Sequences are dropped whatever the options say. The type text is matched with letter
        // case, anywhere in it.
        if (type.contains(QLatin1String("SEQUENCE")) ||
            (!(AOptions & tloIncludeSys) && type.contains(QLatin1String("SYSTEM"))))
            continue;
        auto info =
            std::make_unique<TDBTableInfo>(col("TABLE_CAT"), col("TABLE_SCHEM"), col("TABLE_NAME"));
        info->TableType = type;
        info->TableComment = col("REMARKS");
        const QString key = (AOptions & tloKeyIncludesSchema)
                                ? col("TABLE_SCHEM") + QLatin1Char('.') + col("TABLE_NAME")
                                : IdentQuote(col("TABLE_NAME"), iqTable, ccUnchanged);
        // The first row wins when two keys are equal, and the map ignores letter case when
        // comparing. A rejected info is not moved from and is freed at the end of the loop pass.
        result.try_emplace(key, std::move(info));
    }
    return result;
}

void TZConnManager::RefreshCurrentSchema()
{
    // The loaded lists and the worker's lists may belong to the schema being left, so all four go
    // before the current schema is set again from the server.
    FSchemaList.clear();
    FTableList.clear();
    FCachedSchemas.reset();
    FCachedTables.clear();
    SetSchema(GetConnectedSchema());
    ClearMetaCache();
}

bool TZConnManager::CachedSchemaList(QStringList &AStrings) const
{
    // A list loaded on this thread comes before the one the worker stored. Because FCachedSchemas
    // is optional, a stored but empty list still returns true, while one never stored returns
    // false.
    if (!FSchemaList.isEmpty()) {
        AStrings = FSchemaList;
        return true;
    }
    if (!FCachedSchemas)
        return false;
    AStrings = *FCachedSchemas;
    return true;
}

bool TZConnManager::CachedTableList(const QString &ASchema, QStringList &AStrings) const
{
    // The schema name must match the stored key exactly, letter case included: a list stored under
    // "HR" is not found under "hr". On false the caller's list is left as it was.
    const auto it = FCachedTables.constFind(ASchema);
    if (it == FCachedTables.cend())
        return false;
    AStrings = *it;
    return true;
}

void TZConnManager::StoreSchemaList(const QStringList &AStrings)
{
    QStringList sorted = AStrings;
    // Uses the same case-blind order as GetSchemaList, so CachedSchemaList gives names in one
    // order whichever source it reads.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    FCachedSchemas = sorted;
}

void TZConnManager::StoreTableList(const QString &ASchema, const QStringList &AStrings)
{
    // Replaces an earlier list of the same schema. An empty list counts as loaded, so
    // CachedTableList then returns true for it.
    FCachedTables.insert(ASchema, AStrings);
}

void TZConnManager::ClearMetaCache()
{
    if (TDbConnection *conn = ZConn())
        conn->ClearMetadataCache();
}

std::shared_ptr<TDbQuery> TZConnManager::GetQuery()
{
    // The query is bound to the connection held at this moment.
    auto q = std::make_shared<TDbQuery>(ZConn());
    // Rows stay readable after the connection is gone; large values are always fetched with
    // their row by this driver layer, so the lob-caching option has nothing to switch.
    q->SetTryKeepDataOnDisconnect(true);
    return q;
}

void TZConnManager::QueueQuery(std::shared_ptr<TDbQuery> Q, int ARecLimit,
                               TTaskDoneMethod DoneMethod, TCancelEvent CancelEvent)
{
    FQueryManager->QueueQuery(std::move(Q), ARecLimit, std::move(DoneMethod),
                              std::move(CancelEvent));
    // Queued work counts as use of the connection, so the keep-alive clock restarts here, when the
    // work is handed over and not when it finishes. The other Queue methods that call TouchPing do
    // likewise.
    TouchPing();
}

void TZConnManager::QueueCommand(std::shared_ptr<TDbQuery> Q, TTaskDoneMethod DoneMethod,
                                 TCancelEvent CancelEvent)
{
    FQueryManager->QueueCommand(std::move(Q), std::move(DoneMethod), std::move(CancelEvent));
    TouchPing();
}

void TZConnManager::QueueSProc(std::shared_ptr<TSProcInfo> SProcInfo, TTaskDoneMethod DoneMethod,
                               TCancelEvent CancelEvent)
{
    FQueryManager->QueueSProc(std::move(SProcInfo), std::move(DoneMethod), std::move(CancelEvent));
    TouchPing();
}

void TZConnManager::QueueMetaData(TKvMetaType MetaType, const QString &ACat, const QString &ASchema,
                                  const QString &AName, TMetaDataDoneMethod DoneMethod,
                                  TCancelEvent CancelEvent)
{
    FQueryManager->QueueMetaData(MetaType, ACat, ASchema, AName, std::move(DoneMethod),
                                 std::move(CancelEvent));
    TouchPing();
}

void TZConnManager::QueueFreeDataSet(std::shared_ptr<TDbDataSet> Q)
{
    // The reference is moved on, so none stays behind in this method to free the data set on the
    // calling thread. A caller that keeps its own copy would delay the release. The keep-alive
    // clock is not touched.
    FQueryManager->QueueFreeDataSet(std::move(Q));
}

void TZConnManager::CancelAll()
{
    FQueryManager->CancelAll();
}
