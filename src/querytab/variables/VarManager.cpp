/*
 * Replaces the &name references of a script by values and holds the defined variables, bind
 * variables and COLUMN settings that go with it. MakeVarsFromScript keeps the text in BeforeText
 * and lists in VarList the references that still need a value; once those are filled in,
 * MakeAfterText walks the same text again and inserts them, so text and list must stay in step
 * between the two. Bind variables are copied into a query's parameters before a run and back after
 * it. Hidden values are also collected in FSecretValues, which the masking of other texts
 * searches.
 */
#include "VarManager.h"

#include "DefineCommand.h"

#include "querytab/parser/CommandLiteralRules.h"

#include "foundation/sqllex/SqlLex.h"
#include "foundation/strings/LiteralRoutines.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool IsNameChar(QChar c)
{
    // ASCII only, so a name ends at "$", "." or an accented letter: "&tab$x" refers to tab.
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

QChar CharAt(const QString &Text, int Pos1)
{
    // Positions are 1-based, and one outside the text gives a null character, so callers can look
    // ahead at the end of the text without a test of their own.
    return Pos1 >= 1 && Pos1 <= Text.size() ? Text.at(Pos1 - 1) : QChar();
}

// One ampersand reference: the doubled flag, the name and the position just past the name.
struct TVarRef
{
    bool Double = false;
    QString Name;
    int End = 0; // 1-based position after the name
};

TVarRef ReadRef(const QString &Text, int Pos1)
{
    // In "&&ab." at position 1 the name starts at 3 and the scan stops at 5, giving Double, "ab"
    // and End 5. A lone "&" gives an empty name and an End one past it, so a walk still moves on.
    TVarRef r;
    r.Double = CharAt(Text, Pos1 + 1) == u'&';
    int p = Pos1 + (r.Double ? 2 : 1);
    const int start = p;
    while (p <= Text.size() && IsNameChar(Text.at(p - 1)))
        ++p;
    r.Name = Text.mid(start - 1, p - start);
    r.End = p;
    return r;
}

// The substitution scan's message for an unterminated literal that starts with C.
[[noreturn]] void RaiseUnterminated(QChar C)
{
    // A literal with a prefix not listed here, such as N'...', gets the single quote message.
    switch (C.unicode()) {
    case u'"':
        throw EVarParseError(QStringLiteral("Unterminated double quote string literal."));
    case u'Q':
    case u'q':
        throw EVarParseError(QStringLiteral("Unterminated q' type string literal."));
    case u'$':
        throw EVarParseError(QStringLiteral("Unterminated dollar-quoted string literal."));
    default:
        throw EVarParseError(QStringLiteral("Unterminated single quote string literal."));
    }
}

// Just past the literal or quoted name that starts at P under Rules, or P when none does.
const QChar *LiteralEnd(const QChar *Begin, const QChar *P, const QChar *End,
                        const TSqlLiteralRules &Rules)
{
    // NQ'...' is reported as the q' literal it is.
    QChar Kind = *P;
    if ((Kind == u'N' || Kind == u'n') && P + 1 < End && (P[1] == u'Q' || P[1] == u'q'))
        Kind = P[1];
    // The lexer's error becomes the parse error of this scan. RaiseUnterminated does not return,
    // so no value is needed after the catch.
    try {
        if (Kind == u'"')
            return SqlLexDetail::SkipDoubleQuotedAt(P, End, Rules);
        if (Kind == u'`' || Kind == u'[')
            return SqlLexDetail::SkipQuotedNameAt(P, End, Rules);
        return SqlLexDetail::SkipLiteralAt(Begin, P, End, Rules);
    } catch (const ESqlLexError &) {
        // A `name` or [name] is a quoted name like "...".
        RaiseUnterminated(Kind == u'`' || Kind == u'[' ? QChar(u'"') : Kind);
    }
}

// Walks a statement as substitution sees it: references count in plain text, in string
// literals and in quoted names (in every form the literal rules know), not in comments (those
// the rules know too: "#" lines on MariaDB); "\&" is none. Literals end where the lexical routines
// say, so the scan and the script parser agree. OnRef gets the 1-based position of the first
// ampersand and returns where the walk goes on.
template <class F> void WalkReferences(const QString &Text, const TSqlLiteralRules &Rules, F OnRef)
{
    const QChar *Begin = Text.constData();
    const QChar *End = Begin + Text.size();
    const int n = int(Text.size());
    // Plain text and the inside of a literal alike: "\&" and "&" are what the walk looks for.
    const auto Reference = [&](int &i) {
        const QChar c = Text.at(i - 1);
        // Both characters are passed over together, or the next step would take the ampersand for
        // a reference. OnRef does not see them, so they stay in the built text, backslash
        // included.
        if (c == u'\\' && CharAt(Text, i + 1) == u'&') {
            i += 2;
            return true;
        }
        if (c == u'&') {
            i = OnRef(i);
            return true;
        }
        return false;
    };
    int i = 1;
    while (i >= 1 && i <= n) {
        const QChar c = Text.at(i - 1);
        // Comments are tested before references, which is what keeps an ampersand inside one from
        // counting.
        if ((c == u'-' || c == u'#') &&
            SqlLexDetail::IsLineCommentAt(Begin + (i - 1), End, Rules)) {
            // The lexical routines work on pointers; the added 1 turns the offset back into a
            // 1-based position.
            i = int(SqlLexDetail::SkipLineCommentPtr(Begin + (i - 1), End, Rules) - Begin) + 1;
            continue;
        }
        if (c == u'/' && SqlLexDetail::IsBlockCommentAt(Begin + (i - 1), End, Rules)) {
            SkipBlockCommentAtPos(Text, i, Rules);
            continue;
        }
        if (Reference(i))
            continue;
        const int after = int(LiteralEnd(Begin, Begin + (i - 1), End, Rules) - Begin) + 1;
        // An unchanged position means that no literal starts here, so this is one plain character.
        if (after == i) {
            ++i;
            continue;
        }
        // The inside of a literal is searched for references only, so "--" in it starts no
        // comment. For 'a&b' at position 1, after is 6: the reference at 3 moves j to 5, the
        // closing quote takes it to 6, and the walk goes on there.
        int j = i + 1;
        while (j < after) {
            if (!Reference(j))
                ++j;
        }
        // A reference may be read past the end of the literal; the larger position keeps the walk
        // from reading that part twice.
        i = std::max(j, after);
    }
}

QString TrimControl(const QString &Text)
{
    // Everything up to 0x20 goes, control characters included, but unlike QString::trimmed a
    // no-break space stays.
    int b = 0;
    int e = int(Text.size());
    while (b < e && Text.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && Text.at(e - 1).unicode() <= 0x20)
        --e;
    return Text.mid(b, e - b);
}

QString StripColons(QString Text)
{
    while (Text.startsWith(u':'))
        Text.remove(0, 1);
    while (Text.endsWith(u':'))
        Text.chop(1);
    return Text;
}

// A token with its enclosing quotes removed and doubled ones made single: a script argument
// in single quotes is taken as one in double quotes is.
QString UnquoteToken(QString Token)
{
    for (const QChar quote : {QChar(u'"'), QChar(u'\'')}) {
        // The length test keeps a single quote character from counting as both ends. Only one pair
        // is removed, as the loop stops at the first match: "a""b" becomes a"b.
        if (Token.size() >= 2 && Token.startsWith(quote) && Token.endsWith(quote)) {
            Token = Token.mid(1, Token.size() - 2);
            Token.replace(QString(2, quote), QString(quote));
            break;
        }
    }
    return Token;
}

// The bind variable a query parameter names: its name without one enclosing double quote.
QString ParamBindName(const IBindParam &Param)
{
    // Only the quotes are taken off here; blanks and leading colons are dropped by
    // NormalizeBindName during the lookup.
    QString name = Param.Name();
    if (name.startsWith(u'"'))
        name.remove(0, 1);
    if (name.endsWith(u'"'))
        name.chop(1);
    return name;
}

// Whether Text is a colon and a bind variable's name (as a statement writes one), and
// nothing else.
bool IsBindReference(const QString &Text)
{
    return Text.size() > 1 && Text.startsWith(u':') &&
           std::all_of(Text.begin() + 1, Text.end(),
                       [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; });
}

TSqlWordList LeadingWords(const QString &Text, int Count)
{
    TSqlWordList list;
    const QChar *b = Text.constData();
    ListLeadingWords(b, b + Text.size(), Count, list, true);
    return list;
}

} // namespace

