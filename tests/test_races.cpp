// Two workstations at the same moment. A rule checked before writing (the
// demonstration school made once, the last administrator, a user name used
// once) holds whatever the timing, and a record saved by one workstation is
// never silently overwritten by another's older copy.
//
// The races are made deterministic: the first workstation stops in the middle
// of its piece of work (its check done, its write not yet committed) while
// the second starts the same work on its own connection, in a thread of its
// own; the second must wait, and find the first's work when it goes on.
#include "admin/referencelists.h"
#include "demo/demo.h"
#include "permanence/categories.h"
#include "permanence/permanencedays.h"
#include "staff/jobdescription.h"
#include "staff/weeklyplanning.h"
#include "tracking/actualhours.h"
#include "weeks/modifiedweeks.h"
#include "shell/settings.h"
#include "shell/users.h"
#include "shell/rights.h"
#include "staff/personnel.h"
#include "tracking/absences.h"
#include "store/optimistic.h"
#include "support/testdb.h"
#include "weeks/activity.h"
#include "weeks/templates.h"

#include <QTest>

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

using namespace calvenor;
using namespace calvenor::test;

namespace {

// Another workstation: `work` runs on a connection of its own, opened, used
// and closed in a thread of its own.
class OtherWorkstation {
public:
    // The thread starts inside this initializer, before the constructor body runs. It is safe only
    // because m_thread is declared after m_done and m_error, so those two are already built when
    // the thread first touches them. Moving m_thread above them would let the thread write to
    // members that do not yet exist.
    OtherWorkstation(const QString &locator, std::function<void(Store &)> work)
        : m_thread([this, locator, work = std::move(work)] {
              // Everything the work does, opening included, runs inside the try. An exception that
              // escaped the thread function would call std::terminate and end the whole test run,
              // so it is stored here instead.
              try {
                  // The Store is local to the thread. The second workstation therefore has its own
                  // connection, opened, used and destroyed here, and never touches the first
                  // workstation's connection.
                  Store store;
                  store.open(ConnectionConfig::fromLocator(locator));
                  work(store);
              } catch (...) {
                  // m_error is plain, not atomic. It is read only in finish() after join(), and
                  // join orders this write before that read.
                  m_error = std::current_exception();
              }
              // m_done is set after the work returns or throws. A true done() therefore means the
              // second workstation got through its work without being held back.
              m_done = true;
          })
    {
    }
    // The destructor joins, because destroying a std::thread that is still joinable calls
    // std::terminate. This also covers race's early return, where `second` goes out of scope
    // without an explicit finish().
    ~OtherWorkstation() { finish(); }
    // done() can be polled while the thread is still running. race uses it to tell whether the
    // second workstation finished before the first committed.
    bool done() const { return m_done; }
    // Waits for the end and gives what the work threw (or nothing).
    std::exception_ptr finish()
    {
        // The joinable check makes finish() safe to call twice, as race and then the destructor
        // do. The second call skips the join and returns the same stored exception.
        if (m_thread.joinable())
            m_thread.join();
        return m_error;
    }

private:
    // This flag is atomic because race reads it from the test thread while the worker thread may
    // still set it.
    std::atomic<bool> m_done{false};
    // This holds null when the work completed without throwing.
    std::exception_ptr m_error;
    // m_thread must stay the last member: the thread starts as soon as it is constructed and uses
    // the two members above.
    std::thread m_thread;
};

// threw<E> rethrows the stored exception only to test its type. A null pointer gives false, an
// exception of a type not caught as E gives false, and an E or a class derived from E gives true.
template <class E>
bool threw(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
}

// The first workstation does `mine` and stops before committing; the second
// starts `theirs`, which must wait; then the first commits. Returns what the
// second's work threw.
std::exception_ptr race(TestDatabase &db, const std::function<void(Store &)> &mine, const std::function<void(Store &)> &theirs)
{
    // The first workstation works on the test database's main connection, inside a transaction
    // that stays open across the whole race.
    Store &first = db.store();
    Transaction held(first);
    // `mine` runs inside the uncommitted transaction, so its check has been made and its write is
    // not yet visible. This is the moment at which the second workstation is started.
    mine(first);
    OtherWorkstation second(db.locator(), theirs);
    // This 400 ms pause is the window in which the second workstation must still be blocked. If
    // its work had not waited on the first, it would normally have finished by then.
    QThread::msleep(400);
    if (second.done()) {
        // Even when the race failed, the first transaction is committed before returning, so no
        // open transaction is left behind on the shared connection.
        held.commit();
        // In that case race returns this runtime_error instead of the second's own outcome. The
        // callers' threw<StoreError>, threw<Refusal> and threw<RecordChanged> checks then do not
        // match.
        return std::make_exception_ptr(std::runtime_error("the second workstation did not wait for the first"));
    }
    // The commit must come before finish(). Joining first would wait on a thread that is itself
    // waiting for this transaction, so the two would block each other for good.
    held.commit();
    return second.finish();
}

// The first column of the first row is converted with QVariant::toInt, which gives 0 when the
// value cannot be converted.
int count(Store &store, const QString &sql, const QVariantList &values = {})
{
    return store.scalar(sql, values).toInt();
}

// This inserts a "Personnel" row with the given name and the first name Anne, and returns the key
// that insert reports for the "Code personnel" column.
qint64 addPerson(Store &store, const QString &nom)
{
    return store.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom"), QStringLiteral("Prénom")}, {nom, QStringLiteral("Anne")},
                        QStringLiteral("Code personnel"));
}

