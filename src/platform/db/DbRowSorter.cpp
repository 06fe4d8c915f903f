#include "DbRowSorter.h"

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// An exact decimal text split into its parts: "-0012.500" is negative, "12" and "5".
struct TDecimal
{
    int Rank = 1; // 0 -Infinity, 1 a number, 2 Infinity, 3 NaN
    bool Negative = false;
    const char *Int = nullptr;
    int IntLen = 0;
    const char *Frac = nullptr;
    int FracLen = 0;
};

bool SplitDecimal(const char *p, int len, TDecimal &d)
{
    while (len > 0 && *p == ' ') {
        ++p;
        --len;
    }
    while (len > 0 && p[len - 1] == ' ')
        --len;
    int i = 0;
    if (i < len && (p[i] == '-' || p[i] == '+'))
        d.Negative = p[i++] == '-';
    if (i < len && unsigned((p[i] | 0x20) - 'a') < 26) {
        const QByteArray word = QByteArray(p + i, len - i).toLower();
        if (word == "nan") {
            d.Rank = 3;
            return true;
        }
        if (word == "infinity" || word == "inf") {
            d.Rank = d.Negative ? 0 : 2;
            return true;
        }
        return false;
    }
    while (i < len && p[i] == '0')
        ++i;
    d.Int = p + i;
    while (i < len && unsigned(p[i] - '0') <= 9)
        ++i;
    d.IntLen = int(p + i - d.Int);
    if (i < len && p[i] == '.') {
        d.Frac = p + ++i;
        while (i < len && unsigned(p[i] - '0') <= 9)
            ++i;
        d.FracLen = int(p + i - d.Frac);
        while (d.FracLen > 0 && d.Frac[d.FracLen - 1] == '0')
            --d.FracLen;
    }
    if (d.IntLen == 0 && d.FracLen == 0)
        d.Negative = false; // -0
    return i == len;
}

