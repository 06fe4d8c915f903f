#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One folder of a favourites scan: its path, its sub-folders by entry name (in the order the
// scan found them) and the names of its matching files.
// A tree is owned by its root.
class TFavDir
{
public:
    explicit TFavDir(QString rootPath) : RootPath(std::move(rootPath)) {}

    TFavDir(const TFavDir &) = delete;
    TFavDir &operator=(const TFavDir &) = delete;

    // The folder's path, or the target of the link through which it was reached.
    QString RootPath;
    QStringList FileList;

    using TEntry = std::pair<QString, std::unique_ptr<TFavDir>>;
    const std::vector<TEntry> &DirList() const { return FDirList; }
    // Adds a sub-folder under its entry name. Names differing only in case both stay (this
    // file system keeps them apart).
    TFavDir &AddDir(const QString &name, std::unique_ptr<TFavDir> dir);
    // The first sub-folder of that name without regard to case; null for none.
    TFavDir *FindDir(const QString &name) const;

    // True when no matching file lies in this folder or anywhere below it. Remembered after
    // the first call: ask only once the tree is complete.
    bool IsEmpty() const;

private:
    std::vector<TEntry> FDirList;
    mutable std::optional<bool> FEmpty;
};
