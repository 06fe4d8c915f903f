#pragma once

#include "SqlHighlighterTypes.h"
#include "SqlKeywordTable.h"
#include "SynHighlighterAttributes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

// The SQL highlighter's model: dialect, keyword dictionary, the user's added words and the
// display attributes. One instance is shared by every editor of the process (and by printing);
// each editor styles its own text from it and follows its change signals. Scanning itself is
// done by TSqlScanner, which keeps the per-line state, so that several editors can scan at once.
class TSynKvSQLSyn : public QObject
{
    Q_OBJECT
public:
    explicit TSynKvSQLSyn(QObject *owner = nullptr);
    ~TSynKvSQLSyn() override;

    // Takes the other highlighter's attributes and dialect.
    void Assign(const TSynKvSQLSyn &source);

    TSQLDialect SQLDialect() const { return FDialect; }
    void SetSQLDialect(TSQLDialect dialect);

    // The comma list of words for the current dialect and a kind; empty when it has none.
    QString GetKeyWords(TtkTokenKind kind) const;
    // True for words that are data types, packages, exceptions, functions, keys or PL/SQL words.
    bool IsKeyword(QStringView word) const;
    // Kind of a word from the dictionary (the word in any case); tkIdentifier when unknown.
    TtkTokenKind LookupWord(QStringView word) const;

    // Identifier rule of the dialect, for one code point.
    bool IsIdentChar(char32_t c) const;
    // The same rule applied at a position of a line: a surrogate pair counts by its whole code
    // point and a low surrogate never ends an identifier.
    bool IsIdentCharAt(QStringView line, qsizetype pos) const;

    const QStringList &TableNames() const { return FTableNames; }
    void SetTableNames(const QStringList &names);
    const QStringList &FunctionNames() const { return FFunctionNames; }
    void SetFunctionNames(const QStringList &names);
    void AddFunctionName(const QString &name);
    const QStringList &WordsToIgnore() const { return FWordsToIgnore; }
    void AddWordToIgnore(const QString &word);
    void ClearWordsToIgnore();

    // Defers dictionary rebuilds (and their change signal) until the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    TSynHighlighterAttributes *Attribute(int index) const { return FAttributes[index]; }
    TSynHighlighterAttributes *CommentAttri() const { return FAttributes[saComment]; }
    TSynHighlighterAttributes *ConditionalCommentAttri() const
    {
        return FAttributes[saConditionalComment];
    }
    TSynHighlighterAttributes *DataTypeAttri() const { return FAttributes[saDataType]; }
    TSynHighlighterAttributes *DefaultPackageAttri() const { return FAttributes[saDefaultPackage]; }
    TSynHighlighterAttributes *DelimitedIdentifierAttri() const
    {
        return FAttributes[saDelimitedIdentifier];
    }
    TSynHighlighterAttributes *ExceptionAttri() const { return FAttributes[saException]; }
    TSynHighlighterAttributes *FunctionAttri() const { return FAttributes[saFunction]; }
    TSynHighlighterAttributes *IdentifierAttri() const { return FAttributes[saIdentifier]; }
    TSynHighlighterAttributes *KeyAttri() const { return FAttributes[saKey]; }
    TSynHighlighterAttributes *NumberAttri() const { return FAttributes[saNumber]; }
    TSynHighlighterAttributes *PLSQLAttri() const { return FAttributes[saPLSQL]; }
    TSynHighlighterAttributes *SpaceAttri() const { return FAttributes[saSpace]; }
    TSynHighlighterAttributes *SQLPlusAttri() const { return FAttributes[saSQLPlus]; }
    TSynHighlighterAttributes *StringAttri() const { return FAttributes[saString]; }
    TSynHighlighterAttributes *SymbolAttri() const { return FAttributes[saSymbol]; }
    TSynHighlighterAttributes *TableNameAttri() const { return FAttributes[saTableName]; }
    TSynHighlighterAttributes *VariableAttri() const { return FAttributes[saVariable]; }

    // Base attribute indexes: 0 comment, 1 identifier, 2 keyword, 3 string, 4 white space,
    // 5 symbol; nullptr for any other.
    enum DefaultAttribute
    {
        daComment,
        daIdentifier,
        daKeyword,
        daString,
        daWhitespace,
        daSymbol
    };
    TSynHighlighterAttributes *GetDefaultAttribute(int index) const;
    // The attribute a token kind is drawn with; nullptr for the end-of-line token.
    TSynHighlighterAttributes *GetTokenAttribute(TtkTokenKind kind) const;

    QString SampleSource() const;
    QString DefaultFilter() const { return FDefaultFilter; }
    void SetDefaultFilter(const QString &filter) { FDefaultFilter = filter; }
    bool IsDefaultFilterStored() const;
    static QString GetFriendlyLanguageName() { return QStringLiteral("Korvane SQL"); }
    static QString GetLanguageName() { return QStringLiteral("KorvaneSQL"); }

    // Scans one line from a start range: its tokens (without the end-of-line token) and the
    // range at its end.
    int ScanLine(QStringView line, int startRange, QList<TSqlToken> *tokens = nullptr) const;

signals:
    // The dictionary or the dialect changed: every editor must scan its text again.
    void highlightChanged();
    // A display attribute changed: editors repaint with the new colours and styles.
    void attributesChanged();

private:
    void rebuildKeywords();
    void listsChanged();

    TSQLDialect FDialect = sqlStandard;
    TSqlKeywordTable FKeywords;
    QStringList FTableNames;
    QStringList FFunctionNames;
    QStringList FWordsToIgnore; // sorted, no duplicates, case-insensitive
    std::array<TSynHighlighterAttributes *, SqlAttributeCount> FAttributes{};
    QString FDefaultFilter;
    int FUpdateCount = 0;
    bool FRebuildPending = false;
};
