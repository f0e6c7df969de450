// The workstation's INI file and database configuration, its identifier,
// the archives of other years and the list of connected workstations.
#include "store/errors.h"
#include "store/store.h"
#include "store/workstation.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace calvenor;

// Qt Test fixture for the workstation functions. Each test gets a fresh temporary directory, with
// the configuration and data folders pointed into it through environment variables. Every error
// report is kept in m_reports, so a test can check exactly which failures were reported.
class TestWorkstation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function. It replaces the temporary directory, the environment
    // variables and the error sink, so no test sees another test's files, INI keys or reports.
    void init();
    // Runs after every test. The sink is reset before the directory is deleted, so nothing
    // reported afterwards is added to the list of a finished test.
    void cleanup();

    void missingIniReadsEmptyAndFirstWriteCreatesIt();
    void iniWriteFailureIsReported();
    void connectionConfigNeverStoresThePassword();
    void connectionConfigDefaultsAndFile();
    void hardwareAddressText_data();
    void hardwareAddressText();
    void workstationIdentifier();
    void sameComputerNameListedOnce();
    void staleLocksAreDropped();
    void missingFolderIsReported();
    void connectedThroughStore_data();
    void connectedThroughStore();
    void otherYearFiles();
    void yearOfArchive_data();
    void yearOfArchive();
    void filesAndFolders();

private:
    // Creates or truncates the file and writes the bytes. If opening fails, QVERIFY returns from
    // this helper only. The calling test keeps running, although it is already marked as failed.
    void writeFile(const QString &path, const QByteArray &contents);

    // Held through a pointer so that init can make a new directory for each test and cleanup can
    // delete it with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Every ErrorReport raised during the current test, in order. Most tests end by checking that
    // it is empty, so any unexpected report makes them fail.
    QList<ErrorReport> m_reports;
};

void TestWorkstation::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The configuration folder does not exist yet: the first write makes it.
    qputenv("CALVENOR_CONFIG_DIR", m_dir->filePath(QStringLiteral("config")).toUtf8());
    // defaultDatabaseFile and the SQLite fallback are taken from this folder, which is never
    // created here.
    qputenv("CALVENOR_DATA_DIR", m_dir->filePath(QStringLiteral("data")).toUtf8());
    // Both password variables are cleared so that a value in the developer's environment cannot
    // reach loadConnectionConfig. connectionConfigNeverStoresThePassword needs to start with
    // neither one set.
    qunsetenv("CALVENOR_PGPASSWORD");
    qunsetenv("PGPASSWORD");
    m_reports.clear();
    // The lambda captures this, which is why cleanup resets the sink.
    ErrorReporter::setSink([this](const ErrorReport &r) { m_reports << r; });
}

void TestWorkstation::cleanup()
{
    ErrorReporter::setSink({});
    m_dir.reset();
}

void TestWorkstation::writeFile(const QString &path, const QByteArray &contents)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contents);
}

// ---------------------------------------------------------------- INI file

