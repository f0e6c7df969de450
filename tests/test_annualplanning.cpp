// The annual planning as rules: the layout of a year (layer precedence,
// colours, texts, merged runs) for a small fixture person, the context menu
// by kind of cell, each editing command's effect on the data and its undo,
// and the hour count's texts.
#include "calendar/theoretical.h"
#include "staff/annualplanning.h"
#include "persons/annualplanningedit.h"
#include "staff/hourcount.h"
#include "shell/refusal.h"
#include "store/timevalues.h"
#include "support/testdb.h"

#include <QSqlQuery>
#include <QTest>

using namespace calvenor;
using namespace calvenor::staff;
using calvenor::test::TestDatabase;

namespace {

// Wraps Store::q; every table or column name in this file goes through it before being placed in
// SQL text with arg(), because most of the names hold spaces or accents.
QString q(const QString &n)
{
    return Store::q(n);
}

// Colours of the fixture's settings, all different so that every layer shows.
constexpr ColourValue kWork = 0x00FF80;
constexpr ColourValue kElapsed = 0x808080;
constexpr ColourValue kModified = 0xE1E000;
constexpr ColourValue kHoliday = 0xC0C0FF;
constexpr ColourValue kWeekend = 0xC0C0C0;
constexpr ColourValue kTraining = 0x00FFFF;
constexpr ColourValue kAuthorisation = 0xFF00FF;
constexpr ColourValue kAbsence = 0x0000FF;
constexpr ColourValue kFerie = 0x00FF00;
constexpr ColourValue kFerieNon = 0x404040;
// Template A's own colour, which its days show when the template layer wins; template B is given a
// colour of its own directly in writeFixture.
constexpr ColourValue kTemplateA = 0x123456;

// Keys of the fixture rows that the tests refer to again, as returned by the store's inserts; each
// stays 0 until writeFixture fills it.
struct Fixture {
    qint64 person = 0;  // A: works on templates, not on Saturdays
    qint64 other = 0;   // B: a second person with its own rows
    qint64 fixed = 0;   // C: fixed hours
    qint64 templateA = 0;
    qint64 templateB = 0;
    // The Semaine_modifie row of person A for the week of Monday 16/9/2024, with two detail rows
    // (6 h on day 1, 6.5 h on day 2) and the comment "Sortie".
    qint64 modifiedWeek = 0;
    // Taken as the lowest existing Numero type, so the test database must already hold a
    // Type_permanence row; with none, the scalar is null and toLongLong gives 0.
    qint64 permanenceType = 0;
    // A's Jours_travailles row on 23/10/2024, a day of the Toussaint holidays, from 8:00 to 14:00.
    qint64 permanenceDay = 0;
};

// Hour and minute default to 0, so at(2024, 9, 25) is midnight; rows whose start and end are both
// midnight are built this way.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Inserts a Personnel row and returns its new key, read through the column named in the last
// argument. Every person is tenured, has quota 1.0, 1600 annual and theoretical hours, no free
// hours, first name "Anne" and a null category; only the name, contract dates, fixed hours and
// Saturday work differ.
qint64 addPerson(Store &store, const QString &name, const QDate &debut, const QDate &fin, bool fixed, bool saturday)
{
    return store.insert(QStringLiteral("Personnel"),
                        {QStringLiteral("Nom"), QStringLiteral("Prénom"), QStringLiteral("Debut"), QStringLiteral("Fin"),
                         QStringLiteral("Titulaire"), QStringLiteral("Quotité"), QStringLiteral("Total_temps_travail_annuel"),
                         QStringLiteral("Total_heure_theorique"), QStringLiteral("Horaire fixe"), QStringLiteral("Travaille_samedi"),
                         QStringLiteral("Heure libre"), QStringLiteral("Id_categorie")},
                        {name, QStringLiteral("Anne"), debut, fin, true, 1.0, 1600.0, 1600.0, fixed, saturday, 0.0, QVariant()},
                        QStringLiteral("Code personnel"));
}

// Writes the whole fixture into an empty test database: two school years in Vacances, the display
// colours in Constantes, three persons, two week templates, A's and B's template weeks, one
// modified week for A, and A's trainings, absences, authorisation, public holidays, permanence,
// leave days and on-call day. The person keys are written first because every later row points to
// them; the returned Fixture carries the keys the tests need afterwards.
Fixture writeFixture(Store &store)
{
    Fixture f;
    // Vacances is emptied first so that the two rows written next are the only school years the
    // layout can find, whatever the database held before.
    store.exec(QStringLiteral("DELETE FROM %1").arg(q(QStringLiteral("Vacances"))));
    const QStringList vacances = {QStringLiteral("debut annee"), QStringLiteral("debut toussaint"), QStringLiteral("fin toussaint"),
                                  QStringLiteral("debut noel"), QStringLiteral("fin noel"), QStringLiteral("fin annee"),
                                  QStringLiteral("annee_en_cours")};
    // The current school year: from 2/9/2024 to 5/7/2025, with Toussaint from 19/10 to 4/11 and
    // Christmas from 21/12 to 6/1.
    store.insertRow(QStringLiteral("Vacances"), vacances,
                    {QDate(2024, 9, 2), QDate(2024, 10, 19), QDate(2024, 11, 4), QDate(2024, 12, 21), QDate(2025, 1, 6),
                     QDate(2025, 7, 5), true});
    // The next school year, marked as not current, with only its first and last days and null
    // holiday dates.
    store.insertRow(QStringLiteral("Vacances"), vacances,
                    {QDate(2025, 9, 1), QVariant(), QVariant(), QVariant(), QVariant(), QDate(2026, 7, 4), false});
    // The UPDATE has no WHERE, so it writes every row of Constantes. The eleven bound values
    // follow %2 to %12 in order: the elapsed label becomes "Passé", couleur_jour_ferie_non_retenu
    // gets kFerieNon, and %12, filled by the second arg() call, makes couleur ferie kFerie.
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ?, %6 = ?, %7 = ?, %8 = ?, %9 = ?, %10 = ?, %11 = ?, %12 = ?")
                   .arg(q(QStringLiteral("Constantes")), q(QStringLiteral("couleur_fond_semaine")),
                        q(QStringLiteral("couleur_fond_semaine_ecoule")), q(QStringLiteral("libelle_fond_semaine_ecoule")),
                        q(QStringLiteral("couleur_fond_semaine_modifie")), q(QStringLiteral("Couleur_vacance")),
                        q(QStringLiteral("couleur_week_end")), q(QStringLiteral("couleur formation")),
                        q(QStringLiteral("couleur autorisation absence")), q(QStringLiteral("Couleur absence")),
                        q(QStringLiteral("couleur_jour_ferie_non_retenu")))
                   .arg(q(QStringLiteral("couleur ferie"))),
               {kWork, kElapsed, QStringLiteral("Passé"), kModified, kHoliday, kWeekend, kTraining, kAuthorisation, kAbsence, kFerieNon,
                kFerie});

    // A's contract runs from 2/9 to 30/11/2024, so A's layout has three months; B's ends on
    // 15/10/2024 and C's covers the whole school year.
    f.person = addPerson(store, QStringLiteral("Arnaud"), QDate(2024, 9, 2), QDate(2024, 11, 30), false, false);
    f.other = addPerson(store, QStringLiteral("Bertin"), QDate(2024, 9, 2), QDate(2024, 10, 15), false, true);
    f.fixed = addPerson(store, QStringLiteral("Chevalier"), QDate(2024, 9, 2), QDate(2025, 8, 31), true, true);

