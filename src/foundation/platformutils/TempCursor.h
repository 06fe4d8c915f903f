#pragma once

#include <Qt>

#include <memory>

// Holding an ITempCursor keeps a temporary application cursor; releasing the last reference
// restores the cursor that was showing before. Nested ones restore in reverse order.
class ITempCursor
{
public:
    virtual ~ITempCursor() = default;
};

class TTempCursor : public ITempCursor
{
public:
    explicit TTempCursor(Qt::CursorShape ACursor);
    ~TTempCursor() override;

    TTempCursor(const TTempCursor &) = delete;
    TTempCursor &operator=(const TTempCursor &) = delete;

private:
    bool FPushed = false;
};

// The usual busy cursor: auto cursor = CreateTempCursor(Qt::WaitCursor);
std::shared_ptr<ITempCursor> CreateTempCursor(Qt::CursorShape ACursor);
