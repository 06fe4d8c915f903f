/*
 * Adapts driver parameters and a procedure call's variables to the interfaces the bind-variable
 * steps work on. Building the list wraps every parameter in order, and each wrapper reads and
 * writes the driver's own parameter, so nothing has to be copied back. The data type steers how a
 * text is bound, so it must be set before the text.
 */
#include "DbBindParams.h"

#include "connections/connmanager/EditFormats.h"
#include "foundation/strings/FloatText.h"
#include "platform/db/DbParam.h"
#include "platform/db/DbSingle.h"
#include "querytab/variables/BindDateTime.h"
#include "platform/db/DbParams.h"
#include "shared/tasks/SProcInfo.h"

QString TDbBindParam::Name() const
{
    return P.Name();
}
TParamType TDbBindParam::ParamType() const
{
    return P.ParamType();
}
void TDbBindParam::SetParamType(TParamType Type)
{
    P.SetParamType(Type);
}
TFieldType TDbBindParam::DataType() const
{
    return P.DataType();
}
void TDbBindParam::SetDataType(TFieldType Type)
{
    P.SetDataType(Type);
}
void TDbBindParam::Clear()
{
    P.Clear();
}
void TDbBindParam::SetAsString(const QString &Text)
{
    using namespace BindDateTime;
    // Uses the type the parameter has now; a later SetDataType does not parse the text again.
    const TKind kind = KindOf(P.DataType());
    if (FFormats && kind != TKind::None) {
        const QString &pattern = kind == TKind::Date   ? FFormats->QtDate
                                 : kind == TKind::Time ? FFormats->QtTime
                                                       : FFormats->QtDateTime;
        // Without a format the text goes as it is (ISO forms keep their fractions).
        if (!pattern.isEmpty()) {
            // Text that does not fit the pattern is no error: it falls through and is bound as
            // text.
            const QVariant v = Parse(kind, Text, pattern);
            if (v.isValid()) {
                P.SetValue(v);
                return;
            }
        }
    }
    P.SetAsString(Text);
}
QString TDbBindParam::AsString() const
{
    // A double in every digit and with the sign of -0, which the parameter's own text drops.
    if (!P.IsNull() && P.Value().typeId() == QMetaType::Double)
        return FloatText::ShortestGeneral(P.Value().toDouble());
    // QVariant keeps Float apart from Double, so the test above misses it.
    if (!P.IsNull() && P.Value().typeId() == QMetaType::Float)
        return FloatText::ShortestGeneral(DbSingle::AsDouble(P.Value().toFloat()));
    return P.AsString();
}

TDbBindParams::TDbBindParams(TDbParams &Params, const TEditFormats *Formats)
{
    // Count() is also the bound of the loop, so the list never reallocates while it is filled.
    FList.reserve(size_t(Params.Count()));
    for (int i = 0; i < Params.Count(); ++i)
        FList.emplace_back(Params[i], Formats);
}

QString TSProcBindCall::GetParamVarFromIndex(int Index) const
{
    return FInfo.GetParamVarFromIndex(Index);
}

QString TSProcBindCall::ResultVarName() const
{
    return FInfo.ResultVarName;
}
