#include "admin/workstations.h"

#include "admin/dbfiles_p.h"
#include "store/workstation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace calvenor::admin {

namespace {
QString &ownLock()
{
    static QString path;
    return path;
}
} // namespace

void setOwnRegistration(const QString &lockFile)
{
    ownLock() = lockFile.isEmpty() ? QString() : QFileInfo(lockFile).absoluteFilePath();
}

QString ownRegistration()
{
    return ownLock();
}

QStringList otherWorkstations(Store &store)
{
    if (store.engine() == Engine::PostgreSQL)
        return detail::pgSessionNames(store, store.config().database);

    // The registrations of the programs that have the file open: one lock per
    // running program in the folder beside the database. A lock nobody holds
    // any more belongs to a program that died and does not count.
    QStringList hosts;
    const QDir folder(WorkstationRegistry::folderFor(store.config().file));
    if (!folder.exists())
        return hosts;
    const QString own = ownRegistration();
    const QFileInfoList locks = folder.entryInfoList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden,
                                                     QDir::Time | QDir::Reversed);
    for (const QFileInfo &entry : locks) {
        const QString lockPath = entry.absoluteFilePath();
        if (lockPath == own)
            continue;
        QLockFile probe(lockPath);
        probe.setStaleLockTime(0);
        if (probe.tryLock(0)) {
            probe.unlock();
            continue;
        }
        QString host;
        QFile names(lockPath.chopped(5) + QStringLiteral(".nom"));
        if (names.open(QIODevice::ReadOnly))
            host = QString::fromUtf8(names.read(256)).trimmed();
        if (host.isEmpty())
            probe.getLockInfo(nullptr, &host, nullptr);
        if (host.isEmpty())
            host = entry.completeBaseName();
        if (!hosts.contains(host))
            hosts << host;
    }
    return hosts;
}

} // namespace calvenor::admin
