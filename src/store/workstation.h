// Services of the workstation the program runs on: its INI file (last user,
// backup folder, logo path, where the database is), the temporary folder, its
// identifier `Code_poste`, the files of other school years beside the database,
// and the list of workstations connected to the database.
#pragma once

#include "store/filelock.h"
#include "store/store.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QTimer;

namespace calvenor {

// ---------------------------------------------------------------------------
// The INI file.

// <configuration folder>/calvenor.ini; the folder is the environment variable
// CALVENOR_CONFIG_DIR when set, else the platform's per-user configuration
// folder of the program.
QString iniFilePath();

// The value of `key` in `section`; the empty text when the file, the section
// or the key is missing. A file that cannot be read is reported
// (procedure "LireINI", module "Principal") and reads as empty.
QString LireINI(const QString &section, const QString &key);

// Writes `key` of `section`, creating the file, the section or the key as
// needed. Non-zero on success; on failure reports (IniError, procedure
// "EcrireINI", module "Principal") and returns 0.
int EcrireINI(const QString &section, const QString &key, const QString &value);

// ---------------------------------------------------------------------------
// Where the database is: section `Base` of the INI file.
//   Moteur       "sqlite" or "postgresql"
//   Fichier      SQLite: path of the database file (relative: to the INI folder)
//   Serveur      PostgreSQL: host name, or the folder of a local socket
//   Port, Base, Utilisateur
// The password is never written. For PostgreSQL it comes from the environment
// (CALVENOR_PGPASSWORD, then PGPASSWORD), else it stays empty and the desktop
// program asks for it.

// <data folder>/calvenor.db; the folder is CALVENOR_DATA_DIR when set, else
// the platform's per-user data folder of the program (not created here).
QString defaultDatabaseFile();

// The configured database; without a configuration, the SQLite file
// defaultDatabaseFile(). An unknown engine name is reported (BadInput,
// "loadConnectionConfig", "Principal") and gives the default.
ConnectionConfig loadConnectionConfig();

// Writes the engine and the keys of that engine (never the password); keys of
// the other engine are left as they are. False (after a report) on failure.
bool saveConnectionConfig(const ConnectionConfig &config);

// ---------------------------------------------------------------------------
// Files and folders.

// The system's folder for temporary files, with its trailing separator.
QString GetTemporyFolderPath();

// True only when `path` names an existing entry that is not a folder; false
// for a folder, a missing entry or one that cannot be examined.
bool Fichier_existe(const QString &path);

// Archives of other school years: the files beside `workingFile` named
// calvenor.YYYY (four digits; the name compared without regard to case),
// as absolute paths sorted by year.
QStringList otherYearFiles(const QString &workingFile);

// The year of an archive file name (calvenor.2024 -> 2024); -1 for any other name.
int yearOfArchive(const QString &path);

// ---------------------------------------------------------------------------
// Workstation identifier `Code_poste`: the hardware address of the first
// network interface that is not a loopback and has a non-zero address, six
// bytes in upper-case hexadecimal separated by single blanks
// ("00 1A 2B 3C 4D 5E"). Where no such interface exists, six bytes derived from
// the machine's unique identifier, written the same way: stable for the
// workstation, different between workstations.
QString Adresse_carte_reseau();

// The two halves of Adresse_carte_reseau, for the tests.
// An interface address as Qt gives it ("00:1a:2b:3c:4d:5e") in the form above;
// empty when it is not six bytes or is all zeros.
QString hardwareAddressText(const QString &interfaceAddress);
// Six bytes of a hash of the machine identifier, in the form above.
QString machineIdAddressText(const QByteArray &machineId);

// ---------------------------------------------------------------------------
// Connected workstations.
//
// SQLite: every running program holds a lock (FileLock) on an entry in the
// folder `<database file>.postes` beside the database, named
// `<Code_poste without blanks>-<process id>.lock`, whose lines are the process
// id, "calvenor", the name of the computer it runs on and the computer name
// to show. The program renews its entry's time every minute. When the list is
// read, an entry of this computer that nobody holds is stale (its program
// died), and so is an entry of another computer not renewed for
// staleAfterSeconds (that computer crashed or lost the folder): both are
// removed.
// PostgreSQL: the server's own list of sessions, in which the store names
// each connection "Calvenor@<computer name>".
class WorkstationRegistry {
public:
    static constexpr int renewalSeconds = 60;
    static constexpr int staleAfterSeconds = 5 * 60;

    WorkstationRegistry();
    ~WorkstationRegistry(); // leaves
    WorkstationRegistry(const WorkstationRegistry &) = delete;
    WorkstationRegistry &operator=(const WorkstationRegistry &) = delete;

    // Registers this program as connected to `databaseFile` under the computer
    // name `hostName` (the system's host name when empty). `codePoste` names the
    // entry (Adresse_carte_reseau() when empty). False, after a report, when the
    // folder or the entry cannot be made. Joining again leaves first. While an
    // event loop runs, the entry is renewed every renewalSeconds.
    bool join(const QString &databaseFile, const QString &hostName, const QString &codePoste = {});
    void leave();
    bool isJoined() const;
    QString lockFilePath() const;
    // The heartbeat: renews the entry's time, making it again when another
    // workstation removed it meanwhile. False when it could not.
    bool renew();

    // `<databaseFile>.postes`
    static QString folderFor(const QString &databaseFile);

    // The computer names of the live registrations on `databaseFile`, one per
    // distinct name, oldest registration first. Stale entries are removed.
    // When the folder cannot be read: a report (LockFolderMissing, "QuiEstLa",
    // "Principal") and the empty list. `exceptEntry`: a lock file left out of
    // the list (this program's own entry, for "who else is there").
    static QStringList connectedHosts(const QString &databaseFile, const QString &exceptEntry = {});
    // The computers connected to the store's database: the sessions named
    // "Calvenor@..." on PostgreSQL, the registrations beside the file on SQLite.
    // A failure is reported and gives the empty list.
    static QStringList connectedHosts(Store &store);

private:
    bool takeEntry();

    std::unique_ptr<FileLock> m_lock;
    std::unique_ptr<QTimer> m_heartbeat;
    QString m_entryPath;
    QByteArray m_contents;
};

// The text shown by "Utilisateurs connectés": "- " + name + "\r\n" for each
// distinct computer name, in the given order.
QString QuiEstLa(const QStringList &hosts);

} // namespace calvenor
