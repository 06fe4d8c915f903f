/*
 * Translates driver parameter positions into bind-variable names, shifted by one with HasResult.
 */
#include "SProcInfo.h"

QString TSProcInfo::GetParamVarFromIndex(int AIndex) const
{
    const int index = HasResult ? AIndex - 1 : AIndex;
    if (index < 0 || index >= ParamVarList.size())
        return QString();
    return ParamVarList.at(index);
}
