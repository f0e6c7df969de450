/*
 * Reads and writes persons' permanence days in `Jours_travailles`, each read joined with its
 * `Type_permanence` name. copiedColumns fixes the column order of the value lists built by
 * savePersonDay, pastePersonDays and copyPersonDays. Each write first checks the user's right on
 * the person's category through ensureMayChangePerson, then runs inside
 * persons::recordPermanenceChange for the persons it touches. Saving, pasting and copying first
 * remove what the person already has on the written date, so none of them leaves two days of a
 * person on one date that it wrote.
 */
#include "permanence/permanencedays.h"

#include "store/timevalues.h"
#include "shell/refusal.h"
#include "shell/rights.h"
#include "persons/persons.h"
#include "store/errors.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace calvenor::permanence {

namespace {

QString q(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

QString u(const char *name)
{
    return QString::fromUtf8(name);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::permanence::Days", text);
}

int minutesOf(const QTime &t)
{
    // An invalid time counts as midnight, so a half-day with neither bound set lasts 0 minutes.
    return t.isValid() ? t.hour() * 60 + t.minute() : 0;
}

int halfDayMinutes(const QTime &start, const QTime &end)
{
    // Adding a full day before the modulo keeps the result within 0 to 1439 and lets a half-day
    // cross midnight. For example, 08:00 to 12:00 gives 240, and 22:00 to 01:00 gives (60 - 1320 +
    // 1440) % 1440 = 180.
    return (minutesOf(end) - minutesOf(start) + 24 * 60) % (24 * 60);
}

// The columns a day is copied with, after `Code personnel` and `Jour`.
const QStringList &copiedColumns()
{
    // The order matters. pastePersonDays reads the comment at index 1 and the four times at
    // indexes 3 to 6, and the insert and update statements pair these names with values given in
    // this order.
    static const QStringList c{u("nombre heures"), u("Commentaire"), u("Type permanence"), u("Debut_matin"),
                               u("Fin_matin"),     u("Debut_am"),    u("Fin_am")};
    return c;
}

QString dayColumns()
{
    // readDay reads these ten columns by position. The left join keeps a day whose type row is
    // gone, with a null type name in the last column.
    return QStringLiteral("j.%1, j.%2, j.%3, j.%4, j.%5, j.%6, j.%7, j.%8, j.%9, t.%10")
        .arg(q("Numero jour"), q("Jour"), q("nombre heures"), q("Commentaire"), q("Type permanence"), q("Debut_matin"),
             q("Fin_matin"), q("Debut_am"), q("Fin_am"))
        .arg(q("Nom type"));
}

QString dayFrom()
{
    return QStringLiteral(" FROM %1 j LEFT JOIN %2 t ON t.%3 = j.%4")
        .arg(q("Jours_travailles"), q("Type_permanence"), q("Numero type"), q("Type permanence"));
}

DayRecord readDay(const QSqlQuery &r)
{
    DayRecord d;
    d.numero = r.value(0).toLongLong();
    d.jour = Store::date(r.value(1));
    d.heures = Store::single(r.value(2));
    d.commentaire = Store::text(r.value(3));
    // A null `Type permanence` leaves `type` empty, and savePersonDay refuses such a day if it is
    // saved back.
    if (!r.value(4).isNull())
        d.type = r.value(4).toLongLong();
    d.times.debutMatin = Store::time(r.value(5));
    d.times.finMatin = Store::time(r.value(6));
    d.times.debutAm = Store::time(r.value(7));
    d.times.finAm = Store::time(r.value(8));
    d.typeName = Store::text(r.value(9));
    return d;
}

bool typeExists(Store &store, qint64 type)
{
    return store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(q("Numero type"), q("Type_permanence")), {type}).isValid();
}

void ensurePersonExists(Store &store, qint64 person)
{
    if (!store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(q("Code personnel"), q("Personnel")), {person}).isValid())
        throw Refusal(tr("Erreur"), tr("Cette personne n'existe plus."));
}

QVariant timeValue(const QTime &t)
{
    // An unset time is written as NULL rather than as an invalid QTime.
    return t.isValid() ? QVariant(t) : QVariant();
}

} // namespace

