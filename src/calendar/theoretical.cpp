/*
 * Computes the figures of a person's annual hour count: the hours owed for a period, the hours the
 * planning yields with pupils, on permanence days and on public holidays, the part still to come
 * after the last entered day, the day counts by kind, and the estimates of some local authorities.
 * The day walks step one date at a time and carry the weekday along rather than asking each date
 * for it. WeekLookups repeats the modified-week and annual-planning lookups only when the week
 * changes. Horaire_annuel_decompte_heure ties the functions together: countPeriod fixes S and E,
 * then the pupil walk chosen by the fixed-hours flag runs, then the permanence, holiday and
 * day-count functions fill the rest.
 */
#include "calendar/theoretical.h"

#include "store/timevalues.h"

#include <cmath>

namespace calvenor::calendar {

namespace {

// The Monday whose annual-planning row gives a date its template: d + 2 - the
// Sunday-first weekday (1 = Sunday ... 7 = Saturday), so that a Sunday takes
// the following week's row.
QDate planningWeekOf(const QDate &d, int weekday)
{
    // Converts the Monday-first weekday to Sunday-first (Monday 1 becomes 2, Sunday 7 becomes 1).
    // A Wednesday (3 becomes 4) gives d - 2, its own Monday; a Sunday (1) gives d + 1, the next
    // Monday.
    const int sundayFirst = weekday % 7 + 1;
    return d.addDays(2 - sundayFirst);
}

// The sum of single values, as an aggregate sums them: in double precision,
// rounded to single precision at the end.
template <typename Range, typename Pred>
float sumOf(const Range &rows, Pred pred)
{
    // Rows for which pred gives no value are skipped, and an empty range gives 0.
    double total = 0;
    for (const auto &row : rows)
        if (const auto v = pred(row))
            total += static_cast<double>(*v);
    return static_cast<float>(total);
}

// The week-keyed lookups of a walk through the days, asked again only when
// the week changes.
class WeekLookups {
public:
    explicit WeekLookups(const PersonYear &year) : m_year(year) {}

