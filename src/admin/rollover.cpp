/*
 * Runs the annual roll-over and its second step. checkRollover refuses before anything is written;
 * runRollover then has ArchiveWriter copy the whole database to the year's archive and check it,
 * and empties the chosen persons' yearly rows in one transaction. On failure the archive is
 * undone; on success the archive it replaced is dropped and, on SQLite, the working file is
 * compacted. finishRollover later writes the corrected calendar dates and public holidays. The
 * calendar helpers rely on kCalendarColumns and datesOf listing the ten dates in the same order.
 */
#include "admin/rollover.h"

#include "admin/dbfiles_p.h"
#include "admin/workstations.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

#include <optional>

namespace calvenor::admin {

namespace {

QString tr(const char *text)
{
    // Texts are looked up under the "Rollover" context so they can be translated.
    return QCoreApplication::translate("Rollover", text);
}

QString u(const char *name)
{
    // Table and column names carry accents and spaces, so they are read as UTF-8.
    return QString::fromUtf8(name);
}

QString col(const char *name)
{
    // Every table or column name goes into SQL through Store::q, since several contain spaces or
    // accents.
    return Store::q(u(name));
}

const QString kTitle = QStringLiteral("Bascule annuelle");

// The ten dates of a `Vacances` row, in the order of SchoolYear's members.
const char *const kCalendarColumns[] = {"debut annee", "debut toussaint", "fin toussaint", "debut noel", "fin noel",
                                        "debut fevrier", "fin fevrier", "debut paques", "fin paques", "fin annee"};

QList<QDate *> datesOf(calendar::SchoolYear &y)
{
    // The pointers point into `y` and must not outlive it. Their order matches kCalendarColumns,
    // so index i pairs a date with its column.
    return {&y.debutAnnee, &y.debutToussaint, &y.finToussaint, &y.debutNoel, &y.finNoel,
            &y.debutFevrier, &y.finFevrier, &y.debutPaques, &y.finPaques, &y.finAnnee};
}

QString calendarSelect()
{
    QStringList cols{col("Zone")};
    for (const char *c : kCalendarColumns)
        cols << col(c);
    cols << col("annee_en_cours");
    // Column positions are fixed: Zone at 0, the ten dates at 1 to 10, annee_en_cours at 11;
    // readYear reads by these positions.
    return QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), col("Vacances"));
}

calendar::SchoolYear readYear(const QSqlQuery &q)
{
    calendar::SchoolYear y;
    y.zone = Store::text(q.value(0));
    const QList<QDate *> dates = datesOf(y);
    for (int i = 0; i < dates.size(); ++i)
        *dates[i] = Store::date(q.value(i + 1));
    // Position 11 follows the ten dates selected by calendarSelect.
    y.anneeEnCours = Store::boolean(q.value(11));
    return y;
}

std::optional<calendar::SchoolYear> currentYear(Store &store)
{
    // With several rows flagged current, the query has no order, so which row comes first is not
    // set.
    QSqlQuery q = store.select(calendarSelect() + QStringLiteral(" WHERE %1 = ?").arg(col("annee_en_cours")), {true});
    if (!q.next())
        return std::nullopt;
    return readYear(q);
}

void insertYear(Store &store, const calendar::SchoolYear &y)
{
    QStringList columns{u("Zone")};
    QVariantList values{y.zone};
    // datesOf needs a non-const year, hence the copy.
    calendar::SchoolYear copy = y;
    const QList<QDate *> dates = datesOf(copy);
    for (int i = 0; i < dates.size(); ++i) {
        columns << u(kCalendarColumns[i]);
        // An invalid date is stored as NULL, not as an invalid date value.
        values << (dates[i]->isValid() ? QVariant(*dates[i]) : QVariant());
    }
    columns << u("annee_en_cours");
    values << y.anneeEnCours;
    store.insertRow(u("Vacances"), columns, values);
}

