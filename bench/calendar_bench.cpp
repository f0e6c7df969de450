// Times the calendar rules on demonstration schools: the hour count of one
// person-year, the classification of every day of a person-year, the hour
// counts of the whole staff, against the floor of merely reading the rows
// they need. Prints one line per measure and the ratio count / floor.
#include "calendar/classification.h"
#include "demo/demo.h"
#include "calendar/personyear.h"
#include "calendar/schoolcalendar.h"
#include "calendar/theoretical.h"
#include "store/schema.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

using namespace calvenor;
using namespace calvenor::calendar;
using namespace calvenor::demo;

namespace {

QTextStream out(stdout);

// Times two pieces of work in alternation, `runs` times each (after one
// warm-up run of each), so that both see the same load of the machine; gives
// their median times in microseconds.
std::pair<double, double> pairedMedians(int runs, const std::function<void(int)> &a, const std::function<void(int)> &b)
{
    // One untimed call of each piece of work first, so the cost of a first call stays out of both
    // sets of samples.
    a(0);
    b(0);
    std::vector<double> ta, tb;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        // Both calls of one iteration get the same index i, so with code(i) the work and its floor
        // handle the same person in each round.
        a(i);
        ta.push_back(double(t.nsecsElapsed()) / 1000.0);
        t.restart();
        b(i);
        tb.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    // Each median is the upper middle of the sorted samples: with 300 runs it is sample 150 of
    // 0..299, and with 9 runs it is sample 4.
    std::sort(ta.begin(), ta.end());
    std::sort(tb.begin(), tb.end());
    return {ta[ta.size() / 2], tb[tb.size() / 2]};
}

double medianMicros(int runs, const std::function<void(int)> &work)
{
    // Pairs the work with an empty lambda and keeps only the first median, so the same warm-up and
    // sorting apply to a single measure.
    return pairedMedians(runs, work, [](int) {}).first;
}

QString ms(double micros)
{
    // Below 1000 µs it prints whole microseconds, otherwise milliseconds with two decimals: 812.4
    // gives "812 µs" and 1534 gives "1.53 ms".
    return micros >= 1000 ? QStringLiteral("%1 ms").arg(micros / 1000.0, 0, 'f', 2) : QStringLiteral("%1 µs").arg(micros, 0, 'f', 0);
}

volatile double sink = 0; // keeps the optimiser from dropping the work

void measure(Store &store, const QString &label)
{
    // The calendar and the settings are loaded once, outside every timed span, and shared by all
    // the measures below.
    const auto calendar = SchoolCalendar::load(store);
    const CalendarSettings settings = CalendarSettings::load(store);
    std::vector<qint64> codes;
    {
        // Sorted by code, so code(i) picks the same persons in the same order on every run.
        QSqlQuery q = store.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(Store::q(QStringLiteral("Code personnel")), Store::q(QStringLiteral("Personnel"))));
        while (q.next())
            codes.push_back(q.value(0).toLongLong());
    }
    // Returning here keeps code() from taking a remainder by zero.
    if (codes.empty()) {
        out << label << ": no staff\n";
        return;
    }
    const int persons = int(codes.size());
    // Wraps the run index over the staff: with 40 persons, run 45 measures codes[5], so each
    // person is measured 7 or 8 times in 300 runs.
    auto code = [&](int i) { return codes[std::size_t(i) % codes.size()]; };
    const int runs = 300;

    // One person-year.
    const auto [floorOne, countOne] = pairedMedians(
        runs, [&](int i) { sink = double(readYearRows(store, code(i))); },
        [&](int i) {
            // Loads the same person that the floor read for this i, then counts, so the ratio is
            // the cost of the whole count against the bare read.
            const PersonYear y = *loadPersonYear(store, code(i), calendar);
            sink = double(Horaire_annuel_decompte_heure(y, settings).Compteur_total_heure);
        });
    // Both sides are limited to YearParts::Days, so the classification is set against reading the
    // day rows only.
    const auto [floorDays, classifyOne] = pairedMedians(
        runs, [&](int i) { sink = double(readYearRows(store, code(i), YearParts::Days)); },
        [&](int i) {
            const PersonYear y = *loadPersonYear(store, code(i), calendar, YearParts::Days);
            const auto [S, E] = countPeriod(y);
            int total = 0;
            // Steps through every date from S to E inclusive and sums the day types into sink, so
            // no call can be dropped.
            for (QDate d = S; d <= E; d = d.addDays(1))
                total += Recherche_type_journee(y, d).type;
            sink = total;
        });
    // The computations alone, from a year already in memory.
    const PersonYear sample = *loadPersonYear(store, codes.front(), calendar);
    // The year of the lowest code is loaded once, so this median holds the count alone, with no
    // reading.
    const double computeOne = medianMicros(runs, [&](int) { sink = double(Horaire_annuel_decompte_heure(sample, settings).Compteur_total_heure); });