    const QStringList tpl = {QStringLiteral("Nom Semaine"), QStringLiteral("Description"), QStringLiteral("Couleur")};
    f.templateA = store.insert(QStringLiteral("Modele_semaine"), tpl, {QStringLiteral("Semaine A"), QStringLiteral(" "), kTemplateA},
                               QStringLiteral("Code semaine"));
    f.templateB = store.insert(QStringLiteral("Modele_semaine"), tpl, {QStringLiteral("Semaine B"), QStringLiteral(" "), 0xAAAAAA},
                               QStringLiteral("Code semaine"));
    const QStringList detail = {QStringLiteral("Code semaine"), QStringLiteral("Jour semaine"), QStringLiteral("Heure debut"),
                                QStringLiteral("Heure fin"), QStringLiteral("Duree"), QStringLiteral("Temps_travail"),
                                QStringLiteral("Majoration")};
    // Template A has rows for days 1 to 5, each 8:00 to 16:00, 8 hours of work, so one week of it
    // counts 40 hours; countOfFixture relies on that figure.
    for (int day = 1; day <= 5; ++day)
        store.insertRow(QStringLiteral("Detail_modele_semaine"), detail, {f.templateA, day, QTime(8, 0), QTime(16, 0), 8.0, true, 1.0});
    const QStringList annual = persons::RowTable::annualWeeks().columns;
    // A's template weeks leave out 16/9 (the modified week), 30/9 and 7/10 (shown as plain work)
    // and the two Toussaint weeks.
    for (const QDate &monday : {QDate(2024, 9, 2), QDate(2024, 9, 9), QDate(2024, 9, 23), QDate(2024, 10, 14)})
        store.insertRow(QStringLiteral("Horaire annuel"), annual, {f.person, monday, f.templateA});
    // B has template B on its first two weeks; duplicatePlanning expects exactly these two rows to
    // be replaced.
    store.insertRow(QStringLiteral("Horaire annuel"), annual, {f.other, QDate(2024, 9, 2), f.templateB});
    store.insertRow(QStringLiteral("Horaire annuel"), annual, {f.other, QDate(2024, 9, 9), f.templateB});

    f.modifiedWeek = store.insert(QStringLiteral("Semaine_modifie"),
                                  {QStringLiteral("Id_personnel"), QStringLiteral("Date_debut_semaine"), QStringLiteral("Commentaire"),
                                   QStringLiteral("Total_semaine")},
                                  {f.person, QDate(2024, 9, 16), QStringLiteral("Sortie"), 12.5}, QStringLiteral("Id_semaine_modifie"));
    const QStringList modDetail = {QStringLiteral("Id_semaine_modifie"), QStringLiteral("Jour_semaine"), QStringLiteral("Heure_debut"),
                                   QStringLiteral("Heure_fin"), QStringLiteral("Duree"), QStringLiteral("Description"),
                                   QStringLiteral("Temps_travail"), QStringLiteral("Id_sa"), QStringLiteral("Id_sg"), QStringLiteral("Majoration")};
    // The two activities of the modified week; the 12.5 week total above equals their 6 and 6.5
    // hours.
    store.insertRow(QStringLiteral("Detail_semaine_modifie"), modDetail,
                    {f.modifiedWeek, 1, QTime(8, 0), QTime(14, 0), 6.0, QStringLiteral("Ménage"), true, 1, 1, 1.0});
    store.insertRow(QStringLiteral("Detail_semaine_modifie"), modDetail,
                    {f.modifiedWeek, 2, QTime(9, 0), QTime(15, 30), 6.5, QStringLiteral("Cuisine"), true, 1, 1, 1.0});

    const QStringList training = {QStringLiteral("Code personnel"), QStringLiteral("Date début"), QStringLiteral("Date fin"),
                                  QStringLiteral("Type de formation")};
    // A training with real hours on 24/9 is shown, while the one from midnight to midnight on 25/9
    // is expected not to show at all.
    store.insertRow(QStringLiteral("Formation"), training, {f.person, at(2024, 9, 24, 8), at(2024, 9, 24, 17), QStringLiteral("Sécurité")});
    store.insertRow(QStringLiteral("Formation"), training, {f.person, at(2024, 9, 25), at(2024, 9, 25), QStringLiteral("Vide")});
    const QStringList period = {QStringLiteral("Code personnel"), QStringLiteral("Type"), QStringLiteral("Debut"), QStringLiteral("Fin")};
    // Absences from midnight to midnight are shown: the single day of 26/9, and the run from 27/9
    // to 30/9, whose weekend days keep the weekend layer. The 22/10 absence falls inside the
    // Toussaint holidays.
    store.insertRow(QStringLiteral("Absences"), period, {f.person, QStringLiteral("Maladie"), at(2024, 9, 26), at(2024, 9, 26)});
    store.insertRow(QStringLiteral("Absences"), period, {f.person, QStringLiteral("Maladie"), at(2024, 9, 27), at(2024, 9, 30)});
    store.insertRow(QStringLiteral("Absences"), period, {f.person, QStringLiteral("Congé"), at(2024, 10, 22, 8), at(2024, 10, 22, 12)});
    store.insertRow(QStringLiteral("Autorisation_absence"), period, {f.person, QStringLiteral("Don du sang"), at(2024, 10, 1, 9), at(2024, 10, 1, 11)});

    // The layers test expects "OUI" on 1/11 and "Oui" on 6/10, a Sunday, both to give kFerie, and
    // "Non" on 11/11 to give kFerieNon.
    const QStringList holiday = {QStringLiteral("Id_personnel"), QStringLiteral("Date_jour_ferie"), QStringLiteral("Travail"),
                                 QStringLiteral("Duree"), QStringLiteral("Notes")};
    store.insert(QStringLiteral("Jour_ferie_personnel"), holiday, {f.person, QDate(2024, 11, 1), QStringLiteral("OUI"), 7.0, QStringLiteral("Toussaint")},
                 QStringLiteral("Id_jour_ferie"));
    store.insert(QStringLiteral("Jour_ferie_personnel"), holiday, {f.person, QDate(2024, 11, 11), QStringLiteral("Non"), 0.0, QStringLiteral("Armistice")},
                 QStringLiteral("Id_jour_ferie"));
    store.insert(QStringLiteral("Jour_ferie_personnel"), holiday, {f.person, QDate(2024, 10, 6), QStringLiteral("Oui"), 7.0, QStringLiteral("Dimanche")},
                 QStringLiteral("Id_jour_ferie"));

    f.permanenceType = store.scalar(QStringLiteral("SELECT MIN(%1) FROM %2").arg(q(QStringLiteral("Numero type")), q(QStringLiteral("Type_permanence"))))
                           .toLongLong();
    const QStringList perm = {QStringLiteral("Code personnel"), QStringLiteral("Jour"), QStringLiteral("nombre heures"),
                              QStringLiteral("Commentaire"), QStringLiteral("Type permanence"), QStringLiteral("Debut_matin"),
                              QStringLiteral("Fin_matin")};
    f.permanenceDay = store.insert(QStringLiteral("Jours_travailles"), perm,
                                   {f.person, QDate(2024, 10, 23), 6.0, QStringLiteral(" Accueil"), f.permanenceType, QTime(8, 0), QTime(14, 0)},
                                   QStringLiteral("Numero jour"));
    // Two leave days during Toussaint: the RTT one on 24/10 and, on 25/10, one that is not RTT and
    // shows as a plain holiday day.
    store.insertRow(QStringLiteral("Vacance_personnel"), {QStringLiteral("Id_personnel"), QStringLiteral("Jour"), QStringLiteral("Rtt")},
                    {f.person, QDate(2024, 10, 24), true});
    store.insertRow(QStringLiteral("Vacance_personnel"), {QStringLiteral("Id_personnel"), QStringLiteral("Jour"), QStringLiteral("Rtt")},
                    {f.person, QDate(2024, 10, 25), false});
    // The on-call Saturday 7/9; the layers test expects it to keep its weekend look.
    store.insertRow(QStringLiteral("Astreintes"), {QStringLiteral("Id_personnel"), QStringLiteral("Date_astreinte")},
                    {f.person, QDate(2024, 9, 7)});
    return f;
}

// Loads a person's stored planning and lays it out for the given day. An unknown person gives an
// empty layout. With the default day 10/9/2024, the week of 2/9 counts as elapsed unless elapsed
// is false.
PlanningLayout layOut(Store &store, qint64 person, const QDate &today = QDate(2024, 9, 10), bool elapsed = true)
{
    std::optional<PlanningData> data = loadPlanningData(store, person);
    if (!data)
        return {};
    return Horaire_annuel_mise_en_forme_planning(data->year, data->extras, data->settings, {today, elapsed});
}

// The caller passes the WHERE clause already quoted; values bind to its "?" marks in order.
int count(Store &store, const QString &table, const QString &where, const QVariantList &values)
{
    return store.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(q(table), where), values).toInt();
}

int annualRows(Store &store, qint64 person)
{
    return count(store, QStringLiteral("Horaire annuel"), q(QStringLiteral("Code personnel")) + QStringLiteral(" = ?"), {person});
}

