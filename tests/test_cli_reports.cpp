// The command line's printed reports and job-description documents: written
// without a display, JSON on standard output, exit 2 and nothing written for
// a bad selection, exit 1 when the database fails.
#include "support/testdb.h"

#include "office/zippackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace calvenor;

namespace {

// Captured outcome of one run of the command line. json() reads standard output as a single JSON
// object; output that is empty or not an object gives an empty object, so a missing key then reads
// as undefined rather than failing the parse.
struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// Starts the program named by the CALVENOR_CLI environment variable with the given arguments and
// returns the exit code and both output streams. The streams are read only after the wait, so the
// run's whole output is collected at once.
Run cli(const QStringList &args)
{
    QProcess p;
    // No display at all, as on a server.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing the display variables makes the program find no display, so each passing report
    // shows that pages can be drawn without one.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // QT_QPA_PLATFORM goes too, so a platform picked in the caller's environment cannot supply a
    // display either.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("CALVENOR_CLI"), args);
    // The wait is bounded at 120 s, and the result is read afterwards whether or not the run ended
    // in time.
    p.waitForFinished(120000);
    return Run{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Extracts a PDF's text with the pdftotext tool, keeping the page layout and writing to standard
// output (the "-" argument). NFKC normalisation turns ligatures and other compatibility forms in
// the extracted text into plain letters, so they compare equal to the plain strings of the test
// rows.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

} // namespace

// Data-driven tests of the report and job-description commands against one demo database built in
// initTestCase. The rows of reports_data and refusals_data hold placeholders that resolve() swaps
// for keys read back from that database.
class TestCliReports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void reports_data();
    void reports();
    void refusals_data();
    void refusals();
    void jobDescription();

private:
    // Holds the demo database, and the PDFs and documents that passing runs write. It is removed
    // together with the test object.
    QTemporaryDir m_dir;
    QString m_db;
    QString m_person;
    // Read from the Nom column and substituted for NAME in the expected texts and in the
    // job-description check.
    QString m_name;
    QString m_authorisation;
    // A modified week of the demo school (person, Monday) and the Monday of a
    // week of actual hours of the first person.
    QString m_modifiedPerson;
    QString m_modifiedMonday;
    QString m_actualMonday;
    // Replaces the placeholders of a row's arguments.
    QStringList resolve(QStringList args) const;
};

// Each pattern is anchored with ^ and $, so only an argument equal to a whole placeholder changes.
// A path or date that merely contains P or A is left alone.
QStringList TestCliReports::resolve(QStringList args) const
{
    // The ISO text stored by initTestCase is parsed back here, because FROM and TO are both
    // derived from it.
    const QDate monday = QDate::fromString(m_actualMonday, Qt::ISODate);
    args.replaceInStrings(QRegularExpression(QStringLiteral("^P$")), m_person);
    args.replaceInStrings(QRegularExpression(QStringLiteral("^A$")), m_authorisation);
    args.replaceInStrings(QRegularExpression(QStringLiteral("^MP$")), m_modifiedPerson);
    args.replaceInStrings(QRegularExpression(QStringLiteral("^MW$")), m_modifiedMonday);
    args.replaceInStrings(QRegularExpression(QStringLiteral("^AW$")), m_actualMonday);
    // FROM is four weeks before the actual-hours Monday and TO is its Sunday. For a Monday of
    // 2025-10-06 that gives 2025-09-08 to 2025-10-12, so the period always holds that entered
    // week.
    args.replaceInStrings(QRegularExpression(QStringLiteral("^FROM$")), monday.addDays(-28).toString(Qt::ISODate));
    args.replaceInStrings(QRegularExpression(QStringLiteral("^TO$")), monday.addDays(6).toString(Qt::ISODate));
    return args;
}

// Builds the shared database through the command line itself, then opens it directly to read the
// keys the rows need. Every later test relies on these fields, so a failed check here stops the
// whole test case.
void TestCliReports::initTestCase()
{
    QVERIFY2(QFileInfo::exists(qEnvironmentVariable("CALVENOR_CLI")), "CALVENOR_CLI must name the built calvenor-cli");
    // Without pdftotext the page texts cannot be checked, so the whole test case is skipped rather
    // than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is needed to read the pages back");
    m_db = m_dir.filePath(QStringLiteral("demo.db"));
    // The demo command creates the database at m_db with 12 persons. Its standard error is shown
    // if the exit code is not 0.
    const Run demo = cli({QStringLiteral("--db"), m_db, QStringLiteral("demo"), QStringLiteral("--persons"), QStringLiteral("12")});
    QVERIFY2(demo.code == 0, demo.err.constData());
    // Real keys are read from the file instead of assuming the demo's numbering.
    Store store;
    store.open(ConnectionConfig::fromLocator(m_db));
    // A person with an authorisation, as the demo school has some.
    QSqlQuery row = store.select(QStringLiteral("SELECT a.%1, p.%2, p.%3, p.%4 FROM %5 a JOIN %6 p ON p.%2 = a.%2 ORDER BY a.%1")
                                     .arg(Store::q(QStringLiteral("Code autorisation")), Store::q(QStringLiteral("Code personnel")),
                                          Store::q(QStringLiteral("Nom")), Store::q(QStringLiteral("Prénom")),
                                          Store::q(QStringLiteral("Autorisation_absence")), Store::q(QStringLiteral("Personnel"))));
    // The first authorisation by its code gives the person used by every P placeholder. The test
    // fails here if the demo produced no authorisation.
    QVERIFY(row.next());
    m_authorisation = row.value(0).toString();
    m_person = row.value(1).toString();
    m_name = Store::text(row.value(2));
    // finish() releases the query before the next select on the same store.
    row.finish();
    QSqlQuery week = store.select(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4")
                                      .arg(Store::q(QStringLiteral("Id_personnel")), Store::q(QStringLiteral("Date_debut_semaine")),
                                           Store::q(QStringLiteral("Semaine_modifie")), Store::q(QStringLiteral("Id_semaine_modifie"))));
    // The first modified week by its id gives the MP and MW placeholders. These differ from P,
    // because the person with an authorisation need not have a modified week.
    QVERIFY(week.next());
    m_modifiedPerson = week.value(0).toString();
    m_modifiedMonday = Store::date(week.value(1)).toString(Qt::ISODate);
    week.finish();
    // MAX returns one row even when the person has no actual-hours week, so next() alone does not
    // show a week exists. The empty-text check below is what requires one.
    QSqlQuery actual = store.select(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3 = ?")
                                        .arg(Store::q(QStringLiteral("date_debut")), Store::q(QStringLiteral("Horaire_reel")),
                                             Store::q(QStringLiteral("Code personnel"))),
                                    {m_person.toLongLong()});
    QVERIFY(actual.next());
    m_actualMonday = Store::date(actual.value(0)).toString(Qt::ISODate);
    QVERIFY(!m_actualMonday.isEmpty());
}

// Each row gives the arguments after "report", starting with the report number and followed by
// options written with placeholders, plus the texts the PDF must contain. NAME inside a text
// stands for m_name.
void TestCliReports::reports_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("1 staff file") << QStringList{"1", "--person", "P"} << QStringList{"Dossier individuel", "NAME", "Etat civil", "Page 1 de"};
    QTest::newRow("2 medical visits") << QStringList{"2"} << QStringList{"Prochaines visites médicales", "Dernière visite"};
    QTest::newRow("5 planning") << QStringList{"5", "--person", "P"} << QStringList{" - Planning du ", "Signature de l'interessé(e):"};
    QTest::newRow("9 by person") << QStringList{"9", "--person", "P"} << QStringList{"Demande d'autorisation d'absence", "NAME"};
    QTest::newRow("9 by code") << QStringList{"9", "--authorisation", "A"} << QStringList{"Demande d'autorisation d'absence", "NAME"};
    QTest::newRow("19 absences") << QStringList{"19"} << QStringList{"Registre des absences", "Type"};
    QTest::newRow("20 authorisations") << QStringList{"20"} << QStringList{"Registre des autorisations d'absence", "NAME"};
    QTest::newRow("21 training") << QStringList{"21"} << QStringList{"Registre des formations"};
    // The statement over FROM to TO without a person. The next row narrows the same report number
    // to one person's week AW.
    QTest::newRow("4 statement") << QStringList{"4", "--from", "FROM", "--to", "TO"}
                                 << QStringList{"Relevé d'heures", "NAME", "Semaine n°", "Total de la semaine"};
    QTest::newRow("4 one week") << QStringList{"4", "--person", "P", "--week", "AW"} << QStringList{"Relevé d'heures", "NAME", "Semaine n°"};
    QTest::newRow("6 weekly planning") << QStringList{"6", "--person", "P"}
                                       << QStringList{" - Planning du ", "Total semaine : ", "Signature de l'interessé(e):"};
    // MP and MW come from the modified-week table, so this week is known to exist for that person.
    QTest::newRow("17 modified week") << QStringList{"17", "--person", "MP", "--week", "MW"}
                                      << QStringList{"Semaine modifiée du ", "Total semaine : ", "Détail des activités"};
    QTest::newRow("18 by month") << QStringList{"18", "--person", "P", "--from", "FROM", "--to", "TO"}
                                 << QStringList{"Liste des heures de la journée par mois", "Liste des heures pour : ", "Total du mois",
                                                "Heures réalisées à la date du : ", "H - Heures"};
    QTest::newRow("23 by week, detailed") << QStringList{"23", "--person", "P", "--from", "FROM", "--to", "TO", "--detail"}
                                          << QStringList{"Liste des heures de la journée par semaine", "Semaine n°", "Total de la semaine"};
}