    // The whole staff.
    const int allRuns = persons > 500 ? 9 : 31;
    const auto [floorAll, countAll] = pairedMedians(
        allRuns, [&](int) { sink = double(readYearRows(store, std::nullopt)); },
        [&](int) {
            double total = 0;
            for (const PersonYear &y : loadAllPersonYears(store, calendar))
                total += double(Horaire_annuel_decompte_heure(y, settings).Compteur_total_heure);
            sink = total;
        });
    // One load per person is timed only up to 500 persons; 0 marks it as skipped for the check
    // before printing.
    const double countAllOneByOne = persons > 500 ? 0 : medianMicros(5, [&](int) {
        double total = 0;
        for (qint64 c : codes)
            total += double(Horaire_annuel_decompte_heure(*loadPersonYear(store, c, calendar), settings).Compteur_total_heure);
        sink = total;
    });

    out << "== " << label << " (" << persons << " persons, " << (store.engine() == Engine::SQLite ? "SQLite" : "PostgreSQL") << ")\n";
    out << QStringLiteral("  one person-year: reading its rows (floor)     %1\n").arg(ms(floorOne));
    out << QStringLiteral("  one person-year: hour count (read + count)   %1   ratio count/floor %2\n")
               .arg(ms(countOne)).arg(countOne / floorOne, 0, 'f', 2);
    out << QStringLiteral("  one person-year: hour count from memory       %1\n").arg(ms(computeOne));
    out << QStringLiteral("  one person-year: reading its days (floor)     %1\n").arg(ms(floorDays));
    out << QStringLiteral("  one person-year: classify every day           %1   ratio classify/floor %2\n")
               .arg(ms(classifyOne)).arg(classifyOne / floorDays, 0, 'f', 2);
    out << QStringLiteral("  all persons: reading their rows (floor)       %1\n").arg(ms(floorAll));
    out << QStringLiteral("  all persons: hour counts                      %1   ratio count/floor %2\n")
               .arg(ms(countAll)).arg(countAll / floorAll, 0, 'f', 2);
    if (countAllOneByOne > 0)
        out << QStringLiteral("  all persons: hour counts, one read per person %1\n").arg(ms(countAllOneByOne));
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name, so every remaining argument must be a known option.
    QStringList args = app.arguments().mid(1);
    QList<int> sizes{40, 2000};
    QString db;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--persons") && i + 1 < args.size()) {
            // "--persons 40,500" replaces the defaults with {40, 500}; a part that is not a number
            // becomes 0 through toInt.
            sizes.clear();
            for (const QString &n : args.at(++i).split(QLatin1Char(',')))
                sizes << n.toInt();
        } else if (args.at(i) == QLatin1String("--db") && i + 1 < args.size()) {
            // A given database is measured as it is, and the demonstration sizes are ignored.
            db = args.at(++i);
        } else {
            // An unknown argument, or an option with no value after it, ends the run with status
            // 2.
            QTextStream(stderr) << "usage: calvenor-bench [--persons 40,2000] [--db FILE|postgresql://...]\n";
            return 2;
        }
    }
    try {
        if (!db.isEmpty()) {
            Store store;
            store.open(ConnectionConfig::fromLocator(db));
            measure(store, db);
            return 0;
        }
        QTemporaryDir dir;
        for (int n : sizes) {
            Store store;
            store.open(ConnectionConfig::fromLocator(dir.filePath(QStringLiteral("demo%1.db").arg(n))), true);
            schema::createDatabase(store);
            // Only the generation is timed here; measure() times its own work.
            QElapsedTimer t;
            t.start();
            generateDemoSchool(store, {n, 1, QDate::currentDate()});
            out << QStringLiteral("demo --persons %1: generated in %2\n").arg(n).arg(ms(double(t.nsecsElapsed()) / 1000.0));
            measure(store, QStringLiteral("demo --persons %1").arg(n));
        }
    } catch (const StoreError &e) {
        QTextStream(stderr) << "calvenor-bench: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
