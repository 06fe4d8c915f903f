/*
 * Loads the keyword lists from the program's Qt resources on first use and answers later requests
 * from memory. The dialect and kind names build the resource paths, while the enum ordinals build
 * the keys of the cache, so both enums and their name tables must stay in step.
 */
#include "SqlKeywordLists.h"

#include <QFile>
#include <QHash>

static void initKeywordResources()
{
    // Registers the resource explicitly, which Qt needs when the resource is linked in from a
    // static library. The macro must not be used inside a namespace, hence this global function.
    Q_INIT_RESOURCE(SqlKeywords);
}

QString SqlDialectName(TSQLDialect dialect)
{
    // Indexed by the enum's ordinal without a range check, so the order must match TSQLDialect.
    static const char *const names[SqlDialectCount] = {
        "sqlStandard", "sqlInterbase6", "sqlMSSQL7",  "sqlMySQL",    "sqlOracle",
        "sqlSybase",   "sqlIngres",     "sqlMSSQL2K", "sqlPostgres", "sqlNexus"};
    return QString::fromLatin1(names[dialect]);
}

QString SqlTokenKindName(TtkTokenKind kind)
{
    static const char *const names[SqlTokenKindCount] = {"tkComment",
                                                         "tkDatatype",
                                                         "tkDefaultPackage",
                                                         "tkException",
                                                         "tkFunction",
                                                         "tkIdentifier",
                                                         "tkKey",
                                                         "tkNull",
                                                         "tkNumber",
                                                         "tkSpace",
                                                         "tkPLSQL",
                                                         "tkSQLPlus",
                                                         "tkString",
                                                         "tkSymbol",
                                                         "tkTableName",
                                                         "tkUnknown",
                                                         "tkVariable",
                                                         "tkConditionalComment",
                                                         "tkDelimitedIdentifier",
                                                         "tkQString"};
    return QString::fromLatin1(names[kind]);
}

QString GetSqlKeywordList(TSQLDialect dialect, TtkTokenKind kind)
{
    // Read once per process; every list is small and constant.
    static const QHash<int, QString> lists = [] {
        initKeywordResources();
        QHash<int, QString> result;
        for (int d = 0; d < SqlDialectCount; ++d) {
            for (int k = 0; k < SqlTokenKindCount; ++k) {
                QFile file(
                    QStringLiteral(":/sqlkeywords/%1_%2.txt")
                        .arg(SqlDialectName(TSQLDialect(d)), SqlTokenKindName(TtkTokenKind(k))));
                // A combination without a file gets no entry, and the final lookup then returns an
                // empty string.
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                QString text = QString::fromUtf8(file.readAll());
                // The files hold one line; tolerate a line end added by an editor.
                while (text.endsWith(u'\n') || text.endsWith(u'\r'))
                    text.chop(1);
                // The kind is always below SqlTokenKindCount, so keys cannot collide: sqlOracle
                // (4) with tkKey (6) gives 4 * 20 + 6 = 86, read from sqlOracle_tkKey.txt.
                result.insert(d * SqlTokenKindCount + k, text);
            }
        }
        return result;
    }();
    return lists.value(int(dialect) * SqlTokenKindCount + int(kind));
}
