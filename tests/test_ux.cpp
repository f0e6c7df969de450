// What a new user meets first, on the rules' side: the planning's palette of
// a new database and of the demo school (every layer its own colour, no
// sector on a layer's colour), the colour warning's sentences, the demo's
// values against the lists the record offers, namesakes told apart in the
// choosers, the first-steps checklist's state, the legend's on-call mark, and
// the plain message of a failure kept apart from the engine's text.
#include "support/testdb.h"

#include "demo/demo.h"
#include "shell/firststeps.h"
#include "staff/annualplanning.h"
#include "persons/annualplanningedit.h"
#include "staff/personnel.h"
#include "store/errors.h"
#include "store/palette.h"
#include "store/store.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace calvenor;
using calvenor::persons::PersonChoice;
using calvenor::test::TestDatabase;

// Registers PersonChoice with Qt's meta-type system so that QList<PersonChoice> can be a QTest
// data column and be read back with QFETCH in namesakes.
Q_DECLARE_METATYPE(calvenor::persons::PersonChoice)

namespace {

// Sends every table and column name through Store::q before it is pasted into SQL text, since
// several hold spaces or accents, such as "Nom Semaine" or "Civilité".
QString q(const QString &name)
{
    return Store::q(name);
}

// The colour settings of the planning as the database holds them.
std::vector<palette::Named> storedLayers(Store &s)
{
    // Holds one entry per palette::planningLayers() layer, in that order, followed by the fixed
    // outside-contract grey; newDatabasePalette compares by index and demoPalette drops the first
    // entry, so both depend on this order.
    std::vector<palette::Named> layers;
    for (const palette::Layer &layer : palette::planningLayers())
        layers.push_back({layer.caption, quint32(s.scalar(QStringLiteral("SELECT %1 FROM %2").arg(q(layer.column), q(QStringLiteral("Constantes"))))
                                                     .toLongLong())});
    // The grey of days outside the contract is drawn beside them too.
    layers.push_back({QStringLiteral("Hors contrat"), palette::outsideContract});
    return layers;
}

// Reads name and colour pairs from any table; a row whose colour is NULL is skipped, so it takes
// no part in the clash checks.
std::vector<palette::Named> colours(Store &s, const QString &table, const QString &name, const QString &colour)
{
    std::vector<palette::Named> list;
    QSqlQuery query = s.select(QStringLiteral("SELECT %1, %2 FROM %3").arg(q(name), q(colour), q(table)));
    while (query.next())
        if (!query.value(1).isNull())
            list.push_back({Store::text(query.value(0)), quint32(query.value(1).toLongLong())});
    return list;
}

// Every pair closer than the palette's promise, as "a / b (distance)".
QStringList tooClose(const std::vector<palette::Named> &a, const std::vector<palette::Named> &b, bool sameList)
{
    // With sameList the inner loop starts at i + 1, so each unordered pair is tested once and
    // nothing is compared with itself; for three layers that is (0,1), (0,2), (1,2). With two
    // lists every cross pair is tested; the distance is printed with no decimals.
    QStringList pairs;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = sameList ? i + 1 : 0; j < b.size(); ++j) {
            const double d = palette::distance(a[i].colour, b[j].colour);
            if (d < palette::distinctDistance)
                pairs << QStringLiteral("%1 / %2 (%3)").arg(a[i].name, b[j].name).arg(d, 0, 'f', 0);
        }
    return pairs;
}

PersonChoice person(qint64 code, const char *name, const char *category, const char *grade, QDate debut, QDate fin)
{
    // Converts the UTF-8 literals so that accented names such as "Lefèvre Zoé" keep their letters.
    PersonChoice p;
    p.code = code;
    p.name = QString::fromUtf8(name);
    p.category = QString::fromUtf8(category);
    p.grade = QString::fromUtf8(grade);
    p.debut = debut;
    p.fin = fin;
    return p;
}

} // namespace

