/*
 * Reads and writes week templates in Modele_semaine through Store, with column names held as
 * constants and quoted through Store::q. readRow reads the six columns of columns() by position,
 * so the two must change together. Saving an existing template, and the night and colour updates,
 * run inside VersionedSave over templateRecordRows. Creation, deletion and duplication use a plain
 * Transaction. The week total is written apart by storeWeekTotal, which compares before writing.
 */
#include "weeks/templates.h"

#include "shell/refusal.h"

#include <QSqlQuery>

#include <cmath>

namespace calvenor::weeks {

namespace {

const QString kTable = QStringLiteral("Modele_semaine");
const QString kCode = QStringLiteral("Code semaine");
const QString kName = QStringLiteral("Nom Semaine");
const QString kDescription = QStringLiteral("Description");
const QString kColour = QStringLiteral("Couleur");
const QString kTotal = QStringLiteral("Total_semaine");
const QString kNight = QStringLiteral("Nuit");
const QString kAnnual = QStringLiteral("Horaire annuel");

QString q(const QString &name) { return Store::q(name); }

QString columns()
{
    // The order here is the one readRow reads by index 0 to 5.
    return quotedList({kCode, kName, kDescription, kColour, kTotal, kNight});
}

WeekTemplate readRow(const QSqlQuery &row)
{
    WeekTemplate t;
    t.code = row.value(0).toLongLong();
    t.name = Store::text(row.value(1));
    t.description = Store::text(row.value(2));
    if (!row.value(3).isNull())
        t.colour = Colour(qint64(std::llround(Store::number(row.value(3)))) & 0xFFFFFFFF);
    if (!row.value(4).isNull())
        t.total = Store::single(row.value(4));
    t.night = Store::boolean(row.value(5));
    return t;
}

QVariant colourValue(const std::optional<Colour> &c)
{
    // An empty colour is written as SQL null.
    return c ? QVariant(qint64(*c)) : QVariant();
}

QString blankIfEmpty(const QString &s)
{
    // Only a truly empty string becomes one blank; a string of spaces is kept as it is.
    return s.isEmpty() ? QStringLiteral(" ") : s;
}

} // namespace

QList<WeekTemplate> listTemplates(Store &store)
{
    // Ordered by name, then by code, so templates with the same name keep a steady order.
    QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, %4").arg(columns(), q(kTable), q(kName), q(kCode)));
    QList<WeekTemplate> result;
    while (row.next())
        result.append(readRow(row));
    return result;
}

RecordRows templateRecordRows(qint64 code)
{
    // The record is named "Modele_semaine/<code>" and only name, description, colour and night are
    // selected; the total is not among them.
    return RecordRows(QStringLiteral("Modele_semaine/%1").arg(code), QStringLiteral("le modèle de semaine"))
        .add(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(quotedList({kName, kDescription, kColour, kNight}), q(kTable), q(kCode)),
             {code});
}

std::optional<WeekTemplate> readTemplate(Store &store, qint64 code, RecordVersion *version)
{
    // With a version, readVersioned runs the plain read (this function without a version) in its
    // callback and returns the version read with it.
    if (version) {
        std::optional<WeekTemplate> t;
        *version = readVersioned(store, templateRecordRows(code), [&] { t = readTemplate(store, code); });
        return t;
    }
    QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(columns(), q(kTable), q(kCode)), {code});
    // An unknown code gives no template.
    if (!row.next())
        return std::nullopt;
    return readRow(row);
}

qint64 saveTemplate(Store &store, WeekTemplate &t, RecordVersion *version)
{
    // The blanks are written into t before either branch, so the caller sees what was stored.
    t.name = blankIfEmpty(t.name);
    t.description = blankIfEmpty(t.description);
    // Code 0 means a new template: insert returns the key the engine gave in the Code semaine
    // column.
    if (t.code == 0) {
        Transaction work(store);
        const qint64 code = store.insert(kTable, {kName, kDescription, kColour, kNight},
                                         {t.name, t.description, colourValue(t.colour), t.night}, kCode);
        // The version is read after the insert and before the commit; t.code and the caller's
        // version are set only once the commit has returned.
        const RecordVersion saved = version ? currentVersion(store, templateRecordRows(code)) : RecordVersion();
        work.commit();
        t.code = code;
        if (version)
            *version = saved;
        return t.code;
    }
    // An existing template is updated through VersionedSave, which receives the caller's version.
    VersionedSave work(store, templateRecordRows(t.code), version);
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ? WHERE %6 = ?")
                   .arg(q(kTable), q(kName), q(kDescription), q(kColour), q(kNight), q(kCode)),
               {t.name, t.description, colourValue(t.colour), t.night, t.code});
    work.commit();
    return t.code;
}

