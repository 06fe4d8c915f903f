#pragma once

// Base of objects that others reach through an interface (an abstract class) without owning
// them: the holder of the interface pointer never frees the object; its one owner does, and no
// interface pointer may outlive it. Not copyable, so an interface cannot end up on a copy.
class TWeakInterfacedObject
{
public:
    virtual ~TWeakInterfacedObject() = default;
    TWeakInterfacedObject(const TWeakInterfacedObject &) = delete;
    TWeakInterfacedObject &operator=(const TWeakInterfacedObject &) = delete;

protected:
    TWeakInterfacedObject() = default;
};