class TestUx : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Points CALVENOR_CONFIG_DIR at a temporary directory for the whole run, so anything the code
    // keeps under that variable stays out of the user's own settings.
    void initTestCase() { qputenv("CALVENOR_CONFIG_DIR", m_config.path().toUtf8()); }
    // One run of newDatabasePalette per engine row supplied by test::addEngineRows.
    void newDatabasePalette_data() { test::addEngineRows(); }
    void newDatabasePalette();
    void demoPalette();
    void colourWarnings_data();
    void colourWarnings();
    void demoUsesListValues();
    void namesakes_data();
    void namesakes();
    void firstStepsState();
    void onCallLegendIsACorner();
    void failureMessageApartFromEngineText();

private:
    // Lives as long as the test object; QTemporaryDir removes the directory when it is destroyed.
    QTemporaryDir m_config;
};

// A fresh database on each engine must hold exactly the palette's declared colours, keep them
// apart from one another, and keep them away from white.
void TestUx::newDatabasePalette()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    const std::vector<palette::Named> layers = storedLayers(db.store());
    // Only the planning layers are compared by index; the trailing "Hors contrat" entry is left
    // out here but still takes part in the distance checks.
    for (std::size_t i = 0; i < palette::planningLayers().size(); ++i)
        QCOMPARE(layers[i].colour, palette::planningLayers()[i].colour);
    const QStringList close = tooClose(layers, layers, true);
    QVERIFY2(close.isEmpty(), qPrintable(close.join(QStringLiteral(", "))));
    // Nor any layer on the white of the " Aucun" sectors.
    const QStringList white = tooClose(layers, {{QStringLiteral("Aucun"), 0xFFFFFF}}, false);
    QVERIFY2(white.isEmpty(), qPrintable(white.join(QStringLiteral(", "))));
}

void TestUx::demoPalette()
{
    TestDatabase db(Engine::SQLite);
    Store &s = db.store();
    // A database made before the palette (the declared defaults) gets it
    // from the demo.
    for (const palette::Layer &layer : palette::planningLayers())
        s.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(q(QStringLiteral("Constantes")), q(layer.column)), {qint64(0xFFFFFF)});
    // The person count and the date are pinned, so the generated school does not depend on the day
    // the test runs.
    demo::DemoOptions options;
    options.persons = 6;
    options.today = QDate(2025, 10, 6);
    demo::generateDemoSchool(s, options);

    const std::vector<palette::Named> layers = storedLayers(s);
    QStringList close = tooClose(layers, layers, true);
    QVERIFY2(close.isEmpty(), qPrintable(close.join(QStringLiteral(", "))));
    // No sector on a layer's colour (" Aucun" included).
    for (const QString &table : {QStringLiteral("Secteur_activite"), QStringLiteral("Secteur_geographique")}) {
        // Each sector table is checked against all stored layers, the outside-contract grey
        // included.
        close = tooClose(colours(s, table, QStringLiteral("Nom"), QStringLiteral("Couleur")), layers, false);
        QVERIFY2(close.isEmpty(), qPrintable(close.join(QStringLiteral(", "))));
    }
    // The templates' own colours paint worked weeks: they must read apart
    // from every other layer.
    std::vector<palette::Named> others(layers.begin() + 1, layers.end());
    // The template colours are not checked against the first stored layer; they are checked
    // against the other layers and the outside-contract grey.
    close = tooClose(colours(s, QStringLiteral("Modele_semaine"), QStringLiteral("Nom Semaine"), QStringLiteral("Couleur")), others, false);
    QVERIFY2(close.isEmpty(), qPrintable(close.join(QStringLiteral(", "))));
}

void TestUx::colourWarnings_data()
{
    QTest::addColumn<QList<quint32>>("layers");
    QTest::addColumn<QList<quint32>>("sectors");
    QTest::addColumn<QStringList>("expected");
    // Layers get the names « A », « B », … by position and sectors « S1 », …; each row lists the
    // exact sentences palette::clashes must return, in order. An empty list means no warning.
    const quint32 white = 0xFFFFFF, green = 65280, pink = palette::fromRgb(255, 192, 192);
    QTest::newRow("apart") << QList<quint32>{pink, green, white} << QList<quint32>{palette::fromRgb(0, 0, 255)} << QStringList();
    QTest::newRow("two layers white") << QList<quint32>{white, green, white} << QList<quint32>{}
                                      << QStringList{"« A » et « C » ont la même couleur, ou presque."};
    // The demo's old linen colour beside the school holidays.
    QTest::newRow("a sector almost the holidays' pink")
        << QList<quint32>{pink, green, 0} << QList<quint32>{palette::fromRgb(255, 192, 203)}
        << QStringList{"« A » a la couleur, ou presque, du secteur « S1 »."};
    // A layer value that is not a plain RGB number is expected to count as close to the light grey
    // (236, 236, 236).
    QTest::newRow("theme grey and light grey") << QList<quint32>{0x8000000Fu, palette::fromRgb(236, 236, 236), green}
                                               << QList<quint32>{} << QStringList{"« A » et « B » ont la même couleur, ou presque."};
}