void setTemplateNight(Store &store, qint64 code, bool night, RecordVersion *version)
{
    VersionedSave work(store, templateRecordRows(code), version);
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q(kTable), q(kNight), q(kCode)), {night, code});
    work.commit();
}

void setTemplateColour(Store &store, qint64 code, const std::optional<Colour> &colour, RecordVersion *version)
{
    VersionedSave work(store, templateRecordRows(code), version);
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q(kTable), q(kColour), q(kCode)),
               {colourValue(colour), code});
    work.commit();
}

bool storeWeekTotal(Store &store, qint64 code, float total)
{
    const QVariant stored = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q(kTotal), q(kTable), q(kCode)), {code});
    // A stored value that is null or invalid never matches, so it is always written. Example:
    // stored 35.5 and total 35.5 return false without writing.
    if (!stored.isNull() && stored.isValid() && Store::single(stored) == total)
        return false;
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q(kTable), q(kTotal), q(kCode)), {total, code});
    return true;
}

int templateUseCount(Store &store, qint64 code)
{
    // Counts the annual-planning rows that point to this template code.
    return store.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(q(kAnnual), q(kCode)), {code}).toInt();
}

void deleteTemplate(Store &store, qint64 code)
{
    // The database refuses it too; counting first gives the user the reason.
    const int uses = templateUseCount(store, code);
    if (uses > 0) {
        // Example: 3 uses read "3 semaines"; 1 reads "une semaine".
        const QString weeks = uses == 1 ? QStringLiteral("une semaine") : QStringLiteral("%1 semaines").arg(uses);
        throw Refusal(QStringLiteral("Suppression d'un modèle de semaine"),
                      QStringLiteral("Ce modèle de semaine est utilisé par %1 des plannings annuels du personnel : il "
                                     "n'a pas été supprimé.\nAffectez d'abord un autre modèle à ces semaines, puis "
                                     "supprimez-le.")
                          .arg(weeks));
    }
    // Both deletes share one transaction and one commit.
    Transaction work(store);
    // The activities go with the template (a cascading relation; deleted here
    // as well so that no engine setting can leave them behind).
    const ActivityTable &t = ActivityTable::templates();
    // The activities are deleted before the template row that owns them.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(t.table), q(t.owner)), {code});
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(kTable), q(kCode)), {code});
    work.commit();
}

qint64 duplicateTemplate(Store &store, qint64 source, const QString &name)
{
    // The name is checked before any transaction opens; unlike saveTemplate, an empty name is
    // refused, not blanked.
    if (name.isEmpty())
        throw StoreError(ErrorCode::BadInput, QStringLiteral("le nom du nouveau modèle est vide"));
    Transaction work(store);
    // The source is read inside the same transaction as the copy.
    const std::optional<WeekTemplate> from = readTemplate(store, source);
    if (!from)
        throw StoreError(ErrorCode::SqlError, QStringLiteral("le modèle de semaine à dupliquer n'existe plus"));
    // The night column is not among those inserted, so the copy gets whatever the engine gives it.
    const qint64 code = store.insert(kTable, {kName, kDescription, kColour, kTotal},
                                     {name, from->description, colourValue(from->colour),
                                      from->total ? QVariant(*from->total) : QVariant()},
                                     kCode);
    const ActivityTable &t = ActivityTable::templates();
    // Each activity of the source is inserted again with its owner changed to the new code.
    for (const ListedActivity &listed : listActivities(store, t, source)) {
        Activity a = listed;
        a.owner = code;
        insertActivity(store, t, a);
    }
    // One commit after the template and all its activities are inserted.
    work.commit();
    return code;
}

} // namespace calvenor::weeks
