// The small school of the tests of the hours counts and their views.
#pragma once

#include "store/timevalues.h"
#include "shell/sharedvalues.h"
#include "support/testdb.h"
#include "tracking/actualhours.h"
#include "weeks/activity.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace calvenor::test {

// Parses "HH:mm" into a QTime; a string in any other form gives an invalid time, which the
// fixture's rows would then carry.
QTime t(const char *hhmm);

// The two values that period() writes to the Statut column of absences and authorisations.
inline const QString kAvec = QStringLiteral("Avec récupération");
inline const QString kSans = QStringLiteral("Sans récupération");
// The period most tests count: six weeks around the autumn holidays.
inline const QDate kFrom(2025, 10, 6);
// kFrom is a Monday and kTo the Sunday six weeks later, so the range holds whole weeks: 42 days,
// both ends included.
inline const QDate kTo(2025, 11, 16);

// The school of the tests (school year 2025-2026; autumn holidays from
// 19/10 to 02/11/2025):
//
//  MARTIN Léa works the template "Semaine" from Monday to Friday:
//    08:00-12:00 Ménage   sector Entretien, place Bâtiment A
//    13:00-16:00 Cuisine  sector Restauration x1,5, place Bâtiment B
//    16:00-17:00 Rangement without sector or place
//    17:00-17:30 Pause    not working time
//  i.e. 8 hours a day (9:30 weighted), every week from 29/09 to 16/11. An RTT
//  day on 08/10, an absence "Avec récupération" on 09/10 10:00-11:00, a
//  training on 10/10, a permanence day "Surveillance" on Wednesday 22/10
//  (08:00-12:00, 13:00-16:00: 7 hours), public holidays on 01/11 (Saturday in
//  the holidays, not counted) and 11/11 (counted, 7 hours); 12:30 of
//  particular adjustment.
//
//  DURAND Paul, fixed hours 09:00-12:00 (Entretien, Bâtiment A) and
//  14:00-15:00 (a sector that does not exist, no place) from Monday to
//  Friday, contract 13/10 to 07/11/2025.
//
//  ANCIEN Max, whose contract ended on 30/06/2025, with 50 hours of
//  adjustment.
struct School {
    // Must stay declared before `s`: members initialise in declaration order, and `s` binds to
    // db.store() in the constructor's initialiser list.
    TestDatabase db;
    Store &s;
    // Keys of the rows the constructor writes, kept for the tests' expectations; `aucun` and
    // `aucunLieu` are read from the shared values that Init_logiciel fills, not inserted here.
    qint64 entretien = 0, restauration = 0, aucun = 0;
    qint64 batimentA = 0, batimentB = 0, aucunLieu = 0;
    qint64 surveillance = 0;
    qint64 semaine = 0;
    // Keys of the three persons, in the order the constructor creates them.
    qint64 martin = 0, durand = 0, ancien = 0;
    // person() always writes `category`; `otherCategory` receives only the fixed-hours person,
    // moved there by the UPDATE at the end of the constructor.
    qint64 category = 0, otherCategory = 0;