void TestUx::colourWarnings()
{
    QFETCH(QList<quint32>, layers);
    QFETCH(QList<quint32>, sectors);
    QFETCH(QStringList, expected);
    std::vector<palette::Named> l, s;
    for (int i = 0; i < layers.size(); ++i)
        l.push_back({QStringLiteral("« %1 »").arg(QChar('A' + i)), layers[i]});
    for (int i = 0; i < sectors.size(); ++i)
        s.push_back({QStringLiteral("secteur « S%1 »").arg(i + 1), sectors[i]});
    // The whole list is compared, so the count, the order and the wording of the sentences all
    // matter.
    QCOMPARE(palette::clashes(l, s), expected);
}

void TestUx::demoUsesListValues()
{
    TestDatabase db(Engine::SQLite);
    demo::DemoOptions options;
    // A larger school than in demoPalette gives every list more chances to be drawn from.
    options.persons = 40;
    options.today = QDate(2025, 10, 6);
    demo::generateDemoSchool(db.store(), options);
    QList<double> shares;
    for (QString text : staff::workingTimeShares())
        shares << text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    QSqlQuery query = db.store().select(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5")
                                            .arg(q(QStringLiteral("Civilité")), q(QStringLiteral("Situation familiale")),
                                                 q(QStringLiteral("Employeur")), q(QStringLiteral("Quotité")), q(QStringLiteral("Personnel"))));
    int rows = 0;
    while (query.next()) {
        ++rows;
        QVERIFY2(staff::civilities().contains(Store::text(query.value(0))), qPrintable(Store::text(query.value(0))));
        QVERIFY2(staff::familySituations().contains(Store::text(query.value(1))), qPrintable(Store::text(query.value(1))));
        QVERIFY2(staff::employers().contains(Store::text(query.value(2))), qPrintable(Store::text(query.value(2))));
        const double share = query.value(3).toDouble();
        // The stored share is matched within 1e-4 rather than exactly, because the listed and the
        // stored values may differ in their last bits.
        QVERIFY2(std::any_of(shares.begin(), shares.end(), [share](double s) { return qAbs(s - share) < 1e-4; }),
                 qPrintable(QString::number(share)));
    }
    // Also fails if the demo writes more or fewer Personnel rows than options.persons.
    QCOMPARE(rows, 40);
}

void TestUx::namesakes_data()
{
    QTest::addColumn<QList<PersonChoice>>("persons");
    QTest::addColumn<QStringList>("labels");
    // s25 to e26 is the full contract; s26 is a later start for the same end, used to make two
    // contracts differ.
    const QDate s25(2025, 9, 1), e26(2026, 8, 31), s26(2026, 1, 5);
    QTest::newRow("no namesake: the name alone")
        << QList<PersonChoice>{person(1, "Martin Anne", "TOS", "Agent", s25, e26), person(2, "Martin Paul", "TOS", "Agent", s25, e26)}
        << QStringList{"Martin Anne", "Martin Paul"};
    QTest::newRow("category tells them apart")
        << QList<PersonChoice>{person(1, "Martin Anne", "TOS", "Agent", s25, e26), person(2, "Martin Anne", "Administratif", "Agent", s25, e26)}
        << QStringList{"Martin Anne — TOS", "Martin Anne — Administratif"};
    // The two names differ only in accents and case, yet they count as namesakes; with the same
    // category, the label adds the grade and the contract span.
    QTest::newRow("accents and case aside, grade and contract differ")
        << QList<PersonChoice>{person(1, "Lefèvre Zoé", "TOS", "Agent", s25, e26), person(2, "LEFEVRE Zoe", "TOS", "Adjoint", s26, e26)}
        << QStringList{"Lefèvre Zoé — Agent, du 01/09/2025 au 31/08/2026", "LEFEVRE Zoe — Adjoint, du 05/01/2026 au 31/08/2026"};
    // With category and grade alike, the label falls back to the contract span, and an invalid end
    // date is written as "…".
    QTest::newRow("nothing differs: the contract still shows")
        << QList<PersonChoice>{person(1, "Durand Léa", "TOS", "", s25, e26), person(2, "Durand Léa", "TOS", "", s25, QDate())}
        << QStringList{"Durand Léa — du 01/09/2025 au 31/08/2026", "Durand Léa — du 01/09/2025 au …"};
}

