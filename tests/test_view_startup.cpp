// The windows of start-up: main window, quit question, error boxes, splash
// and the database dialog.
#include "shell/sharedvalues.h"
#include "shell/views/databasedialog.h"
#include "widgets/errorbox.h"
#include "app/mainwindow.h"
#include "shell/views/splashwindow.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/workstation.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

using namespace calvenor;
using namespace calvenor::test;

namespace {

// Answers every message box that becomes the active modal window with the
// given button, and remembers what it showed.
class BoxAnswerer : public QObject {
public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };

    // Polling starts at once, every 10 ms, and runs until the answerer is destroyed. It must be
    // built before the call that opens a box, because that box's modal exec() blocks the test and
    // only the event loop running inside it lets the timer fire.
    explicit BoxAnswerer(QMessageBox::StandardButton answer) : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::poll);
        m_timer.start(10);
    }

    // Read by the test after the call that showed the box returns. A count above one would mean a
    // box was shown again after being answered.
    QList<Seen> seen;

private:
    // Runs on each timer tick. A tick while no visible message box is the active modal widget does
    // nothing, so the answerer can stay alive across code that shows no box.
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // The record is taken before the click, while the box still holds what the user would have
        // read.
        seen.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        // If the box lacks the requested button, its first button is clicked instead, so the box
        // still closes and the test does not hang. For example, asking for No on an Ok-only box
        // clicks Ok.
        QAbstractButton *button = box->button(m_answer);
        if (!button)
            button = box->buttons().value(0);
        button->click();
    }

    QMessageBox::StandardButton m_answer;
    // The timer is a member, so it stops with the answerer and no later tick reaches a destroyed
    // object.
    QTimer m_timer;
};

} // namespace

// Each slot builds its own windows and dialogs on the stack, so only the environment and the saved
// settings set up in initTestCase carry from one test to the next.
class TestViewStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void mainWindowTitleAndReady();
    void quitQuestion_data();
    void quitQuestion();
    void closeControlEndsWithoutQuestion();
    void standardUserLosesAdministration();
    void errorBoxShapes();
    void splash();
    void databaseDialogCreatesFile();
    void databaseDialogRefuses_data();
    void databaseDialogRefuses();

private:
    // Lives for the whole test case, so the directory exported to the environment stays valid
    // until the last test. Connection settings saved by the dialog tests land here.
    QTemporaryDir m_config;
};

void TestViewStartup::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Set before any test runs, so every later load or save of configuration uses this temporary
    // path.
    qputenv("CALVENOR_CONFIG_DIR", m_config.path().toUtf8());
    // Without this, closing the main window in the quit tests could end the application while
    // later tests still have to run.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestViewStartup::mainWindowTitleAndReady()
{
    TestDatabase db(Engine::SQLite);
    // Names go through Store::q before being placed in the SQL. The constants table gets a known
    // community name so the window title can be compared exactly.
    db.store().exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(Store::q(QStringLiteral("Constantes")),
                                                               Store::q(QStringLiteral("Collectivite_locale"))),
                    {QStringLiteral("Conseil régional Vaudrin")});
    SharedValues values;
    // The window learns these values only through applySharedValues, which therefore has to come
    // before the title check.
    Init_logiciel(db.store(), values);

    MainWindow w;
    w.applySharedValues(values);
    w.show();
    // The title joins program name, school year and community with " - "; the year 2025-2026 comes
    // from the test database.
    QCOMPARE(w.windowTitle(), QStringLiteral("Calvenor - Année 2025-2026 - Conseil régional Vaudrin"));
    QVERIFY(qobject_cast<QMdiArea *>(w.centralWidget()));
    // The panel is found by object name, so renaming the label breaks this lookup.
    auto *panel = w.statusBar()->findChild<QLabel *>(QStringLiteral("statusPanel"));
    QVERIFY(panel);
    QCOMPARE(panel->text(), QStringLiteral("Prêt"));
    w.setStatusText(QStringLiteral("Génération des heures réalisées..."));
    QCOMPARE(panel->text(), QStringLiteral("Génération des heures réalisées..."));
    // showReady puts back the idle text after a progress message.
    w.showReady();
    QCOMPARE(w.statusText(), QStringLiteral("Prêt"));

    auto *fileMenu = w.menuBar()->findChild<QMenu *>(QStringLiteral("mnuFile"));
    QVERIFY(fileMenu);
    QCOMPARE(fileMenu->title(), QStringLiteral("&Fichier"));
    auto *quit = w.findChild<QAction *>(QStringLiteral("mnuFileExit"));
    QVERIFY(quit && fileMenu->actions().contains(quit));
    QCOMPARE(quit->text(), QStringLiteral("&Quitter"));
}

void TestViewStartup::quitQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stillOpen");
    // Buttons travel as int in the data table and are cast back to StandardButton in the test.
    QTest::newRow("Non keeps everything") << int(QMessageBox::No) << true;
    QTest::newRow("Oui ends") << int(QMessageBox::Yes) << false;
}