calendar::SchoolYear shifted(const calendar::SchoolYear &y, int years, bool current)
{
    // An invalid date stays invalid. QDate::addYears gives 28 February for 29 February in a
    // non-leap year: 29/02/2024 plus 1 is 28/02/2025.
    calendar::SchoolYear next = y;
    for (QDate *d : datesOf(next))
        if (d->isValid())
            *d = d->addYears(years);
    next.anneeEnCours = current;
    return next;
}

// The next school year becomes the current one: its row when the calendar
// has one already, else a row one year after the current one; and the year
// after it is prepared the same way when missing. The public holidays move
// one year on. Returns the new school year.
int prepareCalendar(Store &store, const calendar::SchoolYear &current)
{
    // The school year is named by the year its start falls in: a year starting 02/09/2024 is 2024,
    // and 2025 is returned.
    const int year = current.debutAnnee.year();
    QList<QDate> starts;
    {
        QSqlQuery q = store.select(QStringLiteral("SELECT %1 FROM %2").arg(col("debut annee"), col("Vacances")));
        while (q.next())
            starts << Store::date(q.value(0));
    }
    // A row is found by the calendar year of its start date, whatever its month.
    auto startOfYear = [&starts](int y) -> QDate {
        for (const QDate &d : starts)
            if (d.isValid() && d.year() == y)
                return d;
        return {};
    };

    // Every row loses the flag first, so exactly one row is marked current after the loop.
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(col("Vacances"), col("annee_en_cours")), {false});
    for (int offset : {1, 2}) {
        const bool makeCurrent = offset == 1;
        // With year 2024, offset 1 looks for a 2025 row, which becomes current, and offset 2 for a
        // 2026 row, which is only created when missing.
        const QDate existing = startOfYear(year + offset);
        if (existing.isValid()) {
            // An existing row is marked by its start date, which is unique among the start years
            // found above.
            if (makeCurrent)
                store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(col("Vacances"), col("annee_en_cours"), col("debut annee")),
                           {true, existing});
            continue;
        }
        // A missing year is built from the current year's dates moved by `offset` years.
        insertYear(store, shifted(current, offset, makeCurrent));
    }

    // The public holidays of the school, one year later (a date met twice,
    // like 29 February and 28 February, is kept once).
    const std::vector<calendar::SchoolHoliday> holidays = calendar::loadSchoolHolidays(store);
    // The holidays were read before this delete, since they are rebuilt from that copy.
    store.exec(QStringLiteral("DELETE FROM %1").arg(col("Jour_ferie")));
    QSet<QDate> written;
    for (const calendar::SchoolHoliday &h : holidays) {
        // The check of h.date is made after the shift; an invalid date stays invalid and is
        // skipped.
        const QDate date = h.date.addYears(1);
        if (!h.date.isValid() || written.contains(date))
            continue;
        written.insert(date);
        // TRAVAIL is copied as it was, unlike finishRollover, which writes it as Oui or Non.
        store.insertRow(u("Jour_ferie"), {u("Date"), u("TRAVAIL"), u("Description")}, {date, h.travail, h.description});
    }
    // The new year is returned even when its row already existed.
    return year + 1;
}

qint64 personCount(Store &store)
{
    return store.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(col("Personnel"))).toLongLong();
}

// The archive being made, and what to do when the work after it fails.
class ArchiveWriter {
public:
    // Nothing is written until write; undo and commit then act on what write recorded.
    ArchiveWriter(Store &store, const QString &name) : m_store(store), m_name(name) {}

    // Writes the archive and checks it against the working database.
    void write(bool overwrite)
    {
        // SQLite archives are files next to the database; on PostgreSQL the archive is a database
        // on the same server.
        if (m_store.engine() == Engine::SQLite)
            writeFile(overwrite);
        else
            writeDatabase(overwrite);
    }
    // The work failed: the new archive goes, an archive it replaced comes back.
    void undo() noexcept;
    // The work is done: an archive it replaced goes.
    void commit() noexcept;

private:
    void writeFile(bool overwrite);
    void writeDatabase(bool overwrite);