float dayHours(const DayTimes &t)
{
    // For example, 08:00-12:00 and 13:30-17:00 give 240 + 210 = 450 minutes, which
    // Minutes_to_decimal turns into the hours value.
    const int minutes = halfDayMinutes(t.debutMatin, t.finMatin) + halfDayMinutes(t.debutAm, t.finAm);
    return Minutes_to_decimal(minutes);
}

QString dayHoursText(float hours)
{
    return durationAsClockText(hours);
}

QString commentForStorage(const QString &typed)
{
    // Applying this twice gives the same result: "abc" becomes " abc", " abc" stays as it is and
    // an empty comment becomes one blank. A comment read back and saved again therefore gains no
    // blanks.
    if (typed.startsWith(QLatin1Char(' ')))
        return typed;
    return QStringLiteral(" ") + typed;
}

QString noTypeTitle()
{
    return tr("Informations");
}

QString noTypeMessage()
{
    return tr("Vous devez selectionner un type de permanence.");
}

bool mayChangePerson(Store &store, qint64 person, const SharedValues &values)
{
    // Without logins in force every person may be changed. With them, a person without a category
    // may never be changed here.
    if (!rightsApply(values))
        return true;
    const std::optional<qint64> category = persons::personCategory(store, person);
    return category && canWrite(store, *category, values);
}

void ensureMayChangePerson(Store &store, qint64 person, const SharedValues &values)
{
    if (!mayChangePerson(store, person, values))
        throw Refusal(tr("Pas d'autorisation"),
                      tr("Vous n'avez pas le droit de modifier les jours de permanence de cette personne."));
}

std::optional<DayRecord> readPersonDay(Store &store, qint64 person, const QDate &day)
{
    // When an older database holds several days on that date, the one with the lowest `Numero
    // jour` is returned.
    QSqlQuery r = store.select(QStringLiteral("SELECT %1%2 WHERE j.%3 = ? AND j.%4 = ? ORDER BY j.%5")
                                   .arg(dayColumns(), dayFrom(), q("Code personnel"), q("Jour"), q("Numero jour")),
                               {person, day});
    if (!r.next())
        return std::nullopt;
    return readDay(r);
}

QList<DayRecord> readPersonDays(Store &store, qint64 person)
{
    QList<DayRecord> days;
    QSqlQuery r = store.select(QStringLiteral("SELECT %1%2 WHERE j.%3 = ? ORDER BY j.%4, j.%5")
                                   .arg(dayColumns(), dayFrom(), q("Code personnel"), q("Jour"), q("Numero jour")),
                               {person});
    while (r.next())
        days << readDay(r);
    return days;
}

int personDayCount(Store &store, qint64 person)
{
    return store.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(q("Jours_travailles"), q("Code personnel")), {person})
        .toInt();
}

RecordRows personDayRecordRows(qint64 numero)
{
    // The record is keyed by the day's number. Its compared columns are the person, the date and
    // the copied columns, which are exactly what a save writes.
    return RecordRows(QStringLiteral("Jours_travailles/%1").arg(numero), tr("la journée de permanence"))
        .add(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?")
                 .arg(q("Code personnel"), q("Jour"), quotedList(copiedColumns()), q("Jours_travailles"), q("Numero jour")),
             {numero});
}