// Runs one report into a PDF and requires exit 0 with an empty standard error. The JSON on
// standard output must name that file and count at least one page, and each expected text must
// appear in the extracted page text.
void TestCliReports::reports()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, texts);
    args = resolve(args);
    // The file is named after the report number, which resolve() leaves untouched. The two
    // report-9 rows therefore both write report-9.pdf, each run replacing the last.
    const QString pdf = m_dir.filePath(QStringLiteral("report-%1.pdf").arg(args.first()));
    const Run r = cli(QStringList{QStringLiteral("--db"), m_db, QStringLiteral("report")} + args + QStringList{QStringLiteral("--pdf"), pdf});
    QVERIFY2(r.code == 0, r.err.constData());
    QVERIFY(r.err.isEmpty());
    QCOMPARE(r.json().value(QStringLiteral("file")).toString(), pdf);
    QVERIFY(r.json().value(QStringLiteral("pages")).toInt() >= 1);
    const QString text = pdfText(pdf);
    // The loop copies each text on purpose, because NAME is replaced in the copy before the
    // search.
    for (QString expected : texts) {
        expected.replace(QStringLiteral("NAME"), m_name);
        // On failure the message shows the text sought and the first 1500 characters extracted.
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + text.left(1500)));
    }
}

// Arguments start with the command. OUT, MISSING/ and MISSINGDB become paths inside a fresh empty
// folder in refusals(), and the other placeholders are filled by resolve(). Exit 2 marks a refused
// selection or option; exit 1 marks the one row whose database cannot be opened.
void TestCliReports::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exit");
    QTest::newRow("unknown number") << QStringList{"report", "3", "--pdf", "OUT"} << 2;
    QTest::newRow("not a number") << QStringList{"report", "douze", "--pdf", "OUT"} << 2;
    QTest::newRow("4: period needed") << QStringList{"report", "4", "--person", "P", "--pdf", "OUT"} << 2;
    // The period ends before it starts.
    QTest::newRow("4: reversed period") << QStringList{"report", "4", "--from", "2026-10-01", "--to", "2026-09-01", "--pdf", "OUT"} << 2;
    QTest::newRow("4: unknown person") << QStringList{"report", "4", "--person", "9999", "--week", "AW", "--pdf", "OUT"} << 2;
    QTest::newRow("6: person needed") << QStringList{"report", "6", "--pdf", "OUT"} << 2;
    QTest::newRow("17: week needed") << QStringList{"report", "17", "--person", "MP", "--pdf", "OUT"} << 2;
    // 2000-01-03 is a Monday, so this row is refused for having no modified week. The "week not a
    // Monday" row, with the Tuesday 2025-10-07, covers the other case.
    QTest::newRow("17: no modified week") << QStringList{"report", "17", "--person", "MP", "--week", "2000-01-03", "--pdf", "OUT"} << 2;
    QTest::newRow("18: period needed") << QStringList{"report", "18", "--person", "P", "--from", "2026-09-01", "--pdf", "OUT"} << 2;
    QTest::newRow("23: person needed") << QStringList{"report", "23", "--from", "2026-09-01", "--to", "2026-10-01", "--pdf", "OUT"} << 2;
    QTest::newRow("no output") << QStringList{"report", "2"} << 2;
    // MISSING/ becomes a subfolder that is never created, so the PDF's folder does not exist.
    QTest::newRow("missing folder") << QStringList{"report", "2", "--pdf", "MISSING/r.pdf"} << 2;
    QTest::newRow("person needed") << QStringList{"report", "1", "--pdf", "OUT"} << 2;
    QTest::newRow("unknown person") << QStringList{"report", "5", "--person", "9999", "--pdf", "OUT"} << 2;
    // -3 is still a number, so this row checks a negative code separately from the unknown 9999.
    QTest::newRow("bad person code") << QStringList{"report", "5", "--person", "-3", "--pdf", "OUT"} << 2;
    QTest::newRow("unknown authorisation") << QStringList{"report", "9", "--authorisation", "9999", "--pdf", "OUT"} << 2;
    QTest::newRow("week not a Monday") << QStringList{"report", "17", "--person", "MP", "--week", "2025-10-07", "--pdf", "OUT"} << 2;
    // The date is not in the ISO form the other rows use.
    QTest::newRow("bad date") << QStringList{"report", "4", "--from", "31/12/2025", "--pdf", "OUT"} << 2;
    // Options a report does not read are refused, not ignored.
    QTest::newRow("19: no period") << QStringList{"report", "19", "--from", "2025-09-01", "--to", "2026-08-31", "--pdf", "OUT"} << 2;
    QTest::newRow("2: no person") << QStringList{"report", "2", "--person", "P", "--pdf", "OUT"} << 2;
    QTest::newRow("5: no week") << QStringList{"report", "5", "--person", "P", "--week", "AW", "--pdf", "OUT"} << 2;
    QTest::newRow("18: no detail") << QStringList{"report", "18", "--person", "P", "--from", "2026-09-01", "--to", "2026-10-01", "--detail", "--pdf", "OUT"} << 2;
    QTest::newRow("1: no authorisation") << QStringList{"report", "1", "--person", "P", "--authorisation", "A", "--pdf", "OUT"} << 2;
    // This is the only row that carries its own --db, so refusals() does not prepend the demo
    // database. MISSINGDB becomes a path in the empty folder that does not exist.
    QTest::newRow("missing database") << QStringList{"--db", "MISSINGDB", "report", "2", "--pdf", "OUT"} << 1;
    // OUT is matched only at the start, so the suffix survives: OUT.odt becomes the folder's
    // sortie.odt, which keeps the format chosen by the suffix.
    QTest::newRow("job: unknown person") << QStringList{"job-description", "9999", "--out", "OUT.odt"} << 2;
    QTest::newRow("job: Word 97") << QStringList{"job-description", "P", "--out", "OUT.doc"} << 2;
    QTest::newRow("job: missing folder") << QStringList{"job-description", "P", "--out", "MISSING/f.docx"} << 2;
    QTest::newRow("job: no output") << QStringList{"job-description", "P"} << 2;
}