TVarManager::TVarManager() = default;

TVarManager::~TVarManager()
{
    Clear();
    ClearCache();
}

QString TVarManager::UpperName(const QString &Name)
{
    // Only a to z are raised, so the length never changes and other letters stay case-sensitive: é
    // and É make two different names.
    QString r = Name;
    for (QChar &c : r) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    }
    return r;
}

TSqlLiteralRules TVarManager::LiteralRules() const
{
    // Rules set on this manager win over those of the session.
    return FLiteralRules ? *FLiteralRules : SessionLiteralRules();
}

void TVarManager::Clear()
{
    VarList.clear();
}

void TVarManager::ClearCache()
{
    VarCacheList.clear();
}

void TVarManager::MakeVarsFromScript(const QString &aScript)
{
    Clear();
    // NeedsVars tells that the text holds references at all. It is also set when all of them are
    // defined already and VarList stays empty, because the text must still be expanded.
    NeedsVars = false;
    BeforeText = aScript;
    WalkReferences(BeforeText, CommandLiteralRules(BeforeText, LiteralRules()), [this](int pos) {
        const TVarRef ref = ReadRef(BeforeText, pos);
        if (!ref.Name.isEmpty()) {
            NeedsVars = true;
            AddScriptVar(ref.Name, ref.Double, pos);
        }
        return ref.End;
    });
}

