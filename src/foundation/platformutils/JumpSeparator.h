/*
 * A jump list entry that adds nothing to its base.
 */
#pragma once

#include "foundation/platformutils/JumpItem.h"

class TJumpSeparator : public TJumpItem
{
};
