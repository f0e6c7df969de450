#include "admin/referencelists.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace calvenor::admin {

namespace {

// Every table and column name goes through Store::q, as many of them hold spaces or accents
// ("Numero secteur", "Libellé emploi").
QString col(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

QString tr(const char *text)
{
    return QCoreApplication::translate("ReferenceLists", text);
}

// Where activities name their sectors: the table and its column for each kind.
struct SectorUse {
    const char *table;
    const char *activityColumn;
    const char *geographicColumn;
};
// sectorInUse searches these four tables; the last one names its columns Id_sa and Id_sg.
const SectorUse kSectorUses[] = {
    {"Planning_hebdo", "Numero secteur activite", "Numero secteur geographique"},
    {"Detail_modele_semaine", "Numero secteur activite", "Numero secteur geographique"},
    {"Detail_semaine_modifie", "Id_sa", "Id_sg"},
    {"Detail_horaire_reel", "Numero secteur activite", "Numero secteur geographique"},
};

// Only a name that is blank after trimming counts as empty; the name is kept as given, and the 255
// limit counts the UTF-16 units of the untrimmed text.
void checkName(const QString &name, const QString &title)
{
    if (name.trimmed().isEmpty())
        throw Refusal(title, tr("Le nom est obligatoire."));
    if (name.size() > 255)
        throw Refusal(title, tr("Le nom ne peut pas dépasser 255 caractères."));
}

[[noreturn]] void refuseNoSector()
{
    throw Refusal(tr("Opération non autorisée"), tr("Vous ne pouvez pas modifier ou supprimer ce secteur !"));
}

// Reads the columns by position in the order sectorColumns lists them, so the two must change
// together.
Sector readSector(const QSqlQuery &q)
{
    return Sector{q.value(0).toLongLong(), Store::text(q.value(1)), Store::text(q.value(2)), Store::number(q.value(3)),
                  Store::boolean(q.value(4))};
}

QString sectorColumns()
{
    return QStringLiteral("%1, %2, %3, %4, %5")
        .arg(col("Numero secteur"), col("Nom"), col("Description"), col("Couleur"), col("Affichage_edt"));
}

} // namespace

QString sectorTable(SectorKind kind)
{
    return kind == SectorKind::Activity ? QStringLiteral("Secteur_activite") : QStringLiteral("Secteur_geographique");
}

QList<Sector> listSectors(Store &store, SectorKind kind)
{
    // Sorted by name, then by key, so sectors with the same name keep a stable order.
    QSqlQuery q = store.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, %4")
                                   .arg(sectorColumns(), Store::q(sectorTable(kind)), col("Nom"), col("Numero secteur")));
    QList<Sector> list;
    while (q.next())
        list.append(readSector(q));
    return list;
}

std::optional<Sector> loadSector(Store &store, SectorKind kind, qint64 key)
{
    QSqlQuery q = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                   .arg(sectorColumns(), Store::q(sectorTable(kind)), col("Numero secteur")),
                               {key});
    if (!q.next())
        return std::nullopt;
    return readSector(q);
}

RecordRows sectorRecordRows(SectorKind kind, qint64 key)
{
    // The record is known as, for example, "Secteur_activite/12"; its name, description and colour
    // are the rows compared, and Affichage_edt is neither compared nor written by saveSector.
    return RecordRows(QStringLiteral("%1/%2").arg(sectorTable(kind)).arg(key), tr("le secteur"))
        .add(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?")
                 .arg(col("Nom"), col("Description"), col("Couleur"), Store::q(sectorTable(kind)), col("Numero secteur")),
             {key});
}

qint64 saveSector(Store &store, SectorKind kind, const Sector &sector, RecordVersion *version)
{
    const QString title = tr("Enregistrement du secteur");
    checkName(sector.nom, title);
    // Giving a sector the protected name is refused in the same way as editing the protected
    // sector.
    if (sector.nom == noSectorName)
        refuseNoSector();
    const QString table = sectorTable(kind);
    // A key above 0 updates an existing row; 0 or less inserts a new one.
    if (sector.key > 0) {
        VersionedSave save(store, sectorRecordRows(kind, sector.key), version);
        // Reloaded within the versioned save, so the protected check sees the stored name, not the
        // caller's copy, and moving the protected sector to another name is refused too.
        const std::optional<Sector> stored = loadSector(store, kind, sector.key);
        if (!stored)
            throw Refusal(title, tr("Ce secteur n'existe plus."));
        if (stored->nom == noSectorName)
            refuseNoSector();
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ? WHERE %5 = ?")
                       .arg(Store::q(table), col("Nom"), col("Description"), col("Couleur"), col("Numero secteur")),
                   {sector.nom, sector.description, sector.couleur, sector.key});
        save.commit();
        return sector.key;
    }
    return store.insert(table, {QStringLiteral("Nom"), QStringLiteral("Description"), QStringLiteral("Couleur")},
                        {sector.nom, sector.description, sector.couleur}, QStringLiteral("Numero secteur"));
}

