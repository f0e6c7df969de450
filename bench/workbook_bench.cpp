// Times the Orvanne theoretical workbook on a demonstration school whose
// whole staff is employed by the authority: the workbook computed and written
// on the built-in form (one summary sheet, one sheet per person), against the
// floor of reading the rows it needs (one statement per table, every value
// stepped through, nothing built); the sheets' values computed alone; and the
// peak memory of the process that makes the workbook. Each measure runs in a fresh process (--measure), so that the
// peak memory is that of the export alone and not of the demo's creation.
#include "demo/demo.h"
#include "reports/workbooks.h"
#include "shell/sharedvalues.h"
#include "store/schema.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <vector>

using namespace calvenor;

namespace {

QTextStream out(stdout);

QString q(const QString &name)
{
    return Store::q(name);
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

qint64 step(Store &store, const QString &sql)
{
    QSqlQuery row = store.select(sql);
    qint64 n = 0;
    while (row.next()) {
        const int columns = row.record().count();
        for (int i = 0; i < columns; ++i) {
            row.value(i);
            ++n;
        }
    }
    return n;
}

// The floor: every row of the tables the workbook reads, every value stepped
// through.
qint64 readRows(Store &store)
{
    qint64 n = 0;
    for (const char *table : {"Personnel", "Grade", "Jour_ferie_personnel", "Vacance_personnel", "Jours_travailles", "Type_permanence",
                              "Absences", "Autorisation_absence", "Formation", "Horaire annuel", "Modele_semaine",
                              "Detail_modele_semaine", "Semaine_modifie", "Detail_semaine_modifie", "Planning_hebdo", "Secteur_activite"})
        n += step(store, QStringLiteral("SELECT * FROM %1").arg(q(QString::fromUtf8(table))));
    return n;
}

// One measure in this process: "floor" or "export"; prints "<ms> <peak KiB> <sheets>".
int measureOnce(const QString &db, const QString &what)
{
    Store store;
    store.open(ConnectionConfig::fromLocator(db));
    Init_logiciel(store, shared());
    const long before = peakKiB();
    QElapsedTimer timer;
    timer.start();
    int sheets = 0;
    if (what == QLatin1String("floor")) {
        readRows(store);
    } else if (what == QLatin1String("build")) {
        reports::WorkbookRequest r;
        r.kind = reports::WorkbookKind::OrvanneTheoretical;
        sheets = int(reports::buildWorkbook(store, r).persons.size());
    } else {
        QTemporaryDir dir;
        reports::ExportRequest r;
        r.workbook.kind = reports::WorkbookKind::OrvanneTheoretical;
        r.outputFolder = dir.path();
        r.overwrite = [](const QString &) { return true; };
        sheets = reports::exportWorkbook(store, r).sheets;
    }
    out << timer.nsecsElapsed() / 1e6 << ' ' << peakKiB() << ' ' << before << ' ' << sheets << Qt::endl;
    return 0;
}

struct Run {
    double ms = 0;
    long peak = 0;
    long before = 0;
    int sheets = 0;
};

Run child(const QString &program, const QString &db, const QString &what)
{
    QProcess p;
    p.start(program, {QStringLiteral("--measure"), what, QStringLiteral("--db"), db});
    p.waitForFinished(-1);
    const QStringList f = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    return {f.value(0).toDouble(), f.value(1).toLong(), f.value(2).toLong(), f.value(3).toInt()};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int persons = 2000, runs = 3;
    QString db, what;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--persons") && i + 1 < args.size())
            persons = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--db") && i + 1 < args.size())
            db = args.at(++i);
        else if (args.at(i) == QLatin1String("--measure") && i + 1 < args.size())
            what = args.at(++i);
        else {
            QTextStream(stderr) << "usage: calvenor-workbook-bench [--persons 2000] [--runs 3] [--db FILE]\n";
            return 2;
        }
    }
    try {
        if (!what.isEmpty())
            return measureOnce(db, what);
        QTemporaryDir dir;
        if (db.isEmpty()) {
            db = dir.filePath(QStringLiteral("demo.db"));
            Store store;
            store.open(ConnectionConfig::fromLocator(db), true);
            schema::createDatabase(store);
            demo::generateDemoSchool(store, {persons, 1, QDate::currentDate()});
            // The whole staff employed by the authority.
            store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(q(QStringLiteral("Personnel")), q(QStringLiteral("Employeur"))),
                       {QStringLiteral("Département")});
        }
        std::vector<double> floor, work, build;
        Run last;
        long peak = 0, base = 0;
        for (int i = 0; i < runs; ++i) {
            floor.push_back(child(app.applicationFilePath(), db, QStringLiteral("floor")).ms);
            last = child(app.applicationFilePath(), db, QStringLiteral("export"));
            work.push_back(last.ms);
            build.push_back(child(app.applicationFilePath(), db, QStringLiteral("build")).ms);
            peak = std::max(peak, last.peak);
            base = last.before;
        }
        const double f = median(floor), w = median(work);
        out << QStringLiteral("Orvanne theoretical workbook, %1 sheets, median of %2 runs\n").arg(last.sheets).arg(runs);
        out << QStringLiteral("  rows read (floor)      %1 ms\n").arg(f, 0, 'f', 0);
        out << QStringLiteral("  workbook written       %1 ms (%2 x floor)\n").arg(w, 0, 'f', 0).arg(w / f, 0, 'f', 1);
        out << QStringLiteral("  of which the sheets computed (kept in memory, not written) %1 ms\n").arg(median(build), 0, 'f', 0);
        out << QStringLiteral("  peak memory            %1 MB (%2 MB before the export)\n").arg(peak / 1024.0, 0, 'f', 0).arg(base / 1024.0, 0, 'f', 0);
    } catch (const StoreError &e) {
        QTextStream(stderr) << "calvenor-workbook-bench: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
