// The small reference lists that activities and staff records point to: the
// activity sectors, the geographic sectors (each activity's colour on the
// weekly grids and its sector in the hour counts) and the grades (a field of
// the staff record).
//
// Each sector table has a row " Aucun" (leading blank): the sector of
// activities that have none. It can be neither modified nor deleted. A sector
// still used by an activity — of a week template, a modified week, a fixed
// weekly planning or the actual hours — cannot be deleted, nor a grade still
// given to a person, so that nothing loses its sector or grade silently.
#pragma once

#include "shell/refusal.h"
#include "store/optimistic.h"
#include "store/store.h"

#include <QList>
#include <QString>

#include <optional>

namespace calvenor::admin {

enum class SectorKind { Activity, Geographic };

// "Secteur_activite" or "Secteur_geographique".
QString sectorTable(SectorKind kind);

// The name of the sector of activities without a sector.
inline const QString noSectorName = QStringLiteral(" Aucun");
inline constexpr double whiteColour = 16777215; // a colour as blue * 65536 + green * 256 + red

struct Sector {
    qint64 key = 0; // `Numero secteur`; 0 for a sector not yet stored
    QString nom;
    QString description;
    double couleur = whiteColour;
    bool affichageEdt = true;
};

// Every sector of the table, ordered by name (" Aucun" first).
QList<Sector> listSectors(Store &store, SectorKind kind);
std::optional<Sector> loadSector(Store &store, SectorKind kind, qint64 key);

// Stores a sector: a new one (key 0) is inserted and its key returned; an
// existing one is updated (its `Affichage_edt` left as it is). Refused: an
// empty name, a name longer than 255 characters, changing " Aucun" or naming
// another sector so.
// With `version` (read with sectorRecordRows when the sector was opened), an
// existing sector that another workstation changed or deleted meanwhile is
// not written (RecordChanged); the version then follows the save.
qint64 saveSector(Store &store, SectorKind kind, const Sector &sector, RecordVersion *version = nullptr);
// The values of a sector that saveSector writes.
RecordRows sectorRecordRows(SectorKind kind, qint64 key);

// True when an activity of any schedule uses the sector.
bool sectorInUse(Store &store, SectorKind kind, qint64 key);

enum class DeleteOutcome { Deleted, Protected, InUse };
// Deletes the sector unless it is " Aucun" (Protected) or used (InUse).
DeleteOutcome deleteSector(Store &store, SectorKind kind, qint64 key);

// A new sector named `name` with the description, colour and timetable flag
// of the sector `sourceKey`; returns its key. Refused: an empty name, a
// source that no longer exists.
qint64 duplicateSector(Store &store, SectorKind kind, qint64 sourceKey, const QString &name);

// "Suppression des secteurs d'activités dans les horaires": every activity of
// the week templates, the fixed weekly plannings and the actual hours gets the
// " Aucun" activity and geographic sectors. The modified weeks are left as
// they are.
void resetSectorsInSchedules(Store &store, qint64 noActivitySector, qint64 noGeographicSector);

// ---------------------------------------------------------------------------
// Grades.

struct Grade {
    qint64 key = 0; // `Code grade`
    QString libelle; // `Libellé emploi`
};

QList<Grade> listGrades(Store &store);
std::optional<Grade> loadGrade(Store &store, qint64 key);
// Inserts (key 0) or updates; returns the key. An empty name is refused. With
// `version` (gradeRecordRows), a grade changed or deleted meanwhile by another
// workstation is not written (RecordChanged).
qint64 saveGrade(Store &store, const Grade &grade, RecordVersion *version = nullptr);
RecordRows gradeRecordRows(qint64 key);
bool gradeInUse(Store &store, qint64 key);
// Deletes the grade unless a person has it (InUse).
DeleteOutcome deleteGrade(Store &store, qint64 key);

} // namespace calvenor::admin