// Every row of the person's planning tables, to compare a state before and after undo.
QStringList snapshot(Store &store)
{
    QStringList lines;
    for (const persons::RowTable *t : {&persons::RowTable::annualWeeks(), &persons::RowTable::modifiedWeeks(), &persons::RowTable::modifiedDetails(), &persons::RowTable::leaveDays(),
                              &persons::RowTable::publicHolidays(), &persons::RowTable::permanenceDays()}) {
        // The SELECT has no WHERE, so rows of all persons are taken.
        QSqlQuery query = store.select(QStringLiteral("SELECT %1 FROM %2").arg(quotedList(t->columns), q(t->table)));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < t->columns.size(); ++i)
                values << query.value(i).toString();
            // Each row becomes the table name and its values joined by "|", so a changed value
            // anywhere in the row changes the line.
            lines << t->table + QLatin1Char('|') + values.join(QLatin1Char('|'));
        }
    }
    // None of the SELECTs orders its rows, so sorting makes two snapshots compare equal whatever
    // order the engine returns.
    lines.sort();
    return lines;
}

} // namespace

// Covers the planning's layout, its menus and double click, the editing commands with their undo,
// and the hour-count texts. The layout, menu and count-label slots use the shared SQLite database
// of initTestCase. Each editing slot gets an engine column from test::addEngineRows and writes its
// own fixture into a fresh database, so its writes never reach the shared one.
class TestAnnualPlanning : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void layoutPeriod_data();
    void layoutPeriod();
    void layers_data();
    void layers();
    void layerSwitchesAndElapsed();
    void mergedRuns();
    void statusAndTooltip();
    void menuByCell_data();
    void menuByCell();
    void doubleClick();

    void weekTemplate_data() { test::addEngineRows(); }
    void weekTemplate();
    void modifiedWeekClipboard_data() { test::addEngineRows(); }
    void modifiedWeekClipboard();
    void importModifiedWeek_data() { test::addEngineRows(); }
    void importModifiedWeek();
    void duplicatePlanning_data() { test::addEngineRows(); }
    void duplicatePlanning();
    void rttDays_data() { test::addEngineRows(); }
    void rttDays();
    void publicHolidays_data() { test::addEngineRows(); }
    void publicHolidays();
    void permanenceClipboard_data() { test::addEngineRows(); }
    void permanenceClipboard();
    void choosers_data() { test::addEngineRows(); }
    void choosers();

    void countLabels();
    void countOfFixture();
    void durationFrame();
    void hoursText_data();
    void hoursText();

private:
    // One database for the tests that only lay the fixture out.
    std::unique_ptr<TestDatabase> m_db;
    Fixture m_f;
};

void TestAnnualPlanning::initTestCase()
{
    // The shared database is filled once; layoutPeriod adds persons to it, but never changes the
    // fixture's rows.
    m_db = std::make_unique<TestDatabase>(Engine::SQLite);
    m_f = writeFixture(m_db->store());
}

// ---------------------------------------------------------------- layout

void TestAnnualPlanning::layoutPeriod_data()
{
    // months is the count of calendar months from debut's month to fin's month, and firstKey is
    // the key of the first row, written as year-month without zero padding (15/1 to 14/3/2025
    // gives three rows starting at "2025-1").
    QTest::addColumn<QDate>("debut");
    QTest::addColumn<QDate>("fin");
    QTest::addColumn<int>("months");
    QTest::addColumn<QString>("firstKey");
    QTest::newRow("school year") << QDate(2024, 9, 1) << QDate(2025, 8, 31) << 12 << QStringLiteral("2024-9");
    QTest::newRow("mid-month") << QDate(2025, 1, 15) << QDate(2025, 3, 14) << 3 << QStringLiteral("2025-1");
    QTest::newRow("one month") << QDate(2025, 2, 3) << QDate(2025, 2, 20) << 1 << QStringLiteral("2025-2");
}

void TestAnnualPlanning::layoutPeriod()
{
    QFETCH(QDate, debut);
    QFETCH(QDate, fin);
    QFETCH(int, months);
    QFETCH(QString, firstKey);
    // A Saturday worker with no template rows; today is 1/1/2020, before every date here, so no
    // week counts as elapsed.
    const qint64 p = addPerson(m_db->store(), QStringLiteral("P"), debut, fin, false, true);
    const PlanningLayout layout = layOut(m_db->store(), p, QDate(2020, 1, 1));
    QCOMPARE(layout.months(), months);
    QCOMPARE(layout.monthKey(0), firstKey);
    // Days before the start and after the end are grey and empty.
    const PlanningCell &before = layout.cell(0, 1);
    // Day 1 of the first row is before the contract only when the contract starts after the 1st;
    // the "school year" row starts on the 1st and skips this check.
    if (debut.day() > 1) {
        QCOMPARE(before.layer, Layer::OutsideContract);
        QCOMPARE(before.colour, kApplicationWorkspace);
        QVERIFY(before.text.isEmpty());
    }
    const PlanningCell &start = *layout.cellOn(debut);
    QVERIFY(start.layer != Layer::OutsideContract);
    // The day after the end may fall outside the layout, as 1/9/2025 does for the school-year row,
    // so a null cell or a non-day cell is accepted.
    const PlanningCell *after = layout.cellOn(fin.addDays(1));
    if (after && after->isDay())
        QCOMPARE(after->layer, Layer::OutsideContract);
    // Impossible days are not days.
    for (int r = 0; r < layout.months(); ++r) {
        const QDate m = layout.monthOf(r);
        for (int d = m.daysInMonth() + 1; d <= 31; ++d)
            QVERIFY(!layout.cell(r, d).isDay());
    }
}

void TestAnnualPlanning::layers_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("layer");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<QString>("text");
    // The layer and colour are stored as int and quint32 so that the data columns use plain types
    // QTest already knows.
    auto row = [](const char *name, QDate d, Layer l, ColourValue c, const QString &t) {
        QTest::newRow(name) << d << int(l) << quint32(c) << t;
    };
    // 1/9/2024 is the Sunday before A's contract starts on 2/9.
    row("before the contract, a Sunday", QDate(2024, 9, 1), Layer::OutsideContract, kApplicationWorkspace, QString());
    // With today at 10/9, the template week of 2/9 is elapsed and shows the elapsed colour and
    // label instead of its template.
    row("elapsed template week", QDate(2024, 9, 3), Layer::Elapsed, kElapsed, QStringLiteral("Passé"));
    row("template week, today", QDate(2024, 9, 10), Layer::Template, kTemplateA, QStringLiteral("Semaine A"));
    row("Saturday of a non-Saturday worker", QDate(2024, 9, 14), Layer::Weekend, kWeekend, QString());
    row("on-call Saturday keeps its weekend look", QDate(2024, 9, 7), Layer::Weekend, kWeekend, QString());
    // 17/9 lies in the modified week of 16/9, which wins over the plain work layer.
    row("modified week", QDate(2024, 9, 17), Layer::ModifiedWeek, kModified, QStringLiteral("Semaine modifiée"));
    row("week without template", QDate(2024, 10, 8), Layer::Work, kWork, QStringLiteral("Travail"));
    row("training over a template day", QDate(2024, 9, 24), Layer::Training, kTraining, QStringLiteral("Formation : Sécurité"));
    row("training from 00:00 to 00:00 not shown", QDate(2024, 9, 25), Layer::Template, kTemplateA, QStringLiteral("Semaine A"));
    row("absence from 00:00 to 00:00 shown", QDate(2024, 9, 26), Layer::Absence, kAbsence, QStringLiteral("Abs : Maladie"));
    row("absence never on a weekend", QDate(2024, 9, 28), Layer::Weekend, kWeekend, QString());
    row("absence to its last midnight", QDate(2024, 9, 30), Layer::Absence, kAbsence, QStringLiteral("Abs : Maladie"));
    row("authorisation", QDate(2024, 10, 1), Layer::Authorisation, kAuthorisation, QStringLiteral("Aut. Abs. : Don du sang"));
    // The Toussaint holidays start on 19/10 in Vacances, so Friday 18/10 is still a school day
    // with its template.
    row("holiday boundary is school time", QDate(2024, 10, 18), Layer::Template, kTemplateA, QStringLiteral("Semaine A"));
    row("template never on a school holiday", QDate(2024, 10, 21), Layer::SchoolHoliday, kHoliday, QString());
    row("absence during the holidays", QDate(2024, 10, 22), Layer::Absence, kAbsence, QStringLiteral("Abs : Congé"));
    // Permanence and RTT days keep the school-holiday colour and differ only by their layer and
    // text.
    row("permanence keeps the holiday colour", QDate(2024, 10, 23), Layer::Permanence, kHoliday, QStringLiteral("S     24"));
    row("RTT keeps the holiday colour", QDate(2024, 10, 24), Layer::Rtt, kHoliday, QStringLiteral("Rtt     25"));
    row("a leave day that is not RTT", QDate(2024, 10, 25), Layer::SchoolHoliday, kHoliday, QString());
    row("counted holiday", QDate(2024, 11, 1), Layer::PublicHoliday, kFerie, QStringLiteral("Fer"));
    row("holiday not counted", QDate(2024, 11, 11), Layer::PublicHoliday, kFerieNon, QStringLiteral("Fer"));
    // The Sunday holiday of 6/10 wins over the weekend layer.
    row("holiday on a Sunday", QDate(2024, 10, 6), Layer::PublicHoliday, kFerie, QStringLiteral("Fer"));
}