    // The working database; writeDatabase closes and reopens it.
    Store &m_store;
    // A file path on SQLite, a database name on PostgreSQL.
    QString m_name;
    // Empty while no archive was replaced; undo renames it back, commit removes it.
    QString m_aside;     // the replaced archive, set aside
    // Set only once the new archive exists under m_name, so undo removes the archive only when
    // this run made it.
    bool m_written = false;
};

void ArchiveWriter::writeFile(bool overwrite)
{
    const QFileInfo target(m_name);
    const QStringList damage = [this] {
        QStringList lines;
        // The damage check comes first, because the archive would copy a damaged database; only
        // lines other than "ok" are kept.
        QSqlQuery q = m_store.select(QStringLiteral("PRAGMA quick_check"));
        while (q.next())
            if (Store::text(q.value(0)) != QLatin1String("ok"))
                lines << Store::text(q.value(0));
        return lines;
    }();
    // The message cites at most the first two lines reported.
    if (!damage.isEmpty())
        throw OperationRefused(RefusalKind::Refused, kTitle,
                               tr("La base de données est endommagée (%1) : lancez la réparation depuis « Maintenance de "
                                  "la base de données » avant la bascule annuelle. Rien n'a été modifié.")
                                   .arg(damage.mid(0, 2).join(QStringLiteral(" ; "))));

    // The copy is made in a temporary file in the target folder, so the archive name appears only
    // once the copy has been checked.
    const QString temporary = detail::newTemporaryFile(target.absolutePath(), target.fileName());
    try {
        detail::sqliteVacuumInto(m_store, temporary);
        const detail::SqliteFileCheck check = detail::inspectSqliteFile(temporary, true);
        // The person count of the copy must equal the working database's; an empty problem with a
        // wrong count gets its own message.
        if (!check.problem.isEmpty() || check.persons != personCount(m_store))
            throw StoreError(ErrorCode::FileError,
                             tr("l'archive écrite ne correspond pas à la base de données (%1)")
                                 .arg(check.problem.isEmpty() ? tr("nombre de personnes") : check.problem));
    } catch (...) {
        // A failed copy removes only the temporary file; no existing archive has been touched yet.
        QFile::remove(temporary);
        throw;
    }
    if (overwrite && target.exists()) {
        try {
            // The old archive is moved aside only after the new copy passed its checks.
            m_aside = detail::setAside(m_name);
        } catch (...) {
            QFile::remove(temporary);
            throw;
        }
    }
    try {
        detail::publishFile(temporary, m_name, false, kTitle);
    } catch (...) {
        // m_written is still false here, so undo only puts back an archive set aside above.
        undo();
        throw;
    }
    m_written = true;
}

void ArchiveWriter::writeDatabase(bool overwrite)
{
    // The configuration, the person count and the schema version are read while the working
    // connection is still open; they serve the reopen and the final comparison.
    const ConnectionConfig config = m_store.config();
    const qint64 persons = personCount(m_store);
    const double version = schema::databaseVersion(m_store);
    Store maintenance;
    detail::openMaintenance(maintenance, config);
    if (overwrite && detail::pgDatabaseExists(maintenance, m_name)) {
        // The old archive gets a free name built with "ancienne", so a second roll-over does not
        // collide with the first set-aside copy.
        m_aside = detail::pgFreeDatabaseName(maintenance, m_name, QStringLiteral("ancienne"));
        maintenance.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(Store::q(m_name), Store::q(m_aside)));
    }
    // The server copies a database only while nobody is connected to it: the
    // program's own connection closes for the copy.
    m_store.close();
    try {
        // Any other session on the working database makes the copy impossible, so the work is
        // refused with their names.
        const QStringList others = detail::pgSessionNamesAfterClosing(maintenance, config.database);
        if (!others.isEmpty())
            throw detail::busyRefusal(kTitle, others);
        maintenance.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(Store::q(m_name), Store::q(config.database)));
        m_written = true;
    } catch (...) {
        // The working connection is reopened after the undo in both the failing and the normal
        // path, so the caller always gets it back open.
        undo();
        m_store.open(config);
        throw;
    }
    maintenance.close();
    m_store.open(config);

    try {
        ConnectionConfig archiveConfig = config;
        archiveConfig.database = m_name;
        Store archive;
        archive.open(archiveConfig);
        // The schema versions are doubles, compared with a small tolerance rather than exactly.
        if (personCount(archive) != persons || qAbs(schema::databaseVersion(archive) - version) > 1e-9)
            throw StoreError(ErrorCode::SqlError, tr("l'archive écrite ne correspond pas à la base de données"));
    } catch (...) {
        // The undo drops the copy just made and gives the old archive back its name.
        undo();
        throw;
    }
}

