// Times the hours counts on a demonstration school: the count of the planned
// hours of the whole staff by activity sector over the school year, against
// the floor of the same work (reading the rows the count needs, every value
// stepped through, nothing built); the day-by-day count of one person over
// the year; the daily timetable of one week for the whole staff (read, laid
// out as a table, shown). Prints one line per measure, each the median of
// several runs; a measure and its floor run in alternation so that both see
// the same load.
#include "demo/demo.h"
#include "calendar/schoolcalendar.h"
#include "store/timevalues.h"
#include "reports/timetable.h"
#include "widgets/periodtableview.h"
#include "shell/sharedvalues.h"
#include "store/schema.h"
#include "store/store.h"
#include "tracking/daycount.h"
#include "tracking/planningwindow.h"
#include "tracking/sectorcount.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

using namespace calvenor;

namespace {

QTextStream out(stdout);

// Takes a copy, sorts it and returns the upper middle: with 7 runs it is sample 3.
double median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

QString ms(double micros)
{
    // Always milliseconds with one decimal, even for small values: 450 µs prints as "0.5 ms".
    return QStringLiteral("%1 ms").arg(micros / 1000.0, 0, 'f', 1);
}

// Returns the elapsed time of the work in microseconds, which ms() expects.
double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1000.0;
}

QString q(const QString &name)
{
    return Store::q(name);
}

