// The store on both engines: schema, storage forms, keys, transactions,
// relations and the failures users meet.
#include "support/testdb.h"

#include "store/errors.h"
#include "store/palette.h"
#include "store/schema.h"
#include "store/store.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace calvenor;
using calvenor::test::TestDatabase;

namespace {
const QString P = QStringLiteral("Personnel");

// Inserts a person with the given surname and a fixed first name into the P table, and returns the
// value of the "Code personnel" column named as the last argument. Tests use that key as the
// parent of rows in the related tables.
qint64 addPerson(Store &s, const QString &nom)
{
    return s.insert(P, {QStringLiteral("Nom"), QStringLiteral("Prénom")}, {nom, QStringLiteral("Anne")},
                    QStringLiteral("Code personnel"));
}

// Adds a week template the same way and returns its "Code semaine". That is the value "Horaire
// annuel" and "Detail_modele_semaine" rows point to.
qint64 addTemplate(Store &s, const QString &name)
{
    return s.insert(QStringLiteral("Modele_semaine"), {QStringLiteral("Nom Semaine")}, {name}, QStringLiteral("Code semaine"));
}

// Counts every row of the named table. The tests use it to show that failed work left nothing
// behind and that deletes removed exactly the expected rows.
int count(Store &s, const QString &table)
{
    return s.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Store::q(table))).toInt();
}

// Runs f and returns the ErrorCode of the StoreError it throws. If f returns normally the result
// is Unknown, so a test expecting a specific code also fails when nothing was thrown. Exceptions
// of other types are not caught here and reach the test framework.
ErrorCode failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const StoreError &e) {
        return e.code();
    }
    return ErrorCode::Unknown;
}
} // namespace

