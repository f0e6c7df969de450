#include "admin/workstations.h"

#include "admin/dbfiles_p.h"
#include "store/workstation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

    // The registrations of the programs that have the file open, this
    // program's own left out; entries of programs that died do not count.
    if (!QDir(WorkstationRegistry::folderFor(store.config().file)).exists())
        return {};
    return WorkstationRegistry::connectedHosts(store.config().file, ownRegistration());
}

} // namespace calvenor::admin
