// The order a sort gives, beside the rule it keeps: texts as Qt compares them (case ignored,
// then case), exact decimals by every digit, however long.
#include "platform/db/DbDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

// Checks sort order by position instead of by value: a test loads values into a data set, numbers
// them 1, 2, 3 and so on in an id column, sorts on the value column and compares the ids it reads
// back. For texts the expected ids come from a stable sort with Qt's own comparison over generated
// strings; for decimals they are written out by hand. Both directions are checked, and values that
// compare equal must stay in the order they were appended.
class DbValuesSortOrder : public ::testing::Test
{
protected:
    void Setup(TFieldType type, const QStringList &values)
    {
        TDbColumnDesc id, v;
        id.Name = QStringLiteral("id");
        id.DataType = ftInteger;
        v.Name = QStringLiteral("v");
        v.DataType = type;
        // The text test fills the same data set once per prefix, so its expected ids hold only if
        // this call discards the earlier rows.
        ds.SetupColumns({id, v});
        for (int i = 0; i < values.size(); ++i)
            ds.AppendRecord({i + 1, values[i]});
    }
    QList<int> OrderBy(const char *index)
    {
        ds.SetIndexFieldNames(QLatin1String(index));
        QList<int> out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.append(ds.Fields(0)->AsInteger());
        return out;
    }
    TDbDataSet ds;
};

// Texts from pieces chosen by a fixed pseudo-random sequence: ASCII in both cases, letters
// that fold to ASCII (Kelvin sign, long s), sharp s, Greek sigmas, dotted and dotless i,
// characters outside the BMP (one with a lower-case form), NUL; optionally after a prefix
// every text shares, in varying case.
QStringList MixedTexts(int count, const QString &sharedPrefix)
{
    const QStringList pieces = {
        QStringLiteral("a"),      QStringLiteral("A"),      QStringLiteral("b"),
        QStringLiteral("B"),      QStringLiteral("z"),      QStringLiteral("_"),
        QStringLiteral("0"),      QStringLiteral(" "),      QStringLiteral("k"),
        QStringLiteral("K"),      QString(QChar(0x212A)),   QStringLiteral("s"),
        QString(QChar(0x017F)),   QString(QChar(0x00DF)),   QString(QChar(0x1E9E)),
        QString(QChar(0x03A3)),   QString(QChar(0x03C3)),   QString(QChar(0x03C2)),
        QString(QChar(0x0130)),   QString(QChar(0x0131)),   QString(QChar(0x00E9)),
        QString(QChar(0x00C9)),   QString(QChar(0xFFFD)),   QStringLiteral("\U0001F600"),
        QStringLiteral("\U00010400"), QStringLiteral("\U00010428"), QString(QChar(0)),
    };
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short cycles, so they are shifted out
        // before the remainder is taken.
        return (seed >> 8) % n;
    };
    QStringList out;
    for (int i = 0; i < count; ++i) {
        QString s;
        if (!sharedPrefix.isEmpty())
            s = next(2) ? sharedPrefix : sharedPrefix.toUpper();
        // Zero to six pieces: empty and repeated texts occur, which puts ties into the sort.
        const int n = int(next(7));
        for (int k = 0; k < n; ++k)
            s += pieces[int(next(uint32_t(pieces.size())))];
        out << s;
    }
    return out;
}

TEST_F(DbValuesSortOrder, TextsSortAsQtComparesThemCaseFirstIgnored)
{
    for (const QString &prefix : {QString(), QStringLiteral("customer-account-reference-")}) {
        const QStringList texts = MixedTexts(600, prefix);
        Setup(ftString, texts);
        QList<int> expected(texts.size());
        std::iota(expected.begin(), expected.end(), 1);
        // Ids start at 1 and list positions at 0, hence the subtraction. For "a" and "A" the first
        // comparison gives 0 and the second puts "A" (0x41) before "a" (0x61).
        auto compare = [&](int a, int b) {
            const QString &x = texts[a - 1], &y = texts[b - 1];
            const int r = x.compare(y, Qt::CaseInsensitive);
            return r != 0 ? r : x.compare(y, Qt::CaseSensitive);
        };
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return compare(a, b) < 0; });
        EXPECT_EQ(OrderBy("v"), expected) << qPrintable(prefix);
        // Starts again from arrival order and sorts with the test turned round; reversing the
        // ascending list would also reverse equal texts.
        std::iota(expected.begin(), expected.end(), 1);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return compare(a, b) > 0; });
        EXPECT_EQ(OrderBy("v DESC"), expected) << qPrintable(prefix);
    }
}

TEST_F(DbValuesSortOrder, DecimalsLongerThanTheirKeySortByEveryDigit)
{
    // A 1 with 300 zeros fits a double's range, but the same number plus 1 (id 15) would round to
    // the same double, so only the last digit separates ids 14 and 15.
    const QString big = QStringLiteral("1") + QString(300, QLatin1Char('0'));
    Setup(ftFMTBcd, {QStringLiteral("123456789012.5"),
                     QStringLiteral("123456789012.4"),
                     QStringLiteral("123456789012"),
                     QStringLiteral("-123456789012.5"),
                     QStringLiteral("-123456789012.4"),
                     QStringLiteral("1.0000000000002"),
                     QStringLiteral("1.0000000000001"),
                     QStringLiteral("1"),
                     QStringLiteral("1.000"),
                     QStringLiteral("-0"),
                     QStringLiteral("0"),
                     QStringLiteral("0.000000000000001"),
                     QStringLiteral("-0.000000000000001"),
                     big,
                     big.chopped(1) + QLatin1Char('1'),
                     QLatin1Char('-') + big,
                     QStringLiteral("NaN"),
                     QStringLiteral("-Infinity"),
                     QStringLiteral("Infinity"),
                     QStringLiteral("00012345678901234.5"),
                     QStringLiteral("12345678901234.49")});
    // NaN sorts above Infinity. The equal pairs 10, 11 (-0 and 0) and 8, 9 (1 and 1.000) keep this
    // order when descending too.
    EXPECT_EQ(OrderBy("v"), (QList<int>{18, 16, 4, 5, 13, 10, 11, 12, 8, 9, 7, 6, 3, 2, 1, 21,
                                         20, 14, 15, 19, 17}));
    EXPECT_EQ(OrderBy("v DESC"), (QList<int>{17, 19, 15, 14, 20, 21, 1, 2, 3, 6, 7, 8, 9, 12, 10,
                                              11, 13, 5, 4, 16, 18}));
}

} // namespace
