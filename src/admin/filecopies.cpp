// Files that appear whole: a copy is written under a temporary name in the
// folder of its target and put in place only once complete.
#include "admin/dbfiles_p.h"

#include "admin/workstations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace calvenor::admin::detail {

namespace {
// Creates the temporary files that copies are written into, puts them in place under their final
// names, sets existing files aside, picks free names and refuses while other workstations are
// connected. A copy starts as a file reserved by newTemporaryFile and filled by the caller.
// publishFile then flushes its content, links or renames it onto the target and flushes the
// folder; any failure on the way removes the temporary file. setAside reuses newTemporaryFile to
// reserve a unique name and renames the file over it.
QString tr(const char *text)
{
    return QCoreApplication::translate("DatabaseFiles", text);
}

// Takes an errno value saved right after the failing call, because the QFile::remove done before
// throwing may change errno.
StoreError fileError(const QString &path, int error)
{
    return StoreError(ErrorCode::FileError,
                      QDir::toNativeSeparators(path) + QStringLiteral(" : ") + QString::fromLocal8Bit(std::strerror(error)));
}
} // namespace

QString newTemporaryFile(const QString &folder, const QString &base)
{
    // The leading dot hides the file; QTemporaryFile replaces XXXXXX with random characters and
    // creates the file, so the name is taken on disk before anything is written.
    QTemporaryFile file(QDir(folder).absoluteFilePath(QLatin1Char('.') + base + QStringLiteral(".XXXXXX.tmp")));
    // Without this the file would be deleted with `file` at the end of the function, and the
    // returned path would name nothing.
    file.setAutoRemove(false);
    if (!file.open())
        throw StoreError(ErrorCode::FileError, QDir::toNativeSeparators(folder) + QStringLiteral(" : ") + file.errorString());
    const QString path = file.fileName();
    file.close();
    return path;
}

void syncFolder(const QString &folder)
{
    // A folder that cannot be opened is skipped: the flush never makes the operation fail.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void publishFile(const QString &temporary, const QString &target, bool overwrite, const QString &title)
{
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(target);
    // The temporary file's content reaches the disk before its name does.
    {
        const int fd = ::open(from.constData(), O_RDONLY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    // With overwrite, rename replaces an existing target in one step.
    if (overwrite) {
        if (::rename(from.constData(), to.constData()) != 0) {
            const int error = errno;
            QFile::remove(temporary);
            throw fileError(target, error);
        }
    } else if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
    } else {
        // link failed: EEXIST means the target exists, a refusal the caller may answer by retrying
        // with overwrite.
        const int error = errno;
        if (error == EEXIST) {
            QFile::remove(temporary);
            throw OperationRefused(RefusalKind::Exists, title,
                                   tr("Le fichier « %1 » existe déjà.").arg(QDir::toNativeSeparators(target)));
        }
        // File systems without hard links (a memory stick): the check and
        // the placement are two steps there.
        if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK) {
            if (QFileInfo::exists(target)) {
                QFile::remove(temporary);
                throw OperationRefused(RefusalKind::Exists, title,
                                       tr("Le fichier « %1 » existe déjà.").arg(QDir::toNativeSeparators(target)));
            }
            if (::rename(from.constData(), to.constData()) != 0) {
                const int renameError = errno;
                QFile::remove(temporary);
                throw fileError(target, renameError);
            }
        } else {
            QFile::remove(temporary);
            throw fileError(target, error);
        }
    }
    // Flushes the folder's new entry, so the target's name is on disk as well as its content.
    syncFolder(QFileInfo(target).absolutePath());
}

QString setAside(const QString &file)
{
    const QFileInfo info(file);
    // The reserved empty file is the rename's destination and is replaced by it, so "notes.db"
    // ends up as a hidden ".notes.db.ancien.XXXXXX.tmp" beside it.
    const QString aside = newTemporaryFile(info.absolutePath(), info.fileName() + QStringLiteral(".ancien"));
    if (::rename(QFile::encodeName(file).constData(), QFile::encodeName(aside).constData()) != 0) {
        const int error = errno;
        // Removes the reserved empty file, so a failed set-aside leaves nothing behind.
        QFile::remove(aside);
        throw fileError(file, error);
    }
    return aside;
}

QString freeName(const QString &path)
{
    if (!QFileInfo::exists(path))
        return path;
    // The suffix follows the whole path, extension included: "a.txt" becomes "a.txt (2)", then
    // "a.txt (3)".
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(path).arg(n);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// Each host becomes a line "- POSTE-2" after the message. The message says nothing was changed, so
// it must be thrown before any change is made.
OperationRefused busyRefusal(const QString &title, const QStringList &hosts)
{
    QString list;
    for (const QString &host : hosts)
        list += QStringLiteral("\n- ") + host;
    return OperationRefused(RefusalKind::Busy, title,
                            tr("D'autres postes sont connectés à la base de données : l'opération ne peut se faire "
                               "que lorsque plus personne d'autre ne l'utilise. Demandez-leur de quitter Calvenor, "
                               "puis recommencez. Rien n'a été modifié.\n\nPostes connectés :%1")
                                .arg(list));
}

// On PostgreSQL the store's own database is asked through pgSessionNamesAfterClosing, which waits
// up to its default 3000 ms for sessions to end.
void requireAlone(Store &store, const QString &title)
{
    // On a server, a session this program's own client tool just ended (the
    // dump of a backup made a moment ago) may still be listed for a moment.
    const QStringList hosts = store.engine() == Engine::PostgreSQL
        ? pgSessionNamesAfterClosing(store, store.config().database)
        : otherWorkstations(store);
    if (!hosts.isEmpty())
        throw busyRefusal(title, hosts);
}

} // namespace calvenor::admin::detail
