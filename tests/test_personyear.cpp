// A person's year read from the database once: every table lands in the
// picture with the right columns, in key order, and the classification and
// the hour count computed from it are those of the rows; the whole staff read
// at once gives the same years as one person at a time.
#include "calendar/classification.h"
#include "calendar/personyear.h"
#include "calendar/theoretical.h"
#include "support/testdb.h"

#include <QTest>

using namespace calvenor;
using namespace calvenor::calendar;

namespace {

// Builds a local timestamp on day d. Minutes and seconds default to zero, so at(d, 8) is 08:00:00
// and at(d, 23, 59, 59) is the last second of d, as used for the absence that covers all of 25/09.
QDateTime at(const QDate &d, int h, int m = 0, int s = 0)
{
    return QDateTime(d, QTime(h, m, s));
}

// Inserts a row whose generated key the fixture never needs. The column and value lists are
// written in matching order and passed to Store::insertRow unchanged.
void exec(Store &store, const QString &table, const QStringList &columns, const QVariantList &values)
{
    store.insertRow(table, columns, values);
}

// Keys of the two persons as returned by Store::insert, so the tests can load each one and build
// an unknown code as other + 100.
struct Written {
    // The person with a row in every table the rules read.
    qint64 main = 0;
    // The fixed-hours person: a weekly planning and one week record with no details.
    qint64 other = 0;
};

// Two persons; the first one has a row in every table the rules read.
Written writeFixture(Store &store)
{
    // The calendar table is emptied first, so the single row written next is the only school year
    // SchoolCalendar::load can find in it.
    store.exec(QStringLiteral("DELETE FROM %1").arg(Store::q(QStringLiteral("Vacances"))));
    // School year 02/09/2024 to 05/07/2025, with an autumn holiday from 19/10 to 04/11, flagged as
    // the current year. The 22/10 permanence below falls inside that holiday.
    exec(store, QStringLiteral("Vacances"),
         {QStringLiteral("debut annee"), QStringLiteral("debut toussaint"), QStringLiteral("fin toussaint"), QStringLiteral("fin annee"),
          QStringLiteral("annee_en_cours")},
         {QDate(2024, 9, 2), QDate(2024, 10, 19), QDate(2024, 11, 4), QDate(2025, 7, 5), true});

    Written w;
    // One column list serves both persons. Values follow the same order, and QVariant() leaves a
    // column null.
    const QStringList person = {QStringLiteral("Nom"), QStringLiteral("Titulaire"), QStringLiteral("Quotité"), QStringLiteral("Debut"),
                                QStringLiteral("Fin"), QStringLiteral("Horaire fixe"), QStringLiteral("Total_heure_theorique"),
                                QStringLiteral("Heure libre"), QStringLiteral("Total_temps_travail_annuel"),
                                QStringLiteral("duree_jour_contractuel"), QStringLiteral("Nbre_jour_conge_mois"), QStringLiteral("travail_nuit")};
    // Main person: not titulaire, quotité 0.8, contract 02/09 to 30/11/2024, 400 theoretical hours
    // and 1.5 free hours. The last two come back unchanged as Compteur_total_theorique and
    // Compteur_ajustement_particulier.
    w.main = store.insert(QStringLiteral("Personnel"), person,
                          {QStringLiteral("Principal"), false, 0.8f, QDate(2024, 9, 2), QDate(2024, 11, 30), false, 400.0f, 1.5f,
                           1607.0f, 7.0f, 2.5f, false},
                          QStringLiteral("Code personnel"));
    // Second person: no contract dates, a null contract day length, null monthly leave and the
    // fixed-hours flag set. It gets no Horaire annuel row; its week is given by the Planning_hebdo
    // row below.
    w.other = store.insert(QStringLiteral("Personnel"), person,
                           {QStringLiteral("Horaire fixe"), true, 1.0f, QVariant(), QVariant(), true, 0.0f, 0.0f, 1607.0f, QVariant(),
                            QVariant(), false},
                           QStringLiteral("Code personnel"));

    // Templates: Monday 8 h (two activities, one weighted), Tuesday none
    // counted (a break only).
    const qint64 tpl = store.insert(QStringLiteral("Modele_semaine"), {QStringLiteral("Nom Semaine")}, {QStringLiteral("T")},
                                    QStringLiteral("Code semaine"));
    const QStringList activity = {QStringLiteral("Code semaine"), QStringLiteral("Jour semaine"), QStringLiteral("Duree"),
                                  QStringLiteral("Majoration"), QStringLiteral("Temps_travail")};
    // A Monday from this template weighs 6 × 1.0 + 2 × 1.5 = 9 h, the 9 h per Monday the count
    // below expects. The Tuesday break has Temps_travail false and adds nothing.
    exec(store, QStringLiteral("Detail_modele_semaine"), activity, {tpl, 1, 6.0f, 1.0f, true});
    exec(store, QStringLiteral("Detail_modele_semaine"), activity, {tpl, 1, 2.0f, 1.5f, true});
    exec(store, QStringLiteral("Detail_modele_semaine"), activity, {tpl, 2, 0.5f, 1.0f, false});
    // One Horaire annuel row for each of the 13 Mondays from 02/09 to 25/11 inclusive, all
    // pointing at the same template. The two modified weeks below override the 09/09 and 16/09
    // ones.
    for (QDate monday(2024, 9, 2); monday <= QDate(2024, 11, 25); monday = monday.addDays(7))
        exec(store, QStringLiteral("Horaire annuel"),
             {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")}, {w.main, monday, tpl});

    // A modified week without any activity still replaces the template; one
    // with a Monday of 10 h.
    store.insert(QStringLiteral("Semaine_modifie"), {QStringLiteral("Id_personnel"), QStringLiteral("Date_debut_semaine")},
                 {w.main, QDate(2024, 9, 9)}, QStringLiteral("Id_semaine_modifie"));
    // Its key is kept for the detail row. The 09/09 modified week has no detail at all, and the
    // count expects nothing from that Monday.
    const qint64 modified = store.insert(QStringLiteral("Semaine_modifie"), {QStringLiteral("Id_personnel"), QStringLiteral("Date_debut_semaine")},
                                         {w.main, QDate(2024, 9, 16)}, QStringLiteral("Id_semaine_modifie"));
    // Monday of the 16/09 modified week: 10 h of working time, written without a Majoration
    // column. The count takes it as exactly 10 h, hence 8 × 9 + 10.
    exec(store, QStringLiteral("Detail_semaine_modifie"),
         {QStringLiteral("Id_semaine_modifie"), QStringLiteral("Jour_semaine"), QStringLiteral("Duree"), QStringLiteral("Temps_travail")},
         {modified, 1, 10.0f, true});

    // The fixed-hours person's weekly planning.
    exec(store, QStringLiteral("Planning_hebdo"),
         {QStringLiteral("Code personnel"), QStringLiteral("Jour semaine"), QStringLiteral("Duree"), QStringLiteral("Majoration"),
          QStringLiteral("Temps_travail")},
         {w.other, 3, 4.0f, 1.5f, true});

    // Days of the main person.
    const QStringList holiday = {QStringLiteral("Id_personnel"), QStringLiteral("Date_jour_ferie"), QStringLiteral("Travail"),
                                 QStringLiteral("Duree"), QStringLiteral("Notes")};
    // Worked holiday, with Travail as the lowercase "oui" and Duree 5.6. The classification
    // reports it as type 9 with 5.6 h and work true, and the count as Compteur_jour_ferie.
    exec(store, QStringLiteral("Jour_ferie_personnel"), holiday, {w.main, QDate(2024, 11, 11), QStringLiteral("oui"), 5.6f, QStringLiteral("Armistice")});
    // Non-worked holiday, with "Non" capitalised and a null Duree, loaded as duree 0 with hasDuree
    // false. Written second, it sits at index 1 of y.holidays although its date is earlier, so
    // holidays keep key order.
    exec(store, QStringLiteral("Jour_ferie_personnel"), holiday, {w.main, QDate(2024, 11, 1), QStringLiteral("Non"), QVariant(), QStringLiteral("Toussaint")});
    // RTT day on Wednesday 02/10, expected as type 13 with 10 h and work false.
    exec(store, QStringLiteral("Vacance_personnel"), {QStringLiteral("Id_personnel"), QStringLiteral("Jour"), QStringLiteral("Rtt")},
         {w.main, QDate(2024, 10, 2), true});
    // Leave day without RTT on 09/10, expected as type 1 with no hours, an empty description and
    // work true.
    exec(store, QStringLiteral("Vacance_personnel"), {QStringLiteral("Id_personnel"), QStringLiteral("Jour"), QStringLiteral("Rtt")},
         {w.main, QDate(2024, 10, 9), false});
    // Permanence inside the autumn holiday. Its comment ends up in the description followed by a
    // trailing space.
    exec(store, QStringLiteral("Jours_travailles"),
         {QStringLiteral("Code personnel"), QStringLiteral("Jour"), QStringLiteral("nombre heures"), QStringLiteral("Commentaire")},
         {w.main, QDate(2024, 10, 22), 6.5f, QStringLiteral("Ménage")});
    // Permanence after the 30/11 contract end. The count still sums it: 6.5 + 7.0 = 13.5 h over
    // two permanences.
    exec(store, QStringLiteral("Jours_travailles"),
         {QStringLiteral("Code personnel"), QStringLiteral("Jour"), QStringLiteral("nombre heures"), QStringLiteral("Commentaire")},
         {w.main, QDate(2024, 12, 23), 7.0f, QStringLiteral("Après le contrat")});
    const QStringList absence = {QStringLiteral("Code personnel"), QStringLiteral("Type"), QStringLiteral("Debut"), QStringLiteral("Fin"),
                                 QStringLiteral("Statut")};
    // Absence from 24/09 08:00 to 25/09 12:00, with the recovery status.
    exec(store, QStringLiteral("Absences"), absence,
         {w.main, QStringLiteral("Premier"), at(QDate(2024, 9, 24), 8), at(QDate(2024, 9, 25), 12), QStringLiteral("Avec récupération")});
    // Second absence covering the whole of 25/09. Both overlap 25/09, and the classification
    // returns the one written first.
    exec(store, QStringLiteral("Absences"), absence,
         {w.main, QStringLiteral("Second"), at(QDate(2024, 9, 25), 0), at(QDate(2024, 9, 25), 23, 59, 59), QStringLiteral("Sans récupération")});
    // The authorisation table takes the same columns as Absences. 26/09 is expected as type 7 with
    // 8 h.
    exec(store, QStringLiteral("Autorisation_absence"), absence,
         {w.main, QStringLiteral("RDV"), at(QDate(2024, 9, 26), 14), at(QDate(2024, 9, 26), 16), QStringLiteral("Congés sans soldes")});
    // Training on Friday 27/09 from 09:00 to 17:00, expected as type 6, 8 h and work true. Its
    // description joins the training type and description with " - ".
    exec(store, QStringLiteral("Formation"),
         {QStringLiteral("Code personnel"), QStringLiteral("Date début"), QStringLiteral("Date fin"), QStringLiteral("Type de formation"),
          QStringLiteral("Description")},
         {w.main, at(QDate(2024, 9, 27), 9), at(QDate(2024, 9, 27), 17), QStringLiteral("Incendie"), QStringLiteral("Extincteurs")});

    // Actual hours up to 10/09; a week record of the other person.
    const QStringList week = {QStringLiteral("Code personnel"), QStringLiteral("Numero semaine"), QStringLiteral("date_debut")};
    // Week records for 02/09 and 09/09. Their generated keys link the detail rows below.
    const qint64 w1 = store.insert(QStringLiteral("Horaire_reel"), week, {w.main, 36, QDate(2024, 9, 2)}, QStringLiteral("Numero horaire"));
    const qint64 w2 = store.insert(QStringLiteral("Horaire_reel"), week, {w.main, 37, QDate(2024, 9, 9)}, QStringLiteral("Numero horaire"));
    // A record of the other person with no detail. It makes lastWeekStart 16/09 while anyWorked
    // stays false.
    store.insert(QStringLiteral("Horaire_reel"), week, {w.other, 38, QDate(2024, 9, 16)}, QStringLiteral("Numero horaire"));
    const QStringList detail = {QStringLiteral("Numero horaire"), QStringLiteral("Jour"), QStringLiteral("Duree"), QStringLiteral("Majoration"),
                                QStringLiteral("Temps_travail")};
    // Working time here is 8 × 1.0, 2 × 1.5 and 4 × 1.0. That gives an unweighted 8 + 2 + 4 = 14
    // for Compteur_heure_realise and a weighted 8 + 3 + 4 = 15 for workedWeighted.
    exec(store, QStringLiteral("Detail_horaire_reel"), detail, {w1, QDate(2024, 9, 2), 8.0f, 1.0f, true});
    exec(store, QStringLiteral("Detail_horaire_reel"), detail, {w1, QDate(2024, 9, 3), 2.0f, 1.5f, true});
    exec(store, QStringLiteral("Detail_horaire_reel"), detail, {w2, QDate(2024, 9, 10), 4.0f, 1.0f, true});
    // Not working time, so these 3 h on 12/09 enter neither total, and the last worked day stays
    // 10/09.
    exec(store, QStringLiteral("Detail_horaire_reel"), detail, {w2, QDate(2024, 9, 12), 3.0f, 1.0f, false});
    return w;
}

} // namespace

// Each slot runs once per database engine row added by test::addEngineRows, each time on a fresh
// TestDatabase.
class TestPersonYear : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsEveryTable_data() { test::addEngineRows(); }
    void readsEveryTable()
    {
        QFETCH(int, engine);
        // A new database for this engine row, filled by writeFixture.
        test::TestDatabase db(test::fetchEngine(engine));
        Store &store = db.store();
        const Written w = writeFixture(store);
        // Loaded once and passed to every loadPersonYear call below.
        const auto calendar = SchoolCalendar::load(store);
        // loadPersonYear returns an empty optional for an unknown code, so the QVERIFY guards the
        // dereference that follows.
        const std::optional<PersonYear> loaded = loadPersonYear(store, w.main, calendar);
        QVERIFY(loaded);
        const PersonYear &y = *loaded;

        // Person columns come back typed: a bool, a float and a date, compared as such.
        QCOMPARE(y.person.titulaire, false);
        QCOMPARE(y.person.quotite, 0.8f);
        QCOMPARE(y.person.fin, QDate(2024, 11, 30));
        QCOMPARE(y.person.heureLibre, 1.5f);
        QVERIFY(y.holidays.at(1).duree == 0 && !y.holidays.at(1).hasDuree);

        // Each layer, through the classification.
        auto check = [&](const QDate &d, int type, float hours, const QString &description, bool work) {
            // Recherche_type_journee takes only the loaded year and the date, so every layer is
            // checked from the single read above.
            const DayClass c = Recherche_type_journee(y, d);
            QCOMPARE(c.type, type);
            QCOMPARE(c.hours, hours);
            QCOMPARE(c.description, description);
            QCOMPARE(c.work, work);
        };
        check(QDate(2024, 11, 11), 9, 5.6f, QStringLiteral("Ferié"), true);
        check(QDate(2024, 11, 1), 10, 0, QStringLiteral("Ferié"), false);
        check(QDate(2024, 10, 2), 13, 10, QStringLiteral("Absence pendant les RTT"), false);
        check(QDate(2024, 10, 9), 1, 0, QString(), true);
        check(QDate(2024, 10, 22), 3, 6.5f, QStringLiteral("Permanence : Ménage "), true);
        check(QDate(2024, 9, 24), 4, 8, QStringLiteral("Absent : Premier"), false);
        check(QDate(2024, 9, 25), 4, 8, QStringLiteral("Absent : Premier"), false); // the first by key
        check(QDate(2024, 9, 26), 7, 8, QStringLiteral("Autorisation d'absence : RDV"), false);
        check(QDate(2024, 9, 27), 6, 8, QStringLiteral("Formation : Incendie - Extincteurs"), true);
        // 02/12 is after the 30/11 contract end: out of contract, no hours, not work.
        check(QDate(2024, 12, 2), 8, 0, QStringLiteral("Hors contrat"), false);

        // The weeks and the actual hours, through the count. School days:
        // Mondays 02/09 to 25/11 less the autumn holiday (28/10) and 11/11
        // (a counted holiday): 10 Mondays, of which 09/09 falls in an empty
        // modified week and 16/09 gives 10 h instead of 9.
        const HourCount c = Horaire_annuel_decompte_heure(y, CalendarSettings::load(store));
        // Nine school days are counted: eight template Mondays at 9 h and the modified 16/09 at 10
        // h, so 72 + 10 = 82.
        QCOMPARE(c.Compteur_heure_en_presence_eleve, 8 * 9.0f + 10.0f);
        QCOMPARE(c.schoolDays, 9);
        // 6.5 h on 22/10 plus 7.0 h on 23/12.
        QCOMPARE(c.Compteur_heure_permanence, 13.5f);
        QCOMPARE(c.permanenceCount, 2);
        QCOMPARE(c.Compteur_jour_ferie, 5.6f);
        QCOMPARE(c.Compteur_heure_realise, 14.0f); // not weighted, working time only
        // 82 − 73 = 9: of the Mondays with hours, only 02/09 falls before 10/09, since 09/09 is
        // the empty modified week.
        QCOMPARE(c.Compteur_heure_avenir_eleve, 7 * 9.0f + 10.0f); // the Mondays after 10/09
        // Both permanences and the worked holiday lie after 10/09, so the future counters equal
        // the totals above.
        QCOMPARE(c.Compteur_heure_avenir_permanence, 13.5f);
        QCOMPARE(c.Compteur_heure_avenir_ferie, 5.6f);
        QCOMPARE(c.Compteur_total_theorique, 400.0f);
        QCOMPARE(c.Compteur_ajustement_particulier, 1.5f);

        // The fixed-hours person: the weighted planning and the last week record.
        const std::optional<PersonYear> other = loadPersonYear(store, w.other, calendar);
        QVERIFY(other);
        // The single Planning_hebdo row on day 3 weighs 4 h × 1.5 = 6 h, which is also the weekly
        // total.
        QCOMPARE(other->weeklyPlanning.hours(3), 6.0f);
        QCOMPARE(other->weeklyPlanningTotal, 6.0f);
        QCOMPARE(other->actual.lastWeekStart, QDate(2024, 9, 16));
        QVERIFY(!other->actual.anyWorked);
        QCOMPARE(y.actual.workedWeighted, 8.0f + 3.0f + 4.0f);
        QCOMPARE(y.actual.lastWorkedDay, QDate(2024, 9, 10));

        // A code beyond both generated keys has no person row, so the optional is empty.
        QVERIFY(!loadPersonYear(store, w.other + 100, calendar));
        // readYearRows returns a row count for the given person; with this fixture it must exceed
        // forty.
        QVERIFY(readYearRows(store, w.main) > 40);
    }

    void wholeStaffAtOnce_data() { test::addEngineRows(); }
    void wholeStaffAtOnce()
    {
        QFETCH(int, engine);
        test::TestDatabase db(test::fetchEngine(engine));
        Store &store = db.store();
        writeFixture(store);
        const auto calendar = SchoolCalendar::load(store);
        const CalendarSettings settings = CalendarSettings::load(store);
        // loadAllPersonYears reads every person at once, and both fixture persons must come back.
        const std::vector<PersonYear> all = loadAllPersonYears(store, calendar);
        QCOMPARE(int(all.size()), 2);
        for (const PersonYear &year : all) {
            // Reloads each person on its own. The dereference relies on the code coming from the
            // rows just read.
            const PersonYear one = *loadPersonYear(store, year.person.code, calendar);
            // The same settings feed both counts, so any difference can only come from the two
            // ways of loading.
            const HourCount a = Horaire_annuel_decompte_heure(year, settings);
            const HourCount b = Horaire_annuel_decompte_heure(one, settings);
            QCOMPARE(a.Compteur_total_heure, b.Compteur_total_heure);
            QCOMPARE(a.Compteur_total_realise, b.Compteur_total_realise);
            QCOMPARE(a.rttSurplus, b.rttSurplus);
            QCOMPARE(a.days.holidayDays, b.days.holidayDays);
            // Every day from September to December 2024 must get the same description either way.
            for (QDate d(2024, 9, 1); d <= QDate(2024, 12, 31); d = d.addDays(1))
                QCOMPARE(Recherche_type_journee(year, d).description, Recherche_type_journee(one, d).description);
        }
        // With no person given, the row count covers the whole staff, so it cannot be below that
        // of the first person.
        QVERIFY(readYearRows(store, std::nullopt) >= readYearRows(store, all.front().person.code));
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application. The moc include supplies the
// Q_OBJECT code for a class declared in this .cpp.
QTEST_GUILESS_MAIN(TestPersonYear)
#include "test_personyear.moc"
