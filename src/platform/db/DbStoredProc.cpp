/*
 * Runs a database procedure through the connection's session and presents what comes back as a
 * data set. Setting the name splits it into schema and procedure and rebuilds the parameter list
 * from the database, so values must be assigned after it. Both ways of running then share one
 * routine, which binds the parameters by position, calls the procedure under the connection's
 * mutex, optionally loads the rows, and copies output values back into the same parameters.
 */
#include "DbStoredProc.h"

#include "DbConnection.h"
#include "DbError.h"
#include "DbSession.h"

namespace {
// Splits "schema.name" at dots outside double quotes; quoted parts lose their quotes and
// keep their case.
QStringList SplitName(const QString &text)
{
    QStringList parts;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            // A doubled quote inside quotes is one literal quote: "a""b".c gives a"b and c.
            if (quoted && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                cur += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == QLatin1Char('.') && !quoted) {
            parts.append(cur.trimmed());
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.append(cur.trimmed());
    return parts;
}
} // namespace

TDbStoredProc::TDbStoredProc(TDbConnection *connection) : m_connection(connection) {}

TDbStoredProc::~TDbStoredProc() = default;

void TDbStoredProc::SetStoredProcName(const QString &name)
{
    if (!m_connection)
        throw EDbUsageError(QStringLiteral("The stored procedure has no connection."));
    Close();
    m_procName = name;
    const QStringList parts = SplitName(name);
    // There is at least one part, even for an empty name. Only the last two count: x.y.z gives
    // schema y and name z.
    m_name = parts.value(parts.size() - 1);
    m_schema = parts.size() >= 2 ? parts.value(parts.size() - 2) : QString();
    m_params.Clear();
    QMutexLocker lock(&m_connection->Mutex());
    const QVector<TDbProcParamDesc> descs = m_connection->Guard(
        [&] { return m_connection->Session().DescribeProcedure(m_schema, m_name); });
    for (const TDbProcParamDesc &d : descs) {
        TDbParam &p = m_params.Add(d.Name, d.Direction);
        p.SetDataType(d.DataType);
        p.SetTypeName(d.TypeName);
    }
}

void TDbStoredProc::ExecProc()
{
    Call(false);
}

void TDbStoredProc::Open()
{
    Call(true);
}

void TDbStoredProc::Call(bool keepRows)
{
    if (!m_connection)
        throw EDbUsageError(QStringLiteral("The stored procedure has no connection."));
    if (m_name.isEmpty())
        throw EDbUsageError(QStringLiteral("No stored procedure name set."));
    TDbDataSet::Close();
    QMutexLocker lock(&m_connection->Mutex());
    m_connection->Guard([&] {
        QVector<TDbBoundValue> values;
        for (int i = 0; i < m_params.Count(); ++i) {
            const TDbParam &p = m_params[i];
            TDbBoundValue v;
            v.Name = p.Name();
            v.Direction = p.ParamType();
            v.DataType = p.DataType();
            // An unassigned or null input still gets its entry, with an empty value, so positions
            // keep matching the parameter list.
            if (p.IsAssigned() && !p.IsNull() &&
                (p.ParamType() == ptInput || p.ParamType() == ptInputOutput ||
                 p.ParamType() == ptUnknown))
                v.Value = p.DataType() == ftUnknown
                              ? p.Value()
                              : TDbField::ParamValue(p.DataType(), p.Value(), &v.DataType);
            values.append(v);
        }
        m_connection->ThrowIfStopRequested();
        std::unique_ptr<IDbCursor> cursor =
            m_connection->Session().CallProcedure(m_schema, m_name, values);
        try {
            if (keepRows && !cursor->Columns().isEmpty()) {
                InitColumns(cursor->Columns());
                SetFormatSettings(m_connection->FormatSettings());
                // Reads batches of up to 256 rows until none come; the loop needs no body because
                // Fetch fills the store.
                while (cursor->Fetch(*m_store, 256) > 0) {
                }
            }
            const QVector<QVariant> out = cursor->OutputValues();
            // Matched by position, inputs included: with an input then an output, out[1] goes to
            // the second parameter. A shorter list leaves the remaining parameters unchanged.
            for (int i = 0; i < m_params.Count() && i < out.size(); ++i) {
                TDbParam &p = m_params[i];
                if (p.ParamType() == ptOutput || p.ParamType() == ptInputOutput ||
                    p.ParamType() == ptResult)
                    p.SetValue(out[i]);
            }
        } catch (...) {
            // The cursor is closed on failure too, while the mutex is still held.
            cursor->Close();
            throw;
        }
        cursor->Close();
    });
    // Reached only when the call succeeded.
    ResetPosition();
}
