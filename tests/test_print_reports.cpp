// The report catalogue: each report's selection and values, the persons a
// register shows under the login's rights, and the pages as printed (read
// back from the PDF): titles, selection, filled texts, page numbers, headings
// repeated over page breaks, and no text cut.
#include "support/countschool.h"
#include "support/testdb.h"

#include "reports/catalogue.h"
#include "reports/print/reportprint.h"
#include "shell/sharedvalues.h"
#include "staff/jobdescription.h"
#include "store/errors.h"
#include "tracking/absences.h"
#include "tracking/actualhours.h"
#include "tracking/statements.h"
#include "weeks/modifiedweeks.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace calvenor;
using namespace calvenor::reports;
using calvenor::test::TestDatabase;
using tracking::PeriodKind;
using tracking::PeriodRecord;

namespace {

// Quotes a table or column name through Store::q. It takes a UTF-8 literal, so names with accents
// and spaces go into the SQL text as written.
QString q(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

// Returns the key of the index-th Categorie_personnel row in key order by stepping through the
// result, or 0 when there are fewer rows. School asks for indexes 0 and 1, so the test database
// must hold two categories.
qint64 categoryId(Store &s, int index)
{
    QSqlQuery r = s.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(q("Id_categorie"), q("Categorie_personnel")));
    for (int i = 0; r.next(); ++i)
        if (i == index)
            return r.value(0).toLongLong();
    return 0;
}

// Every person gets civility Mme, the same function, a 01/09/2025 to 31/08/2026 contract and 1607
// theoretical hours, printed as "1607:00". An unset visit stays a null QDate, which the visits
// report shows as "aucune visite enregistrée".
qint64 addPerson(Store &s, const QString &nom, const QString &prenom, qint64 category, const QDate &visit = {})
{
    return s.insert(QStringLiteral("Personnel"),
                    {QStringLiteral("Civilité"), QStringLiteral("Prénom"), QStringLiteral("Nom"), QStringLiteral("Id_categorie"),
                     QStringLiteral("Fonction"), QStringLiteral("Visite médicale"), QStringLiteral("Debut"), QStringLiteral("Fin"),
                     QStringLiteral("Total_heure_theorique")},
                    {QStringLiteral("Mme"), prenom, nom, category, QStringLiteral("Agent d'accueil"), visit, QDate(2025, 9, 1),
                     QDate(2026, 8, 31), 1607.0},
                    QStringLiteral("Code personnel"));
}

// Saves an absence, authorisation or training through tracking::savePeriod with 0 as the record's
// first field, and returns what savePeriod returns. The status defaults to "Sans récupération".
qint64 addPeriod(Store &s, PeriodKind kind, qint64 person, const QString &type, const QDateTime &from, const QDateTime &to,
                 const QString &text = {}, const QString &status = QStringLiteral("Sans récupération"))
{
    PeriodRecord r{0, person, type, from, to, text, status};
    return tracking::savePeriod(s, kind, r);
}

// Defaults to 08:00, so at(y, m, d) starts a period at 08:00 and at(y, m, d, 18) ends one at
// 18:00.
QDateTime at(int y, int m, int d, int h = 8)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// The pages' text (one string per page), letters as printed.
QStringList pdfPages(const QString &pdf)
{
    // Runs pdftotext in layout mode with "-" as the output, so the text arrives on standard
    // output. The wait is capped at 30 s.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    // NFKC normalisation turns compatibility characters such as ligatures into plain letters, so
    // the text compares with the literals. pdftotext separates pages with form feeds.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).split(QLatin1Char('\f'));
    // pdftotext also ends the last page with a form feed, which leaves an empty piece after the
    // split. Dropping it makes pages.size() the page count checked in "Page i de n".
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A school, two persons in two categories with absences, authorisations,
// training and history.
struct School {
    // Each School owns a fresh SQLite database.
    TestDatabase db{Engine::SQLite};
    // Declared after db, so it is bound once db is built, since members are initialised in
    // declaration order.
    Store &s = db.store();
    // Category keys from categoryId; the person keys follow.
    qint64 kitchen = 0, night = 0;
    qint64 emile = 0, fabre = 0, gautier = 0;
    // PDFs go into a temporary folder that is removed along with the School.
    QTemporaryDir dir;

    School()
    {
        // There is no WHERE, so every Etablissement row gets this name, city and the two
        // signatories. They show up in page footers and on the absence request.
        s.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ?, %6 = ?, %7 = ?")
                   .arg(q("Etablissement"), q("Libelle"), q("Ville"), q("Grade signataire"), q("Nom signatiare"), q("Grade chef"), q("Nom chef")),
               {QStringLiteral("Lycée des Tilleuls"), QStringLiteral("Valmont"), QStringLiteral("Gestionnaire"), QStringLiteral("Mme Roux"),
                QStringLiteral("Proviseur"), QStringLiteral("M. Castel")});
        kitchen = categoryId(s, 0);
        night = categoryId(s, 1);
        // Two persons in the first category and one in the second. The first person has a visit on
        // 15/03/2024, the third one on 10/01/2023, and the second none.
        fabre = addPerson(s, QStringLiteral("Fabre"), QStringLiteral("Martine"), kitchen, QDate(2024, 3, 15));
        emile = addPerson(s, QStringLiteral("Émile"), QStringLiteral("Jeanne"), kitchen);
        gautier = addPerson(s, QStringLiteral("Gautier"), QStringLiteral("Paul"), night, QDate(2023, 1, 10));
        // The first person's two absences are written out of date order (03/11 before 01/10), so
        // the register's sort by start is really exercised. The third person gets one absence.
        addPeriod(s, PeriodKind::Absence, fabre, QStringLiteral("Arrêt de maladie"), at(2025, 11, 3), at(2025, 11, 5, 18));
        addPeriod(s, PeriodKind::Absence, fabre, QStringLiteral("Enfant malade"), at(2025, 10, 1), at(2025, 10, 1, 18));
        addPeriod(s, PeriodKind::Absence, gautier, QStringLiteral("Accident du travail"), at(2025, 12, 1), at(2025, 12, 2, 18));
        // The 06/10/2025 authorisation is saved first; the later tests rely on it as authorisation
        // 1. The latest one by date is the 12/01/2026 one below.
        addPeriod(s, PeriodKind::Authorisation, fabre, QStringLiteral("Examen"), at(2025, 10, 6), at(2025, 10, 6, 12), QStringLiteral("Concours"));
        addPeriod(s, PeriodKind::Authorisation, fabre, QStringLiteral("Réunions syndicales"), at(2026, 1, 12, 14), at(2026, 1, 12, 16));
        // The only training, for the second person, with the text "HACCP".
        addPeriod(s, PeriodKind::Training, emile, QStringLiteral("Hygiène alimentaire"), at(2025, 11, 17), at(2025, 11, 18),
                  QStringLiteral("HACCP"));
        // A career history row for the first person, printed in the staff file.
        s.insertRow(QStringLiteral("Historique"),
                    {QStringLiteral("Code personnel"), QStringLiteral("Etablissement"), QStringLiteral("Ville"), QStringLiteral("Debut"),
                     QStringLiteral("Fin"), QStringLiteral("Duree_texte")},
                    {fabre, QStringLiteral("Collège Jean Moulin"), QStringLiteral("Caen"), QDate(2015, 9, 1), QDate(2020, 8, 31),
                     QStringLiteral("4 ans 12 mois ")});
    }

    // Writes the report as a PDF into the temporary folder and returns its path for pdfPages.
    QString pdf(const Report &r, const QString &name)
    {
        const QString path = dir.filePath(name);
        writeReportPdf(r, path);
        return path;
    }
};

// Fixes the report date printed in footers and headings, so the expected texts do not depend on
// the day the test runs. No logo is used.
ReportContext on(const QDate &day)
{
    ReportContext c;
    c.today = day;
    c.logoPath = QString();
    return c;
}

} // namespace