void TestWorkstation::missingIniReadsEmptyAndFirstWriteCreatesIt()
{
    // The path is CALVENOR_CONFIG_DIR, as set in init, joined with calvenor.ini.
    const QString ini = iniFilePath();
    QCOMPARE(ini, m_dir->filePath(QStringLiteral("config/calvenor.ini")));
    QVERIFY(!QFile::exists(ini));
    // A missing file or key reads as an empty QString and is not an error: m_reports stays empty
    // at the end of the test.
    QCOMPARE(LireINI(QStringLiteral("User"), QStringLiteral("Last_user")), QString());
    QVERIFY(!QFile::exists(ini)); // reading makes nothing

    // EcrireINI returns nonzero on success and 0 on failure, as iniWriteFailureIsReported shows.
    QVERIFY(EcrireINI(QStringLiteral("User"), QStringLiteral("Last_user"), QStringLiteral("Mme O'Brien")) != 0);
    QVERIFY(QFile::exists(ini));
    // The value holds non-ASCII letters, a comma, a semicolon and spaces. The read-back further
    // down checks that it returns unchanged.
    const QString logo = QStringLiteral("/srv/Établissement/logo, version 2; couleur.png");
    QVERIFY(EcrireINI(QStringLiteral("Etablissement"), QStringLiteral("Path_logo"), logo) != 0);
    QVERIFY(EcrireINI(QStringLiteral("User"), QStringLiteral("Chemin_sauvegarde"), QStringLiteral("/sauvegardes"))
            != 0);
    // Rewriting a key replaces it.
    QVERIFY(EcrireINI(QStringLiteral("User"), QStringLiteral("Last_user"), QStringLiteral("Admin")) != 0);

    QCOMPARE(LireINI(QStringLiteral("User"), QStringLiteral("Last_user")), QStringLiteral("Admin"));
    QCOMPARE(LireINI(QStringLiteral("User"), QStringLiteral("Chemin_sauvegarde")), QStringLiteral("/sauvegardes"));
    QCOMPARE(LireINI(QStringLiteral("Etablissement"), QStringLiteral("Path_logo")), logo);
    // Keys are looked up within their section: Last_user exists only under User.
    QCOMPARE(LireINI(QStringLiteral("Etablissement"), QStringLiteral("Last_user")), QString()); // other section
    QCOMPARE(LireINI(QStringLiteral("Absente"), QStringLiteral("Cle")), QString());

    // A plain INI file: sections in brackets, one key per line.
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.contains(QLatin1String("[User]")));
    QVERIFY(text.contains(QLatin1String("Last_user=Admin")));
    QVERIFY(text.contains(QLatin1String("[Etablissement]")));
    QVERIFY(m_reports.isEmpty());
}

void TestWorkstation::iniWriteFailureIsReported()
{
    // A configuration folder that cannot exist: a plain file stands in its way.
    writeFile(m_dir->filePath(QStringLiteral("plain")), "x");
    // The folder cannot be created beneath a regular file, so the write fails before any INI file
    // exists.
    qputenv("CALVENOR_CONFIG_DIR", m_dir->filePath(QStringLiteral("plain/config")).toUtf8());
    QCOMPARE(EcrireINI(QStringLiteral("User"), QStringLiteral("Last_user"), QStringLiteral("Admin")), 0);
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.at(0).number, int(ErrorCode::IniError));
    QCOMPARE(m_reports.at(0).procedure, QStringLiteral("EcrireINI"));
    QCOMPARE(m_reports.at(0).module, QStringLiteral("Principal"));
    // Nothing was written, so the key still reads as empty.
    QCOMPARE(LireINI(QStringLiteral("User"), QStringLiteral("Last_user")), QString());

    // The INI file's own name taken by a folder.
    m_reports.clear();
    qputenv("CALVENOR_CONFIG_DIR", m_dir->filePath(QStringLiteral("config")).toUtf8());
    // A directory now sits at the INI file's own path: the folder exists, but the file cannot be
    // opened for writing.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("config/calvenor.ini"))));
    QCOMPARE(EcrireINI(QStringLiteral("User"), QStringLiteral("Last_user"), QStringLiteral("Admin")), 0);
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.at(0).number, int(ErrorCode::IniError));
}

// ---------------------------------------------------------------- database configuration

