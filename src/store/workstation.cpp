/*
 * Keeps this workstation's settings in a per-user INI file through QSettings, turns the "Base"
 * section into a database connection configuration, finds the year-numbered archive files beside a
 * database, and derives the workstation code from a network hardware address or a hash of the
 * machine identifier. WorkstationRegistry marks a running program as connected to a SQLite
 * database by holding a FileLock on an entry file in a folder beside it. A timer heartbeat renews
 * that entry, and a reader of the list deletes entries it judges stale. join must come before
 * renew or leave; the destructor calls leave, and takeEntry reuses the path and contents that join
 * stored. For PostgreSQL the connected computers come from the server's session list.
 */
#include "store/workstation.h"

#include "store/errors.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <utility>

namespace calvenor {

namespace {

const QString kModule = QStringLiteral("Principal");

// QSettings in INI format reads an unquoted "a,b" as the list ["a","b"]; joining it with a comma
// gives back "a,b" as text.
QString iniText(const QSettings &settings, const QString &key)
{
    const QVariant v = settings.value(key);
    // A value typed by hand with unquoted commas reads as a list: give it back
    // as it was written.
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

// Makes sure the folder of the INI file exists; false after a report.
bool prepareIniFolder(const QString &path, const QString &procedure)
{
    const QString folder = QFileInfo(path).absolutePath();
    // QDir::mkpath also returns true when the folder already exists, so only a folder that cannot
    // be made is reported.
    if (QDir().mkpath(folder))
        return true;
    ErrorReporter::report(StoreError(ErrorCode::IniError, folder), procedure, kModule);
    return false;
}

// Writes the settings out; false after a report when the file refuses.
bool syncIni(QSettings &settings, const QString &procedure)
{
    // Write errors only show in status() after sync, so the check must follow it.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    ErrorReporter::report(StoreError(ErrorCode::IniError, settings.fileName()), procedure, kModule);
    return false;
}

QString environmentFolder(const char *variable)
{
    // Trimmed, so a variable set only to blanks counts as unset and the standard location is used.
    return qEnvironmentVariable(variable).trimmed();
}

const QString kLockSuffix = QStringLiteral(".lock");
const QString kNameSuffix = QStringLiteral(".nom");

// The computer name written beside a lock; empty when missing.
QString readHostName(const QString &nameFile)
{
    QFile f(nameFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // At most 256 bytes are read, so an oversized or garbage file cannot flood the name.
    return QString::fromUtf8(f.read(256)).trimmed();
}

} // namespace

// ---------------------------------------------------------------- INI file

QString iniFilePath()
{
    QString folder = environmentFolder("CALVENOR_CONFIG_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(folder).absoluteFilePath(QStringLiteral("calvenor.ini"));
}

QString LireINI(const QString &section, const QString &key)
{
    QSettings settings(iniFilePath(), QSettings::IniFormat);
    // QSettings treats a missing file as empty with NoError, so only an unreadable file is
    // reported here.
    if (settings.status() != QSettings::NoError) {
        ErrorReporter::report(StoreError(ErrorCode::FileError, settings.fileName()), QStringLiteral("LireINI"),
                              kModule);
        return {};
    }
    settings.beginGroup(section);
    // No endGroup is needed because the QSettings object is discarded on return.
    return iniText(settings, key);
}

int EcrireINI(const QString &section, const QString &key, const QString &value)
{
    const QString procedure = QStringLiteral("EcrireINI");
    const QString path = iniFilePath();
    // The folder is made before QSettings is opened, so that sync has a place to write the file.
    if (!prepareIniFolder(path, procedure))
        return 0;
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(section);
    settings.setValue(key, value);
    settings.endGroup();
    return syncIni(settings, procedure) ? 1 : 0;
}

// ---------------------------------------------------------------- database configuration

QString defaultDatabaseFile()
{
    QString folder = environmentFolder("CALVENOR_DATA_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).absoluteFilePath(QStringLiteral("calvenor.db"));
}

ConnectionConfig loadConnectionConfig()
{
    const QString path = iniFilePath();
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Base"));
    // Trimmed and lower-cased, so " PostgreSQL " selects the PostgreSQL branch.
    const QString engine = iniText(settings, QStringLiteral("Moteur")).trimmed().toLower();

    ConnectionConfig config;
    if (engine == QLatin1String("postgresql")) {
        config.engine = Engine::PostgreSQL;
        config.host = iniText(settings, QStringLiteral("Serveur")).trimmed();
        bool ok = false;
        const int port = iniText(settings, QStringLiteral("Port")).trimmed().toInt(&ok);
        // A port that does not parse or lies outside 1..65535 falls back to 5432; "0", "70000" and
        // "abc" all give 5432.
        config.port = (ok && port > 0 && port < 65536) ? port : 5432;
        config.database = iniText(settings, QStringLiteral("Base")).trimmed();
        config.user = iniText(settings, QStringLiteral("Utilisateur")).trimmed();
        // The password is read only from the environment, never from the INI file.
        config.password = qEnvironmentVariable("CALVENOR_PGPASSWORD");
        if (config.password.isEmpty())
            config.password = qEnvironmentVariable("PGPASSWORD");
        return config;
    }

    config.engine = Engine::SQLite;
    // An unknown engine is reported and gets the default file. An empty engine or "sqlite" without
    // a Fichier key also reaches the default below.
    if (!engine.isEmpty() && engine != QLatin1String("sqlite")) {
        ErrorReporter::report(
            StoreError(ErrorCode::BadInput,
                       QStringLiteral("Moteur de base de données inconnu dans %1 : %2").arg(path, engine)),
            QStringLiteral("loadConnectionConfig"), kModule);
    } else {
        const QString file = iniText(settings, QStringLiteral("Fichier")).trimmed();
        if (!file.isEmpty()) {
            // A relative Fichier is resolved against the INI file's folder: "data/x.db" beside
            // "/cfg/calvenor.ini" gives "/cfg/data/x.db". An absolute path stays as written.
            config.file = QDir(QFileInfo(path).absolutePath()).absoluteFilePath(file);
            return config;
        }
    }
    config.file = defaultDatabaseFile();
    return config;
}

bool saveConnectionConfig(const ConnectionConfig &config)
{
    const QString procedure = QStringLiteral("saveConnectionConfig");
    const QString path = iniFilePath();
    if (!prepareIniFolder(path, procedure))
        return false;
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Base"));
    // Only the chosen engine's keys are written; the other engine's keys remain in the file.
    if (config.engine == Engine::SQLite) {
        settings.setValue(QStringLiteral("Moteur"), QStringLiteral("sqlite"));
        settings.setValue(QStringLiteral("Fichier"), config.file);
    } else {
        settings.setValue(QStringLiteral("Moteur"), QStringLiteral("postgresql"));
        settings.setValue(QStringLiteral("Serveur"), config.host);
        settings.setValue(QStringLiteral("Port"), QString::number(config.port));
        settings.setValue(QStringLiteral("Base"), config.database);
        settings.setValue(QStringLiteral("Utilisateur"), config.user);
    }
    // The password stays out of the file, always.
    settings.endGroup();
    return syncIni(settings, procedure);
}

// ---------------------------------------------------------------- files and folders

QString GetTemporyFolderPath()
{
    QString folder = QDir::tempPath();
    if (folder.isEmpty()) {
        ErrorReporter::report(shortReport(StoreError(ErrorCode::FileError), QStringLiteral("GetTemporyFolderPath"),
                                          QStringLiteral("Module"), QStringLiteral("Systeme")));
        return {};
    }
    // The trailing '/' lets callers append a file name directly.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool Fichier_existe(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

int yearOfArchive(const QString &path)
{
    // Static, so the expression is compiled once. It is anchored at both ends: "Calvenor.2023"
    // gives 2023, while "calvenor.23" and "calvenor.2023.bak" give -1.
    static const QRegularExpression archiveName(QStringLiteral("^calvenor\\.([0-9]{4})$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = archiveName.match(QFileInfo(path).fileName());
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QStringList otherYearFiles(const QString &workingFile)
{
    const QDir folder = QFileInfo(workingFile).absoluteDir();
    std::vector<std::pair<int, QString>> archives;
    // Hidden files are included, and entries come sorted by name before being sorted by year.
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const int year = yearOfArchive(entry.fileName());
        if (year >= 0)
            archives.emplace_back(year, entry.absoluteFilePath());
    }
    // Because the sort is stable, two names with the same year (differing only in case) keep their
    // order by name.
    std::stable_sort(archives.begin(), archives.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList paths;
    for (const auto &archive : archives)
        paths << archive.second;
    return paths;
}

// ---------------------------------------------------------------- Code_poste

QString hardwareAddressText(const QString &interfaceAddress)
{
    // Splits on ':' or '-', so both "00:1a:…" and "00-1a-…" are accepted.
    const QStringList parts = interfaceAddress.trimmed().split(QRegularExpression(QStringLiteral("[:-]")));
    if (parts.size() != 6)
        return {};
    QStringList bytes;
    bool allZero = true;
    for (const QString &part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        // An empty part fails toUInt, and a part of three or more characters is rejected even when
        // its value is small, such as "0FF".
        if (!ok || part.size() > 2 || value > 0xFF)
            return {};
        if (value != 0)
            allZero = false;
        // Padded to two upper-case digits: "a" becomes "0A".
        bytes << QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    }
    // An all-zero address gives an empty text, so the caller moves on to the next interface.
    return allZero ? QString() : bytes.join(QLatin1Char(' '));
}

QString machineIdAddressText(const QByteArray &machineId)
{
    // The first 6 of the 32 SHA-256 bytes, written as space-separated upper-case hex pairs,
    // matching the hardware form.
    const QByteArray digest = QCryptographicHash::hash(machineId, QCryptographicHash::Sha256).left(6);
    return QString::fromLatin1(digest.toHex(' ').toUpper());
}

QString Adresse_carte_reseau()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        // The first non-loopback interface in the order allInterfaces returns, with a valid
        // non-zero address, decides the code.
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QString text = hardwareAddressText(iface.hardwareAddress());
        if (!text.isEmpty())
            return text;
    }
    // No network adapter with an address: derive the six bytes from what
    // identifies this machine.
    QByteArray id = QSysInfo::machineUniqueId();
    // When the system offers no unique identifier, the host name is hashed instead.
    if (id.isEmpty())
        id = QSysInfo::machineHostName().toUtf8();
    return machineIdAddressText(id);
}

// ---------------------------------------------------------------- connected workstations

WorkstationRegistry::WorkstationRegistry() = default;

WorkstationRegistry::~WorkstationRegistry()
{
    leave();
}

QString WorkstationRegistry::folderFor(const QString &databaseFile)
{
    // "/d/calvenor.db" maps to the folder "/d/calvenor.db.postes".
    return QFileInfo(databaseFile).absoluteFilePath() + QStringLiteral(".postes");
}

bool WorkstationRegistry::takeEntry()
{
    // Someone reading the list may hold the entry for an instant while it
    // checks it: try again briefly. The file locked must still be the one at
    // the path (a reader removes a stale entry while holding it).
    for (int attempt = 0; attempt < 20; ++attempt) {
        // A new FileLock is made for each attempt; a failed one is destroyed at the end of the
        // iteration. Twenty tries 10 ms apart wait about 200 ms in all.
        auto lock = std::make_unique<FileLock>();
        if (lock->tryLock(m_entryPath) && lock->stillAtPath() && lock->write(m_contents)) {
            // m_lock is set only after the lock is taken, confirmed at the path and the contents
            // are written.
            m_lock = std::move(lock);
            return true;
        }
        QThread::msleep(10);
    }
    return false;
}

bool WorkstationRegistry::join(const QString &databaseFile, const QString &hostName, const QString &codePoste)
{
    const QString procedure = QStringLiteral("WorkstationRegistry::join");
    // Leaving first releases any earlier entry and stops its timer before a new path is built.
    leave();
    const QString folder = folderFor(databaseFile);
    if (!QDir().mkpath(folder)) {
        ErrorReporter::report(StoreError(ErrorCode::LockFolderMissing, folder), procedure, kModule);
        return false;
    }

    QString code;
    // Only letters, digits and '_' are kept: "00 1A 2B 3C 4D 5E" becomes "001A2B3C4D5E". With
    // process id 1234 the entry is "001A2B3C4D5E-1234.lock", so two programs on one computer get
    // distinct entries.
    for (const QChar ch : (codePoste.isEmpty() ? Adresse_carte_reseau() : codePoste))
        if (ch.isLetterOrNumber() || ch == QLatin1Char('_'))
            code += ch;
    m_entryPath = QDir(folder).absoluteFilePath(code + QLatin1Char('-')
                                                + QString::number(QCoreApplication::applicationPid()) + kLockSuffix);
    const QString shown = hostName.isEmpty() ? QSysInfo::machineHostName() : hostName;
    m_contents = QByteArray::number(QCoreApplication::applicationPid()) + "\ncalvenor\n"
        + QSysInfo::machineHostName().toUtf8() + '\n' + shown.toUtf8() + '\n';
    if (!takeEntry()) {
        ErrorReporter::report(StoreError(ErrorCode::FileError, m_entryPath), procedure, kModule);
        // The path is cleared so that a failed join leaves no entry state behind.
        m_entryPath.clear();
        return false;
    }
    // The heartbeat, while the program's event loop runs.
    if (QCoreApplication::instance()) {
        m_heartbeat = std::make_unique<QTimer>();
        // 60 s × 1000 = 60000 ms.
        m_heartbeat->setInterval(renewalSeconds * 1000);
        // The timer is the connection's context and is owned by this object, so the lambda's this
        // cannot outlive the registry.
        QObject::connect(m_heartbeat.get(), &QTimer::timeout, m_heartbeat.get(), [this] { renew(); });
        m_heartbeat->start();
    }
    return true;
}

bool WorkstationRegistry::renew()
{
    if (!m_lock)
        return false;
    if (m_lock->touch())
        return true;
    // Removed by another workstation that took it for stale (this one was
    // asleep, or the folder unreachable for a while): made again.
    m_lock.reset();
    return takeEntry();
}

void WorkstationRegistry::leave()
{
    // The timer is destroyed first, so no renew can fire while the lock is being released.
    m_heartbeat.reset();
    if (!m_lock)
        return;
    m_lock->unlock(true);
    m_lock.reset();
    m_entryPath.clear();
}

bool WorkstationRegistry::isJoined() const
{
    // Joined means a lock object exists and it still reports itself locked.
    return m_lock && m_lock->isLocked();
}

QString WorkstationRegistry::lockFilePath() const
{
    return m_lock ? m_lock->path() : QString();
}

namespace {

struct Entry {
    QString machine; // the computer the program runs on
    QString shown;   // the computer name to list
};

Entry readEntry(const QString &lockPath, const QString &nameFile)
{
    Entry entry;
    QFile f(lockPath);
    if (f.open(QIODevice::ReadOnly)) {
        // Reads at most 1024 bytes; the line indices follow the layout written by join.
        const QList<QByteArray> lines = f.read(1024).split('\n');
        if (lines.size() > 2)
            entry.machine = QString::fromUtf8(lines.at(2)).trimmed();
        if (lines.size() > 3)
            entry.shown = QString::fromUtf8(lines.at(3)).trimmed();
    }
    // An entry made by an earlier version names the computer beside it.
    if (entry.shown.isEmpty())
        entry.shown = readHostName(nameFile);
    if (entry.shown.isEmpty())
        entry.shown = entry.machine;
    return entry;
}

} // namespace

QStringList WorkstationRegistry::connectedHosts(const QString &databaseFile, const QString &exceptEntry)
{
    const QString folder = folderFor(databaseFile);
    const QDir dir(folder);
    // The folder is made only by join, so a database that no program ever joined is reported here.
    if (!dir.exists() || !dir.isReadable()) {
        ErrorReporter::report(StoreError(ErrorCode::LockFolderMissing, folder), QStringLiteral("QuiEstLa"), kModule);
        return {};
    }

    const QString thisComputer = QSysInfo::machineHostName();
    const QDateTime now = QDateTime::currentDateTime();
    QStringList hosts;
    // Only "*.lock" files are listed; Time with Reversed puts the least recently modified entry
    // first.
    const QFileInfoList locks = dir.entryInfoList(QStringList{QLatin1Char('*') + kLockSuffix},
                                                  QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    for (const QFileInfo &info : locks) {
        const QString lockPath = info.absoluteFilePath();
        if (!exceptEntry.isEmpty() && lockPath == QFileInfo(exceptEntry).absoluteFilePath())
            continue;
        // "X-1234.lock" pairs with the name file "X-1234.nom".
        const QString nameFile = lockPath.chopped(kLockSuffix.size()) + kNameSuffix;
        const Entry entry = readEntry(lockPath, nameFile);
        // On this computer the lock tells for sure whether the program runs.
        // Another computer's lock may not be seen through a shared folder:
        // there only the heartbeat counts.
        FileLock probe;
        // An entry without a machine line is treated as local and judged by its lock.
        const bool local = entry.machine.isEmpty() || entry.machine == thisComputer;
        const qint64 age = info.lastModified().secsTo(now);
        // A remote entry last modified 301 s ago exceeds 300 s and is stale; one modified 299 s
        // ago is live.
        const bool stale = local ? !FileLock::isHeld(lockPath) : age > staleAfterSeconds;
        // Removed while held, so that its owner, if it comes back, makes a
        // new one; an entry whose lock turns out to be held is live.
        if (stale && probe.tryLock(lockPath, false)) {
            QFile::remove(nameFile);
            probe.unlock(true);
            continue;
        }
        // Empty names are skipped, and each shown name appears once.
        if (!entry.shown.isEmpty() && !hosts.contains(entry.shown))
            hosts << entry.shown;
    }
    return hosts;
}

QStringList WorkstationRegistry::connectedHosts(Store &store)
{
    if (store.engine() == Engine::SQLite)
        return connectedHosts(store.config().file);

    const QString prefix = QStringLiteral("Calvenor@");
    QStringList hosts;
    try {
        // Sessions of the current database named "Calvenor@…", oldest backend first.
        QSqlQuery query = store.select(QStringLiteral(
            "SELECT application_name FROM pg_stat_activity "
            "WHERE datname = current_database() AND application_name LIKE 'Calvenor@%' "
            "ORDER BY backend_start"));
        while (query.next()) {
            // Cutting the 9 characters of the prefix turns "Calvenor@PC12" into "PC12".
            const QString host = Store::text(query.value(0)).mid(prefix.size());
            if (!host.isEmpty() && !hosts.contains(host))
                hosts << host;
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("QuiEstLa"), kModule);
        return {};
    }
    return hosts;
}

QString QuiEstLa(const QStringList &hosts)
{
    QString text;
    QStringList seen;
    // Duplicates are dropped in order of first appearance: ["A","B","A"] gives "- A\r\n- B\r\n".
    // An empty list gives the empty text.
    for (const QString &host : hosts) {
        if (seen.contains(host))
            continue;
        seen << host;
        text += QStringLiteral("- ") + host + QStringLiteral("\r\n");
    }
    return text;
}

} // namespace calvenor