    explicit School(Engine engine) : db(engine), s(db.store())
    {
        // Runs before any insert, since the two "no sector" keys on the next lines are read from
        // what it leaves in shared().
        Init_logiciel(s, shared());
        aucun = shared().Secteur_activite_aucun;
        aucunLieu = shared().Secteur_geographique_aucun;
        entretien = sector(QStringLiteral("Secteur_activite"), QStringLiteral("Entretien"), 0x00FF00u);
        restauration = sector(QStringLiteral("Secteur_activite"), QStringLiteral("Restauration"), 0x0000FFu);
        // A third activity sector that no activity uses; its key is not kept.
        sector(QStringLiteral("Secteur_activite"), QStringLiteral("Vide"), 0x808080u);
        batimentA = sector(QStringLiteral("Secteur_geographique"), QStringLiteral("Bâtiment A"), 0xFFFF00u);
        batimentB = sector(QStringLiteral("Secteur_geographique"), QStringLiteral("Bâtiment B"), 0x00FFFFu);
        // Each insert's result is kept and used later as that row's key: the permanence day below
        // refers to this one.
        surveillance = s.insert(QStringLiteral("Type_permanence"), {QStringLiteral("Nom type")}, {QStringLiteral("Surveillance")},
                                QStringLiteral("Numero type"));
        category = s.insert(QStringLiteral("Categorie_personnel"), {QStringLiteral("Nom")}, {QStringLiteral("Agents")},
                            QStringLiteral("Id_categorie"));
        otherCategory = s.insert(QStringLiteral("Categorie_personnel"), {QStringLiteral("Nom")}, {QStringLiteral("Direction")},
                                 QStringLiteral("Id_categorie"));

        semaine = s.insert(QStringLiteral("Modele_semaine"), {QStringLiteral("Nom Semaine")}, {QStringLiteral("Semaine")},
                           QStringLiteral("Code semaine"));
        // Weekdays 1 to 5 are Monday to Friday, each with the same four rows: 8 h of work a day (4
        // + 3 + 1), or 9.5 h weighted with Cuisine's 3 h counted at 1.5 (4 + 4.5 + 1).
        for (int d = 1; d <= 5; ++d) {
            add(weeks::ActivityTable::templates(), semaine, d, "08:00", "12:00", QStringLiteral("Ménage"), entretien, batimentA);
            add(weeks::ActivityTable::templates(), semaine, d, "13:00", "16:00", QStringLiteral("Cuisine"), restauration, batimentB,
                1.5f);
            // Rangement carries no sector and no place at all.
            add(weeks::ActivityTable::templates(), semaine, d, "16:00", "17:00", QStringLiteral("Rangement"), std::nullopt,
                std::nullopt);
            // Pause has sectors but passes work = false, so it is planned time that is not working
            // time.
            add(weeks::ActivityTable::templates(), semaine, d, "17:00", "17:30", QStringLiteral("Pause"), entretien, batimentA, 1.0f,
                false);
        }
        martin = person(QStringLiteral("MARTIN"), QStringLiteral("Léa"), QDate(2025, 9, 1), QDate(2026, 8, 31), false, 12.5f);
        // One annual-week row per Monday, stepping by seven days from the first Monday to the
        // last, seven weeks in all, each on template `semaine`.
        for (QDate m(2025, 9, 29); m <= QDate(2025, 11, 10); m = m.addDays(7))
            s.insertRow(QStringLiteral("Horaire annuel"),
                        {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")},
                        {martin, m, semaine});
        // A leave day with Rtt true.
        s.insertRow(QStringLiteral("Vacance_personnel"), {QStringLiteral("Id_personnel"), QStringLiteral("Jour"), QStringLiteral("Rtt")},
                    {martin, QDate(2025, 10, 8), true});
        // A one-hour absence inside the morning's Ménage, with the recovery statut, written by
        // period() into "Absences" (columns Notes and Code absence).
        period(QStringLiteral("Absences"), martin, QDateTime(QDate(2025, 10, 9), t("10:00")),
               QDateTime(QDate(2025, 10, 9), t("11:00")), QStringLiteral("Maladie"), kAvec);
        // The training runs from 00:00 to 23:59, covering every activity of that day.
        s.insert(QStringLiteral("Formation"),
                 {QStringLiteral("Code personnel"), QStringLiteral("Type de formation"), QStringLiteral("Date début"),
                  QStringLiteral("Date fin")},
                 {martin, QStringLiteral("Sécurité"), QDateTime(QDate(2025, 10, 10), t("00:00")),
                  QDateTime(QDate(2025, 10, 10), t("23:59"))},
                 QStringLiteral("Code formation"));
        // A permanence day stores both its total (7.0) and its two half-days; 08:00-12:00 and
        // 13:00-16:00 give 4 + 3 = 7, matching the total.
        s.insert(QStringLiteral("Jours_travailles"),
                 {QStringLiteral("Code personnel"), QStringLiteral("Jour"), QStringLiteral("nombre heures"), QStringLiteral("Commentaire"),
                  QStringLiteral("Type permanence"), QStringLiteral("Debut_matin"), QStringLiteral("Fin_matin"),
                  QStringLiteral("Debut_am"), QStringLiteral("Fin_am")},
                 {martin, QDate(2025, 10, 22), 7.0, QStringLiteral("Loge"), surveillance, t("08:00"), t("12:00"), t("13:00"),
                  t("16:00")},
                 QStringLiteral("Numero jour"));
        // Travail takes "Oui" or "Non" as text; Duree is the holiday's length in hours.
        holiday(martin, QDate(2025, 11, 1), QStringLiteral("Non"), 5.6f);
        holiday(martin, QDate(2025, 11, 11), QStringLiteral("Oui"), 7.0f);

        // Fixed hours and no adjustment; the contract starts and ends inside kFrom..kTo, so a
        // count over that range covers only part of the period.
        durand = person(QStringLiteral("DURAND"), QStringLiteral("Paul"), QDate(2025, 10, 13), QDate(2025, 11, 7), true, 0.0f);
        for (int d = 1; d <= 5; ++d) {
            add(weeks::ActivityTable::fixedWeekly(), durand, d, "09:00", "12:00", QStringLiteral("Accueil"), entretien, batimentA);
            // Sector key 9999 has no row in Secteur_activite, so this activity refers to a sector
            // that does not exist.
            add(weeks::ActivityTable::fixedWeekly(), durand, d, "14:00", "15:00", QStringLiteral("Courrier"), 9999, std::nullopt);
        }
        ancien = person(QStringLiteral("ANCIEN"), QStringLiteral("Max"), QDate(2024, 9, 1), QDate(2025, 6, 30), false, 50.0f);
        // Table and column names go through Store::q for quoting; the values are bound as
        // parameters, the first to the SET and the second to the WHERE.
        s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(Store::q(QStringLiteral("Personnel")), Store::q(QStringLiteral("Id_categorie")),
                                                                        Store::q(QStringLiteral("Code personnel"))),
               {otherCategory, durand});
    }