bool TVarManager::AddScriptVar(const QString &aVarName, bool aDouble, int aPos)
{
    const QString key = UpperName(aVarName);
    // A defined variable needs no entry; BuildAfterText takes its value from the cache.
    if (VarCacheList.count(key))
        return false;
    // A "&&" entry serves the later references of its name, while each single "&" before it gets
    // its own. "&a &a" makes two entries, "&&a &a" one, and "&a &&a &a" two.
    for (const auto &item : VarList) {
        if (item.first == key && item.second->FDouble)
            return true;
    }
    auto obj = std::make_unique<TVarObj>();
    obj->FName = aVarName;
    obj->FDouble = aDouble;
    obj->FPos = aPos;
    VarList.emplace_back(key, std::move(obj));
    return true;
}

void TVarManager::RemoveScriptVar(const QString &aVarName)
{
    const QString key = UpperName(aVarName);
    // Only the first entry of the name goes; entries for further single references remain.
    for (auto it = VarList.begin(); it != VarList.end(); ++it) {
        if (it->first == key) {
            VarList.erase(it);
            return;
        }
    }
}

QString TVarManager::BuildAfterText(bool Masked) const
{
    // A working copy with borrowed pointers: entries are struck off as they are used, while
    // VarList stays whole for another build, such as the masked one.
    std::vector<std::pair<QString, TVarObj *>> work;
    for (const auto &item : VarList)
        work.emplace_back(item.first, item.second.get());
    QString out;
    // The 1-based start of the text not yet copied to the output.
    int mark = 1;
    WalkReferences(BeforeText, CommandLiteralRules(BeforeText, LiteralRules()), [&](int pos) {
        TVarRef ref = ReadRef(BeforeText, pos);
        // An ampersand without a name is ordinary text. mark stays where it is, so the character
        // is copied with the next stretch.
        if (ref.Name.isEmpty())
            return ref.End;
        out += QStringView(BeforeText).mid(mark - 1, pos - mark);
        // One dot directly after the name ends it and is swallowed: with a set to 1, "&a.b" gives
        // "1b" and "&a..b" gives "1.b".
        if (CharAt(BeforeText, ref.End) == u'.')
            ++ref.End;
        const QString key = UpperName(ref.Name);
        QString value;
        auto cached = VarCacheList.find(key);
        // The cache is asked first, so a variable defined after MakeVarsFromScript wins over its
        // entry in VarList.
        if (cached != VarCacheList.end()) {
            value = Masked ? cached->second->DisplayValue() : cached->second->FValue;
        } else {
            auto it = work.begin();
            while (it != work.end() && it->first != key)
                ++it;
            // Reached when the list no longer covers the text, for instance after RemoveScriptVar
            // without a definition of that name.
            if (it == work.end())
                throw EVarParseError(QStringLiteral("Var parse error - Var not found."));
            value = it->second->FValue;
            // A single "&" uses its entry up, so the next one of that name takes the following
            // entry, in the order of the text. A "&&" entry stays for further use.
            if (!ref.Double && !it->second->FDouble)
                work.erase(it);
        }
        out += value;
        mark = ref.End;
        return ref.End;
    });
    // The rest after the last reference, or the whole text when there is none.
    out += QStringView(BeforeText).mid(mark - 1);
    return out;
}

