#pragma once

#include "HighlighterAttributes.h"
#include "SqlHighlighterTypes.h"
#include "SqlKeywordTable.h"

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

    THighlighterAttributes *Attribute(int index) const { return FAttributes[index]; }
    THighlighterAttributes *CommentAttri() const { return FAttributes[saComment]; }
    THighlighterAttributes *ConditionalCommentAttri() const
    {
        return FAttributes[saConditionalComment];
    }
    THighlighterAttributes *DataTypeAttri() const { return FAttributes[saDataType]; }
    THighlighterAttributes *DefaultPackageAttri() const { return FAttributes[saDefaultPackage]; }
    THighlighterAttributes *DelimitedIdentifierAttri() const
    {
        return FAttributes[saDelimitedIdentifier];
    }
    THighlighterAttributes *ExceptionAttri() const { return FAttributes[saException]; }
    THighlighterAttributes *FunctionAttri() const { return FAttributes[saFunction]; }
    THighlighterAttributes *IdentifierAttri() const { return FAttributes[saIdentifier]; }
    THighlighterAttributes *KeyAttri() const { return FAttributes[saKey]; }
    THighlighterAttributes *NumberAttri() const { return FAttributes[saNumber]; }
    THighlighterAttributes *PLSQLAttri() const { return FAttributes[saPLSQL]; }
    THighlighterAttributes *SpaceAttri() const { return FAttributes[saSpace]; }
    THighlighterAttributes *SQLPlusAttri() const { return FAttributes[saSQLPlus]; }
    THighlighterAttributes *StringAttri() const { return FAttributes[saString]; }
    THighlighterAttributes *SymbolAttri() const { return FAttributes[saSymbol]; }
    THighlighterAttributes *TableNameAttri() const { return FAttributes[saTableName]; }
    THighlighterAttributes *VariableAttri() const { return FAttributes[saVariable]; }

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
    THighlighterAttributes *GetDefaultAttribute(int index) const;
    // The attribute a token kind is drawn with; nullptr for the end-of-line token.
    THighlighterAttributes *GetTokenAttribute(TtkTokenKind kind) const;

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
    std::array<THighlighterAttributes *, SqlAttributeCount> FAttributes{};
    QString FDefaultFilter;
    int FUpdateCount = 0;
    bool FRebuildPending = false;
};
