// Times the printed reports on a demonstration school: the staff file of one
// person and the lists of the whole staff (medical visits and the three
// registers), each read from the database and written as a PDF file, against
// the floor of merely reading the rows the report shows. Prints one line per
// report, each the median of several runs.
#include "demo/demo.h"
#include "reports/catalogue.h"
#include "reports/print/reportprint.h"
#include "store/schema.h"
#include "store/store.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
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

// Runs `work` once untimed as a warm-up, then `runs` more times with the run index, and returns
// the median in milliseconds (nanoseconds divided by 1e6). With 5 runs the sorted times are read
// at index 2, the middle one; with an even count such as 30 it takes index 15, the upper of the
// two middle values. `runs` must be at least 1, or the vector is empty when it is indexed.
double medianMs(int runs, const std::function<void(int)> &work)
{
    work(0);
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work(i);
        t.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Each timed piece of work writes into this volatile value, so the values it reads stay in use and
// the work cannot be optimised away.
volatile qint64 sink = 0;

// Reads every value of every row of the statement (the floor of a report).
void drain(Store &store, const QString &sql, const QVariantList &values = {})
{
    // Binds `values` to the statement, then turns each column of each row into a string and adds
    // its length to `sink`, so every value is fetched and converted, as a report showing the same
    // columns would have to.
    QSqlQuery q = store.select(sql, values);
    const int n = q.record().count();
    while (q.next())
        for (int i = 0; i < n; ++i)
            sink = sink + q.value(i).toString().size();
}

QString col(const char *name)
{
    // Each table and column name in these statements goes through Store::q before being put into
    // the SQL text.
    return Store::q(QString::fromUtf8(name));
}

void measure(Store &store, const QString &label, const QString &folder)
{
    // Person codes in ascending order; `person` picks from them by run index.
    std::vector<qint64> codes;
    {
        QSqlQuery q = store.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(col("Code personnel"), col("Personnel")));
        while (q.next())
            codes.push_back(q.value(0).toLongLong());
    }
    // With no staff the measure ends after one line, because `person` takes the index modulo
    // `codes.size()`.
    if (codes.empty()) {
        out << label << ": no staff\n";
        return;
    }
    // Steps 7919 places through the codes for each run index, so successive runs read different
    // persons. With 2000 codes, runs 0, 1 and 2 take indices 0, 1919 and 1838.
    auto person = [&](int i) { return codes[std::size_t(i * 7919) % codes.size()]; };
    // Every PDF run overwrites this one file in the temporary folder.
    const QString pdf = folder + QStringLiteral("/report.pdf");
    out << "== " << label << " (" << codes.size() << " persons, " << (store.engine() == Engine::SQLite ? "SQLite" : "PostgreSQL") << ")\n";
    // The widths match the per-report lines below: -34 pads the name on the right, and the
    // positive widths pad the other columns on the left.
    out << QStringLiteral("  %1 %2 %3 %4 %5\n")
               .arg(QStringLiteral("report"), -34)
               .arg(QStringLiteral("rows (floor)"), 13)
               .arg(QStringLiteral("values"), 10)
               .arg(QStringLiteral("values + PDF"), 13)
               .arg(QStringLiteral("pages"), 6);
    out.flush();

    // One report: the number passed to loadReport, the printed name, the count of timed runs, and
    // the floor work that reads the rows the report shows.
    struct Case {
        int number;
        QString name;
        int runs;
        std::function<void(int)> floor;
    };
    const QString personnel = col("Personnel");
    const QString code = col("Code personnel");
    // The columns each register prints, with the names of the persons.
    auto registerFloor = [&](const char *table, const char *start, const char *end, QStringList texts) {
        // Joins the register's table (alias t) to Personnel on the person code, then reads the
        // code, name, first name, the register's start and end columns and its text columns. The
        // table and column names are string literals, so the captured pointers stay valid.
        return [&store, table, start, end, texts, personnel, code](int) {
            QStringList columns;
            for (const QString &t : texts)
                columns << QStringLiteral("t.") + Store::q(t);
            drain(store, QStringLiteral("SELECT p.%1, p.%2, p.%3, t.%4, t.%5, %6 FROM %7 t JOIN %8 p ON p.%1 = t.%1")
                             .arg(code, col("Nom"), col("Prénom"), col(start), col(end), columns.join(QStringLiteral(", ")), col(table), personnel));
        };
    };
    const std::vector<Case> cases = {
        {1, QStringLiteral("1 staff file (one person)"), 30,
         [&](int i) {
             // The staff file's floor: the person's Personnel row, their rows in four related
             // tables, and the whole Etablissement table.
             const qint64 p = person(i);
             drain(store, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(personnel, code), {p});
             for (const char *table : {"Historique", "Autorisation_absence", "Absences", "Formation"})
                 drain(store, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(col(table), code), {p});
             drain(store, QStringLiteral("SELECT * FROM %1").arg(col("Etablissement")));
         }},
        {2, QStringLiteral("2 medical visits (all staff)"), 5,
         [&](int) {
             // The medical visits' floor: seven columns of every Personnel row, with no join.
             drain(store, QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7 FROM %8")
                              .arg(code, col("Nom"), col("Prénom"), col("Fonction"), col("Visite médicale"), col("Debut"), col("Fin"), personnel));
         }},
        {19, QStringLiteral("19 register of absences"), 5,
         registerFloor("Absences", "Debut", "Fin", {QStringLiteral("Type"), QStringLiteral("Statut"), QStringLiteral("Motif"), QStringLiteral("Notes")})},
        {20, QStringLiteral("20 register of authorisations"), 5,
         registerFloor("Autorisation_absence", "Debut", "Fin",
                       {QStringLiteral("Type"), QStringLiteral("Statut"), QStringLiteral("Motif"), QStringLiteral("Notes")})},
        {21, QStringLiteral("21 register of training"), 5,
         registerFloor("Formation", "Date début", "Date fin", {QStringLiteral("Type de formation"), QStringLiteral("Description")})},
    };
    // Four weeks of actual hours of the whole staff (report 4) and one
    // person's year of days (report 18), from the first week entered.
    QDate firstWeek;
    {
        // The earliest week start entered sets the period of reports 4 and 18. When firstWeek is
        // not valid, those two reports are never added.
        QSqlQuery q = store.select(QStringLiteral("SELECT MIN(%1) FROM %2").arg(col("date_debut"), col("Horaire_reel")));
        if (q.next())
            firstWeek = Store::date(q.value(0));
    }
    // A copy, so that reports 4 and 18 can be appended to the fixed list.
    std::vector<Case> all = cases;
    if (firstWeek.isValid()) {
        const QString hours = col("Horaire_reel");
        const QString detail = col("Detail_horaire_reel");
        const QString key = col("Numero horaire");
        // One person: the whole staff prints about one page a person a week
        // (some 40 ms a page), which measures the drawing only.
        all.push_back({4, QStringLiteral("4 hours statement (one person, 4 weeks)"), 10, [&, hours, detail, key](int i) {
                           // Reads the week rows of one person whose start lies between firstWeek
                           // and 21 days later, which makes four weekly starts. The LEFT JOIN
                           // keeps weeks that have no detail rows.
                           drain(store, QStringLiteral("SELECT h.%1, h.%2, p.%3, p.%4, d.* FROM %5 h JOIN %6 p ON p.%2 = h.%2 "
                                                       "LEFT JOIN %7 d ON d.%1 = h.%1 WHERE h.%8 BETWEEN ? AND ? AND h.%2 = ?")
                                            .arg(key, code, col("Nom"), col("Prénom"), hours, personnel, detail, col("date_debut")),
                                 {firstWeek, firstWeek.addDays(21), person(i)});
                       }});
        // Reads every detail row of one person's weeks, with no bound on the date.
        all.push_back({18, QStringLiteral("18 day list by month (one person)"), 10, [&, hours, detail, key](int i) {
                           drain(store, QStringLiteral("SELECT d.* FROM %1 h JOIN %2 d ON d.%3 = h.%3 WHERE h.%4 = ?")
                                            .arg(hours, detail, key, code),
                                 {person(i)});
                       }});
    }
    for (const Case &c : all) {
        // Builds the selection each report needs. Reports 1, 4 and 18 get a person. Report 4 gets
        // the 28 days from firstWeek to 27 days later, which is four whole weeks. Report 18 gets
        // 365 days.
        auto selection = [&](int i) {
            reports::ReportSelection s;
            if (c.number == 1 || c.number == 4 || c.number == 18)
                s.person = person(i);
            if (c.number == 4) {
                s.from = firstWeek;
                s.to = firstWeek.addDays(27);
            } else if (c.number == 18) {
                s.from = firstWeek;
                s.to = firstWeek.addDays(364);
            }
            return s;
        };
        // Three medians for each report: the floor, loadReport alone, and loadReport followed by
        // writeReportPdf.
        const double floor = medianMs(c.runs, c.floor);
        const double values = medianMs(c.runs, [&](int i) { sink = sink + reports::loadReport(store, c.number, selection(i)).number; });
        int pages = 0;
        const double whole = medianMs(c.runs, [&](int i) {
            // `pages` keeps the page count of the last timed run.
            pages = reports::writeReportPdf(reports::loadReport(store, c.number, selection(i)), pdf);
        });
        // The ratio is the whole time divided by the floor, with the floor held at 0.001 ms or
        // more so it is never zero. A floor of 0.50 ms and a whole of 120 ms print 240.
        out << QStringLiteral("  %1 %2 %3 %4 %5   (%6 × floor)\n")
                   .arg(c.name, -34)
                   .arg(QStringLiteral("%1 ms").arg(floor, 0, 'f', 2), 13)
                   .arg(QStringLiteral("%1 ms").arg(values, 0, 'f', 1), 10)
                   .arg(QStringLiteral("%1 ms").arg(whole, 0, 'f', 0), 13)
                   .arg(pages, 6)
                   .arg(whole / std::max(floor, 0.001), 0, 'f', 0);
        out.flush();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Set without checking the environment, so writing the PDF needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int persons = 2000;
    QString db;
    // Each option takes the next argument. Any other argument, or an option at the end with no
    // value, prints the usage and exits with 2.
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--persons") && i + 1 < args.size()) {
            persons = args.at(++i).toInt();
        } else if (args.at(i) == QLatin1String("--db") && i + 1 < args.size()) {
            db = args.at(++i);
        } else {
            QTextStream(stderr) << "usage: calvenor-report-bench [--persons 2000] [--db FILE|postgresql://...]\n";
            return 2;
        }
    }
    // Made before the branches so it holds report.pdf for a --db run as well as the demo database
    // otherwise.
    QTemporaryDir dir;
    try {
        Store store;
        // With --db the given database is measured as it stands. Otherwise a new database file is
        // created in the temporary folder, given the schema and filled with a demo school of
        // `persons` persons.
        if (!db.isEmpty()) {
            store.open(ConnectionConfig::fromLocator(db));
            measure(store, db, dir.path());
            return 0;
        }
        store.open(ConnectionConfig::fromLocator(dir.filePath(QStringLiteral("demo.db"))), true);
        schema::createDatabase(store);
        demo::generateDemoSchool(store, {persons, 1, QDate::currentDate()});
        measure(store, QStringLiteral("demo --persons %1").arg(persons), dir.path());
    } catch (const StoreError &e) {
        // Any StoreError thrown while opening, building or measuring ends the program with its
        // message and exit code 1.
        QTextStream(stderr) << "calvenor-report-bench: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