// One kind of record a view edits and saves: how a view reads it with its
// version, saves it with a new name, and what name is stored.
struct RecordKind {
    // create makes one fresh record on the given connection and returns the key that the other
    // three functions use.
    std::function<qint64(Store &)> create;
    // read returns only the RecordVersion a view would hold after loading the record. The loaded
    // data itself is thrown away.
    std::function<RecordVersion(Store &, qint64)> read;
    // save writes a new text, checked against *v. Tests pass the same version to two saves in a
    // row, so a successful save must leave *v current for its own next save.
    std::function<void(Store &, qint64, const QString &, RecordVersion *)> save;
    // stored reads back the text that save wrote, so a test can check which workstation's save
    // survived.
    std::function<QString(Store &, qint64)> stored;
};

// The person case reads through readPersonRecord, whose output parameters are discarded. Each save
// also passes one child, Léa, and an empty history.
RecordKind personKind()
{
    return {[](Store &s) { return addPerson(s, QStringLiteral("Martin")); },
            [](Store &s, qint64 code) {
                std::optional<staff::PersonRecord> p;
                QList<staff::Child> children;
                QList<staff::HistoryEntry> history;
                return staff::readPersonRecord(s, code, p, children, history);
            },
            [](Store &s, qint64 code, const QString &name, RecordVersion *v) {
                staff::PersonRecord p = *staff::readPerson(s, code);
                p.nom = name;
                staff::savePerson(s, p, {{QStringLiteral("Léa"), QDate(2015, 3, 2)}}, {}, v);
            },
            [](Store &s, qint64 code) { return staff::readPerson(s, code)->nom; }};
}

// Settings are a single record, so create returns 0 and every function ignores the key. The "name"
// is the settings' libelle.
RecordKind settingsKind()
{
    return {[](Store &) { return qint64(0); },
            [](Store &s, qint64) {
                RecordVersion v;
                loadSettings(s, &v);
                return v;
            },
            [](Store &s, qint64, const QString &name, RecordVersion *v) {
                SoftwareSettings settings = loadSettings(s);
                settings.libelle = name;
                saveSettings(s, settings, v);
            },
            [](Store &s, qint64) { return loadSettings(s).libelle; }};
}