bool sectorInUse(Store &store, SectorKind kind, qint64 key)
{
    for (const SectorUse &use : kSectorUses) {
        // An activity sector is looked for in each table's activity column, a geographic one in
        // the geographic column.
        const char *column = kind == SectorKind::Activity ? use.activityColumn : use.geographicColumn;
        const QVariant found = store.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(col(use.table), col(column)),
                                            {key});
        // The first row found in any table ends the search.
        if (found.isValid())
            return true;
    }
    return false;
}

DeleteOutcome deleteSector(Store &store, SectorKind kind, qint64 key)
{
    // A key that no longer exists is not refused here: the delete below removes nothing and still
    // reports Deleted.
    const std::optional<Sector> stored = loadSector(store, kind, key);
    if (stored && stored->nom == noSectorName)
        return DeleteOutcome::Protected;
    // The use check and the delete run in one transaction; returning InUse leaves without a
    // commit.
    Transaction work(store);
    if (sectorInUse(store, kind, key))
        return DeleteOutcome::InUse;
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Store::q(sectorTable(kind)), col("Numero secteur")), {key});
    work.commit();
    return DeleteOutcome::Deleted;
}

qint64 duplicateSector(Store &store, SectorKind kind, qint64 sourceKey, const QString &name)
{
    const QString title = tr("Duplication de secteur");
    checkName(name, title);
    if (name == noSectorName)
        refuseNoSector();
    // Description, colour and Affichage_edt are copied from the source; only the name is the
    // caller's.
    const std::optional<Sector> source = loadSector(store, kind, sourceKey);
    if (!source)
        throw Refusal(tr("Erreur !"), tr("Le secteur à dupliquer est introuvable."));
    return store.insert(sectorTable(kind),
                        {QStringLiteral("Nom"), QStringLiteral("Description"), QStringLiteral("Couleur"), QStringLiteral("Affichage_edt")},
                        {name, source->description, source->couleur, source->affichageEdt}, QStringLiteral("Numero secteur"));
}

// With no WHERE clause, every row of the three tables is pointed at the caller's keys, activity
// first and then geographic, all in one transaction.
void resetSectorsInSchedules(Store &store, qint64 noActivitySector, qint64 noGeographicSector)
{
    Transaction work(store);
    const char *tables[] = {"Planning_hebdo", "Detail_modele_semaine", "Detail_horaire_reel"};
    for (const char *t : tables)
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(col(t), col("Numero secteur activite")), {noActivitySector});
    for (const char *t : tables)
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(col(t), col("Numero secteur geographique")), {noGeographicSector});
    work.commit();
}

QList<Grade> listGrades(Store &store)
{
    // Sorted by label, then by code.
    QSqlQuery q = store.select(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %2, %1").arg(col("Code grade"), col("Libellé emploi"), col("Grade")));
    QList<Grade> list;
    while (q.next())
        list.append({q.value(0).toLongLong(), Store::text(q.value(1))});
    return list;
}

std::optional<Grade> loadGrade(Store &store, qint64 key)
{
    QSqlQuery q = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(col("Libellé emploi"), col("Grade"), col("Code grade")),
                               {key});
    if (!q.next())
        return std::nullopt;
    // The key is the one asked for; only the label is read.
    return Grade{key, Store::text(q.value(0))};
}

RecordRows gradeRecordRows(qint64 key)
{
    return RecordRows(QStringLiteral("Grade/%1").arg(key), tr("le grade"))
        .add(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(col("Libellé emploi"), col("Grade"), col("Code grade")), {key});
}

qint64 saveGrade(Store &store, const Grade &grade, RecordVersion *version)
{
    checkName(grade.libelle, tr("Enregistrement du grade"));
    if (grade.key > 0) {
        // Grades have no protected entry, so only the label is checked before the update.
        VersionedSave save(store, gradeRecordRows(grade.key), version);
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(col("Grade"), col("Libellé emploi"), col("Code grade")),
                   {grade.libelle, grade.key});
        save.commit();
        return grade.key;
    }
    return store.insert(QStringLiteral("Grade"), {QStringLiteral("Libellé emploi")}, {grade.libelle}, QStringLiteral("Code grade"));
}

bool gradeInUse(Store &store, qint64 key)
{
    // A grade is in use while any Personnel row holds its code in the column Grade.
    return store.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(col("Personnel"), col("Grade")), {key}).isValid();
}

DeleteOutcome deleteGrade(Store &store, qint64 key)
{
    // The use check and the delete run in one transaction, as in deleteSector; returning InUse
    // leaves without a commit.
    Transaction work(store);
    if (gradeInUse(store, key))
        return DeleteOutcome::InUse;
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(col("Grade"), col("Code grade")), {key});
    work.commit();
    return DeleteOutcome::Deleted;
}

} // namespace calvenor::admin
