#include "DbQuery.h"

#include "DbCharset.h"
#include "DbConnection.h"
#include "DbEditBatch.h"
#include "DbEditValue.h"
#include "DbError.h"
#include "DbSession.h"
#include "DbStatementNames.h"
#include "DbTimeText.h"
#include "platform/sync/OffThreadCall.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <utility>

namespace {
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Skips a dollar-quoted text ($tag$ ... $tag$) starting at i; returns the index after it, or
// i when no dollar quote starts there.
qsizetype SkipDollarQuote(const QString &s, qsizetype i)
{
    qsizetype j = i + 1;
    while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')) &&
           !s[i + 1].isDigit())
        ++j;
    if (j >= s.size() || s[j] != QLatin1Char('$'))
        return i;
    const QString tag = s.mid(i, j - i + 1);
    const qsizetype end = s.indexOf(tag, j + 1);
    return end < 0 ? s.size() : end + tag.size();
}

// Just past the block comment opening at i (the text's end when it is not closed).
qsizetype BlockCommentEnd(const QString &s, qsizetype i, bool nested)
{
    int depth = 1;
    for (qsizetype j = i + 2; j + 1 < s.size();) {
        if (s[j] == QLatin1Char('*') && s[j + 1] == QLatin1Char('/')) {
            j += 2;
            if (--depth == 0)
                return j;
        } else if (nested && s[j] == QLatin1Char('/') && s[j + 1] == QLatin1Char('*')) {
            ++depth;
            j += 2;
        } else {
            ++j;
        }
    }
    return s.size();
}

// A line comment opens at i ("-- ", "#" where the rules have them).
bool LineCommentAt(const QString &s, qsizetype i, const TSqlLiteralRules &rules)
{
    const qsizetype n = s.size();
    if (s[i] == QLatin1Char('#'))
        return rules.HashComments;
    return s[i] == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-') &&
           (!rules.DashCommentNeedsBlank || i + 2 == n || s[i + 2].unicode() <= 0x20 ||
            s[i + 2].unicode() == 0x7f);
}

// A block comment the server does not run opens at i.
bool PlainBlockCommentAt(const QString &s, qsizetype i, const TSqlLiteralRules &rules)
{
    const qsizetype n = s.size();
    return s[i] == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*') &&
           !(rules.VersionedComments && i + 2 < n &&
             (s[i + 2] == QLatin1Char('!') ||
              (s[i + 2] == QLatin1Char('M') && i + 3 < n && s[i + 3] == QLatin1Char('!'))));
}

