/*
 * Keeps the jump list's items and links the application id to Qt's desktop file name.
 */
#include "JumpList.h"

#include <QGuiApplication>

TJumpList::TJumpList() : FApplicationId(QGuiApplication::desktopFileName()) {}

TJumpList::~TJumpList() = default;

void TJumpList::Clear()
{
    // Destroys the items as well, since the list owns them.
    FJumpItems.clear();
}

void TJumpList::SetApplicationId(const QString &value)
{
    if (value == FApplicationId)
        return;
    FApplicationId = value;
    if (!value.isEmpty() && QGuiApplication::desktopFileName().isEmpty())
        QGuiApplication::setDesktopFileName(value);
}
