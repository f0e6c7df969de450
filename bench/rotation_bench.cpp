// Times the overview of week rotations ("Rotation des modèles de semaine")
// on a demonstration school: the persons x weeks table built from the
// database, against the floor of reading the same rows; and the persons x
// periods table component itself at the size of a year of days.
#include "demo/demo.h"
#include "office/periodtable.h"
#include "widgets/periodtableview.h"
#include "shell/sharedvalues.h"
#include "staff/rotationoverview.h"
#include "store/schema.h"
#include "store/store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

using namespace calvenor;

namespace {

QTextStream out(stdout);
volatile double sink = 0;

// Turns microseconds into milliseconds with one decimal: 1234 µs prints "1.2 ms".
QString ms(double micros)
{
    return QStringLiteral("%1 ms").arg(micros / 1000.0, 0, 'f', 1);
}

// Medians in microseconds of `runs` runs of each piece of work, the pieces
// run in turn so that they see the same load of the machine.
std::vector<double> medians(int runs, const std::vector<std::function<void()>> &work)
{
    // Each piece runs once untimed before any timing starts.
    for (const auto &w : work)
        w(); // warm-up
    // One list of times per piece. Each run times every piece in order, so 21 runs of 3 pieces
    // give 21 times each, and the median is the one at index 10.
    std::vector<std::vector<double>> t(work.size());
    for (int i = 0; i < runs; ++i)
        for (std::size_t k = 0; k < work.size(); ++k) {
            QElapsedTimer timer;
            timer.start();
            work[k]();
            t[k].push_back(double(timer.nsecsElapsed()) / 1000.0);
        }
    std::vector<double> result;
    for (auto &v : t) {
        std::sort(v.begin(), v.end());
        result.push_back(v[v.size() / 2]);
    }
    return result;
}

void measure(Store &store, const QString &label)
{
    Init_logiciel(store, shared());
    const int year = shared().Annee_scolaire;
    const QString weeksSql = QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %2 >= ? AND %2 <= ?")
                                 .arg(Store::q(QStringLiteral("Code personnel")), Store::q(QStringLiteral("Date debut semaine")),
                                      Store::q(QStringLiteral("Code semaine")), Store::q(QStringLiteral("Horaire annuel")));
    // Week starts from 25 August of the school year to 1 September of the next, both ends included
    // by >= and <=.
    const QVariantList range{QDate(year, 8, 25), QDate(year + 1, 9, 1)};
    qint64 rows = 0;
    // Counts the valid values in the three columns. `rows` is that count divided by 3, which
    // equals the number of rows when every value is valid.
    const auto readWeeks = [&] {
        QSqlQuery q = store.select(weeksSql, range);
        qint64 n = 0;
        while (q.next())
            for (int i = 0; i < 3; ++i)
                n += q.value(i).isValid() ? 1 : 0;
        rows = n / 3;
        sink = double(n);
    };
    // The second floor: the count returned by readRotationOverviewRows goes to `sink`.
    const auto readAll = [&] { sink = double(staff::readRotationOverviewRows(store, year)); };
    staff::RotationOverview overview;
    // The overview built last stays in `overview`, which is the table the widget is given below.
    const auto build = [&] {
        overview = staff::buildRotationOverview(store, year);
        sink = double(overview.table.rowCount());
    };
    // The two floors and the build are timed in turn within each run; m[0], m[1] and m[2] follow
    // that order.
    const std::vector<double> m = medians(21, {readWeeks, readAll, build});

    // The table shown: the model reset, the headers sized, rows hidden.
    PeriodTableView view;
    view.resize(1366, 768);
    view.show();
    QApplication::processEvents();
    // processEvents after setTable brings the layout and painting caused by the new table inside
    // the timing.
    const std::vector<double> shown = medians(21, {[&] {
        view.setTable(overview.table);
        QApplication::processEvents();
    }});

    out << "== " << label << " (" << overview.table.rowCount() << " persons on templates x " << overview.table.columnCount()
        << " weeks, " << rows << " weeks of `Horaire annuel`, " << (store.engine() == Engine::SQLite ? "SQLite" : "PostgreSQL") << ")\n";
    out << QStringLiteral("  floor: reading the year's `Horaire annuel` rows      %1\n").arg(ms(m[0]));
    out << QStringLiteral("  floor: reading persons, templates and weeks          %1\n").arg(ms(m[1]));
    // The build's time divided by each floor in turn, for example 30 ms against 10 ms prints 3.00.
    out << QStringLiteral("  overview built (rows read + table filled)           %1  (%2 x the first floor, %3 x the second)\n")
               .arg(ms(m[2]))
               .arg(m[2] / m[0], 0, 'f', 2)
               .arg(m[2] / m[1], 0, 'f', 2);
    out << QStringLiteral("  overview shown in the table widget                  %1\n").arg(ms(shown[0]));
    out.flush();
}

// The component at the size of a year of days: 2000 persons x 365 days.
void measureComponent()
{
    // 2000 persons times 365 days is the 730,000 cells named in the printed line.
    const int persons = 2000;
    const int days = 365;
    PeriodTable table;
    const auto fill = [&] {
        PeriodTable t;
        // Three header rows: for each column, the month and year, the weekday number, and the day
        // of the month.
        t.setHeaderRowCount(3);
        for (int c = 0; c < days; ++c) {
            const QDate d = QDate(2025, 9, 1).addDays(c);
            t.addColumn(PeriodColumn(d, {d.toString(QStringLiteral("MM/yy")), QString::number(d.dayOfWeek()), d.toString(QStringLiteral("dd"))}));
        }
        // The two looks get ids once, and the cells refer to them by those ids.
        const int grey = t.lookId(CellLook(QString(), 0x808080u));
        const int day = t.lookId(CellLook(QStringLiteral("S"), 0x00FF00u, QStringLiteral("Permanence")));
        // A cell takes the day look when r + c is a multiple of 11, so row 0 has it at columns 0,
        // 11, 22 and so on. Every 20th row is grey in the rest of its first 60 columns.
        for (int r = 0; r < persons; ++r) {
            const int row = t.addRow(PeriodRow(r + 1, QStringLiteral("PERSONNE %1").arg(r)));
            for (int c = 0; c < days; ++c)
                if ((r + c) % 11 == 0)
                    t.setLook(row, c, day);
                else if (r % 20 == 0 && c < 60)
                    t.setLook(row, c, grey);
        }
        // Each run fills a new table and moves it into `table`, so fills never add to an earlier
        // one, and the display piece shows the last fill.
        table = std::move(t);
    };
    PeriodTableView view;
    view.resize(1366, 768);
    view.show();
    QApplication::processEvents();
    // Nine runs, with filling and display alternating.
    const std::vector<double> m = medians(9, {fill, [&] {
                                                  view.setTable(table);
                                                  QApplication::processEvents();
                                              }});
    out << "== the table component, " << persons << " persons x " << days << " days\n";
    out << QStringLiteral("  table filled (730,000 cells)                        %1\n").arg(ms(m[0]));
    out << QStringLiteral("  table shown in the widget                           %1\n").arg(ms(m[1]));
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is set only when none is given, so one chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int persons = 2000;
    QString db;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--persons") && i + 1 < args.size()) {
            persons = args.at(++i).toInt();
        } else if (args.at(i) == QLatin1String("--db") && i + 1 < args.size()) {
            db = args.at(++i);
        } else {
            QTextStream(stderr) << "usage: calvenor-rotation-bench [--persons 2000] [--db FILE|postgresql://...]\n";
            return 2;
        }
    }
    try {
        if (!db.isEmpty()) {
            Store store;
            store.open(ConnectionConfig::fromLocator(db));
            measure(store, db);
        } else {
            // The demo database and its folder exist only in this branch. measureComponent, which
            // runs in both cases, needs no database.
            QTemporaryDir dir;
            Store store;
            store.open(ConnectionConfig::fromLocator(dir.filePath(QStringLiteral("demo.db"))), true);
            schema::createDatabase(store);
            demo::generateDemoSchool(store, {persons, 1, QDate::currentDate()});
            measure(store, QStringLiteral("demo --persons %1").arg(persons));
        }
        measureComponent();
    } catch (const StoreError &e) {
        QTextStream(stderr) << "calvenor-rotation-bench: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
