/*
 * Holds an exclusive flock lock on an open file descriptor. tryLock opens the path and takes the
 * lock without waiting. write and touch work on the held descriptor. unlock, which the destructor
 * also runs, closes the descriptor and can remove the file first. stillAtPath checks that the path
 * still names the locked file by comparing device and inode; touch relies on this check, write
 * does not. isHeld probes with a descriptor of its own, so it also reports a lock held by this
 * same process.
 */
#include "store/filelock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calvenor {

FileLock::~FileLock()
{
    unlock();
}

bool FileLock::tryLock(const QString &path, bool create)
{
    unlock();
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor, and so the lock, out of any program this process starts with
    // exec.
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void FileLock::unlock(bool removeFile)
{
    if (m_fd < 0)
        return;
    // Removed while still held: nobody can take a lock on a file that is
    // about to disappear from under them.
    if (removeFile && stillAtPath())
        QFile::remove(m_path);
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

bool FileLock::write(const QByteArray &contents)
{
    if (m_fd < 0)
        return false;
    if (::ftruncate(m_fd, 0) != 0)
        return false;
    qsizetype done = 0;
    while (done < contents.size()) {
        // Writing through pwrite at offset done starts at the file's beginning after the truncate,
        // whatever the descriptor's position; the loop goes on after short writes.
        const ssize_t n = ::pwrite(m_fd, contents.constData() + done, size_t(contents.size() - done), off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

bool FileLock::touch()
{
    if (m_fd < 0 || !stillAtPath())
        return false;
    return ::futimens(m_fd, nullptr) == 0;
}

bool FileLock::stillAtPath() const
{
    if (m_fd < 0)
        return false;
    struct stat held {};
    struct stat named {};
    if (::fstat(m_fd, &held) != 0 || ::stat(QFile::encodeName(m_path).constData(), &named) != 0)
        return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool FileLock::isHeld(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace calvenor