int Sign(long double x, long double y)
{
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Compares two exact decimal texts by value, digit by digit, so that no digit is lost to a
// binary number and no locale is asked. A text in another form (an exponent) is compared as
// a long double read in the C notation.
int CompareDecimalText(const char *a, int la, const char *b, int lb)
{
    TDecimal x, y;
    if (!SplitDecimal(a, la, x) || !SplitDecimal(b, lb, y)) {
        long double vx = 0, vy = 0;
        std::from_chars(a, a + la, vx);
        std::from_chars(b, b + lb, vy);
        return Sign(vx, vy);
    }
    if (x.Rank != y.Rank)
        return x.Rank < y.Rank ? -1 : 1;
    if (x.Rank != 1)
        return 0;
    if (x.Negative != y.Negative)
        return x.Negative ? -1 : 1;
    int r = 0;
    if (x.IntLen != y.IntLen) {
        r = x.IntLen < y.IntLen ? -1 : 1;
    } else {
        r = x.IntLen > 0 ? std::memcmp(x.Int, y.Int, size_t(x.IntLen)) : 0;
        if (r == 0) {
            const int n = std::min(x.FracLen, y.FracLen);
            r = n > 0 ? std::memcmp(x.Frac, y.Frac, size_t(n)) : 0;
            if (r == 0)
                r = x.FracLen == y.FracLen ? 0 : (x.FracLen < y.FracLen ? -1 : 1);
        }
        r = r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    return x.Negative ? -r : r;
}

// Order-preserving 64 bits of a split decimal: its class (-Infinity, negative, zero or
// positive, Infinity, NaN), then the number of integer digits and the first twelve digits.
// Whole when no digit was left out, so that equal prefixes mean equal values.
uint64_t DecimalPrefix(const TDecimal &d, bool &whole)
{
    constexpr int kDigits = 12;
    constexpr uint64_t kMagMask = (uint64_t(1) << 61) - 1;
    whole = true;
    switch (d.Rank) {
    case 0:
        return 0;
    case 2:
        return uint64_t(3) << 61;
    case 3:
        return uint64_t(4) << 61;
    default:
        break;
    }
    const int intLen = std::min(d.IntLen, 4095);
    whole = d.IntLen < 4095 && d.IntLen + d.FracLen <= kDigits;
    uint64_t mag = uint64_t(intLen);
    for (int i = 0; i < kDigits; ++i) {
        int digit = 0;
        if (i < d.IntLen)
            digit = d.Int[i] - '0';
        else if (i - d.IntLen < d.FracLen)
            digit = d.Frac[i - d.IntLen] - '0';
        mag = (mag << 4) | uint64_t(digit);
    }
    mag <<= 1; // 12 + 48 bits, one spare
    if (d.Negative)
        return (uint64_t(1) << 61) | (~mag & kMagMask);
    return (uint64_t(2) << 61) | mag;
}

inline int FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// Two texts of ASCII only: case-insensitive, then byte by byte. Their first `from` bytes are
// known to be equal but for case.
int CompareAscii(const char *a, int la, const char *b, int lb, int from)
{
    const int n = std::min(la, lb);
    for (int i = from; i < n; ++i) {
        const int ca = FoldAscii(static_cast<unsigned char>(a[i]));
        const int cb = FoldAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (la != lb)
        return la < lb ? -1 : 1; // the shorter is a folded prefix of the longer
    const int r = std::memcmp(a, b, size_t(n));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

template <typename A, typename B> int CompareQt(const A &a, const B &b)
{
    int r = a.compare(b, Qt::CaseInsensitive);
    if (r == 0)
        r = a.compare(b, Qt::CaseSensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

enum TKeyKind : uint8_t
{
    kExact,   // the prefix is the value
    kDecimal, // exact decimal text
    kText,    // UTF-8 text
    kBytes,   // raw bytes
    kClasses  // texts of SQLite values of several storage classes
};

// SQLite's order of its storage classes: numbers, texts, blobs.
int ClassRank(char Class)
{
    return Class == 'i' || Class == 'r' ? 0 : Class == 'b' ? 2 : 1;
}

// Two SQLite numbers by their texts, an integer against a real exactly (no integer past 2^53
// rounded to a neighbour).
int CompareSqliteNumbers(const char *a, int la, char ca, const char *b, int lb, char cb)
{
    if (ca == 'i' && cb == 'i') {
        int64_t x = 0, y = 0;
        std::from_chars(a, a + la, x);
        std::from_chars(b, b + lb, y);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ca != 'i' && cb != 'i') {
        double x = 0, y = 0;
        std::from_chars(a, a + la, x);
        std::from_chars(b, b + lb, y);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const bool flip = ca != 'i'; // so that x is the integer
    int64_t x = 0;
    double y = 0;
    std::from_chars(flip ? b : a, flip ? b + lb : a + la, x);
    std::from_chars(flip ? a : b, flip ? a + la : b + lb, y);
    int r = 0;
    if (y >= 9223372036854775808.0)
        r = -1;
    else if (y < -9223372036854775808.0)
        r = 1;
    else {
        const double whole = std::floor(y);
        const int64_t w = int64_t(whole);
        r = x < w ? -1 : (x > w ? 1 : (whole < y ? -1 : 0));
    }
    return flip ? -r : r;
}

enum TRowFlag : uint8_t
{
    kNull = 1,
    kHasPrefix = 2, // differing prefixes decide
    kWhole = 4,     // equal prefixes mean equal values
    kWide = 8,      // text holding more than ASCII: Data points to its UTF-16
    kFolded = 16    // text: equal prefixes mean texts equal but for case
};

// One key column turned into keys, by row number.
struct TPreparedColumn
{
    TKeyKind Kind = kExact;
    bool Desc = false;
    std::vector<uint64_t> Prefix;
    std::vector<uint8_t> Flags;
    std::vector<const void *> Data; // not for exact keys
    std::vector<int> Len;           // bytes, or UTF-16 units of a wide text
    std::vector<char16_t> Wide;     // UTF-16 of the wide texts
    std::vector<char> Classes;      // kClasses: each row's storage class
    int Skip = 0;                   // folded ASCII bytes every text starts with

    // Three-way, ascending, both rows not null.
    int CompareValues(int a, int b) const
    {
        const uint8_t fa = Flags[size_t(a)], fb = Flags[size_t(b)];
        const uint64_t pa = Prefix[size_t(a)], pb = Prefix[size_t(b)];
        if (fa & fb & kHasPrefix) {
            if (pa != pb)
                return pa < pb ? -1 : 1;
            if (fa & fb & kWhole)
                return 0;
        }
        const void *da = Data[size_t(a)], *db = Data[size_t(b)];
        const int la = Len[size_t(a)], lb = Len[size_t(b)];
        switch (Kind) {
        case kExact:
            return 0;
        case kDecimal:
            return CompareDecimalText(static_cast<const char *>(da), la,
                                      static_cast<const char *>(db), lb);
        case kClasses: {
            const char ca = Classes[size_t(a)], cb = Classes[size_t(b)];
            if (ClassRank(ca) == 0)
                return CompareSqliteNumbers(static_cast<const char *>(da), la, ca,
                                            static_cast<const char *>(db), lb, cb);
            if (ClassRank(ca) == 1)
                break;
            [[fallthrough]]; // a blob's literal, X'..', orders as its bytes
        }
        case kBytes: {
            const int m = std::memcmp(da, db, size_t(std::min(la, lb)));
            return m != 0 ? (m < 0 ? -1 : 1) : (la < lb ? -1 : (la > lb ? 1 : 0));
        }
        case kText:
            break;
        }
        const bool wa = fa & kWide, wb = fb & kWide;
        if (!wa && !wb)
            return CompareAscii(static_cast<const char *>(da), la, static_cast<const char *>(db),
                                lb, Skip);
        const auto ascii = [](const void *p, int n) {
            return QLatin1String(static_cast<const char *>(p), n);
        };
        const auto wide = [](const void *p, int n) {
            return QStringView(static_cast<const char16_t *>(p), n);
        };
        if (wa && wb)
            return CompareQt(wide(da, la), wide(db, lb));
        if (wa)
            return CompareQt(wide(da, la), ascii(db, lb));
        return -CompareQt(wide(db, lb), ascii(da, la));
    }

    // Three-way in the column's direction, nulls first ascending.
    int Compare(int a, int b) const
    {
        const bool na = Flags[size_t(a)] & kNull, nb = Flags[size_t(b)] & kNull;
        int r = 0;
        if (na || nb)
            r = na == nb ? 0 : (na ? -1 : 1);
        else
            r = CompareValues(a, b);
        return Desc ? -r : r;
    }
};

uint64_t FlipSign(int64_t v)
{
    return uint64_t(v) ^ (uint64_t(1) << 63);
}

uint64_t DoubleKey(double v)
{
    if (std::isnan(v))
        return ~uint64_t(0); // one value, after +Infinity
    if (v == 0)
        v = 0; // -0 equals 0
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
}

// Folded ASCII bytes that every non-null text of the column starts with.
int CommonTextPrefix(const TDbRowStore &st, int col)
{
    const char *first = nullptr;
    int common = 0;
    for (int r = 0, n = st.RowCount(); r < n; ++r) {
        if (st.IsNull(r, col))
            continue;
        int len = 0;
        const char *p = st.GetData(r, col, &len);
        if (!first) {
            first = p;
            common = 0;
            while (common < len && static_cast<unsigned char>(p[common]) < 0x80)
                ++common;
            continue;
        }
        int i = 0;
        const int m = std::min(common, len);
        while (i < m && static_cast<unsigned char>(p[i]) < 0x80 &&
               FoldAscii(static_cast<unsigned char>(p[i])) ==
                   FoldAscii(static_cast<unsigned char>(first[i])))
            ++i;
        common = i;
        if (common == 0)
            break;
    }
    return common;
}

// The storage classes of a text column's SQLite values, by row; empty unless they are of
// several kinds (texts alone sort as every text column does).
std::vector<char> MixedClasses(const TDbRowStore &st, const TDbSortColumn &key)
{
    const int n = st.RowCount();
    std::vector<char> classes(size_t(n), 0);
    int ranks = 0; // a bit for each rank met
    for (int r = 0; r < n; ++r) {
        if (st.IsNull(r, key.Column) || st.IsNull(r, key.ClassColumn))
            continue;
        int len = 0;
        const char *p = st.GetData(r, key.ClassColumn, &len);
        if (key.Column >= len)
            return {};
        classes[size_t(r)] = p[key.Column];
        ranks |= 1 << ClassRank(p[key.Column]);
    }
    if (ranks == 1 << 1 || ranks == 0)
        return {};
    return classes;
}

// The class decides first (the prefix), then the values within it.
void KeyByClasses(std::vector<char> classes, TPreparedColumn &pc)
{
    const int n = int(pc.Flags.size());
    pc.Kind = kClasses;
    pc.Classes = std::move(classes);
    for (int r = 0; r < n; ++r) {
        uint8_t &flags = pc.Flags[size_t(r)];
        if (flags & kNull)
            continue;
        pc.Prefix[size_t(r)] = uint64_t(ClassRank(pc.Classes[size_t(r)])) << 62;
        flags = uint8_t(kHasPrefix | (flags & kWide));
    }
}

TPreparedColumn Prepare(const TDbRowStore &st, const TDbSortColumn &key)
{
    const int n = st.RowCount();
    const int col = key.Column;
    const TDbStorage storage = st.ColumnStorage(col);
    TPreparedColumn pc;
    pc.Desc = key.Desc;
    pc.Prefix.assign(size_t(n), 0);
    pc.Flags.assign(size_t(n), 0);
    std::vector<char> classes;
    if (storage == TDbStorage::Text && key.ClassColumn >= 0)
        classes = MixedClasses(st, key);
    switch (storage) {
    case TDbStorage::Text:
        pc.Kind = (key.Type == ftFMTBcd || key.Type == ftBCD) && classes.empty() ? kDecimal
                                                                                 : kText;
        break;
    case TDbStorage::Bytes:
        pc.Kind = kBytes;
        break;
    default:
        pc.Kind = kExact;
        break;
    }
    if (pc.Kind != kExact) {
        pc.Data.assign(size_t(n), nullptr);
        pc.Len.assign(size_t(n), 0);
    }
    const int skip = pc.Kind == kText ? CommonTextPrefix(st, col) : 0;
    pc.Skip = skip;
    std::vector<size_t> wideAt; // rows whose Data is an offset into Wide until the end
    for (int r = 0; r < n; ++r) {
        uint8_t &flags = pc.Flags[size_t(r)];
        if (st.IsNull(r, col)) {
            flags = kNull;
            continue;
        }
        uint64_t &prefix = pc.Prefix[size_t(r)];
        switch (storage) {
        case TDbStorage::Bool:
            prefix = st.GetBool(r, col) ? 1 : 0;
            break;
        case TDbStorage::Int32:
        case TDbStorage::Date:
            prefix = FlipSign(st.GetInt32(r, col));
            break;
        case TDbStorage::Int64:
        case TDbStorage::Time:
        case TDbStorage::DateTime:
            prefix = FlipSign(st.GetInt64(r, col));
            break;
        case TDbStorage::Double:
            prefix = DoubleKey(st.GetDouble(r, col));
            break;
        case TDbStorage::Text:
        case TDbStorage::Bytes:
            break;
        }
        if (pc.Kind == kExact) {
            flags = kHasPrefix | kWhole;
            continue;
        }
        int len = 0;
        const char *p = st.GetData(r, col, &len);
        pc.Data[size_t(r)] = p;
        pc.Len[size_t(r)] = len;
        if (pc.Kind == kDecimal) {
            TDecimal d;
            if (SplitDecimal(p, len, d)) {
                bool whole = false;
                prefix = DecimalPrefix(d, whole);
                flags = kHasPrefix | (whole ? kWhole : 0);
            }
            continue;
        }
        if (pc.Kind == kBytes) {
            for (int b = 0; b < 8; ++b)
                prefix = (prefix << 8) | (b < len ? static_cast<unsigned char>(p[b]) : 0u);
            flags = kHasPrefix;
            continue;
        }
        bool ascii = true;
        for (int b = 0; b < len && ascii; ++b)
            ascii = static_cast<unsigned char>(p[b]) < 0x80;
        // A prefix only where its eight bytes are ASCII: other characters may fold to ASCII.
        bool keyed = true;
        for (int b = skip; b < skip + 8; ++b) {
            unsigned c = b < len ? static_cast<unsigned char>(p[b]) : 0u;
            if (c >= 0x80) {
                keyed = false;
                break;
            }
            prefix = (prefix << 8) | unsigned(FoldAscii(static_cast<unsigned char>(c)));
        }
        if (!keyed)
            prefix = 0;
        flags = keyed ? kHasPrefix : 0;
        // Nothing past the window (and no NUL inside it, which the padding looks like).
        if (keyed && len <= skip + 8 && !std::memchr(p + skip, 0, size_t(len - skip)))
            flags |= kFolded;
        if (!ascii) {
            const QString s = QString::fromUtf8(p, len);
            wideAt.push_back(size_t(r));
            pc.Data[size_t(r)] = reinterpret_cast<const void *>(pc.Wide.size());
            pc.Len[size_t(r)] = int(s.size());
            pc.Wide.insert(pc.Wide.end(), reinterpret_cast<const char16_t *>(s.constData()),
                           reinterpret_cast<const char16_t *>(s.constData()) + s.size());
            flags |= kWide;
        }
    }
    for (size_t r : wideAt)
        pc.Data[r] = pc.Wide.data() + reinterpret_cast<size_t>(pc.Data[r]);
    if (!classes.empty())
        KeyByClasses(std::move(classes), pc);
    return pc;
}

} // namespace

namespace {

// Asks the stop question every 65,536 comparisons, so that a sort of millions of rows ends
// soon after Stop without slowing its comparisons.
class TStopCheck
{
public:
    explicit TStopCheck(const std::function<bool()> &Stopped) : FStopped(Stopped) {}
    void operator()()
    {
        if (FStopped && (++FCount & 0xFFFF) == 0)
            Now();
    }
    void Now() const
    {
        if (FStopped && FStopped())
            throw EDbSortStopped(QStringLiteral("The sort was stopped."));
    }

private:
    const std::function<bool()> &FStopped;
    unsigned FCount = 0;
};

// The rows sorted by every key in full (the first key's prefix deciding where it can): for a
// first key some of whose values have no prefix.
void SortByComparison(const std::vector<TPreparedColumn> &cols, std::vector<int> &rows,
                      TStopCheck &check)
{
    struct Item
    {
        uint64_t Prefix;
        int Row;
        uint8_t Flags;
    };
    const TPreparedColumn &first = cols.front();
    std::vector<Item> items(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        items[i] = {first.Prefix[i], int(i), first.Flags[i]};
    const bool desc = first.Desc;
    auto less = [&](const Item &a, const Item &b) {
        check();
        int r = 0;
        if ((a.Flags | b.Flags) & kNull) {
            if ((a.Flags ^ b.Flags) & kNull)
                return bool(a.Flags & kNull) != desc;
        } else if (a.Flags & b.Flags & kHasPrefix && a.Prefix != b.Prefix) {
            return (a.Prefix < b.Prefix) != desc;
        } else if (!(a.Flags & b.Flags & kWhole)) {
            r = first.CompareValues(a.Row, b.Row);
            if (r != 0)
                return (r < 0) != desc;
        }
        for (size_t k = 1; k < cols.size(); ++k) {
            r = cols[k].Compare(a.Row, b.Row);
            if (r != 0)
                return r < 0;
        }
        return a.Row < b.Row;
    };
    std::sort(items.begin(), items.end(), less);
    for (size_t i = 0; i < items.size(); ++i)
        rows[i] = items[i].Row;
}

// Two passes where every value of the first key has a prefix: the rows sorted by that prefix
// alone (integers only), then each run of equal prefixes that the prefix does not settle
// sorted in full. Runs of equal values (many equal keys) need no second pass.
void SortByPrefix(const std::vector<TPreparedColumn> &cols, std::vector<int> &rows,
                  TStopCheck &check)
{
    struct Item
    {
        uint64_t Key;
        int Row;
        uint8_t Rank; // nulls before values ascending, after them descending
    };
    const TPreparedColumn &first = cols.front();
    const bool desc = first.Desc;
    std::vector<Item> items(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool null = first.Flags[i] & kNull;
        items[i] = {null ? 0 : (desc ? ~first.Prefix[i] : first.Prefix[i]), int(i),
                    uint8_t(null == desc ? 1 : 0)};
    }
    const auto byKey = [&check](const Item &a, const Item &b) {
        check();
        if (a.Rank != b.Rank)
            return a.Rank < b.Rank;
        if (a.Key != b.Key)
            return a.Key < b.Key;
        return a.Row < b.Row;
    };
    // Rows that arrived in order (a common case: the statement had its own ORDER BY) need one
    // pass; any other order fails the test early.
    if (!std::is_sorted(items.begin(), items.end(), byKey))
        std::sort(items.begin(), items.end(), byKey);
    for (size_t i = 0; i < items.size(); ++i)
        rows[i] = items[i].Row;
    std::vector<Item>().swap(items);

    // A run is settled on the first key when its values are all equal.
    auto settled = [&](size_t from, size_t to) {
        const uint8_t f0 = first.Flags[size_t(rows[from])];
        if (f0 & kNull)
            return true;
        for (size_t i = from; i < to; ++i) {
            const uint8_t f = first.Flags[size_t(rows[i])];
            if (f & kWhole)
                continue;
            if (!(f & kFolded))
                return false;
            // Equal but for case; equal when the bytes are too.
            const int a = rows[from], b = rows[i];
            const int la = first.Len[size_t(a)];
            if (la != first.Len[size_t(b)] ||
                std::memcmp(first.Data[size_t(a)], first.Data[size_t(b)], size_t(la)) != 0)
                return false;
        }
        return true;
    };
    const auto rest = [&](int a, int b) {
        check();
        for (size_t k = 1; k < cols.size(); ++k)
            if (const int r = cols[k].Compare(a, b))
                return r < 0;
        return a < b;
    };
    const auto full = [&](int a, int b) {
        check();
        if (const int r = first.Compare(a, b))
            return r < 0;
        return rest(a, b);
    };
    for (size_t from = 0; from < rows.size();) {
        const int r0 = rows[from];
        const bool null0 = first.Flags[size_t(r0)] & kNull;
        size_t to = from + 1;
        while (to < rows.size() && bool(first.Flags[size_t(rows[to])] & kNull) == null0 &&
               (null0 || first.Prefix[size_t(rows[to])] == first.Prefix[size_t(r0)]))
            ++to;
        if (to - from > 1) {
            if (!settled(from, to))
                std::sort(rows.begin() + ptrdiff_t(from), rows.begin() + ptrdiff_t(to), full);
            else if (cols.size() > 1)
                std::sort(rows.begin() + ptrdiff_t(from), rows.begin() + ptrdiff_t(to), rest);
        }
        from = to;
    }
}

} // namespace

std::vector<int> TDbRowSorter::Sort(const TDbRowStore &store,
                                    const std::vector<TDbSortColumn> &keys,
                                    const std::function<bool()> &Stopped)
{
    const int n = store.RowCount();
    std::vector<int> rows(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        rows[size_t(i)] = i;
    if (keys.empty() || n < 2)
        return rows;

    std::vector<TPreparedColumn> cols;
    cols.reserve(keys.size());
    TStopCheck check(Stopped);
    for (const TDbSortColumn &k : keys) {
        check.Now();
        cols.push_back(Prepare(store, k));
    }
    check.Now();
    const TPreparedColumn &first = cols.front();
    const bool everyPrefix =
        std::all_of(first.Flags.begin(), first.Flags.end(),
                    [](uint8_t f) { return (f & kNull) || (f & kHasPrefix); });
    if (everyPrefix)
        SortByPrefix(cols, rows, check);
    else
        SortByComparison(cols, rows, check);
    return rows;
}