class TestPrintReports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The slots that print read their pages back through pdftotext, so the whole case is skipped
    // when it is not on the PATH.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is needed to read the pages back");
    }
    void catalogue_data();
    void catalogue();
    void selections();
    void staffFile();
    void registersAndRights();
    void medicalVisits();
    void longRegisterOverPages();
    void planningAndRequest();
    void dayLists();
    void weekGrids();
    void hoursStatement_data() { test::addEngineRows(); }
    void hoursStatement();
};

// One row per catalogue entry: the report number, its expected window title and whether it is
// available.
void TestPrintReports::catalogue_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("available");
    QTest::newRow("1") << 1 << "Apercu avant impression du dossier" << true;
    QTest::newRow("2") << 2 << "Visite médicale" << true;
    QTest::newRow("4") << 4 << "Relevé d'heures" << true;
    QTest::newRow("5") << 5 << "Planning" << true;
    QTest::newRow("6") << 6 << "Planning hebdomadaire" << true;
    QTest::newRow("9") << 9 << "Demande d'autorisation d'absence" << true;
    QTest::newRow("17") << 17 << "Semaine modifié" << true;
    QTest::newRow("18") << 18 << "liste des heures de la journée par mois" << true;
    QTest::newRow("19") << 19 << "Registre des absences" << true;
    QTest::newRow("20") << 20 << "Registre des autorisations absences" << true;
    QTest::newRow("21") << 21 << "Registre des formations" << true;
    QTest::newRow("23") << 23 << "liste des heures de la journée par semaine" << true;
}

void TestPrintReports::catalogue()
{
    QFETCH(int, number);
    QFETCH(QString, title);
    QFETCH(bool, available);
    // The catalogue holds exactly twelve reports, as many as the data rows.
    QCOMPARE(int(reports::catalogue().size()), 12);
    // findReport returns null for a number outside the catalogue, as checked for 3 in selections.
    const ReportInfo *info = findReport(number);
    QVERIFY(info);
    QCOMPARE(info->windowTitle, title);
    QCOMPARE(info->available, available);
    // A report marked unavailable must be refused by loadReport with a message containing "pas
    // encore disponible".
    if (!available) {
        TestDatabase db(Engine::SQLite);
        try {
            loadReport(db.store(), number, {});
            QFAIL("a report not available yet was made");
        } catch (const Refusal &r) {
            QVERIFY(r.message().contains(QStringLiteral("pas encore disponible")));
        }
    }
}

