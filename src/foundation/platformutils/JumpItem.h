#pragma once

#include <QString>

// An entry of a taskbar jump list. The program adds none; the classes exist with the list.
class TJumpItem
{
public:
    virtual ~TJumpItem() = default;
    QString FCustomCategory;
};
