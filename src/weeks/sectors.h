// The activity sectors and geographic sectors an activity belongs to (tables
// Secteur_activite and Secteur_geographique). Each table holds a row named
// " Aucun" (with a leading blank) that new activities default to.
#pragma once

#include "store/store.h"
#include "weeks/activity.h"

#include <QList>
#include <QString>

#include <optional>

namespace calvenor::weeks {

enum class SectorKind { Activity, Geographic };

struct Sector {
    qint64 key = 0;               // `Numero secteur`
    QString name;                 // `Nom`
    QString description;          // `Description`
    std::optional<Colour> colour; // `Couleur`
};

QString sectorTable(SectorKind kind);
// Every sector of the table, ordered by name (" Aucun" first).
QList<Sector> listSectors(Store &store, SectorKind kind);

// Choosing a geographic sector in an activity dialog adds its description to
// the comment: nothing when the comment already holds it (case ignored) or
// the description is empty, the description alone for an empty comment,
// otherwise after a line break.
QString commentWithSector(const QString &comment, const QString &description);

} // namespace calvenor::weeks