// Each test with an "engine" column runs once per data row, against the TestDatabase it builds for
// that engine. Apart from the data and key columns, no state is shared between tests.
class TestStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Supplies the rows whose "engine" column the test fetches.
    void schemaMatchesOnEngine_data() { test::addEngineRows(); }
    // For every declared table, compares the column names the open database reports with the
    // schema's list. QStringList comparison is order-sensitive, so both the names and their order
    // must match.
    void schemaMatchesOnEngine()
    {
        QFETCH(int, engine);
        TestDatabase db(test::fetchEngine(engine));
        Store &s = db.store();
        // Pins the table count, so adding or dropping a table in the schema fails here before the
        // per-table checks.
        QCOMPARE(int(schema::tables().size()), 34);
        for (const schema::Table &t : schema::tables()) {
            QStringList expected;
            for (const schema::Column &c : t.columns)
                expected << c.name;
            QCOMPARE(s.columnNames(t.name), expected);
        }
        // Names with blanks, accents and mixed case answer only to their exact spelling.
        s.exec(QStringLiteral("SELECT \"Date début\", \"Type de formation\" FROM \"Formation\""));
        s.exec(QStringLiteral("SELECT \"Libellé emploi\" FROM \"Grade\""));
        s.exec(QStringLiteral("SELECT \"Code personnel\", \"Date debut semaine\" FROM \"Horaire annuel\""));
        // The same column without its accent must be rejected as an SQL error. That shows the
        // accented name above was matched exactly, not loosely.
        QCOMPARE(failureOf([&] { s.exec(QStringLiteral("SELECT \"Date debut\" FROM \"Formation\"")); }), ErrorCode::SqlError);
        // Pins the version that schema::databaseVersion reports for the test database.
        QCOMPARE(schema::databaseVersion(s), 2.62);
    }

    void referenceRows_data() { test::addEngineRows(); }
    void referenceRows()
    {
        QFETCH(int, engine);
        TestDatabase db(test::fetchEngine(engine));
        Store &s = db.store();
        // Each of these tables is expected to hold exactly one row.
        for (const QString &t : {QStringLiteral("Systeme"), QStringLiteral("Constantes"), QStringLiteral("Etablissement")})
            QCOMPARE(count(s, t), 1);
        QSqlQuery c = s.select(QStringLiteral("SELECT \"Couleur_vacance\", \"couleur_week_end\", \"jour_conge_defaut\", "
                                              "\"Collectivite_locale\", \"Couleur planning\", \"Samedi_travaille\", \"Jtl\", "
                                              "\"Duree_jour_ferie_non_titulaire\" FROM \"Constantes\""));
        // Stops the test if the row is missing, before value() is read from an invalid position.
        QVERIFY(c.next());
        // A new database takes the planning's palette; the declared defaults
        // (for databases made before it) stay as they were.
        QCOMPARE(c.value(0).toLongLong(), qint64(palette::defaultColour(QStringLiteral("Couleur_vacance"))));
        QCOMPARE(c.value(1).toLongLong(), qint64(palette::defaultColour(QStringLiteral("couleur_week_end"))));
        // Finds the column by exact name. The assertion only runs if that spelling exists in the
        // declared list.
        for (const schema::Column &column : schema::table(QStringLiteral("Constantes"))->columns)
            if (column.name == QLatin1String("couleur_week_end"))
                QCOMPARE(column.defaultValue.toLongLong(), 0x8000000FLL);
        // Store::text, Store::boolean and Store::single convert the raw engine values, so the same
        // checks hold on both engines.
        QCOMPARE(c.value(2).toInt(), 32);
        QCOMPARE(Store::text(c.value(3)), QStringLiteral("Autres collectivités"));
        QCOMPARE(Store::text(c.value(4)), QStringLiteral("Secteur d'activité"));
        QVERIFY(Store::boolean(c.value(5)));
        QVERIFY(!Store::boolean(c.value(6)));
        // 7.0 is exactly representable as a float, so the comparison needs no tolerance.
        QCOMPARE(Store::single(c.value(7)), 7.0f);

        // " Aucun" sorts first and is found only with its leading blank.
        for (const QString &t : {QStringLiteral("Secteur_activite"), QStringLiteral("Secteur_geographique")}) {
            // Adds a real sector next to the seeded " Aucun" row. The following query then shows
            // that " Aucun" comes first in the engine's ordering.
            s.insert(t, {QStringLiteral("Nom")}, {QStringLiteral("Accueil")}, QStringLiteral("Numero secteur"));
            QCOMPARE(Store::text(s.scalar(QStringLiteral("SELECT \"Nom\" FROM %1 ORDER BY \"Nom\"").arg(Store::q(t)))), QStringLiteral(" Aucun"));
            // Binding "Aucun" without the blank must match no row. This proves the leading blank
            // is part of the stored value and is not trimmed.
            QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE \"Nom\" = ?").arg(Store::q(t)), {QStringLiteral("Aucun")}).toInt(), 0);
        }
        // The seeded permanence type "S" is expected to carry key 1.
        QCOMPARE(s.scalar(QStringLiteral("SELECT \"Numero type\" FROM \"Type_permanence\" WHERE \"Nom type\" = ?"), {QStringLiteral("S")}).toInt(), 1);
        QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM \"Categorie_personnel\" WHERE \"Nom\" = ?"), {QStringLiteral(" Aucune")}).toInt(), 1);
        // Exactly one school year is flagged as current. The flag is bound as a C++ bool.
        QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM \"Vacances\" WHERE \"annee_en_cours\" = ?"), {true}).toInt(), 1);
        // The fixture's day is 6 October 2025: the current school year is 2025-2026.
        QCOMPARE(Store::date(s.scalar(QStringLiteral("SELECT \"debut annee\" FROM \"Vacances\""))), QDate(2025, 9, 1));
    }

    void valuesRoundTrip_data() { test::addEngineRows(); }
    void valuesRoundTrip()
    {
        QFETCH(int, engine);
        TestDatabase db(test::fetchEngine(engine));
        Store &s = db.store();
        // Holds quotes, doubled quotes, accents, a semicolon and a comment marker. It is passed
        // only as a bound value, so it must come back unchanged and the table must still exist.
        const QString tricky = QStringLiteral("L'Hôte d'O''Brien \"Zoé\" ; DROP TABLE Personnel; --");
        const qint64 id = addPerson(s, tricky);
        QCOMPARE(Store::text(s.scalar(QStringLiteral("SELECT \"Nom\" FROM \"Personnel\" WHERE \"Nom\" = ?"), {tricky})), tricky);
        // The key returned by insert must match exactly one stored row.
        QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM \"Personnel\" WHERE \"Code personnel\" = ?"), {id}).toInt(), 1);
        // An empty nullable text reads as the empty text, never as a null that breaks concatenation.
        QCOMPARE(Store::text(s.scalar(QStringLiteral("SELECT \"Ville\" FROM \"Personnel\""))), QString(QLatin1String("")));
        // Checked separately because QString treats a null string and an empty one as equal, so
        // the QCOMPARE above cannot tell them apart.
        QVERIFY(!Store::text(s.scalar(QStringLiteral("SELECT \"Ville\" FROM \"Personnel\""))).isNull());

        const QDateTime start(QDate(2025, 11, 3), QTime(8, 30));
        // "Debut" is given a QDateTime and "Fin" a bare QDate. This exercises both forms in the
        // same row.
        s.insert(QStringLiteral("Absences"),
                 {QStringLiteral("Code personnel"), QStringLiteral("Debut"), QStringLiteral("Fin"), QStringLiteral("Motif")},
                 {id, start, QDate(2025, 11, 4), QStringLiteral("Maladie")}, QStringLiteral("Code absence"));
        QSqlQuery a = s.select(QStringLiteral("SELECT \"Debut\", \"Fin\" FROM \"Absences\""));
        QVERIFY(a.next());
        QCOMPARE(Store::dateTime(a.value(0)), start);
        QCOMPARE(Store::dateTime(a.value(1)), QDateTime(QDate(2025, 11, 4), QTime(0, 0))); // a bare date reads as midnight

        // A template to own the detail row below.
        const qint64 week = addTemplate(s, QStringLiteral("Cuisine A"));
        // Day 1, from 6:45 to 14:15, is 7.5 hours, which matches the 7.5f written to "Duree".
        // "Majoration" is left out, so its declared default applies.
        s.insert(QStringLiteral("Detail_modele_semaine"),
                 {QStringLiteral("Code semaine"), QStringLiteral("Jour semaine"), QStringLiteral("Heure debut"),
                  QStringLiteral("Heure fin"), QStringLiteral("Duree"), QStringLiteral("Temps_travail")},
                 {week, 1, QTime(6, 45), QTime(14, 15), 7.5f, true}, QStringLiteral("Numero detail"));
        QSqlQuery d = s.select(QStringLiteral("SELECT \"Heure debut\", \"Heure fin\", \"Duree\", \"Temps_travail\", \"Majoration\" FROM \"Detail_modele_semaine\""));
        QVERIFY(d.next());
        QCOMPARE(Store::time(d.value(0)), QTime(6, 45));
        QCOMPARE(Store::time(d.value(1)), QTime(14, 15));
        QCOMPARE(Store::single(d.value(2)), 7.5f);
        QVERIFY(Store::boolean(d.value(3)));
        QCOMPARE(Store::single(d.value(4)), 1.0f); // declared default weighting

        // A boolean compares through a bound value on both engines.
        QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM \"Detail_modele_semaine\" WHERE \"Temps_travail\" = ?"), {true}).toInt(), 1);

        // On SQLite, also checks the raw forms written to the file. On the server engine, the
        // converters above are the only check.
        if (s.engine() == Engine::SQLite) {
            // The storage forms of the embedded file.
            QSqlQuery raw = s.select(QStringLiteral("SELECT \"Debut\", \"Fin\", typeof(\"Temps_travail\") FROM \"Absences\", \"Detail_modele_semaine\""));
            QVERIFY(raw.next());
            // The date-time is stored as text with a blank between date and time. The bare date is
            // stored without a time part, and the boolean as an integer.
            QCOMPARE(raw.value(0).toString(), QStringLiteral("2025-11-03 08:30:00"));
            QCOMPARE(raw.value(1).toString(), QStringLiteral("2025-11-04"));
            QCOMPARE(raw.value(2).toString(), QStringLiteral("integer"));
            // Times are stored as text that includes seconds.
            QCOMPARE(s.scalar(QStringLiteral("SELECT \"Heure debut\" FROM \"Detail_modele_semaine\"")).toString(), QStringLiteral("06:45:00"));
        }
    }

    void keysComeFromTheEngine_data() { test::addEngineRows(); }
    void keysComeFromTheEngine()
    {
        QFETCH(int, engine);
        TestDatabase db(test::fetchEngine(engine));
        Store &s = db.store();
        // Two rows with the same name each get their own key back.
        const qint64 a = addTemplate(s, QStringLiteral("Semaine"));
        const qint64 b = addTemplate(s, QStringLiteral("Semaine"));
        QVERIFY(a > 0);
        QVERIFY(b > a);
        // Reading the row back by b shows the returned value is the key of a stored row.
        QCOMPARE(s.scalar(QStringLiteral("SELECT \"Code semaine\" FROM \"Modele_semaine\" WHERE \"Code semaine\" = ?"), {b}).toLongLong(), b);
    }

    void transactionsCommitWholeOrNothing_data() { test::addEngineRows(); }
    void transactionsCommitWholeOrNothing()
    {
        QFETCH(int, engine);
        TestDatabase db(test::fetchEngine(engine));
        Store &s = db.store();
        const qint64 id = addPerson(s, QStringLiteral("Martin"));
        // 1 September 2025 is a Monday, so each i steps exactly one week.
        const QDate monday(2025, 9, 1);
        const qint64 week = addTemplate(s, QStringLiteral("Base"));

        // A failure part-way (the fourth row repeats a week) leaves nothing written.
        try {
            // If the loop throws, the Transaction leaves scope without commit. The rows written
            // before the failure must then disappear, as the count of 0 below checks.
            Transaction work(s);
            // The values give 1, 8, 15 and 15 September. The fourth insert repeats the (person,
            // week) pair, which oneRowPerKey shows is refused for "Horaire annuel".
            for (int i : {0, 1, 2, 2})
                s.insertRow(QStringLiteral("Horaire annuel"),
                            {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")},
                            {id, monday.addDays(7 * i), week});
            work.commit();
            // Reached only if no insert and no commit threw.
            QFAIL("the repeated week should have been refused");
        } catch (const StoreError &e) {
            QCOMPARE(e.code(), ErrorCode::ConstraintViolation);
        }
        // The three rows written before the refusal are gone.
        QCOMPARE(count(s, QStringLiteral("Horaire annuel")), 0);

        // An inner piece that fails spoils the whole work even if the caller carries on.
        QCOMPARE(failureOf([&] {
                     Transaction outer(s);
                     s.insertRow(QStringLiteral("Horaire annuel"),
                                 {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")},
                                 {id, monday, week});
                     // The inner failure is caught and swallowed here. Even so, the whole work
                     // must end in SqlError, and the first row written under outer must vanish.
                     try {
                         Transaction inner(s);
                         s.exec(QStringLiteral("INSERT INTO \"Nope\" VALUES (1)"));
                         inner.commit();
                     } catch (const StoreError &) {
                     }
                     outer.commit();
                 }),
                 ErrorCode::SqlError);
        QCOMPARE(count(s, QStringLiteral("Horaire annuel")), 0);

        {
            // A clean run of the same three weeks commits all of them.
            Transaction work(s);
            for (int i = 0; i < 3; ++i)
                s.insertRow(QStringLiteral("Horaire annuel"),
                            {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")},
                            {id, monday.addDays(7 * i), week});
            work.commit();
        }
        QCOMPARE(count(s, QStringLiteral("Horaire annuel")), 3);
        // Every Transaction has ended, so no nesting level remains open.
        QCOMPARE(s.transactionDepth(), 0);
    }

    // Batch inserts hold rows back on some engines: whatever the same Store
    // does next sees them, more rows than one statement carries all arrive in
    // the order added, a parent table's batch made first reaches the server
    // first, and a piece of work left without commit leaves nothing.
    void batchInsertRowsArriveInOrder_data() { test::addEngineRows(); }
    void batchInsertRowsArriveInOrder()
    {
        QFETCH(int, engine);
        TestDatabase db(test::fetchEngine(engine));
        Store &s = db.store();
        const qint64 id = addPerson(s, QStringLiteral("Roux"));
        const QString records = QStringLiteral("Horaire_reel");
        const QString details = QStringLiteral("Detail_horaire_reel");
        const QStringList recordColumns{QStringLiteral("Numero horaire"), QStringLiteral("Code personnel"), QStringLiteral("Numero semaine")};
        const QStringList detailColumns{QStringLiteral("Numero horaire"), QStringLiteral("Jour"), QStringLiteral("Heure debut"),
                                        QStringLiteral("Duree"), QStringLiteral("Description"), QStringLiteral("Temps_travail")};
        // Record keys are given explicitly, so each detail can name its record without reading
        // back a generated key.
        constexpr qint64 firstKey = 5001;
        // Builds the i-th detail row from i alone, so the read-back loop can rebuild the expected
        // values. The record key is 5001 + i/2, the day cycles through the week, and the start
        // time steps one minute per row, wrapping every 600 rows. Every fifth description is null,
        // and even rows are working time. For example, i = 7 gives key 5004, 1 September, 8:07,
        // 7.0, "n°7 l'été" and false.
        const auto detail = [&](int i) {
            return QVariantList{firstKey + i / 2, QDate(2025, 9, 1).addDays(i % 7), QTime(8, 0).addSecs(60 * (i % 600)), float(i),
                                i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("n°%1 l'été").arg(i)), i % 2 == 0};
        };

        // 1234 details need 617 records.
        const int total = 1234; // two details per record: the details fill a statement before the records do
        {
            Transaction work(s);
            // The record batch is made before the detail batch. That is the parent-first order the
            // comment above describes.
            BatchInsert r(s, records, recordColumns);
            BatchInsert d(s, details, detailColumns);
            for (int i = 0; i < total; ++i) {
                // Records are added on even i. Details i and i+1 share the key 5001 + i/2, so each
                // record is added just before its first detail.
                if (i % 2 == 0)
                    r.add({firstKey + i / 2, id, 36});
                d.add(detail(i));
                // At i = 5, six details have been added. The count through the same Store must
                // already see all of them, with no commit yet.
                if (i == 5)
                    QCOMPARE(count(s, details), 6); // seen before the commit
            }
            // count reports the rows added to the batch, including those still held back.
            QCOMPARE(d.count(), total);
            work.commit(); // the batches still live: the commit sends their last rows
        }
        // 1234 / 2 = 617 records.
        QCOMPARE(count(s, records), total / 2);
        // Ordering by the engine-given detail key makes the reading order the arrival order. The
        // loop below then checks that this equals the order added.
        QSqlQuery rows = s.select(QStringLiteral("SELECT \"Numero horaire\", \"Jour\", \"Heure debut\", \"Duree\", \"Description\", "
                                                 "\"Temps_travail\" FROM \"Detail_horaire_reel\" ORDER BY \"Numero detail\""));
        int i = 0;
        for (; rows.next(); ++i) {
            const QVariantList want = detail(i);
            QCOMPARE(rows.value(0).toLongLong(), want[0].toLongLong());
            QCOMPARE(Store::date(rows.value(1)), want[1].toDate());
            QCOMPARE(Store::time(rows.value(2)), want[2].toTime());
            QCOMPARE(Store::single(rows.value(3)), want[3].toFloat());
            // Nullness is compared on its own, because a text comparison alone cannot tell a null
            // from an empty string.
            QCOMPARE(rows.value(4).isNull(), want[4].isNull());
            QCOMPARE(Store::text(rows.value(4)), Store::text(want[4]));
            QCOMPARE(Store::boolean(rows.value(5)), want[5].toBool());
        }
        // Every added detail came back; none was dropped or repeated.
        QCOMPARE(i, total);
        // Releases the query's result before more work runs on the same store.
        rows.finish();

        // Left without commit, with rows already sent and rows still held.
        {
            // 700 records with keys from 6001 upward, which cannot collide with 5001 to 5617. The
            // Transaction and batch then leave scope without a commit.
            Transaction work(s);
            BatchInsert r(s, records, recordColumns);
            for (int k = 0; k < 700; ++k)
                r.add({firstKey + 1000 + k, id, 37});
        }
        // An empty batch writes nothing and commits.
        {
            // The Transaction commits while the batch is still empty.
            Transaction work(s);
            BatchInsert r(s, records, recordColumns);
            work.commit();
            QCOMPARE(r.count(), 0);
        }
        // Still 617: the uncommitted 700 rows left nothing behind.
        QCOMPARE(count(s, records), total / 2);
        QCOMPARE(s.transactionDepth(), 0);
    }

    // A refused row anywhere in a batch fails the work, whichever Store call
    // sends it, and leaves nothing written; the next piece of work is sound.
    void batchInsertRefusedRowLeavesNothing_data()
    {
        // rows is the batch size, and refused is the index of the row with no week.
        // endsBeforeCommit chooses whether the batch leaves scope before the commit or the commit
        // runs while the batch still lives.
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("refused");
        QTest::addColumn<bool>("endsBeforeCommit");
        // For each engine, the bad row is placed where each kind of sending meets it.
        for (Engine e : test::engines()) {
            const QString n = test::engineName(e);
            QTest::newRow(qPrintable(n + "/in a full statement")) << int(e) << 700 << 250 << false;
            QTest::newRow(qPrintable(n + "/in the rows the commit sends")) << int(e) << 700 << 650 << false;
            QTest::newRow(qPrintable(n + "/in the rows sent as the batch ends")) << int(e) << 20 << 10 << true;
        }
    }
    void batchInsertRefusedRowLeavesNothing()
    {
        QFETCH(int, engine);
        QFETCH(int, rows);
        QFETCH(int, refused);
        QFETCH(bool, endsBeforeCommit);
        TestDatabase db(test::fetchEngine(engine));
        Store &s = db.store();
        const qint64 id = addPerson(s, QStringLiteral("Blanc"));
        const QString records = QStringLiteral("Horaire_reel");
        const QStringList columns{QStringLiteral("Code personnel"), QStringLiteral("Numero semaine")};
        QCOMPARE(failureOf([&] {
                     Transaction work(s);
                     {
                         BatchInsert batch(s, records, columns);
                         for (int i = 0; i < rows; ++i)
                             batch.add({id, i == refused ? QVariant() : QVariant(i % 52 + 1)}); // the week is required
                         // Commits while the batch still lives, so the commit itself sends the
                         // held rows.
                         if (!endsBeforeCommit)
                             work.commit();
                     }
                     // Here the batch has already left scope at the closing brace, and the commit
                     // follows.
                     if (endsBeforeCommit)
                         work.commit();
                 }),
                 ErrorCode::ConstraintViolation);
        // Rows sent before the bad one are gone as well.
        QCOMPARE(count(s, records), 0);
        // The failure left no Transaction level open.
        QCOMPARE(s.transactionDepth(), 0);

        {
            // A new piece of work on the same Store must succeed after the failure.
            Transaction work(s);
            BatchInsert batch(s, records, columns);
            batch.add({id, 1});
            batch.add({id, 2});
            work.commit();
        }
        QCOMPARE(count(s, records), 2);
    }

    void oneRowPerKey_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        for (Engine e : test::engines()) {
            const QString n = test::engineName(e);
            QTest::newRow(qPrintable(n + "/Horaire annuel")) << int(e) << QStringLiteral("Horaire annuel")
                                                            << QStringList{QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine")};
            QTest::newRow(qPrintable(n + "/Vacance_personnel")) << int(e) << QStringLiteral("Vacance_personnel")
                                                               << QStringList{QStringLiteral("Id_personnel"), QStringLiteral("Jour")};
            QTest::newRow(qPrintable(n + "/Astreintes")) << int(e) << QStringLiteral("Astreintes")
                                                        << QStringList{QStringLiteral("Id_personnel"), QStringLiteral("Date_astreinte")};
            QTest::newRow(qPrintable(n + "/Modele_jour_permanence")) << int(e) << QStringLiteral("Modele_jour_permanence")
                                                                    << QStringList{QStringLiteral("Id_categorie_personnel"), QStringLiteral("Jour")};
            QTest::newRow(qPrintable(n + "/Droit")) << int(e) << QStringLiteral("Droit")
                                                   << QStringList{QStringLiteral("Id_user"), QStringLiteral("Id_categorie")};
        }
    }
    void oneRowPerKey()
    {
        QFETCH(int, engine);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        // The table and its key columns come from the data row, so one body checks each table's
        // uniqueness.
        TestDatabase db(test::fetchEngine(engine));
        Store &s = db.store();
        // Parents the relations ask for: person 1, category 1, user 1.
        addPerson(s, QStringLiteral("Durand"));
        s.insert(QStringLiteral("Utilisateur"), {QStringLiteral("Nom")}, {QStringLiteral("admin")}, QStringLiteral("Code"));
        // Key 1 refers to the parents inserted just above. The date fills the second key column of
        // the date-keyed tables.
        const QVariantList values{1, QDate(2025, 9, 1)};
        // "Droit" is keyed by two ids, so it gets 1 and 1 instead of an id and a date.
        QVariantList keyValues = columns.last() == QLatin1String("Id_categorie") ? QVariantList{1, 1} : values;
        s.insertRow(table, columns, keyValues);
        // A second insert of the same key pair must be refused, and the count below shows the
        // first row is still the only one.
        QCOMPARE(failureOf([&] { s.insertRow(table, columns, keyValues); }), ErrorCode::ConstraintViolation);
        QCOMPARE(count(s, table), 1);
    }

    void relations_data() { test::addEngineRows(); }
    void relations()
    {
        QFETCH(int, engine);
        TestDatabase db(test::fetchEngine(engine));
        Store &s = db.store();
        const qint64 id = addPerson(s, QStringLiteral("Petit"));
        const qint64 other = addPerson(s, QStringLiteral("Grand"));
        const qint64 week = addTemplate(s, QStringLiteral("Entretien"));
        s.insert(QStringLiteral("Detail_modele_semaine"), {QStringLiteral("Code semaine"), QStringLiteral("Jour semaine")}, {week, 2},
                 QStringLiteral("Numero detail"));
        // Both people get the same set of dependent rows. Deleting one of them then shows which
        // rows go and which stay.
        for (qint64 who : {id, other}) {
            s.insert(QStringLiteral("Planning_hebdo"), {QStringLiteral("Code personnel"), QStringLiteral("Jour semaine")}, {who, 1},
                     QStringLiteral("Numero planning_hebdo"));
            const qint64 modified = s.insert(QStringLiteral("Semaine_modifie"), {QStringLiteral("Id_personnel"), QStringLiteral("Date_debut_semaine")},
                                             {who, QDate(2025, 9, 8)}, QStringLiteral("Id_semaine_modifie"));
            s.insert(QStringLiteral("Detail_semaine_modifie"), {QStringLiteral("Id_semaine_modifie"), QStringLiteral("Jour_semaine")},
                     {modified, 3}, QStringLiteral("Id_detail_semaine_modifie"));
            s.insertRow(QStringLiteral("Vacance_personnel"), {QStringLiteral("Id_personnel"), QStringLiteral("Jour"), QStringLiteral("Rtt")},
                        {who, QDate(2025, 10, 10), true});
            s.insertRow(QStringLiteral("Horaire annuel"),
                        {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")},
                        {who, QDate(2025, 9, 1), week});
            // "Horaire_reel" gets a generated key here, unlike the batch tests, and its detail
            // refers to it.
            const qint64 real = s.insert(QStringLiteral("Horaire_reel"), {QStringLiteral("Code personnel"), QStringLiteral("Numero semaine")},
                                         {who, 36}, QStringLiteral("Numero horaire"));
            s.insert(QStringLiteral("Detail_horaire_reel"), {QStringLiteral("Numero horaire"), QStringLiteral("Jour")},
                     {real, QDate(2025, 9, 1)}, QStringLiteral("Numero detail"));
        }

        // A template still given to a week is refused and stays whole.
        QCOMPARE(failureOf([&] { s.exec(QStringLiteral("DELETE FROM \"Modele_semaine\" WHERE \"Code semaine\" = ?"), {week}); }),
                 ErrorCode::ConstraintViolation);
        // The refused delete also left the template's detail row in place.
        QCOMPARE(count(s, QStringLiteral("Detail_modele_semaine")), 1);

        // Deleting a person takes the person's rows with it, and only theirs.
        s.exec(QStringLiteral("DELETE FROM \"Personnel\" WHERE \"Code personnel\" = ?"), {id});
        // Each table held two rows, one per person. The single row left must be the other
        // person's.
        for (const QString &t : {QStringLiteral("Planning_hebdo"), QStringLiteral("Semaine_modifie"), QStringLiteral("Detail_semaine_modifie"),
                                 QStringLiteral("Vacance_personnel"), QStringLiteral("Horaire annuel"), QStringLiteral("Horaire_reel"),
                                 QStringLiteral("Detail_horaire_reel")})
            QCOMPARE(count(s, t), 1);

        // Once no week uses it, the template goes with its activities.
        s.exec(QStringLiteral("DELETE FROM \"Horaire annuel\""));
        // With no "Horaire annuel" row referring to it any more, the template delete succeeds. Its
        // detail row goes with it.
        s.exec(QStringLiteral("DELETE FROM \"Modele_semaine\" WHERE \"Code semaine\" = ?"), {week});
        QCOMPARE(count(s, QStringLiteral("Detail_modele_semaine")), 0);

        // A category given to a person cannot be deleted.
        const qint64 cat = s.scalar(QStringLiteral("SELECT \"Id_categorie\" FROM \"Categorie_personnel\" WHERE \"Nom\" = ?"), {QStringLiteral("TOS")}).toLongLong();
        // Gives the category to the person still present, so the delete below has a reference to
        // refuse.
        s.exec(QStringLiteral("UPDATE \"Personnel\" SET \"Id_categorie\" = ? WHERE \"Code personnel\" = ?"), {cat, other});
        QCOMPARE(failureOf([&] { s.exec(QStringLiteral("DELETE FROM \"Categorie_personnel\" WHERE \"Id_categorie\" = ?"), {cat}); }),
                 ErrorCode::ConstraintViolation);
    }

    void openingFailures()
    {
        // The temporary directory and everything in it are removed when dir leaves scope.
        QTemporaryDir dir;
        // The Store is never opened successfully in this test. Each open below is expected to
        // fail.
        Store s;
        const QString missing = dir.filePath(QStringLiteral("absent.db"));
        QCOMPARE(failureOf([&] { s.open(ConnectionConfig::fromLocator(missing)); }), ErrorCode::DatabaseMissing);
        QVERIFY(!QFile::exists(missing)); // nothing created behind the user's back

        const QString foreign = dir.filePath(QStringLiteral("notes.db"));
        QFile f(foreign);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' give a file that exists but is not a Calvenor database.
        f.write(QByteArray(4096, 'x'));
        f.close();
        QCOMPARE(failureOf([&] { s.open(ConnectionConfig::fromLocator(foreign)); }), ErrorCode::NotCalvenorDatabase);
        // The size check shows the refused open did not rewrite or extend the file.
        QCOMPARE(QFileInfo(foreign).size(), 4096); // the foreign file is left as it was

        // The locator's host is the empty temporary directory and its port is 1. No server listens
        // there, so opening must report DatabaseUnreachable.
        ConnectionConfig server = ConnectionConfig::fromLocator(
            QStringLiteral("postgresql://calvenor@/calvenor?host=%1&port=1").arg(dir.path()));
        // These checks cover the locator's parsing before the failing open.
        QCOMPARE(server.engine, Engine::PostgreSQL);
        QCOMPARE(server.host, dir.path());
        QCOMPARE(server.port, 1);
        QCOMPARE(server.database, QStringLiteral("calvenor"));
        QCOMPARE(failureOf([&] { s.open(server); }), ErrorCode::DatabaseUnreachable);
    }

    void lockedDatabaseSaysSo()
    {
        TestDatabase db(Engine::SQLite);
        ConnectionConfig config = ConnectionConfig::fromLocator(db.locator());
        // A 50 ms wait keeps the locked case short.
        config.busyTimeoutMs = 50;
        // A second connection to the same SQLite file as the test database.
        Store other;
        other.open(config);
        // The open Transaction on the first store keeps its write pending until the end of the
        // test.
        Transaction holding(db.store());
        addPerson(db.store(), QStringLiteral("Verrou"));
        // The other store's write must report DatabaseLocked rather than wait without limit.
        QCOMPARE(failureOf([&] { addPerson(other, QStringLiteral("Attente")); }), ErrorCode::DatabaseLocked);
    }

    void errorBoxTexts()
    {
        // A store error built by hand, so report formatting is checked without any database.
        StoreError e(ErrorCode::ConstraintViolation, QStringLiteral("UNIQUE constraint failed"));
        // The standard report has three lines: the message, then the procedure, then the module.
        const ErrorReport standard = standardReport(e, QStringLiteral("Bt_enregistrer_Click"), QStringLiteral("Personnel"));
        QCOMPARE(standard.title(), QStringLiteral("Erreur n°1102"));
        const QStringList lines = standard.text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        // Only the start of the first line is checked against the code's message.
        QVERIFY(lines[0].startsWith(errorMessage(ErrorCode::ConstraintViolation)));
        QCOMPARE(lines[1], QStringLiteral("Procédure : Bt_enregistrer_Click"));
        QCOMPARE(lines[2], QStringLiteral("Module : Personnel"));

        // The short report puts everything on one line with the procedure and module. The code
        // number is joined to "Erreur" with no blank.
        const ErrorReport brief = shortReport(StoreError(ErrorCode::SqlError), QStringLiteral("Test_vacance"),
                                              QStringLiteral("Module"), QStringLiteral("Principal"));
        QCOMPARE(brief.text(), QStringLiteral("Erreur1101 (%1) dans la procédure Test_vacance - Module Principal")
                                   .arg(errorMessage(ErrorCode::SqlError)));

        QList<ErrorReport> seen;
        // Captures reports into seen instead of showing them. The empty sink set afterwards clears
        // the capture again, so later code does not write into this local list.
        ErrorReporter::setSink([&seen](const ErrorReport &r) { seen << r; });
        ErrorReporter::report(e, QStringLiteral("Form_Load"), QStringLiteral("Gestion_sa"));
        ErrorReporter::setSink({});
        QCOMPARE(seen.size(), 1);
        // The reported procedure name reaches the sink unchanged.
        QCOMPARE(seen[0].procedure, QStringLiteral("Form_Load"));
    }
};

// Builds a main that runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
