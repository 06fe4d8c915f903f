/*
 * Stores the folder tree a scan builds and answers whether a branch holds any file, caching the
 * answer per folder.
 */
#include "shell/favourites/FavDir.h"

TFavDir &TFavDir::AddDir(const QString &name, std::unique_ptr<TFavDir> dir)
{
    // Clears this folder's answer only; one already remembered by a parent stays.
    FEmpty.reset();
    FDirList.emplace_back(name, std::move(dir));
    return *FDirList.back().second;
}

TFavDir *TFavDir::FindDir(const QString &name) const
{
    for (const TEntry &e : FDirList)
        if (e.first.compare(name, Qt::CaseInsensitive) == 0)
            return e.second.get();
    return nullptr;
}

bool TFavDir::IsEmpty() const
{
    if (!FEmpty) {
        bool empty = FileList.isEmpty();
        for (const TEntry &e : FDirList) {
            if (!empty)
                break;
            empty = e.second->IsEmpty();
        }
        FEmpty = empty;
    }
    return *FEmpty;
}
