// A lock held on an open file descriptor (flock). The kernel gives it up when
// the process ends, however it ends (a crash, kill -9, a machine restart), so
// a lock never outlives its holder, whatever process id the next start gets.
#pragma once

#include <QByteArray>
#include <QString>

namespace calvenor {

class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Opens `path` (creating it unless told not to) and takes the lock
    // without waiting. False when another holder has it (another process, or
    // another FileLock of this process), or when the file cannot be opened.
    // Holding it already gives it up first.
    bool tryLock(const QString &path, bool create = true);
    // Gives the lock up; the file is removed when asked (only do so where a
    // newcomer checks that the file it locked is still the one at the path).
    void unlock(bool removeFile = false);
    bool isLocked() const { return m_fd >= 0; }
    QString path() const { return m_path; }

    // Replaces the file's contents (information for the curious: a process
    // id, a computer name). False when writing failed.
    bool write(const QByteArray &contents);
    // Sets the file's modification time to now (a heartbeat). False when the
    // file at the path is no longer the one locked (removed by someone else).
    bool touch();
    // True while the file at the path is the one this lock holds.
    bool stillAtPath() const;

    // Whether the lock of `path` is held now; false for a missing file.
    static bool isHeld(const QString &path);

private:
    int m_fd = -1;
    QString m_path;
};

} // namespace calvenor
