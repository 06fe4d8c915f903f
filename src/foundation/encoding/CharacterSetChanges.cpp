#include "CharacterSetChanges.h"

#include "foundation/sqllex/SqlLexError.h"
#include "foundation/sqllex/SqlLiterals.h"
#include "foundation/sqllex/SqlScanner.h"
#include "platform/db/DbCharset.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <vector>

namespace {

struct TToken
{
    enum TKind
    {
        Word,
        Quoted,
        Punct
    };
    TKind Kind;
    QStringView Text;  // a word as written, a quoted text without its quotes, a mark
    bool LineFirst;    // the first token on its line
    bool Certain;      // false inside a versioned comment a server may skip
    bool NonAscii;     // holds a character from 0x80 up

    bool Is(QLatin1StringView word) const
    {
        return Kind == Word && Text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool IsMark(char16_t c) const { return Kind == Punct && Text.size() == 1 && Text[0] == c; }
};
using TStatement = std::vector<TToken>;

bool holdsNonAscii(const QChar *from, const QChar *to)
{
    for (; from < to; ++from)
        if (from->unicode() >= 0x80)
            return true;
    return false;
}

bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0x80 || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
           (u >= u'0' && u <= u'9') || u == u'_' || u == u'$' || u == u'@' || u == u'.';
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The text's statements (split at each ";" outside comments, literals and quoted names) as
// tokens, each handed to Take in turn. Ordinary comments are left out: a byte of a multi-byte
// character is never a line break, "*" or "/", so no set moves where one ends. A "/*!...*/"
// comment's text is code.
// How the reading stands just past a ";" (or at the start of the text).
struct TReadState
{
    bool LineStart = true, InVersioned = false, Certain = true;
};

// From State to the end of the text when Whole; else only to just past the text's last ";",
// the statement after it left for a reading of the text that follows, and State then the
// reading's state there. Returns where it stopped.
template <typename TTake>
qsizetype readStatements(QStringView text, const TSqlLiteralRules &rules, TTake &&take,
                         TReadState &state, bool whole)
{
    using namespace SqlLexDetail;
    const QChar *begin = text.data(), *end = begin + text.size(), *p = begin;
    TStatement out;
    bool lineStart = state.LineStart, inVersioned = state.InVersioned, certain = state.Certain;
    qsizetype cut = 0;
    const auto add = [&](TToken::TKind kind, const QChar *from, const QChar *to, QStringView value) {
        out.push_back({kind, value, lineStart, certain, holdsNonAscii(from, to)});
        lineStart = false;
    };
    try {
        while (p < end) {
            const char16_t c = p->unicode();
            if (c == u'\n' || c == u'\r') {
                lineStart = true;
                ++p;
            } else if (c == u' ' || c == u'\t' || c == u'\f' || c == u'\v') {
                ++p;
            } else if (lineStart && IsRemLineAt(p, end)) {
                p = SkipLinePtr(p, end);
            } else if (IsLineCommentAt(p, end, rules)) {
                p = SkipLineCommentPtr(p, end, rules);
                lineStart = true;
            } else if (IsBlockCommentAt(p, end, rules)) {
                const QChar *q = SkipBlockCommentPtr(p, end, rules);
                lineStart = lineStart || FindLineBreak(p, q);
                p = q;
            } else if (c == u'/' && end - p >= 3 && p[1] == u'*' &&
                       (p[2] == u'!' || (p[2] == u'M' && end - p >= 4 && p[3] == u'!'))) {
                // Run by every server of the family only without a version, or with one any
                // of them has reached; MariaDB alone runs "/*M!", a newer server alone a newer
                // version.
                const bool mariaOnly = p[2] == u'M';
                p += mariaOnly ? 4 : 3;
                const QChar *d = p;
                while (d < end && isAsciiDigit(*d))
                    ++d;
                const qsizetype digits = d - p;
                const bool version = digits == 5 || digits == 6;
                certain = !mariaOnly &&
                          (!version || (digits == 5 && QStringView(p, d).toInt() <= 50799));
                if (version)
                    p = d;
                inVersioned = true;
            } else if (inVersioned && c == u'*' && end - p >= 2 && p[1] == u'/') {
                inVersioned = false;
                certain = true;
                p += 2;
            } else if (c == u';') {
                ++p;
                lineStart = false;
                // The same vector for every statement: a dump's statements of a megabyte
                // each would otherwise grow a new one token by token.
                take(out);
                out.clear();
                cut = p - begin;
                state = {lineStart, inVersioned, certain};
            } else if (const QChar *q = SkipLiteralAt(begin, p, end, rules); q != p) {
                const QStringView all(p, q);
                const qsizetype open = all.indexOf(u'\'');
                add(TToken::Quoted, p, q,
                    open < 0 ? all : all.sliced(open + 1, all.size() - open - 2));
                p = q;
            } else if (const QChar *n = c == u'"' ? SkipDoubleQuotedAt(p, end, rules)
                                                  : SkipQuotedNameAt(p, end, rules);
                       n != p) {
                add(TToken::Quoted, p, n, QStringView(p + 1, n - 1));
                p = n;
            } else if (isWordChar(*p)) {
                const QChar *w = p;
                while (w < end && isWordChar(*w))
                    ++w;
                add(TToken::Word, p, w, QStringView(p, w));
                p = w;
            } else {
                const bool assign = c == u':' && end - p >= 2 && p[1] == u'=';
                const QChar *m = p + (assign ? 2 : 1);
                add(TToken::Punct, p, m, QStringView(p, m));
                p = m;
            }
        }
    } catch (const ESqlLexError &) {
        // A literal or comment the text that follows may close.
        if (!whole)
            return cut;
        // An open literal or comment: the rest is one item, read in the set before it.
        add(TToken::Quoted, p, end, QStringView(p, end));
    }
    if (!whole)
        return cut;
    take(out);
    return text.size();
}

// A set's name as the scan compares it: lower case, PostgreSQL's aliases by their server's
// name; UTF-8 by one name whatever its spelling.
QString keyOf(const QString &name)
{
    static const QStringList utf8 = {QStringLiteral("utf8"), QStringLiteral("utf8mb3"),
                                     QStringLiteral("utf8mb4"), QStringLiteral("utf-8")};
    return utf8.contains(name) ? QStringLiteral("utf8") : name;
}

// The scan's states: the session's own set, a set by name, or one that cannot be known.
const QString kSession = QString();
QString unknown(QStringView text)
{
    return u'?' + text.toString();
}

class TScan
{
public:
    explicit TScan(const TSqlLiteralRules &rules) : FRules(rules) {}