persons::PlanningChange savePersonDay(Store &store, qint64 person, const DayRecord &day, RecordVersion *version)
{
    // The checks on the dialog's own values come first, then the rights, then the database lookups
    // of the person and the type.
    if (!day.type)
        throw Refusal(noTypeTitle(), noTypeMessage());
    if (!day.jour.isValid())
        throw Refusal(tr("Informations"), tr("La date de la journée n'est pas valide."));
    ensureMayChangePerson(store, person);
    ensurePersonExists(store, person);
    if (!typeExists(store, *day.type))
        throw Refusal(noTypeTitle(), tr("Ce type de permanence n'existe plus : choisissez-en un autre."));
    const QVariantList values{day.heures,
                              commentForStorage(day.commentaire),
                              *day.type,
                              timeValue(day.times.debutMatin),
                              timeValue(day.times.finMatin),
                              timeValue(day.times.debutAm),
                              timeValue(day.times.finAm)};
    // A stored day is checked against the version its dialog read, inside
    // the same piece of work as the change.
    VersionedSave save(store, personDayRecordRows(day.numero), day.numero > 0 ? version : nullptr);
    persons::PlanningChange change = persons::recordPermanenceChange(store, {person}, [&] {
        // A number that belongs to another person's day is treated as a new day, so an update
        // never moves a day from one person to another.
        const bool existing = day.numero > 0
            && store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ? AND %3 = ?").arg(q("Numero jour"), q("Jours_travailles"), q("Code personnel")),
                            {day.numero, person})
                   .isValid();
        if (existing) {
            // The date is set together with the copied columns in the order of `values`, and the
            // number is bound last for the WHERE.
            QStringList sets{q("Jour") + QStringLiteral(" = ?")};
            for (const QString &c : copiedColumns())
                sets << Store::q(c) + QStringLiteral(" = ?");
            QVariantList bound{day.jour};
            bound << values << day.numero;
            store.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(q("Jours_travailles"), sets.join(QStringLiteral(", ")), q("Numero jour")),
                       bound);
            // Any other day of the person on the new date gives way to this one.
            store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ? AND %4 <> ?")
                           .arg(q("Jours_travailles"), q("Code personnel"), q("Jour"), q("Numero jour")),
                       {person, day.jour, day.numero});
        } else {
            // A new day replaces every day the person has on that date.
            store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?").arg(q("Jours_travailles"), q("Code personnel"), q("Jour")),
                       {person, day.jour});
            QVariantList bound{person, day.jour};
            bound << values;
            store.insertRow(u("Jours_travailles"), QStringList{u("Code personnel"), u("Jour")} + copiedColumns(), bound);
        }
    });
    save.commit();
    return change;
}

persons::PlanningChange pastePersonDays(Store &store, const QList<PasteItem> &items, bool cut)
{
    // An empty paste writes nothing and returns an empty change, without any rights check.
    if (items.isEmpty())
        return {};
    // Read every source first: a paste onto a source's own place keeps it.
    struct Source {
        qint64 owner = 0;
        QVariantList values;
    };
    QHash<qint64, Source> sources;
    QList<qint64> persons;
    for (const PasteItem &item : items) {
        // Each source is read once, even when it is pasted onto several places.
        if (!sources.contains(item.source)) {
            QSqlQuery r = store.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                           .arg(q("Code personnel"), quotedList(copiedColumns()), q("Jours_travailles"), q("Numero jour")),
                                       {item.source});
            if (!r.next())
                throw Refusal(tr("Coller"), tr("La journée de permanence à coller n'existe plus."));
            Source s;
            s.owner = r.value(0).toLongLong();
            for (int i = 0; i < copiedColumns().size(); ++i)
                s.values << r.value(i + 1);
            // The comment keeps one leading blank.
            s.values[1] = commentForStorage(Store::text(s.values[1]));
            // Times are turned into a QTime or null, the same form timeValue gives when saving.
            for (int i = 3; i < 7; ++i)
                s.values[i] = Store::time(s.values[i]).isValid() ? QVariant(Store::time(s.values[i])) : QVariant();
            sources.insert(item.source, s);
            // A cut also changes the sources' owners, so they too are checked for rights and
            // passed to the change record.
            if (cut)
                persons << s.owner;
        }
        persons << item.person;
    }
    QSet<qint64> checked;
    for (qint64 p : persons) {
        if (checked.contains(p))
            continue;
        checked.insert(p);
        ensureMayChangePerson(store, p);
    }
    // Existence is checked for the targets only, after every rights check and before anything is
    // written.
    for (const PasteItem &item : items)
        ensurePersonExists(store, item.person);
    return persons::recordPermanenceChange(store, persons, [&] {
        for (const PasteItem &item : items) {
            // Every item's source was read into `sources` above, so deleting a target that is also
            // a source does not lose its values.
            const Source &s = sources[item.source];
            store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?").arg(q("Jours_travailles"), q("Code personnel"), q("Jour")),
                       {item.person, item.day});
            QVariantList bound{item.person, item.day};
            bound << s.values;
            store.insertRow(u("Jours_travailles"), QStringList{u("Code personnel"), u("Jour")} + copiedColumns(), bound);
        }
        if (cut) {
            // The sources not already replaced by the paste go (a source on a
            // target date was removed with the target's days).
            for (auto it = sources.cbegin(); it != sources.cend(); ++it)
                store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q("Jours_travailles"), q("Numero jour")), {it.key()});
        }
    });
}

