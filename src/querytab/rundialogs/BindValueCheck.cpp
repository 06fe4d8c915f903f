/*
 * Decides whether a typed bind value can be read as the data type its row names. The type text is
 * resolved first; integers and floats then go to the text parsers, while dates, times and time
 * stamps go through a format kept for the connection. Types of other kinds are accepted as they
 * are. A format error is explained in the user's own notation.
 */
#include "BindValueCheck.h"

#include "querytab/variables/BindDateTime.h"
#include "querytab/variables/BindObj.h"

#include "platform/db/DbTextParse.h"

namespace {

// The ISO forms used while the connection has no formats, in the program's notation.
QString Shown(const QString &Format, const char *IsoText)
{
    // With no date format set, a rejected date reads "Format expected: yyyy-mm-dd" instead of
    // ending after the colon.
    return Format.isEmpty() ? QString::fromLatin1(IsoText) : Format;
}

} // namespace

TBindValueCheck::TBindValueCheck(TEditFormats Formats, QChar DecimalSeparator)
    : FFormats(std::move(Formats)), FDecimalSeparator(DecimalSeparator)
{}

bool TBindValueCheck::IsFloat(const QString &Value) const
{
    // The separator is the program's; a full stop is only a separator when it is that one.
    if (FDecimalSeparator != u'.' && Value.contains(u'.'))
        return false;
    // The parser gets a full stop: with a comma as separator "1,5" is parsed as "1.5", while "1.5"
    // was already turned away above.
    QString t = Value;
    t.replace(FDecimalSeparator, u'.');
    const QByteArray latin = t.toLatin1();
    if (latin.size() != t.size())
        return false;
    double d = 0;
    return DbTextParse::ParseDouble(latin.constData(), latin.size(), d);
}

bool TBindValueCheck::operator()(const QString &TypeText, const QString &Value,
                                 QString &ErrorText) const
{
    // Integer and float failures leave this empty, so a false result may come without a text.
    ErrorText.clear();
    if (Value.isEmpty() || Value.compare(QLatin1String("[null]"), Qt::CaseInsensitive) == 0)
        return true;
    const TFieldType type = TBindObj::GetDataTypeFromString(TypeText);
    switch (type) {
    case ftInteger:
    case ftLargeint: {
        const QByteArray latin = Value.toLatin1();
        int64_t v = 0;
        return latin.size() == Value.size() &&
               DbTextParse::ParseInt64(latin.constData(), latin.size(), v);
    }
    case ftFloat:
        return IsFloat(Value);
    default:
        break;
    }
    using namespace BindDateTime;
    // Parsing uses the Qt form of the format, the message the form the user knows; each case must
    // set both.
    const TKind kind = KindOf(type);
    QString qt, shown;
    switch (kind) {
    case TKind::Date:
        qt = FFormats.QtDate;
        shown = Shown(FFormats.Date, "yyyy-mm-dd");
        break;
    case TKind::Time:
        qt = FFormats.QtTime;
        shown = Shown(FFormats.Time, "hh:nn:ss");
        break;
    case TKind::DateTime:
        qt = FFormats.QtDateTime;
        shown = Shown(FFormats.DateTime, "yyyy-mm-dd hh:nn:ss");
        break;
    case TKind::None:
        return true;
    }
    if (Parse(kind, Value, qt).isValid())
        return true;
    ErrorText = QStringLiteral("Format expected: ") + shown;
    return false;
}
