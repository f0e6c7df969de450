// The classification of a day for a person: every day type, its hours,
// description and work flag, and the precedence between the layers.
#include "calendar/classification.h"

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

// Fills a Period field by field; the two ends go through setEnds rather than being assigned, and
// the description defaults to an empty QString.
Period period(qint64 key, const QDateTime &from, const QDateTime &to, const QString &type, const QString &statut,
              const QString &description = QString())
{
    Period p;
    p.key = key;
    p.setEnds(from, to);
    p.type = type;
    p.statut = statut;
    p.description = description;
    return p;
}

// Hour, minute and second default to zero, so at(2024, 9, 13, 14) is 13/09/2024 at 14:00:00.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// Whole days of absence, authorisation or training.
Period days(qint64 key, const QDate &from, const QDate &to, const QString &type, const QString &statut,
            const QString &description = QString())
{
    // Runs from 00:00:00 on the first date to 23:59:59 on the last, so days(2, 03/10, 03/10, …)
    // covers the whole of 03/10 and nothing of the next day.
    return period(key, QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(23, 59, 59)), type, statut, description);
}

// One person with every layer of a planning, each on dates of its own or
// stacked where the precedence is the point.
PersonYear fixture()
{
    PersonYear y;
    y.calendar = schoolCalendar();
    y.person.code = 7;
    y.person.debut = QDate(2024, 9, 2);
    y.person.fin = QDate(2025, 7, 4);

    // Ids are numbered from 1 in push order (size before the push plus one), and hasDuree is
    // always set, so each holiday carries the hours passed in, including 0.
    auto holiday = [&](const QDate &d, const QString &travail, float duree) {
        PersonalHoliday h;
        h.id = qint64(y.holidays.size()) + 1;
        h.date = d;
        h.travail = travail;
        h.hasDuree = true;
        h.duree = duree;
        y.holidays.push_back(h);
    };
    // Same numbering from 1 as the holidays; the brace order follows the permanence type's fields:
    // number, date, hours, comment.
    auto permanence = [&](const QDate &d, float hours, const QString &comment) {
        y.permanenceDays.push_back({qint64(y.permanenceDays.size()) + 1, d, hours, comment});
    };
    const QString avec = QStringLiteral("Avec récupération");
    const QString sans = QStringLiteral("Sans récupération");

    // Public holidays: on school time, in a school holiday, on an RTT day, and
    // one stacked on a permanence day and an absence.
    holiday(QDate(2024, 11, 11), QStringLiteral("Oui"), 7);
    // A holiday with travail "Non" and no hours, placed inside the autumn school holiday, which
    // the classification reports with work false.
    holiday(QDate(2024, 11, 1), QStringLiteral("Non"), 0);
    // "OUI" in capitals and 5.6 hours; the row for 08/05 expects those 5.6 hours back, so the
    // travail value is matched regardless of case.
    holiday(QDate(2025, 5, 8), QStringLiteral("OUI"), 5.6f);
    // The flag in a leave day marks it as RTT: testRtt shows 09/10, pushed with false, is not an
    // RTT day.
    y.leaveDays.push_back({QDate(2025, 5, 8), true});
    permanence(QDate(2024, 11, 11), 6, QStringLiteral("Sous le férié"));
    // Stacked under the 11/11 holiday together with the permanence above, so the holiday row
    // proves it outranks both.
    y.absences.push_back(days(1, QDate(2024, 11, 11), QDate(2024, 11, 11), QStringLiteral("Sous le férié"), sans));

    // RTT days: alone, with an absence (a weekday and a Saturday), with a
    // permanence day; a leave day that is not RTT.
    y.leaveDays.push_back({QDate(2024, 10, 2), true});
    y.leaveDays.push_back({QDate(2024, 10, 3), true});
    y.absences.push_back(days(2, QDate(2024, 10, 3), QDate(2024, 10, 3), QStringLiteral("Maladie"), sans));
    y.leaveDays.push_back({QDate(2024, 10, 5), true});
    // 05/10/2024 is a Saturday; its row expects the plain RTT description without the absence's
    // date and type.
    y.absences.push_back(days(3, QDate(2024, 10, 5), QDate(2024, 10, 5), QStringLiteral("Maladie"), sans));
    y.leaveDays.push_back({QDate(2024, 10, 8), true});
    permanence(QDate(2024, 10, 8), 7, QStringLiteral("Sous le RTT"));
    // Not RTT, so the classification falls through to an ordinary school day.
    y.leaveDays.push_back({QDate(2024, 10, 9), false});

    // School holidays: a permanence day over an absence, an absence alone
    // (weekday and Saturday).
    permanence(QDate(2024, 10, 23), 6.5f, QStringLiteral("Ménage"));
    // The permanence on the same date wins over this absence in the holiday, whatever its status.
    y.absences.push_back(days(4, QDate(2024, 10, 23), QDate(2024, 10, 23), QStringLiteral("Ignorée"), avec));
    // Spans 24 to 26 October; the 26th is a Saturday and is reported as plain holidays, not as an
    // absence.
    y.absences.push_back(days(5, QDate(2024, 10, 24), QDate(2024, 10, 26), QStringLiteral("Congé maladie"), sans));

    // School time, one stack per date.
    permanence(QDate(2024, 9, 10), 4, QStringLiteral("Seule"));
    permanence(QDate(2024, 9, 11), 4, QStringLiteral("Sous la formation"));
    // Two days, 11 and 12 September, with no status; its description goes after the type as
    // "Sécurité - Extincteurs".
    y.trainings.push_back(days(1, QDate(2024, 9, 11), QDate(2024, 9, 12), QStringLiteral("Sécurité"), QString(), QStringLiteral("Extincteurs")));
    permanence(QDate(2024, 9, 12), 4, QStringLiteral("Sous tout"));
    // With recovery, this absence outranks the training and permanence on 12/09 and turns the work
    // flag off.
    y.absences.push_back(days(6, QDate(2024, 9, 12), QDate(2024, 9, 12), QStringLiteral("Maladie"), avec));
    y.absences.push_back(days(7, QDate(2024, 9, 13), QDate(2024, 9, 13), QStringLiteral("Enfant malade"), sans));
    y.authorisations.push_back(period(1, at(2024, 9, 13, 14), at(2024, 9, 13, 16), QStringLiteral("RDV"), avec));
    permanence(QDate(2024, 9, 16), 4, QStringLiteral("Sous le refus"));
    y.trainings.push_back(days(2, QDate(2024, 9, 16), QDate(2024, 9, 16), QStringLiteral("Incendie"), QString(), QStringLiteral("Evacuation")));
    y.absences.push_back(days(8, QDate(2024, 9, 16), QDate(2024, 9, 16), QStringLiteral("Maladie"), avec));
    // A refused authorisation stacked on a training, an absence and a permanence; the day comes
    // out ordinary but keeps the absence's 8 hours.
    y.authorisations.push_back(period(2, at(2024, 9, 16, 9), at(2024, 9, 16, 10), QStringLiteral("Mariage"), QStringLiteral("Refusé")));
    y.authorisations.push_back(period(3, at(2024, 9, 19, 9), at(2024, 9, 19, 10), QStringLiteral("Jury"), QStringLiteral("Refusé")));
    // This status gives type 7 with the work flag off.
    y.authorisations.push_back(period(4, at(2024, 9, 20, 9), at(2024, 9, 20, 17), QStringLiteral("Convenance"), QStringLiteral("Congés sans soldes")));
    y.authorisations.push_back(period(5, at(2024, 9, 23, 9), at(2024, 9, 23, 17), QStringLiteral("Syndicat"), sans));
    y.absences.push_back(days(9, QDate(2024, 9, 24), QDate(2024, 9, 24), QStringLiteral("Maladie"), avec));
    // With this status the authorisation takes the day but keeps the 8 hours and work flag of the
    // absence under it.
    y.authorisations.push_back(period(6, at(2024, 9, 24, 9), at(2024, 9, 24, 10), QStringLiteral("Autre"), QStringLiteral("A voir")));
    permanence(QDate(2024, 9, 25), 4, QStringLiteral("Sous une absence au statut libre"));
    // An absence whose status is neither with nor without recovery; it wins the type but the day
    // keeps the permanence's work flag.
    y.absences.push_back(days(10, QDate(2024, 9, 25), QDate(2024, 9, 25), QStringLiteral("Absence"), QStringLiteral("?")));
    // An absence from the day before until noon, one covering a week, one
    // ending exactly at midnight, and two on the same day (the first wins).
    y.absences.push_back(period(11, at(2024, 9, 30, 8), at(2024, 10, 1, 12), QStringLiteral("Jusqu'à midi"), sans));
    y.absences.push_back(period(12, at(2024, 12, 2, 9), at(2024, 12, 6, 17), QStringLiteral("Semaine"), sans));
    // Ends at exactly 00:00:00 on 10/12, and the rows show that instant still counts 10/12 as
    // touched.
    y.absences.push_back(period(13, at(2024, 12, 9, 10), at(2024, 12, 10, 0, 0, 0), QStringLiteral("Minuit"), sans));
    y.absences.push_back(days(14, QDate(2024, 12, 12), QDate(2024, 12, 12), QStringLiteral("Premier"), sans));
    // Same date as the previous absence; only the one pushed first is reported.
    y.absences.push_back(days(15, QDate(2024, 12, 12), QDate(2024, 12, 12), QStringLiteral("Second"), avec));
    // Called after the last push, so every classification below sees the year with all its layers
    // filled in.
    y.index();
    return y;
}

} // namespace

