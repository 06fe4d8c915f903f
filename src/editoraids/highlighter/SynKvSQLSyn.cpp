/*
 * Holds what the scanner and the editors need to know about a dialect: which words are special,
 * which characters form a name and which attribute draws a token. Changes to the dialect or to the
 * word lists go through listsChanged, which rebuilds the dictionary at once or, between
 * BeginUpdate and EndUpdate, notes that a rebuild is due. rebuildKeywords refills the dictionary
 * from the dialect's lists and the added names, then emits highlightChanged. Attribute changes
 * take a separate path and emit attributesChanged without a rebuild.
 */
#include "SynKvSQLSyn.h"

#include "SqlCaseMapping.h"
#include "SqlKeywordLists.h"
#include "SqlSampleSources.h"
#include "SqlScanner.h"

#include <QSet>

namespace {

// Serves as the initial filter and as the value IsDefaultFilterStored compares against, so the two
// cannot drift apart.
const QString defaultFilterText = QStringLiteral("SQL Files (*.sql)|*.sql");

int compareIgnoringCase(const QString &a, const QString &b)
{
    return CharwiseLowerCase(a).compare(CharwiseLowerCase(b));
}

} // namespace

// Many kinds share an attribute: data types, functions and table names are all drawn as keywords,
// and quoted names and q-strings as strings. Changing the attribute returned by DataTypeAttri
// therefore does not alter how a tkDatatype token looks.
int SqlAttributeOfToken(TtkTokenKind kind)
{
    switch (kind) {
    case tkComment:
        return saComment;
    case tkConditionalComment:
        return saConditionalComment;
    case tkDatatype:
    case tkDefaultPackage:
    case tkException:
    case tkFunction:
    case tkKey:
    case tkPLSQL:
    case tkSQLPlus:
    case tkTableName:
        return saKey;
    case tkIdentifier:
    case tkUnknown:
        return saIdentifier;
    case tkNumber:
        return saNumber;
    case tkSpace:
        return saSpace;
    case tkString:
    case tkDelimitedIdentifier:
    case tkQString:
        return saString;
    case tkSymbol:
        return saSymbol;
    case tkVariable:
        return saVariable;
    case tkNull:
        break;
    }
    return SqlNoAttribute;
}

TSynKvSQLSyn::TSynKvSQLSyn(QObject *owner) : QObject(owner), FDefaultFilter(defaultFilterText)
{
    struct Def
    {
        const char *name;
        const char *display;
        int style;
    };
    // Row i becomes FAttributes[i], which is later read through the sa constants, so the rows must
    // stay in the order of those constants.
    static const Def defs[SqlAttributeCount] = {
        {"Comment", "Comment", THighlighterAttributes::fsItalic},
        {"ConditionalComment", "Conditional Comment", THighlighterAttributes::fsItalic},
        {"DataType", "Data Type", 0},
        {"DefaultPackages", "Default Packages", 0},
        {"DelimitedIdentifier", "Delimited Identifier", 0},
        {"Exception", "Exception", 0},
        {"Function", "Function", 0},
        {"Identifier", "Identifier", 0},
        {"ReservedWord", "Reserved Word", THighlighterAttributes::fsBold},
        {"Number", "Number", 0},
        {"PLSQL-ReservedWord", "PL/SQL Reserved Word", 0},
        {"Space", "Space", 0},
        {"SQLPlus-Command", "SQL*Plus Command", 0},
        {"String", "String", 0},
        {"Symbol", "Symbol", 0},
        {"TableName", "Table Name", 0},
        {"Variable", "Variable", 0},
    };
    for (int i = 0; i < SqlAttributeCount; ++i) {
        auto *attr = new THighlighterAttributes(QString::fromLatin1(defs[i].name),
                                                QString::fromLatin1(defs[i].display), this);
        attr->SetStyle(defs[i].style);
        connect(attr, &THighlighterAttributes::changed, this, &TSynKvSQLSyn::attributesChanged);
        FAttributes[i] = attr;
    }
    // Needed because SetSQLDialect returns early for the dialect already set; without this call a
    // model left at sqlStandard would have an empty dictionary.
    rebuildKeywords();
}

TSynKvSQLSyn::~TSynKvSQLSyn() = default;

