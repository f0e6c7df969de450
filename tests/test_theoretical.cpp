// Theoretical hours and the annual hour count: the debt of a period, the
// hours with pupils (week templates and fixed hours), permanence and holiday
// hours, what is still to come, the day counts and the figures of the count.
#include "calendar/theoretical.h"
#include "store/timevalues.h"

#include "support/fixtures.h"

#include <QTest>

using namespace calvenor::calendar;

namespace {

// School year 2024-2025 (autumn 19/10 -> 04/11, Christmas 21/12 -> 06/01,
// winter 08/02 -> 24/02, spring 05/04 -> 22/04, classes end 05/07).
std::shared_ptr<const SchoolCalendar> schoolCalendar()
{
    return calvenor::test::schoolYear2024();
}

WeekdayHours hours(std::initializer_list<std::pair<int, float>> days)
{
    WeekdayHours w;
    for (const auto &[day, h] : days)
        w.add(day, QVariant(h), QVariant(1.0f), true);
    return w;
}

PersonalHoliday holiday(const QDate &d, const QString &travail, float duree)
{
    PersonalHoliday h;
    h.date = d;
    h.travail = travail;
    h.hasDuree = true;
    h.duree = duree;
    return h;
}

// Two weeks of September 2024 for a template-based person:
//  - week of 02/09: template 1 (Monday 4 h + 4 h, Tuesday 6 h, Thursday 6.5 h
//    plus 1 h weighted 1.2, Friday 7 h and a break that is not working time);
//    Friday 06/09 is a counted public holiday;
//  - week of 09/09: a modified week (Monday 9 h, Saturday 3 h) although the
//    annual planning gives it template 1 as well.
PersonYear templateYear()
{
    PersonYear y;
    y.calendar = schoolCalendar();
    y.person.debut = QDate(2024, 9, 2);
    y.person.fin = QDate(2024, 9, 15);
    y.person.quotite = 1;
    y.person.horaireFixe = false;
    auto templates = std::make_shared<TemplateHours>();
    WeekdayHours &t1 = (*templates)[1];
    t1.add(1, 4.0f, 1.0f, true);
    t1.add(1, 4.0f, 1.0f, true);
    t1.add(2, 6.0f, 1.0f, true);
    t1.add(4, 6.5f, 1.0f, true);
    t1.add(4, 1.0f, 1.2f, true);
    t1.add(5, 7.0f, 1.0f, true);
    t1.add(5, 1.0f, 1.0f, false);
    (*templates)[2] = hours({{7, 10}}); // a night template with a Sunday
    y.templates = templates;
    y.annualWeeks = {{QDate(2024, 9, 2), 1}, {QDate(2024, 9, 9), 1}};
    y.modifiedWeeks.push_back({1, QDate(2024, 9, 9), hours({{1, 9}, {6, 3}})});
    y.holidays.push_back(holiday(QDate(2024, 9, 6), QStringLiteral("oui"), 7));
    y.index();
    return y;
}

PersonYear fixedYear()
{
    PersonYear y;
    y.calendar = schoolCalendar();
    y.person.debut = QDate(2024, 9, 2);
    y.person.fin = QDate(2024, 9, 8);
    y.person.quotite = 0.8f;
    y.person.horaireFixe = true;
    y.weeklyPlanning = hours({{1, 7}, {2, 4}});
    y.holidays.push_back(holiday(QDate(2024, 9, 6), QStringLiteral("Oui"), 5.6f));
    y.index();
    return y;
}

} // namespace