void TestAnnualPlanning::layers()
{
    QFETCH(QDate, date);
    QFETCH(int, layer);
    QFETCH(quint32, colour);
    QFETCH(QString, text);
    // Uses the shared fixture and the default day 10/9/2024.
    const PlanningLayout layout = layOut(m_db->store(), m_f.person);
    QCOMPARE(layout.months(), 3);
    const PlanningCell *c = layout.cellOn(date);
    QVERIFY(c && c->isDay());
    QCOMPARE(int(c->layer), layer);
    QCOMPARE(c->colour, colour);
    QCOMPARE(c->text, text);
}

// Needs its own database because it changes Constantes and A's Personnel row.
void TestAnnualPlanning::layerSwitchesAndElapsed()
{
    TestDatabase db(Engine::SQLite);
    Store &store = db.store();
    const Fixture f = writeFixture(store);
    // Elapsed weeks not shown: past template weeks show their template.
    PlanningLayout layout = layOut(store, f.person, QDate(2024, 9, 10), false);
    QCOMPARE(layout.cellOn(QDate(2024, 9, 3))->text, QStringLiteral("Semaine A"));
    QCOMPARE(layout.cellOn(QDate(2024, 9, 3))->templateCode, f.templateA);

    // The display switches of the settings turn their layers off.
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ?")
                   .arg(q(QStringLiteral("Constantes")), q(QStringLiteral("afficher formation")), q(QStringLiteral("afficher absence")),
                        q(QStringLiteral("afficher autorisation absence")), q(QStringLiteral("affiche ferie"))),
               {false, false, false, false});
    layout = layOut(store, f.person);
    QCOMPARE(layout.cellOn(QDate(2024, 9, 24))->text, QStringLiteral("Semaine A"));
    QCOMPARE(layout.cellOn(QDate(2024, 9, 26))->text, QStringLiteral("Semaine A"));
    // With the authorisation hidden, 1/10 falls back to plain work, because the week of 30/9 has
    // no template.
    QCOMPARE(layout.cellOn(QDate(2024, 10, 1))->text, QStringLiteral("Travail"));
    // The holiday of 1/11 lies inside the Toussaint holidays, so with holidays hidden it shows the
    // school-holiday layer; the Sunday 6/10 shows the weekend layer.
    QCOMPARE(layout.cellOn(QDate(2024, 11, 1))->layer, Layer::SchoolHoliday);
    QCOMPARE(layout.cellOn(QDate(2024, 10, 6))->layer, Layer::Weekend);

    // A fixed-hours person has no template layer; a Saturday worker keeps
    // the Saturday in the week.
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?")
                   .arg(q(QStringLiteral("Personnel")), q(QStringLiteral("Horaire fixe")), q(QStringLiteral("Travaille_samedi")),
                        q(QStringLiteral("Code personnel"))),
               {true, true, f.person});
    // Today is 1/9, so nothing is elapsed. With fixed hours, 10/9 shows plain work although
    // template A is stored for that week, and Saturday 14/9 is a work day.
    layout = layOut(store, f.person, QDate(2024, 9, 1));
    QCOMPARE(layout.cellOn(QDate(2024, 9, 10))->text, QStringLiteral("Travail"));
    QCOMPARE(layout.cellOn(QDate(2024, 9, 14))->layer, Layer::Work);
    QCOMPARE(layout.cellOn(QDate(2024, 9, 21))->layer, Layer::ModifiedWeek); // Saturday of the modified week

    // The Corvelle authority writes its leave label and the date into holiday cells.
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(q(QStringLiteral("Constantes")), q(QStringLiteral("Collectivite_locale"))),
               {QStringLiteral("Conseil régional Corvelle")});
    layout = layOut(store, f.person);
    // With this authority set, a school-holiday day shows "CA", four spaces, and its date as
    // dd/MM/yyyy.
    QCOMPARE(layout.cellOn(QDate(2024, 10, 21))->text, QStringLiteral("CA    21/10/2024"));
}

void TestAnnualPlanning::mergedRuns()
{
    // Today is 1/9, so no week is elapsed and all template runs keep their text.
    const PlanningLayout layout = layOut(m_db->store(), m_f.person, QDate(2024, 9, 1));
    // September: the template weeks of the 9th (Monday to Friday) and the
    // 23rd (Monday; Tuesday is training), the modified week of the 16th.
    const auto runs = layout.merges(0);
    QVERIFY(std::find(runs.begin(), runs.end(), std::make_pair(9, 5)) != runs.end());
    QVERIFY(std::find(runs.begin(), runs.end(), std::make_pair(16, 5)) != runs.end());
    // A day inside a run that starts earlier spans 0 cells; 23/9 spans 1 because the training on
    // 24/9 breaks the week.
    QCOMPARE(layout.span(0, 10), 0);
    QCOMPARE(layout.span(0, 23), 1);
    // Holiday cells with their numbers do not merge; empty ones neither.
    QCOMPARE(layout.span(1, 21), 1);
    QCOMPARE(layout.span(1, 22), 1);
}

void TestAnnualPlanning::statusAndTooltip()
{
    const PlanningLayout layout = layOut(m_db->store(), m_f.person);
    // The status line gives the French long date, the week number (37 for 10/9/2024) and the
    // cell's text; an empty cell gives "Prêt".
    QCOMPARE(statusText(*layout.cellOn(QDate(2024, 9, 10))), QStringLiteral("mardi 10 septembre 2024 - Semaine : 37 - Semaine A"));
    QCOMPARE(statusText(PlanningCell{}), QStringLiteral("Prêt"));
    QVERIFY(tooltipText(*layout.cellOn(QDate(2024, 11, 1))).contains(QStringLiteral("Jour férié : Toussaint")));
    // The on-call day is stored for Saturday 7/9, yet the tooltip of Sunday 8/9 is expected to
    // mention it.
    QVERIFY(tooltipText(*layout.cellOn(QDate(2024, 9, 8))).contains(QStringLiteral("astreinte")));
    QVERIFY(tooltipText(*layout.cellOn(QDate(2024, 9, 24))).contains(QStringLiteral("Modèle de semaine : Semaine A")));
}

