/*
 * Decides which completion list to show, filters it as the user types and builds the text to
 * insert. Setup picks the list from the word before a dot, then SwitchList and FillList load it
 * from Source; if a list is not in memory, Missing requests it and returns Pending, and the work
 * resumes only when the engine is called again. Names are kept twice, as shown and as the
 * catalogue spells them, because lookups need the raw form. LastSchema and LastTable carry the
 * context from one pop-up to the next until a new login.
 */
#include "TypingPopupEngine.h"

#include "connections/connmanager/IdentRules.h"
#include "connections/connmanager/KeywordLists.h"
#include "foundation/sqllex/SqlStatementTests.h"
#include "foundation/strings/LiteralRoutines.h"

#include <algorithm>
#include <numeric>

namespace {

// A delimiter that is empty or longer than one character cannot be used as a single quote
// character, so the double quote stands in.
QChar QuoteOf(const TIdentCaseRules &Rules)
{
    return Rules.QuoteDelim.size() == 1 ? Rules.QuoteDelim.at(0) : QChar(u'"');
}

// A name the user typed or an alias holds, without the server's quotes (or double quotes);
// Quoted tells whether it had them.
QString PlainName(const QString &Name, const TIdentCaseRules &Rules, bool *Quoted = nullptr)
{
    const QString name = Name.trimmed();
    for (const QChar quote : {QuoteOf(Rules), QChar(u'"')}) {
        // At least two characters are needed, so a lone quote, which is front and back at once, is
        // not taken for a quoted name.
        if (name.size() >= 2 && name.front() == quote && name.back() == quote) {
            if (Quoted)
                *Quoted = true;
            return DequoteWith(name, quote);
        }
    }
    if (Quoted)
        *Quoted = false;
    return name;
}

// Servers fold the ASCII letters of unquoted names, whatever the desktop's locale.
QString FoldAscii(QString Name, bool Upper)
{
    for (QChar &c : Name) {
        if (Upper && c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
        else if (!Upper && c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return Name;
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The catalogue's own spelling of a typed name, read as the server reads it; empty when it is
// not there. A quoted name is taken as written, an unquoted one folded as the server stores
// names. A server that keeps names as written but compares them without case (MariaDB's
// lower_case_table_names 2, SQLite), and a backtick server storing them in lower case (1),
// match either without case.
QString FindName(const QStringList &List, const QString &Typed, const TIdentCaseRules &Rules)
{
    bool quoted = false;
    QString name = PlainName(Typed, Rules, &quoted);
    const bool folds = Rules.StoresUpper || Rules.StoresLower;
    // On a server that only stores upper case this is false: typed emp becomes EMP and must match
    // exactly, while quoted "emp" matches only emp. A server that folds nothing and is not case
    // sensitive gets true, and the first entry equal without case wins.
    const bool anyCase = !Rules.CaseSensitive &&
                         (!folds || Rules.StoresMixed || (Rules.StoresLower && QuoteOf(Rules) != u'"'));
    if (!anyCase && !quoted && folds)
        name = FoldAscii(name, Rules.StoresUpper);
    const Qt::CaseSensitivity cs = anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (const QString &item : List)
        if (item.compare(name, cs) == 0)
            return item;
    return QString();
}

bool StartsWithQuote(QStringView Text)
{
    return !Text.isEmpty() && (Text.front() == u'"' || Text.front() == u'`');
}

// The quotes a name is shown or typed in are no part of what is compared: "Ord" and "\"Ord"
// both find "Order Items" shown quoted, and "\"Ord" finds an entry shown unquoted.
QStringView Unquoted(const QString &Text)
{
    // The view points into Text, which must outlive it. Only the opening quote is cut, since a
    // name still being typed has no closing one.
    return StartsWithQuote(Text) ? QStringView(Text).mid(1) : QStringView(Text);
}

bool StartsWithText(const QString &Entry, const QString &Text)
{
    return Unquoted(Entry).startsWith(Unquoted(Text), Qt::CaseInsensitive);
}

} // namespace

// LastTable belongs to the previous connection and must not be offered on this one. CurrentObject
// is not touched, as Setup has cleared it already.
void TTypingPopupEngine::ResetForLogin()
{
    CurrentCatalog = Source->CurrentCatalog();
    CurrentSchema = Source->CurrentSchema();
    LastSchema = CurrentSchema;
    LastTable.clear();
    LastLoginCounter = Source->LoginCounter();
}

// Starts a pop-up for the current editor position. A forced request falls back to the table list
// in places where one caused by typing gives NoPopup, such as after an unknown qualified name.
TPopupFill TTypingPopupEngine::Setup(const QString &SelectedText, bool Forced)
{
    IsForcedPopup = Forced;
    ContextWord.clear();
    CurrentObject.clear();
    NewTempAliasString.clear();
    EditorSelection = SelectedText;
    if (!Source->Connected())
        return TPopupFill::NoPopup;

    if (Source->LoginCounter() > LastLoginCounter) {
        ResetForLogin();
    } else {
        // Within the same login the pop-up goes on where the last one ended: the same schema, with
        // the last table as the row to preselect.
        CurrentSchema = LastSchema;
        CurrentObject = LastTable;
    }

    TPopupListType list = pltTables;
    ContextWord = SelectedText;
    if (ContextTriggerChar == QLatin1Char('.')) {
        const TIdentCaseRules rules = Source->NameRules();
        // Cuts off the dot and everything after it. In "emp.na" the word after the dot starts at
        // column 5, so the first 3 characters, "emp", are searched.
        ContextWord = GetTrailingIdentifier(
            EditorLineText.left(std::max(EditorStartIndex - 2, 0)), true, QuoteOf(rules));
        // A leading digit means a number such as 12.5, whose dot qualifies nothing.
        if (!ContextWord.isEmpty() && ContextWord.at(0).isDigit())
            return TPopupFill::NoPopup;
        // A "." outside quotes: a qualified name such as "a.b".
        QString schemaPart, tablePart;
        ParseIdentName(ContextWord, schemaPart, tablePart);
        QStringList schemas, tables;
        if (!schemaPart.isEmpty() && !tablePart.isEmpty()) {
            // "schema.table.": that table's columns when both are known.
            if (!Source->CachedSchemas(schemas))
                return Missing(pltSchemas, QString(), QString());
            const QString schema = FindName(schemas, schemaPart, rules);
            // Tables are looked up only for a schema that was found; an unknown schema leaves the
            // table empty and takes the branch for unknown names below.
            if (!schema.isEmpty() && !Source->CachedTables(schema, tables))
                return Missing(pltTables, schema, QString());
            const QString table = schema.isEmpty() ? QString() : FindName(tables, tablePart, rules);
            if (!table.isEmpty()) {
                CurrentSchema = schema;
                CurrentObject = table;
                list = pltColumns;
            } else if (!IsForcedPopup) {
                return TPopupFill::NoPopup;
            }
        } else if (!schemaPart.isEmpty() || ContextWord.isEmpty()) {
            if (!IsForcedPopup)
                return TPopupFill::NoPopup;
        } else {
            // The word is tried as an alias, then as a schema, then as a table of the current
            // schema, and the first match wins. A list that is not in memory stops the search with
            // Pending, so a table is never chosen while a schema of that name might still turn up.
            const QString object = Source->ObjectFromAlias(ContextWord);
            if (!object.isEmpty()) {
                ParseIdentName(object, schemaPart, tablePart);
                // An alias may hold its object in quotes, but the column lookup takes raw names.
                CurrentObject = PlainName(tablePart, rules);
                CurrentSchema =
                    schemaPart.isEmpty() ? Source->CurrentSchema() : PlainName(schemaPart, rules);
                list = pltColumns;
            } else if (!Source->CachedSchemas(schemas)) {
                return Missing(pltSchemas, QString(), QString());
            } else if (const QString schema = FindName(schemas, ContextWord, rules); !schema.isEmpty()) {
                CurrentSchema = schema;
                // The list stays at tables, now those of this schema; the last table came from
                // elsewhere and must not be preselected.
                CurrentObject.clear();
            } else if (!Source->CachedTables(Source->CurrentSchema(), tables)) {
                return Missing(pltTables, Source->CurrentSchema(), QString());
            } else if (const QString table = FindName(tables, ContextWord, rules); !table.isEmpty()) {
                CurrentSchema = Source->CurrentSchema();
                CurrentObject = table;
                list = pltColumns;
            } else {
                // A word that is nothing known is taken as an alias about to be defined. The table
                // list opens, and once the user goes down into a table, FillList records the word
                // as an alias for it.
                NewTempAliasString = ContextWord;
            }
        }
    }
    return SwitchList(list);
}

TPopupFill TTypingPopupEngine::Missing(TPopupListType List, const QString &Schema,
                                       const QString &Table)
{
    // The callback captures a copy of OnListArrived and not the engine, so it stays valid if the
    // engine is gone when the answer comes.
    const std::function<void()> done = OnListArrived;
    // CurrentCatalog is passed for every list type because FillList looks up columns and
    // procedures with the same catalog.
    Source->Request(List, CurrentCatalog, Schema, Table, [done] {
        if (done)
            done();
    });
    return TPopupFill::Pending;
}

TPopupFill TTypingPopupEngine::SwitchList(TPopupListType ListType)
{
    CurrentListType = ListType;
    return FillList();
}

void TTypingPopupEngine::SetItems(const QStringList &Raw, bool Quote, bool Sort)
{
    // The same list as last time (lists in memory are shared, not copied): nothing to redo.
    if (Raw.isSharedWith(FLastRaw) && Quote == FLastQuote && Sort == FLastSort &&
        CaseChange == FLastCase && !Raw.isEmpty())
        return;
    // Entry i must belong to raw name i, so IdentQuoteAll has to return one entry per name, in the
    // given order.
    const QStringList shown = Quote ? Source->IdentQuoteAll(Raw, CaseChange) : Raw;
    SourceItemsList.clear();
    SourceRawNames.clear();
    if (Sort) {
        // Positions are sorted, not strings, so that the shown and the raw list can be put in the
        // same order.
        QList<int> order(Raw.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return shown.at(a).compare(shown.at(b), Qt::CaseInsensitive) < 0;
        });
        SourceItemsList.reserve(Raw.size());
        SourceRawNames.reserve(Raw.size());
        for (const int i : order) {
            SourceItemsList << shown.at(i);
            SourceRawNames << Raw.at(i);
        }
    } else {
        SourceItemsList = shown;
        SourceRawNames = Raw;
    }
    // Keeping this reference also keeps the list's data alive, so a different list cannot later
    // take its place in memory and pass for the same one in the check above.
    FLastRaw = Raw;
    FLastQuote = Quote;
    FLastSort = Sort;
    FLastCase = CaseChange;
}

QString TTypingPopupEngine::RawNameOf(const QString &Entry) const
{
    const qsizetype i = SourceItemsList.indexOf(Entry);
    // An entry that is not in the list, such as text the user typed, is reduced to its name by
    // removing the quotes.
    return i >= 0 ? SourceRawNames.at(i) : PlainName(Entry, Source->NameRules());
}

// Loads CurrentListType, clears the filter and picks the first row to select. When a list is
// missing it returns before SetItems, so the items of the previous list remain until the new one
// is there.
TPopupFill TTypingPopupEngine::FillList()
{
    CaseChange = Source->CaseChange();
    // Keywords come from the program itself and work without a connection.
    if (CurrentListType != pltKeywords && !Source->Connected())
        return TPopupFill::NoPopup;
    QStringList names;
    switch (CurrentListType) {
    case pltCatalogs:
        if (!Source->CachedCatalogs(names))
            return Missing(pltCatalogs, QString(), QString());
        SetItems(names, false, false);
        break;
    case pltSchemas:
        if (!Source->CachedSchemas(names))
            return Missing(pltSchemas, QString(), QString());
        SetItems(names, false, false);
        break;
    case pltTables:
        if (!Source->CachedTables(CurrentSchema, names))
            return Missing(pltTables, CurrentSchema, QString());
        SetItems(names, true, true);
        LastSchema = CurrentSchema;
        break;
    case pltColumns:
        if (!Source->CachedColumns(CurrentCatalog, CurrentSchema, CurrentObject, names))
            return Missing(pltColumns, CurrentSchema, CurrentObject);
        // An object without columns, for example an alias for a name the server does not know,
        // leads to the table list instead. CurrentObject is kept, so a similar name can be
        // preselected there.
        if (names.isEmpty())
            return SwitchList(pltTables);
        SetItems(names, true, false);
        LastTable = CurrentObject;
        if (!NewTempAliasString.isEmpty()) {
            QString target = CurrentObject;
            // The schema is added only when it is not the connection's own: emp in hr is recorded
            // as "hr.emp" when the current schema is app, and as "emp" when it is hr.
            if (!CurrentSchema.isEmpty() && !SameName(CurrentSchema, Source->CurrentSchema()))
                target = CurrentSchema + QLatin1Char('.') + CurrentObject;
            Source->AddTempAlias(NewTempAliasString, target);
        }
        break;
    case pltStoredProcedures:
        if (!Source->CachedProcedures(CurrentCatalog, CurrentSchema, names))
            return Missing(pltStoredProcedures, CurrentSchema, QString());
        SetItems(names, false, true);
        break;
    case pltKeywords:
        SetItems(Source->KeywordsUpperCase() ? UpperCaseKeywords() : LowerCaseKeywords(), false,
                 true);
        break;
    }
    MatchingList = SourceItemsList;
    CurrentString.clear();
    FInitialRow = MatchingList.isEmpty() ? -1 : 0;
    QString wanted;
    // Text selected in the editor takes priority; otherwise the schema or table in use is looked
    // for. Without a match the first row stays selected.
    if (!EditorSelection.isEmpty())
        wanted = EditorSelection;
    else if (CurrentListType == pltSchemas)
        wanted = CurrentSchema;
    else if (CurrentListType == pltTables)
        wanted = CurrentObject;
    if (!wanted.isEmpty())
        if (const int row = FindMatchingItem(wanted); row >= 0)
            FInitialRow = row;
    return TPopupFill::Show;
}

int TTypingPopupEngine::FindMatchingItem(const QString &Text) const
{
    for (int i = 0; i < MatchingList.size(); ++i)
        if (StartsWithText(MatchingList.at(i), Text))
            return i;
    return -1;
}

TPopupFill TTypingPopupEngine::LevelUp()
{
    ContextTriggerChar = QChar();
    // With the selection cleared, FillList preselects the schema or table the user is coming from.
    EditorSelection.clear();
    if (CurrentListType == pltTables)
        return SwitchList(pltSchemas);
    if (CurrentListType == pltColumns)
        return SwitchList(pltTables);
    return TPopupFill::Show;
}

TPopupFill TTypingPopupEngine::LevelDown(const QString &SelectedEntry)
{
    ContextTriggerChar = QChar();
    EditorSelection.clear();
    if (CurrentListType == pltSchemas) {
        if (!SelectedEntry.isEmpty())
            CurrentSchema = RawNameOf(SelectedEntry);
        return SwitchList(pltTables);
    }
    if (CurrentListType == pltTables) {
        // The shown entry may be quoted or in another case, so it is turned back into the raw name
        // while its list is still loaded; SwitchList replaces that list.
        CurrentObject = SelectedEntry.isEmpty() ? QString() : RawNameOf(SelectedEntry);
        if (!CurrentObject.isEmpty())
            return SwitchList(pltColumns);
    }
    return TPopupFill::Show;
}

TPopupKeyDownAction TTypingPopupEngine::KeyDownAction(int Key, int CaretColumn) const
{
    switch (Key) {
    case Qt::Key_Backspace:
        // Backspace stays with the editor while the caret is past EditorCharIndex. With 5 there,
        // it goes on at column 6 and closes the pop-up at 5.
        return CaretColumn > EditorCharIndex ? TPopupKeyDownAction::None
                                             : TPopupKeyDownAction::Hide;
    case Qt::Key_Tab:
        return TPopupKeyDownAction::Accept;
    case Qt::Key_Escape:
        return TPopupKeyDownAction::Hide;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return TPopupKeyDownAction::ToList;
    case Qt::Key_Return:
    // Enter does nothing at this stage; its character is what KeyPressAction turns into Accept.
    case Qt::Key_Enter:
        return TPopupKeyDownAction::Swallow;
    case Qt::Key_Left:
        return TPopupKeyDownAction::LevelUp;
    case Qt::Key_Right:
        return TPopupKeyDownAction::LevelDown;
    default:
        return TPopupKeyDownAction::None;
    }
}

TPopupKeyPressAction TTypingPopupEngine::KeyPressAction(QChar Key) const
{
    // Characters that can be part of a plain name, such as "_", "$", "#" and "@", are absent here,
    // so they extend the filter instead of accepting the entry.
    static const QString delimiters = QStringLiteral("\t \"`!%&'()*+,./:;<=>?[\\]^{|}");
    if (Key == QLatin1Char('\n') || Key == QLatin1Char('\r'))
        return TPopupKeyPressAction::Accept;
    if (delimiters.contains(Key))
        return TPopupKeyPressAction::AcceptPassOn;
    return TPopupKeyPressAction::Filter;
}

void TTypingPopupEngine::ApplyFilterKey(QChar Key)
{
    QString filter = CurrentString;
    // Character 8 is Backspace. On an empty filter chop does nothing.
    if (Key == QChar(8))
        filter.chop(1);
    else
        filter += Key;
    SetFilter(filter);
}

void TTypingPopupEngine::SetFilter(const QString &Filter)
{
    // Each call starts again from the full list, so shortening the filter brings entries back. An
    // empty filter matches them all.
    CurrentString = Filter;
    MatchingList.clear();
    for (const QString &entry : SourceItemsList)
        if (StartsWithText(entry, Filter))
            MatchingList << entry;
    // Only when nothing starts with the text are entries containing it taken: "item" finds
    // "order_items" as long as no entry begins with "item".
    if (MatchingList.isEmpty())
        for (const QString &entry : SourceItemsList)
            if (entry.contains(Unquoted(Filter), Qt::CaseInsensitive))
                MatchingList << entry;
    FInitialRow = MatchingList.isEmpty() ? -1 : 0;
}

QString TTypingPopupEngine::AcceptText(const QStringList &Entries)
{
    if (Entries.isEmpty())
        return QString();
    QStringList items = Entries;
    // With no qualifier typed, tables of another schema need it in front: EMP and DEPT chosen in
    // HR become "HR.EMP, HR.DEPT". After a typed "HR." the names are left as they are.
    if (ContextWord.isEmpty() && CurrentListType == pltTables && !CurrentSchema.isEmpty() &&
        !SameName(CurrentSchema, Source->CurrentSchema())) {
        const QString schema = Source->IdentQuote(CurrentSchema, CaseChange);
        for (QString &item : items)
            item = schema + QLatin1Char('.') + item;
    }
    // The first column follows the qualifier already in the editor, so the loop starts at 1. After
    // "e.", choosing id and name gives "id, e.name", and the line reads "e.id, e.name".
    if (CurrentListType == pltColumns && !ContextWord.isEmpty())
        for (int i = 1; i < items.size(); ++i)
            items[i] = ContextWord + QLatin1Char('.') + items.at(i);
    if (CurrentListType == pltTables) {
        LastSchema = CurrentSchema;
        // An item with a dot in it, such as one qualified above, leaves LastTable as it was.
        if (!items.first().contains(QLatin1Char('.')))
            LastTable = RawNameOf(Entries.first());
    }
    return items.join(QStringLiteral(", "));
}
