// Times the hours actually worked on a demonstration school: generating one
// week for the whole staff against the floor of the same work (a bare batch
// insert of the same rows into the same tables), and laying out the year view
// of actual hours (every person against every week of the school year).
// Prints one line per measure, each the median of several runs; the measure
// and its floor run in alternation so that both see the same load.
#include "demo/demo.h"
#include "calendar/schoolcalendar.h"
#include "store/timevalues.h"
#include "shell/sharedvalues.h"
#include "store/schema.h"
#include "store/store.h"
#include "tracking/actualhours.h"
#include "tracking/generation.h"
#include "tracking/hoursyear.h"
#include "tracking/planningwindow.h"
#include "tracking/views/hoursyearview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

using namespace calvenor;
using namespace calvenor::tracking;

namespace {

QTextStream out(stdout);

double median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

QString ms(double micros)
{
    return QStringLiteral("%1 ms").arg(micros / 1000.0, 0, 'f', 1);
}

double timed(const std::function<void()> &work)
{
    // The time of one call of `work`, in microseconds.
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1000.0;
}

void clearWeek(Store &store, const QDate &monday)
{
    // Called before each generation and each floor, so that both write into an empty week.
    deleteWeekRecords(store, monday);
}

void measure(Store &store, const QString &label, int runs)
{
    Init_logiciel(store, shared());
    // The current week's Monday. Its records are deleted first, in case an earlier run left some
    // behind.
    const QDate monday = mondayOf(QDate::currentDate());
    clearWeek(store, monday);

    // The rows of the week, computed once, for the floor.
    const PlanningWindow window =
        loadPlanning(store, monday, monday.addDays(6), std::nullopt, calendar::SchoolCalendar::load(store));
    // One generated week per planned person, in the order of window.persons, so index i of `weeks`
    // matches person i in the floor.
    const GenerationSettings settings = GenerationSettings::load(store);
    std::vector<WeekGeneration> weeks;
    for (const PlannedPerson &p : window.persons)
        weeks.push_back(generateWeek(window, p, monday, settings));
    // Floor keys start one million above the largest key present. With a largest key of 52,000,
    // the floor writes keys from 1,052,000 upward.
    const qint64 firstKey =
        store.scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2")
                         .arg(Store::q(QStringLiteral("Numero horaire")), Store::q(QStringLiteral("Horaire_reel"))))
            .toLongLong()
        + 1000000;
    // The floor writes the same records and detail rows through two batch inserts in one
    // transaction, committed at the end, with no reading or classifying.
    const auto floor = [&] {
        Transaction work(store);
        BatchInsert records(store, QStringLiteral("Horaire_reel"),
                            {QStringLiteral("Numero horaire"), QStringLiteral("Code personnel"), QStringLiteral("Numero semaine"),
                             QStringLiteral("date_debut"), QStringLiteral("Total semaine"), QStringLiteral("Total semaine theorique")});
        BatchInsert details(store, QStringLiteral("Detail_horaire_reel"),
                            {QStringLiteral("Numero horaire"), QStringLiteral("Jour"), QStringLiteral("Heure debut"),
                             QStringLiteral("Heure fin"), QStringLiteral("Duree"), QStringLiteral("Description"),
                             QStringLiteral("Temps_travail"), QStringLiteral("Numero secteur activite"),
                             QStringLiteral("Numero secteur geographique"), QStringLiteral("Majoration")});
        for (std::size_t i = 0; i < weeks.size(); ++i) {
            const qint64 key = firstKey + qint64(i);
            const WeekGeneration &w = weeks[i];
            records.add({key, window.persons[i].year.person.code, w.weekNumber, monday, w.total, w.theoretical});
            for (const DetailRow &r : w.rows)
                details.add({key, r.day, r.start, r.end, r.hours, r.description, r.work,
                             r.activitySector ? QVariant(double(*r.activitySector)) : QVariant(),
                             r.geographicSector ? QVariant(double(*r.geographicSector)) : QVariant(), r.factor});
        }
        work.commit();
    };

