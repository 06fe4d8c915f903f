/*
 * Checks the rewriting of the sheet list in a workbook's app properties, where one vector holds
 * group names with counts and another holds all titles in group order. App, Pair and Titles build
 * such a part as bytes, and the expected output is built with the same helpers, so the comparison
 * is exact down to the markup.
 */
#include "output/spreadsheet/AppSheetList.h"

#include <gtest/gtest.h>

namespace {

// TitleCount is passed apart from Titles, which are already joined bytes here. The fixed size of 4
// stands for two groups, a name and a count each.
QByteArray App(const QByteArray &Pairs, const QByteArray &Titles, int TitleCount)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
           "extended-properties\" xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/"
           "2006/docPropsVTypes\"><HeadingPairs><vt:vector size=\"4\" baseType=\"variant\">" +
           Pairs + "</vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"" +
           QByteArray::number(TitleCount) + "\" baseType=\"lpstr\">" + Titles +
           "</vt:vector></TitlesOfParts></Properties>";
}

QByteArray Pair(const char *Name, int Count)
{
    return QByteArray("<vt:variant><vt:lpstr>") + Name + "</vt:lpstr></vt:variant><vt:variant>" +
           "<vt:i4>" + QByteArray::number(Count) + "</vt:i4></vt:variant>";
}

// Names go in unescaped, so they must hold no & or <.
QByteArray Titles(const QStringList &Names)
{
    QByteArray out;
    for (const QString &n : Names)
        out += "<vt:lpstr>" + n.toUtf8() + "</vt:lpstr>";
    return out;
}

TEST(AppSheetList, TheWorksheetGroupIsFoundByItsTitlesWhereverItStands)
{
    // Charts listed first: the worksheets are the second group.
    const QByteArray app =
        App(Pair("Diagramme", 1) + Pair("Arbeitsblätter", 2), Titles({"Chart1", "Data", "SQL"}), 3);
    // The chart group takes the first title, so the worksheet titles start at the second. They
    // match the old names, and the group's count goes from 2 to 3 and the title vector from 3 to
    // 4.
    const QByteArray out = RewriteAppSheetList(app, {"Data", "SQL"}, {"Data", "SQL (2)", "SQL"});
    ASSERT_FALSE(out.isEmpty());
    EXPECT_TRUE(out.contains(Pair("Diagramme", 1) + Pair("Arbeitsblätter", 3)))
        << out.toStdString();
    EXPECT_TRUE(out.contains("<vt:vector size=\"4\" baseType=\"lpstr\">" +
                             Titles({"Chart1", "Data", "SQL (2)", "SQL"}) + "</vt:vector>"))
        << out.toStdString();
}

TEST(AppSheetList, APartItCannotMatchIsLeftAsItIs)
{
    const struct
    {
        const char *What;
        QByteArray Xml;
    } cases[] = {
        {"no lists", "<Properties><Application>x</Application></Properties>"},
        {"other sheet names", App(Pair("Worksheets", 2), Titles({"A", "B"}), 2)},
        {"count past the titles", App(Pair("Worksheets", 5), Titles({"Data", "SQL"}), 2)},
        {"count not a number", App("<vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant>"
                                   "<vt:variant><vt:i4>two</vt:i4></vt:variant>",
                                   Titles({"Data", "SQL"}), 2)},
        {"broken XML", "<Properties><HeadingPairs>"},
        {"empty", ""},
    };
    // An empty result is the sign that nothing was rewritten.
    for (const auto &c : cases)
        EXPECT_TRUE(RewriteAppSheetList(c.Xml, {"Data", "SQL"}, {"Data", "SQL", "New"}).isEmpty())
            << c.What;
}

} // namespace