// In the template case, one save makes two versioned writes with the same RecordVersion: the night
// switch, then the record itself.
RecordKind templateKind()
{
    return {[](Store &s) {
                weeks::WeekTemplate t;
                t.name = QStringLiteral("Cuisine");
                return weeks::saveTemplate(s, t);
            },
            [](Store &s, qint64 code) {
                RecordVersion v;
                weeks::readTemplate(s, code, &v);
                return v;
            },
            [](Store &s, qint64 code, const QString &name, RecordVersion *v) {
                // The view writes the night switch at once, then the record:
                // its own writes never make its next save look stale.
                weeks::WeekTemplate t = *weeks::readTemplate(s, code);
                // The night flag is flipped on every save, so each save really changes what is
                // stored.
                weeks::setTemplateNight(s, code, !t.night, v);
                // The local copy is kept in step with the flag just written, so that saveTemplate
                // does not write the old value back.
                t.night = !t.night;
                t.name = name;
                weeks::saveTemplate(s, t, v);
            },
            [](Store &s, qint64 code) { return weeks::readTemplate(s, code)->name; }};
}

// The user is created as an administrator and updated with the same right. A right change
// therefore plays no part in whether the save succeeds.
RecordKind userKind()
{
    return {[](Store &s) { return users::createUser(s, QStringLiteral("Athos"), QStringLiteral("pw"), rightAdministrator); },
            [](Store &s, qint64 code) {
                RecordVersion v;
                users::findUser(s, code, &v);
                return v;
            },
            [](Store &s, qint64 code, const QString &name, RecordVersion *v) {
                users::updateUser(s, code, name, QString(), rightAdministrator, v);
            },
            [](Store &s, qint64 code) { return users::findUser(s, code)->nom; }};
}

// An absence belongs to a person, so create first adds one. The edited text is the period's text
// field.
RecordKind absenceKind()
{
    return {[](Store &s) {
                tracking::PeriodRecord p;
                p.person = addPerson(s, QStringLiteral("Martin"));
                p.type = QStringLiteral("Maladie");
                p.debut = QDateTime(QDate(2025, 11, 3), QTime(8, 0));
                p.fin = QDateTime(QDate(2025, 11, 4), QTime(18, 0));
                return tracking::savePeriod(s, tracking::PeriodKind::Absence, p);
            },
            [](Store &s, qint64 key) {
                RecordVersion v;
                tracking::readPeriod(s, tracking::PeriodKind::Absence, key, &v);
                return v;
            },
            [](Store &s, qint64 key, const QString &text, RecordVersion *v) {
                tracking::PeriodRecord p = *tracking::readPeriod(s, tracking::PeriodKind::Absence, key);
                p.text = text;
                tracking::savePeriod(s, tracking::PeriodKind::Absence, p, v);
            },
            [](Store &s, qint64 key) { return tracking::readPeriod(s, tracking::PeriodKind::Absence, key)->text; }};
}

// The activity is attached to a new template through owner. Its duration of 4 agrees with the 8:00
// to 12:00 span.
RecordKind activityKind()
{
    const weeks::ActivityTable &table = weeks::ActivityTable::templates();
    return {[&table](Store &s) {
                weeks::WeekTemplate t;
                t.name = QStringLiteral("Cuisine");
                weeks::Activity a;
                a.owner = weeks::saveTemplate(s, t);
                a.start = QTime(8, 0);
                a.end = QTime(12, 0);
                a.duration = 4;
                return weeks::insertActivity(s, table, a);
            },
            [&table](Store &s, qint64 key) {
                RecordVersion v;
                weeks::readActivity(s, table, key, &v);
                return v;
            },
            [&table](Store &s, qint64 key, const QString &comment, RecordVersion *v) {
                weeks::Activity a = *weeks::readActivity(s, table, key);
                a.comment = comment;
                weeks::modifyActivity(s, table, a, v);
            },
            [&table](Store &s, qint64 key) { return weeks::readActivity(s, table, key)->comment; }};
}