    // Inserts a sector into the given table with its colour's integer value passed as a double,
    // and Affichage_edt true.
    qint64 sector(const QString &table, const QString &name, quint32 colour)
    {
        return s.insert(table, {QStringLiteral("Nom"), QStringLiteral("Couleur"), QStringLiteral("Affichage_edt")},
                        {name, double(colour), true}, QStringLiteral("Numero secteur"));
    }
    // Builds one activity for a template (owner = template key) or a fixed weekly planning (owner
    // = person key) and inserts it; the duration comes from start and end through
    // activityDuration, so both must be "HH:mm".
    void add(const weeks::ActivityTable &table, qint64 owner, int weekday, const char *start, const char *end, const QString &comment,
             std::optional<qint64> sector, std::optional<qint64> place, float factor = 1.0f, bool work = true)
    {
        weeks::Activity a;
        a.owner = owner;
        a.weekday = weekday;
        a.start = t(start);
        a.end = t(end);
        a.duration = weeks::activityDuration(a.start, a.end, true);
        a.comment = comment;
        a.workTime = work;
        a.factor = factor;
        a.activitySector = sector;
        a.geographicSector = place;
        weeks::insertActivity(s, table, a);
    }
    // Every person gets the same 1607.0 in Total_heure_theorique, the category `category` and the
    // label "Réunions"; only the name, the contract dates, fixed hours and Heure libre vary.
    qint64 person(const QString &nom, const QString &prenom, const QDate &debut, const QDate &fin, bool fixed, float libre)
    {
        return s.insert(QStringLiteral("Personnel"),
                        {QStringLiteral("Nom"), QStringLiteral("Prénom"), QStringLiteral("Debut"), QStringLiteral("Fin"),
                         QStringLiteral("Horaire fixe"), QStringLiteral("Heure libre"), QStringLiteral("Total_heure_theorique"),
                         QStringLiteral("Id_categorie"), QStringLiteral("Libelle libre")},
                        {nom, prenom, debut, fin, fixed, libre, 1607.0, category, QStringLiteral("Réunions")},
                        QStringLiteral("Code personnel"));
    }
    // The table name picks the text column (Motif for "Autorisation_absence", Notes otherwise) and
    // the key column; any table other than "Autorisation_absence" is written with the absence
    // columns.
    void period(const QString &table, qint64 who, const QDateTime &from, const QDateTime &to, const QString &type,
                const QString &statut, const QString &notes = QString())
    {
        const bool authorisation = table == QLatin1String("Autorisation_absence");
        s.insert(table,
                 {QStringLiteral("Code personnel"), QStringLiteral("Type"), QStringLiteral("Debut"), QStringLiteral("Fin"),
                  QStringLiteral("Statut"), authorisation ? QStringLiteral("Motif") : QStringLiteral("Notes")},
                 {who, type, from, to, statut, notes},
                 authorisation ? QStringLiteral("Code autorisation") : QStringLiteral("Code absence"));
    }
    // Writes one holiday row for the person: the day, Travail as text and Duree in hours.
    void holiday(qint64 who, const QDate &day, const QString &travail, float hours)
    {
        s.insert(QStringLiteral("Jour_ferie_personnel"),
                 {QStringLiteral("Id_personnel"), QStringLiteral("Date_jour_ferie"), QStringLiteral("Travail"), QStringLiteral("Duree")},
                 {who, day, travail, hours}, QStringLiteral("Id_jour_ferie"));
    }
    // A detail row added by hand to a person's week record.
    void worked(qint64 who, const QDate &day, const char *start, const char *end, float hours, float factor, bool work,
                int overtime = 0, bool settled = false)
    {
        // The detail needs the Horaire_reel row of the person's week: it is looked up by the
        // Monday of `day`, generated for this person alone when missing, then looked up again.
        std::optional<tracking::WeekRecord> record = tracking::findWeekRecord(s, who, mondayOf(day));
        if (!record) {
            tracking::generateWeekRecords(s, mondayOf(day), QSet<qint64>{who});
            record = tracking::findWeekRecord(s, who, mondayOf(day));
        }
        // The row links to the week record by its key and writes `overtime` and `settled` into the
        // two overtime columns; the description is always "Renfort".
        s.insert(QStringLiteral("Detail_horaire_reel"),
                 {QStringLiteral("Numero horaire"), QStringLiteral("Jour"), QStringLiteral("Heure debut"), QStringLiteral("Heure fin"),
                  QStringLiteral("Duree"), QStringLiteral("Majoration"), QStringLiteral("Temps_travail"), QStringLiteral("heure_supp"),
                  QStringLiteral("heure_supp_regularise"), QStringLiteral("Description")},
                 {record->key, day, t(start), t(end), hours, factor, work, overtime, settled, QStringLiteral("Renfort")},
                 QStringLiteral("Numero detail"));
    }
};


// Logs a standard user in for the scope, with "Lecture" on one category.
struct LoggedIn {
    // Each construction creates a new user, so two instances create two users; the destructor only
    // resets the shared values.
    LoggedIn(Store &s, qint64 category);
    ~LoggedIn();
};

} // namespace calvenor::test