// A MariaDB label's colon at i: "name :" before the statement it labels (l1:LOOP, l1 :LOOP,
// `l1` : BEGIN, l1 /* c */ :LOOP). AfterName: a name, quoted or not, comes before it past
// blanks and comments; the word after it may also follow blanks and comments.
bool LabelColonAt(const QString &s, qsizetype i, bool afterName, const TSqlLiteralRules &rules)
{
    if (!afterName)
        return false;
    if (i > 0 && IsNameChar(s[i - 1]))
        return true; // l1:LOOP
    qsizetype w = i + 1;
    while (w < s.size()) {
        if (s[w].isSpace()) {
            ++w;
        } else if (PlainBlockCommentAt(s, w, rules)) {
            w = BlockCommentEnd(s, w, rules.NestedComments);
        } else if (LineCommentAt(s, w, rules)) {
            const qsizetype e = s.indexOf(QLatin1Char('\n'), w);
            w = e < 0 ? s.size() : e;
        } else {
            break;
        }
    }
    qsizetype e = w;
    while (e < s.size() && IsNameChar(s[e]))
        ++e;
    static const QLatin1String labelled[] = {QLatin1String("BEGIN"), QLatin1String("LOOP"),
                                             QLatin1String("WHILE"), QLatin1String("REPEAT"),
                                             QLatin1String("FOR")};
    const QStringView word = QStringView(s).mid(w, e - w);
    return std::any_of(std::begin(labelled), std::end(labelled), [word](QLatin1String k) {
        return word.compare(k, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

TDbQuery::TDbQuery(TDbConnection *connection) : m_connection(connection) {}

TDbQuery::~TDbQuery() = default;

QString TDbQuery::ParseParams(const QString &sql, QStringList *names,
                              const std::function<QString(int)> &placeholder,
                              const TSqlLiteralRules &rules)
{
    // The text is copied only where a parameter is replaced: a statement of megabytes without
    // one goes on as the same string, never as a second copy.
    QString out;
    qsizetype copied = 0; // sql up to here is in out
    const qsizetype n = sql.size();
    qsizetype i = 0;
    int count = 0;
    // The text from i up to j (exclusive) stays as it is.
    const auto keep = [&](qsizetype j) { i = j; };
    // Just past the quoted text at i closed by close, with doubled closing marks inside.
    const auto quotedEnd = [&](QChar close, bool backslash) {
        qsizetype j = i + 1;
        while (j < n) {
            if (backslash && sql[j] == QLatin1Char('\\')) {
                j += 2;
                continue;
            }
            if (sql[j] == close) {
                if (j + 1 < n && sql[j + 1] == close) {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        return std::min(j + 1, n);
    };
    // The brackets and parentheses open at i: a ":" directly inside subscript brackets
    // separates the bounds of an array slice (a[:k], a[1:k]) and names no parameter. An
    // ARRAY[...] constructor's brackets hold values, parameters among them ('(' stands for it).
    QList<QChar> open;
    const auto subscriptOpens = [&] {
        qsizetype p = i;
        while (p > 0 && sql[p - 1].isSpace())
            --p;
        if (p == 0)
            return false;
        const QChar before = sql[p - 1];
        if (before == QLatin1Char(')') || before == QLatin1Char(']') ||
            before == QLatin1Char('"'))
            return true;
        if (!IsNameChar(before))
            return false;
        qsizetype w = p;
        while (w > 0 && IsNameChar(sql[w - 1]))
            --w;
        return QStringView(sql).mid(w, p - w).compare(QLatin1String("ARRAY"),
                                                      Qt::CaseInsensitive) != 0;
    };
    // The last thing before i, past blanks and comments, is a name (quoted or not): a colon
    // there may be a label's.
    bool afterName = false;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            // E'...' has backslash escapes, and so has every string literal where the server
            // says so.
            const bool escape =
                rules.EscapeStrings && i > 0 &&
                (sql[i - 1] == QLatin1Char('E') || sql[i - 1] == QLatin1Char('e')) &&
                (i < 2 || !IsNameChar(sql[i - 2]));
            keep(quotedEnd(c, rules.BackslashEscapes || escape));
            afterName = false;
        } else if (c == QLatin1Char('"')) {
            keep(quotedEnd(c, rules.BackslashEscapes && rules.DoubleQuotedStrings));
            afterName = !rules.DoubleQuotedStrings;
        } else if ((c == QLatin1Char('`') && rules.BacktickNames) ||
                   (c == QLatin1Char('[') && rules.BracketNames)) {
            keep(quotedEnd(c == QLatin1Char('[') ? QLatin1Char(']') : c, false));
            afterName = true;
        } else if (LineCommentAt(sql, i, rules)) {
            const qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            keep(j < 0 ? n : j);
        } else if (PlainBlockCommentAt(sql, i, rules)) {
            // As the statements were cut: a comment the server runs is code, and where block
            // comments nest each "/*" needs its own "*/".
            keep(BlockCommentEnd(sql, i, rules.NestedComments));
        } else if (c == QLatin1Char('$') && rules.DollarQuotes &&
                   (i == 0 || !IsNameChar(sql[i - 1]))) {
            const qsizetype j = SkipDollarQuote(sql, i);
            afterName = false;
            keep(j == i ? i + 1 : j);
        } else if (c == QLatin1Char(':')) {
            const bool labelled = afterName;
            afterName = false;
            if (i + 1 < n && (sql[i + 1] == QLatin1Char(':') || sql[i + 1] == QLatin1Char('='))) {
                i += 2; // cast "::" or assignment ":="
                continue;
            }
            // A slice's colon, or a label's (l1:LOOP), names no parameter.
            if ((!open.isEmpty() && open.last() == QLatin1Char('[')) ||
                (rules.LabelColons && LabelColonAt(sql, i, labelled, rules))) {
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            QString name;
            if (j < n && sql[j] == QLatin1Char('"')) {
                const qsizetype end = sql.indexOf(QLatin1Char('"'), j + 1);
                if (end > j + 1) {
                    name = sql.mid(j + 1, end - j - 1);
                    j = end + 1;
                }
            } else {
                while (j < n && IsNameChar(sql[j]) && sql[j] != QLatin1Char('$'))
                    ++j;
                name = sql.mid(i + 1, j - i - 1);
            }
            if (name.isEmpty()) {
                ++i;
                continue;
            }
            if (names)
                names->append(name);
            if (out.isNull())
                out.reserve(n);
            out += QStringView(sql).mid(copied, i - copied);
            out += placeholder(count++);
            i = copied = j;
        } else {
            afterName = IsNameChar(c) || (c.isSpace() && afterName);
            if (c == QLatin1Char('('))
                open.append(c);
            else if (c == QLatin1Char('['))
                open.append(subscriptOpens() ? c : QLatin1Char('('));
            else if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && !open.isEmpty())
                open.removeLast();
            ++i;
        }
    }
    if (count == 0)
        return sql;
    out += QStringView(sql).mid(copied);
    return out;
}

void TDbQuery::SetSQL(const QString &sql)
{
    if (Active())
        Close();
    m_sql = sql;
    m_keyResolved = false;
    RebuildParams();
}

void TDbQuery::SetConnection(TDbConnection *connection)
{
    const TSqlLiteralRules before = LiteralRules();
    m_connection = connection;
    if (!(LiteralRules() == before))
        RebuildParams();
}

TSqlLiteralRules TDbQuery::LiteralRules() const
{
    return m_connection ? m_connection->LiteralRules() : TSqlLiteralRules::Default();
}

QString TDbQuery::ParseOwnParams(QStringList *names,
                                 const std::function<QString(int)> &placeholder) const
{
    if (m_paramTextEnd < 0 || m_paramTextEnd >= m_sql.size())
        return ParseParams(m_sql, names, placeholder, LiteralRules());
    QString text = ParseParams(m_sql.left(m_paramTextEnd), names, placeholder, LiteralRules());
    text += QStringView(m_sql).mid(m_paramTextEnd);
    return text;
}

void TDbQuery::RebuildParams()
{
    if (!m_paramCheck)
        return;
    QStringList names;
    ParseOwnParams(&names, [](int) { return QStringLiteral("?"); });
    TDbParams old = std::move(m_params);
    m_params.Clear();
    QSet<QString> seen;
    for (const QString &name : names) {
        if (seen.contains(name.toLower()))
            continue;
        seen.insert(name.toLower());
        if (TDbParam *p = old.FindParam(name))
            m_params.Add(name, p->ParamType()) = *p;
        else
            m_params.Add(name);
    }
}

namespace {

// Whether a set of either server's names may hold characters whose later bytes look like ASCII.
bool MayEndInAscii(const QByteArray &Name)
{
    return TDbCharset::FromMysql(Name).HasAsciiTrailBytes() ||
           TDbCharset::FromPostgres(Name).HasAsciiTrailBytes();
}

// Whether text cut for set A meets its ends (quotes, backslashes, delimiters) where set B
// meets them: the same set, or two in which every ASCII byte stands for itself.
bool ReadAlike(const QByteArray &A, const QByteArray &B)
{
    if (A.compare(B, Qt::CaseInsensitive) == 0)
        return true;
    return !A.isEmpty() && !MayEndInAscii(A) && !MayEndInAscii(B);
}

} // namespace

std::unique_ptr<IDbCursor> TDbQuery::Run(bool wantRows)
{
    if (!m_connection)
        throw EDbUsageError(QStringLiteral("The query has no connection."));
    if (m_session != 0 && m_connection->Generation() != m_session)
        throw EDbConnectionLost(QStringLiteral("The connection to the database was lost before "
                                               "it ran."),
                                QStringLiteral("08003"));
    IDbSession &session = m_connection->Session();
    m_charsetChanged = false;
    if (m_checkedCharset == kUncheckedCharset) {
        const QByteArray now = session.ClientCharsetName();
        if (MayEndInAscii(now)) {
            m_charsetChanged = true;
            throw EDbError(QStringLiteral("Not run: the session was made again and reads the "
                                          "text in the character set %1, which it could not "
                                          "be checked for.")
                               .arg(QString::fromLatin1(now)));
        }
    } else if (!m_checkedCharset.isEmpty()) {
        const QByteArray now = session.ClientCharsetName();
        if (!ReadAlike(now, m_checkedCharset)) {
            m_charsetChanged = true;
            throw EDbError(QStringLiteral("Not run: the session was made again and reads the "
                                          "text in the character set %1, not in %2 as it was "
                                          "checked for.")
                               .arg(now.isEmpty() ? QStringLiteral("(unknown)")
                                                  : QString::fromLatin1(now),
                                    QString::fromLatin1(m_checkedCharset)));
        }
    }
    QStringList names;
    QString text = m_sql;
    if (m_paramCheck)
        text = ParseOwnParams(&names, [&](int i) { return session.Placeholder(i); });
    QVector<TDbBoundValue> values;
    for (const QString &name : names) {
        TDbParam &p = m_params.ParamByName(name);
        TDbBoundValue v;
        v.Name = p.Name();
        v.Direction = p.ParamType() == ptUnknown ? ptInput : p.ParamType();
        v.DataType = p.DataType();
        if (p.IsAssigned() && !p.IsNull())
            v.Value = p.DataType() == ftUnknown
                          ? p.Value()
                          : TDbField::ParamValue(p.DataType(), p.Value(), &v.DataType);
        values.append(v);
    }
    m_generation = m_connection->Generation();
    // A stop request for an earlier statement still on its way must not stop this one.
    m_connection->WaitForAbortDelivery();
    m_connection->ThrowIfStopRequested();
    session.SetCopyInData(m_copyData);
    session.SetSourceCharset(m_sourceCharset);
    const TDbConnection::TCommitOnItsWay awaiting(session.MayCommit(text));
    try {
        std::unique_ptr<IDbCursor> cursor = session.Execute(text, values, wantRows ? m_fetchRow : 0);
        m_connection->NoteClientCharset();
        return cursor;
    } catch (...) {
        m_connection->NoteClientCharset();
        throw;
    }
}

void TDbQuery::Open()
{
    if (!m_connection)
        throw EDbUsageError(QStringLiteral("The query has no connection."));
    Close();
    m_fetchStopped = false;
    m_rowsDropped = 0;
    m_rowsAffected = 0;
    m_headerRows = 0;
    QMutexLocker lock(&m_connection->Mutex());
    std::exception_ptr failure;
    const TDbConnection::TFollowsTransaction follow(*m_connection);
    m_connection->Guard([&] {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<IDbCursor> cursor = Run(true);
        m_executeMs = timer.restart();
        if (cursor->Columns().isEmpty()) {
            m_rowsAffected = cursor->RowsAffected();
            cursor->Close();
            throw EDbUsageError(QStringLiteral("The statement returned no result set to open."));
        }
        failure = StoreRows(*cursor, m_rowHook, timer);
        // A set the statement chose may be told only with its last row.
        m_connection->NoteClientCharset();
    });
    ResetPosition();
    if (failure)
        std::rethrow_exception(failure);
}

std::exception_ptr TDbQuery::StoreRows(IDbCursor &cursor, const TRowHook &hook,
                                       QElapsedTimer &timer)
{
    InitColumns(cursor.Columns(), cursor.TellsValueClasses());
    SetFormatSettings(m_connection->FormatSettings());
    const int chunk = m_fetchRow > 0 ? m_fetchRow : 256;
    std::exception_ptr failure;
    try {
        for (;;) {
            const int before = m_store->RowCount();
            const int got = cursor.Fetch(*m_store, chunk);
            if (got <= 0)
                break;
            if (hook) {
                for (int r = before + 1; r <= before + got; ++r) {
                    if (!hook(r)) {
                        while (m_store->RowCount() > r)
                            m_store->DeleteRow(m_store->RowCount() - 1);
                        m_fetchStopped = true;
                        break;
                    }
                }
                if (m_fetchStopped)
                    break;
            }
        }
    } catch (const EDbError &e) {
        // A stop after rows arrived, asked for by the caller: a stopped walk that keeps those
        // rows, as the drivers whose cursor does not raise it report one. The stop may reach
        // the server (and end the statement) before the hook is next asked.
        const bool stopped = m_connection->IsStopAnswer(e) && hook &&
                             m_store->RowCount() > 0 && !hook(m_store->RowCount());
        // Lines the server's own client prints as they come (COPY ... TO STDOUT) stand
        // before the failure that ended them.
        const bool stand = cursor.RowsStandBeforeError() && m_store->RowCount() > 0;
        if (!stopped && !stand) {
            cursor.Close();
            Close();
            throw;
        }
        if (stand)
            failure = std::current_exception();
        else
            m_fetchStopped = true;
    } catch (...) {
        cursor.Close();
        Close();
        throw;
    }
    // After Close: a backend may learn more of its columns once the rest is dropped.
    cursor.Close();
    FollowColumnTypes(cursor.Columns());
    m_rowsDropped = cursor.RowsDiscarded();
    m_rowsAffected = m_store->RowCount();
    m_headerRows = cursor.HeaderRows();
    m_fetchMs = timer.elapsed();
    return failure;
}

bool TDbQuery::ExecSQL(bool keepRows)
{
    if (!m_connection)
        throw EDbUsageError(QStringLiteral("The query has no connection."));
    Close();
    m_fetchStopped = false;
    m_rowsDropped = 0;
    m_headerRows = 0;
    bool kept = false;
    std::exception_ptr failure;
    QMutexLocker lock(&m_connection->Mutex());
    const TDbConnection::TFollowsTransaction follow(*m_connection);
    m_connection->Guard([&] {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<IDbCursor> cursor = Run(false);
        if (keepRows && !cursor->Columns().isEmpty()) {
            // The rows the server answered with, read to the end as a command's are.
            m_executeMs = timer.restart();
            failure = StoreRows(*cursor, {}, timer);
            // As in Open: a set the statement chose may be told only with its last row.
            m_connection->NoteClientCharset();
            kept = true;
            return;
        }
        // Rows a command returns are read to the end and dropped: stopping it early could undo
        // what it did.
        qint64 rows = 0;
        if (!cursor->Columns().isEmpty()) {
            QVector<TDbStorage> storage;
            for (const TDbColumnDesc &d : cursor->Columns())
                storage.append(StorageForFieldType(d.DataType));
            TDbRowStore sink(storage);
            for (int got; (got = cursor->Fetch(sink, 1024)) > 0; sink.Clear())
                rows += got;
        }
        m_rowsAffected = cursor->RowsAffected() >= 0 ? cursor->RowsAffected() : rows;
        cursor->Close();
        m_connection->NoteClientCharset();
        m_executeMs = timer.elapsed();
        m_fetchMs = 0;
    });
    if (kept)
        ResetPosition();
    if (failure)
        std::rethrow_exception(failure);
    return kept;
}

void TDbQuery::Close()
{
    m_editBatch.reset(); // keeps what the batch did
    TDbDataSet::Close();
    m_keyResolved = false;
}

bool TDbQuery::IsResultSetClosed() const
{
    if (!Active() || m_keepData)
        return false;
    return !m_connection || m_connection->Generation() != m_generation;
}

// ---- record edits ----------------------------------------------------------------------

QString TDbQuery::QuoteName(const QString &name) const
{
    QString q = QStringLiteral("\"");
    if (m_connection && m_connection->Connected())
        q = m_connection->DatabaseInfo().IdentifierQuoteString.trimmed();
    if (q.isEmpty())
        return name;
    const QChar open = q.front(), close = q.back();
    QString inner = name;
    inner.replace(close, QString(close) + close);
    return open + inner + close;
}

QString TDbQuery::EditedTable() const
{
    if (m_baseTable.isEmpty() || m_keyFields.isEmpty())
        return QString();
    return m_baseSchema.isEmpty() ? m_baseTable : m_baseSchema + QLatin1Char('.') + m_baseTable;
}

QString TDbQuery::QualifiedTable() const
{
    QString t = QuoteName(m_baseTable);
    if (!m_baseSchema.isEmpty())
        t = QuoteName(m_baseSchema) + QLatin1Char('.') + t;
    return t;
}

namespace {
const char kNoKey[] = "The result cannot be modified: no unique key identifies its rows.";
}

void TDbQuery::ResolveKey()
{
    if (m_keyResolved)
        return;
    m_keyResolved = true;
    m_keyFields.clear();
    m_baseTable.clear();
    m_readOnlyReason = QString::fromLatin1(kNoKey);
    if (!Active() || !m_connection || !m_connection->Connected())
        return;
    if (m_connection->ReadOnly()) {
        m_readOnlyReason = QStringLiteral("The result cannot be modified: the login is read-only.");
        return;
    }
    QMutexLocker lock(&m_connection->Mutex());
    try {
        QVector<TDbColumnDesc> cols;
        for (const auto &f : m_fields)
            cols.append(f->Desc());
        IDbSession &session = m_connection->Guard([&]() -> IDbSession & {
            return m_connection->Session();
        });
        // The text as it was sent, for a backend that asks the server about it again.
        const QString sent =
            m_paramCheck ? ParseOwnParams(nullptr, [&](int i) { return session.Placeholder(i); })
                         : m_sql;
        const QString refused =
            m_connection->Guard([&] { return session.ResolveBaseColumns(sent, cols); });
        if (!refused.isEmpty()) {
            m_readOnlyReason = refused;
            return;
        }
        // Every written column must come from one occurrence of one table: a table joined
        // with itself would have its key from one row and the edited value from another.
        QString cat, schema, table;
        QSet<QString> seen;
        bool oneTable = true;
        for (const TDbColumnDesc &c : cols) {
            if (c.BaseTable.isEmpty() || c.BaseColumn.isEmpty())
                continue;
            if (table.isEmpty()) {
                cat = c.BaseCatalog;
                schema = c.BaseSchema;
                table = c.BaseTable;
            } else if (c.BaseTable != table || c.BaseSchema != schema) {
                oneTable = false;
            }
            if (seen.contains(c.BaseColumn))
                oneTable = false; // the same column twice: two occurrences of the table
            seen.insert(c.BaseColumn);
        }
        // A table read twice is found in the statement itself: PostgreSQL describes a column
        // by table and column number only, so the result's description cannot tell two
        // occurrences apart on every backend.
        if (oneTable && !table.isEmpty() && TDbStatementNames::TableMentions(m_sql, table) > 1)
            oneTable = false;
        // The raw text too: what our tokens take for a string or comment may be a second
        // reading of the table in the backend's dialect. Where the text does not show the
        // table once, it cannot be proven to be read once.
        if (oneTable && !table.isEmpty() && TDbStatementNames::TextMentions(m_sql, table) != 1) {
            m_readOnlyReason =
                QStringLiteral("The result cannot be modified: the statement's text does not "
                               "name its table \"%1\" exactly once (a name in a string or "
                               "comment counts too), so a second reading of it cannot be ruled "
                               "out.")
                    .arg(table);
            return;
        }
        // A WITH query read twice reads its tables twice, though they are named once; the
        // server traces both readings' columns to the same table.
        if (const QString with = TDbStatementNames::RepeatedWithQuery(m_sql);
            oneTable && !table.isEmpty() && !with.isEmpty()) {
            m_readOnlyReason =
                QStringLiteral("The result cannot be modified: it reads the WITH query \"%1\" "
                               "more than once, so its columns may come from different rows.")
                    .arg(with);
            return;
        }
        if (!oneTable) {
            m_readOnlyReason = QStringLiteral(
                "The result cannot be modified: its columns come from more than one table.");
            return; // a join: not written back
        }
        if (table.isEmpty())
            return;
        // Fields from the table keep their base column name; others are read-only.
        for (int i = 0; i < cols.size(); ++i) {
            TDbColumnDesc &d = const_cast<TDbColumnDesc &>(m_fields[size_t(i)]->Desc());
            d.BaseCatalog = cols[i].BaseCatalog;
            d.BaseSchema = cols[i].BaseSchema;
            d.BaseTable = cols[i].BaseTable;
            d.BaseColumn = cols[i].BaseColumn;
            if (cols[i].BaseColumn.isEmpty())
                m_fields[size_t(i)]->SetReadOnly(true);
        }
        auto fieldOf = [&](const QString &column) {
            for (int i = 0; i < cols.size(); ++i)
                if (cols[i].BaseColumn == column)
                    return i;
            return -1;
        };
        std::optional<TDbTableKeys> keys =
            m_connection->Guard([&] { return session.TableKeys(cat, schema, table); });
        const bool fromMetadata = !keys;
        if (fromMetadata)
            keys = TableKeysFromMetadata(cat, schema, table, false);
        QVector<int> key;
        QStringList collations = keys->PrimaryKeyCollations;
        for (const QString &column : keys->PrimaryKey)
            key.append(fieldOf(column));
        if (key.isEmpty() || key.contains(-1)) {
            // No usable primary key: a unique index whose columns are all in the result and
            // all NOT NULL. (A unique index lets many rows hold NULL, so a NULL in its columns
            // identifies no single row.)
            key.clear();
            if (fromMetadata)
                keys = TableKeysFromMetadata(cat, schema, table, true);
            QString nullableIndex, nullableColumn;
            for (const TDbTableKeys::TUnique &ix : keys->UniqueIndexes) {
                QVector<int> candidate;
                bool ok = !ix.Columns.isEmpty();
                for (const QString &column : ix.Columns) {
                    const int f = column.isEmpty() ? -1 : fieldOf(column);
                    if (f < 0)
                        ok = false;
                    if (f >= 0 && !keys->NotNull.contains(column)) {
                        ok = false;
                        if (nullableIndex.isEmpty()) {
                            nullableIndex = ix.Name;
                            nullableColumn = column;
                        }
                    }
                    candidate.append(f);
                }
                if (ok) {
                    key = candidate;
                    collations = ix.Collations;
                    break;
                }
            }
            if (key.isEmpty() && !nullableIndex.isEmpty())
                m_readOnlyReason =
                    QStringLiteral("The result cannot be modified: its table has no primary key, "
                                   "and its unique index \"%1\" allows NULL in column \"%2\", "
                                   "so a row cannot be told apart from others.")
                        .arg(nullableIndex, nullableColumn);
        }
        if (key.isEmpty())
            return;
        // A generated key moves when an edit changes what it is computed from, and where the
        // server does not give the written row back the grid row would keep the old key,
        // which may by then name another row.
        for (int f : key)
            if (!UpdateReturnsRow() && keys->Generated.contains(cols[f].BaseColumn)) {
                m_readOnlyReason =
                    QStringLiteral("The result cannot be modified: its key column \"%1\" is "
                                   "generated from other columns, and the driver does not give "
                                   "back the key an edit leaves.")
                        .arg(cols[f].BaseColumn);
                return;
            }
        // A write is proven by reading it back and undone where it does not stand; where the
        // engine cannot undo it, a table whose triggers may change rows is not written.
        if (const QString trigger =
                m_connection->Guard([&] { return session.TriggerWithoutUndo(cat, schema, table); });
            !trigger.isEmpty()) {
            m_readOnlyReason =
                QStringLiteral("The result cannot be modified: %1 may change the rows an edit "
                               "writes, and the table's engine cannot undo a change.")
                    .arg(trigger);
            return;
        }
        for (int f : key)
            if (m_fields[size_t(f)]->Desc().InexactKey) {
                m_readOnlyReason =
                    QStringLiteral("The result cannot be modified: the driver does not give the "
                                   "exact values of its key column \"%1\".")
                        .arg(m_fields[size_t(f)]->Desc().BaseColumn);
                return;
            }
        m_baseCatalog = cat;
        m_baseSchema = schema;
        m_baseTable = table;
        m_keyFields = key;
        m_keyCollations = collations;
        while (m_keyCollations.size() < m_keyFields.size())
            m_keyCollations.append(QString());
        m_readOnlyReason.clear();
    } catch (const EDbError &e) {
        m_keyFields.clear();
        m_readOnlyReason = QStringLiteral("The result cannot be modified: %1").arg(e.Message());
    }
}

TDbTableKeys TDbQuery::TableKeysFromMetadata(const QString &catalog, const QString &schema,
                                              const QString &table, bool unique) const
{
    TDbMetadataArgs a;
    a.Catalog = catalog;
    a.Schema = schema;
    a.Table = table;
    TDbTableKeys keys;
    std::unique_ptr<TDbDataSet> pk = m_connection->Metadata(TDbMetadataKind::PrimaryKeys, a);
    for (pk->First(); !pk->Eof(); pk->Next())
        keys.PrimaryKey.append(pk->FieldByName(QStringLiteral("COLUMN_NAME"))->AsString());
    if (!unique)
        return keys;
    std::unique_ptr<TDbDataSet> tc = m_connection->Metadata(TDbMetadataKind::Columns, a);
    for (tc->First(); !tc->Eof(); tc->Next())
        if (tc->FieldByName(QStringLiteral("IS_NULLABLE"))
                ->AsString()
                .compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0)
            keys.NotNull.insert(tc->FieldByName(QStringLiteral("COLUMN_NAME"))->AsString());
    a.UniqueOnly = true;
    std::unique_ptr<TDbDataSet> ix = m_connection->Metadata(TDbMetadataKind::IndexInfo, a);
    for (ix->First(); !ix->Eof(); ix->Next()) {
        if (ix->FieldByName(QStringLiteral("NON_UNIQUE"))->AsBoolean())
            continue;
        const QString name = ix->FieldByName(QStringLiteral("INDEX_NAME"))->AsString();
        if (keys.UniqueIndexes.isEmpty() || keys.UniqueIndexes.last().Name != name)
            keys.UniqueIndexes.append({name, {}});
        keys.UniqueIndexes.last().Columns.append(
            ix->FieldByName(QStringLiteral("COLUMN_NAME"))->AsString());
    }
    return keys;
}

bool TDbQuery::CanModify() const
{
    const_cast<TDbQuery *>(this)->ResolveKey();
    return !m_keyFields.isEmpty();
}

QString TDbQuery::ReadOnlyReason() const
{
    const_cast<TDbQuery *>(this)->ResolveKey();
    return m_readOnlyReason.isEmpty() ? TDbDataSet::ReadOnlyReason() : m_readOnlyReason;
}

char TDbQuery::RowClass(int row, int field) const
{
    const int n = FieldCount();
    if (m_store->ColumnCount() <= n || m_store->IsNull(row, n))
        return 0;
    int len = 0;
    const char *classes = m_store->GetData(row, n, &len);
    return field < len ? classes[field] : 0;
}

QByteArray TDbQuery::KeyClasses(int row) const
{
    QByteArray classes;
    for (int f : m_keyFields)
        classes += RowClass(row, f);
    return classes;
}

void TDbQuery::PutTypedKey(const QVector<std::pair<int, QVariant>> &typed, QVector<QVariant> &key,
                           QByteArray &classes) const
{
    for (const auto &[field, value] : typed)
        if (const qsizetype k = m_keyFields.indexOf(field); k >= 0) {
            key[k] = value;
            classes[k] = m_writtenClasses[field];
        }
}

TDbEditStatement TDbQuery::KeyCondition(int row) const
{
    return KeyCondition(KeyValues(row), KeyClasses(row));
}

TDbEditStatement TDbQuery::ValueTerm(const TDbColumnDesc &column, const QVariant &value) const
{
    // A MariaDB FLOAT holds a single, which the value's shortest digits name but do not
    // equal: it is compared as the single the server stores for them.
    TDbEditStatement term;
    if (EditServer() == DbEditValue::TServer::Mysql &&
        column.TypeName.compare(QLatin1String("FLOAT"), Qt::CaseInsensitive) == 0)
        return term << QStringLiteral("CAST(") << TDbEditStatement().Param(value)
                    << QStringLiteral(" AS FLOAT)");
    return term.Param(value);
}

TDbEditStatement TDbQuery::KeyCondition(const QVector<QVariant> &key,
                                        const QByteArray &classes) const
{
    QVector<TDbEditStatement> where;
    for (int k = 0; k < m_keyFields.size(); ++k) {
        // Key columns are NOT NULL; a null here is a key the server chose and did not tell.
        if (key[k].isNull())
            throw EDbUsageError(QStringLiteral(
                "The record's key is not known (the server set it); run the query again to "
                "change this record."));
        const TDbColumnDesc &d = m_fields[size_t(m_keyFields[k])]->Desc();
        if (!d.StandInKeys.isEmpty()) {
            const QString text = key[k].typeId() == QMetaType::QDateTime
                                     ? DbTimeText::WallClockText(key[k].toDateTime(), false)
                                     : key[k].toString();
            if (d.StandInKeys.contains(text))
                throw EDbUsageError(
                    QStringLiteral("The record cannot be changed: its key \"%1\" is what the "
                                   "driver shows in place of a value it cannot give.")
                        .arg(text));
        }
        const QString column = QuoteName(d.BaseColumn);
        // Compared as the key's index compares, which is what makes it unique.
        const QString collation = m_keyCollations.value(k);
        const DbEditValue::TSqliteKey classed =
            SqliteKeyClass(k, k < classes.size() ? classes[k] : char(0), key[k]);
        TDbEditStatement term(
            column +
            (collation.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + QuoteName(collation)) +
            QStringLiteral(" = "));
        where << (term << ValueTerm(d, classed.TypeOf ? classed.Value : key[k]));
        if (classed.TypeOf)
            where << TDbEditStatement(
                QStringLiteral("typeof(%1) = '%2'").arg(column, QLatin1String(classed.TypeOf)));
    }
    return TDbEditStatement::Join(where, QStringLiteral(" AND "));
}

TDbEditStatement TDbQuery::TypedMatch(int field, const QVariant &value) const
{
    // The server judges whether the column holds what it makes of the typed value, null
    // included, by its own comparison, the value taken as the column's type takes it (a
    // DECIMAL(9,2) stores 1.005 as 1.01, a TIMESTAMP(0) drops the fraction).
    const TDbColumnDesc &d = m_fields[size_t(field)]->Desc();
    const QString column = QuoteName(d.BaseColumn);
    const auto cast = [&](const QString &type) {
        return TDbEditStatement(QStringLiteral("CAST(")).Param(value)
               << QStringLiteral(" AS %1)").arg(type);
    };
    const QString type = d.TypeName.toLower();
    switch (EditServer()) {
    case DbEditValue::TServer::Mysql: {
        TDbEditStatement match(column + QStringLiteral(" <=> "));
        if (type == QLatin1String("decimal") && d.Precision > 0 && d.Precision <= 65 &&
            d.Scale <= d.Precision)
            return match << cast(QStringLiteral("DECIMAL(%1,%2)").arg(d.Precision).arg(d.Scale));
        if (type == QLatin1String("datetime") || type == QLatin1String("timestamp") ||
            type == QLatin1String("time"))
            return match << cast(QStringLiteral("%1(%2)")
                                     .arg(type == QLatin1String("time") ? QLatin1String("TIME")
                                                                   : QLatin1String("DATETIME"))
                                     .arg(d.Scale));
        if (type == QLatin1String("date") || type == QLatin1String("double"))
            return match << cast(type.toUpper());
        // An integer column rounds a typed fraction (1.6 is stored 2); a BINARY(n) pads with
        // zero bytes.
        if (type == QLatin1String("tinyint") || type == QLatin1String("smallint") ||
            type == QLatin1String("mediumint") || type == QLatin1String("int") ||
            type == QLatin1String("bigint"))
            return match << cast(QStringLiteral("DECIMAL(65,0)"));
        if (type == QLatin1String("binary") && d.Size > 0)
            return match << cast(QStringLiteral("BINARY(%1)").arg(d.Size));
        return match << ValueTerm(d, value);
    }
    case DbEditValue::TServer::Sqlite:
        return TDbEditStatement(column + QStringLiteral(" IS ")) << ValueTerm(d, value);
    default:
        break;
    }
    TDbEditStatement match(column + QStringLiteral(" IS NOT DISTINCT FROM "));
    if (!m_connection->DatabaseInfo().ProductName.contains(QLatin1String("postgres"),
                                                           Qt::CaseInsensitive))
        return match.Param(value);
    // PostgreSQL types without an equality operator are compared as their text.
    static const QSet<QString> noEquality{
        QStringLiteral("json"), QStringLiteral("xml"),     QStringLiteral("point"),
        QStringLiteral("line"), QStringLiteral("lseg"),    QStringLiteral("box"),
        QStringLiteral("path"), QStringLiteral("polygon"), QStringLiteral("circle")};
    if (noEquality.contains(type))
        return TDbEditStatement(QStringLiteral("CAST(%1 AS text) IS NOT DISTINCT FROM CAST(")
                                    .arg(column))
               << cast(type) << QStringLiteral(" AS text)");
    if (type == QLatin1String("numeric") && d.Precision > 0)
        return match << cast(QStringLiteral("numeric(%1,%2)").arg(d.Precision).arg(d.Scale));
    if (type == QLatin1String("time") || type == QLatin1String("timetz") ||
        type == QLatin1String("timestamp") || type == QLatin1String("timestamptz"))
        return match << cast(QStringLiteral("%1(%2)").arg(type).arg(d.Scale));
    return match.Param(value);
}

DbEditValue::TSqliteKey TDbQuery::SqliteKeyClass(int k, char cls, const QVariant &value) const
{
    // SQLite keeps each value in the storage class it was written with where the column's
    // affinity leaves it (any class in a column without a type, a blob in any column), and a
    // value equals none of another class: 4 is no '4', X'41' no 'A'. Such a key is bound in
    // its row's class, and the class is compared too, so the twin of another class is never
    // reached.
    const int field = m_keyFields[k];
    if (!KeepsClass(field) && cls != 'b')
        return {};
    DbEditValue::TSqliteKey classed = DbEditValue::SqliteKeyInClass(cls, value);
    if (!classed.TypeOf)
        throw EDbUsageError(
            QStringLiteral(
                "The record cannot be changed: the storage class of its key \"%1\" is not known.")
                .arg(m_fields[size_t(field)]->Desc().BaseColumn));
    return classed;
}

bool TDbQuery::KeepsClass(int field) const
{
    // A column declared BLOB (read as bytes) keeps every class as written, as one without a
    // type does.
    return m_fields[size_t(field)]->Desc().AnyClass ||
           (EditServer() == DbEditValue::TServer::Sqlite &&
            m_store->ColumnStorage(field) == TDbStorage::Bytes);
}

QVector<QVariant> TDbQuery::KeyValues(int row) const
{
    QVector<QVariant> v;
    for (int f : m_keyFields)
        v.append(m_store->GetVariant(row, f));
    return v;
}

QString TDbQuery::BaseColumns() const
{
    QStringList all;
    for (const auto &f : m_fields)
        if (!f->Desc().BaseColumn.isEmpty())
            all.append(QuoteName(f->Desc().BaseColumn));
    return all.join(QStringLiteral(", "));
}

TDbEditStatement TDbQuery::SelectRows(const TDbEditStatement &where) const
{
    return TDbEditStatement(
               QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(BaseColumns(), QualifiedTable()))
           << where;
}

qint64 TDbQuery::RunWrite(const TDbEditStatement &statement, bool readOnly)
{
    QMutexLocker lock(&m_connection->Mutex());
    return m_connection->Guard([&] {
        IDbSession &s = m_connection->Session();
        const QString text = statement.Text([&](int i) { return s.Placeholder(i); });
        QVector<TDbBoundValue> bound;
        for (const QVariant &v : statement.Values()) {
            TDbBoundValue b;
            b.Value = v;
            bound.append(b);
        }
        std::unique_ptr<IDbCursor> c = s.Execute(text, bound, 0);
        if (readOnly)
            c->MayReadAgain();
        qint64 affected = c->RowsAffected();
        if (!c->Columns().isEmpty()) {
            // RETURNING or a row read again: keep the row the server wrote, typed as the
            // fetched rows are (its columns are the table's, in field order).
            QVector<TDbColumnDesc> fetched;
            for (const auto &f : m_fields)
                if (!f->Desc().BaseColumn.isEmpty())
                    fetched.append(f->Desc());
            if (fetched.size() == c->Columns().size())
                c->TypeColumnsLike(fetched);
            const int columns = int(c->Columns().size());
            TDbRowStore returned([&] {
                QVector<TDbStorage> st;
                for (const TDbColumnDesc &d : c->Columns())
                    st.append(StorageForFieldType(d.DataType));
                if (c->TellsValueClasses())
                    st.append(TDbStorage::Text);
                return st;
            }());
            // A row read again by its key must be the only one: two (a child table's row of
            // the same key, a key compared by a looser collation) leave the grid as it is.
            // A write that returns two rows changed two, and is undone for it.
            c->Fetch(returned, 2);
            m_pendingKey.clear();
            m_pendingClasses.clear();
            m_returnedRow.reset();
            if (returned.RowCount() > 1) {
                c->Close();
                return qint64(returned.RowCount());
            }
            if (returned.RowCount() == 1) {
                for (int i = 0; i < columns; ++i)
                    m_pendingKey.append(returned.GetVariant(0, i));
                if (returned.ColumnCount() > columns && !returned.IsNull(0, columns)) {
                    int len = 0;
                    const char *p = returned.GetData(0, columns, &len);
                    m_pendingClasses = QByteArray(p, len);
                }
                m_returnedRow = std::make_unique<TDbRowStore>(std::move(returned));
                affected = 1;
            } else if (readOnly) {
                affected = 0;
            }
        }
        c->Close();
        return affected;
    });
}

void TDbQuery::RunEdit(const std::function<qint64()> &write)
{
    // The server may keep the write waiting (a row another session holds locked): on the
    // window's thread it runs on a thread of its own while the window paints, and the
    // connection's lock the caller holds (the grid's turn) goes with it.
    if (!CallGoesOffMainThread())
        return RunEditHere(write);
    TDbOperationLock &lock = m_connection->Mutex();
    const QMutexLocker hold(&lock);
    lock.Lend([&] { CallOffMainThread([&] { RunEditHere(write); }); });
}

void TDbQuery::RunEditHere(const std::function<qint64()> &write)
{
    // One record edit changes exactly one row, or nothing: it runs in a transaction of its own,
    // or under a savepoint inside the user's, and is undone when it does not stand.
    QMutexLocker lock(&m_connection->Mutex());
    IDbSession &s = m_connection->Guard([&]() -> IDbSession & { return m_connection->Session(); });
    const bool nested =
        m_connection->Guard([&] { return s.TransactionOpen(m_connection->InTransaction()); });
    auto exec = [&](const char *text) {
        m_connection->Guard([&] { s.Execute(QString::fromLatin1(text), {}, 0)->Close(); });
    };
    if (nested)
        exec("SAVEPOINT tvm_record_edit");
    else
        m_connection->Guard([&] { s.StartTransaction(); });
    auto undo = [&]() noexcept {
        m_pendingKey.clear();
        try {
            if (nested) {
                exec("ROLLBACK TO SAVEPOINT tvm_record_edit");
                exec("RELEASE SAVEPOINT tvm_record_edit");
            } else {
                m_connection->Guard([&] { s.Rollback(); });
            }
        } catch (const EDbError &) {
            // The session is gone or the transaction with it: nothing was kept.
        }
    };
    qint64 n = 0;
    try {
        n = write();
    } catch (...) {
        undo();
        throw;
    }
    if (n != 1) {
        undo();
        throw EDbError(RecordEditCountMessage(n));
    }
    try {
        if (nested)
            exec("RELEASE SAVEPOINT tvm_record_edit");
        else
            m_connection->Guard([&] { s.Commit(); });
    } catch (...) {
        undo();
        throw;
    }
}

qint64 TDbQuery::ProvenWrite(const TDbEditStatement &write, const std::function<bool()> &stands)
{
    // Whatever the table's triggers and rules do, the write stands only where the row is
    // found as written; the caller undoes it otherwise.
    const qint64 n = RunWrite(write);
    if (n == 1 && !stands()) {
        m_pendingKey.clear();
        throw EDbError(QStringLiteral(
            "The change was undone: the table's triggers or rules moved or changed the row, "
            "so it is not under its key as written."));
    }
    return n;
}

bool TDbQuery::ReadBack(QVector<QVariant> key, QByteArray classes,
                        const QVector<std::pair<int, QVariant>> &typed)
{
    // The key the write left the row under: the row the server gave back, else the one
    // computed from the row's key and the typed key columns.
    if (!m_pendingKey.isEmpty()) {
        QVector<int> baseIndex(FieldCount(), -1);
        for (int i = 0, r = 0; i < FieldCount(); ++i)
            if (!m_fields[size_t(i)]->Desc().BaseColumn.isEmpty())
                baseIndex[i] = r++;
        for (int k = 0; k < m_keyFields.size(); ++k) {
            const int r = baseIndex[m_keyFields[k]];
            key[k] = m_pendingKey.value(r);
            classes[k] = r < m_pendingClasses.size() ? m_pendingClasses[r] : classes[k];
        }
    }
    // A key the server chose and does not tell cannot be read back; the grid row keeps no
    // key, and is not changed before the query runs again.
    if (std::any_of(key.begin(), key.end(), [](const QVariant &v) { return v.isNull(); }))
        return true;
    QVector<TDbEditStatement> where{KeyCondition(key, classes)};
    for (const auto &[field, value] : typed)
        if (!m_keyFields.contains(field))
            where << TypedMatch(field, value);
    // The row as read back is the row the grid shows.
    return RunWrite(SelectRows(TDbEditStatement::Join(where, QStringLiteral(" AND "))), true) == 1;
}

DbEditValue::TServer TDbQuery::EditServer() const
{
    const QString product = m_connection->DatabaseInfo().ProductName.toLower();
    if (product.contains(QLatin1String("sqlite")))
        return DbEditValue::TServer::Sqlite;
    if (product.contains(QLatin1String("mysql")) || product.contains(QLatin1String("mariadb")))
        return DbEditValue::TServer::Mysql;
    return DbEditValue::TServer::Other;
}

QVariant TDbQuery::EditValue(DbEditValue::TServer server, const TDbColumnDesc &column,
                             const QVariant &value)
{
    // SQLite reads an unquoted number by its own rules, which no strtod follows (its decimal
    // reader may land one unit in the last place away; a negated 0x8000000000000000 is an
    // error): a text that is one numeric literal is read by SQLite itself, as SELECT of it.
    const bool sqliteNumber = server == DbEditValue::TServer::Sqlite &&
                              value.typeId() == QMetaType::QString &&
                              (!IsTextFieldType(column.DataType) || column.AnyClass) &&
                              DbEditValue::IsSqliteNumber(value.toString());
    if (!sqliteNumber)
        return DbEditValue::ForColumn(server, column, value);
    QMutexLocker lock(&m_connection->Mutex());
    return m_connection->Guard([&] {
        std::unique_ptr<IDbCursor> c =
            m_connection->Session().Execute(QStringLiteral("SELECT ") + value.toString(), {}, 0);
        // Where the driver tells no classes, the text goes as typed, and the column's affinity
        // reads it (as SQLite reads it, though not its hexadecimal or a sign set apart).
        if (!c->TellsValueClasses()) {
            c->Close();
            return DbEditValue::ForColumn(server, column, value);
        }
        TDbRowStore read({StorageForFieldType(c->Columns().value(0).DataType), TDbStorage::Text});
        c->Fetch(read, 1);
        c->Close();
        int len = 0;
        const char *cls =
            read.RowCount() == 1 && !read.IsNull(0, 1) ? read.GetData(0, 1, &len) : "";
        const DbEditValue::TSqliteKey number =
            DbEditValue::SqliteKeyInClass(len == 1 ? cls[0] : 0, read.GetVariant(0, 0));
        if (!number.TypeOf || (cls[0] != 'i' && cls[0] != 'r'))
            throw EDbError(QStringLiteral("SQLite did not tell the number it reads in \"%1\".")
                               .arg(value.toString()));
        return number.Value;
    });
}

QVariant TDbQuery::WrittenValue(DbEditValue::TServer server, int field, const QVariant &value)
{
    const TDbColumnDesc &d = m_fields[size_t(field)]->Desc();
    QVariant v = EditValue(server, d, value);
    // A column without a type stores a value in the class it is bound in (times go as text).
    if (KeepsClass(field) && field < m_writtenClasses.size()) {
        const int type = v.typeId();
        m_writtenClasses[field] = v.isNull()                      ? 'n'
                                  : type == QMetaType::Double     ? 'r'
                                  : type == QMetaType::QByteArray ? 'b'
                                  : type == QMetaType::Int || type == QMetaType::LongLong ||
                                          type == QMetaType::UInt || type == QMetaType::ULongLong ||
                                          type == QMetaType::Bool
                                      ? 'i'
                                      : 't';
    }
    return v;
}

void TDbQuery::WriteInsert(const QVector<QVariant> &values, const QVector<bool> &modified)
{
    ResolveKey();
    if (m_keyFields.isEmpty())
        throw EDbUsageError(m_readOnlyReason);
    m_writtenClasses = QByteArray(FieldCount(), '\0');
    QStringList cols;
    QVector<TDbEditStatement> marks;
    QVector<std::pair<int, QVariant>> typed;
    const DbEditValue::TServer server = EditServer();
    for (int i = 0; i < FieldCount(); ++i) {
        const TDbColumnDesc &d = m_fields[size_t(i)]->Desc();
        if (d.BaseColumn.isEmpty() || !modified.value(i))
            continue;
        cols.append(QuoteName(d.BaseColumn));
        typed.append({i, WrittenValue(server, i, values[i])});
        marks.append(TDbEditStatement().Param(typed.last().second));
    }
    // A row of defaults only: MySQL and MariaDB know no DEFAULT VALUES.
    TDbEditStatement sql(QStringLiteral("INSERT INTO %1 ").arg(QualifiedTable()));
    if (!cols.isEmpty())
        sql << QStringLiteral("(%1) VALUES (").arg(cols.join(QStringLiteral(", ")))
            << TDbEditStatement::Join(marks, QStringLiteral(", ")) << QStringLiteral(")");
    else
        sql << (server == DbEditValue::TServer::Mysql ? QStringLiteral("() VALUES ()")
                                                      : QStringLiteral("DEFAULT VALUES"));
    // (The SQLite ODBC driver runs RETURNING but gives no rows of it.)
    if (InsertReturnsRow() || server == DbEditValue::TServer::Sqlite)
        sql << QStringLiteral(" RETURNING ") + BaseColumns();
    // Where the server gives no row back, the new row is under the key typed.
    QVector<QVariant> key(m_keyFields.size());
    QByteArray classes(m_keyFields.size(), '\0');
    PutTypedKey(typed, key, classes);
    m_pendingKey.clear();
    RunEdit([&] {
        return ProvenWrite(sql, [&] {
            // A key the server chose and the driver gave no row of (SQLite's rowid): the
            // session tells where its last insert went, read on the same session at once.
            if (m_pendingKey.isEmpty())
                ReadInsertedRow();
            return ReadBack(key, classes, typed);
        });
    });
}

void TDbQuery::ReadInsertedRow()
{
    // The row stands; where it cannot be read, it shows as typed and its key stays unknown.
    try {
        const QString where = m_connection->Guard([&] {
            return m_connection->Session().InsertedRowCondition(m_baseCatalog, m_baseSchema,
                                                                m_baseTable);
        });
        if (where.isEmpty())
            return;
        RunWrite(SelectRows(TDbEditStatement(where)), true);
    } catch (const EDbError &) {
        m_pendingKey.clear();
    }
}

bool TDbQuery::UpdateReturnsRow() const
{
    // (The SQLite ODBC driver runs RETURNING but gives no rows of it.)
    return m_connection->DatabaseInfo().ProductName.contains(QLatin1String("postgres"),
                                                             Qt::CaseInsensitive);
}

bool TDbQuery::InsertReturnsRow() const
{
    // INSERT ... RETURNING: PostgreSQL, Firebird since 2.0, MariaDB since 10.5 (MySQL never).
    const TDbDatabaseInfo info = m_connection->DatabaseInfo();
    const QString product = info.ProductName.toLower();
    const QStringList version = info.ProductVersion.section(u'-', 0, 0).split(u'.');
    const int major = version.value(0).toInt(), minor = version.value(1).toInt();
    if (product.contains(QLatin1String("postgres")))
        return true;
    if (product.contains(QLatin1String("firebird")))
        return major >= 2;
    if (product.contains(QLatin1String("mariadb")))
        return major > 10 || (major == 10 && minor >= 5);
    return false;
}

void TDbQuery::WriteUpdate(int row, const QVector<QVariant> &values, const QVector<bool> &modified)
{
    ResolveKey();
    if (m_keyFields.isEmpty())
        throw EDbUsageError(m_readOnlyReason);
    m_writtenClasses = QByteArray(FieldCount(), '\0');
    QVector<TDbEditStatement> sets;
    QVector<std::pair<int, QVariant>> typed;
    const DbEditValue::TServer server = EditServer();
    for (int i = 0; i < FieldCount(); ++i) {
        const TDbColumnDesc &d = m_fields[size_t(i)]->Desc();
        if (d.BaseColumn.isEmpty() || !modified.value(i))
            continue;
        typed.append({i, WrittenValue(server, i, values[i])});
        sets.append(TDbEditStatement(QuoteName(d.BaseColumn) + QStringLiteral(" = "))
                        .Param(typed.last().second));
    }
    m_pendingKey.clear();
    if (sets.isEmpty())
        return;
    QVector<QVariant> key = KeyValues(row);
    QByteArray classes = KeyClasses(row);
    TDbEditStatement sql(QStringLiteral("UPDATE %1 SET ").arg(QualifiedTable()));
    sql << TDbEditStatement::Join(sets, QStringLiteral(", ")) << QStringLiteral(" WHERE ")
        << KeyCondition(key, classes);
    // The row as the server wrote it: a key it computes (a generated column, a trigger) moves
    // with the edit, and the grid row must keep the key that now names it.
    if (UpdateReturnsRow())
        sql << QStringLiteral(" RETURNING ") + BaseColumns();
    // Where the server gives no row back: the row's key with the typed key columns.
    PutTypedKey(typed, key, classes);
    RunEdit([&] { return ProvenWrite(sql, [&] { return ReadBack(key, classes, typed); }); });
}

void TDbQuery::WriteDelete(int row)
{
    ResolveKey();
    if (m_keyFields.isEmpty())
        throw EDbUsageError(m_readOnlyReason);
    const TDbEditStatement where = KeyCondition(row);
    const TDbEditStatement sql =
        TDbEditStatement(QStringLiteral("DELETE FROM %1 WHERE ").arg(QualifiedTable())) << where;
    // Deleted only where no row is left under the key.
    const TDbEditStatement left = SelectRows(where);
    const auto write = [this, sql, left] {
        return ProvenWrite(sql, [&] {
            const bool gone = RunWrite(left, true) == 0;
            m_pendingKey.clear();
            return gone;
        });
    };
    if (m_editBatch && !m_editBatch->IsBroken())
        m_editBatch->Run(write);
    else
        RunEdit(write);
}

void TDbQuery::BeginEditBatch()
{
    if (m_editBatch || !m_connection)
        return;
    m_editBatch = std::make_unique<TDbEditBatch>(*m_connection);
}

void TDbQuery::EndEditBatch()
{
    const std::unique_ptr<TDbEditBatch> batch = std::move(m_editBatch);
    if (batch)
        batch->Finish();
}

void TDbQuery::AfterWrite(QVector<QVariant> &values)
{
    // Values the server returned (RETURNING) replace the written ones, column by column.
    if (m_pendingKey.isEmpty())
        return;
    int r = 0;
    for (int i = 0; i < FieldCount() && r < m_pendingKey.size(); ++i) {
        if (m_fields[size_t(i)]->Desc().BaseColumn.isEmpty())
            continue;
        // A number the server wrote past what its slot holds comes as its text, kept as the
        // fetch keeps it.
        const QVariant &v = m_pendingKey[r++];
        const TFieldType type = m_fields[size_t(i)]->DataType();
        const TDbStorage storage = StorageForFieldType(type);
        const bool exactNumber = v.typeId() == QMetaType::QString &&
                                 (storage == TDbStorage::Int32 || storage == TDbStorage::Int64 ||
                                  storage == TDbStorage::Double);
        values[i] = exactNumber ? v : TDbField::ConvertTo(type, v);
    }
    m_pendingKey.clear();
}

void TDbQuery::RefreshCurrentRow()
{
    ResolveKey();
    if (m_keyFields.isEmpty())
        throw EDbUsageError(
            QStringLiteral("The result cannot be refreshed: no unique key identifies its rows."));
    const int row = CurrentRow();
    if (row < 0 || State() != TDbDataSetState::Browse)
        return;
    const TDbEditStatement where = KeyCondition(row);
    m_pendingKey.clear();
    qint64 found = 0;
    try {
        found = RunWrite(SelectRows(where), true);
    } catch (...) {
        // Inside a batch the server may have aborted its transaction with this statement.
        if (m_editBatch)
            m_editBatch->Recover();
        throw;
    }
    if (found > 1)
        throw EDbError(QStringLiteral(
            "The record cannot be read again: its key matches more than one row. Run the query "
            "again to see the rows as they are."));
    if (m_pendingKey.isEmpty())
        throw EDbError(
            QStringLiteral("The record was not found; another user may have deleted it."));
    QVector<QVariant> values;
    for (int c = 0; c < FieldCount(); ++c)
        values.append(m_store->GetVariant(row, c));
    const QByteArray classes = RefreshedClasses(row);
    const std::unique_ptr<TDbRowStore> read = std::move(m_returnedRow);
    AfterWrite(values);
    m_store->BeginRow();
    // A cell read again goes in as the fetch holds it (exact text, zone, every digit); a
    // value through QVariant would lose what a fresh fetch keeps.
    int r = 0;
    for (int c = 0; c < FieldCount(); ++c) {
        const bool wasRead = !m_fields[size_t(c)]->Desc().BaseColumn.isEmpty();
        const int from = wasRead ? r++ : -1;
        if (read && from >= 0 && from < read->ColumnCount() &&
            read->ColumnStorage(from) == m_store->ColumnStorage(c))
            m_store->CopyCell(c, *read, 0, from);
        else
            m_store->SetVariant(c, values[c]);
    }
    if (m_store->ColumnCount() > FieldCount()) {
        if (classes.isNull())
            m_store->SetNull(FieldCount());
        else
            m_store->SetText(FieldCount(), classes.constData(), int(classes.size()));
    }
    EndRowReplaceKeepingOrders(row);
}

QByteArray TDbQuery::RefreshedClasses(int row)
{
    // The row read again tells the classes of the table's columns; the other fields keep
    // theirs. Null when one is not known.
    const QByteArray read = std::exchange(m_pendingClasses, QByteArray());
    const int n = FieldCount();
    if (m_store->ColumnCount() <= n || read.isNull())
        return {};
    QByteArray classes(n, '\0');
    int len = 0;
    const char *old = m_store->IsNull(row, n) ? nullptr : m_store->GetData(row, n, &len);
    int r = 0;
    for (int c = 0; c < n; ++c) {
        if (!m_fields[size_t(c)]->Desc().BaseColumn.isEmpty() && r < read.size())
            classes[c] = read[r++];
        else if (old && c < len)
            classes[c] = old[c];
        else
            return {};
    }
    return classes;
}