void TestWorkstation::connectionConfigNeverStoresThePassword()
{
    ConnectionConfig pg;
    pg.engine = Engine::PostgreSQL;
    pg.host = QStringLiteral("serveur.lycee.local");
    pg.port = 5433;
    pg.database = QStringLiteral("calvenor_2025");
    pg.user = QStringLiteral("secretariat");
    pg.password = QStringLiteral("Tr0ub4dor&3");
    // The configuration goes into the same INI file that iniFilePath names, and the engine is
    // written in lower case.
    QVERIFY(saveConnectionConfig(pg));

    QFile f(iniFilePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Only a part of the password is searched for, so a write of any form containing that part
    // also fails the check.
    QVERIFY(!text.contains("Tr0ub4dor"));
    QVERIFY(text.contains("Moteur=postgresql"));

    // Without a password in the environment the desktop program will ask.
    ConnectionConfig loaded = loadConnectionConfig();
    QCOMPARE(loaded.engine, Engine::PostgreSQL);
    QCOMPARE(loaded.host, pg.host);
    QCOMPARE(loaded.port, 5433);
    QCOMPARE(loaded.database, pg.database);
    QCOMPARE(loaded.user, pg.user);
    QCOMPARE(loaded.password, QString());

    // With only PGPASSWORD set, its value fills the password.
    qputenv("PGPASSWORD", "depuis-pg");
    QCOMPARE(loadConnectionConfig().password, QStringLiteral("depuis-pg"));
    // When both variables are set, CALVENOR_PGPASSWORD takes precedence over PGPASSWORD.
    qputenv("CALVENOR_PGPASSWORD", "depuis-calvenor");
    QCOMPARE(loadConnectionConfig().password, QStringLiteral("depuis-calvenor"));

    // Saving what was loaded (password included) still writes no password.
    QVERIFY(saveConnectionConfig(loadConnectionConfig()));
    // Reopened because the earlier readAll left the position at the end of the file.
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray again = f.readAll();
    QVERIFY(!again.contains("depuis-calvenor"));
    QVERIFY(!again.contains("depuis-pg"));
    QVERIFY(m_reports.isEmpty());
}

void TestWorkstation::connectionConfigDefaultsAndFile()
{
    // Nothing configured: the SQLite file in the data folder.
    QCOMPARE(defaultDatabaseFile(), m_dir->filePath(QStringLiteral("data/calvenor.db")));
    ConnectionConfig c = loadConnectionConfig();
    QCOMPARE(c.engine, Engine::SQLite);
    QCOMPARE(c.file, defaultDatabaseFile());

    // A default-built ConnectionConfig loads back as SQLite, so setting only the file saves an
    // SQLite configuration.
    ConnectionConfig file;
    file.file = m_dir->filePath(QStringLiteral("ailleurs/lycee.db"));
    QVERIFY(saveConnectionConfig(file));
    c = loadConnectionConfig();
    QCOMPARE(c.engine, Engine::SQLite);
    QCOMPARE(c.file, file.file);

    // A relative file is taken from the INI file's folder.
    QVERIFY(EcrireINI(QStringLiteral("Base"), QStringLiteral("Fichier"), QStringLiteral("lycee.db")) != 0);
    // Base/Fichier holds the SQLite file. The relative "lycee.db" becomes config/lycee.db, next to
    // calvenor.ini.
    QCOMPARE(loadConnectionConfig().file, m_dir->filePath(QStringLiteral("config/lycee.db")));
    QVERIFY(m_reports.isEmpty());

    // An engine the program does not know is reported, and the default is used.
    QVERIFY(EcrireINI(QStringLiteral("Base"), QStringLiteral("Moteur"), QStringLiteral("access")) != 0);
    // The whole default is used: the file becomes defaultDatabaseFile, not the lycee.db still set
    // in Fichier.
    QCOMPARE(loadConnectionConfig().file, defaultDatabaseFile());
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.at(0).number, int(ErrorCode::BadInput));
}

// ---------------------------------------------------------------- Code_poste

void TestWorkstation::hardwareAddressText_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    // Colons become single spaces and hex digits are upper-cased, so 1a gives 1A.
    QTest::newRow("lower case") << "00:1a:2b:3c:4d:5e" << "00 1A 2B 3C 4D 5E";
    QTest::newRow("upper case") << "AA:BB:CC:DD:EE:0F" << "AA BB CC DD EE 0F";
    // Each row from here on yields empty text, meaning the address is not usable as an identifier.
    QTest::newRow("all zeros") << "00:00:00:00:00:00" << "";
    QTest::newRow("none") << "" << "";
    // Eight bytes instead of six.
    QTest::newRow("not six bytes") << "00:11:22:33:44:55:66:77" << "";
    QTest::newRow("not hexadecimal") << "00:11:22:33:44:ZZ" << "";
}

void TestWorkstation::hardwareAddressText()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(calvenor::hardwareAddressText(address), expected);
}

