// The periods a person is away from the planned work: absences (`Absences`),
// absence authorisations (`Autorisation_absence`) and training
// (`Formation`). Each is a start and an end (a day and a time of day), a
// type or reason, a free text and, for the first two, a status whose value
// "Avec récupération" makes the period time the person owes.
#pragma once

#include "store/optimistic.h"
#include "store/store.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace calvenor::tracking {

enum class PeriodKind { Absence, Authorisation, Training };

struct PeriodRecord {
    qint64 key = 0;    // `Code absence`, `Code autorisation`, `Code formation`; 0 for a new one
    qint64 person = 0; // `Code personnel`
    QString type;      // `Type` (the reason), or `Type de formation`
    QDateTime debut;   // `Debut`, or `Date début`
    QDateTime fin;     // `Fin`, or `Date fin`
    QString text;      // `Notes` (absence), `Motif` (authorisation), `Description` (training)
    QString statut;    // `Statut`; not used for training
};

// The statuses the dialogs offer, in this order: "Sans récupération",
// "Avec récupération". An authorisation may also hold "Refusé" or
// "Congés sans soldes".
QStringList statusChoices();
inline const QString statusWithMakeUp = QStringLiteral("Avec récupération");

// The person's periods of one kind, the latest start first.
QList<PeriodRecord> listPeriods(Store &store, PeriodKind kind, qint64 person);
// With `version`, the period's version as read, for savePeriod().
std::optional<PeriodRecord> readPeriod(Store &store, PeriodKind kind, qint64 key, RecordVersion *version = nullptr);
// The columns of one period that its dialog writes.
RecordRows periodRecordRows(PeriodKind kind, qint64 key);

// What a dialog refuses to save, and which field to go back to.
struct PeriodProblem {
    enum Field { EndDate, Type };
    Field field = EndDate;
    QString message;
};
// Absences and authorisations: an end earlier than the start (day and time).
// Training: an end day earlier than the start day (an earlier time on the same
// day is accepted), then an empty type.
std::optional<PeriodProblem> checkPeriod(PeriodKind kind, const PeriodRecord &period);
// The title of the refusal box.
QString periodProblemTitle();

// Writes the period (a new row when key is 0, whose key is then written into
// period.key). Throws Refusal when checkPeriod finds a problem. With the
// `version` read by readPeriod(), a period that another workstation changed
// or deleted meanwhile is refused (RecordChanged, nothing written).
qint64 savePeriod(Store &store, PeriodKind kind, PeriodRecord &period, RecordVersion *version = nullptr);
void deletePeriod(Store &store, PeriodKind kind, qint64 key);

} // namespace calvenor::tracking
