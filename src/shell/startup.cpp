#include "shell/startup.h"

#include "store/database.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace calvenor {

QString startupText(const char *sourceText)
{
    return QCoreApplication::translate(startup_texts::context, sourceText);
}

QString runningVersion()
{
    return QStringLiteral(CALVENOR_VERSION);
}

// ---------------------------------------------------------------------------

void openDatabase(Store &store, const ConnectionConfig &config, OpenMode mode)
{
    store.close();
    if (mode == OpenMode::Create) {
        // Built whole beside the target and put in place only if nothing is
        // there yet: the same path as the command line's init.
        createNewDatabase(config, [](Store &created) { schema::createDatabase(created); });
    }
    openCalvenorDatabase(store, config);
}

// ---------------------------------------------------------------------------

ProgramVersion ProgramVersion::parse(const QString &text)
{
    ProgramVersion v;
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    auto part = [&parts](int i) { return i < parts.size() ? parts.at(i).trimmed().toInt() : 0; };
    v.majeur = part(0);
    v.mineur = part(1);
    v.revision = part(2);
    return v;
}

QString ProgramVersion::text() const
{
    return QStringLiteral("%1.%2.%3").arg(majeur).arg(mineur).arg(revision);
}

bool isNewerVersion(const ProgramVersion &stored, const ProgramVersion &running)
{
    if (stored.majeur != running.majeur)
        return stored.majeur > running.majeur;
    if (stored.mineur != running.mineur)
        return stored.mineur > running.mineur;
    return stored.revision > running.revision;
}

bool isNewerVersion(const QString &stored, const QString &running)
{
    return isNewerVersion(ProgramVersion::parse(stored), ProgramVersion::parse(running));
}

VersionCheck Test_version(Store &store, const QString &running)
{
    VersionCheck check;
    QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2").arg(Store::q(QStringLiteral("Last_version")),
                                                                          Store::q(QStringLiteral("Systeme"))));
    if (!row.next())
        throw StoreError(ErrorCode::MissingReferenceRow,
                         QStringLiteral("la table Systeme n'a pas de ligne"), QStringLiteral("Test_version"),
                         QStringLiteral("Principal"));
    check.storedVersion = Store::text(row.value(0));
    row.finish();

    check.newer = isNewerVersion(check.storedVersion, running);
    if (!check.newer) {
        // The column keeps the highest version that opened the shared database,
        // so that a workstation with an older program is told at its next start.
        // Systeme has exactly one row.
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(Store::q(QStringLiteral("Systeme")),
                                                               Store::q(QStringLiteral("Last_version"))),
                   {ProgramVersion::parse(running).text()});
    }
    return check;
}

// ---------------------------------------------------------------------------

BackupSettings readBackupSettings(Store &store)
{
    BackupSettings settings;
    QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2 FROM %3")
                                     .arg(Store::q(QStringLiteral("Sauvegarde_automatique")),
                                          Store::q(QStringLiteral("Date_derniere_sauvegarde")),
                                          Store::q(QStringLiteral("Systeme"))));
    if (!row.next())
        throw StoreError(ErrorCode::MissingReferenceRow,
                         QStringLiteral("la table Systeme n'a pas de ligne"), QStringLiteral("Test_sauvegarde"),
                         QStringLiteral("Principal"));
    settings.automatic = Store::boolean(row.value(0));
    settings.lastBackup = Store::dateTime(row.value(1));
    return settings;
}

bool backupReminderDue(const QDateTime &lastBackup, const QDateTime &now)
{
    if (!lastBackup.isValid())
        return false;
    return lastBackup.addDays(7) < now;
}

// ---------------------------------------------------------------------------

namespace {

QString lockFolder()
{
    // The runtime folder belongs to the user alone; the temporary folder may be
    // shared between users, hence the user's name in the file name.
    // (Asked from the environment rather than QStandardPaths, which makes
    // and warns about a folder of its own when the variable is missing.)
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

QString userName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    if (name.isEmpty())
        name = QStringLiteral("utilisateur");
    // Keep the name usable in a file name.
    for (QChar &c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return name;
}

} // namespace

SingleInstance::SingleInstance(const QString &key)
    : m_path(QDir(lockFolder()).filePath(key + QLatin1Char('-') + userName() + QStringLiteral(".lock")))
{
}

SingleInstance::~SingleInstance()
{
    release();
}

bool SingleInstance::acquire()
{
    if (m_lock.isLocked())
        return true;
    // Whatever the file says (a process id that now belongs to this very
    // copy, after a restart): only a live holder of the lock keeps us out.
    if (!m_lock.tryLock(m_path))
        return false;
    m_lock.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    return true;
}

void SingleInstance::release()
{
    m_lock.unlock();
}

bool SingleInstance::isHeld() const
{
    return m_lock.isLocked();
}

} // namespace calvenor
