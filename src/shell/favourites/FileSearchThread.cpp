/*
 * Walks a folder tree on a thread of its own and collects the files whose extension is wanted.
 * run() calls ScanNow, which recurses through ScanFolder depth first, and then posts the finished
 * tree to the receiver. The recursion shares a depth counter and a set of paths that keeps links
 * from leading it in circles. A stop request is noticed between entries, so a stopped scan unwinds
 * early and its tree is discarded.
 */
#include "shell/favourites/FileSearchThread.h"

#include "platform/files/FileNames.h"
#include "shell/favourites/FavNames.h"
#include "shell/favourites/FavScanDoneEvent.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

namespace {

enum class TEntryKind
{
    File,
    Dir,
    Link
};

struct TDirEntry
{
    QString Name;
    TEntryKind Kind;
};

// The entries of a folder without "." and "..", in name order (case-insensitive first, so the
// menu reads alphabetically whatever order the file system keeps). Empty when unreadable.
std::vector<TDirEntry> ListFolder(const QString &folder)
{
    std::vector<TDirEntry> entries;
    const QByteArray encoded = FileNames::NativeName(folder);
    DIR *d = ::opendir(encoded.constData());
    if (!d)
        return entries;
    while (const dirent *e = ::readdir(d)) {
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        unsigned char type = e->d_type;
        // Some file systems don't report a type. lstat is used rather than stat so that a link
        // still shows as a link; an entry that has vanished meanwhile is left out.
        if (type == DT_UNKNOWN) {
            struct stat st;
            const QByteArray full = encoded + '/' + n;
            if (::lstat(full.constData(), &st) != 0)
                continue;
            type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
        const TEntryKind kind = type == DT_LNK   ? TEntryKind::Link
                                : type == DT_DIR ? TEntryKind::Dir
                                                 : TEntryKind::File;
        entries.push_back({FileNames::FromNative(n), kind});
    }
    ::closedir(d);
    std::sort(entries.begin(), entries.end(), [](const TDirEntry &a, const TDirEntry &b) {
        const int c = a.Name.compare(b.Name, Qt::CaseInsensitive);
        // Names equal but for case need a second comparison for a fixed order: "A.sql" comes
        // before "a.sql".
        return c != 0 ? c < 0 : a.Name < b.Name;
    });
    return entries;
}

bool IsSkippedFolder(const QString &name)
{
    return name.compare(QLatin1String(".git"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String(".hg"), Qt::CaseInsensitive) == 0;
}

} // namespace

TFileSearchThread::TFileSearchThread(std::unique_ptr<TFavDir> root, QStringList extensions,
                                     QObject *receiver, quint64 scan)
    : FRoot(std::move(root)), FExtensions(std::move(extensions)), FReceiver(receiver), FScan(scan)
{}

TFileSearchThread::~TFileSearchThread()
{
    // The thread has to end before its members are destroyed, as run() works on them. The wait
    // lasts until the scan next checks for the request.
    requestInterruption();
    wait();
}

bool TFileSearchThread::Stopped() const
{
    return isInterruptionRequested();
}

std::unique_ptr<TFavDir> TFileSearchThread::ScanNow()
{
    QElapsedTimer watch;
    watch.start();
    FLinkPathList.clear();
    FDirDepth = 0;
    FMaxDirDepth = 0;
    if (FRoot)
        ScanFolder(*FRoot);
    FElapsedMs = watch.elapsed();
    // Hands the tree over, so a second call would return null.
    return std::move(FRoot);
}

void TFileSearchThread::run()
{
    std::unique_ptr<TFavDir> root = ScanNow();
    if (Stopped() || !FReceiver)
        return; // the tree goes with the scan
    // Qt owns the event from here and delivers it in the receiver's thread.
    QCoreApplication::postEvent(FReceiver, new TFavScanDoneEvent(std::move(root), FScan));
}

// Records a folder and everything above it: "/home/u/sql" adds itself, "/home/u", "/home" and "/".
void TFileSearchThread::AddAncestorPaths(const QString &folder)
{
    QString path = folder;
    while (!path.isEmpty()) {
        // Trailing slashes would make the same folder look like a different path; the size check
        // keeps "/" itself.
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        FLinkPathList.insert(path);
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (path.size() <= 1 || slash < 0)
            break;
        path = slash == 0 ? QStringLiteral("/") : path.left(slash);
    }
}

void TFileSearchThread::ScanFolder(TFavDir &dir)
{
    if (Stopped())
        return;
    ++FDirDepth;
    FMaxDirDepth = std::max(FMaxDirDepth, FDirDepth);
    // The cap holds per branch: a deep branch stops, its siblings are still read.
    if (FDirDepth > MaxDepth) {
        // Each way out after the increment must undo it, or the siblings would be counted too
        // deep. The root has depth 1, and a folder past the cap stays in the tree without
        // contents.
        --FDirDepth;
        return;
    }
    if (BeforeFolder)
        BeforeFolder(dir.RootPath);
    QString canonicalFolder; // found once a link asks for it
    for (const TDirEntry &e : ListFolder(dir.RootPath)) {
        // Leaves the loop rather than the method, so the depth is still counted down.
        if (Stopped())
            break;
        const QString full = FavNames::JoinPath(dir.RootPath, e.Name);
        QString folderPath;
        if (e.Kind == TEntryKind::Link) {
            const QFileInfo target(full);
            const QString canonical = target.canonicalFilePath();
            if (canonical.isEmpty())
                continue; // dangling
            if (!target.isDir()) {
                // A link to a file is matched and listed by the link's own name, not its target's.
                const QString ext = FavNames::MatchExtension(e.Name);
                if (!ext.isEmpty() && FExtensions.contains(ext))
                    dir.FileList.append(e.Name);
                continue;
            }
            if (canonicalFolder.isEmpty()) {
                canonicalFolder = QFileInfo(dir.RootPath).canonicalFilePath();
                if (canonicalFolder.isEmpty())
                    canonicalFolder = dir.RootPath;
            }
            // A link to this folder or one above it would loop: in "/fav/a", a link to "/fav" is
            // found in the set and skipped. The paths stay for the whole scan, so links met later
            // in other branches are checked against them too.
            AddAncestorPaths(canonicalFolder);
            if (FLinkPathList.count(canonical)) {
                // The note shares the set with the paths but can't match one, since a canonical
                // path starts with "/".
                FLinkPathList.insert(QStringLiteral("Skip: Link file: %1  Link Destination: %2")
                                         .arg(full, canonical));
                continue;
            }
            folderPath = canonical;
        } else if (e.Kind == TEntryKind::File) {
            const QString ext = FavNames::MatchExtension(e.Name);
            if (!ext.isEmpty() && FExtensions.contains(ext))
                dir.FileList.append(e.Name);
            continue;
        } else {
            folderPath = full;
        }
        // Goes by the entry's name, so for a link the target's name doesn't count.
        if (IsSkippedFolder(e.Name))
            continue;
        // The folder joins the tree before it is read, so one without matches remains there and
        // the menu leaves it out through IsEmpty.
        ScanFolder(dir.AddDir(e.Name, std::make_unique<TFavDir>(folderPath)));
    }
    --FDirDepth;
}
