/*
 * Turns metadata results into lists of schema objects, which the lists own. The three builders
 * follow one path: walk the rows, ask the stop check now and then, and sort by raw name at the
 * end; a stopped build returns at once, unsorted. FilterSystemObjects and AllObjects give plain
 * pointers into such a list, valid only as long as its objects live. DatabaseDetails fills the
 * same type of list from server properties and keeps the order in which they are added.
 */
#include "SchemaObjectLists.h"

#include "platform/db/DbDataSet.h"
#include "platform/db/DbField.h"

#include <algorithm>

namespace SchemaObjectLists {

namespace {

// Maps "a" (97) to "A" (65) and leaves a letter such as "é" alone, so the order does not depend on
// the locale.
QChar FoldAscii(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}

// Checked every few hundred rows: the check may take a lock.
bool StopNow(const TStopCheck &stop, int row)
{
    // Row 0 asks too, so a build cancelled before it starts returns an empty list; the next checks
    // come at rows 256 and 512.
    return stop && (row & 255) == 0 && stop();
}

// A column the result does not have reads as empty text.
QString FieldText(TDbDataSet &rs, const char *name)
{
    const TDbField *f = rs.FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

} // namespace

// "Ab" and "aB" compare equal, and "ab" comes before "abc". Since letters fold to upper case, "_"
// (95) sorts after them: "a_b" follows "abc".
int CompareTextAscii(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = FoldAscii(a[i]).unicode(), y = FoldAscii(b[i]).unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void SortByRawName(TObjectList &list)
{
    std::stable_sort(list.begin(), list.end(), [](const auto &x, const auto &y) {
        return CompareTextAscii(x->ObjNameRaw, y->ObjNameRaw) < 0;
    });
}

TObjectList BuildTableObjects(TDbDataSet &rs, const TIdentCaseRules &rules, const TStopCheck &stop)
{
    TObjectList list;
    // A negative count cast to size_t would ask for a huge reserve, hence the floor of 0.
    list.reserve(size_t(std::max(0, rs.RecordCount())));
    int row = 0;
    for (rs.First(); !rs.Eof(); rs.Next(), ++row) {
        if (StopNow(stop, row))
            return list;
        QString type = FieldText(rs, "TABLE_TYPE");
        // Skipped rows still count for the stop check, as the loop header advances row on
        // continue.
        if (type.toUpper() == QLatin1String("SEQUENCE"))
            continue;
        if (type == QLatin1String("BASE TABLE"))
            type = QStringLiteral("TABLE");
        auto obj = std::make_unique<TSchemaObject>();
        obj->Catalog = FieldText(rs, "TABLE_CAT");
        obj->Schema = FieldText(rs, "TABLE_SCHEM");
        obj->ObjNameRaw = FieldText(rs, "TABLE_NAME");
        obj->ObjName = IdentQuoteWith(obj->ObjNameRaw, ccUnchanged, rules);
        obj->ObjType = type;
        obj->Comment = FieldText(rs, "REMARKS");
        list.push_back(std::move(obj));
    }
    SortByRawName(list);
    return list;
}

TObjectList BuildProcObjects(TDbDataSet &rs, const TIdentCaseRules &rules, const TStopCheck &stop)
{
    TObjectList list;
    list.reserve(size_t(std::max(0, rs.RecordCount())));
    // Looked up once; the same field then gives the value of whichever row is current.
    const TDbField *typeField = rs.FindField(QStringLiteral("PROCEDURE_TYPE"));
    int row = 0;
    for (rs.First(); !rs.Eof(); rs.Next(), ++row) {
        if (StopNow(stop, row))
            return list;
        auto obj = std::make_unique<TSchemaObject>();
        obj->Catalog = FieldText(rs, "PROCEDURE_CAT");
        obj->Schema = FieldText(rs, "PROCEDURE_SCHEM");
        obj->ObjNameRaw = FieldText(rs, "PROCEDURE_NAME");
        obj->ObjName = IdentQuoteWith(obj->ObjNameRaw, ccUnchanged, rules);
        // A missing column or a null becomes -1 and ends as "Unknown"; a 0 would be shown as
        // "Procedure".
        const int type = typeField && !typeField->IsNull() ? typeField->AsInteger() : -1;
        obj->ObjType = type == 0 || type == 1 ? QStringLiteral("Procedure")
                       : type == 2            ? QStringLiteral("Function")
                                              : QStringLiteral("Unknown");
        obj->Comment = FieldText(rs, "REMARKS");
        list.push_back(std::move(obj));
    }
    SortByRawName(list);
    return list;
}

TObjectList BuildFirstColumnObjects(TDbDataSet &rs, const TStopCheck &stop)
{
    TObjectList list;
    const TDbField *first = rs.Fields(0);
    int row = 0;
    // Without a first field the loop does not run and the list stays empty. ObjName is left unset
    // here, so these objects carry a raw name only.
    for (rs.First(); first && !rs.Eof(); rs.Next(), ++row) {
        if (StopNow(stop, row))
            return list;
        auto obj = std::make_unique<TSchemaObject>();
        obj->ObjNameRaw = first->AsString();
        list.push_back(std::move(obj));
    }
    SortByRawName(list);
    return list;
}

QStringList ResultSetCaptions(const TDbDataSet &rs)
{
    QStringList captions;
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const QString label = rs.Fields(i)->DisplayName();
        if (label == QLatin1String("TABLE_CAT"))
            captions << QStringLiteral("Catalog");
        else if (label == QLatin1String("TABLE_SCHEM"))
            captions << QStringLiteral("Schema");
        else
            captions << label;
    }
    return captions;
}

// The order of the list is kept. The match is case-sensitive and finds the word anywhere, so
// "SYSTEM TABLE" is left out and "TABLE" stays.
TDisplayList FilterSystemObjects(const TObjectList &list, bool showSys)
{
    TDisplayList shown;
    shown.reserve(list.size());
    for (const auto &obj : list)
        if (showSys || !obj->ObjType.contains(QLatin1String("SYSTEM")))
            shown.push_back(obj.get());
    // A schema of system objects only is shown whole.
    if (shown.empty())
        return AllObjects(list);
    return shown;
}

TDisplayList AllObjects(const TObjectList &list)
{
    TDisplayList all;
    all.reserve(list.size());
    for (const auto &obj : list)
        all.push_back(obj.get());
    return all;
}

TObjectList DatabaseDetails(const TDbDatabaseInfo &info, const QString &protocol)
{
    TObjectList list;
    const auto add = [&](const QString &property, const QString &value) {
        auto obj = std::make_unique<TSchemaObject>();
        obj->ObjNameRaw = property;
        obj->ObjName = value;
        list.push_back(std::move(obj));
    };
    const bool noProduct =
        info.ProductName.isEmpty() || info.ProductName == QLatin1String("unknown");
    add(QStringLiteral("DbProduct"), noProduct ? protocol : info.ProductName);
    add(QStringLiteral("DbVersion"), info.ProductVersion);
    add(QStringLiteral("ServerVersion"), info.ProductVersion);
    // Trimming removes the joining space when one part is empty: no name and version "5.1" gives
    // "5.1".
    add(QStringLiteral("Client Version"),
        QStringList({info.DriverName, info.DriverVersion}).join(QLatin1Char(' ')).trimmed());
    add(QStringLiteral("Server Version"), info.ProductVersion);
    add(QStringLiteral("Identifier Case"), info.SupportsMixedCaseIdentifiers
                                               ? QStringLiteral("Sensitive")
                                               : QStringLiteral("Insensitive"));
    // The three flags are tested one by one, so there can be several "Schema Info Case" rows, or
    // none.
    if (info.StoresUpperCaseIdentifiers)
        add(QStringLiteral("Schema Info Case"), QStringLiteral("Upper"));
    if (info.StoresLowerCaseIdentifiers)
        add(QStringLiteral("Schema Info Case"), QStringLiteral("Lower"));
    if (info.StoresMixedCaseIdentifiers)
        add(QStringLiteral("Schema Info Case"), QStringLiteral("Mixed"));
    return list;
}

} // namespace SchemaObjectLists
