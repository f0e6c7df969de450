#include "shell/startup.h"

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
    const QString systeme = QStringLiteral("Systeme");
    if (mode == OpenMode::Existing) {
        store.open(config, false);
        try {
            schema::databaseVersion(store);
        } catch (...) {
            store.close();
            throw;
        }
        return;
    }

    const bool newFile = config.engine == Engine::SQLite;
    if (newFile && QFileInfo::exists(config.file))
        throw StoreError(ErrorCode::DatabaseExists, QDir::toNativeSeparators(config.file));
    store.open(config, true);
    try {
        if (!newFile && store.tableExists(systeme))
            throw StoreError(ErrorCode::DatabaseExists, config.describe());
        schema::createDatabase(store);
    } catch (...) {
        store.close();
        if (newFile)
            QFile::remove(config.file);
        throw;
    }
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
    if (m_held)
        return true;
    m_lock = std::make_unique<QLockFile>(m_path);
    // Never stale by age: a lock is given up only when the process that holds
    // it no longer runs.
    m_lock->setStaleLockTime(0);
    m_held = m_lock->tryLock(0);
    if (!m_held)
        m_lock.reset();
    return m_held;
}

void SingleInstance::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_held = false;
}

bool SingleInstance::isHeld() const
{
    return m_held;
}

} // namespace calvenor
