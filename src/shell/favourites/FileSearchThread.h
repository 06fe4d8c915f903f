#pragma once

#include "shell/favourites/FavDir.h"

#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <set>

class QObject;

// Reads a favourites folder tree off the main thread: every file whose extension is one of
// FavExtensions, every folder below (".git" and ".hg" left out). Symbolic links stand for the
// desktop's shortcut files: a link to a folder is followed unless its target is the folder
// being read, one of its parents or a folder already recorded while following links (so a
// loop of links ends); a link to a file counts as a file of its own name; a dangling link is
// skipped. Each branch stops at depth MaxDepth. The finished tree travels to Receiver in a
// posted TFavScanDoneEvent; a scan told to stop (requestInterruption) frees its tree and
// posts nothing. The thread touches nothing but the file system and its own objects.
class TFileSearchThread : public QThread
{
public:
    static constexpr int MaxDepth = 100;

    // Extensions are upper case without the dot.
    TFileSearchThread(std::unique_ptr<TFavDir> root, QStringList extensions, QObject *receiver,
                      quint64 scan);
    ~TFileSearchThread() override; // stops the scan and waits for it

    // Runs the scan on the calling thread (what run() does); for tests and benchmarks.
    std::unique_ptr<TFavDir> ScanNow();

    // Notes on links left out ("Skip: Link file: ...") and the folders recorded; readable
    // once the thread has finished.
    const std::set<QString> &LinkPathList() const { return FLinkPathList; }
    int MaxDirDepth() const { return FMaxDirDepth; }
    qint64 ElapsedMs() const { return FElapsedMs; }

    // Test seam: called on the scan thread before each folder is read.
    std::function<void(const QString &)> BeforeFolder;

protected:
    void run() override;

private:
    void ScanFolder(TFavDir &dir);
    void AddAncestorPaths(const QString &folder);
    bool Stopped() const;

    std::unique_ptr<TFavDir> FRoot;
    QStringList FExtensions;
    QObject *FReceiver; // outlives the thread: its owner stops the thread first
    quint64 FScan;
    std::set<QString> FLinkPathList;
    int FDirDepth = 0;
    int FMaxDirDepth = 0;
    qint64 FElapsedMs = 0;
};