void TestAnnualPlanning::menuByCell_data()
{
    using C = PlanningCommand;
    QTest::addColumn<bool>("write");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("enabled");
    QTest::addColumn<QList<int>>("hidden");
    auto ids = [](std::initializer_list<C> list) {
        QList<int> l;
        for (C c : list)
            l << int(c);
        return l;
    };
    // Without write access, only the view commands stay; every editing command is hidden.
    QTest::newRow("reader: view commands only")
        << false << false << quint32(kWork) << QStringLiteral("Travail")
        << ids({C::Rafraichir, C::ImprimerPlanning, C::SemainesEcoulees})
        << ids({C::Annuler, C::Couper, C::AffecterModele, C::CopierPlanningDepuis, C::AjouterFerie, C::CreerFeries, C::AjouterRtt,
                C::CopierRtt, C::ModifierSemaine});
    QTest::newRow("school day")
        << true << false << quint32(kTemplateA) << QStringLiteral("Semaine A")
        << ids({C::AffecterModele, C::CopierPlanningDepuis, C::CollerSemaineModifiee, C::AjouterFerie, C::CreerFeries, C::CopierRtt})
        << ids({C::Couper, C::Coller, C::AjouterPermanence, C::AjouterRtt, C::SupprimerRtt, C::CouperSemaineModifiee});
    QTest::newRow("fixed hours: only the modified week")
        << true << true << quint32(kWork) << QStringLiteral("Travail")
        << ids({C::ModifierSemaine, C::CollerSemaineModifiee})
        << ids({C::AffecterModele, C::CreerRotation, C::CopierPlanningDepuis});
    QTest::newRow("modified week")
        << true << false << quint32(kModified) << QStringLiteral("Semaine modifiée")
        << ids({C::CouperSemaineModifiee, C::CopierSemaineModifiee}) << ids({C::Coller});
    QTest::newRow("plain holiday day")
        << true << false << quint32(kHoliday) << QString()
        << ids({C::AjouterPermanence, C::Coller, C::AjouterRtt, C::AjouterFerie})
        << ids({C::AffecterModele, C::ModifierSemaine, C::CollerSemaineModifiee});
    QTest::newRow("RTT day")
        << true << false << quint32(kHoliday) << QStringLiteral("Rtt     25")
        << ids({C::SupprimerRtt}) << ids({C::AffecterModele});
    QTest::newRow("permanence day")
        << true << false << quint32(kHoliday) << QStringLiteral("S     24")
        << ids({C::SupprimerPermanence, C::ModifierPermanence, C::Couper, C::Copier, C::Coller}) << ids({});
    QTest::newRow("public holiday")
        << true << false << quint32(kFerie) << QStringLiteral("Fer")
        << ids({C::SupprimerFerie, C::ModifierFerie}) << ids({C::Coller});
    QTest::newRow("weekend shows the permanence commands")
        << true << false << quint32(kWeekend) << QString()
        << ids({C::AjouterPermanence, C::Coller, C::AffecterModele}) << ids({C::AjouterRtt});
}

void TestAnnualPlanning::menuByCell()
{
    using C = PlanningCommand;
    QFETCH(bool, write);
    QFETCH(bool, fixed);
    QFETCH(quint32, colour);
    QFETCH(QString, text);
    QFETCH(QList<int>, enabled);
    QFETCH(QList<int>, hidden);
    // Only the colours are set, since the menu tells the kind of cell from its colour and text
    // compared with these settings.
    PlanningSettings s;
    s.couleur_fond_semaine = kWork;
    s.couleur_fond_semaine_modifie = kModified;
    s.Couleur_vacance = kHoliday;
    s.couleur_week_end = kWeekend;
    s.couleur_ferie = kFerie;
    s.couleur_jour_ferie_non_retenu = kFerieNon;
    PlanningCell cell;
    // Every row uses the same date, so only the colour and text change the menu.
    cell.date = QDate(2024, 10, 23);
    cell.colour = colour;
    cell.text = text;
    // The menu opens on every day cell, and it sets the current date only with write access.
    const MenuState m = planningMenuState(cell, write, fixed, s);
    QVERIFY(m.opens);
    QCOMPARE(m.setsDate, write);
    for (int c : enabled)
        QVERIFY2(m.isEnabled(C(c)), qPrintable(commandCaption(C(c))));
    for (int c : hidden)
        QVERIFY2(!m.isVisible(C(c)), qPrintable(commandCaption(C(c))));
    // The RTT and plain-holiday exclusions.
    if (text.startsWith(QLatin1String("Rtt"))) {
        QVERIFY(!m.isEnabled(C::AjouterRtt));
        QVERIFY(!m.isEnabled(C::Coller));
    }
    if (text == QLatin1String("Fer"))
        QVERIFY(!m.isEnabled(C::AjouterFerie));
    // No menu on a cell that is not a day.
    QVERIFY(!planningMenuState(PlanningCell{}, write, fixed, s).opens);
}

void TestAnnualPlanning::doubleClick()
{
    // The double click picks its action from the cell's colour and text, and from the write and
    // fixed-hours flags.
    PlanningSettings s;
    s.Couleur_vacance = kHoliday;
    s.couleur_ferie = kFerie;
    PlanningCell cell;
    cell.date = QDate(2024, 11, 1);
    cell.colour = kFerie;
    cell.text = QStringLiteral("Fer");
    QCOMPARE(planningDoubleClick(cell, true, false, s), DoubleClickAction::PublicHoliday);
    // Without write access, double clicking a holiday does nothing.
    QCOMPARE(planningDoubleClick(cell, false, false, s), DoubleClickAction::Nothing);
    cell.colour = kHoliday;
    QCOMPARE(planningDoubleClick(cell, true, false, s), DoubleClickAction::PermanenceDay);
    cell.colour = kWork;
    cell.text = QStringLiteral("Semaine A");
    QCOMPARE(planningDoubleClick(cell, true, false, s), DoubleClickAction::WeekOrTemplate);
    // With fixed hours, a work cell opens the person's week instead of the week or template
    // choice.
    QCOMPARE(planningDoubleClick(cell, true, true, s), DoubleClickAction::WeekOfPerson);
    QCOMPARE(planningDoubleClick(PlanningCell{}, true, false, s), DoubleClickAction::Nothing);
}

// ---------------------------------------------------------------- editing

void TestAnnualPlanning::weekTemplate()
{
    // Each editing test builds its fixture in a fresh database of the fetched engine and takes a
    // snapshot to compare with after undo.
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &store = db.store();
    const Fixture f = writeFixture(store);
    const QStringList before = snapshot(store);

    // planningMonday maps a Sunday to the next Monday and every other day to its own week's
    // Monday: 6/10 and 12/10 both give 7/10.
    QCOMPARE(persons::planningMonday(QDate(2024, 10, 6)), QDate(2024, 10, 7)); // a Sunday: the next week
    QCOMPARE(persons::planningMonday(QDate(2024, 10, 12)), QDate(2024, 10, 7));

    // A Sunday cell gives the template to the week that starts the next day.
    persons::PlanningChange add = persons::assignWeekTemplate(store, f.person, QDate(2024, 10, 6), f.templateB);
    QCOMPARE(add.addedCount(persons::RowTable::annualWeeks()), 1);
    QCOMPARE(persons::weekTemplate(store, f.person, QDate(2024, 10, 9)), std::optional<qint64>(f.templateB));
    QCOMPARE(annualRows(store, f.person), 5);
    // Replacing keeps one row per week.
    persons::PlanningChange replace = persons::assignWeekTemplate(store, f.person, QDate(2024, 9, 12), f.templateB);
    QCOMPARE(annualRows(store, f.person), 5);
    QCOMPARE(replace.removedCount(persons::RowTable::annualWeeks()), 1);
    QCOMPARE(layOut(store, f.person).cellOn(QDate(2024, 9, 12))->text, QStringLiteral("Semaine B"));
    // Without a template, 12/9 falls back to plain work.
    persons::PlanningChange remove = persons::removeWeekTemplate(store, f.person, QDate(2024, 9, 12));
    QCOMPARE(annualRows(store, f.person), 4);
    QCOMPARE(layOut(store, f.person).cellOn(QDate(2024, 9, 12))->text, QStringLiteral("Travail"));

    // Undo in reverse order gives back the rows; redo replays.
    persons::applyPlanningChange(store, remove, false);
    persons::applyPlanningChange(store, replace, false);
    persons::applyPlanningChange(store, add, false);
    QCOMPARE(snapshot(store), before);
    persons::applyPlanningChange(store, add, true);
    persons::applyPlanningChange(store, replace, true);
    QCOMPARE(persons::weekTemplate(store, f.person, QDate(2024, 9, 12)), std::optional<qint64>(f.templateB));
    QCOMPARE(annualRows(store, f.person), 5);
}