void TestPrintReports::selections()
{
    School f;
    // 3 is not in the catalogue, and loadReport refuses it instead of returning anything.
    QVERIFY(!findReport(3));
    QVERIFY_THROWS_EXCEPTION(Refusal, loadReport(f.s, 3, {}));
    // A person is needed, and must exist.
    QVERIFY_THROWS_EXCEPTION(Refusal, loadReport(f.s, 1, {}));
    ReportSelection unknown;
    // A key beyond every generated person key, refused by both the staff file (1) and the planning
    // (5).
    unknown.person = f.gautier + 100;
    QVERIFY_THROWS_EXCEPTION(Refusal, loadReport(f.s, 1, unknown));
    QVERIFY_THROWS_EXCEPTION(Refusal, loadReport(f.s, 5, unknown));

    // Report 9: the authorisation chosen, or the person's latest one.
    ReportSelection person;
    person.person = f.fabre;
    // With no authorisation selected, report 9 takes the person's latest one: "Réunions
    // syndicales" on 12/01/2026, not "Examen" on 06/10/2025.
    const Report latest = loadReport(f.s, 9, person, on(QDate(2026, 1, 5)));
    QCOMPARE(std::get<staff::AuthorisationForm>(latest.body).type, QStringLiteral("Réunions syndicales"));
    // With no annualHoursText in the context, the form shows 1607:00, matching the person's
    // Total_heure_theorique.
    QCOMPARE(std::get<staff::AuthorisationForm>(latest.body).annualHours, QStringLiteral("1607:00"));
    QVERIFY(!latest.hasFooter);
    ReportSelection other = person;
    other.person = f.gautier;
    // Authorisation 1 belongs to the first person, so asking for it with the third person is
    // refused.
    other.authorisation = 1;
    QVERIFY_THROWS_EXCEPTION(Refusal, loadReport(f.s, 9, other)); // not Gautier's
    other.authorisation.reset();
    QVERIFY_THROWS_EXCEPTION(Refusal, loadReport(f.s, 9, other)); // Gautier has none
    ReportSelection missing;
    // An authorisation key with no row, and no person either.
    missing.authorisation = 999;
    QVERIFY_THROWS_EXCEPTION(Refusal, loadReport(f.s, 9, missing));
    // A selection a report does not use is ignored.
    ReportSelection extra;
    extra.person = f.fabre;
    // Report 19 does not read a week, so setting one changes nothing.
    extra.week = QDate(2025, 10, 6);
    QCOMPARE(loadReport(f.s, 19, extra).number, 19);
}

void TestPrintReports::staffFile()
{
    School f;
    // Numen and a comment are set for the first person only, so the staff file must print fields
    // set per person.
    f.s.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?").arg(q("Personnel"), q("Numen"), q("Commentaire"), q("Code personnel")),
             {QStringLiteral("NUM-4412"), QStringLiteral("Référente sécurité incendie"), f.fabre});
    ReportSelection sel;
    sel.person = f.fabre;
    // The context date 06/10/2025 appears in the footer as "6 octobre 2025".
    const Report r = loadReport(f.s, 1, sel, on(QDate(2025, 10, 6)));
    QCOMPARE(r.windowTitle, QStringLiteral("Apercu avant impression du dossier"));
    const QStringList pages = pdfPages(f.pdf(r, QStringLiteral("dossier.pdf")));
    QVERIFY(!pages.isEmpty());
    const QString all = pages.join(QLatin1Char('\n'));
    // The heading, the person, the fields set above, the history, both authorisations with their
    // text, an absence with its start date, the no-training message, and the contract dates and
    // hours.
    for (const QString &expected :
         {QStringLiteral("Dossier individuel"), QStringLiteral("Mme Martine Fabre"), QStringLiteral("NUM-4412"), QStringLiteral("Référente sécurité incendie"),
          QStringLiteral("Collège Jean Moulin"), QStringLiteral("Examen"), QStringLiteral("Concours"), QStringLiteral("Réunions syndicales"),
          QStringLiteral("Arrêt de maladie"), QStringLiteral("03/11/2025"), QStringLiteral("Aucune formation."), QStringLiteral("du 01/09/2025"), QStringLiteral("31/08/2026"),
          QStringLiteral("1607:00")})
        QVERIFY2(all.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + all));
    // Nobody else's rows.
    QVERIFY(!all.contains(QStringLiteral("Accident du travail")));
    QVERIFY(!all.contains(QStringLiteral("Hygiène alimentaire")));
    // Every page ends with the school and its number.
    for (int i = 0; i < pages.size(); ++i) {
        // i counts from 1 to match "Page i de n", where n is the number of pages read back.
        QVERIFY(pages.at(i).contains(QStringLiteral("Lycée des Tilleuls")));
        QVERIFY(pages.at(i).contains(QStringLiteral("Page %1 de %2").arg(i + 1).arg(pages.size())));
        QVERIFY(pages.at(i).contains(QStringLiteral("Imprimé le 6 octobre 2025")));
    }
}