// Steps through every value of a statement; the number of values.
qint64 step(Store &store, const QString &sql, const QVariantList &values = {})
{
    // Counts one value per column of every row, and value(i) is fetched and thrown away, since
    // that fetch is the work being measured: 3 rows of 5 columns give 15.
    QSqlQuery row = store.select(sql, values);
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

// The floor: the rows the count of the staff over first..last reads, one
// statement per table, every value stepped through.
qint64 readCountRows(Store &store, const QDate &first, const QDate &last)
{
    // Day tables are bounded by [first, last]. Week tables start from the Monday of first, so a
    // week that begins before first but runs into it is read too.
    const QVariantList days{first, last};
    const QVariantList weeks{mondayOf(first), last};
    qint64 n = 0;
    // Personnel is read whole, with no date filter.
    n += step(store, QStringLiteral("SELECT %1 FROM %2")
                         .arg(quotedList({QStringLiteral("Code personnel"), QStringLiteral("Nom"), QStringLiteral("Prénom"),
                                          QStringLiteral("Debut"), QStringLiteral("Fin"), QStringLiteral("Horaire fixe"),
                                          QStringLiteral("travail_nuit"), QStringLiteral("Id_categorie"),
                                          QStringLiteral("Total_heure_theorique"), QStringLiteral("Heure libre")}),
                              q(QStringLiteral("Personnel"))));
    n += step(store, QStringLiteral("SELECT %1 FROM %2 WHERE %3 BETWEEN ? AND ?")
                         .arg(quotedList({QStringLiteral("Id_personnel"), QStringLiteral("Id_jour_ferie"), QStringLiteral("Date_jour_ferie"),
                                          QStringLiteral("Travail"), QStringLiteral("Duree")}),
                              q(QStringLiteral("Jour_ferie_personnel")), q(QStringLiteral("Date_jour_ferie"))),
              days);
    n += step(store, QStringLiteral("SELECT %1 FROM %2 WHERE %3 BETWEEN ? AND ?")
                         .arg(quotedList({QStringLiteral("Id_personnel"), QStringLiteral("Jour"), QStringLiteral("Rtt")}),
                              q(QStringLiteral("Vacance_personnel")), q(QStringLiteral("Jour"))),
              days);
    n += step(store, QStringLiteral("SELECT %1 FROM %2 WHERE %3 BETWEEN ? AND ?")
                         .arg(quotedList({QStringLiteral("Code personnel"), QStringLiteral("Numero jour"), QStringLiteral("Jour"),
                                          QStringLiteral("nombre heures"), QStringLiteral("Type permanence")}),
                              q(QStringLiteral("Jours_travailles")), q(QStringLiteral("Jour"))),
              days);
    // Interval tables are read by overlap at midnight bounds: start at or before last + 2 days and
    // end at or after first − 1 day. For 2025-09-01..2026-08-31 the bounds are 2026-09-02 00:00
    // and 2025-08-31 00:00.
    for (const auto &[table, start, end] : {std::tuple{QStringLiteral("Absences"), QStringLiteral("Debut"), QStringLiteral("Fin")},
                                            std::tuple{QStringLiteral("Autorisation_absence"), QStringLiteral("Debut"), QStringLiteral("Fin")},
                                            std::tuple{QStringLiteral("Formation"), QStringLiteral("Date début"), QStringLiteral("Date fin")}})
        n += step(store, QStringLiteral("SELECT %1 FROM %2 WHERE %3 <= ? AND %4 >= ?")
                             .arg(quotedList({QStringLiteral("Code personnel"), start, end}), q(table), q(start), q(end)),
                  {QDateTime(last.addDays(2), QTime(0, 0)), QDateTime(first.addDays(-1), QTime(0, 0))});
    n += step(store, QStringLiteral("SELECT %1 FROM %2 WHERE %3 BETWEEN ? AND ?")
                         .arg(quotedList({QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")}),
                              q(QStringLiteral("Horaire annuel")), q(QStringLiteral("Date debut semaine"))),
              weeks);
    // What the count takes of an activity: its weekday, duration, work flag and sectors.
    const QString activity = quotedList({QStringLiteral("Duree"), QStringLiteral("Temps_travail"), QStringLiteral("Numero secteur activite"),
                                         QStringLiteral("Numero secteur geographique")});
    // The week models are read whole, each with its weekday and the activity columns.
    n += step(store, QStringLiteral("SELECT %1, %2, %3 FROM %4").arg(q(QStringLiteral("Code semaine")), q(QStringLiteral("Jour semaine")), activity,
                                                                  q(QStringLiteral("Detail_modele_semaine"))));
    // The nine-argument arg() fills %1..%9, so %9 is Id_sg and the last arg() fills %10 with
    // Temps_travail. The LEFT JOIN keeps modified weeks that have no detail rows, and their null
    // values are still stepped through.
    n += step(store, QStringLiteral("SELECT s.%1, s.%2, d.%3, d.%4, d.%5, d.%9, d.%10 FROM %6 s LEFT JOIN %7 d ON d.%8 = s.%8"
                                    " WHERE s.%2 BETWEEN ? AND ?")
                         .arg(q(QStringLiteral("Id_personnel")), q(QStringLiteral("Date_debut_semaine")), q(QStringLiteral("Jour_semaine")),
                              q(QStringLiteral("Duree")), q(QStringLiteral("Id_sa")), q(QStringLiteral("Semaine_modifie")),
                              q(QStringLiteral("Detail_semaine_modifie")), q(QStringLiteral("Id_semaine_modifie")),
                              q(QStringLiteral("Id_sg")))
                         .arg(q(QStringLiteral("Temps_travail"))),
              weeks);
    // The weekly plans are read whole, like the week models.
    n += step(store, QStringLiteral("SELECT %1, %2, %3 FROM %4").arg(q(QStringLiteral("Code personnel")), q(QStringLiteral("Jour semaine")), activity,
                                                                  q(QStringLiteral("Planning_hebdo"))));
    n += step(store, QStringLiteral("SELECT %1, %2 FROM %3").arg(q(QStringLiteral("Numero secteur")), q(QStringLiteral("Nom")),
                                                              q(QStringLiteral("Secteur_activite"))));
    return n;
}

void measure(Store &store, const QString &label, int runs)
{
    // Init_logiciel must fill shared() before Annee_scolaire is read on the next line.
    Init_logiciel(store, shared());
    const int year = shared().Annee_scolaire;
    // The school year runs from 1 September to 31 August: year 2025 gives 2025-09-01..2026-08-31.
    const QDate from(year, 9, 1);
    const QDate to(year + 1, 8, 31);

    std::vector<double> count, floor;
    tracking::SectorCount result;
    qint64 values = 0;
    for (int i = 0; i < runs; ++i) {
        // The floor and the count alternate within each run; values and result keep what the last
        // run gave, for printing.
        floor.push_back(timed([&] { values = readCountRows(store, from, to); }));
        count.push_back(timed([&] { result = tracking::countSectors(store, tracking::SectorGrouping::Activity, from, to); }));
    }
    const double c = median(count);
    const double f = median(floor);
    // Its two halves: the planning read into memory, the count in memory.
    std::vector<double> reading, counting;
    for (int i = 0; i < runs; ++i) {
        tracking::PlanningWindow window;
        // The school calendar is loaded inside the timed span, so its load counts as reading. The
        // sector names on the next line are loaded outside every span.
        reading.push_back(timed([&] { window = tracking::loadPlanning(store, from, to, std::nullopt, calendar::SchoolCalendar::load(store)); }));
        const tracking::SectorNames names = tracking::SectorNames::load(store, tracking::SectorGrouping::Activity);
        counting.push_back(timed([&] { tracking::countSectors(window, names, tracking::SectorGrouping::Activity, from, to); }));
    }

    // One person's day-by-day count of the year.
    const qint64 person = result.rows.empty() ? 0 : result.rows.front().person;
    std::vector<double> days;
    for (int i = 0; i < runs && person; ++i)
        days.push_back(timed([&] { tracking::Affiche_decompte_heure(store, person, from, to); }));

    // The timetable of this week for the staff: read, laid out, shown.
    const QDate monday = mondayOf(QDate::currentDate());
    std::vector<double> timetable, shown;
    // The view is sized, shown and given its events once before the loop, so the first show stays
    // out of the timed samples.
    PeriodTableView view;
    view.resize(1366, 700);
    view.show();
    QApplication::processEvents();
    int listed = 0;
    for (int i = 0; i < runs; ++i) {
        PeriodTable table;
        timetable.push_back(timed([&] {
            const reports::Timetable t =
                reports::loadTimetable(store, {monday, true, std::nullopt, std::nullopt}, reports::TimetableColours::from(shared()));
            listed = int(t.persons.size());
            table = reports::timetableTable(t);
        }));
        // The table moves into the view, and processEvents handles the events queued by setTable
        // inside the timed span.
        shown.push_back(timed([&] {
            view.setTable(std::move(table));
            QApplication::processEvents();
        }));
    }

    out << "== " << label << " (" << result.rows.size() << " persons counted, "
        << (store.engine() == Engine::SQLite ? "SQLite" : "PostgreSQL") << ")\n";
    out << QStringLiteral("  rows the sector count reads (floor)          %1 (%2 values)\n").arg(ms(f)).arg(values);
    out << QStringLiteral("  sector count of the staff over the year      %1 (%2 x floor; %3 columns)\n")
               .arg(ms(c))
               .arg(c / f, 0, 'f', 2)
               .arg(result.columns.size());
    out << QStringLiteral("    of which the planning read                 %1\n").arg(ms(median(reading)));
    out << QStringLiteral("    of which the count in memory               %1\n").arg(ms(median(counting)));
    if (!days.empty())
        out << QStringLiteral("  day-by-day count of one person, one year     %1\n").arg(ms(median(days)));
    out << QStringLiteral("  timetable of a week: read and laid out       %1 (%2 persons)\n").arg(ms(median(timetable))).arg(listed);
    out << QStringLiteral("  timetable of a week: shown                   %1\n").arg(ms(median(shown)));
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    // Without a platform chosen by the user, Qt runs offscreen, so the view needs no display; a
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int persons = 2000;
    int runs = 7;
    QString db;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--persons") && i + 1 < args.size()) {
            persons = args.at(++i).toInt();
        } else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size()) {
            // At least one run, so median() never indexes an empty vector.
            runs = std::max(1, args.at(++i).toInt());
        } else if (args.at(i) == QLatin1String("--db") && i + 1 < args.size()) {
            db = args.at(++i);
        } else {
            QTextStream(stderr) << "usage: calvenor-counts-bench [--persons 2000] [--runs 7] [--db FILE|postgresql://...]\n";
            return 2;
        }
    }
    try {
        // A given database is measured as it is, with no demonstration school generated.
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
        QElapsedTimer demo;
        demo.start();
        // elapsed() is in milliseconds, printed as seconds with one decimal.
        demo::generateDemoSchool(store, {persons, 1, QDate::currentDate()});
        out << QStringLiteral("demo school of %1 persons: %2 s\n").arg(persons).arg(double(demo.elapsed()) / 1000.0, 0, 'f', 1);
        measure(store, QStringLiteral("demo --persons %1").arg(persons), runs);
    } catch (const StoreError &e) {
        QTextStream(stderr) << "calvenor-counts-bench: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