void TestWorkstation::workstationIdentifier()
{
    // Six pairs of upper-case hex digits separated by single spaces, the same form that
    // hardwareAddressText produces.
    static const QRegularExpression sixBytes(QStringLiteral("^[0-9A-F]{2}( [0-9A-F]{2}){5}$"));
    // Must take that form on any machine running the tests, whether it comes from a network card
    // or from the fallback below.
    const QString code = Adresse_carte_reseau();
    QVERIFY2(sixBytes.match(code).hasMatch(), qPrintable(code));
    QCOMPARE(Adresse_carte_reseau(), code); // stable

    // The fallback: the same machine gives the same value, two machines differ.
    const QString a = machineIdAddressText("3f1c9a0e5b7d4e2a8c6b1d0f9e8a7c6b");
    QVERIFY2(sixBytes.match(a).hasMatch(), qPrintable(a));
    QCOMPARE(machineIdAddressText("3f1c9a0e5b7d4e2a8c6b1d0f9e8a7c6b"), a);
    QVERIFY(machineIdAddressText("3f1c9a0e5b7d4e2a8c6b1d0f9e8a7c6c") != a);
}

// ---------------------------------------------------------------- connected workstations

void TestWorkstation::sameComputerNameListedOnce()
{
    // The database file need not exist; the registry only uses its path.
    const QString db = m_dir->filePath(QStringLiteral("calvenor.db"));
    // Three workstations, two of them with the same computer name.
    WorkstationRegistry first, second, third;
    QVERIFY(first.join(db, QStringLiteral("SECRETARIAT"), QStringLiteral("00 11 22 33 44 55")));
    QVERIFY(second.join(db, QStringLiteral("SECRETARIAT"), QStringLiteral("00 11 22 33 44 66")));
    QVERIFY(third.join(db, QStringLiteral("INTENDANCE"), QStringLiteral("00 11 22 33 44 77")));
    // The lock name is the hardware address without spaces, a dash, the process id and .lock. All
    // three registries share this process id, so only the address tells their locks apart.
    QCOMPARE(QFileInfo(first.lockFilePath()).fileName(),
             QStringLiteral("001122334455-%1.lock").arg(QCoreApplication::applicationPid()));
    // Locks live in a folder named after the database path with .postes appended.
    QCOMPARE(QFileInfo(first.lockFilePath()).absolutePath(), QFileInfo(db + QStringLiteral(".postes")).absoluteFilePath());

    // SECRETARIAT holds two locks but is listed once. The order is not fixed, so the list is
    // sorted before comparing.
    QStringList hosts = WorkstationRegistry::connectedHosts(db);
    hosts.sort();
    QCOMPARE(hosts, (QStringList{QStringLiteral("INTENDANCE"), QStringLiteral("SECRETARIAT")}));
    // QuiEstLa writes one "- name" line per host, each ended by CR LF. It drops repeats and keeps
    // the order in which names first appear.
    QCOMPARE(QuiEstLa(QStringList{"SECRETARIAT", "SECRETARIAT", "INTENDANCE"}),
             QStringLiteral("- SECRETARIAT\r\n- INTENDANCE\r\n"));

    // One workstation holding the same lock twice is refused.
    WorkstationRegistry twin;
    // The same address and the same process give the same lock name that first already holds, so
    // join fails and one error is reported.
    QVERIFY(!twin.join(db, QStringLiteral("SECRETARIAT"), QStringLiteral("00 11 22 33 44 55")));
    QCOMPARE(m_reports.size(), 1);
    m_reports.clear();

    // A workstation that leaves is no longer listed; its lock is gone.
    const QString thirdLock = third.lockFilePath();
    // leave deletes this registry's lock file.
    third.leave();
    QVERIFY(!QFile::exists(thirdLock));
    QCOMPARE(WorkstationRegistry::connectedHosts(db), QStringList{QStringLiteral("SECRETARIAT")});
    // second still holds a SECRETARIAT lock, so the name stays listed.
    first.leave();
    QCOMPARE(WorkstationRegistry::connectedHosts(db), QStringList{QStringLiteral("SECRETARIAT")});
    QVERIFY(m_reports.isEmpty());
}

