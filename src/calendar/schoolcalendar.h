// The school calendar (one row of dates per school year), the test that tells
// whether a date falls in a school holiday, and the program-wide settings that
// the calendar rules read from `Constantes`.
#pragma once

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

namespace calvenor {
class Store;
}

namespace calvenor::calendar {

// One row of `Vacances`. Only the date of each boundary is used; an empty
// boundary is an invalid QDate and never compares true.
struct SchoolYear {
    QString zone;
    QDate debutAnnee;      // `debut annee`: the start of classes ("Rentrée")
    QDate debutToussaint;  // autumn holiday boundaries
    QDate finToussaint;
    QDate debutNoel;       // Christmas
    QDate finNoel;
    QDate debutFevrier;    // winter
    QDate finFevrier;
    QDate debutPaques;     // spring
    QDate finPaques;
    QDate finAnnee;        // `fin annee`: last day of classes before the summer
    bool anneeEnCours = false;
};

// The school years of the database, in ascending order of `debut annee`.
class SchoolCalendar {
public:
    SchoolCalendar() = default;
    // Rows in any order; they are put in the order the rules walk them
    // (ascending `debut annee`, an empty one first).
    explicit SchoolCalendar(std::vector<SchoolYear> years);

    // Reads every `Vacances` row.
    static std::shared_ptr<const SchoolCalendar> load(Store &store);

    // True when the date lies strictly inside a holiday period: one of the four
    // holidays of a school year (the boundary days are school days), or the
    // summer between the `fin annee` of one row and the `debut annee` of the
    // next. Before the first row's start and after the last row's end is
    // school time.
    bool Test_vacance(const QDate &date) const;

    const std::vector<SchoolYear> &years() const { return m_years; }
    // The row marked `annee_en_cours`, or null.
    const SchoolYear *current() const;
    // `Annee_scolaire`: the calendar year of the current row's `debut annee`;
    // without a current row, the school year that holds `today` (September on).
    int schoolYear(const QDate &today = QDate::currentDate()) const;

private:
    struct Span {
        qint64 after;  // julian day of the last school day before the holiday
        qint64 before; // julian day of the first school day after it
    };
    std::vector<SchoolYear> m_years;
    std::vector<Span> m_spans; // the open intervals, for the test
    // The same answer day by day over the span of the calendar, so that the
    // rules that walk a whole year test each day in constant time.
    qint64 m_firstDay = 0;
    std::vector<bool> m_holidayDays;
};

// The settings of `Constantes` that the calendar rules read.
struct CalendarSettings {
    float dureeAnnuel = 0;                     // `Duree_annuel`
    float dureeJourFerie = 0;                  // `Duree jour ferie` (tenured staff)
    int modeJourFerie = 0;                     // `Duree_temps_travail_jour_ferie`
    float dureeJourFerieNonTitulaire = 7;      // `Duree_jour_ferie_non_titulaire`
    int modeJourFerieNonTitulaire = 1;         // `Duree_temps_travail_jour_ferie_non_titulaire`
    QString collectiviteLocale = QStringLiteral("Autres collectivités"); // `Collectivite_locale`
    int jourCongeDefaut = 32;                  // `jour_conge_defaut`
    float heureLibre = 0;                      // `Heure libre`
    bool communLibre = true;                   // `Commun libre`
    bool jtl = false;                          // `Jtl`

    // Reads the `Constantes` row; throws StoreError MissingReferenceRow without one.
    static CalendarSettings load(Store &store);
};

// How a public holiday counts for a person (the mode of the settings).
enum class HolidayMode { FixedDuration = 0, RealDuration = 1, NoHours = 2 };

// The local authorities whose rules differ (values of `Collectivite_locale`).
namespace authority {
inline const QString ambrevale = QStringLiteral("Conseil général de l'Ambrevale");
inline const QString essaulme = QStringLiteral("Conseil général de l'Essaulme");
inline const QString vaudrin = QStringLiteral("Conseil régional Vaudrin");
inline const QString corvelle = QStringLiteral("Conseil régional Corvelle");
} // namespace authority

} // namespace calvenor::calendar