// The records most often open on two workstations at once: the lists of
// reference, the permanence days and types, the comments of a week.
RecordKind sectorKind()
{
    // SectorKind::Activity is the one sector list exercised here. The key 0 in create marks a new
    // sector, and saveSector returns its key.
    const auto kind = admin::SectorKind::Activity;
    return {[kind](Store &s) { return admin::saveSector(s, kind, admin::Sector{0, QStringLiteral("Cuisine"), {}, 255, true}); },
            [kind](Store &s, qint64 key) { return readVersioned(s, admin::sectorRecordRows(kind, key), [] {}); },
            [kind](Store &s, qint64 key, const QString &name, RecordVersion *v) {
                admin::Sector sector = *admin::loadSector(s, kind, key);
                sector.nom = name;
                admin::saveSector(s, kind, sector, v);
            },
            [kind](Store &s, qint64 key) { return admin::loadSector(s, kind, key)->nom; }};
}

// A grade is saved straight from its key and name, without loading it first. The version alone
// decides whether the save is accepted.
RecordKind gradeKind()
{
    return {[](Store &s) { return admin::saveGrade(s, admin::Grade{0, QStringLiteral("Agent")}); },
            [](Store &s, qint64 key) { return readVersioned(s, admin::gradeRecordRows(key), [] {}); },
            [](Store &s, qint64 key, const QString &name, RecordVersion *v) { admin::saveGrade(s, admin::Grade{key, name}, v); },
            [](Store &s, qint64 key) { return admin::loadGrade(s, key)->libelle; }};
}

// create adds a permanence type and a person, saves one day for the person, then reads the day
// back to get its numero. That numero is the key the other functions use.
RecordKind permanenceDayKind()
{
    return {[](Store &s) {
                permanence::DayRecord day;
                day.jour = QDate(2025, 10, 27);
                day.type = permanence::savePermanenceType(s, {0, QStringLiteral("Accueil"), QString()});
                const qint64 person = addPerson(s, QStringLiteral("Martin"));
                permanence::savePersonDay(s, person, day);
                return permanence::readPersonDay(s, person, day.jour)->numero;
            },
            [](Store &s, qint64 numero) { return readVersioned(s, permanence::personDayRecordRows(numero), [] {}); },
            [](Store &s, qint64 numero, const QString &comment, RecordVersion *v) {
                // save recovers the person from the day's numero. It then reloads the day by that
                // person and the fixed date used in create.
                const qint64 person = s.scalar(QStringLiteral("SELECT \"Code personnel\" FROM \"Jours_travailles\" WHERE \"Numero jour\" = ?"),
                                               {numero})
                                          .toLongLong();
                permanence::DayRecord day = *permanence::readPersonDay(s, person, QDate(2025, 10, 27));
                day.commentaire = comment;
                permanence::savePersonDay(s, person, day, v);
            },
            [](Store &s, qint64 numero) {
                // The comment is compared after trimming whitespace.
                return s.scalar(QStringLiteral("SELECT \"Commentaire\" FROM \"Jours_travailles\" WHERE \"Numero jour\" = ?"), {numero})
                    .toString()
                    .trimmed();
            }};
}

// Every save also writes "Portes ouvertes" in the third field. Only nom is checked afterwards.
RecordKind permanenceTypeKind()
{
    return {[](Store &s) { return permanence::savePermanenceType(s, {0, QStringLiteral("Accueil"), QString()}); },
            [](Store &s, qint64 id) { return readVersioned(s, permanence::typeRecordRows(id), [] {}); },
            [](Store &s, qint64 id, const QString &name, RecordVersion *v) {
                permanence::savePermanenceType(s, {id, name, QStringLiteral("Portes ouvertes")}, v);
            },
            [](Store &s, qint64 id) { return permanence::readPermanenceType(s, id)->nom; }};
}

// The key is the id of the modified week opened for a new person in the week of the given date.
RecordKind modifiedWeekKind()
{
    return {[](Store &s) { return weeks::openModifiedWeek(s, addPerson(s, QStringLiteral("Martin")), QDate(2025, 10, 6)).week.id; },
            [](Store &s, qint64 id) { return readVersioned(s, weeks::modifiedWeekCommentRows(id), [] {}); },
            [](Store &s, qint64 id, const QString &comment, RecordVersion *v) { weeks::saveModifiedWeekComment(s, id, comment, v); },
            [](Store &s, qint64 id) { return weeks::readModifiedWeek(s, id)->comment.trimmed(); }};
}

