#pragma once

#include <QString>

// One defined variable.
class TCacheObj
{
public:
    QString FName; // as first defined
    QString FValue;
    // Entered through a hidden prompt: never shown, echoed or logged in clear.
    bool FHidden = false;

    // What may be shown of the value.
    QString DisplayValue() const;
};

// What a hidden value is shown as, whatever its length.
inline constexpr char16_t HiddenValueMask[] = u"********";