class TestClassification : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classifies_data()
    {
        // Each row gives a date and the expected type, hours, description and work flag; the type
        // is an int so it compares directly against day.type.
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("type");
        QTest::addColumn<float>("hours");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("work");

        // The hours expected on rows where no layer supplies any.
        const float none = 0;
        // Contract bounds: the first and last days are inside.
        QTest::newRow("day before Debut") << QDate(2024, 9, 1) << 8 << none << "Hors contrat" << false;
        QTest::newRow("day of Debut") << QDate(2024, 9, 2) << 1 << none << "" << true;
        QTest::newRow("day of Fin") << QDate(2025, 7, 4) << 1 << none << "" << true;
        QTest::newRow("day after Fin") << QDate(2025, 7, 5) << 8 << none << "Hors contrat" << false;
        // In school time a Saturday is an ordinary working day.
        QTest::newRow("Saturday of school time") << QDate(2024, 9, 7) << 1 << none << "" << true;

        // Public holidays win over everything else.
        QTest::newRow("holiday over permanence and absence") << QDate(2024, 11, 11) << 9 << 7.0f << "Ferié" << true;
        QTest::newRow("holiday in a school holiday, not counted") << QDate(2024, 11, 1) << 10 << none << "Ferié" << false;
        QTest::newRow("holiday on an RTT day, OUI in capitals") << QDate(2025, 5, 8) << 15 << 5.6f << "Ferié" << true;

        // RTT days.
        QTest::newRow("RTT day") << QDate(2024, 10, 2) << 13 << 10.0f << "Absence pendant les RTT" << false;
        // On a weekday the description gains the date as dd/MM/yyyy and the absence type; the
        // Saturday row below keeps the bare text.
        QTest::newRow("absence on an RTT day") << QDate(2024, 10, 3) << 14 << 7.0f
                                               << "Absence pendant les RTT : 03/10/2024 : Maladie" << false;
        QTest::newRow("absence on an RTT Saturday") << QDate(2024, 10, 5) << 14 << 7.0f << "Absence pendant les RTT" << false;
        QTest::newRow("RTT day ignores a permanence day") << QDate(2024, 10, 8) << 13 << 10.0f << "Absence pendant les RTT" << false;
        QTest::newRow("leave day that is not RTT") << QDate(2024, 10, 9) << 1 << none << "" << true;

        // School holidays; their boundary days are school days.
        QTest::newRow("first boundary of the autumn holiday") << QDate(2024, 10, 19) << 1 << none << "" << true;
        // 19/10 and 04/11 are school days, so the holiday only starts on the 20th.
        QTest::newRow("day after the boundary") << QDate(2024, 10, 20) << 2 << 10.0f << "Vacances" << false;
        QTest::newRow("last boundary") << QDate(2024, 11, 4) << 1 << none << "" << true;
        // The permanence description keeps a trailing space after the comment.
        QTest::newRow("permanence over absence in holidays") << QDate(2024, 10, 23) << 3 << 6.5f << "Permanence : Ménage " << true;
        QTest::newRow("absence in holidays") << QDate(2024, 10, 24) << 5 << 7.0f
                                             << "Absence pendant les vacances : 24/10/2024 : Congé maladie" << false;
        QTest::newRow("absence on a holiday Saturday") << QDate(2024, 10, 26) << 5 << 7.0f << "Vacances" << false;
        QTest::newRow("a July day before the summer") << QDate(2025, 7, 1) << 1 << none << "" << true;

        // School time: authorisation > absence > training > permanence.
        QTest::newRow("permanence") << QDate(2024, 9, 10) << 3 << 4.0f << "Permanence : Seule " << true;
        // A training gives 8 hours, and its description joins the type and the description with "
        // - ".
        QTest::newRow("training over permanence") << QDate(2024, 9, 11) << 6 << 8.0f << "Formation : Sécurité - Extincteurs" << true;
        QTest::newRow("absence with recovery over training") << QDate(2024, 9, 12) << 4 << 8.0f << "Absent : Maladie" << false;
        QTest::newRow("authorisation over absence") << QDate(2024, 9, 13) << 7 << 8.0f << "Autorisation d'absence : RDV" << false;
        // A refused authorisation gives an ordinary type but keeps the description and the hours
        // of the layers under it.
        QTest::newRow("refused authorisation over every layer") << QDate(2024, 9, 16) << 1 << 8.0f
                                                                << "Autorisation d'absence : Mariage" << true;
        // With nothing under it, a refused authorisation carries no hours.
        QTest::newRow("refused authorisation alone") << QDate(2024, 9, 19) << 1 << none << "Autorisation d'absence : Jury" << true;
        QTest::newRow("authorisation without pay") << QDate(2024, 9, 20) << 7 << 8.0f << "Autorisation d'absence : Convenance" << false;
        // Without recovery, the work flag stays on; compare the row for 20/09 just above, where it
        // is off.
        QTest::newRow("authorisation without recovery") << QDate(2024, 9, 23) << 7 << 8.0f << "Autorisation d'absence : Syndicat" << true;
        QTest::newRow("authorisation of another status keeps the absence's hours and flag")
            << QDate(2024, 9, 24) << 7 << 8.0f << "Autorisation d'absence : Autre" << false;
        QTest::newRow("absence of another status keeps the permanence's flag") << QDate(2024, 9, 25) << 4 << 8.0f << "Absent : Absence" << true;

        // Which absences touch a day.
        QTest::newRow("absence that starts in the morning") << QDate(2024, 9, 30) << 4 << 8.0f << "Absent : Jusqu'à midi" << true;
        QTest::newRow("absence from the day before to noon") << QDate(2024, 10, 1) << 4 << 8.0f << "Absent : Jusqu'à midi" << true;
        QTest::newRow("middle of a week of absence") << QDate(2024, 12, 4) << 4 << 8.0f << "Absent : Semaine" << true;
        QTest::newRow("absence ending at midnight touches that day") << QDate(2024, 12, 10) << 4 << 8.0f << "Absent : Minuit" << true;
        QTest::newRow("day after an absence") << QDate(2024, 12, 11) << 1 << none << "" << true;
        QTest::newRow("first of two absences") << QDate(2024, 12, 12) << 4 << 8.0f << "Absent : Premier" << true;
    }

    // Built once for all rows through the static local and never changed here, so rows cannot
    // affect one another.
    void classifies()
    {
        QFETCH(QDate, date);
        QFETCH(int, type);
        QFETCH(float, hours);
        QFETCH(QString, description);
        QFETCH(bool, work);
        static const PersonYear year = fixture();
        const DayClass day = Recherche_type_journee(year, date);
        QCOMPARE(day.type, type);
        // QCOMPARE on floats is a fuzzy comparison, so values such as 5.6f and 6.5f match.
        QCOMPARE(day.hours, hours);
        QCOMPARE(day.description, description);
        QCOMPARE(day.work, work);
    }

    void testRtt()
    {
        // A fresh fixture, independent of the static one in classifies.
        const PersonYear year = fixture();
        QVERIFY(Test_rtt(year, QDate(2024, 10, 2)));
        QVERIFY(!Test_rtt(year, QDate(2024, 10, 9))); // a leave day that is not RTT
        // A date with no leave day at all is not RTT either.
        QVERIFY(!Test_rtt(year, QDate(2024, 10, 10)));
    }

    void personWithoutContractDatesIsNeverOutside()
    {
        PersonYear year = fixture();
        // With both dates null, no date is out of contract, however far from the school year.
        year.person.debut = QDate();
        year.person.fin = QDate();
        QCOMPARE(Recherche_type_journee(year, QDate(1990, 1, 1)).type, int(daytype::Ordinaire));
        QCOMPARE(Recherche_type_journee(year, QDate(2030, 1, 1)).type, int(daytype::Ordinaire));
        // Only the start: the end is open.
        year.person.debut = QDate(2024, 9, 2);
        QCOMPARE(Recherche_type_journee(year, QDate(2024, 9, 1)).type, int(daytype::HorsContrat));
        QCOMPARE(Recherche_type_journee(year, QDate(2030, 1, 1)).type, int(daytype::Ordinaire));
    }
};

QTEST_GUILESS_MAIN(TestClassification)
#include "test_classification.moc"