void TestAnnualPlanning::modifiedWeekClipboard()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &store = db.store();
    const Fixture f = writeFixture(store);
    const QStringList before = snapshot(store);
    // The WHERE clause that counts a person's modified weeks, used with count().
    const QString weeks = q(QStringLiteral("Id_personnel")) + QStringLiteral(" = ?");

    // Friday 20/9 finds the week of Monday 16/9; 23/9 is in a week without one.
    QCOMPARE(persons::findModifiedWeek(store, f.person, QDate(2024, 9, 20)), std::optional<qint64>(f.modifiedWeek));
    QVERIFY(!persons::findModifiedWeek(store, f.person, QDate(2024, 9, 23)));

    // Copy onto another week of the person: a second week with the same activities.
    persons::PlanningChange copy = persons::pasteModifiedWeek(store, f.modifiedWeek, false, f.person, QDate(2024, 9, 29));
    const std::optional<qint64> copied = persons::findModifiedWeek(store, f.person, QDate(2024, 9, 30));
    QVERIFY(copied && *copied != f.modifiedWeek);
    QCOMPARE(count(store, QStringLiteral("Detail_semaine_modifie"), q(QStringLiteral("Id_semaine_modifie")) + QStringLiteral(" = ?"), {*copied}), 2);
    QCOMPARE(store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q(QStringLiteral("Commentaire")), q(QStringLiteral("Semaine_modifie")), q(QStringLiteral("Id_semaine_modifie"))), {*copied}).toString(),
             QStringLiteral("Sortie"));
    QCOMPARE(count(store, QStringLiteral("Semaine_modifie"), weeks, {f.person}), 2);
    // Pasting again onto that week replaces it: one week per person and Monday.
    persons::PlanningChange again = persons::pasteModifiedWeek(store, f.modifiedWeek, false, f.person, QDate(2024, 10, 1));
    QCOMPARE(count(store, QStringLiteral("Semaine_modifie"), weeks, {f.person}), 2);
    QCOMPARE(again.removedCount(persons::RowTable::modifiedWeeks()), 1);

    // Cut and paste onto another person moves it: the source Monday shows its template again.
    persons::PlanningChange move = persons::pasteModifiedWeek(store, f.modifiedWeek, true, f.other, QDate(2024, 9, 9));
    QVERIFY(!persons::findModifiedWeek(store, f.person, QDate(2024, 9, 16)));
    QVERIFY(persons::findModifiedWeek(store, f.other, QDate(2024, 9, 9)));
    QCOMPARE(layOut(store, f.person, QDate(2024, 9, 1)).cellOn(QDate(2024, 9, 17))->text, QStringLiteral("Travail"));
    // The cut week no longer exists: a second paste is refused, nothing written.
    const QStringList afterMove = snapshot(store);
    // The source no longer exists, so the paste throws Refusal; the snapshot shows nothing was
    // written before the refusal.
    QVERIFY_THROWS_EXCEPTION(Refusal, persons::pasteModifiedWeek(store, f.modifiedWeek, true, f.person, QDate(2024, 11, 18)));
    QCOMPARE(snapshot(store), afterMove);

    // A cut pasted onto its own week keeps a week with its activities.
    const qint64 moved = *persons::findModifiedWeek(store, f.other, QDate(2024, 9, 9));
    // 11/9 is in the week of 9/9, the moved week's own week, so cutting and pasting it onto itself
    // must keep one week with both activities.
    persons::PlanningChange self = persons::pasteModifiedWeek(store, moved, true, f.other, QDate(2024, 9, 11));
    const std::optional<qint64> kept = persons::findModifiedWeek(store, f.other, QDate(2024, 9, 9));
    QVERIFY(kept);
    QCOMPARE(count(store, QStringLiteral("Detail_semaine_modifie"), q(QStringLiteral("Id_semaine_modifie")) + QStringLiteral(" = ?"), {*kept}), 2);

    // Undo everything: the same rows with the same keys.
    for (const persons::PlanningChange *c : {&self, &move, &again, &copy})
        persons::applyPlanningChange(store, *c, false);
    QCOMPARE(snapshot(store), before);
}

void TestAnnualPlanning::importModifiedWeek()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &store = db.store();
    const Fixture f = writeFixture(store);
    // B has no modified week on 16/9, so importing from B is refused.
    QVERIFY_THROWS_EXCEPTION(Refusal, persons::importModifiedWeek(store, f.other, f.person, QDate(2024, 9, 16)));
    // The source week is found from any day of it: Wednesday 18/9 finds the week of 16/9, which B
    // receives with both detail rows.
    persons::PlanningChange c = persons::importModifiedWeek(store, f.person, f.other, QDate(2024, 9, 18));
    QVERIFY(persons::findModifiedWeek(store, f.other, QDate(2024, 9, 16)));
    QVERIFY(persons::findModifiedWeek(store, f.person, QDate(2024, 9, 16))); // a copy: the source stays
    QCOMPARE(c.addedCount(persons::RowTable::modifiedDetails()), 2);
}

void TestAnnualPlanning::duplicatePlanning()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &store = db.store();
    const Fixture f = writeFixture(store);
    const QStringList before = snapshot(store);
    // Copying a person onto itself is refused, and so is copying from C, who has no template week;
    // neither call writes anything.
    QVERIFY_THROWS_EXCEPTION(Refusal, persons::duplicatePlanning(store, f.person, f.person));
    QVERIFY_THROWS_EXCEPTION(Refusal, persons::duplicatePlanning(store, f.fixed, f.person)); // no planning
    QCOMPARE(snapshot(store), before);

    // Every week of the source replaces the target's, whatever the target's contract.
    const persons::PlanningChange c = persons::duplicatePlanning(store, f.person, f.other);
    QCOMPARE(annualRows(store, f.other), 4);
    QCOMPARE(persons::weekTemplate(store, f.other, QDate(2024, 10, 14)), std::optional<qint64>(f.templateA));
    QCOMPARE(c.removedCount(persons::RowTable::annualWeeks()), 2);
    QCOMPARE(layOut(store, f.other, QDate(2024, 9, 1)).cellOn(QDate(2024, 9, 10))->text, QStringLiteral("Semaine A"));
    // Modified weeks are not copied.
    QVERIFY(!persons::findModifiedWeek(store, f.other, QDate(2024, 9, 16)));
    // A single undo removes the four rows and gives back B's two.
    persons::applyPlanningChange(store, c, false);
    QCOMPARE(snapshot(store), before);
}

void TestAnnualPlanning::rttDays()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &store = db.store();
    const Fixture f = writeFixture(store);
    const QStringList before = snapshot(store);

    // A's RTT days become 24/10 and 28/10; the non-RTT leave day of 25/10 is not counted.
    persons::PlanningChange add = persons::addRttDay(store, f.person, QDate(2024, 10, 28));
    QCOMPARE(persons::rttDayCount(store, f.person), 2);
    QCOMPARE(layOut(store, f.person).cellOn(QDate(2024, 10, 28))->text, QStringLiteral("Rtt     29"));
    // A day that already has a leave row is refused.
    QVERIFY_THROWS_EXCEPTION(Refusal, persons::addRttDay(store, f.person, QDate(2024, 10, 25)));
    persons::PlanningChange remove = persons::removeRttDay(store, f.person, QDate(2024, 10, 24));
    QCOMPARE(persons::rttDayCount(store, f.person), 1);
    QCOMPARE(layOut(store, f.person).cellOn(QDate(2024, 10, 24))->text, QString());

    // Copy from the person to B, whose contract ends on 15/10: only the days
    // within it are copied; B's own RTT days go.
    store.insertRow(QStringLiteral("Vacance_personnel"), {QStringLiteral("Id_personnel"), QStringLiteral("Jour"), QStringLiteral("Rtt")},
                    {f.other, QDate(2024, 10, 2), true});
    store.insertRow(QStringLiteral("Vacance_personnel"), {QStringLiteral("Id_personnel"), QStringLiteral("Jour"), QStringLiteral("Rtt")},
                    {f.person, QDate(2024, 10, 9), true});
    // A's RTT days are now 9/10 and 28/10; only 9/10 is within B's contract, and B's own 2/10 is
    // removed.
    const persons::PlanningChange copy = persons::copyRttDays(store, f.person, f.other);
    QCOMPARE(persons::rttDayCount(store, f.other), 1);
    QVERIFY(count(store, QStringLiteral("Vacance_personnel"),
                  QStringLiteral("%1 = ? AND %2 = ?").arg(q(QStringLiteral("Id_personnel")), q(QStringLiteral("Jour"))), {f.other, QDate(2024, 10, 9)}) == 1);
    QCOMPARE(copy.removedCount(persons::RowTable::leaveDays()), 1);
    // Copying onto the same person is refused, and so is copying from C, who has no RTT day.
    QVERIFY_THROWS_EXCEPTION(Refusal, persons::copyRttDays(store, f.other, f.other));
    QVERIFY_THROWS_EXCEPTION(Refusal, persons::copyRttDays(store, f.fixed, f.other));

    // After undoing the copy, the two rows written directly have to be deleted by hand, since no
    // change recorded them; the IN list names 9/10 twice because only that date needs removing.
    // Only then can the recorded changes be undone, newest first.
    persons::applyPlanningChange(store, copy, false);
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 IN (?, ?)").arg(q(QStringLiteral("Vacance_personnel")), q(QStringLiteral("Id_personnel")), q(QStringLiteral("Jour"))),
               {f.person, QDate(2024, 10, 9), QDate(2024, 10, 9)});
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(QStringLiteral("Vacance_personnel")), q(QStringLiteral("Id_personnel"))), {f.other});
    persons::applyPlanningChange(store, remove, false);
    persons::applyPlanningChange(store, add, false);
    QCOMPARE(snapshot(store), before);
}

