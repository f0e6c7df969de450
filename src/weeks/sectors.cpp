/*
 * Reads the sectors of one of two tables, chosen by kind, and merges a sector description into an
 * activity comment. listSectors orders by name, then key, and leaves the colour empty when the
 * column is null.
 */
#include "weeks/sectors.h"

#include <QSqlQuery>

#include <cmath>

namespace calvenor::weeks {

QString sectorTable(SectorKind kind)
{
    return kind == SectorKind::Activity ? QStringLiteral("Secteur_activite") : QStringLiteral("Secteur_geographique");
}

QList<Sector> listSectors(Store &store, SectorKind kind)
{
    QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, %4")
                                     .arg(quotedList({QStringLiteral("Numero secteur"), QStringLiteral("Nom"),
                                                      QStringLiteral("Description"), QStringLiteral("Couleur")}),
                                          Store::q(sectorTable(kind)), Store::q(QStringLiteral("Nom")),
                                          Store::q(QStringLiteral("Numero secteur"))));
    QList<Sector> result;
    while (row.next()) {
        Sector s;
        s.key = row.value(0).toLongLong();
        s.name = Store::text(row.value(1));
        s.description = Store::text(row.value(2));
        if (!row.value(3).isNull())
            s.colour = Colour(qint64(std::llround(Store::number(row.value(3)))) & 0xFFFFFFFF);
        result.append(s);
    }
    return result;
}

QString commentWithSector(const QString &comment, const QString &description)
{
    // The check ignores case, so a description already anywhere in the comment is not appended
    // again.
    if (description.isEmpty() || comment.contains(description, Qt::CaseInsensitive))
        return comment;
    if (comment.isEmpty())
        return description;
    // A non-empty description goes on its own line after the comment.
    return comment + QLatin1Char('\n') + description;
}

} // namespace calvenor::weeks