    std::vector<double> generation;
    std::vector<double> bare;
    // Holds the record and row counts of the last generation, for the printed line.
    GenerationCount count;
    // Each run clears the week, times generation, clears again and times the floor, so the two
    // alternate under the same load. The week is cleared after the last run too, so measure leaves
    // the current week empty in whatever database it is given, --db included.
    for (int i = 0; i < runs; ++i) {
        clearWeek(store, monday);
        generation.push_back(timed([&] { count = generateWeekRecords(store, monday); }));
        clearWeek(store, monday);
        bare.push_back(timed(floor));
    }
    clearWeek(store, monday);
    const double g = median(generation);
    const double f = median(bare);

    // The year view: the records of the school year read, the table laid out.
    std::vector<double> read;
    std::vector<double> view;
    HoursYearView yearView(store);
    yearView.resize(1366, 700);
    yearView.show();
    QApplication::processEvents();
    // Reading alone and the view's refresh alternate. The refresh is followed by processEvents so
    // its layout and painting are counted.
    for (int i = 0; i < runs; ++i) {
        read.push_back(timed([&] { loadHoursYear(store, shared().Annee_scolaire, shared()); }));
        view.push_back(timed([&] {
            yearView.Rafraichir();
            QApplication::processEvents();
        }));
    }

    out << "== " << label << " (" << window.persons.size() << " persons, "
        << (store.engine() == Engine::SQLite ? "SQLite" : "PostgreSQL") << ")\n";
    out << QStringLiteral("  one week for the staff: %1 records, %2 detail rows\n").arg(count.persons).arg(count.rows);
    out << QStringLiteral("  bare batch insert of the same rows (floor)   %1\n").arg(ms(f));
    out << QStringLiteral("  generation (read, classify, write)           %1 (%2 x floor)\n").arg(ms(g)).arg(g / f, 0, 'f', 2);
    out << QStringLiteral("  year view: the records read                  %1 (%2 persons x %3 weeks)\n")
               .arg(ms(median(read)))
               .arg(yearView.year().persons.size())
               .arg(yearView.year().weekCount);
    out << QStringLiteral("  year view: read and laid out                 %1\n").arg(ms(median(view)));
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int persons = 2000;
    // Seven runs by default. --runs is held at 1 or more, so --runs 0 gives one run.
    int runs = 7;
    QString db;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--persons") && i + 1 < args.size()) {
            persons = args.at(++i).toInt();
        } else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size()) {
            runs = std::max(1, args.at(++i).toInt());
        } else if (args.at(i) == QLatin1String("--db") && i + 1 < args.size()) {
            db = args.at(++i);
        } else {
            QTextStream(stderr) << "usage: calvenor-tracking-bench [--persons 2000] [--runs 7] [--db FILE|postgresql://...]\n";
            return 2;
        }
    }
    try {
        if (!db.isEmpty()) {
            Store store;
            store.open(ConnectionConfig::fromLocator(db));
            measure(store, db, runs);
            return 0;
        }
        QTemporaryDir dir;
        Store store;
        store.open(ConnectionConfig::fromLocator(dir.filePath(QStringLiteral("demo.db"))), true);
        schema::createDatabase(store);
        // Building the demo school is timed on its own and printed in seconds with one decimal.
        QElapsedTimer demo;
        demo.start();
        demo::generateDemoSchool(store, {persons, 1, QDate::currentDate()});
        out << QStringLiteral("demo school of %1 persons with its past weeks: %2 s\n").arg(persons).arg(double(demo.elapsed()) / 1000.0, 0, 'f', 1);
        measure(store, QStringLiteral("demo --persons %1").arg(persons), runs);
    } catch (const StoreError &e) {
        QTextStream(stderr) << "calvenor-tracking-bench: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
