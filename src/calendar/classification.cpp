/*
 * Classifies one date for one person by testing the planning layers in turn and returning as soon
 * as one layer settles the day. The contract bounds, a public holiday, a school holiday and an RTT
 * day each end the search. A school-time day instead lets permanence, training, absence and
 * authorisation overwrite the same DayClass one after another. The store overload reads the
 * person's days and then delegates to the in-memory version.
 */
#include "calendar/classification.h"

namespace calvenor::calendar {

namespace {

// Statuses are compared exactly, including case and accents. A status matching none of these
// leaves the work flag and hours as an earlier layer set them.
const QString kStatutAvecRecuperation = QStringLiteral("Avec récupération");
const QString kStatutSansRecuperation = QStringLiteral("Sans récupération");
const QString kStatutRefuse = QStringLiteral("Refusé");
const QString kStatutSansSolde = QStringLiteral("Congés sans soldes");

// Two-digit day and month with a four-digit year. It appears only inside absence descriptions.
QString shortDate(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// The permanence layer: the day's hours are those of the permanence row.
void applyPermanence(DayClass &day, const PermanenceDay &p)
{
    // Replaces hours, description (with a trailing space) and the work flag, so anything a layer
    // set before it is lost.
    day.hours = p.nombreHeures;
    day.description = QStringLiteral("Permanence : ") + p.commentaire + QLatin1Char(' ');
    day.work = true;
    day.type = daytype::Permanence;
}

} // namespace

// Goes through rttOn, which looks only at the person's leave days marked as RTT.
bool Test_rtt(const PersonYear &year, const QDate &date)
{
    return year.rttOn(date);
}

DayClass Recherche_type_journee(const PersonYear &year, const QDate &date)
{
    // A default DayClass has type Echec and 0 hours, so an invalid date comes back as a failed
    // classification.
    DayClass day;
    if (!date.isValid())
        return day;
    const StaffMember &person = year.person;

    // 1. Outside the contract period (an empty bound sets no limit).
    if ((person.debut.isValid() && date < person.debut) || (person.fin.isValid() && date > person.fin)) {
        day.type = daytype::HorsContrat;
        day.hours = 0;
        day.description = QStringLiteral("Hors contrat");
        day.work = false;
        return day;
    }

    // 2-3. The provisional type: RTT day, else school holiday, else school time.
    const PersonalHoliday *holiday = year.holidayOn(date);
    // Work defaults to true here. A school-time day with no layer at all therefore counts as
    // worked, with 0 hours.
    day.work = true;
    int t = daytype::Ordinaire;
    if (Test_rtt(year, date))
        t = daytype::Rtt;
    else if (year.calendar && year.calendar->Test_vacance(date))
        t = daytype::Vacances;

    // 4. A public holiday of the person wins over everything else.
    if (holiday) {
        // The holiday type follows the provisional type: an RTT day that is also a holiday gives
        // FerieRtt (15). Hours come from the holiday's duration, and the day counts as work only
        // when its Travail text is "oui".
        day.type = t == daytype::Vacances ? daytype::FerieVacances : t == daytype::Rtt ? daytype::FerieRtt : daytype::Ferie;
        day.hours = holiday->duree;
        day.description = QStringLiteral("Ferié");
        day.work = holiday->counted();
        return day;
    }

    // 5. The absence that touches the day, if any.
    const Period *absence = PersonYear::firstTouching(year.absences, date);
    // Saturday changes only the description: the date and absence type are left out.
    const bool saturday = date.dayOfWeek() == Qt::Saturday;

    // 6. School holiday: a permanence day wins over an absence.
    if (t == daytype::Vacances) {
        // Permanence is tested before the absence, so an absence on a permanence day during school
        // holidays is ignored.
        if (const PermanenceDay *p = year.permanenceOn(date)) {
            applyPermanence(day, *p);
        } else if (!absence) {
            day.type = daytype::Vacances;
            day.hours = 10;
            day.description = QStringLiteral("Vacances");
            day.work = false;
        } else {
            day.type = daytype::AbsenceVacances;
            day.hours = 7;
            day.description = saturday ? QStringLiteral("Vacances")
                                       : QStringLiteral("Absence pendant les vacances : ") + shortDate(date) + QStringLiteral(" : ")
                    + absence->type;
            day.work = false;
        }
        return day;
    }

    // 7. RTT day: only an absence changes it.
    if (t == daytype::Rtt) {
        day.work = false;
        if (!absence) {
            day.type = daytype::Rtt;
            day.hours = 10;
            day.description = QStringLiteral("Absence pendant les RTT");
        } else {
            day.type = daytype::AbsenceRtt;
            day.hours = 7;
            day.description = saturday ? QStringLiteral("Absence pendant les RTT")
                                       : QStringLiteral("Absence pendant les RTT : ") + shortDate(date) + QStringLiteral(" : ")
                    + absence->type;
        }
        return day;
    }

    // 8. School time: each later layer overrides what an earlier one set.
    day.type = daytype::Ordinaire;
    // Example: a day with both a training and an absence. The training sets 8 hours and work true,
    // then the absence replaces the type and description. Work stays true unless the absence
    // status is one of the two recuperation values.
    if (const PermanenceDay *p = year.permanenceOn(date))
        applyPermanence(day, *p);
    const Period *authorisation = PersonYear::firstTouching(year.authorisations, date);
    if (const Period *training = PersonYear::firstTouching(year.trainings, date)) {
        day.description = QStringLiteral("Formation : ") + training->type + QStringLiteral(" - ") + training->description;
        day.work = true;
        day.hours = 8;
        day.type = daytype::Formation;
    }
    if (absence) {
        day.hours = 8;
        day.description = QStringLiteral("Absent : ") + absence->type;
        if (absence->statut == kStatutAvecRecuperation)
            day.work = false;
        else if (absence->statut == kStatutSansRecuperation)
            day.work = true;
        day.type = daytype::Absence;
    }
    if (authorisation) {
        day.description = QStringLiteral("Autorisation d'absence : ") + authorisation->type;
        const QString &statut = authorisation->statut;
        // A refused authorisation also resets work to true, even when an absence before it set
        // false.
        if (statut == kStatutRefuse) {
            day.work = true;
            day.type = daytype::Ordinaire;
        } else {
            // Any other status keeps the earlier hours and work, yet still sets the type to
            // Autorisation.
            if (statut == kStatutAvecRecuperation || statut == kStatutSansSolde) {
                day.work = false;
                day.hours = 8;
            } else if (statut == kStatutSansRecuperation) {
                day.work = true;
                day.hours = 8;
            }
            day.type = daytype::Autorisation;
        }
    }
    return day;
}

DayClass Recherche_type_journee(Store &store, const QDate &date, qint64 code)
{
    // Each call loads the school calendar and the seven day-level statements of one person afresh,
    // so loops over many days should avoid it.
    const std::optional<PersonYear> year = loadPersonYear(store, code, SchoolCalendar::load(store), YearParts::Days);
    return year ? Recherche_type_journee(*year, date) : DayClass{};
}

} // namespace calvenor::calendar
