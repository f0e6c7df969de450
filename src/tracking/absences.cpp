/*
 * Reads, checks, saves and deletes three kinds of dated periods that share one record shape but
 * live in different tables under different column names. columnsOf maps each PeriodKind to those
 * names. selectColumns builds a seven-item select list in the fixed order that fromRow reads by
 * position. A versioned readPeriod and a savePeriod on an existing row both use the rows that
 * periodRecordRows describes, so the version read and the version checked at save cover the same
 * columns. savePeriod runs checkPeriod first and throws Refusal before any statement is executed.
 */
#include "tracking/absences.h"

#include "shell/refusal.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace calvenor::tracking {

namespace {

// All strings of this file share the one translation context "calvenor::tracking::Absences".
QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::tracking::Absences", text);
}

// Where each kind of period lives.
struct Columns {
    QString table, key, type, debut, fin, text;
    // When false, selectColumns puts a literal NULL in the status position and savePeriod leaves
    // Statut out of the written columns.
    bool hasStatus = true;
};

// The training start column holds a non-ASCII letter, which is why it is built with fromUtf8.
// Training and any value outside the switch fall through to the training columns.
const Columns &columnsOf(PeriodKind kind)
{
    static const Columns absence{QStringLiteral("Absences"), QStringLiteral("Code absence"), QStringLiteral("Type"),
                                 QStringLiteral("Debut"), QStringLiteral("Fin"), QStringLiteral("Notes"), true};
    static const Columns authorisation{QStringLiteral("Autorisation_absence"), QStringLiteral("Code autorisation"),
                                       QStringLiteral("Type"), QStringLiteral("Debut"), QStringLiteral("Fin"),
                                       QStringLiteral("Motif"), true};
    static const Columns training{QStringLiteral("Formation"), QStringLiteral("Code formation"),
                                  QStringLiteral("Type de formation"), QString::fromUtf8("Date début"),
                                  QStringLiteral("Date fin"), QStringLiteral("Description"), false};
    switch (kind) {
    case PeriodKind::Absence:
        return absence;
    case PeriodKind::Authorisation:
        return authorisation;
    case PeriodKind::Training:
        break;
    }
    return training;
}

QString selectColumns(const Columns &c)
{
    // The order must match fromRow: key, person, type, start, end, text, status. For training the
    // seventh item is NULL, so every kind yields seven columns and statut reads back as the text
    // of a null value.
    return QStringList{Store::q(c.key), Store::q(QStringLiteral("Code personnel")), Store::q(c.type),
                       Store::q(c.debut), Store::q(c.fin), Store::q(c.text),
                       c.hasStatus ? Store::q(QStringLiteral("Statut")) : QStringLiteral("NULL")}
        .join(QStringLiteral(", "));
}

// Reads by position the seven columns listed by selectColumns, so it only fits queries built with
// that list.
PeriodRecord fromRow(const QSqlQuery &q)
{
    PeriodRecord p;
    p.key = q.value(0).toLongLong();
    p.person = q.value(1).toLongLong();
    p.type = Store::text(q.value(2));
    p.debut = Store::dateTime(q.value(3));
    p.fin = Store::dateTime(q.value(4));
    p.text = Store::text(q.value(5));
    p.statut = Store::text(q.value(6));
    return p;
}

QVariant dateTimeValue(const QDateTime &dt)
{
    // Whole minutes: the dialogs show hours and minutes only.
    if (!dt.isValid())
        return QVariant();
    // Seconds and milliseconds are dropped, so 14:37:52.400 is stored as 14:37:00. An invalid
    // date-time is written as a null value.
    return QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute()));
}

} // namespace

QStringList statusChoices()
{
    // The second choice is the shared constant statusWithMakeUp, so code that compares against it
    // matches what the dialogs offer.
    return {QString::fromUtf8("Sans récupération"), statusWithMakeUp};
}

QList<PeriodRecord> listPeriods(Store &store, PeriodKind kind, qint64 person)
{
    const Columns &c = columnsOf(kind);
    // When two periods start at the same moment, the key breaks the tie, so their order does not
    // depend on the engine.
    QSqlQuery q = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4 DESC, %5 DESC")
                                   .arg(selectColumns(c), Store::q(c.table), Store::q(QStringLiteral("Code personnel")),
                                        Store::q(c.debut), Store::q(c.key)),
                               {person});
    QList<PeriodRecord> list;
    while (q.next())
        list.append(fromRow(q));
    return list;
}

RecordRows periodRecordRows(PeriodKind kind, qint64 key)
{
    const Columns &c = columnsOf(kind);
    const QString description = kind == PeriodKind::Absence ? tr("l'absence")
        : kind == PeriodKind::Authorisation                 ? tr("l'autorisation d'absence")
                                                            : tr("la formation");
    // The identity is the table and the key, so key 42 of an absence gives "Absences/42". It is
    // paired with the French description chosen above.
    return RecordRows(QStringLiteral("%1/%2").arg(c.table).arg(key), description)
        .add(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(selectColumns(c), Store::q(c.table), Store::q(c.key)), {key});
}

