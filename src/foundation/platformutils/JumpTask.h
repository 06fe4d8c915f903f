/*
 * A jump list entry holding a program's path, arguments, texts and icon as plain data.
 */
#pragma once

#include "foundation/platformutils/JumpItem.h"

class TJumpTask : public TJumpItem
{
public:
    QString FArguments;
    QString FApplicationPath;
    QString FDescription;
    int FIconResourceIndex = 0;
    QString FIconResourcePath;
    QString FTitle;
    QString FWorkingDirectory;
};