void TestWorkstation::staleLocksAreDropped()
{
    const QString db = m_dir->filePath(QStringLiteral("calvenor.db"));
    WorkstationRegistry live;
    QVERIFY(live.join(db, QStringLiteral("ACCUEIL"), QStringLiteral("AA BB CC DD EE 01")));
    // folderFor gives the .postes folder for this database path.
    const QDir folder(WorkstationRegistry::folderFor(db));

    // A program that died on this computer: its process no longer exists.
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    // A lock file holds three lines: process id, program name and host name. The host is this
    // computer, so the process id can be checked here.
    writeFile(folder.filePath(QStringLiteral("AABBCCDDEE02-99999999.lock")), "99999999\ncalvenor\n" + host + "\n");
    // A .nom file with the same base name supplies the name to display. When the lock is stale,
    // the .nom file is deleted along with it.
    writeFile(folder.filePath(QStringLiteral("AABBCCDDEE02-99999999.nom")), "CUISINE");
    // A program on another computer: its process cannot be checked from here,
    // so its lock stands; without a name file its lock's host name is shown.
    writeFile(folder.filePath(QStringLiteral("AABBCCDDEE03-4242.lock")), "4242\ncalvenor\nposte-cdi\n");

    // Listing also cleans up: the stale lock and its name file are removed during this call.
    QStringList hosts = WorkstationRegistry::connectedHosts(db);
    hosts.sort();
    // ACCUEIL comes from join. poste-cdi is the third line of its lock, because that lock has no
    // .nom file.
    QCOMPARE(hosts, (QStringList{QStringLiteral("ACCUEIL"), QStringLiteral("poste-cdi")}));
    QVERIFY(!folder.exists(QStringLiteral("AABBCCDDEE02-99999999.lock")));
    QVERIFY(!folder.exists(QStringLiteral("AABBCCDDEE02-99999999.nom")));
    QVERIFY(folder.exists(QStringLiteral("AABBCCDDEE03-4242.lock")));
    QVERIFY(QFile::exists(live.lockFilePath())); // the live lock is never touched
    QVERIFY(m_reports.isEmpty());
}

void TestWorkstation::missingFolderIsReported()
{
    const QString db = m_dir->filePath(QStringLiteral("nulle-part.db"));
    // Neither the file nor its .postes folder exists: the result is empty and one
    // LockFolderMissing report names QuiEstLa as the procedure.
    QCOMPARE(WorkstationRegistry::connectedHosts(db), QStringList());
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.at(0).number, int(ErrorCode::LockFolderMissing));
    QCOMPARE(m_reports.at(0).procedure, QStringLiteral("QuiEstLa"));
    QCOMPARE(m_reports.at(0).module, QStringLiteral("Principal"));
    // An empty list formats as empty text.
    QCOMPARE(QuiEstLa({}), QString());
}

void TestWorkstation::connectedThroughStore_data()
{
    // One row per database engine supported by the test helpers.
    test::addEngineRows();
}

