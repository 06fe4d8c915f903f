/*
 * A jump list entry that adds a path to its base.
 */
#pragma once

#include "foundation/platformutils/JumpItem.h"

class TJumpPath : public TJumpItem
{
public:
    QString FPath;
};