void TSynKvSQLSyn::Assign(const TSynKvSQLSyn &source)
{
    if (&source == this)
        return;
    // Values are copied into the existing attribute objects, so pointers held by others and the
    // signal connections remain valid. Table names, function names and ignored words are not taken
    // over.
    for (int i = 0; i < SqlAttributeCount; ++i) {
        FAttributes[i]->SetForeground(source.FAttributes[i]->Foreground());
        FAttributes[i]->SetBackground(source.FAttributes[i]->Background());
        FAttributes[i]->SetStyle(source.FAttributes[i]->Style());
    }
    FDefaultFilter = source.FDefaultFilter;
    SetSQLDialect(source.SQLDialect());
}

void TSynKvSQLSyn::SetSQLDialect(TSQLDialect dialect)
{
    if (dialect == FDialect)
        return;
    FDialect = dialect;
    listsChanged();
}

QString TSynKvSQLSyn::GetKeyWords(TtkTokenKind kind) const
{
    return GetSqlKeywordList(FDialect, kind);
}

TtkTokenKind TSynKvSQLSyn::LookupWord(QStringView word) const
{
    return FKeywords.Find(word, tkIdentifier);
}

bool TSynKvSQLSyn::IsKeyword(QStringView word) const
{
    // With tkUnknown as fallback a missing word gives false. Table names and SQL*Plus words are in
    // the dictionary but do not count as keywords here either.
    switch (FKeywords.Find(word, tkUnknown)) {
    case tkDatatype:
    case tkDefaultPackage:
    case tkException:
    case tkFunction:
    case tkKey:
    case tkPLSQL:
        return true;
    default:
        return false;
    }
}

bool TSynKvSQLSyn::IsIdentChar(char32_t c) const
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
        return true;
    switch (c) {
    // Because "-" belongs to names in this dialect, the scanner has to check for "--" itself while
    // it reads a word.
    case '-':
        return FDialect == sqlStandard;
    case '#':
        return FDialect == sqlOracle || FDialect == sqlNexus;
    case '$':
        // Firebird and MySQL names take it too (RDB$DATABASE); PostgreSQL's would split its
        // dollar-quote tags, so there it stays apart.
        return FDialect == sqlOracle || FDialect == sqlNexus || FDialect == sqlInterbase6 ||
               FDialect == sqlMySQL;
    case '@':
        return FDialect == sqlMSSQL7 || FDialect == sqlMSSQL2K;
    case '!':
    case '^':
    case '{':
    case '}':
    case '~':
        return FDialect == sqlNexus;
    default:
        break;
    }
    // ASCII characters not accepted above are refused; beyond ASCII, letters and decimal digits of
    // any script are allowed.
    if (c < 0x80)
        return false;
    return QChar::isLetter(c) || QChar::category(c) == QChar::Number_DecimalDigit;
}

bool TSynKvSQLSyn::IsIdentCharAt(QStringView line, qsizetype pos) const
{
    if (pos < 0 || pos >= line.size())
        return false;
    const char16_t c = line[pos].unicode();
    // Counting the second half of a pair as part of the name keeps a scan that moves one unit at a
    // time from stopping inside a character.
    if (QChar::isLowSurrogate(c))
        return true;
    if (QChar::isHighSurrogate(c) && pos + 1 < line.size() &&
        QChar::isLowSurrogate(line[pos + 1].unicode()))
        return IsIdentChar(QChar::surrogateToUcs4(c, line[pos + 1].unicode()));
    return IsIdentChar(c);
}

void TSynKvSQLSyn::SetTableNames(const QStringList &names)
{
    FTableNames = names;
    listsChanged();
}

void TSynKvSQLSyn::SetFunctionNames(const QStringList &names)
{
    FFunctionNames = names;
    listsChanged();
}

void TSynKvSQLSyn::AddFunctionName(const QString &name)
{
    FFunctionNames.append(name);
    listsChanged();
}

