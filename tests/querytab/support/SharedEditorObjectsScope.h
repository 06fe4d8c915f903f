#pragma once

#include "editoraids/routines/SharedEditorObjects.h"

// The process-wide highlighter the tabs share, made for a test and freed after it.
struct SharedEditorObjectsScope
{
    SharedEditorObjectsScope() { CreateSharedEditorObjects(); }
    ~SharedEditorObjectsScope() { FreeSharedEditorObjects(); }
};