// Errors are swallowed: undo runs inside catch blocks and must not hide the first exception.
void ArchiveWriter::undo() noexcept
{
    try {
        if (m_store.engine() == Engine::SQLite) {
            // The new archive is removed before the set-aside one is renamed, so the rename finds
            // its name free.
            if (m_written)
                QFile::remove(m_name);
            if (!m_aside.isEmpty())
                QFile::rename(m_aside, m_name);
        } else {
            Store maintenance;
            detail::openMaintenance(maintenance, m_store.config());
            if (m_written)
                maintenance.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Store::q(m_name)));
            if (!m_aside.isEmpty())
                maintenance.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(Store::q(m_aside), Store::q(m_name)));
        }
    } catch (...) {
    }
    // The state is cleared, so a second call does nothing.
    m_written = false;
    m_aside.clear();
}

void ArchiveWriter::commit() noexcept
{
    // Without a replaced archive there is nothing to remove.
    if (m_aside.isEmpty())
        return;
    try {
        if (m_store.engine() == Engine::SQLite) {
            QFile::remove(m_aside);
        } else {
            Store maintenance;
            detail::openMaintenance(maintenance, m_store.config());
            maintenance.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Store::q(m_aside)));
        }
    } catch (...) {
        // The replaced archive stays under its own name: nothing is lost.
    }
    m_aside.clear();
}

} // namespace

// Blank parts are left out and the others trimmed: civilité "", nom "Martin", prénom " Paul "
// gives "Martin Paul".
QString RolloverPerson::label() const
{
    QStringList parts;
    for (const QString &p : {civilite, nom, prenom})
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    return parts.join(QLatin1Char(' '));
}

QList<RolloverPerson> rolloverCandidates(Store &store)
{
    // LEFT JOINs keep persons without a category or grade; their fields come back NULL and are
    // read as empty text. Column 5 is the category's Nom, column 4 the grade's label.
    QSqlQuery q = store.select(
        QStringLiteral("SELECT p.%1, p.%2, p.%3, p.%4, g.%5, c.%3, p.%6, p.%7 FROM %8 p "
                       "LEFT JOIN %9 c ON c.%10 = p.%10 LEFT JOIN %11 g ON g.%12 = p.%11 ORDER BY p.%3, p.%4, p.%1")
            .arg(col("Code personnel"), col("Civilité"), col("Nom"), col("Prénom"), col("Libellé emploi"), col("Debut"),
                 col("Fin"), col("Personnel"), col("Categorie_personnel"))
            .arg(col("Id_categorie"), col("Grade"), col("Code grade")));
    QList<RolloverPerson> persons;
    while (q.next()) {
        RolloverPerson p;
        p.code = q.value(0).toLongLong();
        p.civilite = Store::text(q.value(1));
        p.nom = Store::text(q.value(2));
        p.prenom = Store::text(q.value(3));
        p.grade = Store::text(q.value(4));
        p.categorie = Store::text(q.value(5));
        p.debut = Store::date(q.value(6));
        p.fin = Store::date(q.value(7));
        persons << p;
    }
    return persons;
}