std::optional<PeriodRecord> readPeriod(Store &store, PeriodKind kind, qint64 key, RecordVersion *version)
{
    // The recursive call passes no version and so takes the plain path below; readVersioned runs
    // it to produce the version that goes with the data it reads.
    if (version) {
        std::optional<PeriodRecord> period;
        *version = readVersioned(store, periodRecordRows(kind, key), [&] { period = readPeriod(store, kind, key); });
        return period;
    }
    const Columns &c = columnsOf(kind);
    QSqlQuery q = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                   .arg(selectColumns(c), Store::q(c.table), Store::q(c.key)),
                               {key});
    // An unknown key gives nullopt rather than an empty record.
    if (!q.next())
        return std::nullopt;
    return fromRow(q);
}

QString periodProblemTitle()
{
    return tr("Erreur");
}

std::optional<PeriodProblem> checkPeriod(PeriodKind kind, const PeriodRecord &period)
{
    switch (kind) {
    case PeriodKind::Training:
        // If either bound is invalid, the order check is skipped. The type check is only reached
        // when the dates pass. A type made only of spaces counts as empty.
        if (period.debut.isValid() && period.fin.isValid() && period.fin.date() < period.debut.date())
            return PeriodProblem{PeriodProblem::EndDate,
                                 tr("La date de fin de formation ne peut pas être antérieure à la date de début !")};
        if (period.type.trimmed().isEmpty())
            return PeriodProblem{PeriodProblem::Type, tr("La rubrique type de formation ne peut pas être vide !")};
        return std::nullopt;
    case PeriodKind::Absence:
        // Compares full date-times, so a start and end on the same day with the end earlier in the
        // day is refused.
        if (period.debut.isValid() && period.fin.isValid() && period.fin < period.debut)
            return PeriodProblem{PeriodProblem::EndDate,
                                 tr("La fin de l'absence ne peut pas être antérieure à son début !")};
        return std::nullopt;
    case PeriodKind::Authorisation:
        if (period.debut.isValid() && period.fin.isValid() && period.fin < period.debut)
            return PeriodProblem{PeriodProblem::EndDate,
                                 tr("La fin de l'autorisation d'absence ne peut pas être antérieure à son début !")};
        return std::nullopt;
    }
    // Reached only for a value outside the enum.
    return std::nullopt;
}

qint64 savePeriod(Store &store, PeriodKind kind, PeriodRecord &period, RecordVersion *version)
{
    // Validation happens before any transaction is opened, so a refused period leaves the database
    // untouched.
    if (const auto problem = checkPeriod(kind, period))
        throw Refusal(periodProblemTitle(), problem->message);
    const Columns &c = columnsOf(kind);
    QStringList columns{c.type, c.debut, c.fin, c.text};
    // columns and values must stay aligned pair by pair. Every later prepend or append is made to
    // both lists together.
    QVariantList values{period.type, dateTimeValue(period.debut), dateTimeValue(period.fin), period.text};
    if (c.hasStatus) {
        columns << QStringLiteral("Statut");
        values << period.statut;
    }
    // A key of 0 marks a new period. Only an insert writes Code personnel, so an update never
    // changes which person owns the period.
    if (period.key == 0) {
        columns.prepend(QStringLiteral("Code personnel"));
        values.prepend(period.person);
        // The insert and the reading of its first version share one transaction. period.key and
        // *version are assigned only after commit returns.
        Transaction work(store);
        const qint64 key = store.insert(c.table, columns, values, c.key);
        const RecordVersion saved = version ? currentVersion(store, periodRecordRows(kind, key)) : RecordVersion();
        work.commit();
        period.key = key;
        if (version)
            *version = saved;
        return period.key;
    }
    QStringList sets;
    for (const QString &name : columns)
        sets << Store::q(name) + QStringLiteral(" = ?");
    // The key goes last so that it binds the WHERE placeholder after all the SET values.
    values << period.key;
    // The UPDATE runs between the creation of the VersionedSave and its commit, and the
    // VersionedSave is given the same rows that readPeriod versioned.
    VersionedSave save(store, periodRecordRows(kind, period.key), version);
    store.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                   .arg(Store::q(c.table), sets.join(QStringLiteral(", ")), Store::q(c.key)),
               values);
    save.commit();
    return period.key;
}

void deletePeriod(Store &store, PeriodKind kind, qint64 key)
{
    const Columns &c = columnsOf(kind);
    // Runs no version check and no Refusal. An unknown key deletes no row.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Store::q(c.table), Store::q(c.key)), {key});
}

} // namespace calvenor::tracking