    void Statement(TStatement &s)
    {
        // START lines ("@file") hold no ";": they end where their line does.
        while (!s.empty() && s.front().LineFirst && s.front().Kind == TToken::Word &&
               s.front().Text.startsWith(u'@') && !s.front().Text.startsWith(u"@@")) {
            auto next = std::find_if(s.begin() + 1, s.end(), [](const TToken &t) { return t.LineFirst; });
            s.erase(s.begin(), next);
        }
        if (std::any_of(s.begin(), s.end(), [](const TToken &t) { return t.NonAscii; }))
            Read(FCurrent);
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i].Is(QLatin1StringView("SET"))) {
                const QString before = FCurrent;
                Assignments(s, i);
                // Where a statement ends is not known inside one (DELIMITER): what follows a
                // change there may be read after it.
                if (i > 0 && FCurrent != before &&
                    std::any_of(s.begin() + qsizetype(i), s.end(),
                                [](const TToken &t) { return t.NonAscii; }))
                    Read(FCurrent);
            }
            else if (s[i].Is(QLatin1StringView("set_config")) ||
                     s[i].Is(QLatin1StringView("pg_catalog.set_config")))
                SetConfig(s, i);
            else if (i == 0 && s[i].Is(QLatin1StringView("RESET")) && s.size() > 1 &&
                     IsSetVariable(s[1]))
                Change(unknown(u"DEFAULT"));
        }
    }

    TCharacterSetChanges Result() const
    {
        TCharacterSetChanges r;
        const auto named = [](const QString &state) {
            return !state.startsWith(u'?') && state != kSession;
        };
        // The first set the script names where it reads such text, else the first that does.
        for (const QString &state : FReaders)
            if (named(state) && keyOf(state) == keyOf(FFirstNamed))
                r.Name = FFirstNamed;
        for (const QString &state : FReaders)
            if (named(state) && r.Name.isEmpty())
                r.Name = state;
        if (FReaders.isEmpty())
            r.Name = FFirstNamed;
        // Text read in two sets is cut alike by both only where neither has a character that
        // ends in an ASCII byte (a dump's UTF-8 table comment beside its Latin-1 rows); the
        // session's own set and one the script does not say may have.
        const bool mixed = std::any_of(FReaders.begin(), FReaders.end(), [&](const QString &s) {
            return keyOf(s) != keyOf(r.Name);
        });
        for (const QString &state : FReaders) {
            if (state.startsWith(u'?'))
                r.Conflict = state.mid(1);
            else if (mixed && (!named(state) || !CutAlike(state)))
                r.Conflict = state.isEmpty() ? r.Name : state;
            if (!r.Conflict.isEmpty())
                break;
        }
        if (mixed && r.Conflict.isEmpty() && !CutAlike(r.Name))
            r.Conflict = r.Name;
        return r;
    }

    // A set known here whose characters never end in an ASCII byte.
    bool CutAlike(const QString &name) const
    {
        const QByteArray set = name.toLatin1();
        const bool mysql = FRules.HashComments || FRules.BacktickNames;
        const TDbCharset found = mysql ? TDbCharset::FromMysql(set) : TDbCharset::FromPostgres(set);
        return found.Convertible() && !found.HasAsciiTrailBytes();
    }

