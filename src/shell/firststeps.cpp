/*
 * Works out how far a school has got through its first steps. The identity, holiday, grade and
 * staff items are read from the database tables. The calendar item is read from a workstation
 * setting, keyed per database, that markCalendarReviewed writes.
 */
#include "shell/firststeps.h"

#include "store/store.h"
#include "store/workstation.h"

#include <QCryptographicHash>

namespace calvenor::firststeps {

namespace {

const QString kSection = QStringLiteral("Premiers_pas");

// The key under which this workstation remembers a database.
QString databaseKey(const Store &store)
{
    // Each database gets its own entry in the section. The key is the first 16 hex digits of the
    // SHA-1 of the configuration's description, so the key changes when that description does.
    const QByteArray id = store.config().describe().toUtf8();
    return QStringLiteral("calendrier_") + QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex().left(16));
}

qint64 count(Store &store, const QString &table)
{
    return store.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Store::q(table))).toLongLong();
}

} // namespace

State readState(Store &store)
{
    State s;
    // A name made only of blanks counts as not filled in.
    s.identity = !Store::text(store.scalar(QStringLiteral("SELECT %1 FROM %2")
                                               .arg(Store::q(QStringLiteral("Libelle")), Store::q(QStringLiteral("Etablissement")))))
                      .trimmed()
                      .isEmpty();
    s.holidays = count(store, QStringLiteral("Jour_ferie")) > 0;
    s.grades = count(store, QStringLiteral("Grade")) > 0;
    s.staff = count(store, QStringLiteral("Personnel")) > 0;
    // A school that already has staff is past its first steps.
    s.calendar = s.staff || LireINI(kSection, databaseKey(store)) == QLatin1String("1");
    return s;
}

void markCalendarReviewed(Store &store)
{
    EcrireINI(kSection, databaseKey(store), QStringLiteral("1"));
}

} // namespace calvenor::firststeps