void TestPrintReports::registersAndRights()
{
    School f;
    // Without the login: everybody, by name (accents aside), each person's rows by start.
    const ListReport absences = absenceRegister(f.s);
    // The register's first section holds one group per person.
    const Table &t = absences.sections.first().table;
    QCOMPARE(t.groups.size(), 2);
    QVERIFY(t.groups.at(0).heading.startsWith(QStringLiteral("Fabre Martine — 2 absences")));
    // 01/10 is before 03/11, so the absence saved second heads the list.
    QCOMPARE(t.groups.at(0).rows.first().cells.at(0), QStringLiteral("Enfant malade")); // by start
    QVERIFY(t.groups.at(1).heading.startsWith(QStringLiteral("Gautier Paul")));
    const ListReport training = trainingRegister(f.s);
    // A training row's cells: type, start date, end date, then the text.
    QCOMPARE(training.sections.first().table.groups.first().rows.first().cells,
             (QStringList{QStringLiteral("Hygiène alimentaire"), QStringLiteral("17/11/2025"), QStringLiteral("18/11/2025"), QStringLiteral("HACCP")}));

    // With the login: a user who may read the kitchen staff only.
    const qint64 user = f.s.insert(QStringLiteral("Utilisateur"), {QStringLiteral("Nom"), QStringLiteral("Droit")},
                                   {QStringLiteral("secretariat"), rightStandardUser}, QStringLiteral("Code"));
    // One right row per category: read for the first category, "Aucun" for the second.
    f.s.insertRow(QStringLiteral("Droit"), {QStringLiteral("Id_user"), QStringLiteral("Id_categorie"), QStringLiteral("Niveau_droit")},
                  {user, f.kitchen, QStringLiteral("Lecture")});
    f.s.insertRow(QStringLiteral("Droit"), {QStringLiteral("Id_user"), QStringLiteral("Id_categorie"), QStringLiteral("Niveau_droit")},
                  {user, f.night, QStringLiteral("Aucun")});
    // The login reaches loadReport through these shared values: the user's code and right level.
    SharedValues values;
    values.Code_utilisateur = user;
    values.Droit_utilisateur = rightStandardUser;
    // The visits report and the three registers must each hide the second-category person and
    // print the rights note. They must still show a first-category person; either one counts,
    // since the training register only holds the second.
    for (int number : {2, 19, 20, 21}) {
        const Report r = loadReport(f.s, number, {}, on(QDate(2025, 12, 15)), values);
        const QString text = pdfPages(f.pdf(r, QStringLiteral("r%1.pdf").arg(number))).join(QLatin1Char('\n'));
        QVERIFY2(!text.contains(QStringLiteral("Gautier")), qPrintable(QString::number(number)));
        QVERIFY(text.contains(QStringLiteral("catégories que vous êtes autorisé(e) à consulter")));
        QVERIFY(text.contains(QStringLiteral("Fabre")) || text.contains(QStringLiteral("Émile")));
    }
    // No category at all: empty registers, said so.
    f.s.exec(QStringLiteral("DELETE FROM %1").arg(q("Droit")));
    // With every right row deleted, the user sees no category, and the register prints its title
    // and the no-absence message.
    const Report none = loadReport(f.s, 19, {}, on(QDate(2025, 12, 15)), values);
    const QString text = pdfPages(f.pdf(none, QStringLiteral("none.pdf"))).join(QLatin1Char('\n'));
    QVERIFY(text.contains(QStringLiteral("Registre des absences")));
    QVERIFY(text.contains(QStringLiteral("Aucune absence enregistrée.")));
}

void TestPrintReports::medicalVisits()
{
    School f;
    // Called directly with the reference date 06/10/2025, from which elapsed times are computed.
    const ListReport r = medicalVisitsReport(f.s, QDate(2025, 10, 6));
    const TableGroup &g = r.sections.first().table.groups.first();
    // Never seen first, then the oldest visit.
    QCOMPARE(g.rows.size(), 3);
    QCOMPARE(g.rows.at(0).cells.at(0), QStringLiteral("Émile"));
    QCOMPARE(g.rows.at(0).cells.at(5), QStringLiteral("aucune visite enregistrée"));
    QCOMPARE(g.rows.at(1).cells.at(0), QStringLiteral("Gautier"));
    // 10/01/2023 to 06/10/2025 is 2 years, 8 months and 26 days; the days are not shown.
    QCOMPARE(g.rows.at(1).cells.at(5), QStringLiteral("2 ans 8 mois"));
    QCOMPARE(g.rows.at(2).cells.at(4), QStringLiteral("15/03/2024"));
    // 15/03/2024 to 06/10/2025 is 1 year, 6 months and 21 days, with "an" in the singular.
    QCOMPARE(g.rows.at(2).cells.at(5), QStringLiteral("1 an 6 mois"));
    const Report report = loadReport(f.s, 2, {}, on(QDate(2025, 10, 6)));
    QCOMPARE(report.windowTitle, QStringLiteral("Visite médicale"));
    const QString text = pdfPages(f.pdf(report, QStringLiteral("visites.pdf"))).join(QLatin1Char('\n'));
    QVERIFY(text.contains(QStringLiteral("Prochaines visites médicales")));
    // The report date from the context, in its long form.
    QVERIFY(text.contains(QStringLiteral("Au 6 octobre 2025")));
}