void TestWorkstation::connectedThroughStore()
{
    QFETCH(int, engine);
    test::TestDatabase db(test::fetchEngine(engine), false);
    Store &store = db.store();

    // For SQLite, connectedHosts(store) reads the lock folder next to store.config().file.
    if (store.engine() == Engine::SQLite) {
        WorkstationRegistry here;
        QVERIFY(here.join(store.config().file, QStringLiteral("SECRETARIAT"), QStringLiteral("01 02 03 04 05 06")));
        QCOMPARE(WorkstationRegistry::connectedHosts(store), QStringList{QStringLiteral("SECRETARIAT")});
        QVERIFY(m_reports.isEmpty());
        return;
    }

    // The server's own sessions: every store names its connection after its
    // computer. Two stores of this computer, one session of another
    // workstation and one of another program.
    Store second;
    // A second store on this computer, which must not add a second entry to the list.
    second.open(store.config());
    const ConnectionConfig &c = store.config();
    // Opens a raw QPSQL connection with the given application_name. The listing reads the server's
    // sessions by that name.
    const auto session = [&c](const QString &name, const QString &applicationName) {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        raw.setHostName(c.host);
        raw.setPort(c.port);
        raw.setDatabaseName(c.database);
        raw.setUserName(c.user);
        raw.setPassword(c.password);
        raw.setConnectOptions(QStringLiteral("application_name=") + applicationName);
        return raw.open();
    };
    // Closed before the test database is dropped, whatever happens.
    const auto closeSessions = qScopeGuard([] {
        for (const QString &name : {QStringLiteral("ws-other"), QStringLiteral("ws-psql")}) {
            // database(name, false) returns the handle without opening it. Each connection is
            // closed before removeDatabase drops its name.
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    });
    // A session named Calvenor@POSTE-CDI is listed as POSTE-CDI.
    QVERIFY(session(QStringLiteral("ws-other"), QStringLiteral("Calvenor@POSTE-CDI")));
    // A session from another program must not be listed.
    QVERIFY(session(QStringLiteral("ws-psql"), QStringLiteral("psql")));

    const QStringList hosts = WorkstationRegistry::connectedHosts(store);
    // This computer, through two stores, and POSTE-CDI: two hosts.
    QCOMPARE(hosts.size(), 2);
    QVERIFY(hosts.contains(QStringLiteral("POSTE-CDI")));
    QVERIFY(!hosts.contains(QStringLiteral("psql")));
    QVERIFY(m_reports.isEmpty());
}

// ---------------------------------------------------------------- files

void TestWorkstation::otherYearFiles()
{
    const QDir dir(m_dir->path());
    // Only "calvenor" in any letter case, a dot and exactly four digits qualify. The .db file,
    // .bak, two- and five-digit suffixes, another base name and a longer dotted suffix are all
    // left out.
    for (const char *name : {"calvenor.db", "Calvenor.2024", "calvenor.2019", "CALVENOR.2031", "calvenor.bak",
                             "calvenor.24", "calvenor.20245", "autre.2024", "calvenor.2024.1530.12122026"})
        writeFile(dir.filePath(QString::fromLatin1(name)), "x");
    QVERIFY(dir.mkpath(QStringLiteral("calvenor.2020"))); // a folder is no archive

    // Absolute paths in the order 2019, 2024, 2031, whatever the letter case of the names.
    const QStringList expected{dir.absoluteFilePath(QStringLiteral("calvenor.2019")),
                               dir.absoluteFilePath(QStringLiteral("Calvenor.2024")),
                               dir.absoluteFilePath(QStringLiteral("CALVENOR.2031"))};
    // The argument is the current database path; its folder is the one scanned.
    QCOMPARE(calvenor::otherYearFiles(dir.filePath(QStringLiteral("calvenor.db"))), expected);
    // Working on an archive: the same folder, the same list.
    QCOMPARE(calvenor::otherYearFiles(dir.filePath(QStringLiteral("Calvenor.2024"))), expected);
}

void TestWorkstation::yearOfArchive_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("year");
    // The four-digit suffix as an int, and -1 in every other case.
    QTest::newRow("archive") << "/srv/calvenor.2024" << 2024;
    QTest::newRow("case") << "C:/Calvenor/CALVENOR.2014" << 2014;
    QTest::newRow("working file") << "/srv/calvenor.db" << -1;
    QTest::newRow("two digits") << "calvenor.24" << -1;
    QTest::newRow("five digits") << "calvenor.20245" << -1;
    QTest::newRow("backup") << "calvenor.bak" << -1;
    QTest::newRow("other name") << "planning.2024" << -1;
    // Only the file name counts, not the folders above it.
    QTest::newRow("year in the folder only") << "/srv/calvenor.2024/base.db" << -1;
}

void TestWorkstation::yearOfArchive()
{
    QFETCH(QString, path);
    QFETCH(int, year);
    QCOMPARE(calvenor::yearOfArchive(path), year);
}

void TestWorkstation::filesAndFolders()
{
    const QString file = m_dir->filePath(QStringLiteral("logo.png"));
    writeFile(file, "png");
    // True only for an existing regular file. A directory, a missing path and an empty path all
    // give false.
    QVERIFY(Fichier_existe(file));
    QVERIFY(!Fichier_existe(m_dir->path()));
    QVERIFY(!Fichier_existe(m_dir->filePath(QStringLiteral("absent.png"))));
    QVERIFY(!Fichier_existe(QString()));

    // The system temporary path, with a trailing slash so that callers can append a file name
    // directly.
    const QString temp = GetTemporyFolderPath();
    QVERIFY(temp.endsWith(QLatin1Char('/')));
    QVERIFY(QFileInfo(temp).isDir());
    QCOMPARE(QDir(temp).absolutePath(), QDir(QDir::tempPath()).absolutePath());
}

// Runs every private slot without a GUI. The moc include is needed because this .cpp file declares
// a Q_OBJECT class.
QTEST_GUILESS_MAIN(TestWorkstation)
#include "test_workstation.moc"
