/*
 * Chooses the lexical rules for a server, either from its protocol name or from the product name a
 * driver reports, and packs them into an integer and back. Both lookups start from the defaults in
 * the header and change only what differs, sharing MySqlRules for MySQL and MariaDB. Bits and
 * FromBits both walk kFlags, so a rule missing from that list would be lost on the way.
 */
#include "DbSqlLexRules.h"

#include <array>

namespace {

using Flag = bool TSqlLiteralRules::*;

// Bit I of Bits() is field I of this list.
constexpr std::array<Flag, 16> kFlags = {
    &TSqlLiteralRules::DollarQuotes,
    &TSqlLiteralRules::EscapeStrings,
    &TSqlLiteralRules::BackslashEscapes,
    &TSqlLiteralRules::DoubleQuotedStrings,
    &TSqlLiteralRules::QQuotes,
    &TSqlLiteralRules::HashComments,
    &TSqlLiteralRules::DashCommentNeedsBlank,
    &TSqlLiteralRules::BacktickNames,
    &TSqlLiteralRules::BracketNames,
    &TSqlLiteralRules::NestedComments,
    &TSqlLiteralRules::VersionedComments,
    &TSqlLiteralRules::ParenthesizedSemicolons,
    &TSqlLiteralRules::RoutineBodies,
    &TSqlLiteralRules::TriggerBodies,
    &TSqlLiteralRules::CrEndsLineComment,
    &TSqlLiteralRules::LabelColons,
};

bool Is(const QString &Name, const char16_t *Value)
{
    return Name.compare(QStringView(Value), Qt::CaseInsensitive) == 0;
}

// DollarQuotes, QQuotes and CrEndsLineComment are on by default and have to be switched off here;
// the other assignments switch rules on.
TSqlLiteralRules MySqlRules()
{
    TSqlLiteralRules R;
    R.DollarQuotes = false;
    R.BackslashEscapes = true;
    R.DoubleQuotedStrings = true;
    R.QQuotes = false;
    R.HashComments = true;
    R.DashCommentNeedsBlank = true;
    R.BacktickNames = true;
    R.VersionedComments = true;
    R.CrEndsLineComment = false;
    R.LabelColons = true;
    return R;
}

} // namespace

// The whole name must match, in any case, unlike the substring search of ForProduct.
TSqlLiteralRules TSqlLiteralRules::ForProtocol(const QString &Protocol)
{
    if (Is(Protocol, u"mysql") || Is(Protocol, u"mariadb"))
        return MySqlRules();
    TSqlLiteralRules R;
    if (Is(Protocol, u"postgresql")) {
        R.EscapeStrings = true;
        R.NestedComments = true;
        R.ParenthesizedSemicolons = true;
        R.RoutineBodies = true;
    }
    else if (Is(Protocol, u"firebird")) {
        R.DollarQuotes = false;
        R.CrEndsLineComment = false;
    }
    // Anything else (no login, ODBC to a server not known yet): the default rules.
    return R;
}

TSqlLiteralRules TSqlLiteralRules::ForProduct(const QString &Product)
{
    // A product name may carry more than the bare name, so a part of it is enough. The first match
    // below wins.
    const auto Has = [&Product](const char *Name) {
        return Product.contains(QLatin1String(Name), Qt::CaseInsensitive);
    };
    if (Has("mysql") || Has("mariadb"))
        return MySqlRules();
    if (Has("postgres"))
        return ForProtocol(QStringLiteral("postgresql"));
    if (Has("firebird"))
        return ForProtocol(QStringLiteral("firebird"));
    TSqlLiteralRules R;
    if (Has("sqlite")) {
        R.DollarQuotes = false;
        R.BacktickNames = true;
        R.BracketNames = true;
        R.TriggerBodies = true;
        R.CrEndsLineComment = false;
    } else if (Has("sql server")) {
        R.DollarQuotes = false;
        R.BracketNames = true;
    }
    return R;
}

// The default rules have fields 0, 4 and 14 set, which gives 1 + 16 + 16384 = 16401. Reordering
// kFlags changes what a stored value means.
quint32 TSqlLiteralRules::Bits() const
{
    quint32 B = 0;
    for (size_t I = 0; I < kFlags.size(); ++I)
        if (this->*kFlags[I])
            B |= quint32(1) << I;
    return B;
}

// Each listed field is assigned, set or not, so defaults that are on get cleared too: 0 gives
// rules with all sixteen off. Bits above 15 are ignored.
TSqlLiteralRules TSqlLiteralRules::FromBits(quint32 Bits)
{
    TSqlLiteralRules R;
    for (size_t I = 0; I < kFlags.size(); ++I)
        R.*kFlags[I] = Bits & (quint32(1) << I);
    return R;
}