    // The modified week of the Monday of d.
    const ModifiedWeek *modifiedWeek(const QDate &monday)
    {
        // A default QDate never equals a valid Monday, so the first call always looks up. A null
        // result is cached as well, so a week without a modified row is not asked again.
        if (monday != m_modifiedKey) {
            m_modifiedKey = monday;
            m_modified = m_year.modifiedWeekStarting(monday);
        }
        return m_modified;
    }
    // The annual-planning row of the week starting on `monday` and its template.
    const AnnualWeek *annualWeek(const QDate &monday, const WeekdayHours **tpl)
    {
        if (monday != m_annualKey) {
            m_annualKey = monday;
            m_annual = m_year.annualWeekStarting(monday);
            // The template is looked up only when the week has an annual row.
            m_template = m_annual ? m_year.templateHours(m_annual->templateCode) : nullptr;
        }
        *tpl = m_template;
        return m_annual;
    }

private:
    // Held by reference: a WeekLookups must not outlive the PersonYear it reads.
    const PersonYear &m_year;
    QDate m_modifiedKey;
    const ModifiedWeek *m_modified = nullptr;
    QDate m_annualKey;
    const AnnualWeek *m_annual = nullptr;
    const WeekdayHours *m_template = nullptr;
};

} // namespace

// ------------------------------------------------------------------ debt

TheoreticalHours Calcul_heures_annuelle_theorique(bool tenured, float D, float Q, float H, const QDate &S, const QDate &E,
                                                  float C)
{
    TheoreticalHours r;
    if (!S.isValid())
        return r;
    if (tenured) {
        // A full year from S: prorated by days only when the period ends sooner.
        const QDate Y = S.addYears(1).addDays(-1);
        float T = H * Q;
        // An invalid E, or an E on or after Y, keeps the full H x Q.
        if (E.isValid() && Y > E)
            T = static_cast<float>(static_cast<double>(T) * double(S.daysTo(E)) / double(S.daysTo(Y)));
        r.R0 = T;
        return r;
    }
    if (!E.isValid())
        return r;
    // N counts both ends of the period.
    const qint64 N = S.daysTo(E) + 1;
    // Sundays after S up to E, each with its Saturday; S on a Sunday and E on
    // a Saturday have no partner inside the period.
    qint64 sundays = 0;
    if (E > S) {
        // Days to the first Sunday strictly after S: 7 when S is itself a Sunday, otherwise 7
        // minus its weekday (a Friday gives S + 2).
        const QDate firstSunday = S.addDays(7 - S.dayOfWeek() == 0 ? 7 : 7 - S.dayOfWeek());
        if (firstSunday <= E)
            sundays = firstSunday.daysTo(E) / 7 + 1;
    }
    // A counted Sunday lies after S, so the Saturday before it is inside the period too. Example:
    // S a Friday, E the Saturday 29 days later: N 30, Sundays S+2, +9, +16, +23 give 8, E adds 1,
    // so WE 9 and J 21.
    const qint64 WE = 2 * sundays + (S.dayOfWeek() == Qt::Sunday ? 1 : 0) + (E.dayOfWeek() == Qt::Saturday ? 1 : 0);
    const qint64 J = N - WE;
    // A month is 30 days, so the 30-day example gives M 1 and R2 = D x C x Q; with D 7 and Q 1, R1
    // is 21 x 7 = 147.
    const float M = static_cast<float>(N) / 30.0f;
    r.R1 = static_cast<float>(J) * D * Q;
    r.R2 = M * D * C * Q;
    r.R0 = r.R1 - r.R2;
    return r;
}

// ------------------------------------------------------------------ hours with pupils

bool isSchoolDay(const PersonYear &year, const QDate &day, int weekday)
{
    // Weekdays run 1 = Monday to 7 = Sunday; a Saturday is not excluded here.
    if (weekday == Qt::Sunday && !year.person.travailNuit)
        return false;
    // Without a calendar, no day is a school holiday.
    if (year.calendar && year.calendar->Test_vacance(day))
        return false;
    return !year.countedHolidayOn(day);
}

bool isSchoolDay(const PersonYear &year, const QDate &day)
{
    return isSchoolDay(year, day, day.dayOfWeek());
}

PupilHours Calcul_heures_avec_eleves_modele_semaine(const PersonYear &year, const QDate &S, const QDate &E)
{
    PupilHours r;
    r.realised = year.actual.anyWorked ? year.actual.worked : 0.0f;
    // With no actual hours counted as work, L is E; no day of the walk is after it, so toCome
    // stays 0.
    const QDate L = year.actual.anyWorked && year.actual.lastWorkedDay.isValid() ? year.actual.lastWorkedDay : E;
    r.lastEntered = L;
    // An invalid bound returns only `realised` and `lastEntered`.
    if (!S.isValid() || !E.isValid())
        return r;
    WeekLookups weeks(year);
    int weekday = S.dayOfWeek();
    // The weekday advances with the date: 7 % 7 + 1 wraps Sunday back to Monday.
    for (QDate d = S; d <= E; d = d.addDays(1), weekday = weekday % 7 + 1) {
        if (!isSchoolDay(year, d, weekday))
            continue;
        // d + 1 - weekday is the Monday of d's week (a Monday gives d, a Sunday gives d - 6).
        if (const ModifiedWeek *modified = weeks.modifiedWeek(d.addDays(1 - weekday))) {
            // A modified week replaces its template for the whole week.
            if (modified->days.has(weekday)) {
                const float h = modified->days.hours(weekday);
                r.withPupils += h;
                if (d > L)
                    r.toCome += h;
                // Only the hours beyond 7 are added; a short modified day takes nothing off the
                // surplus.
                if (h > 7)
                    r.rttSurplus += h - 7;
                ++r.schoolDays;
            }
        } else if (const WeekdayHours *tpl = nullptr; weeks.annualWeek(planningWeekOf(d, weekday), &tpl)) {
            if (tpl && tpl->has(weekday)) {
                const float h = tpl->hours(weekday);
                r.withPupils += h;
                if (d > L)
                    r.toCome += h;
                ++r.schoolDays;
                // Every planned day moves the surplus by h - 7 except a zero-hour Saturday; a 5 h
                // day takes 2 h off.
                if (!(weekday == Qt::Saturday && h == 0))
                    r.rttSurplus += h - 7;
            } else if (weekday != Qt::Saturday) {
                // A weekday other than Saturday that the template does not plan takes a full 7 h
                // off the surplus, yet adds no hours and no school day.
                r.rttSurplus -= 7;
            }
        }
    }
    return r;
}

PupilHours Calcul_heures_avec_eleves_horaire_fixe(const PersonYear &year, const QDate &S, const QDate &E)
{
    PupilHours r;
    r.realised = year.actual.anyWorked ? year.actual.workedWeighted : 0.0f;
    // The last entered day: the Sunday of the latest week record.
    const QDate L = year.actual.lastWeekStart.isValid() ? year.actual.lastWeekStart.addDays(6) : E;
    r.lastEntered = L;
    if (!S.isValid() || !E.isValid())
        return r;
    // The daily reference follows the working-time share: a quotite of 0.8 gives 5.6 h.
    const float reference = 7 * year.person.quotite;
    WeekLookups weeks(year);
    int weekday = S.dayOfWeek();
    for (QDate d = S; d <= E; d = d.addDays(1), weekday = weekday % 7 + 1) {
        if (!isSchoolDay(year, d, weekday))
            continue;
        if (const ModifiedWeek *modified = weeks.modifiedWeek(d.addDays(1 - weekday))) {
            if (modified->days.has(weekday)) {
                const float h = modified->days.hours(weekday);
                r.withPupils += h;
                if (d > L)
                    r.toCome += h;
                if (h > reference)
                    r.rttSurplus += h - reference;
                ++r.schoolDays;
            }
        } else {
            // With no modified week, the person's weekly planning gives the hours; no
            // annual-planning row is read here.
            const float h = year.weeklyPlanning.hours(weekday);
            r.withPupils += h;
            if (d > L)
                r.toCome += h;
            // Every day but a zero-hour Saturday counts as a school day and moves the surplus by h
            // - reference. That includes weekdays with 0 h, which take off the whole reference.
            if (weekday != Qt::Saturday || h > 0) {
                r.rttSurplus += h - reference;
                ++r.schoolDays;
            }
        }
    }
    return r;
}

// ------------------------------------------------------------------ permanence and holidays

float Calcul_heures_sans_eleves(const PersonYear &year)
{
    return sumOf(year.permanenceDays, [](const PermanenceDay &p) { return std::optional<float>(p.nombreHeures); });
}

int permanenceDayCount(const PersonYear &year)
{
    return int(year.permanenceDays.size());
}

float Calcul_heures_sans_eleves_avenir(const PersonYear &year)
{
    // Bounded only when actual hours count as work and carry a last day.
    const bool bounded = year.actual.anyWorked && year.actual.lastWorkedDay.isValid();
    const QDate L = year.actual.lastWorkedDay;
    return sumOf(year.permanenceDays, [&](const PermanenceDay &p) -> std::optional<float> {
        // When bounded, rows with no valid date or dated on or before L are skipped; when not
        // bounded, every row counts.
        if (bounded && !(p.jour.isValid() && p.jour > L))
            return std::nullopt;
        return p.nombreHeures;
    });
}

namespace {
float countedHolidayHours(const PersonYear &year, const QDate &from, const QDate &to)
{
    const float sum = sumOf(year.holidays, [&](const PersonalHoliday &h) -> std::optional<float> {
        // Only counted holidays that have a duration and a valid date contribute.
        if (!h.counted() || !h.hasDuree || !h.date.isValid())
            return std::nullopt;
        // An invalid bound leaves that side of the range open.
        if ((from.isValid() && h.date < from) || (to.isValid() && h.date > to))
            return std::nullopt;
        return h.duree;
    });
    // A negative total is reported as 0.
    return sum > 0 ? sum : 0.0f;
}
} // namespace

float Calcul_heures_jour_ferie(const PersonYear &year, const QDate &S, const QDate &E)
{
    return countedHolidayHours(year, S, E);
}

float Calcul_heures_jour_ferie_avenir(const PersonYear &year, const QDate &E)
{
    const bool bounded = year.actual.anyWorked && year.actual.lastWorkedDay.isValid();
    // Starting the day after L keeps L's own holiday with what is already realised; with no L, the
    // lower side is open.
    return countedHolidayHours(year, bounded ? year.actual.lastWorkedDay.addDays(1) : QDate(), E);
}

// ------------------------------------------------------------------ day counts

DayCounts Calcul_jour_vacances(const PersonYear &year, const QDate &S, const QDate &E)
{
    DayCounts c;
    if (!S.isValid() || !E.isValid())
        return c;
    // The month changes on the first day of the next one (asking each date
    // for its month costs more than the rest of the walk).
    int month = S.month();
    // `nextMonth` is the first day of the month after S, where the month number next changes.
    QDate nextMonth = QDate(S.year(), S.month(), 1).addMonths(1);
    int weekday = S.dayOfWeek();
    for (QDate d = S; d <= E; d = d.addDays(1), weekday = weekday % 7 + 1) {
        if (d == nextMonth) {
            month = d.month();
            // d is the first of a month here, so adding one month gives the first of the following
            // one.
            nextMonth = d.addMonths(1);
        }
        // Qt numbers Saturday 6 and Sunday 7.
        const bool weekend = weekday >= Qt::Saturday;
        int kind = 0;
        // The order of the tests sets precedence: a public holiday beats a school holiday, and
        // within a school holiday a permanence beats RTT. Public holidays and holiday permanences
        // count on weekends too.
        if (year.holidayOn(d)) {
            kind = DayCounts::Ferie;
            ++c.publicHolidayDays;
        } else if (year.calendar && year.calendar->Test_vacance(d)) {
            if (year.permanenceOn(d)) {
                kind = DayCounts::Permanence;
                ++c.permanenceDays;
            } else if (year.rttOn(d)) {
                // RTT days get no kind, so they are left out of byMonth.
                ++c.rttDays;
            } else if (!weekend) {
                kind = DayCounts::Vacances;
                ++c.holidayDays;
            }
        } else if (!weekend) {
            kind = DayCounts::Travail;
            ++c.workingDays;
        }
        // Kind 0 (RTT days and weekends that are neither holiday nor permanence) goes to no month.
        if (kind)
            ++c.byMonth[month - 1][kind - 1];
    }
    return c;
}

int Calcul_jour_jtl(float H, float Wh, const QDate &S, const QDate &E)
{
    if (!S.isValid() || !E.isValid())
        return 0;
    // `days` does not count E itself; W and Mo are the whole weeks and whole 30-day months in it.
    const qint64 days = S.daysTo(E);
    const double W = std::floor(double(days) / 7.0);
    const double Mo = std::floor(double(days) / 30.0);
    // Example: days 364, Wh 38, H 1607 give W 52 and Mo 12, so x = (1976 - 210 - 28 - 1607) / 7 =
    // 18.7, which returns 18.
    const double x = (double(Wh) * W - 2.5 * Mo * 7 - 28 - double(H)) / 7.0;
    return x < 0 ? 0 : int(std::floor(x));
}

// ------------------------------------------------------------------ formatting

QString formatNumber(double value, const QString &mask)
{
    const int point = int(mask.indexOf(QLatin1Char('.')));
    const QString intMask = point < 0 ? mask : mask.left(point);
    const QString fracMask = point < 0 ? QString() : mask.mid(point + 1);
    const int firstZero = int(intMask.indexOf(QLatin1Char('0')));
    // Counts the mask characters from the first 0 to the end of the integer part: "0#" gives 2,
    // "#0" gives 1.
    const int minIntDigits = firstZero < 0 ? 0 : int(intMask.size()) - firstZero;
    const int decimals = int(fracMask.size());
    // "##" requires no decimal and "00" requires two.
    const int requiredDecimals = int(fracMask.count(QLatin1Char('0')));

    const bool negative = value < 0;
    // std::round rounds halves away from zero: 3.456 with two decimals gives 346.
    const double scaled = std::round(std::fabs(value) * std::pow(10.0, decimals));
    QString digits = QString::number(scaled, 'f', 0);
    // Padding to decimals + 1 digits keeps at least one integer digit: 5 with two decimals becomes
    // "005".
    while (digits.size() < decimals + 1)
        digits.prepend(QLatin1Char('0'));
    QString integer = digits.left(digits.size() - decimals);
    QString fraction = digits.right(decimals);
    // With no required integer digit, a zero integer part is dropped entirely.
    if (integer == QLatin1String("0") && minIntDigits == 0)
        integer.clear();
    while (integer.size() < minIntDigits)
        integer.prepend(QLatin1Char('0'));
    while (fraction.size() > requiredDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString text = integer;
    if (point >= 0)
        text += QLatin1Char(',') + fraction;
    // The sign follows the rounded magnitude, so -0.001 with two decimals prints with no minus.
    // Example: 0.5 with "0#.##" gives "00,5", with "#0.##" gives "0,5", and 7 with "0#.00" gives
    // "07,00".
    if (negative && scaled != 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

// ------------------------------------------------------------------ the count

QPair<QDate, QDate> countPeriod(const PersonYear &year)
{
    // A default-constructed calendar has no current row, so the school year comes from today's
    // date.
    const int schoolYear = year.calendar ? year.calendar->schoolYear() : SchoolCalendar().schoolYear();
    const QDate S = year.person.debut.isValid() ? year.person.debut : QDate(schoolYear, 9, 1);
    const QDate E = year.person.fin.isValid() ? year.person.fin : QDate(schoolYear + 1, 8, 31);
    return {S, E};
}

HourCount Horaire_annuel_decompte_heure(const PersonYear &year, const CalendarSettings &settings)
{
    HourCount c;
    const auto [S, E] = countPeriod(year);
    c.S = S;
    c.E = E;
    const StaffMember &p = year.person;

    // The fixed-hours flag chooses the walk, which also sets the last entered day, the surplus and
    // the school days used below.
    const PupilHours pupils = p.horaireFixe ? Calcul_heures_avec_eleves_horaire_fixe(year, S, E)
                                            : Calcul_heures_avec_eleves_modele_semaine(year, S, E);
    c.Date_fin_saisie = pupils.lastEntered;
    c.rttSurplus = pupils.rttSurplus;
    c.schoolDays = pupils.schoolDays;
    c.permanenceCount = permanenceDayCount(year);

    c.Compteur_heure_en_presence_eleve = pupils.withPupils;
    c.Compteur_heure_permanence = Calcul_heures_sans_eleves(year);
    c.Compteur_jour_ferie = Calcul_heures_jour_ferie(year, S, E);
    c.Compteur_ajustement_particulier = p.heureLibre;
    c.Compteur_total_heure = c.Compteur_heure_en_presence_eleve + c.Compteur_heure_permanence + c.Compteur_jour_ferie
        + c.Compteur_ajustement_particulier;
    c.Compteur_total_theorique = p.totalHeureTheorique;
    // Positive when the planned total exceeds the hours owed.
    c.Compteur_difference_theorique = c.Compteur_total_heure - c.Compteur_total_theorique;
    c.Compteur_heure_realise = pupils.realised;
    c.Compteur_heure_avenir_eleve = pupils.toCome;
    c.Compteur_heure_avenir_permanence = Calcul_heures_sans_eleves_avenir(year);
    c.Compteur_heure_avenir_ferie = Calcul_heures_jour_ferie_avenir(year, E);
    c.Compteur_total_realise = c.Compteur_heure_realise + c.Compteur_heure_avenir_eleve + c.Compteur_heure_avenir_permanence
        + c.Compteur_heure_avenir_ferie + c.Compteur_ajustement_particulier;
    // The opposite sign of the theoretical difference: here a positive value means hours still
    // owed.
    c.Compteur_difference_realise = c.Compteur_total_theorique - c.Compteur_total_realise;

    c.Texte_heure_difference = c.Compteur_difference_theorique <= 0 ? QStringLiteral("Reste à faire : ")
                                                                    : QStringLiteral("Dépassement : ");
    c.Difference_heure = durationAsClockText(std::fabs(c.Compteur_difference_theorique));

    const QString &authority = settings.collectiviteLocale;
    if (authority == authority::ambrevale) {
        // The division is done in float before widening. Example: a 31.5 h surplus gives 4.5,
        // shown "04,5".
        c.rttEstimate = double(c.rttSurplus / 7);
        c.rttEstimateText = QStringLiteral("Nombre de jour de RTT estimé : ") + formatNumber(c.rttEstimate, QStringLiteral("0#.##"));
    } else if (authority == authority::vaudrin) {
        // Hours with pupils and on permanence beyond 7 h per school day and permanence row,
        // expressed in days; a negative result shows 0.
        const float x = (c.Compteur_heure_en_presence_eleve + c.Compteur_heure_permanence
                         - float(c.schoolDays + c.permanenceCount) * 7)
            / 7;
        c.rttEstimate = x < 0 ? 0.0 : double(x);
        c.rttEstimateText = QStringLiteral("Nombre de jour de RTT estimé : ") + formatNumber(c.rttEstimate, QStringLiteral("#0.##"));
    } else if (authority == authority::essaulme) {
        // Example: the default of 32 plus 18 JTL days gives 50, shown "50,00".
        c.leaveDays = settings.jourCongeDefaut + Calcul_jour_jtl(p.totalTempsTravailAnnuel, year.weeklyPlanningTotal, S, E);
        c.leaveDaysText = QStringLiteral("Nbre de jours de congé autorisés : ") + formatNumber(c.leaveDays, QStringLiteral("0#.00"));
    }

    // Day counts are computed for every authority; only Essaulme adds the working-day and
    // public-holiday lines.
    c.days = Calcul_jour_vacances(year, S, E);
    c.dayCountTexts = {QStringLiteral("Nombre de jours de vacances : %1").arg(c.days.holidayDays),
                       QStringLiteral("Nombre de jours de permanences : %1").arg(c.days.permanenceDays),
                       QStringLiteral("Nombre de jours de RTT : %1").arg(c.days.rttDays)};
    if (authority == authority::essaulme)
        c.dayCountTexts << QStringLiteral("Nombre de jours de travail :%1").arg(c.days.workingDays)
                        << QStringLiteral("Nombre de jours de ferie :%1").arg(c.days.publicHolidayDays);
    return c;
}

} // namespace calvenor::calendar
