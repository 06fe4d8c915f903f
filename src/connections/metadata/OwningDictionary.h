#pragma once

#include "platform/Exception.h"

#include <QString>

#include <map>
#include <memory>

TAVRIMOOR_EXCEPTION(EDuplicateKey, Exception);

// A dictionary that owns its values; keys compare exactly (letter case kept). Adding under a
// key that is already present is an error.
template <typename T> class TOwningDictionary
{
public:
    using TMap = std::map<QString, std::unique_ptr<T>>;

    // Takes the value over; throws EDuplicateKey (and frees the value) when the key is taken.
    T &Add(const QString &key, std::unique_ptr<T> value)
    {
        auto [it, inserted] = m_items.try_emplace(key, nullptr);
        if (!inserted)
            throw EDuplicateKey(QStringLiteral("Duplicates not allowed"));
        it->second = std::move(value);
        return *it->second;
    }
    bool ContainsKey(const QString &key) const { return m_items.count(key) != 0; }
    // The value under the key, or none.
    T *Find(const QString &key) const
    {
        auto it = m_items.find(key);
        return it == m_items.end() ? nullptr : it->second.get();
    }
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }
    typename TMap::const_iterator begin() const { return m_items.begin(); }
    typename TMap::const_iterator end() const { return m_items.end(); }

private:
    TMap m_items;
};