void TVarManager::MakeAfterText()
{
    // If the build raises, AfterText is left holding the unexpanded script and not the result of
    // an earlier one.
    AfterText = BeforeText;
    AfterText = BuildAfterText(false);
}

QString TVarManager::MaskedAfterText() const
{
    return BuildAfterText(true);
}

QString TVarManager::MaskHiddenValues(const QString &Text) const
{
    // Longest first, so a hidden value inside a longer one never leaves part of that one.
    QStringList hidden = FSecretValues;
    if (hidden.isEmpty())
        return Text;
    std::stable_sort(hidden.begin(), hidden.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // Every occurrence, also one joined to other characters ('x_&pw', '&pw.123'): the value
    // is secret wherever it stands.
    const auto occursAt = [&](qsizetype at, const QString &value) {
        return QStringView(Text).mid(at).startsWith(value);
    };
    QString out;
    out.reserve(Text.size());
    // The text is read once from left to right, so an inserted mask is not searched again. With
    // the values "ab" and "abc", "xabcd" becomes "x********d".
    qsizetype i = 0;
    while (i < Text.size()) {
        const QString *match = nullptr;
        for (const QString &value : hidden) {
            if (occursAt(i, value)) {
                match = &value;
                break;
            }
        }
        if (match) {
            out += QString::fromUtf16(HiddenValueMask);
            // A match has to move the position on; AddCacheVar keeps empty values out of the list,
            // as one would hold the loop here forever.
            i += match->size();
        } else {
            out += Text.at(i++);
        }
    }
    return out;
}

bool TVarManager::AddCacheVar(const QString &aVarName, const QString &aVarValue, bool Hidden)
{
    const QString key = UpperName(aVarName);
    // An absent name gets an empty slot, which is filled at once. On redefinition the object and
    // its first spelling stay, and only the value and the hidden flag change.
    auto &slot = VarCacheList[key];
    if (!slot) {
        slot = std::make_unique<TCacheObj>();
        slot->FName = aVarName;
    }
    slot->FValue = aVarValue;
    slot->FHidden = Hidden;
    // The value stays listed when the variable is later redefined or undefined, so texts that
    // still contain it go on being masked.
    if (Hidden && !aVarValue.isEmpty() && !FSecretValues.contains(aVarValue))
        FSecretValues << aVarValue;
    return true;
}

bool TVarManager::HoldsSecret(const QString &Value) const
{
    // Containment, not equality: a value with the secret joined to other text counts as well.
    return std::any_of(FSecretValues.begin(), FSecretValues.end(),
                       [&Value](const QString &Secret) { return Value.contains(Secret); });
}

TCacheObj *TVarManager::GetCacheVar(const QString &aVarName) const
{
    auto it = VarCacheList.find(UpperName(aVarName));
    // The manager keeps ownership; the pointer is good until the variable is undefined or the
    // cache is cleared.
    return it == VarCacheList.end() ? nullptr : it->second.get();
}

void TVarManager::Define(const QString &aStatement, bool Hidden)
{
    const TDefineCommand define = ParseDefineCommand(aStatement);
    // DEFINE alone or with just a name sets nothing.
    if (!define.HasValue)
        return;
    const QString &name = define.Name;
    QString value = define.Value;
    // Only a colon and a name reads a bind variable: "::1" and ":" are values as written.
    if (!value.contains(u'"')) {
        // An undeclared bind variable reads as an empty string, and the name is then defined as
        // empty.
        if (IsBindReference(value))
            value = GetBindVarValue(value.mid(1));
    } else if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
        // Unquoted first: "" is the empty value, not one quote.
        value = value.mid(1, value.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    } else {
        // Quotes that do not enclose the value stay, and only doubled ones collapse: a""b becomes
        // a"b. Single quotes are part of a defined value, unlike in ArgsDefine.
        value.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    const bool derived = !Hidden && HoldsSecret(value);
    // Hidden is passed on without derived, so a value that merely contains a secret does not enter
    // FSecretValues as a whole; only its flag is set afterwards.
    AddCacheVar(name, value, Hidden);
    // Hidden from the define editor; the secret inside is masked elsewhere already.
    if (derived)
        GetCacheVar(name)->FHidden = true;
}

void TVarManager::Undefine(const QString &aStatement)
{
    const QString name = ParseUndefineCommand(aStatement).Name;
    if (!name.isEmpty())
        VarCacheList.erase(UpperName(name));
}

void TVarManager::ArgsDefine(const QString &scriptline)
{
    const TSqlWordList words = LeadingWords(scriptline, 14);
    // The first word defines variable 1, the second variable 2, up to 14. An empty word leaves its
    // number as it was.
    for (int i = 0; i < words.size() && i < 14; ++i) {
        if (!words.at(i).Text.isEmpty())
            AddCacheVar(QString::number(i + 1), UnquoteToken(words.at(i).Text));
    }
}

void TVarManager::ArgsUndefine()
{
    // Numbers without a definition are passed over by Undefine, so the range may exceed the 14
    // that ArgsDefine sets.
    for (int i = 1; i <= 20; ++i)
        Undefine(QStringLiteral("UNDEFINE ") + QString::number(i));
}

// ---------------------------------------------------------------- bind variables

QString TVarManager::NormalizeBindName(const QString &aVarName)
{
    // Blanks go first, or a colon behind them would not be seen at the start: " :x" becomes "x".
    QString name = TrimControl(aVarName);
    while (name.startsWith(u':'))
        name.remove(0, 1);
    return name;
}

int TVarManager::BindVarIndex(const QString &aVarName) const
{
    // Names are stored normalized by AddBindVar, so the stored side only needs its case raised.
    const QString name = UpperName(NormalizeBindName(aVarName));
    for (int i = 0; i < int(BindVarList.size()); ++i) {
        if (UpperName(BindVarList[i].first) == name)
            return i;
    }
    return -1;
}

int TVarManager::AddBindVar(const QString &aVarName, const QString &aVarType,
                            TParamType aVarParamType)
{
    // Both spellings end up as REFCURSOR, so FType holds one text for a cursor.
    const QString type = aVarType.compare(QLatin1String("CURSOR"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("REFCURSOR")
                             : UpperName(aVarType);
    const QString name = NormalizeBindName(aVarName);
    // Declaring a name again drops the old variable with its value and result set. The new one
    // goes to the end, so the indexes behind the old place move down by one.
    DeleteBindVar(name);
    auto obj = std::make_unique<TBindObj>();
    obj->FName = name;
    obj->FType = type;
    obj->FParamType = aVarParamType;
    obj->FDataType = TBindObj::GetDataTypeFromString(type);
    // Numeric types start at zero; a variable of another type starts empty.
    if (type == QLatin1String("NUMBER") || type == QLatin1String("FLOAT"))
        obj->FValue = QStringLiteral("0.0");
    else if (type == QLatin1String("INTEGER") || type == QLatin1String("INT") ||
             type == QLatin1String("BIGINT") || type == QLatin1String("INT64"))
        obj->FValue = QStringLiteral("0");
    BindVarList.emplace_back(name, std::move(obj));
    return int(BindVarList.size()) - 1;
}

void TVarManager::SetBindVarValue(const QString &aVarName, const QString &aVarValue,
                                  TParamType aVarParamType)
{
    TBindObj *obj = GetBindVarObjectByName(aVarName);
    // An unknown name is declared on the spot as a string. The direction passed in matters only
    // then; an existing variable keeps its own.
    if (!obj)
        obj =
            BindVarList[AddBindVar(aVarName, QStringLiteral("string"), aVarParamType)].second.get();
    obj->FValue = aVarValue;
}

QString TVarManager::GetBindVarValue(const QString &aVarName) const
{
    const TBindObj *obj = GetBindVarObjectByName(aVarName);
    return obj ? obj->FValue : QString();
}

QString TVarManager::GetBindVarType(const QString &aVarName) const
{
    const TBindObj *obj = GetBindVarObjectByName(aVarName);
    return obj ? obj->FType : QString();
}

TBindObj *TVarManager::GetBindVarObjectByName(const QString &aVarName) const
{
    const int i = BindVarIndex(aVarName);
    return i < 0 ? nullptr : BindVarList[i].second.get();
}

TBindObj *TVarManager::GetBindVarObjectByIndex(int index) const
{
    if (index < 0 || index >= int(BindVarList.size()))
        return nullptr;
    return BindVarList[index].second.get();
}

bool TVarManager::DeleteBindVar(const QString &aVarName)
{
    const int i = BindVarIndex(aVarName);
    if (i >= 0)
        BindVarList.erase(BindVarList.begin() + i);
    // True also when there was no such variable: afterwards the name is free either way.
    return true;
}

void TVarManager::ClearAllBindVars()
{
    BindVarList.clear();
}

IVarDataSet *TVarManager::GetBindVarDataSet(const QString &aVarName) const
{
    const TBindObj *obj = GetBindVarObjectByName(aVarName);
    return obj ? obj->FDataSet.get() : nullptr;
}

void TVarManager::SetBindVarDataSet(const QString &aVarName, std::unique_ptr<IVarDataSet> aDataSet)
{
    TBindObj *obj = GetBindVarObjectByName(aVarName);
    // A missing variable is declared as an output REFCURSOR to hold the result.
    if (!obj)
        obj = BindVarList[AddBindVar(aVarName, QStringLiteral("REFCURSOR"), ptOutput)].second.get();
    // Handing in the data set that is already held would give it two owners. The extra one lets go
    // without deleting, since otherwise the object would be destroyed while FDataSet still points
    // to it.
    if (obj->FDataSet.get() != aDataSet.get())
        obj->FDataSet = std::move(aDataSet);
    else
        (void)aDataSet.release(); // already held
}

bool TVarManager::IsDataSetInBindList(const IVarDataSet *aDataSet) const
{
    if (!aDataSet)
        return false;
    for (const auto &item : BindVarList) {
        if (item.second->FDataSet.get() == aDataSet)
            return true;
    }
    return false;
}

void TVarManager::ProcessParamsPreRun(IBindParams &AParams, const QString &ANullText,
                                      const IBindSProcCall *) const
{
    for (int i = 0; i < AParams.Count(); ++i) {
        IBindParam &param = AParams.Param(i);
        const TBindObj *obj = GetBindVarObjectByName(ParamBindName(param));
        // A parameter without a variable keeps what the driver gave it; UndeclaredBindName finds
        // the first of these.
        if (!obj)
            continue;
        param.SetParamType(obj->FParamType);
        param.SetDataType(obj->FDataType);
        // Output and result parameters get their direction and type but no value.
        if (obj->FParamType != ptUnknown && obj->FParamType != ptInput &&
            obj->FParamType != ptInputOutput)
            continue;
        // The first case that fits decides: the null text in any ASCII case clears the parameter,
        // other text is passed as it is, and an empty value becomes an empty string for the four
        // text types. For other types an empty value sets nothing. An empty null text switches the
        // first case off.
        if (!ANullText.isEmpty() && UpperName(obj->FValue) == UpperName(ANullText))
            param.Clear();
        else if (!obj->FValue.isEmpty())
            param.SetAsString(obj->FValue);
        else if (obj->FDataType == ftString || obj->FDataType == ftMemo ||
                 obj->FDataType == ftWideString || obj->FDataType == ftWideMemo)
            param.SetAsString(QString());
    }
}

QString TVarManager::UndeclaredBindName(IBindParams &AParams) const
{
    for (int i = 0; i < AParams.Count(); ++i) {
        const QString name = ParamBindName(AParams.Param(i));
        // The first undeclared name in parameter order; an empty result means that no such name
        // was found.
        if (!GetBindVarObjectByName(name))
            return name;
    }
    return QString();
}

void TVarManager::ProcessParamsPostRun(IBindParams &AParams, const IBindSProcCall *SProcInfo)
{
    for (int i = 0; i < AParams.Count(); ++i) {
        IBindParam &param = AParams.Param(i);
        // Tested before the direction, so an input parameter of this type raises too. Parameters
        // before it have been copied back by then.
        if (param.DataType() == ftDataSet)
            throw EVarManagerError(QStringLiteral("Dataset results are not currently supported."));
        QString name;
        switch (param.ParamType()) {
        case ptOutput:
        case ptInputOutput:
            if (SProcInfo) {
                const QString arg = SProcInfo->GetParamVarFromIndex(i);
                // An argument written without a colon is no bind variable, so there is nowhere to
                // put the value. The continue goes on with the next parameter, not just out of the
                // switch.
                if (!arg.startsWith(u':'))
                    continue;
                name = StripColons(arg);
            } else {
                name = param.Name();
            }
            break;
        case ptResult:
            if (SProcInfo) {
                name = StripColons(SProcInfo->ResultVarName()).trimmed();
                // A function result without a named variable still gets a place; SetBindVarValue
                // declares it as a string if it does not exist yet.
                if (name.isEmpty())
                    name = QStringLiteral("FunctionResult");
            } else {
                name = param.Name();
            }
            break;
        case ptUnknown:
        case ptInput:
            continue;
        }
        SetBindVarValue(name, param.AsString(), param.ParamType());
    }
}

// ---------------------------------------------------------------- column settings

void TVarManager::AddColumnSetting(const QString &ColName, TColSettingType Setting,
                                   const QString &Value)
{
    if (ColName.isEmpty())
        throw EVarManagerError(QStringLiteral("Column property settings must have a name."));
    // The entry is made by the first setting of a column; later ones change only their own field.
    auto &slot = ColumnSettingsList[ColName];
    if (!slot) {
        slot = std::make_unique<TColSettingsObj>();
        slot->FName = ColName;
    }
    const QString value = StripOuterChar(Value, u'"');
    switch (Setting) {
    case csHeading:
        slot->FHeading = value;
        break;
    case csFormat:
        // Converted when stored, so FFormat holds the display mask and not the text as typed.
        slot->FFormat = ConvertNumberMask(value);
        break;
    case csJustify:
        // "right" is kept as "R", the form TColSettingsObj::GetAlignment compares with.
        slot->FJustify = UpperName(value.left(1));
        break;
    case csAlias:
        slot->FAlias = value;
        break;
    case csNullText:
        slot->FNullText = value;
        break;
    case csOnOff:
        // Any text other than ON, in whatever case, switches the column's settings off.
        slot->FOn = UpperName(value) == QLatin1String("ON");
        break;
    case csBlobExt: {
        int b = 0;
        int e = int(value.size());
        // Blanks and dots go from both ends only: " .txt" becomes "txt", while "tar.gz" keeps its
        // inner dot.
        auto trimmable = [](QChar c) { return c == u' ' || c == u'.'; };
        while (b < e && trimmable(value.at(b)))
            ++b;
        while (e > b && trimmable(value.at(e - 1)))
            --e;
        slot->FBlobExtension = value.mid(b, e - b);
        break;
    }
    }
}

void TVarManager::ClearColumnSetting(const QString &ColName, TColSettingType Setting)
{
    // find is used because the index operator would create an entry for a column that has none.
    auto it = ColumnSettingsList.find(ColName);
    if (it == ColumnSettingsList.end())
        return;
    TColSettingsObj &s = *it->second;
    switch (Setting) {
    case csHeading:
        // Each case restores the value a new object starts with. A heading needs its marker, as an
        // empty one would count as set.
        s.FHeading = TColSettingsObj::HeadingNotSet();
        break;
    case csFormat:
        s.FFormat.clear();
        break;
    case csJustify:
        s.FJustify.clear();
        break;
    case csAlias:
        s.FAlias.clear();
        break;
    case csNullText:
        s.FNullText.clear();
        break;
    case csOnOff:
        s.FOn = true;
        break;
    case csBlobExt:
        s.FBlobExtension.clear();
        break;
    }
}

void TVarManager::ClearColumnSettings(const QString &ColName)
{
    ColumnSettingsList.erase(ColName);
}

void TVarManager::ClearAllColumnSettings()
{
    ColumnSettingsList.clear();
}

TColSettingsObj *TVarManager::GetColumnSettings(const QString &ColName) const
{
    auto it = ColumnSettingsList.find(ColName);
    // A setting given under a quoted name is stored with its quotes, while the caller may ask with
    // the bare name, so that form is tried second.
    if (it == ColumnSettingsList.end())
        it = ColumnSettingsList.find(u'"' + ColName + u'"');
    return it == ColumnSettingsList.end() ? nullptr : it->second.get();
}

bool TVarManager::AddScriptColVar(const QString &aColVarName, const QString &aPromptVarName)
{
    const QString key = UpperName(aColVarName);
    for (auto &item : ColVarList) {
        if (item.first == key) {
            // Linking a column again only changes the target variable and keeps the link's place
            // in the list.
            item.second->FVarName = aPromptVarName;
            return true;
        }
    }
    auto obj = std::make_unique<TColVarObj>();
    obj->FColumnName = aColVarName;
    obj->FVarName = aPromptVarName;
    ColVarList.emplace_back(key, std::move(obj));
    return true;
}

void TVarManager::FillPrompVarsFromColumns(IVarDataSet *Query)
{
    if (!Query || ColVarList.empty() || Query->RecordCount() <= 0)
        return;
    for (const auto &item : ColVarList) {
        const int field = Query->FindField(item.first);
        if (field < 0)
            continue;
        // FieldText reads the current record, so the move to the last one comes first. The cursor
        // is left there and not put back.
        if (Query->MoveTo(Query->RecordCount() - 1))
            AddCacheVar(item.second->FVarName, Query->FieldText(field));
    }
}

QString TVarManager::ConvertNumberMask(const QString &Format)
{
    // The prefix marks a mask to be used as written; only the prefix is removed.
    if (UpperName(Format.left(3)) == QLatin1String("KH_"))
        return Format.mid(3);
    // A text width ("A9") is no number mask, though it holds a 9.
    static const QRegularExpression textWidth(QStringLiteral("^[Aa][0-9]+$"));
    // A format with neither a 9 nor EEEE, such as "0000", is returned as it is.
    if ((!Format.contains(u'9') && !Format.contains(QLatin1String("EEEE"))) ||
        textWidth.match(Format).hasMatch())
        return Format;
    if (Format.startsWith(u'~'))
        return Format.mid(1);
    QString text = Format;
    // Taken out as a whole, and before the upper-casing, because the loop below would read its D
    // as a decimal point and its E as an exponent.
    const qsizetype date = text.indexOf(QLatin1String("DATE"));
    if (date >= 0)
        text.remove(date, 4);
    text = UpperName(text);
    const qsizetype e4 = text.indexOf(QLatin1String("EEEE"));
    // Folded to one letter, as the loop writes "E+" for each E: "9.99EEEE" becomes "#.##E+".
    if (e4 >= 0)
        text.replace(e4, 4, QStringLiteral("E"));
    QString mask;
    // "L999G990D00" is turned into $###,##0.00 here, and the step after the loop makes it
    // "$"###,##0.00.
    for (QChar c : text) {
        switch (c.unicode()) {
        case '$':
        case ',':
        case '.':
        case '0':
            mask += c;
            break;
        case '9':
            mask += u'#';
            break;
        case 'C':
        case 'L':
        case 'U':
            mask += u'$';
            break;
        case 'D':
            mask += u'.';
            break;
        case 'G':
            mask += u',';
            break;
        case 'E':
            mask += QStringLiteral("E+");
            break;
        // Characters without a counterpart are dropped: "999MI" gives "###".
        default:
            break;
        }
    }
    // Wherever currency signs stood, and however many, one remains, quoted as literal text at the
    // front.
    if (mask.contains(u'$')) {
        mask.remove(u'$');
        mask.prepend(QStringLiteral("\"$\""));
    }
    return mask;
}