void TestViewStartup::quitQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, stillOpen);
    MainWindow w;
    w.show();
    QMdiSubWindow *child = w.mdiArea()->addSubWindow(new QLabel(QStringLiteral("vue")));
    child->show();

    // Built before the trigger, because the question box is modal and can only be answered from
    // within its own event loop.
    BoxAnswerer answerer(static_cast<QMessageBox::StandardButton>(answer));
    // Through the menu command, as the user would.
    w.findChild<QAction *>(QStringLiteral("mnuFileExit"))->trigger();

    QCOMPARE(answerer.seen.size(), 1);
    const BoxAnswerer::Seen &box = answerer.seen.first();
    QCOMPARE(box.title, QStringLiteral("Sortie du logiciel"));
    QCOMPARE(box.text, QStringLiteral("N'oubliez pas les sauvegardes...\n\nEtes vous sûr de vouloir quitter le logiciel ?"));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(w.isVisible(), stillOpen);
    // On Yes the child window is closed along with the main window; on No the single child stays.
    QCOMPARE(w.mdiArea()->subWindowList().size(), stillOpen ? 1 : 0);
}

void TestViewStartup::closeControlEndsWithoutQuestion()
{
    MainWindow w;
    w.show();
    w.mdiArea()->addSubWindow(new QLabel(QStringLiteral("vue")))->show();
    BoxAnswerer answerer(QMessageBox::No);
    // A close from code, like the title bar's close control, must not ask. An answerer set to No
    // would keep the window open if a question appeared, and seen would not be empty.
    QVERIFY(w.close());
    QVERIFY(answerer.seen.isEmpty());
    QVERIFY(!w.isVisible());
    QVERIFY(w.mdiArea()->subWindowList().isEmpty());
}

void TestViewStartup::standardUserLosesAdministration()
{
    // The commands are found by their names wherever the menus put them.
    MainWindow w;
    // The test builds these menus itself, showing the restriction finds commands by object name,
    // not by menu position.
    auto *tools = w.menuBar()->addMenu(QStringLiteral("Outils"));
    QAction *options = tools->addAction(QStringLiteral("Paramètres du logiciel"));
    options->setObjectName(QStringLiteral("M_Options"));
    QAction *templates = tools->addAction(QStringLiteral("Modèles de semaine"));
    templates->setObjectName(QStringLiteral("Mnu_modele_semaine"));
    auto *advanced = tools->addMenu(QStringLiteral("Gestion avancée de la base de données"));
    advanced->setObjectName(QStringLiteral("MnuGestDatabase"));
    // An action outside any menu, standing for a toolbar button. The restriction hides it rather
    // than disabling it.
    QAction *toolButton = new QAction(QStringLiteral("Options"), &w);
    toolButton->setObjectName(QStringLiteral("tbOptions"));

    w.applyStandardUserRestrictions();
    QVERIFY(!options->isEnabled());
    QVERIFY(!advanced->menuAction()->isEnabled());
    QVERIFY(!toolButton->isVisible());
    // Commands other than the named administration ones stay usable.
    QVERIFY(templates->isEnabled());
    QVERIFY(w.findChild<QAction *>(QStringLiteral("mnuFileExit"))->isEnabled());
}

void TestViewStartup::errorBoxShapes()
{
    // Engine text and procedure names never reach the message: it says in
    // plain French what happened and what to do; the rest is in "Détails".
    const StoreError error(ErrorCode::SqlError, QStringLiteral("no such column"));
    // The plain French text for the code, expected at the start of both boxes.
    const QString plain = errorMessage(ErrorCode::SqlError);

    std::unique_ptr<QMessageBox> standard(
        createErrorBox(standardReport(error, QStringLiteral("Bt_valider_Click"), QStringLiteral("Personnel"))));
    QCOMPARE(standard->icon(), QMessageBox::Warning);
    QCOMPARE(standard->windowTitle(), QStringLiteral("Erreur n°1101"));
    QCOMPARE(standard->text(), plain + QStringLiteral("\n\n") + errorAdvice(ErrorCode::SqlError));
    // The details hold one item per line: number, engine message, procedure, module, in that
    // order.
    const QStringList details = standard->detailedText().split(QLatin1Char('\n'));
    QCOMPARE(details, QStringList({QStringLiteral("Erreur n°1101"), error.message(), QStringLiteral("Procédure : Bt_valider_Click"),
                                   QStringLiteral("Module : Personnel")}));
    QCOMPARE(standard->standardButtons(), QMessageBox::Ok);

    std::unique_ptr<QMessageBox> brief(createErrorBox(
        shortReport(error, QStringLiteral("BubbleSort"), QStringLiteral("Module"), QStringLiteral("Systeme"))));
    QCOMPARE(brief->icon(), QMessageBox::NoIcon);
    QCOMPARE(brief->windowTitle(), QStringLiteral("Calvenor"));
    QVERIFY(brief->text().startsWith(plain));
    // Neither box's main text may contain the engine message, procedure or module names.
    for (const QString &technical : {QStringLiteral("no such column"), QStringLiteral("BubbleSort"), QStringLiteral("Systeme")}) {
        QVERIFY(!standard->text().contains(technical));
        QVERIFY(!brief->text().contains(technical));
    }
    QVERIFY(brief->detailedText().endsWith(QStringLiteral(" dans la procédure BubbleSort - Module Systeme")));
    QCOMPARE(brief->standardButtons(), QMessageBox::Ok);

    // Reports reach the user through the installed sink.
    installMessageBoxErrorSink();
    BoxAnswerer answerer(QMessageBox::Ok);
    ErrorReporter::report(error, QStringLiteral("Init_logiciel"), QStringLiteral("Principal"));
    // The empty sink stops later reports from opening boxes that nothing answers.
    ErrorReporter::setSink({});
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, QStringLiteral("Erreur n°1101"));
}

