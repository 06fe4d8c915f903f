#include "PgApi.h"

#include <QMap>
#include <QMutex>

std::shared_ptr<TPgApi> TPgApi::Load(const QString &file)
{
    // One set of function pointers per library file for the whole process.
    static QMutex mutex;
    static QMap<QString, std::shared_ptr<TPgApi>> loaded;
    QMutexLocker lock(&mutex);
    if (auto it = loaded.find(file); it != loaded.end())
        return *it;
    auto api = std::make_shared<TPgApi>();
    TDbLibrary &l = api->Library;
    l.Load(file);
    l.Bind(api->connectdbParams, "PQconnectdbParams");
    l.Bind(api->conndefaults, "PQconndefaults");
    l.Bind(api->conninfoFree, "PQconninfoFree");
    l.Bind(api->status, "PQstatus");
    l.Bind(api->errorMessage, "PQerrorMessage");
    l.Bind(api->finish, "PQfinish");
    l.Bind(api->exec, "PQexec");
    l.Bind(api->execParams, "PQexecParams");
    l.Bind(api->sendQuery, "PQsendQuery");
    l.Bind(api->sendQueryParams, "PQsendQueryParams");
    l.Bind(api->setSingleRowMode, "PQsetSingleRowMode");
    l.Bind(api->getResult, "PQgetResult");
    l.Bind(api->resultStatus, "PQresultStatus");
    l.Bind(api->resultErrorField, "PQresultErrorField");
    l.Bind(api->resultErrorMessage, "PQresultErrorMessage");
    l.Bind(api->clear, "PQclear");
    l.Bind(api->ntuples, "PQntuples");
    l.Bind(api->nfields, "PQnfields");
    l.Bind(api->fname, "PQfname");
    l.Bind(api->ftype, "PQftype");
    l.Bind(api->fmod, "PQfmod");
    l.Bind(api->ftable, "PQftable");
    l.Bind(api->ftablecol, "PQftablecol");
    l.Bind(api->getvalue, "PQgetvalue");
    l.Bind(api->getlength, "PQgetlength");
    l.Bind(api->getisnull, "PQgetisnull");
    l.Bind(api->cmdTuples, "PQcmdTuples");
    l.Bind(api->getCancel, "PQgetCancel");
    l.Bind(api->freeCancel, "PQfreeCancel");
    l.Bind(api->cancel, "PQcancel");
    l.Bind(api->libVersion, "PQlibVersion");
    l.Bind(api->parameterStatus, "PQparameterStatus");
    l.Bind(api->transactionStatus, "PQtransactionStatus");
    l.Bind(api->setNoticeProcessor, "PQsetNoticeProcessor");
    loaded.insert(file, api);
    return api;
}