void TestAnnualPlanning::publicHolidays()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &store = db.store();
    const Fixture f = writeFixture(store);
    // The school's holiday list is replaced by three holidays, all "Oui"; Christmas lies after A's
    // contract ends on 30/11.
    store.exec(QStringLiteral("DELETE FROM %1").arg(q(QStringLiteral("Jour_ferie"))));
    for (const auto &[d, travail] : {std::pair{QDate(2024, 11, 1), "Oui"}, {QDate(2024, 11, 11), "Oui"}, {QDate(2024, 12, 25), "Oui"}})
        store.insertRow(QStringLiteral("Jour_ferie"), {QStringLiteral("Date"), QStringLiteral("TRAVAIL"), QStringLiteral("Description")},
                        {d, QString::fromLatin1(travail), QStringLiteral("Férié")});
    const QStringList before = snapshot(store);
    const QString mine = q(QStringLiteral("Id_personnel")) + QStringLiteral(" = ?");

    // Without deleting: the missing holiday within the contract only (not Christmas).
    persons::PlanningChange keep = persons::createPublicHolidays(store, f.person, false);
    QCOMPARE(keep.addedCount(persons::RowTable::publicHolidays()), 0); // 1 and 11 November exist
    // Deleting first: every holiday made again from the school's list.
    persons::PlanningChange fresh = persons::createPublicHolidays(store, f.person, true);
    QCOMPARE(count(store, QStringLiteral("Jour_ferie_personnel"), mine, {f.person}), 2);
    QCOMPARE(layOut(store, f.person).cellOn(QDate(2024, 11, 11))->colour, kFerie);
    QCOMPARE(layOut(store, f.person).cellOn(QDate(2024, 10, 6))->layer, Layer::Weekend);

    // The dialog's record: a new holiday, then a change of it, then a date taken.
    persons::HolidayRecord r;
    r.date = QDate(2024, 10, 10);
    r.duree = 3.5f;
    r.decompte = false;
    r.notes = QStringLiteral("Pont");
    // A new date gives a new holiday row, which reads back with the same duration, count flag and
    // notes.
    persons::PlanningChange added = persons::savePublicHoliday(store, f.person, r);
    std::optional<persons::HolidayRecord> read = persons::readPublicHoliday(store, f.person, QDate(2024, 10, 10));
    QVERIFY(read);
    QCOMPARE(read->duree, 3.5f);
    QVERIFY(!read->decompte);
    QCOMPARE(read->notes, QStringLiteral("Pont"));
    // Saving the record read back with another date moves that holiday: 10/10 is gone and 11/10
    // holds it, now counted.
    r = *read;
    r.decompte = true;
    r.date = QDate(2024, 10, 11);
    persons::PlanningChange changed = persons::savePublicHoliday(store, f.person, r);
    QVERIFY(!persons::readPublicHoliday(store, f.person, QDate(2024, 10, 10)));
    QVERIFY(persons::readPublicHoliday(store, f.person, QDate(2024, 10, 11))->decompte);
    QCOMPARE(layOut(store, f.person).cellOn(QDate(2024, 10, 11))->text, QStringLiteral("Fer"));
    // 1/11 already has a holiday, so saving the record there is refused.
    r.date = QDate(2024, 11, 1);
    QVERIFY_THROWS_EXCEPTION(Refusal, persons::savePublicHoliday(store, f.person, r));
    persons::PlanningChange removed = persons::removePublicHoliday(store, f.person, QDate(2024, 10, 11));
    QVERIFY(!persons::readPublicHoliday(store, f.person, QDate(2024, 10, 11)));

    // The five changes are undone newest first, which gives back the snapshot taken after the
    // school list was replaced.
    for (const persons::PlanningChange *c : {&removed, &changed, &added, &fresh, &keep})
        persons::applyPlanningChange(store, *c, false);
    QCOMPARE(snapshot(store), before);
}

void TestAnnualPlanning::permanenceClipboard()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &store = db.store();
    const Fixture f = writeFixture(store);
    const QStringList before = snapshot(store);
    const QString mine = q(QStringLiteral("Code personnel")) + QStringLiteral(" = ?");
    QCOMPARE(persons::findPermanenceDay(store, f.person, QDate(2024, 10, 23)), std::optional<qint64>(f.permanenceDay));

    // The copy to 28/10 gives A a second permanence day.
    persons::PlanningChange copy = persons::pastePermanenceDay(store, f.permanenceDay, false, f.person, QDate(2024, 10, 28));
    QCOMPARE(count(store, QStringLiteral("Jours_travailles"), mine, {f.person}), 2);
    QCOMPARE(layOut(store, f.person).cellOn(QDate(2024, 10, 28))->text, QStringLiteral("S     29"));
    // Pasting over a day replaces it.
    persons::PlanningChange over = persons::pastePermanenceDay(store, f.permanenceDay, false, f.person, QDate(2024, 10, 28));
    QCOMPARE(count(store, QStringLiteral("Jours_travailles"), mine, {f.person}), 2);
    // A cut moves the source from 23/10 to 29/10; a second cut of the same source is refused,
    // since it no longer exists.
    persons::PlanningChange cut = persons::pastePermanenceDay(store, f.permanenceDay, true, f.person, QDate(2024, 10, 29));
    QVERIFY(!persons::findPermanenceDay(store, f.person, QDate(2024, 10, 23)));
    QVERIFY(persons::findPermanenceDay(store, f.person, QDate(2024, 10, 29)));
    QVERIFY_THROWS_EXCEPTION(Refusal, persons::pastePermanenceDay(store, f.permanenceDay, true, f.person, QDate(2024, 10, 30)));
    persons::PlanningChange removed = persons::removePermanenceDay(store, f.person, QDate(2024, 10, 29));
    QCOMPARE(count(store, QStringLiteral("Jours_travailles"), mine, {f.person}), 1);

    for (const persons::PlanningChange *c : {&removed, &cut, &over, &copy})
        persons::applyPlanningChange(store, *c, false);
    QCOMPARE(snapshot(store), before);
}

void TestAnnualPlanning::choosers()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &store = db.store();
    const Fixture f = writeFixture(store);
    // Without a login, every person is offered; the name reads as surname then first name, and A
    // is first.
    const QList<persons::PersonChoice> persons = persons::choosablePersons(store);
    QCOMPARE(persons.size(), 3);
    QCOMPARE(persons.first().name, QStringLiteral("Arnaud Anne"));
    const QList<persons::TemplateChoice> templates = persons::templateChoices(store);
    QCOMPARE(templates.size(), 2);
    QCOMPARE(templates.first().code, f.templateA);

    // With a login, only the readable categories are offered.
    const qint64 tos = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q(QStringLiteral("Id_categorie")), q(QStringLiteral("Categorie_personnel")), q(QStringLiteral("Nom"))),
                                    {QStringLiteral("TOS")}).toLongLong();
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q(QStringLiteral("Personnel")), q(QStringLiteral("Id_categorie")), q(QStringLiteral("Code personnel"))),
               {tos, f.other});
    const qint64 user = store.insert(QStringLiteral("Utilisateur"), {QStringLiteral("Nom"), QStringLiteral("Droit")},
                                     {QStringLiteral("lecteur"), QStringLiteral("Utilisateur standard")}, QStringLiteral("Code"));
    // Any Droit row of the new user is cleared first, so the single read right added next is the
    // user's only right.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(QStringLiteral("Droit")), q(QStringLiteral("Id_user"))), {user});
    store.insertRow(QStringLiteral("Droit"), {QStringLiteral("Id_user"), QStringLiteral("Id_categorie"), QStringLiteral("Niveau_droit")},
                    {user, tos, QStringLiteral("Lecture")});
    // The shared login values are saved and restored before any check, so a failing comparison
    // cannot leave the login on for later tests.
    SharedValues saved = shared();
    shared().Login_requis = true;
    shared().Droit_utilisateur = rightStandardUser;
    shared().Code_utilisateur = user;
    const QList<persons::PersonChoice> visible = persons::choosablePersons(store);
    shared() = saved;
    // Only B, whose category the user may read, is offered.
    QCOMPARE(visible.size(), 1);
    QCOMPARE(visible.first().code, f.other);
}

