#pragma once

// Real statements for the SQL formatter: the SQL scripts that Debian's postgresql and
// mariadb-server packages install, split into statements by the script parser, with the query
// of every CREATE VIEW also on its own. Shared by the corpus test and the formatter benchmark.
#include "editoraids/formatter/SqlFormatDialect.h"
#include "editoraids/formatter/SqlFormatTokens.h"
#include "foundation/sqllex/SqlLexError.h"
#include "querytab/parser/ScriptParser.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace FormatterCorpus {

struct TScript
{
    QString Path;
    QString Protocol; // the login whose rules the script is written for
};

struct TStatement
{
    QString Protocol;
    QString Sql;
    QString Path; // the script it comes from
};

// The output of a dpkg-query call, empty when it cannot run.
inline QString DpkgQuery(const QStringList &Arguments)
{
    QProcess Query;
    Query.start(QStringLiteral("dpkg-query"), Arguments);
    if (!Query.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(Query.readAllStandardOutput());
}

// The .sql files of the installed server packages (the version-named PostgreSQL package and
// the MariaDB server packages behind the two metapackages), in dpkg's order.
inline std::vector<TScript> InstalledScripts()
{
    std::vector<TScript> Scripts;
    const QString Installed =
        DpkgQuery({QStringLiteral("-W"), QStringLiteral("-f=${Package} ${db:Status-Status}\\n"),
                   QStringLiteral("postgresql-[0-9]*"), QStringLiteral("mariadb-server*")});
    for (const QString &Line : Installed.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList Words = Line.split(u' ');
        if (Words.size() != 2 || Words[1] != u"installed")
            continue;
        const QString Protocol = Words[0].startsWith(u"postgresql") ? QStringLiteral("postgresql")
                                                                    : QStringLiteral("mysql");
        const QString Files = DpkgQuery({QStringLiteral("-L"), Words[0]});
        for (const QString &Path : Files.split(u'\n', Qt::SkipEmptyParts))
            if (Path.endsWith(u".sql") && QFile::exists(Path))
                Scripts.push_back({Path, Protocol});
    }
    return Scripts;
}

// The file as the editor holds it: UTF-8 read, every line break CR LF.
inline QString EditorText(const QString &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return QString();
    QString Text = QString::fromUtf8(File.readAll());
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text.replace(u'\r', u'\n');
    Text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return Text;
}

// The query of a CREATE [...] VIEW name [(columns)] [WITH (...)] AS query [WITH CHECK OPTION]
// statement; empty for any other statement.
inline QString ViewQuery(const QString &Sql, const TSqlFormatDialect &Dialect)
{
    // Everything but blanks and comments: quoted names and definers are part of the head.
    std::vector<TSqlFormatToken> Solid;
    for (const TSqlFormatToken &T : SqlFormatTokens(Sql, Dialect))
        if (T.Kind != TSqlFormatTokenKind::Blank && T.Kind != TSqlFormatTokenKind::LineComment &&
            T.Kind != TSqlFormatTokenKind::BlockComment)
            Solid.push_back(T);
    const auto Text = [&](size_t I) {
        return QStringView(Sql).sliced(Solid[I].Begin, Solid[I].Length());
    };
    const auto Is = [&](size_t I, const char16_t *Word) {
        return I < Solid.size() && Solid[I].Kind == TSqlFormatTokenKind::Word &&
               Text(I).compare(QStringView(Word), Qt::CaseInsensitive) == 0;
    };
    if (!Is(0, u"CREATE"))
        return QString();
    size_t I = 1;
    while (I < Solid.size() && !Is(I, u"VIEW")) {
        if (Is(I, u"AS") || Is(I, u"TABLE") || Text(I) == u"(")
            return QString();
        ++I;
    }
    // The name, the column list and the options up to AS; groups are stepped over whole.
    int Depth = 0;
    for (++I; I < Solid.size(); ++I) {
        if (Text(I) == u"(")
            ++Depth;
        else if (Text(I) == u")")
            --Depth;
        else if (Depth == 0 && Is(I, u"AS"))
            break;
    }
    if (I + 1 >= Solid.size())
        return QString();
    const size_t First = I + 1;
    qsizetype End = Sql.size();
    // A trailing WITH [CASCADED | LOCAL] CHECK OPTION belongs to the view, not the query.
    const size_t N = Solid.size();
    if (N >= First + 3 && Is(N - 1, u"OPTION") && Is(N - 2, u"CHECK")) {
        size_t With = N - 3;
        if (Is(With, u"CASCADED") || Is(With, u"LOCAL"))
            --With;
        if (With > First && Is(With, u"WITH"))
            End = Solid[With].Begin;
    }
    return Sql.mid(Solid[First].Begin, End - Solid[First].Begin).trimmed();
}

// Every statement of the scripts (each distinct text once, in order of first appearance),
// split as the query tab splits a script for the login's rules, then the view queries.
inline std::vector<TStatement> Statements(const std::vector<TScript> &Scripts)
{
    std::vector<TStatement> Out;
    QSet<QString> Seen;
    const auto Add = [&](const TScript &Script, const QString &Sql) {
        if (!Sql.trimmed().isEmpty() && !Seen.contains(Sql)) {
            Seen.insert(Sql);
            Out.push_back({Script.Protocol, Sql, Script.Path});
        }
    };
    for (const TScript &Script : Scripts) {
        TScriptParser Parser;
        Parser.SetLiteralRules(TSqlLiteralRules::ForProtocol(Script.Protocol));
        try {
            Parser.SetScriptText(EditorText(Script.Path));
        } catch (const ESqlLexError &) {
            // An unterminated piece ends the parse; the statements before it stay.
        }
        const TSqlFormatDialect Dialect = TSqlFormatDialect::ForProtocol(Script.Protocol);
        for (int I = 0; I < Parser.StatementCount(); ++I) {
            const QString Sql = Parser.GetStatementText(I);
            Add(Script, Sql);
            const QString Query = ViewQuery(Sql, Dialect);
            if (!Query.isEmpty())
                Add(Script, Query);
        }
    }
    return Out;
}

} // namespace FormatterCorpus