// Each row gets its own temporary folder. The run must leave it empty, print nothing on standard
// output, and write an error on standard error prefixed with the program name.
void TestCliReports::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, exit);
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("sortie"));
    QStringList full = args;
    // ^OUT has no $, so any suffix after OUT stays in place.
    full.replaceInStrings(QRegularExpression(QStringLiteral("^OUT")), target);
    full.replaceInStrings(QRegularExpression(QStringLiteral("^MISSING/")), out.filePath(QStringLiteral("absent/")));
    full.replaceInStrings(QRegularExpression(QStringLiteral("^MISSINGDB$")), out.filePath(QStringLiteral("absent.db")));
    // resolve() runs after the path replacements, so P, A, MP and AW in these rows still become
    // real keys.
    full = resolve(full);
    // contains() matches whole arguments, so only a row with its own --db keeps it. All other rows
    // run against the demo database.
    if (!full.contains(QStringLiteral("--db")))
        full = QStringList{QStringLiteral("--db"), m_db} + full;
    const Run r = cli(full);
    QCOMPARE(r.code, exit);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.startsWith("calvenor-cli: "), r.err.constData());
    // Nothing written.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Writes one document per format for the person from initTestCase and opens each file as a zip.
// The JSON format must equal the suffix, and the package's main XML part must contain m_name:
// content.xml for odt, word/document.xml for docx.
void TestCliReports::jobDescription()
{
    for (const QString &ext : {QStringLiteral("odt"), QStringLiteral("docx")}) {
        const QString file = m_dir.filePath(QStringLiteral("fiche.") + ext);
        const Run r = cli({QStringLiteral("--db"), m_db, QStringLiteral("job-description"), m_person, QStringLiteral("--out"), file});
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(r.json().value(QStringLiteral("format")).toString(), ext);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // readZip gives an empty optional when the bytes cannot be read as a zip, which the next
        // check turns into a failure.
        std::optional<ZipEntries> entries = readZip(f.readAll());
        QVERIFY(entries);
        const ZipEntry *part = findEntry(*entries, ext == QLatin1String("odt") ? QStringLiteral("content.xml") : QStringLiteral("word/document.xml"));
        QVERIFY(part);
        QVERIFY(QString::fromUtf8(part->data).contains(m_name));
    }
}

QTEST_GUILESS_MAIN(TestCliReports)
#include "test_cli_reports.moc"
