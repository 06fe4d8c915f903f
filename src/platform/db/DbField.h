#pragma once

#include "DbColumnDesc.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

class TDbDataSet;

// One column of a data set, reading (and in edit states writing) the value of the data set's
// current record. Owned by its data set.
class TDbField
{
public:
    TDbField(TDbDataSet *dataSet, int index, TDbColumnDesc desc);

    TDbDataSet *DataSet() const { return m_dataSet; }
    int Index() const { return m_index; } // 0-based position in the data set
    const TDbColumnDesc &Desc() const { return m_desc; }
    // The zone its values turned out to be shown in once every row was read.
    void SetTimeZone(const QString &zone) { m_desc.TimeZone = zone; }
    const QString &FieldName() const { return m_desc.Name; }
    QString DisplayName() const { return m_displayLabel.isEmpty() ? m_desc.Name : m_displayLabel; }
    void SetDisplayLabel(const QString &label) { m_displayLabel = label; }
    TFieldType DataType() const { return m_desc.DataType; }
    int Size() const { return m_desc.Size; }
    int Precision() const { return m_desc.Precision; }
    int Scale() const { return m_desc.Scale; }
    bool Required() const { return !m_desc.Nullable; }
    bool IsBlob() const; // memo or binary large object
    bool IsNumeric() const;
    // A single-precision number, which the row store keeps as a double (DbSingle) and every
    // reader takes as the single it is. Every driver describes one by the seven digits it holds.
    bool IsSingle() const
    {
        return DataType() == ftSingle || (DataType() == ftFloat && Precision() == 7);
    }
    // Right for numbers, centred for booleans, left for the rest.
    Qt::Alignment Alignment() const;
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool on) { m_visible = on; }
    // Free slot for the user of the data set (the grid keeps a cache pointer here).
    quintptr Tag() const { return m_tag; }
    void SetTag(quintptr tag) { m_tag = tag; }
    // Display mask for numbers and dates; applied by the display-format hook (below).
    const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format) { m_displayFormat = format; }

    // Value of the current record.
    bool IsNull() const;
    // Typed value (bool, int, qlonglong, double, QDate, QTime, QDateTime, QString for text,
    // exact decimals and GUIDs, QByteArray for binary); a null QVariant for null.
    QVariant Value() const;
    QString AsString() const; // text form; empty for null; binary as raw bytes in Latin-1
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    // Text for display: DisplayFormat through the hook when both are set, else the default
    // text (dates in the connection's display formats). Null gives an empty text.
    QString DisplayText() const;
    // The same readings of any record, the current one left where it is (see
    // TDbDataSet::StoredValue), and of a given value: DisplayTextOf formats with Format as
    // DisplayText does with DisplayFormat.
    bool IsNullAt(int recNo) const;
    QVariant ValueAt(int recNo) const;
    QString AsStringOf(const QVariant &value) const;
    QByteArray AsBytesOf(const QVariant &value) const;
    QString DisplayTextOf(const QVariant &value, const QString &format) const;
    // A date or time value in full, whatever the display formats: the four-digit year, the
    // seconds and every stored digit of their fraction; a value kept as the server's text
    // (era, offset, infinity) as that text. Other values as AsStringOf gives them.
    QString ExactTextOf(const QVariant &value) const;

    // Writing, only while the data set is in Edit or Insert state.
    void Clear();                          // null
    void SetValue(const QVariant &value);  // converted to the field's type; throws EConvertError
    void SetAsString(const QString &text); // converted from text; throws EConvertError
    void SetAsDateTime(const QDateTime &value);
    // A value the user typed, kept as that text for the server to convert or refuse as it
    // does the same literal in its client (an empty text is a value, not NULL); a truth value
    // and bytes are still read here.
    void SetAsTypedText(const QString &text);
    void LoadFromFile(const QString &fileName); // throws EInOutError

    // Formats a value with a display mask ("#,##0.00", "yyyy-mm-dd"); installed by the
    // program's formatting routines. Without a hook DisplayFormat is ignored.
    using TDisplayFormatter =
        std::function<QString(const TDbField &field, const QVariant &value, const QString &format)>;
    static void SetDisplayFormatter(TDisplayFormatter formatter);

    // Converts a value to the field's type (for edits and parameters); throws EConvertError.
    static QVariant ConvertTo(TFieldType type, const QVariant &value);
    // The value a parameter of this type is sent with: ConvertTo's, except that a number given
    // as text for a floating-point type stays exact decimal text (a double would round away
    // digits) and *sendAs becomes ftFMTBcd; that text must be a finite number in the C
    // notation, whatever the locale. Throws EConvertError.
    static QVariant ParamValue(TFieldType type, const QVariant &value, TFieldType *sendAs);

private:
    TDbDataSet *m_dataSet;
    int m_index;
    TDbColumnDesc m_desc;
    QString m_displayLabel;
    QString m_displayFormat;
    quintptr m_tag = 0;
    bool m_readOnly = false;
    bool m_visible = true;
};
