#pragma once

#include <QString>
#include <QtGlobal>

#include <initializer_list>

// The choices a find or replace runs with; a set keeps member n as bit n, so the stored text and
// the 16-bit value stay stable when members are added at the end.
enum TFindUserChoice
{
    frucDown,
    frucUp,
    frucWrap,
    frucMatchCase,
    frucWholeWordOnly,
    frucRegEx,
    frucAcrossTabs,
    frucFindAction,
    frucReplaceAction,
    frucReplaceAllAction
};

class TFindUserChoices
{
public:
    constexpr TFindUserChoices() = default;
    constexpr TFindUserChoices(std::initializer_list<TFindUserChoice> members)
    {
        for (TFindUserChoice m : members)
            FBits |= Bit(m);
    }

    constexpr bool Contains(TFindUserChoice m) const { return (FBits & Bit(m)) != 0; }
    constexpr void Include(TFindUserChoice m) { FBits |= Bit(m); }
    constexpr void Exclude(TFindUserChoice m) { FBits &= quint16(~Bit(m)); }
    constexpr quint16 Bits() const { return FBits; }
    constexpr bool operator==(const TFindUserChoices &) const = default;

private:
    static constexpr quint16 Bit(TFindUserChoice m) { return quint16(1u << unsigned(m)); }
    quint16 FBits = 0;
};

// Which optional controls the find dialog shows.
enum TFindDisplayOption
{
    frdoShowAcrossTabs = 1,
    frdoShowWrap = 2,
    frdoShowMultiline = 4,
    frdoShowResults = 8
};
using TFindDisplayOptions = int;

// The find dialog's layout.
enum TFRMode
{
    frmFind,
    frmReplace
};