// The weekly comment is keyed by the person's code alone.
RecordKind weeklyCommentKind()
{
    return {[](Store &s) { return addPerson(s, QStringLiteral("Martin")); },
            [](Store &s, qint64 person) { return readVersioned(s, staff::weeklyCommentRows(person), [] {}); },
            [](Store &s, qint64 person, const QString &comment, RecordVersion *v) { staff::saveWeeklyComment(s, person, comment, v); },
            [](Store &s, qint64 person) { return staff::readWeeklyComment(s, person).trimmed(); }};
}

// The "Horaire_reel" row is inserted directly, with week 41 and a start date, and its "Numero
// horaire" is the key. stored reads the raw column without trimming.
RecordKind actualWeekCommentKind()
{
    return {[](Store &s) {
                return s.insert(QStringLiteral("Horaire_reel"), {QStringLiteral("Code personnel"), QStringLiteral("Numero semaine"), QStringLiteral("date_debut")},
                                {addPerson(s, QStringLiteral("Martin")), 41, QDate(2025, 10, 6)}, QStringLiteral("Numero horaire"));
            },
            [](Store &s, qint64 key) { return readVersioned(s, tracking::weekCommentRows(key), [] {}); },
            [](Store &s, qint64 key, const QString &comment, RecordVersion *v) { tracking::saveWeekComment(s, key, comment, v); },
            [](Store &s, qint64 key) {
                return s.scalar(QStringLiteral("SELECT \"Commentaire\" FROM \"Horaire_reel\" WHERE \"Numero horaire\" = ?"), {key}).toString();
            }};
}

// The versioned text is section 3 of a new job template. An absent section reads back as an empty
// string.
RecordKind jobSectionKind()
{
    return {[](Store &s) { return staff::createJobTemplate(s, QStringLiteral("Cuisinier")); },
            [](Store &s, qint64 id) { return readVersioned(s, staff::jobSectionRows(staff::JobOwner::jobTemplate(id), 3), [] {}); },
            [](Store &s, qint64 id, const QString &text, RecordVersion *v) {
                staff::writeJobSection(s, staff::JobOwner::jobTemplate(id), 3, text, v);
            },
            [](Store &s, qint64 id) { return staff::readJobSection(s, staff::JobOwner::jobTemplate(id), 3).value_or(QString()); }};
}

} // namespace

