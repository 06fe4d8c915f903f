#include "SqlLiteralRules.h"

#include <atomic>

namespace {

enum : unsigned
{
    kDollar = 1,
    kEscape = 2,
    kBackslash = 4,
};

unsigned Encode(const TSqlLiteralRules &R)
{
    return (R.DollarQuotes ? kDollar : 0) | (R.EscapeStrings ? kEscape : 0) |
           (R.BackslashEscapes ? kBackslash : 0);
}

std::atomic<unsigned> g_sessionRules{Encode(TSqlLiteralRules::Default())};

} // namespace

TSqlLiteralRules TSqlLiteralRules::ForProtocol(const QString &Protocol)
{
    const auto Is = [&Protocol](const char16_t *Name) {
        return Protocol.compare(QStringView(Name), Qt::CaseInsensitive) == 0;
    };
    TSqlLiteralRules R;
    if (Is(u"postgresql")) {
        R.EscapeStrings = true;
    } else if (Is(u"mysql") || Is(u"mariadb")) {
        R.DollarQuotes = false;
        R.BackslashEscapes = true;
    } else if (Is(u"firebird")) {
        R.DollarQuotes = false;
    }
    // Anything else (no login, ODBC to an unknown server): the default rules.
    return R;
}

TSqlLiteralRules SessionLiteralRules()
{
    const unsigned Bits = g_sessionRules.load(std::memory_order_relaxed);
    TSqlLiteralRules R;
    R.DollarQuotes = Bits & kDollar;
    R.EscapeStrings = Bits & kEscape;
    R.BackslashEscapes = Bits & kBackslash;
    return R;
}

void SetSessionLiteralRules(const TSqlLiteralRules &Rules)
{
    g_sessionRules.store(Encode(Rules), std::memory_order_relaxed);
}