void TestViewStartup::splash()
{
    SplashWindow splash;
    splash.showNow();
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    // CALVENOR_VERSION is a compile-time macro, so the label follows the build's version.
    QCOMPARE(splash.versionText(), QStringLiteral("Version ") + QStringLiteral(CALVENOR_VERSION));
    QCOMPARE(splash.status(), QString());
    splash.setStatus(QStringLiteral("Mise à jour de la base de données"));
    QCOMPARE(splash.status(), QStringLiteral("Mise à jour de la base de données"));
}

void TestViewStartup::databaseDialogCreatesFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nouvelle.db"));
    Store store;
    ConnectionConfig current;
    current.file = path;
    DatabaseDialog dialog(store, current);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Accès aux données"));
    // NewFile is chosen because no file exists yet at the configured path.
    QCOMPARE(dialog.choice(), DatabaseDialog::Choice::NewFile); // the file does not exist yet
    QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);

    // accept() does the work: it creates the file, builds the schema, opens the store and saves
    // the connection. The result is Accepted only if all of this succeeded.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(store.isOpen());
    QCOMPARE(schema::databaseVersion(store), schema::currentVersion);
    // The next start opens it.
    const ConnectionConfig saved = loadConnectionConfig();
    QCOMPARE(saved.engine, Engine::SQLite);
    // Compared as absolute paths, so a differently written form of the same path still matches.
    QCOMPARE(QFileInfo(saved.file).absoluteFilePath(), QFileInfo(path).absoluteFilePath());
    // And the program's values load from it.
    SharedValues values;
    Init_logiciel(store, values);
    // A plausible school year shows the new database carries usable constants.
    QVERIFY(values.Annee_scolaire > 2000);
}

void TestViewStartup::databaseDialogRefuses_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<int>("error");
    // Another file is not called a database, and is left as it was.
    QTest::newRow("create over another file") << int(DatabaseDialog::Choice::NewFile)
                                              << QByteArray("données de l'an dernier") << int(ErrorCode::NotCalvenorDatabase);
    // "@calvenor" is a marker. The test builds a real database at the path and replaces the
    // expected content with that file's bytes.
    QTest::newRow("create over a database") << int(DatabaseDialog::Choice::NewFile) << QByteArray("@calvenor")
                                            << int(ErrorCode::DatabaseExists);
    QTest::newRow("open a foreign file") << int(DatabaseDialog::Choice::ExistingFile)
                                         << QByteArray("pas une base de données") << int(ErrorCode::NotCalvenorDatabase);
    QTest::newRow("open a missing file") << int(DatabaseDialog::Choice::ExistingFile) << QByteArray()
                                         << int(ErrorCode::DatabaseMissing);
}

void TestViewStartup::databaseDialogRefuses()
{
    QFETCH(int, choice);
    QFETCH(QByteArray, content);
    QFETCH(int, error);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calvenor.db"));
    if (content == "@calvenor") {
        createNewDatabase(ConnectionConfig::fromLocator(path), [](Store &s) { schema::createDatabase(s); });
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        content = f.readAll();
    } else if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QList<ErrorReport> reports;
    // The lambda holds a reference to the local list, so the sink must be reset before the list
    // goes out of scope, as done right after accept().
    ErrorReporter::setSink([&reports](const ErrorReport &r) { reports.append(r); });

    Store store;
    ConnectionConfig current;
    current.file = path;
    DatabaseDialog dialog(store, current);
    // Forces the choice, overriding the one the dialog made from whether the file exists.
    dialog.setChoice(static_cast<DatabaseDialog::Choice>(choice));
    dialog.accept();
    ErrorReporter::setSink({});

    // A refusal leaves the dialog not accepted and the store closed, with exactly one report from
    // the access module.
    QVERIFY(dialog.result() != QDialog::Accepted);
    QVERIFY(!store.isOpen());
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().number, error);
    QCOMPARE(reports.first().module, QStringLiteral("Acces_donnees"));
    // Nothing stored is lost.
    if (content.isEmpty()) {
        QVERIFY(!QFile::exists(path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }
}

// QTEST_MAIN creates the QApplication that widgets need. The moc include supplies the Q_OBJECT
// code for a class defined in this .cpp.
QTEST_MAIN(TestViewStartup)
#include "test_view_startup.moc"