private:
    void Read(const QString &state)
    {
        for (const QString &s : FReaders)
            if (s == state || (!s.startsWith(u'?') && !s.isEmpty() && keyOf(s) == keyOf(state)))
                return;
        FReaders << state;
    }

    void Change(const QString &state)
    {
        FCurrent = state;
        if (FFirstNamed.isEmpty() && !state.startsWith(u'?'))
            FFirstNamed = state;
    }

    // The name of a set as a value: a word or a quoted text of name characters.
    // PostgreSQL's aliases by its own names where the rules are not MariaDB's, whose names
    // are never aliases ("euckr" is its own set there).
    QString NameOf(const TToken &t) const
    {
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
        if (t.Kind == TToken::Punct || !plain.match(t.Text).hasMatch())
            return {};
        const bool mysql = FRules.HashComments || FRules.BacktickNames;
        const QByteArray pg = mysql ? QByteArray() : TDbCharset::PostgresAlias(t.Text.toLatin1());
        return (pg.isEmpty() ? t.Text.toString() : QString::fromLatin1(pg)).toLower();
    }

    // "character_set_client", "@@session.character_set_client", "client_encoding", ...
    static bool IsSetVariable(const TToken &t, bool *scoped = nullptr)
    {
        if (t.Kind == TToken::Punct)
            return false;
        QString name = t.Text.toString().toLower();
        bool other = false;
        if (t.Kind == TToken::Word && name.startsWith(u"@@")) {
            name = name.mid(2);
            if (name.startsWith(u"session."))
                name = name.mid(8);
            else if (name.contains(u'.'))
                other = true; // global., local.
        }
        if (scoped)
            *scoped = other;
        return name == u"character_set_client" || name == u"client_encoding";
    }

    static bool IsUserVariable(const TToken &t)
    {
        return t.Kind == TToken::Word && t.Text.startsWith(u'@') && !t.Text.startsWith(u"@@");
    }

    // The assignments after the SET at I, up to the statement's end, split at its top-level
    // commas. Only a SET that starts the statement changes the set by rules known here.
    void Assignments(const TStatement &s, size_t i)
    {
        const bool first = i == 0;
        size_t k = i + 1;
        bool scoped = false;
        while (k < s.size() && (s[k].Is(QLatin1StringView("GLOBAL")) || s[k].Is(QLatin1StringView("SESSION")) ||
                                s[k].Is(QLatin1StringView("LOCAL")) || s[k].Is(QLatin1StringView("PERSIST")) ||
                                s[k].Is(QLatin1StringView("STATEMENT")))) {
            scoped = scoped || !s[k].Is(QLatin1StringView("SESSION"));
            ++k;
        }
        int depth = 0;
        size_t from = k;
        for (; k <= s.size(); ++k) {
            if (k < s.size() && (s[k].IsMark(u'(') || s[k].IsMark(u')'))) {
                depth += s[k].IsMark(u'(') ? 1 : -1;
                continue;
            }
            if (k < s.size() && !(depth == 0 && s[k].IsMark(u',')))
                continue;
            Assignment(TStatement(s.begin() + qsizetype(from), s.begin() + qsizetype(k)),
                       first && !scoped);
            from = k + 1;
        }
    }

    void Assignment(const TStatement &a, bool plain)
    {
        if (a.empty())
            return;
        const bool certain =
            plain && std::all_of(a.begin(), a.end(), [](const TToken &t) { return t.Certain; });
        const auto changeTo = [&](const QString &state, QStringView as) {
            Change(certain ? state : unknown(as));
        };
        // NAMES x [COLLATE y]; CHARACTER SET x, CHAR SET x, CHARSET x.
        size_t value = 0;
        if (a[0].Is(QLatin1StringView("NAMES")))
            value = 1;
        else if (a[0].Is(QLatin1StringView("CHARSET")))
            value = 1;
        else if ((a[0].Is(QLatin1StringView("CHARACTER")) || a[0].Is(QLatin1StringView("CHAR"))) &&
                 a.size() > 1 && a[1].Is(QLatin1StringView("SET")))
            value = 2;
        if (value > 0) {
            if (a.size() > value && (a[value].IsMark(u'=') || a[value].IsMark(u':')))
                return; // a column of that name
            const QString name = a.size() > value ? NameOf(a[value]) : QString();
            const size_t rest = a.size() - std::min(a.size(), value + 1);
            const bool collate = value == 1 && a[0].Is(QLatin1StringView("NAMES")) && rest == 2 &&
                                 a[value + 1].Is(QLatin1StringView("COLLATE"));
            const QStringView as = a.size() > value ? a[value].Text : a[0].Text;
            if (name.isEmpty() || name == u"default" || (rest != 0 && !collate))
                Change(unknown(as));
            else
                changeTo(name, as);
            return;
        }
        // character_set_client = x, client_encoding TO x, @saved = @@character_set_client.
        if (a.size() < 3 || !(a[1].IsMark(u'=') || a[1].Text == u":=" || a[1].Is(QLatin1StringView("TO"))))
            return;
        bool scoped = false;
        if (IsSetVariable(a[0], &scoped)) {
            const TToken &v = a[2];
            if (a.size() != 3 || scoped) {
                Change(unknown(v.Text));
            } else if (IsSetVariable(v) && v.Text.startsWith(u"@@")) {
                // the set it is already in
            } else if (IsUserVariable(v)) {
                const auto saved = FSaved.find(v.Text.toString().toLower());
                if (saved == FSaved.end())
                    Change(unknown(v.Text));
                else
                    changeTo(saved->second, v.Text);
            } else {
                const QString name = NameOf(v);
                changeTo(name.isEmpty() || name == u"default" ? unknown(v.Text) : name, v.Text);
            }
        } else if (IsUserVariable(a[0])) {
            const QString var = a[0].Text.toString().toLower();
            bool other = false;
            if (a.size() == 3 && certain && a[2].Text.startsWith(u"@@") && IsSetVariable(a[2], &other) &&
                !other)
                FSaved[var] = FCurrent;
            else
                FSaved.erase(var);
        }
    }

    // set_config('client_encoding', 'x', false): changes the set for the session.
    void SetConfig(const TStatement &s, size_t i)
    {
        if (i + 2 >= s.size() || !s[i + 1].IsMark(u'(') || s[i + 2].Kind != TToken::Quoted ||
            s[i + 2].Text.compare(u"client_encoding", Qt::CaseInsensitive) != 0)
            return;
        const bool plain = i + 7 < s.size() && s[i + 3].IsMark(u',') && s[i + 5].IsMark(u',') &&
                           s[i + 6].Is(QLatin1StringView("false")) && s[i + 7].IsMark(u')') &&
                           s[i + 4].Kind == TToken::Quoted && s[i].Certain;
        const QString name = plain ? NameOf(s[i + 4]) : QString();
        Change(name.isEmpty() ? unknown(u"set_config") : name);
    }

    TSqlLiteralRules FRules;
    QString FCurrent = kSession;
    QString FFirstNamed;
    QStringList FReaders;
    std::map<QString, QString> FSaved; // user variable (lower case, "@" kept) -> state
};

} // namespace