void TestUx::namesakes()
{
    QFETCH(QList<PersonChoice>, persons);
    QFETCH(QStringList, labels);
    // Fills each p.label in the list it is given, which the loop below then reads.
    persons::labelNamesakes(persons);
    QStringList got;
    for (const PersonChoice &p : persons)
        got << p.label;
    QCOMPARE(got, labels);
}

void TestUx::firstStepsState()
{
    TestDatabase db(Engine::SQLite);
    Store &s = db.store();
    // On a new database every step reads false; the four writes below together turn on identity,
    // grades, holidays and calendar.
    firststeps::State state = firststeps::readState(s);
    QVERIFY(!state.identity && !state.calendar && !state.holidays && !state.grades && !state.staff);
    s.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(q(QStringLiteral("Etablissement")), q(QStringLiteral("Libelle"))),
           {QStringLiteral("Lycée Jean Moulin")});
    s.insert(QStringLiteral("Grade"), {QStringLiteral("Libellé emploi")}, {QStringLiteral("Adjoint technique")}, QStringLiteral("Code grade"));
    s.insertRow(QStringLiteral("Jour_ferie"), {QStringLiteral("Date"), QStringLiteral("TRAVAIL"), QStringLiteral("Description")},
                {QDate(2025, 11, 11), QStringLiteral("Oui"), QStringLiteral("Armistice")});
    firststeps::markCalendarReviewed(s);
    state = firststeps::readState(s);
    QVERIFY(state.identity && state.calendar && state.holidays && state.grades);
    // No Personnel row is added, so staff stays false and allDone must be false as well.
    QVERIFY(!state.staff && !state.allDone());
    // The calendar's mark belongs to that database only.
    TestDatabase other(Engine::SQLite);
    // Both databases share the temporary config directory set in initTestCase, so this check rules
    // out a reviewed mark kept only there.
    QVERIFY(!firststeps::readState(other.store()).calendar);
}

void TestUx::onCallLegendIsACorner()
{
    staff::PlanningSettings settings;
    // Only the on-call display is switched on; every other setting keeps its default.
    settings.affiche_astreinte = true;
    int corners = 0;
    for (const staff::LegendEntry &e : staff::legendEntries(settings, true))
        if (e.corner) {
            ++corners;
            QCOMPARE(e.caption, QStringLiteral("Week-end d'astreinte"));
        }
    // Exactly one legend entry may be drawn as a corner, and it must carry the on-call caption.
    QCOMPARE(corners, 1);
}

void TestUx::failureMessageApartFromEngineText()
{
    // The engine's own wording travels as the second argument, apart from the error code.
    const StoreError e(ErrorCode::NotCalvenorDatabase, QStringLiteral("file is not a database"));
    const ErrorReport r = standardReport(e, QStringLiteral("Main"), QStringLiteral("Principal"));
    QCOMPARE(r.summary, errorMessage(ErrorCode::NotCalvenorDatabase));
    QCOMPARE(r.detail, QStringLiteral("file is not a database"));
    // The summary must not contain the engine's English wording, which stays in detail alone.
    QVERIFY(!r.summary.contains(QStringLiteral("database")));
    // The full text (command line, "Détails") keeps everything.
    QVERIFY(r.text().contains(QStringLiteral("file is not a database")));
    // The second argument of standardReport shows up in the full text as the procedure's name.
    QVERIFY(r.text().contains(QStringLiteral("Procédure : Main")));
}

// Runs the tests under a QCoreApplication with no GUI; the .moc include is needed because TestUx
// declares Q_OBJECT inside this .cpp file.
QTEST_GUILESS_MAIN(TestUx)
#include "test_ux.moc"
