// The follow-ups that set absences against the hours actually worked:
//
//  - the overtime follow-up of one person: the overtime rows of the record of
//    actual hours (`heure_supp` above 0) with their weighted durations, the
//    absences and authorisations "Avec récupération" with the planned time
//    they really cover, and the balance of the two (negative when the person
//    owes time);
//  - the absence follow-up: absences and authorisations filtered by person,
//    reason and kind, each with the planned time it covers.
//
// With a login in force, only the persons of the categories the user may see
// are offered and listed.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

namespace calvenor {
class Store;
}

namespace calvenor::tracking {

// A person offered by the follow-ups' lists.
struct FollowUpPerson {
    qint64 code = 0;
    QString nom;
    QString prenom;
    QString label() const { return prenom + QLatin1Char(' ') + nom; } // "Prénom Nom"
};
// Every person the user may see, by name (then first name, then code).
QList<FollowUpPerson> followUpPersons(Store &store);

// ---------------------------------------------------------------------------
// Overtime

struct OvertimeRow {
    QDate day;
    QTime start;
    QTime end;
    float duration = 0; // `Duree`
    float factor = 1;   // `Majoration`
    bool settled = false; // `heure_supp_regularise`
    QString description;
    float weighted() const { return duration * factor; }
};

// A period "Avec récupération" and the planned time it covers.
struct MakeUpPeriod {
    bool authorisation = false; // "Autorisation d'absence"; else "Absent"
    qint64 key = 0;
    QDateTime start;
    QDateTime end;
    QString type;
    QString remark;  // `Notes`, or `Motif`
    double seconds = 0;
    QString kindText() const;
};

struct OvertimeFollowUp {
    qint64 person = 0;
    bool hasRecords = false;        // the person has week records (else no row, no "Total" row)
    std::vector<OvertimeRow> rows;  // by week, then day, then start
    float durationTotal = 0;        // added in single precision, as listed
    float weightedTotal = 0;
    qint64 weightedSeconds = 0;     // the weighted total in whole seconds (an exact half to the even neighbour)
    std::vector<MakeUpPeriod> periods; // absences, then authorisations, each by start
    double absenceSeconds = 0;
    double differenceSeconds() const { return double(weightedSeconds) - absenceSeconds; }
};

// Throws StoreError. A person the user may not see gives an empty follow-up.
OvertimeFollowUp loadOvertime(Store &store, qint64 person);

// Seconds as hours text ("-3:30").
QString secondsAsHours(double seconds);

// ---------------------------------------------------------------------------
// Absences

enum class AbsenceKind { All, Authorisations, Absences };

struct AbsenceFilter {
    std::optional<qint64> person;  // nothing: everybody ("Toutes les personnes")
    std::optional<QString> reason; // nothing: every reason ("Tous les motifs")
    AbsenceKind kind = AbsenceKind::All;
};

struct AbsenceLine {
    bool authorisation = false;
    qint64 key = 0;
    qint64 person = 0;
    QString personName; // "Prénom Nom"
    QString type;
    QDateTime start;
    QDateTime end;
    double seconds = 0; // planned time covered
    QString notes;      // `Notes`, or `Motif`
    QString statut;
};

// Every absence, then every authorisation, of the filter (each by key).
std::vector<AbsenceLine> loadAbsences(Store &store, const AbsenceFilter &filter);
// The reasons found in absences and authorisations, sorted, each once.
QStringList absenceReasons(Store &store);

} // namespace calvenor::tracking
