// What a person owes and what the planning gives: the theoretical hours of a
// contract period, the hours that the planning yields with pupils, on
// permanence days and on public holidays, what of it is still to come after
// the last day of entered actual hours, the counts of days by kind, the
// estimates some local authorities use, and the counters of the annual hour
// count that the staff view shows.
//
// Every hour value is decimal hours in single precision.
#pragma once

#include "calendar/personyear.h"
#include "calendar/schoolcalendar.h"

#include <QDate>
#include <QString>

#include <array>

namespace calvenor::calendar {

// `Calcul_heures_annuelle_theorique`.
struct TheoreticalHours {
    float R0 = 0; // hours to work (tenured: the hours of the period)
    float R1 = 0; // non-tenured: theoretical hours of the working days
    float R2 = 0; // non-tenured: leave hours
};

// Tenured staff: H x Q, prorated when the period ends before a full year.
// Other staff: the weekdays of the period x D x Q, less the leave earned at C
// days a month (a month is 30 days). D: length of the contractual day; Q: the
// working-time share; H: annual hours of a full-time post; S, E: the period;
// C: leave days per month. A period without a start (or, for non-tenured
// staff, without an end) gives zeros.
TheoreticalHours Calcul_heures_annuelle_theorique(bool tenured, float D, float Q, float H, const QDate &S, const QDate &E,
                                                  float C);

// The hours with pupils: `Calcul_heures_avec_eleves_modele_semaine` and
// `Calcul_heures_avec_eleves_horaire_fixe`.
struct PupilHours {
    float withPupils = 0;   // hours of the school days of the period
    float realised = 0;     // hours of the actual-hours record that count as work
    float toCome = 0;       // hours with pupils after the last entered day
    float rttSurplus = 0;   // planned hours beyond the daily reference of 7 h (7 x Q for fixed hours)
    int schoolDays = 0;     // the school days that had planned hours
    QDate lastEntered;      // the last entered day the computation used (the period's end when none)
};

// A school day of the period: not inside a school holiday, not a Sunday
// (unless the person works nights), not a public holiday that counts.
bool isSchoolDay(const PersonYear &year, const QDate &day);
// The same, with the day's weekday (1 = Monday ... 7 = Sunday) already known.
bool isSchoolDay(const PersonYear &year, const QDate &day, int weekday);

PupilHours Calcul_heures_avec_eleves_modele_semaine(const PersonYear &year, const QDate &S, const QDate &E);
PupilHours Calcul_heures_avec_eleves_horaire_fixe(const PersonYear &year, const QDate &S, const QDate &E);

// The hours of all the person's permanence days, whatever their date.
float Calcul_heures_sans_eleves(const PersonYear &year);
// The number of the person's permanence rows.
int permanenceDayCount(const PersonYear &year);
// The permanence hours after the last day of actual hours counted as work
// (every permanence day when there is none).
float Calcul_heures_sans_eleves_avenir(const PersonYear &year);
// The hours of the counted public holidays within S..E (0 when not positive).
float Calcul_heures_jour_ferie(const PersonYear &year, const QDate &S, const QDate &E);
// The same from the day after the last day of actual hours counted as work to
// E (every counted holiday up to E when there is none).
float Calcul_heures_jour_ferie_avenir(const PersonYear &year, const QDate &E);

// `Calcul_jour_vacances`: the days of the period by kind.
struct DayCounts {
    enum Kind { Travail = 1, Vacances = 2, Permanence = 3, Ferie = 4 };
    int workingDays = 0;        // weekdays of school time
    int holidayDays = 0;        // weekdays of school holidays without permanence or RTT
    int permanenceDays = 0;     // permanence days during school holidays
    int rttDays = 0;            // RTT days during school holidays
    int publicHolidayDays = 0;  // the person's public holidays, counted or not
    // byMonth[month - 1][kind - 1]
    std::array<std::array<int, 4>, 12> byMonth{};
};
DayCounts Calcul_jour_vacances(const PersonYear &year, const QDate &S, const QDate &E);

// `Calcul_jour_jtl`: the free days of the local authority Essaulme, from the
// annual hours H, the weekly hours Wh and the period.
int Calcul_jour_jtl(float H, float Wh, const QDate &S, const QDate &E);

// Formats a number as the program's number masks do ("0#.##", "#0.##",
// "0#.00"), with the French decimal comma: integer digits from the first 0 of
// the mask are always written, optional decimals (#) drop their trailing
// zeros, and the decimal separator stays even when no decimal follows.
QString formatNumber(double value, const QString &mask);

// The counters of the annual hour count (names as the staff view keeps them)
// and the figures shown with them.
struct HourCount {
    QDate S; // the period counted
    QDate E;

    float Compteur_heure_en_presence_eleve = 0;
    float Compteur_heure_permanence = 0;
    float Compteur_jour_ferie = 0;
    float Compteur_ajustement_particulier = 0;
    float Compteur_total_heure = 0;
    float Compteur_total_theorique = 0;
    float Compteur_difference_theorique = 0;
    float Compteur_heure_realise = 0;
    float Compteur_heure_avenir_eleve = 0;
    float Compteur_heure_avenir_permanence = 0;
    float Compteur_heure_avenir_ferie = 0;
    float Compteur_total_realise = 0;
    float Compteur_difference_realise = 0;

    // The last day entered (`Date_fin_saisie`): what is realised runs up to
    // it, what is still to come starts after it.
    QDate Date_fin_saisie;

    float rttSurplus = 0;
    int schoolDays = 0;          // counted school days
    int permanenceCount = 0;     // the person's permanence rows
    DayCounts days;

    // "Reste à faire : " when the total is at most the debt, else "Dépassement : ".
    QString Texte_heure_difference;
    // The absolute difference as "hh:mm".
    QString Difference_heure;
    QString differenceText() const { return Texte_heure_difference + Difference_heure; }

    // Figures of particular local authorities (empty when not theirs).
    QString rttEstimateText;     // Ambrevale, Vaudrin: "Nombre de jour de RTT estimé : ..."
    double rttEstimate = 0;
    QString leaveDaysText;       // Essaulme: "Nbre de jours de congé autorisés : ..."
    double leaveDays = 0;
    // The texts of the day counts ("Nombre de jours de vacances : 50", ...),
    // with the two of Essaulme.
    QStringList dayCountTexts;
};

// The period a count walks: the contract period, a missing bound replaced by
// the bound of the school year (1 September of the school year, 31 August of
// the next year).
QPair<QDate, QDate> countPeriod(const PersonYear &year);

// The annual hour count of the staff view, computed from the person's year.
HourCount Horaire_annuel_decompte_heure(const PersonYear &year, const CalendarSettings &settings);

} // namespace calvenor::calendar
