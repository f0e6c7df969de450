// Times the operations on the database as a whole on a demonstration school:
// a backup against a plain copy of the same file, and the annual roll-over of
// every person (archive + emptying + contracts + compaction) against the
// floor of the same work done by hand (a copy of the file and bare DELETE
// statements over the same rows).
#include "admin/dbfiles.h"
#include "admin/dbfiles_p.h"
#include "admin/rollover.h"
#include "demo/demo.h"
#include "store/schema.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace calvenor;

namespace {

QTextStream out(stdout);

void syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString fmt(double ms)
{
    return ms >= 1000 ? QStringLiteral("%1 s").arg(ms / 1000.0, 0, 'f', 2) : QStringLiteral("%1 ms").arg(ms, 0, 'f', 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int persons = 2000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == QLatin1String("--persons"))
            persons = args.at(i + 1).toInt();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("calvenor.db"));
    {
        Store store;
        store.open(ConnectionConfig::fromLocator(file), true);
        schema::createDatabase(store, QDate(2025, 10, 6));
        demo::DemoOptions options;
        options.persons = persons;
        options.today = QDate(2025, 10, 6);
        demo::generateDemoSchool(store, options);
    }
    out << "Demo school of " << persons << " persons, " << QFileInfo(file).size() / 1000000.0 << " MB\n";

    // Backup against a plain copy of the same file, in alternation so that
    // both see the same load of the machine.
    const int runs = 15;
    QDir folder(dir.path());
    folder.mkdir(QStringLiteral("copies"));
    const QString copies = dir.filePath(QStringLiteral("copies"));
    Store store;
    store.open(ConnectionConfig::fromLocator(file));
    std::vector<double> copyTimes, syncTimes, pageTimes, backupTimes;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        const QString plain = copies + QStringLiteral("/copie");
        t.start();
        QFile::copy(file, plain);
        copyTimes.push_back(double(t.nsecsElapsed()) / 1e6);
        QFile::remove(plain);
        // The same bytes read and written by the program (QFile::copy may
        // let the file system share the blocks instead of writing them).
        t.restart();
        {
            QFile in(file);
            QFile outFile(plain);
            in.open(QIODevice::ReadOnly);
            outFile.open(QIODevice::WriteOnly);
            while (!in.atEnd())
                outFile.write(in.read(1 << 20));
            outFile.flush();
            ::fsync(outFile.handle());
        }
        syncTimes.push_back(double(t.nsecsElapsed()) / 1e6);
        QFile::remove(plain);
        t.restart();
        const QString pages = admin::detail::newTemporaryFile(copies, QStringLiteral("pages"));
        admin::detail::sqliteBackupTo(store, pages);
        pageTimes.push_back(double(t.nsecsElapsed()) / 1e6);
        QFile::remove(pages);
        t.restart();
        const QString target = admin::backupDatabase(store, copies, true, QDateTime(QDate(2026, 1, 1), QTime(10, i)));
        backupTimes.push_back(double(t.nsecsElapsed()) / 1e6);
        QFile::remove(target);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double copyMs = median(copyTimes);
    const double copySyncMs = median(syncTimes);
    const double backupMs = median(backupTimes);
    const double pagesMs = median(pageTimes);
    out << "plain copy of the file (floor)                          " << fmt(copyMs) << "\n";
    out << "bytes read and written + fsync (floor of a durable copy) " << fmt(copySyncMs) << "\n";
    out << "engine's online copy alone (flushed by the engine)     " << fmt(pagesMs) << "  ("
        << QString::number(pagesMs / copyMs, 'f', 2) << " x copy)\n";
    out << "backup (online copy, flushed, placed, date recorded)    " << fmt(backupMs) << "  ("
        << QString::number(backupMs / copyMs, 'f', 2) << " x copy, " << QString::number(backupMs / copySyncMs, 'f', 2)
        << " x durable copy)\n";
    // The roll-over floor: a copy of the file and bare DELETE statements of
    // the same rows in one transaction (on a copy, so the real run starts from
    // the same data).
    const QString floorFile = dir.filePath(QStringLiteral("plancher.db"));
    QFile::copy(file, floorFile);
    double floorMs = 0;
    {
        QElapsedTimer t;
        t.start();
        QFile::copy(floorFile, dir.filePath(QStringLiteral("plancher.2025")));
        syncFile(dir.filePath(QStringLiteral("plancher.2025")));
        Store floor;
        floor.open(ConnectionConfig::fromLocator(floorFile));
        Transaction work(floor);
        for (const char *t : {"Detail_horaire_reel", "Detail_semaine_modifie"})
            floor.exec(QStringLiteral("DELETE FROM %1").arg(Store::q(QString::fromUtf8(t))));
        for (const admin::PersonTable &pt : admin::yearlyPersonTables())
            floor.exec(QStringLiteral("DELETE FROM %1").arg(Store::q(pt.table)));
        floor.exec(QStringLiteral("UPDATE %1 SET %2 = date(%2, '+1 year'), %3 = date(%3, '+1 year')")
                       .arg(Store::q(QStringLiteral("Personnel")), Store::q(QStringLiteral("Debut")), Store::q(QStringLiteral("Fin"))));
        work.commit();
        floor.exec(QStringLiteral("VACUUM"));
        floorMs = double(t.nsecsElapsed()) / 1e6;
    }

    admin::RolloverOptions options;
    for (const admin::RolloverPerson &p : admin::rolloverCandidates(store))
        options.persons << p.code;
    options.prepareCalendar = true;
    QElapsedTimer t;
    t.start();
    const admin::RolloverResult r = admin::runRollover(store, options);
    const double rolloverMs = double(t.nsecsElapsed()) / 1e6;
    out << "roll-over floor (copy + bulk DELETE + VACUUM)  " << fmt(floorMs) << "\n";
    out << "roll-over of " << r.persons << " persons (archive + emptying + contracts + calendar + compaction)  " << fmt(rolloverMs)
        << "  (" << QString::number(rolloverMs / floorMs, 'f', 2) << " x floor; target under 30 s)\n";
    return 0;
}