void TSynKvSQLSyn::AddWordToIgnore(const QString &word)
{
    // Sorted, case-insensitive, duplicates ignored.
    qsizetype i = 0;
    // Finds the insertion point that keeps the list sorted. With "abc" and "xyz" present, "MNO"
    // passes the first, stops at the second and is inserted at index 1; "ABC" would match and
    // change nothing.
    while (i < FWordsToIgnore.size()) {
        const int cmp = compareIgnoringCase(FWordsToIgnore[i], word);
        if (cmp == 0)
            return;
        if (cmp > 0)
            break;
        ++i;
    }
    FWordsToIgnore.insert(i, word);
    listsChanged();
}

void TSynKvSQLSyn::ClearWordsToIgnore()
{
    if (FWordsToIgnore.isEmpty())
        return;
    FWordsToIgnore.clear();
    listsChanged();
}

void TSynKvSQLSyn::BeginUpdate()
{
    ++FUpdateCount;
}

void TSynKvSQLSyn::EndUpdate()
{
    // Calls may nest and only the last one rebuilds, once, however many changes were made. An
    // EndUpdate without a BeginUpdate does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FRebuildPending) {
        // Cleared before the rebuild, because a slot of highlightChanged may itself open and close
        // an update and must not find the old request still pending.
        FRebuildPending = false;
        rebuildKeywords();
    }
}

void TSynKvSQLSyn::listsChanged()
{
    if (FUpdateCount > 0) {
        // Until the rebuild the dictionary still holds the old words, although SQLDialect and
        // IsIdentChar already follow a new dialect.
        FRebuildPending = true;
        return;
    }
    rebuildKeywords();
}

void TSynKvSQLSyn::rebuildKeywords()
{
    FKeywords.Clear();
    QSet<QString> ignored;
    for (const QString &w : FWordsToIgnore)
        ignored.insert(CharwiseLowerCase(w));
    // Insert keeps the kind a word was first given, so order is priority: lower kinds win over
    // higher ones, and these lists win over the table and function names added below.
    for (int k = tkComment; k <= tkDelimitedIdentifier; ++k) {
        const QString list = GetKeyWords(TtkTokenKind(k));
        qsizetype i = 0;
        const qsizetype n = list.size();
        while (i < n) {
            // Whatever is not a name character in the current dialect separates words, so "AND,OR"
            // yields "and" and "or".
            while (i < n && !IsIdentChar(list[i].unicode()))
                ++i;
            const qsizetype start = i;
            while (i < n && IsIdentChar(list[i].unicode()))
                ++i;
            if (i == start)
                continue;
            const QString word = CharwiseLowerCase(QStringView(list).mid(start, i - start));
            // Ignoring affects the dialect's own lists only; a table or function name equal to an
            // ignored word is still added below.
            if (ignored.contains(word))
                continue;
            FKeywords.Insert(word, TtkTokenKind(k));
        }
    }
    for (const QString &name : std::as_const(FTableNames)) {
        const QString word = CharwiseLowerCase(name);
        FKeywords.Insert(word, tkTableName);
    }
    for (const QString &name : std::as_const(FFunctionNames)) {
        const QString word = CharwiseLowerCase(name);
        FKeywords.Insert(word, tkFunction);
    }
    emit highlightChanged();
}

THighlighterAttributes *TSynKvSQLSyn::GetDefaultAttribute(int index) const
{
    switch (index) {
    case daComment:
        return CommentAttri();
    case daIdentifier:
        return IdentifierAttri();
    case daKeyword:
        return KeyAttri();
    case daString:
        return StringAttri();
    case daWhitespace:
        return SpaceAttri();
    case daSymbol:
        return SymbolAttri();
    default:
        return nullptr;
    }
}

THighlighterAttributes *TSynKvSQLSyn::GetTokenAttribute(TtkTokenKind kind) const
{
    const int index = SqlAttributeOfToken(kind);
    return index == SqlNoAttribute ? nullptr : FAttributes[index];
}

QString TSynKvSQLSyn::SampleSource() const
{
    return SqlSampleSource(FDialect);
}

bool TSynKvSQLSyn::IsDefaultFilterStored() const
{
    return FDefaultFilter != defaultFilterText;
}

int TSynKvSQLSyn::ScanLine(QStringView line, int startRange, QList<TSqlToken> *tokens) const
{
    // A new scanner for each call keeps the model unchanged. The caller carries the range from
    // line to line.
    TSqlScanner scanner(*this);
    return scanner.ScanLine(line, startRange, tokens);
}
