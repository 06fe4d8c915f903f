#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Replaces a file as a whole: the new content goes to a temporary file of mode 0600 in the
// same folder, which is flushed, given the file's final mode and renamed over the file. Where
// the file system allows it the temporary file has no name while it is written (O_TMPFILE), so
// a writer killed meanwhile leaves nothing behind. Otherwise, and for the moment between
// naming and renaming, it is "<file>.tmp-<pid>-<n>" (".tvm.tmp-<pid>-<n>" where that name would
// be too long for the folder); RemoveLeftovers deletes those of processes that no longer run,
// since each is a full copy of the file, secrets included.
//
// A file the user may not write is refused with the system's reason, never replaced. The
// replacement keeps the old file's owner, group, extended attributes and access lists where the
// file system has them, and the rename reaches the disk before Commit returns. Where the user
// may not give the file its owner and group (another's file they may write), or may not add a
// file to its folder, the content is made whole first and then written into the old file.
//
// Only a regular file is replaced. A device or a FIFO is written into as it is: the content
// waits in an unnamed scratch file (so writers may seek) and goes into it at Commit. A file
// with other hard links is replaced under its own name only; the other names keep the old
// content.
class TReplacingFile
{
public:
    enum TTempKind
    {
        UnnamedWherePossible,
        NamedOnly
    };

    TReplacingFile(const QString &fileName, mode_t finalMode,
                   TTempKind kind = UnnamedWherePossible);
    ~TReplacingFile(); // removes a temporary file that was not committed
    TReplacingFile(const TReplacingFile &) = delete;
    TReplacingFile &operator=(const TReplacingFile &) = delete;

    // Open then refuses a file that another writer holds (a spool file being written: the
    // flock its writers take), and holds it itself until Commit, so none starts meanwhile.
    void RefuseWhenHeld() { m_refuseHeld = true; }

    // Each returns false with a message in *error when it fails; the file is then unchanged.
    bool Open(QString *error);
    bool Write(const QByteArray &data, QString *error);
    bool Commit(QString *error);

    // The file being written, seekable, from its start.
    int Handle() const { return m_fd; }
    // True after Open when the target is a device or FIFO, written into rather than replaced.
    bool WritesInPlace() const { return m_inPlace; }
    // True after Open when the folder takes no new file: the content waits in the system's
    // temporary folder and goes into the old file at Commit.
    bool WritesOverOld() const { return m_overOld; }
    // The system's words for the last failure ("No space left on device").
    const QString &Reason() const { return m_reason; }
    // The temporary file's name; empty while it has none.
    const QString &TempName() const { return m_tempName; }

    // Deletes the temporary files of fileName left by processes that no longer run. Call it
    // while holding the lock that writers of the file take.
    static void RemoveLeftovers(const QString &fileName);

    // Why the user may not replace the existing regular file fileName (an errno: EACCES for a
    // file its owner made read-only); 0 when they may, or when it is no such file.
    static int WriteRefusal(const QString &fileName);
    // The file a name stands for: a link, or a chain of links, is followed to its end (which
    // need not exist yet), so replacing the file keeps the links. The name itself otherwise.
    static QString FinalTarget(const QString &fileName);
    // Gives the file open as fd the extended attributes and access lists of fileName (best
    // effort), for a writer that replaces it through a file of its own.
    static void KeepAttributes(const QString &fileName, int fd);
    // The mode a replacement keeps: the file's own, or for a new file 0666 less the umask.
    static mode_t ModeFor(const QString &fileName);

private:
    bool openTarget(QString *error);
    bool commitInPlace(QString *error);
    bool takeOwner();
    bool commitOverOld(QString *error);
    bool openNamed(QString *error);
    bool nameUnnamed(QString *error);
    QString nextTempName() const;
    QString failure(const QString &name);

    QString m_fileName;
    mode_t m_finalMode;
    TTempKind m_kind;
    int m_fd = -1;
    // The device or FIFO written at Commit, or the old file held against other writers.
    int m_target = -1;
    bool m_refuseHeld = false;
    bool m_inPlace = false;
    // The content goes into the old regular file at Commit rather than replacing it.
    bool m_overOld = false;
    QString m_tempName;
    QString m_reason;
};