const std::vector<PersonTable> &yearlyPersonTables()
{
    // Built once on first call. Each table names its person column either "Code personnel" or
    // "Id_personnel".
    static const std::vector<PersonTable> tables = {
        {u("Absences"), u("Code personnel")},
        {u("Astreintes"), u("Id_personnel")},
        {u("Autorisation_absence"), u("Code personnel")},
        {u("Decompte_heure_sa"), u("Id_personnel")},
        {u("Horaire annuel"), u("Code personnel")},
        {u("Horaire_reel"), u("Code personnel")},
        {u("Jour_ferie_personnel"), u("Id_personnel")},
        {u("Jours_travailles"), u("Code personnel")},
        {u("Semaine_modifie"), u("Id_personnel")},
    };
    return tables;
}

void checkRolloverDatabase(Store &store)
{
    // A non-negative year means the open database is itself an archive; the message gives the file
    // path, or the connection's description on the server.
    if (archiveYearOf(store) >= 0) {
        const QString where = store.engine() == Engine::SQLite ? QDir::toNativeSeparators(store.config().file)
                                                               : store.config().describe();
        throw OperationRefused(RefusalKind::Refused, QStringLiteral("Erreur : Bascule annuelle"),
                               tr("Impossible d'effectuer la bascule annuelle. Vous ne travaillez pas sur la bonne "
                                  "année.\nLe chemin de la base de données est : %1\n")
                                   .arg(where));
    }
    const std::optional<calendar::SchoolYear> current = currentYear(store);
    // A current year with no valid start cannot name the archive, so it is refused like a missing
    // one.
    if (!current || !current->debutAnnee.isValid())
        throw OperationRefused(RefusalKind::Refused, kTitle, errorMessage(ErrorCode::NoCurrentSchoolYear));
}

void checkRollover(Store &store, const RolloverOptions &options)
{
    checkRolloverDatabase(store);
    if (options.persons.isEmpty())
        throw OperationRefused(RefusalKind::BadInput, QStringLiteral("Impossible de lancer la bascule"),
                               tr("Vous devez selectionner au moins une personne"));
    // All codes are read into a set so each chosen code is checked without a query per person;
    // duplicates in the choice pass.
    QSet<qint64> known;
    {
        QSqlQuery q = store.select(QStringLiteral("SELECT %1 FROM %2").arg(col("Code personnel"), col("Personnel")));
        while (q.next())
            known.insert(q.value(0).toLongLong());
    }
    for (qint64 code : options.persons)
        if (!known.contains(code))
            throw OperationRefused(RefusalKind::BadInput, kTitle, tr("Personne inconnue : %1.").arg(code));
    // requireAlone follows the cheaper checks, as the header's order states.
    detail::requireAlone(store, kTitle);
    // currentYear is known to have a row here, since checkRolloverDatabase refused otherwise.
    const int year = currentYear(store)->debutAnnee.year();
    if (!options.overwriteArchive && archiveExists(store, year))
        throw OperationRefused(RefusalKind::Exists, kTitle,
                               tr("L'archive de l'année %1 existe déjà : %2.")
                                   .arg(year)
                                   .arg(store.engine() == Engine::SQLite ? QDir::toNativeSeparators(archiveName(store, year))
                                                                         : archiveName(store, year)));
}