namespace {

TCharacterSetChanges scanOf(QStringView text, const TSqlLiteralRules &rules)
{
    TScan scan(rules);
    TReadState start;
    readStatements(text, rules, [&scan](TStatement &s) { scan.Statement(s); }, start, true);
    return scan.Result();
}

// The script's bytes read as Latin-1 this many at a time: a script of hundreds of megabytes
// is never held whole in UTF-16.
constexpr qsizetype kBytesWindow = qsizetype(8) << 20;

// scanOf for a file's bytes, read in windows that end just past a ";".
TCharacterSetChanges scanOfBytes(QByteArrayView bytes, const TSqlLiteralRules &rules)
{
    TScan scan(rules);
    TReadState state;
    qsizetype at = 0, window = kBytesWindow;
    for (;;) {
        const bool last = bytes.size() - at <= window;
        const QString part =
            QString::fromLatin1(bytes.sliced(at, last ? bytes.size() - at : window));
        const qsizetype read = readStatements(
            part, rules, [&scan](TStatement &s) { scan.Statement(s); }, state, last);
        if (last)
            break;
        // A statement longer than the window: a wider one.
        window = read == 0 ? window * 2 : kBytesWindow;
        at += read;
    }
    return scan.Result();
}

TCharacterSetChanges changesOf(QStringView text, TSqlLiteralRules rules);

// The set of that name whose characters may end in an ASCII byte; none such when it is not.
TDbCharset asciiTrailSet(const QString &name, const TSqlLiteralRules &rules)
{
    const QByteArray set = name.toLatin1();
    const bool mysql = rules.HashComments || rules.BacktickNames;
    TDbCharset found = mysql ? TDbCharset::FromMysql(set) : TDbCharset::FromPostgres(set);
    if (!found.HasAsciiTrailBytes() && !rules.HashComments && !rules.BacktickNames)
        found = TDbCharset::FromMysql(set);
    return found;
}

} // namespace

