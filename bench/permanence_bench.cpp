// Times the permanence rules on a demonstration school: the permanence table
// of the whole school year for every person (rows read once, the table built)
// against the floor of reading the same `Jours_travailles` rows, and the
// creation of every category's permanence days from its models against a
// bare batch insert of the same rows. Prints one line per measure, each the
// median of several runs of processor time, the measure and its floor run in
// alternation.
#include "demo/demo.h"
#include "permanence/categories.h"
#include "permanence/permanencegrids.h"
#include "permanence/permanencetable.h"
#include "shell/sharedvalues.h"
#include "store/schema.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

using namespace calvenor;
using namespace calvenor::permanence;

namespace {

QTextStream out(stdout);

QString q(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

double median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// The clock, in ms. SQLite: the processor time of the process (the engine
// runs in it; on a machine shared with other work, the wall clock measures
// the others as much as this work). PostgreSQL: the wall clock, since the
// server's work happens in another process.
bool g_wall = false;
double cpuMs()
{
    timespec t{};
    clock_gettime(g_wall ? CLOCK_MONOTONIC : CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs `a` and `b` alternately `runs` times after one warm-up each; medians in ms.
std::pair<double, double> alternate(int runs, const std::function<void()> &a, const std::function<void()> &b)
{
    a();
    b();
    std::vector<double> ta, tb;
    for (int i = 0; i < runs; ++i) {
        double start = cpuMs();
        a();
        ta.push_back(cpuMs() - start);
        start = cpuMs();
        b();
        tb.push_back(cpuMs() - start);
    }
    return {median(ta), median(tb)};
}

volatile double sink = 0;

void measure(Store &store, const QString &label)
{
    g_wall = store.engine() == Engine::PostgreSQL;
    Init_logiciel(store, shared());
    const calendar::SchoolYear *year = shared().currentSchoolYear();
    if (!year) {
        out << label << ": no current school year\n";
        return;
    }
    const DayRange range = *periodRange(*year, Period::AnneeScolaire);
    const int persons = store.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(q("Personnel"))).toInt();

    // ---- the table of the whole school year, every person shown
    TableOptions options;
    options.range = range;
    options.showAll = true;
    std::size_t days = 0;
    double readOnly = 0;
    std::vector<double> reads;
    const auto [table, tableFloor] = alternate(
        15,
        [&] {
            const double start = cpuMs();
            const PermanenceTable t = loadPermanenceTable(store, options);
            reads.push_back(cpuMs() - start);
            PermanenceGridOptions o = permanenceGridOptions(store, false);
            const PeriodTable grid = permanencePeriodTable(t, o);
            std::size_t n = 0;
            for (const auto &row : t.days)
                n += row.size();
            days = n;
            sink = double(t.persons.size() + grid.lookCount());
        },
        [&] {
            // Every column the table reads, of every day of the period.
            QSqlQuery r = store.select(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, %10 FROM %11 WHERE %3 >= ? AND %3 <= ?")
                                           .arg(q("Numero jour"), q("Code personnel"), q("Jour"), q("nombre heures"), q("Commentaire"),
                                                q("Type permanence"), q("Debut_matin"), q("Fin_matin"), q("Debut_am"))
                                           .arg(q("Fin_am"), q("Jours_travailles")),
                                       {range.first, range.last});
            double s = 0;
            while (r.next())
                for (int i = 0; i < 10; ++i)
                    s += r.value(i).isNull() ? 0 : 1;
            sink = s;
        });

    readOnly = median(reads);

    // ---- the creation of every category's days from its models
    std::vector<qint64> categories;
    for (const Category &c : listCategories(store))
        categories.push_back(c.id);
    // The rows the creation writes, for the floor: one creation made and read
    // back in a piece of work that is rolled back.
    std::vector<QVariantList> rows;
    {
        Transaction work(store);
        store.exec(QStringLiteral("DELETE FROM %1").arg(q("Jours_travailles")));
        for (qint64 c : categories)
            createDaysFromModels(store, c);
        QSqlQuery r = store.select(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9 FROM %10")
                                       .arg(q("Code personnel"), q("Jour"), q("nombre heures"), q("Commentaire"), q("Type permanence"),
                                            q("Debut_matin"), q("Fin_matin"), q("Debut_am"), q("Fin_am"))
                                       .arg(q("Jours_travailles")));
        while (r.next()) {
            QVariantList v;
            for (int i = 0; i < 9; ++i)
                v << r.value(i);
            v[1] = Store::date(v[1]);
            for (int i = 5; i < 9; ++i)
                v[i] = Store::time(v[i]);
            rows.push_back(v);
        }
    }
    const QStringList columns{QStringLiteral("Code personnel"), QStringLiteral("Jour"), QStringLiteral("nombre heures"),
                              QStringLiteral("Commentaire"), QStringLiteral("Type permanence"), QStringLiteral("Debut_matin"),
                              QStringLiteral("Fin_matin"), QStringLiteral("Debut_am"), QStringLiteral("Fin_am")};
    int created = 0;
    double creationMs = 0, floorMs = 0;
    std::vector<double> tc, tf;
    for (int i = 0; i < 6; ++i) {
        {
            Transaction work(store); // rolled back: the data stays as it was
            store.exec(QStringLiteral("DELETE FROM %1").arg(q("Jours_travailles")));
            const double start = cpuMs();
            int n = 0;
            for (qint64 c : categories)
                n += createDaysFromModels(store, c).created;
            tc.push_back(cpuMs() - start);
            created = n;
        }
        {
            Transaction work(store);
            store.exec(QStringLiteral("DELETE FROM %1").arg(q("Jours_travailles")));
            const double start = cpuMs();
            BatchInsert insert(store, QStringLiteral("Jours_travailles"), columns);
            for (const QVariantList &v : rows)
                insert.add(v);
            tf.push_back(cpuMs() - start);
        }
    }
    tc.erase(tc.begin());
    tf.erase(tf.begin());
    creationMs = median(tc);
    floorMs = median(tf);

    out << "== " << label << " (" << persons << " persons, "
        << (store.engine() == Engine::SQLite ? "SQLite, processor time" : "PostgreSQL, wall clock") << ")\n";
    out << QStringLiteral("  permanence table, school year %1 - %2, %3 days shown\n")
               .arg(range.first.toString(QStringLiteral("dd/MM/yyyy")), range.last.toString(QStringLiteral("dd/MM/yyyy")))
               .arg(days);
    out << QStringLiteral("    reading the period's Jours_travailles rows (floor)  %1 ms\n").arg(tableFloor, 0, 'f', 1);
    out << QStringLiteral("    the persons and days read (rules)                  %1 ms (%2 x floor)\n")
               .arg(readOnly, 0, 'f', 1)
               .arg(readOnly / tableFloor, 0, 'f', 2);
    out << QStringLiteral("    read, and the persons x periods table built        %1 ms (%2 x floor)\n")
               .arg(table, 0, 'f', 1)
               .arg(table / tableFloor, 0, 'f', 2);
    out << QStringLiteral("  creation from the models of %1 categories, %2 days\n").arg(categories.size()).arg(created);
    out << QStringLiteral("    bare batch insert of the same rows (floor)         %1 ms (%2 rows)\n").arg(floorMs, 0, 'f', 1).arg(rows.size());
    out << QStringLiteral("    creation from the models                           %1 ms (%2 x floor)\n")
               .arg(creationMs, 0, 'f', 1)
               .arg(creationMs / floorMs, 0, 'f', 2);
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int persons = 2000;
    QString db;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--persons") && i + 1 < args.size()) {
            persons = args.at(++i).toInt();
        } else if (args.at(i) == QLatin1String("--db") && i + 1 < args.size()) {
            db = args.at(++i);
        } else {
            QTextStream(stderr) << "usage: calvenor-permanence-bench [--persons 2000] [--db FILE|postgresql://...]\n";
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
        Store store;
        store.open(ConnectionConfig::fromLocator(dir.filePath(QStringLiteral("demo.db"))), true);
        schema::createDatabase(store);
        demo::generateDemoSchool(store, {persons, 1, QDate::currentDate()});
        measure(store, QStringLiteral("demo --persons %1").arg(persons));
    } catch (const StoreError &e) {
        QTextStream(stderr) << "calvenor-permanence-bench: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