// Each test runs once per database engine that addEngineRows adds. It builds its own TestDatabase
// from that engine.
class TestRaces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void demoTwiceMakesOneSchool_data() { addEngineRows(); }
    void demoTwiceMakesOneSchool()
    {
        QFETCH(int, engine);
        TestDatabase db(fetchEngine(engine));
        demo::DemoOptions options;
        options.persons = 3;
        options.today = QDate(2025, 10, 6);
        // Both workstations generate the demonstration school with the same options. The second
        // must fail with a StoreError once it sees the first's school.
        const std::exception_ptr second = race(
            db, [&](Store &s) { demo::generateDemoSchool(s, options); },
            [&](Store &s) { demo::generateDemoSchool(s, options); });
        QVERIFY(threw<StoreError>(second));
        // Three persons prove that only one school was made, since options.persons is 3.
        QCOMPARE(count(db.store(), QStringLiteral("SELECT count(*) FROM \"Personnel\"")), 3);
        // This counts the templates that share the alphabetically first template name. One such
        // template means the template set was not created twice.
        QCOMPARE(count(db.store(), QStringLiteral("SELECT count(*) FROM \"Modele_semaine\" WHERE \"Nom Semaine\" = "
                                                  "(SELECT min(\"Nom Semaine\") FROM \"Modele_semaine\")")),
                 1);
    }

    void administratorsDeletingEachOther_data() { addEngineRows(); }
    void administratorsDeletingEachOther()
    {
        QFETCH(int, engine);
        TestDatabase db(fetchEngine(engine));
        // Athos and Porthos both hold administrator rights. The test relies on exactly those two
        // administrators existing before the race.
        const qint64 athos = users::enableLogin(db.store(), QStringLiteral("Athos"), QStringLiteral("pw"));
        const qint64 porthos = users::createUser(db.store(), QStringLiteral("Porthos"), QStringLiteral("pw"), rightAdministrator);
        // Each workstation deletes the other administrator. After the first deletion commits, the
        // second would leave no administrator and must be refused.
        const std::exception_ptr second = race(
            db, [&](Store &s) { users::deleteUser(s, porthos); }, [&](Store &s) { users::deleteUser(s, athos); });
        QVERIFY(threw<Refusal>(second));
        QCOMPARE(users::administratorCount(db.store()), 1);
        QVERIFY(users::findUser(db.store(), athos));
    }

    void oneUserName_data() { addEngineRows(); }
    void oneUserName()
    {
        QFETCH(int, engine);
        TestDatabase db(fetchEngine(engine));
        // Both workstations create the same user name. The second is refused, and exactly one row
        // with that name remains.
        const auto create = [](Store &s) { users::createUser(s, QStringLiteral("Aramis"), QStringLiteral("pw"), rightStandardUser); };
        const std::exception_ptr second = race(db, create, create);
        QVERIFY(threw<Refusal>(second));
        QCOMPARE(count(db.store(), QStringLiteral("SELECT count(*) FROM \"Utilisateur\" WHERE \"Nom\" = ?"), {QStringLiteral("Aramis")}), 1);
    }

    void lastPersonDeletedOnce_data() { addEngineRows(); }
    void lastPersonDeletedOnce()
    {
        QFETCH(int, engine);
        TestDatabase db(fetchEngine(engine));
        // With two persons, each workstation deletes a different one. The second deletion would
        // remove the last person, so it is refused.
        const qint64 a = addPerson(db.store(), QStringLiteral("Martin"));
        const qint64 b = addPerson(db.store(), QStringLiteral("Durand"));
        const std::exception_ptr second = race(
            db, [&](Store &s) { staff::deletePerson(s, a); }, [&](Store &s) { staff::deletePerson(s, b); });
        QVERIFY(threw<Refusal>(second));
        QCOMPARE(staff::personCount(db.store()), 1);
    }

    // Every record a view reads, edits and saves: the second of two saves
    // made from the same reading is refused and overwrites nothing; the
    // workstation that saved may save again; the refused one saves after
    // reloading.
    void secondSaveIsRefused_data()
    {
        // Rows are the product of engines and kinds. The index k must match the position of the
        // same kind in secondSaveIsRefused's vector, so a new kind has to be added to both lists
        // in the same order.
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("kind");
        const char *names[] = {"person",          "settings",      "template",      "user",          "absence",
                               "activity",        "sector",        "grade",         "permanence day", "permanence type",
                               "modified week",   "weekly comment", "actual hours comment", "job text"};
        for (Engine e : engines())
            for (int k = 0; k < int(std::size(names)); ++k)
                QTest::addRow("%s %s", qPrintable(engineName(e)), names[k]) << int(e) << k;
    }
    void secondSaveIsRefused()
    {
        QFETCH(int, engine);
        QFETCH(int, kind);
        // All fourteen kinds are built on every run and one is picked by index. at() throws
        // std::out_of_range if the index is past the end.
        const RecordKind record = std::vector<RecordKind>{personKind(),       settingsKind(),      templateKind(),
                                                          userKind(),         absenceKind(),       activityKind(),
                                                          sectorKind(),       gradeKind(),         permanenceDayKind(),
                                                          permanenceTypeKind(), modifiedWeekKind(), weeklyCommentKind(),
                                                          actualWeekCommentKind(), jobSectionKind()}
                                      .at(kind);
        TestDatabase db(fetchEngine(engine));
        Store &a = db.store();
        // The second connection is used in this same thread. This test is sequential, with no
        // waiting: it checks the version rule itself.
        Store b;
        b.open(ConnectionConfig::fromLocator(db.locator()));
        const qint64 code = record.create(a);

        // Both connections read the same record before anyone saves, so their versions must be
        // equal.
        RecordVersion va = record.read(a, code);
        RecordVersion vb = record.read(b, code);
        QCOMPARE(va, vb);
        record.save(a, code, QStringLiteral("Premier"), &va);
        // A second save with the same va succeeds only because the first save updated va.
        record.save(a, code, QStringLiteral("Premier bis"), &va);
        // vb is now two saves behind, so b's save is refused and "Premier bis" must still be
        // stored.
        QVERIFY_THROWS_EXCEPTION(RecordChanged, record.save(b, code, QStringLiteral("Second"), &vb));
        QCOMPARE(record.stored(a, code), QStringLiteral("Premier bis"));

        // Reloading gives b the current version, so its next save is accepted.
        vb = record.read(b, code);
        record.save(b, code, QStringLiteral("Second"), &vb);
        QCOMPARE(record.stored(a, code), QStringLiteral("Second"));
        // a's va now predates b's save, so the roles are reversed: a is refused and b's text
        // stays.
        QVERIFY_THROWS_EXCEPTION(RecordChanged, record.save(a, code, QStringLiteral("Troisième"), &va));
        QCOMPARE(record.stored(b, code), QStringLiteral("Second"));
    }

    // Two saves at the same moment: the second waits for the first and is
    // refused, even on a server where each statement sees the latest commit.
    void simultaneousSavesOfOnePerson_data() { addEngineRows(); }
    void simultaneousSavesOfOnePerson()
    {
        QFETCH(int, engine);
        TestDatabase db(fetchEngine(engine));
        const RecordKind person = personKind();
        const qint64 code = person.create(db.store());
        RecordVersion mine = person.read(db.store(), code);
        // Both workstations start from the same reading, as two views opened at the same time
        // would.
        RecordVersion theirs = mine;
        const std::exception_ptr second = race(
            db, [&](Store &s) { person.save(s, code, QStringLiteral("Premier"), &mine); },
            [&](Store &s) { person.save(s, code, QStringLiteral("Second"), &theirs); });
        // The second save waited for the first's commit, then found the version changed, so the
        // first's name is kept.
        QVERIFY(threw<RecordChanged>(second));
        QCOMPARE(person.stored(db.store(), code), QStringLiteral("Premier"));
    }

    void recordDeletedMeanwhile_data() { addEngineRows(); }
    void recordDeletedMeanwhile()
    {
        QFETCH(int, engine);
        TestDatabase db(fetchEngine(engine));
        const RecordKind person = personKind();
        const qint64 code = person.create(db.store());
        // Durand is added so that deleting Martin is not deleting the last person, which the test
        // above shows is refused.
        addPerson(db.store(), QStringLiteral("Durand"));
        RecordVersion v = person.read(db.store(), code);
        // This copy is taken before the deletion, as a view that is still showing the record would
        // hold it.
        staff::PersonRecord shown = *staff::readPerson(db.store(), code);
        staff::deletePerson(db.store(), code);
        shown.nom = QStringLiteral("Fantôme");
        try {
            staff::savePerson(db.store(), shown, {}, {}, &v);
            QFAIL("a save of a deleted person must be refused");
        } catch (const RecordChanged &e) {
            // The refusal must report that the record was removed, not merely changed, and carry
            // the number 1103.
            QVERIFY(e.removed());
            QCOMPARE(e.number(), 1103);
        }
        // One person remains, so the refused save did not recreate the deleted one.
        QCOMPARE(staff::personCount(db.store()), 1);
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application. The .moc include is needed because
// this Q_OBJECT class is defined in the .cpp file.
QTEST_GUILESS_MAIN(TestRaces)
#include "test_races.moc"