TCharacterSetChanges CharacterSetChangesOf(QStringView text, TSqlLiteralRules rules)
{
    // A run reads its script's text several times over (loaded, checked, parsed): the last
    // answer is kept for the same text under the same rules.
    // The text is known by its length and a hash under the process's random seed, not kept:
    // a script may be large.
    struct TLast
    {
        qsizetype Size = -1;
        size_t Hash = 0;
        quint32 Rules = 0;
        TCharacterSetChanges Changes;
    };
    static QMutex lock;
    static TLast last;
    const size_t hash = qHash(text, QHashSeed::globalSeed());
    {
        const QMutexLocker locked(&lock);
        if (last.Size == text.size() && last.Hash == hash && last.Rules == rules.Bits())
            return last.Changes;
    }
    const TCharacterSetChanges changes = changesOf(text, rules);
    const QMutexLocker locked(&lock);
    last = {text.size(), hash, rules.Bits(), changes};
    return changes;
}

TCharacterSetChanges CharacterSetChangesOfBytes(QByteArrayView bytes, TSqlLiteralRules rules)
{
    if (bytes.size() <= kBytesWindow)
        return CharacterSetChangesOf(QString::fromLatin1(bytes), rules);
    TSqlLiteralRules read = rules;
    read.VersionedComments = true;
    const TCharacterSetChanges bytewise = scanOfBytes(bytes, read);
    if (!bytewise.Conflict.isEmpty() || !asciiTrailSet(bytewise.Name, read).HasAsciiTrailBytes())
        return bytewise;
    // Read again by a set's characters: that reading takes the whole text.
    return CharacterSetChangesOf(QString::fromLatin1(bytes), rules);
}

namespace {

TCharacterSetChanges changesOf(QStringView text, TSqlLiteralRules rules)
{
    rules.VersionedComments = true;
    const TCharacterSetChanges bytewise = scanOf(text, rules);
    const TDbCharset set = asciiTrailSet(bytewise.Name, rules);
    if (!bytewise.Conflict.isEmpty() || !set.HasAsciiTrailBytes())
        return bytewise;
    // Read again as the server reads it, by the set's characters: a character's 0x5C is no
    // backslash, and a literal may end elsewhere than a byte-by-byte reading ends it. Each
    // character above Latin-1 stands for a byte no character starts with.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = text[i].unicode() < 0x100 ? char(text[i].unicode()) : char(0x80);
    TCharacterSetChanges byCharacters = scanOf(set.KeptByCharacters(bytes), rules);
    if (byCharacters.Conflict.isEmpty() && byCharacters.Name != bytewise.Name)
        byCharacters.Conflict = byCharacters.Name.isEmpty() ? bytewise.Name : byCharacters.Name;
    return byCharacters;
}

} // namespace
