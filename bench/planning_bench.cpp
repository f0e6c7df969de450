// Times the laying out of one person's annual planning on a demonstration
// school: the rows read from the database, the layers painted, the hour count
// computed, and the whole tab of the staff view laid out again (model, merged
// weeks, labels). Prints one line per measure, each the median of many runs
// over different persons.
#include "demo/demo.h"
#include "calendar/personyear.h"
#include "calendar/theoretical.h"
#include "shell/sharedvalues.h"
#include "staff/annualplanning.h"
#include "staff/hourcount.h"
#include "staff/views/annualplanningview.h"
#include "staff/views/staffhub.h"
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
using namespace calvenor::staff;

namespace {

QTextStream out(stdout);

// Median time in microseconds of `runs` runs after one warm-up run.
double medianMicros(int runs, const std::function<void(int)> &work)
{
    work(0);
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work(i);
        t.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

QString ms(double micros)
{
    return micros >= 1000 ? QStringLiteral("%1 ms").arg(micros / 1000.0, 0, 'f', 2) : QStringLiteral("%1 µs").arg(micros, 0, 'f', 0);
}

volatile double sink = 0;

void measure(Store &store, const QString &label)
{
    Init_logiciel(store, shared());
    std::vector<qint64> codes;
    {
        QSqlQuery q = store.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(Store::q(QStringLiteral("Code personnel")), Store::q(QStringLiteral("Personnel"))));
        while (q.next())
            codes.push_back(q.value(0).toLongLong());
    }
    if (codes.empty()) {
        out << label << ": no staff\n";
        return;
    }
    auto code = [&](int i) { return codes[std::size_t(i * 7919) % codes.size()]; };
    const int runs = 300;
    // The layout as the tab makes it: its rows read, the layers painted, the count.
    const double read = medianMicros(runs, [&](int i) { sink = double(loadPlanningData(store, code(i))->year.annualWeeks.size()); });
    const double whole = medianMicros(runs, [&](int i) {
        const PlanningData data = *loadPlanningData(store, code(i));
        const PlanningLayout layout = Horaire_annuel_mise_en_forme_planning(data.year, data.extras, data.settings, {});
        const calendar::HourCount count = calendar::Horaire_annuel_decompte_heure(data.year, data.calendarSettings);
        sink = double(layout.months() + hourCountLabels(count, data.year.person.libelleLibre, data.settings.Collectivite_locale).total.value.size());
    });
    // The layers alone, from a year already read.
    const PlanningData sample = *loadPlanningData(store, codes.front());
    const double paint = medianMicros(runs, [&](int) {
        sink = double(Horaire_annuel_mise_en_forme_planning(sample.year, sample.extras, sample.settings, {}).months());
    });
    // The whole tab of the staff view laid out again (off screen), as when
    // another person is opened.
    StaffHub hub(store);
    AnnualPlanningView view(hub);
    view.resize(1200, 700);
    view.show();
    QApplication::processEvents();
    int n = 0;
    const double tab = medianMicros(100, [&](int i) {
        hub.setCurrentPerson(code(i + (++n)));
        sink = double(view.planningLayout().months());
    });

    out << "== " << label << " (" << codes.size() << " persons, " << (store.engine() == Engine::SQLite ? "SQLite" : "PostgreSQL") << ")\n";
    out << QStringLiteral("  one person: reading the planning's rows        %1\n").arg(ms(read));
    out << QStringLiteral("  one person: rows + layers + hour count         %1\n").arg(ms(whole));
    out << QStringLiteral("  one person: the layers alone, from memory      %1\n").arg(ms(paint));
    out << QStringLiteral("  one person: the staff view's tab laid out      %1\n").arg(ms(tab));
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
    QString db;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--persons") && i + 1 < args.size()) {
            persons = args.at(++i).toInt();
        } else if (args.at(i) == QLatin1String("--db") && i + 1 < args.size()) {
            db = args.at(++i);
        } else {
            QTextStream(stderr) << "usage: calvenor-planning-bench [--persons 2000] [--db FILE|postgresql://...]\n";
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
        QTextStream(stderr) << "calvenor-planning-bench: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