RolloverResult runRollover(Store &store, const RolloverOptions &options, const RolloverProgress &progress)
{
    // The checks run again here, so a call without checkRollover is refused the same way.
    checkRollover(store, options);
    QList<qint64> persons;
    // Duplicates are dropped in their first order: {5, 3, 5} gives {5, 3}, and the count of steps
    // follows.
    for (qint64 code : options.persons)
        if (!persons.contains(code))
            persons << code;

    RolloverResult result;
    const calendar::SchoolYear current = *currentYear(store);
    result.archivedYear = current.debutAnnee.year();
    // newYear stays the archived year unless the calendar is prepared below.
    result.newYear = result.archivedYear;
    result.archive = archiveName(store, result.archivedYear);
    result.archiveOnServer = store.engine() == Engine::PostgreSQL;
    result.persons = int(persons.size());

    RolloverEvent event;
    // One step per person, one for the work table and one for the calendar: three persons give 5
    // steps.
    event.steps = int(persons.size()) + 2;
    // The single event is reused; a progress callback that throws abandons the run like any
    // failure.
    auto tell = [&](RolloverEvent::State state, const QString &text) {
        event.state = state;
        event.text = text;
        if (progress)
            progress(event);
    };

    std::optional<detail::SqliteExclusive> exclusive;
    // The SQLite connection is held exclusively from before the archive until the end.
    if (store.engine() == Engine::SQLite)
        exclusive.emplace(store, kTitle);

    // 1. The archive of the year that ends, written and checked.
    tell(RolloverEvent::State::InProgress, tr("Réparation,compactage et sauvegarde de la base"));
    ArchiveWriter archive(store, result.archive);
    // A failure here happens before the transaction starts, so the working database has not been
    // changed.
    archive.write(options.overwriteArchive);
    tell(RolloverEvent::State::Done, tr("Réparation,compactage et sauvegarde de la base"));

    // 2. The working database, as one piece of work.
    try {
        Transaction work(store);
        const QString personnel = col("Personnel");
        const QString code = col("Code personnel");
        for (qint64 person : persons) {
            QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ?")
                                             .arg(col("Nom"), col("Prénom"), col("Debut"), col("Fin"), personnel, code),
                                         {person});
            // A person deleted after the checks aborts the whole transaction.
            if (!row.next())
                throw StoreError(ErrorCode::SqlError, tr("personne %1 introuvable").arg(person));
            const QString name = Store::text(row.value(0)) + QLatin1Char(' ') + Store::text(row.value(1));
            const QDate debut = Store::date(row.value(2));
            const QDate fin = Store::date(row.value(3));
            tell(RolloverEvent::State::InProgress, tr("Bascule de %1").arg(name));

            // The detail rows first, then their weeks and the other yearly rows.
            store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %3 WHERE %4 = ?)")
                           .arg(col("Detail_horaire_reel"), col("Numero horaire"), col("Horaire_reel"), code),
                       {person});
            store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %3 WHERE %4 = ?)")
                           .arg(col("Detail_semaine_modifie"), col("Id_semaine_modifie"), col("Semaine_modifie"), col("Id_personnel")),
                       {person});
            for (const PersonTable &t : yearlyPersonTables())
                store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Store::q(t.table), Store::q(t.personColumn)), {person});

            // The contract, one calendar year later (29 February gives 28 February).
            store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?").arg(personnel, col("Debut"), col("Fin"), code),
                       {debut.isValid() ? QVariant(debut.addYears(1)) : QVariant(),
                        fin.isValid() ? QVariant(fin.addYears(1)) : QVariant(), person});
            // The step is counted after the person's rows are written and before the event, so the
            // callback sees the new total.
            ++event.step;
            tell(RolloverEvent::State::Done, tr("Bascule de %1 terminé.").arg(name));
        }

        tell(RolloverEvent::State::InProgress, tr("Suppression des enregistrements dans la table [Temp_liste_jour]"));
        store.exec(QStringLiteral("DELETE FROM %1").arg(col("Temp_liste_jour")));
        ++event.step;
        tell(RolloverEvent::State::Done, tr("Suppression des enregistrements dans la table [Temp_liste_jour]"));

        if (options.prepareCalendar) {
            tell(RolloverEvent::State::InProgress, tr("Préparation du nouveau calendrier..."));
            result.newYear = prepareCalendar(store, current);
            ++event.step;
            tell(RolloverEvent::State::Done, tr("Préparation du nouveau calendrier..."));
        } else {
            // The step is counted even when skipped, so the final count reaches `steps`.
            ++event.step;
        }
        // Nothing of this block is committed before every person, the work table and the calendar
        // are written.
        work.commit();
    } catch (...) {
        // The transaction leaves scope uncommitted before the archive is undone, and the error is
        // rethrown.
        archive.undo();
        throw;
    }
    // Only after the commit is the replaced archive dropped.
    archive.commit();

    // 3. The working file shrinks after the emptying (the server keeps its
    // own files tidy).
    if (store.engine() == Engine::SQLite) {
        tell(RolloverEvent::State::InProgress, tr("Compactage de la base, veuillez patienter..."));
        try {
            // The compaction follows the commit and runs outside the transaction.
            store.exec(QStringLiteral("VACUUM"));
            result.compacted = true;
        } catch (const StoreError &) {
            // The roll-over is complete; the file is only larger than needed.
        }
        tell(RolloverEvent::State::Done, tr("Compactage de la base, veuillez patienter..."));
    }
    // The exclusive hold ends before the last event, so the database is free when the user is
    // told.
    exclusive.reset();
    tell(RolloverEvent::State::Done, tr("La Bascule est terminée."));
    return result;
}

