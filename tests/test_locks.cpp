// Locks never lock a user out: the single-copy lock and the connected
// workstations' entries are held on open files, given up by the system when
// their program dies, whatever process ids are reused; an entry of another
// computer that stops renewing itself leaves the list after its delay.
#include "shell/startup.h"
#include "store/errors.h"
#include "store/filelock.h"
#include "store/workstation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <sys/time.h>
#include <utime.h>

using namespace calvenor;

namespace {

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contents);
}

// Sets a file's modification time `seconds` in the past.
void age(const QString &path, int seconds)
{
    const time_t when = time(nullptr) - seconds;
    const struct utimbuf times {when, when};
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

QByteArray pid()
{
    return QByteArray::number(QCoreApplication::applicationPid());
}

} // namespace

class TestLocks : public QObject {
    Q_OBJECT

    QList<ErrorReport> m_reports;

private Q_SLOTS:
    void init()
    {
        m_reports.clear();
        ErrorReporter::setSink([this](const ErrorReport &r) { m_reports << r; });
    }
    void cleanup() { ErrorReporter::setSink({}); }

    // After a crash and a restart, the new copy may get the very process id
    // the dead one wrote in the lock: the start is not refused for it.
    void singleInstanceAfterReusedProcessId()
    {
        const QString key = QStringLiteral("calvenor-test-") + QUuid::createUuid().toString(QUuid::Id128);
        SingleInstance instance(key);
        const auto removeLock = qScopeGuard([&instance] { QFile::remove(instance.lockFilePath()); });
        // What the dead copy left: its process id (now ours), in either layout.
        for (const QByteArray &left : {pid() + "\n", pid() + "\ncalvenor\n" + QSysInfo::machineHostName().toUtf8() + "\n"}) {
            writeFile(instance.lockFilePath(), left);
            QVERIFY(instance.acquire());
            // A second copy is still kept out while this one runs.
            SingleInstance second(key);
            QVERIFY(!second.acquire());
            instance.release();
        }
    }

    // The system gives the lock up when its holder is killed.
    void killedHolderReleasesTheLock()
    {
        const QString flock = QStringLiteral("/usr/bin/flock");
        if (!QFile::exists(flock))
            QSKIP("flock(1) is not installed");
        const QString key = QStringLiteral("calvenor-test-") + QUuid::createUuid().toString(QUuid::Id128);
        SingleInstance instance(key);
        const auto removeLock = qScopeGuard([&instance] { QFile::remove(instance.lockFilePath()); });
        QProcess holder;
        // --no-fork: flock(1) itself becomes the command and holds the lock.
        holder.start(flock, {QStringLiteral("--exclusive"), QStringLiteral("--no-fork"), instance.lockFilePath(), QStringLiteral("sleep"),
                             QStringLiteral("60")});
        QVERIFY(holder.waitForStarted());
        QTRY_VERIFY(FileLock::isHeld(instance.lockFilePath()));
        QVERIFY(!instance.acquire());
        holder.kill();
        QVERIFY(holder.waitForFinished());
        QTRY_VERIFY(instance.acquire());
    }

    // The entry of a program of this computer that died is dropped, even
    // when its name carries this program's own process id.
    void registryAfterReusedProcessId()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("calvenor.db"));
        const QString code = QStringLiteral("00 11 22 33 44 55");
        const QDir folder(WorkstationRegistry::folderFor(db));
        QVERIFY(QDir().mkpath(folder.path()));
        const QString left = folder.filePath(QStringLiteral("001122334455-%1.lock").arg(QCoreApplication::applicationPid()));
        writeFile(left, pid() + "\ncalvenor\n" + QSysInfo::machineHostName().toUtf8() + "\nCUISINE\n");
        QCOMPARE(WorkstationRegistry::connectedHosts(db), QStringList());
        QVERIFY(!QFile::exists(left));

        writeFile(left, pid() + "\ncalvenor\n" + QSysInfo::machineHostName().toUtf8() + "\nCUISINE\n");
        WorkstationRegistry registry;
        QVERIFY(registry.join(db, QStringLiteral("SECRETARIAT"), code));
        QCOMPARE(registry.lockFilePath(), left);
        QCOMPARE(WorkstationRegistry::connectedHosts(db), QStringList{QStringLiteral("SECRETARIAT")});
        QVERIFY(m_reports.isEmpty());
    }

    // Another computer's entry stays while it is renewed and goes once it has
    // not been for the delay; a live program whose entry was removed makes it
    // again at its next renewal.
    void heartbeat()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("calvenor.db"));
        const QDir folder(WorkstationRegistry::folderFor(db));
        WorkstationRegistry here;
        QVERIFY(here.join(db, QStringLiteral("ACCUEIL"), QStringLiteral("AA BB CC DD EE 01")));
        const int delay = WorkstationRegistry::staleAfterSeconds;

        const QString renewed = folder.filePath(QStringLiteral("AABBCCDDEE02-4242.lock"));
        const QString silent = folder.filePath(QStringLiteral("AABBCCDDEE03-4343.lock"));
        writeFile(renewed, "4242\ncalvenor\nposte-cdi\nCDI\n");
        writeFile(silent, "4343\ncalvenor\nposte-vie-scolaire\nVIE SCOLAIRE\n");
        age(renewed, delay - 30);
        age(silent, delay + 30);
        QStringList hosts = WorkstationRegistry::connectedHosts(db);
        hosts.sort();
        QCOMPARE(hosts, (QStringList{QStringLiteral("ACCUEIL"), QStringLiteral("CDI")}));
        QVERIFY(QFile::exists(renewed));
        QVERIFY(!QFile::exists(silent));

        // This program's own entry, unrenewed for long and then removed by
        // another computer that took it for stale: renewing puts it back.
        age(here.lockFilePath(), delay + 30);
        QVERIFY(QFile::remove(here.lockFilePath()));
        QVERIFY(here.renew());
        QVERIFY(QFile::exists(here.lockFilePath()));
        QVERIFY(QFileInfo(here.lockFilePath()).lastModified().secsTo(QDateTime::currentDateTime()) < 60);
        hosts = WorkstationRegistry::connectedHosts(db);
        hosts.sort();
        QCOMPARE(hosts, (QStringList{QStringLiteral("ACCUEIL"), QStringLiteral("CDI")}));
        QVERIFY(m_reports.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLocks)
#include "test_locks.moc"