QList<PasteItem> pasteConflicts(Store &store, const QList<PasteItem> &items)
{
    // Days that are themselves being pasted are not conflicts. Moving a day onto a date whose only
    // day is a pasted source raises no question.
    QSet<qint64> sourceNumbers;
    for (const PasteItem &item : items)
        sourceNumbers.insert(item.source);
    QList<PasteItem> conflicts;
    for (const PasteItem &item : items) {
        QSqlQuery r = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                                       .arg(q("Numero jour"), q("Jours_travailles"), q("Code personnel"), q("Jour")),
                                   {item.person, item.day});
        while (r.next()) {
            if (!sourceNumbers.contains(r.value(0).toLongLong())) {
                // An item is listed once, however many other days its target date holds.
                conflicts << item;
                break;
            }
        }
    }
    return conflicts;
}

persons::PlanningChange removePersonDays(Store &store, const QList<PasteItem> &targets)
{
    QList<qint64> persons;
    // Each person is checked once, and all of them are checked before anything is deleted.
    for (const PasteItem &t : targets)
        if (!persons.contains(t.person))
            persons << t.person;
    for (qint64 p : persons)
        ensureMayChangePerson(store, p);
    return persons::recordPermanenceChange(store, persons, [&] {
        // A target date without a day simply deletes nothing.
        for (const PasteItem &t : targets)
            store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?").arg(q("Jours_travailles"), q("Code personnel"), q("Jour")),
                       {t.person, t.day});
    });
}

persons::PlanningChange copyPersonDays(Store &store, qint64 source, qint64 target)
{
    // Every refusal comes before anything is deleted: the same person, no right on the target, an
    // unknown target, or a source without days.
    if (source == target)
        throw Refusal(tr("Erreur"), tr("Vous ne pouvez pas copier les jours de permanence d'une personne sur elle même !"));
    ensureMayChangePerson(store, target);
    const std::optional<persons::ContractPeriod> person = persons::contractPeriod(store, target);
    if (!person)
        throw Refusal(tr("Erreur"), tr("Cette personne n'existe plus."));
    const QList<DayRecord> days = readPersonDays(store, source);
    if (days.isEmpty())
        throw Refusal(tr("Information"), tr("Cette personne n'a pas de jour de permanence défini."));
    return persons::recordPermanenceChange(store, {target}, [&] {
        // The target loses all of its days, including those outside its contract, before the
        // source's days are written.
        store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q("Jours_travailles"), q("Code personnel")), {target});
        QSet<qint64> taken;
        for (const DayRecord &d : days) {
            // An invalid contract bound sets no limit. With no `debut`, every day up to `fin` is
            // copied.
            if ((person->debut.isValid() && d.jour < person->debut) || (person->fin.isValid() && d.jour > person->fin))
                continue;
            // An older database may hold two days of the source on one date: the first one is copied.
            if (taken.contains(d.jour.toJulianDay()))
                continue;
            taken.insert(d.jour.toJulianDay());
            // The comment is copied as read, already carrying its stored blank, and a missing type
            // is written as NULL.
            store.insertRow(u("Jours_travailles"), QStringList{u("Code personnel"), u("Jour")} + copiedColumns(),
                            {target, d.jour, d.heures, d.commentaire, d.type ? QVariant(*d.type) : QVariant(),
                             timeValue(d.times.debutMatin), timeValue(d.times.finMatin), timeValue(d.times.debutAm),
                             timeValue(d.times.finAm)});
        }
    });
}

} // namespace calvenor::permanence