void TestPrintReports::longRegisterOverPages()
{
    School f;
    // Sixty absences for one person, one of them with notes longer than a page.
    QStringList words;
    // Zero-padded to four digits, so no word is the start of another (mot0001 against mot0010).
    // This keeps the ordered indexOf search below exact.
    for (int i = 1; i <= 900; ++i)
        words << QStringLiteral("mot%1").arg(i, 4, 10, QLatin1Char('0'));
    // Sixty absences on consecutive days from 01/09/2025, numbered with two digits. Only the 31st
    // (i == 30) carries the 900-word notes.
    for (int i = 0; i < 60; ++i)
        addPeriod(f.s, PeriodKind::Absence, f.gautier, QStringLiteral("Absence n°%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                  at(2025, 9, 1).addDays(i), at(2025, 9, 1, 18).addDays(i), i == 30 ? words.join(QLatin1Char(' ')) : QString());
    const Report r = loadReport(f.s, 19, {}, on(QDate(2026, 1, 5)));
    const QStringList pages = pdfPages(f.pdf(r, QStringLiteral("long.pdf")));
    // At least four pages, so the headings are checked across several page breaks.
    QVERIFY2(pages.size() >= 4, qPrintable(QString::number(pages.size())));
    for (int i = 0; i < pages.size(); ++i) {
        const QString &page = pages.at(i);
        // Each page carries its own number. The heading pattern allows any whitespace between
        // column titles, because layout mode pads them with a varying number of spaces.
        QVERIFY2(page.contains(QStringLiteral("Page %1 de %2").arg(i + 1).arg(pages.size())), qPrintable(page));
        // The table's heading on every page, the running heading after the first.
        QVERIFY2(page.contains(QRegularExpression(QStringLiteral("Type\\s+Du\\s+Au\\s+Statut"))), qPrintable(page));
        if (i > 0)
            QVERIFY(page.contains(QStringLiteral("Registre des absences")));
    }
    // The 60 added here plus the fixture's one make 61. The group heading is repeated with
    // "(suite)" after a break.
    QVERIFY(pages.join(QString()).contains(QStringLiteral("Gautier Paul — 61 absences (suite)")));
    // Every row and every word of the long notes is printed, in order.
    const QString all = pages.join(QLatin1Char('\n'));
    for (int i = 1; i <= 60; ++i)
        QVERIFY(all.contains(QStringLiteral("Absence n°%1").arg(i, 2, 10, QLatin1Char('0'))));
    // Each word is searched from where the previous one was found, so a missing word or one
    // printed out of order fails.
    qsizetype from = 0;
    for (const QString &w : words) {
        const qsizetype found = all.indexOf(w, from);
        QVERIFY2(found >= 0, qPrintable(w));
        from = found;
    }
}

void TestPrintReports::planningAndRequest()
{
    School f;
    ReportSelection sel;
    sel.person = f.fabre;
    ReportContext c = on(QDate(2025, 10, 6));
    // Planning for the first person, on a single page: the contract period in the title, the
    // signature blocks and the footer.
    const Report planning = loadReport(f.s, 5, sel, c);
    QCOMPARE(planning.windowTitle, QStringLiteral("Planning"));
    const QStringList pages = pdfPages(f.pdf(planning, QStringLiteral("planning.pdf")));
    QCOMPARE(pages.size(), 1);
    for (const QString &expected : {QStringLiteral("Martine Fabre - Planning du 01/09/2025 au 31/08/2026"), QStringLiteral("Gestionnaire:"),
                                    QStringLiteral("Mme Roux"), QStringLiteral("Signature de l'interessé(e):"), QStringLiteral("Page 1 de 1"),
                                    QStringLiteral("Lycée des Tilleuls")})
        QVERIFY2(pages.first().contains(expected), qPrintable(expected + QStringLiteral("\n") + pages.first()));

    // Authorisation 1 is the 06/10/2025 08:00 to 12:00 one, whose dates the request text must
    // show.
    sel.authorisation = 1;
    // A text given in the context replaces the annual hours shown in the request.
    c.annualHoursText = QStringLiteral("1500:30");
    const Report request = loadReport(f.s, 9, sel, c);
    const QString text = pdfPages(f.pdf(request, QStringLiteral("demande.pdf"))).join(QString());
    for (const QString &expected : {QStringLiteral("Demande d'autorisation d'absence"), QStringLiteral("Valmont, le 06 octobre 2025"),
                                    QStringLiteral("Du lundi 06 octobre 2025 08:00 au lundi 06 octobre 2025 12:00"),
                                    QStringLiteral("sera déduite du volume des 1500:30 heures annualisées"), QStringLiteral("Avis : Proviseur"),
                                    QStringLiteral("M. Castel")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text));
    // Report 9 has no page footer.
    QVERIFY(!text.contains(QStringLiteral("Page 1")));
}

namespace {

// The cells of the row of a day ("mardi 14/10/2025") or a group's closing row.
QStringList rowOf(const ListReport &r, const QString &first)
{
    // Looks at the first section only. For each group it searches both the day rows and the
    // closing rows; value(0) gives an empty string for a row without cells.
    for (const TableGroup &g : r.sections.first().table.groups)
        for (const QList<TableRow> &rows : {g.rows, g.closing})
            for (const TableRow &row : rows)
                if (row.cells.value(0) == first)
                    return row.cells;
    // Empty when no row starts with that text, which lets the tests assert that a row is not
    // printed.
    return {};
}

// The school of the hours counts, with a folder for the pages.
struct HoursSchool : test::School {
    QTemporaryDir dir;
    // SQLite unless a test passes another engine.
    explicit HoursSchool(Engine engine = Engine::SQLite) : test::School(engine) {}
    QString pdf(const Report &r, const QString &name)
    {
        const QString path = dir.filePath(name);
        writeReportPdf(r, path);
        return path;
    }
};

// The headings of the first section's groups, in order.
QStringList groupHeadings(const ListReport &r)
{
    QStringList h;
    for (const TableGroup &g : r.sections.first().table.groups)
        h << g.heading;
    return h;
}

} // namespace

void TestPrintReports::dayLists()
{
    HoursSchool f;
    // Two weeks entered (as generated), two hours more on Tuesday 14/10.
    for (const QDate monday : {QDate(2025, 10, 6), QDate(2025, 10, 13)})
        tracking::generateWeekRecords(f.s, monday, QSet<qint64>{f.martin});
    // A 17:30 to 19:30 entry on Tuesday 14/10 for the person, on top of the generated weeks.
    f.worked(f.martin, QDate(2025, 10, 14), "17:30", "19:30", 2, 1, true);
    ReportSelection sel;
    sel.person = f.martin;
    // The test period, printed in the report as 06/10/2025 to 16/11/2025.
    sel.from = test::kFrom;
    sel.to = test::kTo;

    const Report byMonth = loadReport(f.s, 18, sel, on(QDate(2025, 11, 20)));
    const ListReport &m = std::get<ListReport>(byMonth.body);
    QCOMPARE(m.subtitle, QStringLiteral("Liste des heures pour : Léa MARTIN"));
    // One group per month in the period, then a last group with an empty heading.
    QCOMPARE(groupHeadings(m), QStringList({QStringLiteral("Octobre 2025"), QStringLiteral("Novembre 2025"), QString()}));
    // Planned, done, difference: "0:00" is not printed, nor what was done
    // after the last day entered (Sunday 19/10).
    QCOMPARE(rowOf(m, QStringLiteral("mardi 14/10/2025")).mid(2), QStringList({"9:30", "11:30", "-2:00"}));
    // Tuesday reads 9:30 planned, 11:30 done and −2:00, so the difference is planned minus done.
    // Here planned equals done, and the difference cell is left empty instead of "0:00".
    QCOMPARE(rowOf(m, QStringLiteral("lundi 13/10/2025")).mid(2), QStringList({"9:30", "9:30", ""}));
    // 03/11 lies after the last day entered, so only the planned hours appear.
    QCOMPARE(rowOf(m, QStringLiteral("lundi 03/11/2025")).mid(2), QStringList({"9:30", "", ""}));
    // A month that starts after the last day entered shows its planned hours only.
    const QStringList november = m.sections.first().table.groups.at(1).closing.first().cells;
    QCOMPARE(november.value(0), QStringLiteral("Total du mois"));
    QVERIFY(!november.value(2).isEmpty());
    // The done and difference cells of November's total stay empty.
    QCOMPARE(november.mid(3), QStringList({"", ""}));

    const QStringList pages = pdfPages(f.pdf(byMonth, QStringLiteral("mois.pdf")));
    const QString text = pages.join(QLatin1Char('\n'));
    for (const QString &expected :
         {QStringLiteral("Liste des heures de la journée par mois"), QStringLiteral("Liste des heures pour : Léa MARTIN"),
          QStringLiteral("Période du 06/10/2025 au 16/11/2025"),
          QStringLiteral("Total de la période"), QStringLiteral("Heures réalisées à la date du : "), QStringLiteral("E - Réunions"),
          QStringLiteral("F - Réunions"), QStringLiteral("H - Heures manquantes (A - G):")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text));
    // The last page is numbered n of n.
    QVERIFY(pages.last().contains(QStringLiteral("Page %1 de %1").arg(pages.size())));

    // By week: the detail flag "1" prints each day under its week; "0" and
    // the flag nobody set yet print one line a week.
    ReportContext detailed = on(QDate(2025, 11, 20));
    // With detail flag "1", each day is listed under its week.
    detailed.detailFlag = QStringLiteral("1");
    const ListReport weeks = std::get<ListReport>(loadReport(f.s, 23, sel, detailed).body);
    // ISO week 41 of 2025 runs from Monday 06/10 to Sunday 12/10.
    QCOMPARE(groupHeadings(weeks).first(), QStringLiteral("Semaine n°41 du 06/10/2025 au 12/10/2025"));
    QCOMPARE(rowOf(weeks, QStringLiteral("mardi 14/10/2025")).mid(2), QStringList({"9:30", "11:30", "-2:00"}));
    // Both "0" and an empty flag must give the one-line-a-week form.
    for (const QString &flag : {QStringLiteral("0"), QString()}) {
        ReportContext summary = on(QDate(2025, 11, 20));
        summary.detailFlag = flag;
        const Report r = loadReport(f.s, 23, sel, summary);
        const ListReport &w = std::get<ListReport>(r.body);
        QVERIFY(rowOf(w, QStringLiteral("mardi 14/10/2025")).isEmpty());
        const QStringList second = rowOf(w, QStringLiteral("Semaine n°42 du 13/10/2025 au 19/10/2025"));
        // Week 42 carries Tuesday's −2:00 in its fourth cell.
        QCOMPARE(second.value(3), QStringLiteral("-2:00"));
        // Week 45 comes after the last day entered, so done and difference are empty.
        QCOMPARE(rowOf(w, QStringLiteral("Semaine n°45 du 03/11/2025 au 09/11/2025")).mid(2), QStringList({"", ""}));
        const QString summaryText = pdfPages(f.pdf(r, QStringLiteral("semaines.pdf"))).join(QLatin1Char('\n'));
        QVERIFY(summaryText.contains(QStringLiteral("Liste des heures de la journée par semaine")));
        QVERIFY(summaryText.contains(QStringLiteral("Semaine n°42 du 13/10/2025 au 19/10/2025")));
        QVERIFY(!summaryText.contains(QStringLiteral("14/10/2025 ")));
    }

    // The selection: a person and a period in order.
    ReportSelection noPeriod;
    noPeriod.person = f.martin;
    // Report 18 refuses a selection without a period.
    QVERIFY_THROWS_EXCEPTION(Refusal, loadReport(f.s, 18, noPeriod));
    ReportSelection reversed = sel;
    std::swap(reversed.from, reversed.to);
    // A period with its start after its end is refused by report 23.
    QVERIFY_THROWS_EXCEPTION(Refusal, loadReport(f.s, 23, reversed));
}

void TestPrintReports::weekGrids()
{
    HoursSchool f;
    ReportSelection sel;
    sel.person = f.durand;
    // Starts from the shared() values and turns the sector column on, with Couleur_planning set to
    // the activity sector.
    SharedValues values = shared();
    values.Affiche_secteur_activite_planning_hebdo = true;
    values.Couleur_planning = QStringLiteral("Secteur d'activité");
    const Report weekly = loadReport(f.s, 6, sel, on(QDate(2025, 10, 20)), values);
    QCOMPARE(weekly.windowTitle, QStringLiteral("Planning hebdomadaire"));
    const WeekGridReport &w = std::get<WeekGridReport>(weekly.body);
    // The person and the planning's period, 13/10 to 07/11/2025.
    QCOMPARE(w.title, QStringLiteral("Paul DURAND - Planning du 13/10/2025 au 07/11/2025"));
    // The week's total, in hours and minutes.
    QCOMPARE(w.weekTotal, QStringLiteral("Total semaine : 20:00"));
    QCOMPARE(w.rows.size(), 5); // no Saturday nor Sunday worked
    QStringList pages = pdfPages(f.pdf(weekly, QStringLiteral("hebdo.pdf")));
    QString text = pages.join(QLatin1Char('\n'));
    for (const QString &expected : {w.title, w.weekTotal, QStringLiteral("Accueil"), QStringLiteral("Courrier"), QStringLiteral("Secteur d'activité"),
                                    QStringLiteral("Entretien"), QStringLiteral("Détail des activités"),
                                    QStringLiteral("Signature de l'interessé(e):"), QStringLiteral("Page 1 de ")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text));
    // The sector column follows the setting: geographic sectors, or none.
    values.Couleur_planning = QStringLiteral("Secteur géographique");
    // The same report with Couleur_planning set to geographic sectors: both the column heading and
    // the building name appear.
    text = pdfPages(f.pdf(loadReport(f.s, 6, sel, on(QDate(2025, 10, 20)), values), QStringLiteral("hebdo-sg.pdf"))).join(QLatin1Char('\n'));
    QVERIFY(text.contains(QStringLiteral("Secteur géographique")) && text.contains(QStringLiteral("Bâtiment A")));
    // With the sector column off, neither the word "Secteur" nor the building is printed.
    values.Affiche_secteur_activite_planning_hebdo = false;
    text = pdfPages(f.pdf(loadReport(f.s, 6, sel, on(QDate(2025, 10, 20)), values), QStringLiteral("hebdo-none.pdf"))).join(QLatin1Char('\n'));
    QVERIFY(!text.contains(QStringLiteral("Bâtiment A")) && !text.contains(QStringLiteral("Secteur")));

    // A modified week: made from the template of the week, its own title.
    const weeks::OpenedWeek opened = weeks::openModifiedWeek(f.s, f.martin, QDate(2025, 10, 13));
    // openModifiedWeek builds the 13/10 modified week from that week's template. The comment
    // stored on it is printed with the grid.
    weeks::saveModifiedWeekComment(f.s, opened.week.id, QStringLiteral("Remplacement de M. Durand"));
    ReportSelection week;
    week.person = f.martin;
    week.week = QDate(2025, 10, 13);
    const Report modified = loadReport(f.s, 17, week, on(QDate(2025, 10, 20)), values);
    QCOMPARE(modified.windowTitle, QStringLiteral("Semaine modifié"));
    const WeekGridReport &m = std::get<WeekGridReport>(modified.body);
    QCOMPARE(m.title, QStringLiteral("Semaine modifiée du 13/10/2025 au 19/10/2025 pour Léa MARTIN"));
    QCOMPARE(m.weekTotal, QStringLiteral("Total semaine : 47:30")); // 5 x (4 + 3 x 1,5 + 1)
    // The modified-week grid has no signature block, and "Signature" is absent from its pages.
    QVERIFY(m.signatures.isEmpty());
    pages = pdfPages(f.pdf(modified, QStringLiteral("modifiee.pdf")));
    text = pages.join(QLatin1Char('\n'));
    for (const QString &expected : {m.title, m.weekTotal, QStringLiteral("Remplacement de M. Durand"), QStringLiteral("Cuisine"),
                                    QStringLiteral("Pause (hors temps de travail)"), QStringLiteral("Bâtiment B")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text));
    QVERIFY(!text.contains(QStringLiteral("Signature")));
    // Another week has no modified week; a week is named by its Monday.
    week.week = QDate(2025, 10, 20);
    // 20/10 is a Monday with no modified week, so it is refused.
    QVERIFY_THROWS_EXCEPTION(Refusal, loadReport(f.s, 17, week));
    // 14/10 is a Tuesday, not the Monday that names a week.
    week.week = QDate(2025, 10, 14);
    QVERIFY_THROWS_EXCEPTION(Refusal, loadReport(f.s, 17, week));
    // A null date names no week.
    week.week = QDate();
    QVERIFY_THROWS_EXCEPTION(Refusal, loadReport(f.s, 17, week));
}

void TestPrintReports::hoursStatement()
{
    QFETCH(int, engine);
    HoursSchool f(test::fetchEngine(engine));
    // Weeks of 29/09, 13/10 and 03/11 are generated for both persons; the week of 06/10 is not.
    for (const QDate monday : {QDate(2025, 9, 29), QDate(2025, 10, 13), QDate(2025, 11, 3)})
        tracking::generateWeekRecords(f.s, monday, QSet<qint64>{f.martin, f.durand});
    // An extra 2 h on Thursday 16/10 for one person.
    f.worked(f.martin, QDate(2025, 10, 16), "17:30", "19:30", 2, 1, true);

    // October, as the dialog chooses it: the weeks from that of 1 October to
    // that of 31 October, November's left out.
    const tracking::HoursStatementSelection october = tracking::hoursStatementSelection(std::nullopt, 10, 2025);
    // The bounds come from hoursStatementSelection: from 29/09, the Monday of 01/10's week, to
    // 02/11, the Sunday of 31/10's week.
    ReportSelection sel;
    sel.from = october.from;
    sel.to = october.to;
    const Report all = loadReport(f.s, 4, sel, on(QDate(2025, 11, 20)));
    QCOMPARE(all.windowTitle, QStringLiteral("Relevé d'heures"));
    const ListReport &r = std::get<ListReport>(all.body);
    // With no person selected, the subtitle shows the weeks only.
    QCOMPARE(r.subtitle, QStringLiteral("Semaines du 29/09/2025 au 02/11/2025"));
    QCOMPARE(r.sections.size(), 2);
    QCOMPARE(r.sections.at(0).heading, QStringLiteral("DURAND Paul")); // by name
    QCOMPARE(r.sections.at(1).heading, QStringLiteral("MARTIN Léa"));
    QStringList weeks;
    for (const TableGroup &g : r.sections.at(1).table.groups)
        weeks << g.heading.left(8);
    // Only the 29/09 and 13/10 weeks fall in that range, so each section has two week groups. The
    // 03/11 week lies outside it.
    QCOMPARE(weeks, QStringList({"Semaine ", "Semaine "}));
    QVERIFY(r.sections.at(1).table.groups.at(1).heading.startsWith(QStringLiteral("Semaine n°42 du 13/10/2025")));

    const QString text = pdfPages(f.pdf(all, QStringLiteral("releve.pdf"))).join(QLatin1Char('\n'));
    for (const QString &expected : {QStringLiteral("Relevé d'heures"), QStringLiteral("DURAND Paul"), QStringLiteral("MARTIN Léa"),
                                    QStringLiteral("Semaine n°40 du 29/09/2025 au 05/10/2025"), QStringLiteral("jeudi 16/10/2025"),
                                    QStringLiteral("Renfort"), QStringLiteral("Ménage"), QStringLiteral("Total de la semaine"),
                                    QStringLiteral("Total des semaines saisies :")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text));
    // Nothing from the 03/11 week is printed.
    QVERIFY(!text.contains(QStringLiteral("03/11/2025")));

    // One person; one week alone.
    sel.person = f.martin;
    // With one person, there is one section and the name leads the subtitle.
    const ListReport one = std::get<ListReport>(loadReport(f.s, 4, sel).body);
    QCOMPARE(one.sections.size(), 1);
    QCOMPARE(one.subtitle, QStringLiteral("MARTIN Léa — Semaines du 29/09/2025 au 02/11/2025"));
    ReportSelection week;
    // A single week needs no period; the 03/11 week shows both persons.
    week.week = QDate(2025, 11, 3);
    QCOMPARE(std::get<ListReport>(loadReport(f.s, 4, week).body).sections.size(), 2);
    // No record was generated for 10/11, so the one section holds only the no-week text.
    week.week = QDate(2025, 11, 10);
    const ListReport none = std::get<ListReport>(loadReport(f.s, 4, week).body);
    QCOMPARE(none.sections.first().text, QStringLiteral("Aucune semaine saisie pour cette période."));

    // Under the login's rights: only the categories the user may see.
    {
        // test::LoggedIn applies a login limited to f.category until the end of this block.
        test::LoggedIn login(f.s, f.category);
        const ListReport seen = std::get<ListReport>(loadReport(f.s, 4, {std::nullopt, october.from, october.to, {}, {}}).body);
        QCOMPARE(seen.sections.size(), 1);
        QCOMPARE(seen.sections.first().heading, QStringLiteral("MARTIN Léa"));
        // A note about the rights is printed with the filtered statement.
        QVERIFY(!seen.notes.isEmpty());
    }
    // No period: refused.
    QVERIFY_THROWS_EXCEPTION(Refusal, loadReport(f.s, 4, {}));
}

// QTEST_MAIN, unlike QTEST_GUILESS_MAIN, creates a GUI application object when Qt Gui is linked.
QTEST_MAIN(TestPrintReports)
#include "test_print_reports.moc"
