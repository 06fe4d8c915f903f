#pragma once

#include "foundation/platformutils/JumpItem.h"

#include <QString>

#include <memory>
#include <vector>

// The taskbar identity of the process and its (unused) jump list. The application id becomes
// the desktop file name of the application, unless one was set before.
class TJumpList
{
public:
    TJumpList(); // takes the desktop file name already in force as the id
    ~TJumpList();

    TJumpList(const TJumpList &) = delete;
    TJumpList &operator=(const TJumpList &) = delete;

    bool ShowFrequentCategory() const { return FShowFrequentCategory; }
    void SetShowFrequentCategory(bool value) { FShowFrequentCategory = value; }
    bool ShowRecentCategory() const { return FShowRecentCategory; }
    void SetShowRecentCategory(bool value) { FShowRecentCategory = value; }
    std::vector<std::unique_ptr<TJumpItem>> &JumpItems() { return FJumpItems; }
    void Clear();

    const QString &ApplicationId() const { return FApplicationId; }
    // A new value is stored; it becomes the process's desktop file name only when none is set.
    void SetApplicationId(const QString &value);

private:
    bool FShowFrequentCategory = false;
    bool FShowRecentCategory = false;
    std::vector<std::unique_ptr<TJumpItem>> FJumpItems;
    QString FApplicationId;
};