class TestTheoretical : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theoreticalHours_data()
    {
        QTest::addColumn<bool>("tenured");
        QTest::addColumn<float>("D");
        QTest::addColumn<float>("Q");
        QTest::addColumn<float>("H");
        QTest::addColumn<QDate>("S");
        QTest::addColumn<QDate>("E");
        QTest::addColumn<float>("C");
        QTest::addColumn<QString>("R0");
        QTest::addColumn<QString>("R1");
        QTest::addColumn<QString>("R2");
        QTest::newRow("tenured, full year") << true << 7.0f << 0.8f << 1600.0f << QDate(2024, 9, 1) << QDate(2025, 8, 31) << 0.0f
                                            << "1280:00" << "0:00" << "0:00";
        QTest::newRow("tenured, longer than a year is never more") << true << 7.0f << 0.8f << 1600.0f << QDate(2024, 9, 1)
                                                                   << QDate(2026, 8, 31) << 0.0f << "1280:00" << "0:00" << "0:00";
        QTest::newRow("tenured, half a year") << true << 7.0f << 0.8f << 1600.0f << QDate(2024, 9, 1) << QDate(2025, 2, 28) << 0.0f
                                              << "632:58" << "0:00" << "0:00";
        QTest::newRow("tenured without end") << true << 7.0f << 1.0f << 1607.0f << QDate(2024, 9, 1) << QDate() << 0.0f
                                             << "1607:00" << "0:00" << "0:00";
        QTest::newRow("non-tenured, four weeks") << false << 7.0f << 1.0f << 0.0f << QDate(2024, 9, 2) << QDate(2024, 9, 29) << 2.5f
                                                 << "123:40" << "140:00" << "16:20";
        // Sunday 01/09 to Saturday 14/09: 14 days, both ends are weekend days
        // (2 x 1 Sunday after S + 1 + 1), 10 working days.
        QTest::newRow("non-tenured, Sunday to Saturday") << false << 7.0f << 1.0f << 0.0f << QDate(2024, 9, 1) << QDate(2024, 9, 14)
                                                         << 0.0f << "70:00" << "70:00" << "0:00";
        QTest::newRow("non-tenured, one Sunday") << false << 7.0f << 1.0f << 0.0f << QDate(2024, 9, 1) << QDate(2024, 9, 1) << 0.0f
                                                 << "0:00" << "0:00" << "0:00";
        QTest::newRow("non-tenured without end") << false << 7.0f << 1.0f << 0.0f << QDate(2024, 9, 1) << QDate() << 2.5f
                                                 << "0:00" << "0:00" << "0:00";
    }

    void theoreticalHours()
    {
        QFETCH(bool, tenured);
        QFETCH(float, D);
        QFETCH(float, Q);
        QFETCH(float, H);
        QFETCH(QDate, S);
        QFETCH(QDate, E);
        QFETCH(float, C);
        QFETCH(QString, R0);
        QFETCH(QString, R1);
        QFETCH(QString, R2);
        const TheoreticalHours r = Calcul_heures_annuelle_theorique(tenured, D, Q, H, S, E, C);
        QCOMPARE(calvenor::Decimal_to_heure(r.R0), R0);
        QCOMPARE(calvenor::Decimal_to_heure(r.R1), R1);
        QCOMPARE(calvenor::Decimal_to_heure(r.R2), R2);
    }

    void theoreticalHoursInSinglePrecision()
    {
        // 1280 x 180 / 364, rounded once to single precision.
        const TheoreticalHours t = Calcul_heures_annuelle_theorique(true, 7, 0.8f, 1600, QDate(2024, 9, 1), QDate(2025, 2, 28), 0);
        QCOMPARE(t.R0, static_cast<float>(1280.0 * 180.0 / 364.0));
        const TheoreticalHours n = Calcul_heures_annuelle_theorique(false, 7, 1, 0, QDate(2024, 9, 2), QDate(2024, 9, 29), 2.5f);
        QCOMPARE(n.R1, 140.0f);
        QCOMPARE(n.R2, (28.0f / 30.0f) * 7.0f * 2.5f * 1.0f);
        QCOMPARE(n.R0, 140.0f - n.R2);
    }

    void hoursWithPupilsFromTemplates()
    {
        const PersonYear y = templateYear();
        const PupilHours r = Calcul_heures_avec_eleves_modele_semaine(y, y.person.debut, y.person.fin);
        // Week 1: Monday 8, Tuesday 6, Thursday 7.7; Wednesday has no activity
        // (-7 to the surplus), the holiday Friday and the Saturday add nothing.
        // Week 2, modified: Monday 9, Saturday 3; the template is ignored.
        const float thursday = static_cast<float>(6.5 + 1.0 * double(1.2f));
        QCOMPARE(r.withPupils, 8.0f + 6.0f + thursday + 9.0f + 3.0f);
        QCOMPARE(r.schoolDays, 5);
        QCOMPARE(r.rttSurplus, (8.0f - 7) + (6.0f - 7) - 7 + (thursday - 7) + (9.0f - 7));
        // Nothing entered yet: the last entered day is E, nothing is to come.
        QCOMPARE(r.toCome, 0.0f);
        QCOMPARE(r.realised, 0.0f);
    }

    void hoursToComeAfterTheLastEnteredDay()
    {
        PersonYear y = templateYear();
        y.actual.anyWorked = true;
        y.actual.worked = 20.5f;
        y.actual.workedWeighted = 21;
        y.actual.lastWorkedDay = QDate(2024, 9, 5);
        const PupilHours r = Calcul_heures_avec_eleves_modele_semaine(y, y.person.debut, y.person.fin);
        QCOMPARE(r.realised, 20.5f); // unweighted for template-based persons
        QCOMPARE(r.toCome, 9.0f + 3.0f);
    }

    void sundayTakesTheNextWeeksTemplate()
    {
        // A night worker's Sunday is a school day and reads the template of
        // the week that starts the day after.
        PersonYear y = templateYear();
        y.person.travailNuit = true;
        y.modifiedWeeks.clear();
        y.annualWeeks = {{QDate(2024, 9, 9), 2}};
        y.index();
        PupilHours r = Calcul_heures_avec_eleves_modele_semaine(y, QDate(2024, 9, 8), QDate(2024, 9, 8));
        QCOMPARE(r.withPupils, 10.0f);
        QCOMPARE(r.rttSurplus, 3.0f);
        // Without the next week's row the Sunday adds nothing at all.
        r = Calcul_heures_avec_eleves_modele_semaine(y, QDate(2024, 9, 15), QDate(2024, 9, 15));
        QCOMPARE(r.withPupils, 0.0f);
        QCOMPARE(r.rttSurplus, 0.0f);
        // A day person's Sunday is no school day.
        y.person.travailNuit = false;
        QCOMPARE(Calcul_heures_avec_eleves_modele_semaine(y, QDate(2024, 9, 8), QDate(2024, 9, 8)).withPupils, 0.0f);
    }

    void hoursWithPupilsOfFixedHours()
    {
        PersonYear y = fixedYear();
        // Reference 7 x 0.8 = 5.6: Monday 7, Tuesday 4, Wednesday and
        // Thursday 0 (counted), the holiday Friday excluded, Saturday 0 not
        // counted, Sunday no school day.
        const float ref = 7 * 0.8f;
        PupilHours r = Calcul_heures_avec_eleves_horaire_fixe(y, y.person.debut, y.person.fin);
        QCOMPARE(r.withPupils, 11.0f);
        QCOMPARE(r.schoolDays, 4);
        QCOMPARE(r.rttSurplus, (7.0f - ref) + (4.0f - ref) + (0.0f - ref) + (0.0f - ref));
        QCOMPARE(r.toCome, 0.0f);

        // The last entered day is the Sunday of the latest week record.
        y.actual.lastWeekStart = QDate(2024, 8, 26);
        y.actual.anyWorked = true;
        y.actual.worked = 10;
        y.actual.workedWeighted = 12.5f;
        r = Calcul_heures_avec_eleves_horaire_fixe(y, y.person.debut, y.person.fin);
        QCOMPARE(r.toCome, 11.0f);
        QCOMPARE(r.realised, 12.5f); // weighted for fixed-hours persons
        y.actual.lastWeekStart = QDate(2024, 9, 2);
        QCOMPARE(Calcul_heures_avec_eleves_horaire_fixe(y, y.person.debut, y.person.fin).toCome, 0.0f);

        // A modified week replaces the weekly planning; surplus only above 5.6.
        y.modifiedWeeks.push_back({1, QDate(2024, 9, 2), hours({{1, 9}, {2, 5}})});
        y.index();
        r = Calcul_heures_avec_eleves_horaire_fixe(y, y.person.debut, y.person.fin);
        QCOMPARE(r.withPupils, 14.0f);
        QCOMPARE(r.schoolDays, 2);
        QCOMPARE(r.rttSurplus, 9.0f - ref);
    }

    void permanenceAndHolidayHours()
    {
        PersonYear y = templateYear();
        y.permanenceDays = {{1, QDate(2024, 7, 8), 7, QString()}, {2, QDate(2024, 10, 22), 6.5f, QString()},
                            {3, QDate(2025, 7, 7), 3.5f, QString()}};
        y.holidays = {holiday(QDate(2024, 9, 6), QStringLiteral("OUI"), 7), holiday(QDate(2024, 9, 13), QStringLiteral("Oui"), 7),
                      holiday(QDate(2024, 9, 10), QStringLiteral("Non"), 7), holiday(QDate(2024, 10, 1), QStringLiteral("oui"), 7)};
        y.index();
        QCOMPARE(Calcul_heures_sans_eleves(y), 17.0f); // whatever their date
        QCOMPARE(permanenceDayCount(y), 3);
        QCOMPARE(Calcul_heures_jour_ferie(y, y.person.debut, y.person.fin), 14.0f);
        // Nothing entered: every permanence day, every counted holiday up to E.
        QCOMPARE(Calcul_heures_sans_eleves_avenir(y), 17.0f);
        QCOMPARE(Calcul_heures_jour_ferie_avenir(y, y.person.fin), 14.0f);
        // Entered up to 06/09.
        y.actual.anyWorked = true;
        y.actual.lastWorkedDay = QDate(2024, 9, 6);
        QCOMPARE(Calcul_heures_sans_eleves_avenir(y), 10.0f);
        QCOMPARE(Calcul_heures_jour_ferie_avenir(y, y.person.fin), 7.0f);
        // A negative sum of holiday hours counts 0.
        y.holidays = {holiday(QDate(2024, 9, 6), QStringLiteral("Oui"), -2)};
        y.index();
        QCOMPARE(Calcul_heures_jour_ferie(y, y.person.debut, y.person.fin), 0.0f);
    }

    void dayCounts()
    {
        PersonYear y = templateYear();
        // 14/10 to 10/11/2024: autumn holiday 20/10 to 03/11.
        y.holidays = {holiday(QDate(2024, 11, 1), QStringLiteral("Non"), 0), holiday(QDate(2024, 11, 11), QStringLiteral("Oui"), 7)};
        y.permanenceDays = {{1, QDate(2024, 10, 21), 7, QString()}, {2, QDate(2024, 10, 26), 7, QString()}};
        y.leaveDays = {{QDate(2024, 10, 22), true}, {QDate(2024, 10, 23), false}, {QDate(2024, 10, 16), true}};
        y.index();
        const DayCounts c = Calcul_jour_vacances(y, QDate(2024, 10, 14), QDate(2024, 11, 11));
        QCOMPARE(c.publicHolidayDays, 2);
        QCOMPARE(c.permanenceDays, 2);   // a Saturday permanence counts too
        QCOMPARE(c.rttDays, 1);          // the RTT day of school time is not counted
        QCOMPARE(c.holidayDays, 7);      // 10 holiday weekdays less the permanence, the RTT day and 01/11
        QCOMPARE(c.workingDays, 10);     // 14-18/10 (an RTT day included) and 04-08/11
        QCOMPARE(c.byMonth[9][0], 5);    // October: working days
        QCOMPARE(c.byMonth[9][1], 7);    // October: holiday days
        QCOMPARE(c.byMonth[9][2], 2);    // October: permanence days
        QCOMPARE(c.byMonth[10][3], 2);   // November: public holidays
    }

    void freeDaysOfEssaulme()
    {
        QCOMPARE(Calcul_jour_jtl(1600, 38, QDate(2024, 9, 1), QDate(2025, 8, 31)), 19);
        QCOMPARE(Calcul_jour_jtl(1600, 30, QDate(2024, 9, 1), QDate(2025, 8, 31)), 0);
    }

    void numberMasks_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        QTest::newRow("0#.## two decimals") << 2.456 << "0#.##" << "02,46";
        QTest::newRow("0#.## one decimal") << 2.5 << "0#.##" << "02,5";
        QTest::newRow("0#.## no decimal keeps the comma") << 12.0 << "0#.##" << "12,";
        QTest::newRow("#0.##") << 2.5 << "#0.##" << "2,5";
        QTest::newRow("#0.## zero") << 0.0 << "#0.##" << "0,";
        QTest::newRow("0#.00") << 51.0 << "0#.00" << "51,00";
        QTest::newRow("0#.00 small") << 5.25 << "0#.00" << "05,25";
        QTest::newRow("negative") << -3.5 << "0#.##" << "-03,5";
    }
    void numberMasks()
    {
        QFETCH(double, value);
        QFETCH(QString, mask);
        QFETCH(QString, text);
        QCOMPARE(formatNumber(value, mask), text);
    }

    void countersAndDifference_data()
    {
        QTest::addColumn<float>("shortfall"); // debt - the planning's hours without the free hours
        QTest::addColumn<float>("free");
        QTest::addColumn<QString>("text");
        QTest::newRow("equal: nothing left") << 0.0f << 0.0f << "Reste à faire : 00:00";
        QTest::newRow("below the debt") << 2.5f << 0.0f << "Reste à faire : 02:30";
        QTest::newRow("above the debt, more than a day") << -130.25f << 0.0f << "Dépassement : 130:15";
        QTest::newRow("free hours count") << 0.0f << 1.0f << "Dépassement : 01:00";
    }

    void countersAndDifference()
    {
        QFETCH(float, shortfall);
        QFETCH(float, free);
        QFETCH(QString, text);
        PersonYear y = templateYear();
        y.permanenceDays = {{1, QDate(2024, 10, 22), 6.5f, QString()}};
        y.index();
        const float planned = Horaire_annuel_decompte_heure(y, CalendarSettings()).Compteur_total_heure;
        // 33.7 h with pupils, 6.5 h of permanence, 7 h of holiday.
        QCOMPARE(planned, 8.0f + 6.0f + static_cast<float>(6.5 + double(1.2f)) + 9.0f + 3.0f + 6.5f + 7.0f);
        const float debt = planned + shortfall;
        y.person.totalHeureTheorique = debt;
        y.person.heureLibre = free;
        const HourCount c = Horaire_annuel_decompte_heure(y, CalendarSettings());
        QCOMPARE(c.differenceText(), text);
        QCOMPARE(c.Compteur_jour_ferie, 7.0f);
        QCOMPARE(c.Compteur_heure_permanence, 6.5f);
        QCOMPARE(c.Compteur_ajustement_particulier, free);
        QCOMPARE(c.Compteur_total_heure, c.Compteur_heure_en_presence_eleve + 6.5f + 7.0f + free);
        QCOMPARE(c.Compteur_difference_theorique, c.Compteur_total_heure - debt);
        // Nothing entered: realised 0, everything to come but the pupils' hours.
        QCOMPARE(c.Compteur_heure_realise, 0.0f);
        QCOMPARE(c.Compteur_heure_avenir_eleve, 0.0f);
        QCOMPARE(c.Compteur_total_realise, 6.5f + 7.0f + free);
        QCOMPARE(c.Compteur_difference_realise, debt - c.Compteur_total_realise);
        QCOMPARE(c.schoolDays, 5);
        QCOMPARE(c.permanenceCount, 1);
    }

    void figuresOfLocalAuthorities()
    {
        PersonYear y = templateYear();
        y.permanenceDays = {{1, QDate(2024, 10, 22), 14, QString()}};
        y.weeklyPlanningTotal = 38;
        y.person.totalTempsTravailAnnuel = 1600;
        y.person.debut = QDate(2024, 9, 1);
        y.person.fin = QDate(2025, 8, 31);
        y.index();
        CalendarSettings s;
        s.collectiviteLocale = authority::ambrevale;
        HourCount c = Horaire_annuel_decompte_heure(y, s);
        QCOMPARE(c.rttEstimateText, QStringLiteral("Nombre de jour de RTT estimé : ") + formatNumber(c.rttSurplus / 7, QStringLiteral("0#.##")));
        QVERIFY(c.leaveDaysText.isEmpty());

        s.collectiviteLocale = authority::vaudrin;
        c = Horaire_annuel_decompte_heure(y, s);
        const float vaudrin = (c.Compteur_heure_en_presence_eleve + 14 - float(c.schoolDays + 1) * 7) / 7;
        QCOMPARE(c.rttEstimate, vaudrin < 0 ? 0.0 : double(vaudrin));

        s.collectiviteLocale = authority::essaulme;
        s.jourCongeDefaut = 32;
        c = Horaire_annuel_decompte_heure(y, s);
        QCOMPARE(c.leaveDaysText, QStringLiteral("Nbre de jours de congé autorisés : 51,00"));
        QCOMPARE(c.dayCountTexts.size(), 5);
        QVERIFY(c.rttEstimateText.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTheoretical)
#include "test_theoretical.moc"