// ---------------------------------------------------------------- counts

void TestAnnualPlanning::countLabels()
{
    // Builds a count by hand to check how hourCountLabels formats it.
    calendar::HourCount c;
    c.Compteur_heure_en_presence_eleve = 1000.5f;
    c.Compteur_heure_permanence = 42;
    c.Compteur_jour_ferie = 56;
    c.Compteur_ajustement_particulier = -0.5f;
    c.Compteur_total_heure = 1098;
    c.Compteur_total_theorique = 1098;
    c.Texte_heure_difference = QStringLiteral("Reste à faire : ");
    c.Difference_heure = QStringLiteral("00:00");
    c.dayCountTexts = {QStringLiteral("Nombre de jours de vacances : 50"), QStringLiteral("Nombre de jours de permanences : 4"),
                       QStringLiteral("Nombre de jours de RTT : 2")};
    HourCountLabels l = hourCountLabels(c, QStringLiteral("Réunions"), QStringLiteral("Autres collectivités"));
    // Hours show as hours:minutes, so 1000.5 gives "1000:30" and the adjustment of -0.5 gives
    // "-0:30", without zero padding.
    QCOMPARE(l.eleve.value, QStringLiteral("1000:30"));
    QCOMPARE(l.sansEleve.value, QStringLiteral("42:00"));
    QCOMPARE(l.feries.caption, QStringLiteral("Jours fériés retenus :"));
    // The free-hours caption comes from the second argument; the difference is its text followed
    // by the value.
    QCOMPARE(l.libre.caption, QStringLiteral("Réunions"));
    QCOMPARE(l.libre.value, QStringLiteral("-0:30"));
    QCOMPARE(l.difference, QStringLiteral("Reste à faire : 00:00"));
    QCOMPARE(l.joursRtt, QStringLiteral("Nombre de jours de RTT : 2"));
    QVERIFY(!l.showEstimate);

    // An RTT estimate text is set and the authority changes; the estimate is then shown, with that
    // text unchanged.
    c.rttEstimateText = QStringLiteral("Nombre de jour de RTT estimé : 03,5");
    l = hourCountLabels(c, QString(), QStringLiteral("Conseil général de l'Ambrevale"));
    QVERIFY(l.showEstimate);
    QCOMPARE(l.estimate, c.rttEstimateText);

    c.days.workingDays = 140;
    c.days.publicHolidayDays = 11;
    c.leaveDaysText = QStringLiteral("Nbre de jours de congé autorisés : 51,00");
    // For this authority the labels show day counts instead of hours: working days and
    // public-holiday days, no holiday, free, due or difference values, and the leave-days text in
    // place of the estimate.
    l = hourCountLabels(c, QString(), QStringLiteral("Conseil général de l'Essaulme"));
    QVERIFY(l.essaulme);
    QCOMPARE(l.eleve.caption, QStringLiteral("Nombre de jours de travail :"));
    QCOMPARE(l.eleve.value, QStringLiteral("140"));
    QCOMPARE(l.sansEleve.value, QStringLiteral("11"));
    QVERIFY(!l.feries.visible && !l.libre.visible && !l.dus.visible && !l.showDifference);
    QCOMPARE(l.estimate, c.leaveDaysText);
}

void TestAnnualPlanning::countOfFixture()
{
    // The count shown is the calendar rules' count of the stored year, and it
    // follows an editing command.
    TestDatabase db(Engine::SQLite);
    Store &store = db.store();
    const Fixture f = writeFixture(store);
    // Builds the labels the way the planning does: the calendar count of the stored year, with the
    // person's free-hours caption and the authority from the settings.
    auto labels = [&] {
        std::optional<PlanningData> d = loadPlanningData(store, f.person);
        return hourCountLabels(calendar::Horaire_annuel_decompte_heure(d->year, d->calendarSettings), d->year.person.libelleLibre,
                               d->settings.Collectivite_locale);
    };
    const HourCountLabels before = labels();
    // 8/10 is in the week of 7/10, which had no template, so template A adds its 5 days of 8
    // hours: 40 more hours.
    persons::assignWeekTemplate(store, f.person, QDate(2024, 10, 8), f.templateA);
    const HourCountLabels after = labels();
    QCOMPARE(Heure_to_decimal(after.eleve.value) - Heure_to_decimal(before.eleve.value), 40.0f);
    QCOMPARE(after.dus.value, QStringLiteral("1600:00"));
    QVERIFY(after.difference.startsWith(QStringLiteral("Reste à faire : ")));
    // A's RTT days become 24/10 and 28/10, so the count shows 2.
    persons::addRttDay(store, f.person, QDate(2024, 10, 28));
    QCOMPARE(labels().joursRtt, QStringLiteral("Nombre de jours de RTT : 2"));
}

void TestAnnualPlanning::durationFrame()
{
    DurationInputs in;
    in.titulaire = true;
    in.quotite = 0.8f;
    in.heuresPleinTemps = 1600;
    in.debut = QDate(2024, 9, 1);
    in.fin = QDate(2025, 8, 31);
    in.totalHeureTheorique = 1000;
    // When the frame opens (false), a tenured person's theoretical hours are the saved 1000; when
    // computing again (true), they are quota times full time: 0.8 × 1600 = 1280.
    DurationDisplay d = Affiche_duree(in, false);
    QCOMPARE(d.inputCaption, QStringLiteral("Heures théorique annuelle pour un plein temps:"));
    QCOMPARE(d.theoretical, QStringLiteral("1000:00")); // the saved hours when opening
    QVERIFY(!d.showLeave);
    QCOMPARE(Affiche_duree(in, true).theoretical, QStringLiteral("1280:00"));

    // Non-tenured: the theoretical and leave hours are always computed, the
    // hours to work are the saved ones until something changes.
    in.titulaire = false;
    in.dureeJour = 7;
    in.quotite = 1;
    in.debut = QDate(2024, 9, 2);
    in.fin = QDate(2024, 9, 29);
    in.congesParMois = 2.5f;
    in.totalHeureTheorique = 120;
    d = Affiche_duree(in, false);
    QCOMPARE(d.inputCaption, QStringLiteral("Durée de la journée:"));
    QVERIFY(d.showLeave);
    QCOMPARE(d.theoretical, QStringLiteral("140:00"));
    QCOMPARE(d.leave, QStringLiteral("16:20"));
    QCOMPARE(d.toWork, QStringLiteral("120:00"));
    QCOMPARE(d.savedText(), QStringLiteral("120:00"));
    QCOMPARE(Affiche_duree(in, true).toWork, QStringLiteral("123:40"));
}

void TestAnnualPlanning::hoursText_data()
{
    // Each row gives the typed text, whether a minus sign is allowed, and the text expected back.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("minus");
    QTest::addColumn<QString>("shown");
    QTest::newRow("hours only") << "7" << false << "07:00";
    QTest::newRow("one minute digit") << "7:5" << false << "07:05";
    // Minutes past 59 are dropped, not carried into hours: "7:75" gives 07:00.
    QTest::newRow("minutes past 59") << "7:75" << false << "07:00";
    QTest::newRow("minutes only") << ":30" << false << "00:30";
    QTest::newRow("long hours") << "1607:00" << false << "1607:00";
    QTest::newRow("negative below an hour") << "-0:30" << true << "-00:30";
    // Without leave for a minus, the sign is dropped and the hours kept.
    QTest::newRow("minus refused") << "-2:00" << false << "02:00";
    QTest::newRow("empty") << "" << false << "00:00";
}

void TestAnnualPlanning::hoursText()
{
    QFETCH(QString, typed);
    QFETCH(bool, minus);
    QFETCH(QString, shown);
    QCOMPARE(normaliseHoursText(typed, minus), shown);
}

// The test runs without a GUI application; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestAnnualPlanning)
#include "test_annualplanning.moc"