QString rolloverDoneText(const RolloverResult &result)
{
    // The archive named as the user finds it: the file beside the database,
    // or the database on the server.
    const QString name = result.archiveOnServer ? result.archive : QFileInfo(result.archive).fileName();
    return (!result.archiveOnServer ? tr("Le changement d'année s'est bien effectuée, les données pour l'année %1 ont été stockées dans le "
                      "fichier %2")
                 : tr("Le changement d'année s'est bien effectuée, les données pour l'année %1 ont été stockées dans la "
                      "base %2"))
               .arg(result.archivedYear)
               .arg(name)
        + QLatin1Char('\n') + tr("Veuillez vérifier les dates des vacances scolaires dans la suite de la bascule.");
}

// The current school year's dates are written first, then the public holidays, in one transaction.
void finishRollover(Store &store, const calendar::SchoolYear &currentYear,
                    const std::vector<calendar::SchoolHoliday> &holidays)
{
    const QString title = QStringLiteral("Bascule annuelle");
    calendar::SchoolYear y = currentYear;
    // Without a start of classes the year cannot be placed, so nothing is written.
    if (!y.debutAnnee.isValid())
        throw Refusal(title, tr("Indiquez le jour de la rentrée des élèves."));
    const QList<QPair<QDate, QDate>> periods = {{y.debutToussaint, y.finToussaint},
                                                {y.debutNoel, y.finNoel},
                                                {y.debutFevrier, y.finFevrier},
                                                {y.debutPaques, y.finPaques},
                                                {y.debutAnnee, y.finAnnee}};
    // A pair is checked only when both ends are valid; the last pair compares the start of classes
    // with the year's end.
    for (const auto &[from, to] : periods)
        if (from.isValid() && to.isValid() && to < from)
            throw Refusal(title, tr("Une période se termine avant de commencer : du %1 au %2.")
                                     .arg(from.toString(QStringLiteral("dd/MM/yyyy")), to.toString(QStringLiteral("dd/MM/yyyy"))));

    // Every check passes before the transaction opens, and a throw before the commit leaves both
    // tables unchanged.
    Transaction work(store);
    QStringList sets;
    QVariantList values;
    const QList<QDate *> dates = datesOf(y);
    for (int i = 0; i < dates.size(); ++i) {
        sets << col(kCalendarColumns[i]) + QStringLiteral(" = ?");
        values << (dates[i]->isValid() ? QVariant(*dates[i]) : QVariant());
    }
    // The final true is the WHERE value, so every row flagged current gets these dates.
    values << true;
    store.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(col("Vacances"), sets.join(QStringLiteral(", ")), col("annee_en_cours")),
               values);
    store.exec(QStringLiteral("DELETE FROM %1").arg(col("Jour_ferie")));
    QSet<QDate> written;
    for (const calendar::SchoolHoliday &h : holidays) {
        if (!h.date.isValid() || written.contains(h.date))
            continue;
        written.insert(h.date);
        // "oui" in any case is written "Oui"; anything else, an empty value too, is written "Non".
        const bool counted = h.travail.compare(QLatin1String("oui"), Qt::CaseInsensitive) == 0;
        store.insertRow(u("Jour_ferie"), {u("Date"), u("TRAVAIL"), u("Description")},
                        {h.date, counted ? QStringLiteral("Oui") : QStringLiteral("Non"), h.description});
    }
    work.commit();
}

} // namespace calvenor::admin
