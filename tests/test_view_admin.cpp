// The administration dialogs as a user drives them: backup, restore, the
// advanced database dialog, the roll-over's three dialogs, and the main
// window's administration commands.
#include "admin/dbfiles.h"
#include "admin/views/adminactions.h"
#include "admin/views/databasedialogs.h"
#include "admin/views/rolloverdialogs.h"
#include "demo/demo.h"
#include "shell/sharedvalues.h"
#include "app/mainwindow.h"
#include "store/errors.h"
#include "store/workstation.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace calvenor;
using namespace calvenor::admin;

namespace {

// The fixed day that every test database and demonstration school here is built on, so the dates
// the dialogs show (last backup, the school year in the window title) come out the same on every
// run.
const QDate kToday(2025, 10, 6);

// Answers the message boxes that show up, one answer each from a queue ("Oui"
// when the queue is empty), and remembers their titles and texts.
class Answerer : public QObject {
public:
    // Answers come from a timer because a modal box blocks the click that raised it until the box
    // is closed. The timer keeps firing inside that box's own event loop, so by the time the
    // test's click returns, the box has been recorded and answered.
    explicit Answerer(QList<QMessageBox::StandardButton> answers = {}) : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Only the active modal widget is examined. Any modal dialog that is not a message box
            // is left alone, so a test that opens one must close it itself.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // A box that is already hidden is skipped, so it is neither recorded nor clicked a
            // second time.
            if (!box || !box->isVisible())
                return;
            titles << box->windowTitle();
            texts << box->text();
            // For example, Answerer({QMessageBox::No}) answers the first box with No and every
            // later box with Yes.
            const QMessageBox::StandardButton answer = m_answers.isEmpty() ? QMessageBox::Yes : m_answers.takeFirst();
            QAbstractButton *button = box->button(answer);
            // A box without the queued button, such as an information box with only OK, gets its
            // first button clicked instead, so every box is closed.
            if (!button)
                button = box->buttons().value(0);
            button->click();
        });
        // Polling starts in the constructor and ends when the object is destroyed. An answerer
        // therefore sees only the boxes raised within its own scope, which is why the tests open
        // inner blocks around each answerer.
        m_timer.start(10);
    }
    // The titles and texts are kept in the order the boxes appeared; the tests compare them whole,
    // by index or by last entry.
    QStringList titles;
    QStringList texts;

private:
    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
};

// Counts the rows of a table through the store; the table name passes through Store::q before it
// is put into the SQL.
qint64 count(Store &store, const char *table)
{
    return store.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Store::q(QString::fromUtf8(table)))).toLongLong();
}

// Fills the database with a demonstration school of the given number of persons, built on kToday.
void seed(Store &store, int persons)
{
    demo::DemoOptions options;
    options.persons = persons;
    options.today = kToday;
    demo::generateDemoSchool(store, options);
}

// Searches children at any depth. If the name is absent, qFatal aborts the whole run, so a renamed
// widget fails loudly instead of being dereferenced as null.
template <typename T>
T *child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("missing child %s", name);
    return w;
}

// Copies the program-wide values on construction and writes them back on destruction, so a test
// that changes them (Init_logiciel, a roll-over) leaves the next test unaffected.
struct SharedValuesGuard {
    SharedValues saved = shared();
    ~SharedValuesGuard() { shared() = saved; }
};

} // namespace

class TestViewAdmin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Points the workstation settings at a temporary folder owned by the test object. Remembered
    // settings such as the backup folder therefore start out unset and are kept apart from the
    // user's own.
    void initTestCase()
    {
        qputenv("CALVENOR_CONFIG_DIR", m_config.path().toUtf8());
        // A failure reported during a test is a fault of the test's path.
        ErrorReporter::setSink([](const ErrorReport &r) { QFAIL(qPrintable(r.title() + QStringLiteral(" ") + r.text())); });
    }

    void backupDialog()
    {
        test::TestDatabase db(Engine::SQLite, true, kToday);
        QTemporaryDir folder;
        int reloads = 0;
        // The close-views hook is left empty; the reload hook counts calls. A reload is expected
        // only after a backup that succeeds.
        DatabaseDialogHooks hooks{{}, [&] { ++reloads; }};
        {
            // No folder saved yet: the documents folder is proposed; a missing
            // folder is refused and the dialog stays.
            BackupDialog dialog(db.store(), hooks);
            QVERIFY(!dialog.folderEdit()->text().isEmpty());
            // A name inside the temporary folder that is never created, so the path surely does
            // not exist.
            dialog.folderEdit()->setText(folder.filePath(QStringLiteral("absent")));
            Answerer answers;
            dialog.show();
            child<QPushButton>(&dialog, "OKButton")->click();
            QCOMPARE(answers.titles, QStringList{QStringLiteral("Sauvegarde de la base de données")});
            QVERIFY(answers.texts.value(0).contains(QStringLiteral("n'existe pas")));
            QVERIFY(dialog.isVisible());
            QCOMPARE(reloads, 0);

            // Given with native separators because the remembered value is compared in that form
            // below.
            dialog.folderEdit()->setText(QDir::toNativeSeparators(folder.path()));
            child<QPushButton>(&dialog, "OKButton")->click();
            QCOMPARE(answers.titles.last(), QStringLiteral("Informations"));
            QVERIFY(answers.texts.last().startsWith(QStringLiteral("La sauvegarde a bien été effectuée.")));
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(QFileInfo::exists(dialog.backupFile()));
            QCOMPARE(reloads, 1);
        }
        // The folder is remembered on the workstation.
        QCOMPARE(LireINI(QStringLiteral("User"), QStringLiteral("Chemin_sauvegarde")), QDir::toNativeSeparators(folder.path()));
        // A new dialog now proposes the remembered folder instead of the documents folder.
        BackupDialog again(db.store(), hooks);
        QCOMPARE(again.folderEdit()->text(), QDir::toNativeSeparators(folder.path()));
    }

    // Backs up a seeded database, then deletes every absence. The absence count then serves as the
    // witness: it stays at zero while the restore is refused and becomes positive once the backup
    // is restored.
    void restoreDialog()
    {
        test::TestDatabase db(Engine::SQLite, true, kToday);
        seed(db.store(), 2);
        QTemporaryDir folder;
        const QString backup = backupDatabase(db.store(), folder.path());
        db.store().exec(QStringLiteral("DELETE FROM \"Absences\""));
        int closes = 0;
        int reloads = 0;
        // The close hook returns true, which lets a restore proceed. The counters show that
        // closing and reloading each run only once, on the confirmed restore.
        DatabaseDialogHooks hooks{[&] { ++closes; return true; }, [&] { ++reloads; }};
        RestoreDialog dialog(db.store(), hooks);
        dialog.show();
        QVERIFY(!dialog.okButton()->isEnabled()); // a folder is no file
        // Any existing file enables OK, but this plain-text file is refused on its content, before
        // any view is closed and without touching the data.
        const QString foreign = folder.filePath(QStringLiteral("notes.txt"));
        {
            QFile f(foreign);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("pas une sauvegarde");
        }
        dialog.fileEdit()->setText(foreign);
        QVERIFY(dialog.okButton()->isEnabled());
        {
            Answerer answers;
            dialog.okButton()->click();
            QCOMPARE(answers.texts.size(), 1);
            QVERIFY(answers.texts[0].contains(QStringLiteral("n'est pas une sauvegarde valide de Calvenor")));
        }
        QCOMPARE(closes, 0);
        QCOMPARE(count(db.store(), "Absences"), 0);

        dialog.fileEdit()->setText(backup);
        {
            // "Non" to the question: nothing happens.
            Answerer answers({QMessageBox::No});
            dialog.okButton()->click();
            QCOMPARE(answers.texts.size(), 1);
            QCOMPARE(count(db.store(), "Absences"), 0);
        }
        // This answerer says Yes to the question, then records the report. The report names the
        // safety copy that the dialog takes before restoring.
        Answerer answers;
        dialog.okButton()->click();
        QCOMPARE(answers.texts.size(), 2);
        QVERIFY(answers.texts[1].startsWith(QStringLiteral("La restauration a bien été effectuée.")));
        QVERIFY(answers.texts[1].contains(QDir::toNativeSeparators(dialog.safetyCopy())));
        QVERIFY(count(db.store(), "Absences") > 0);
        QCOMPARE(closes, 1);
        QCOMPARE(reloads, 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void toolbox()
    {
        test::TestDatabase db(Engine::SQLite, true, kToday);
        seed(db.store(), 4);
        // Empty hooks: nothing here closes views or reloads.
        ToolboxDialog dialog(db.store(), {});
        dialog.show();
        QCOMPARE(child<QLabel>(&dialog, "Label3")->text(), QDir::toNativeSeparators(QFileInfo(db.locator()).absoluteFilePath()));
        QVERIFY(child<QLabel>(&dialog, "Label2")->text().startsWith(QStringLiteral("- Taille de la base de données : ")));
        QVERIFY(child<QLabel>(&dialog, "Label2")->text().endsWith(QStringLiteral(" Mo.")));
        QCOMPARE(child<QLabel>(&dialog, "Label4")->text(), QStringLiteral("- Version de la base de données : 2.620"));
        QVERIFY(child<QLabel>(&dialog, "Label5")->text().startsWith(QStringLiteral("- Dernière sauvegarde effectuée le : 06/10/2025")));

        Answerer answers;
        // choose() selects the operation and "lancer" runs it. One answerer spans all the runs, so
        // its texts are indexed in run order.
        dialog.choose(ToolboxDialog::Operation::Repair);
        child<QPushButton>(&dialog, "lancer")->click();
        QCOMPARE(answers.titles.value(0), QStringLiteral("Information"));
        QVERIFY(answers.texts.value(0).startsWith(QStringLiteral("Réparation réussie.")));

        // Rows are deleted before compacting so the file can shrink. The size label is then
        // expected to show the file's current size as formatted by sizeText.
        db.store().exec(QStringLiteral("DELETE FROM \"Horaire annuel\""));
        dialog.choose(ToolboxDialog::Operation::Compaction);
        child<QPushButton>(&dialog, "lancer")->click();
        QVERIFY(answers.texts.value(1).startsWith(QStringLiteral("Compactage réussi.")));
        QCOMPARE(dialog.sizeLabel()->text(), QStringLiteral("- Taille de la base de données : ") + sizeText(QFileInfo(db.locator()).size()));
        QVERIFY(dialog.isVisible());

        // A restore is not run inside this dialog. The dialog closes and reports through follow()
        // which operation comes next.
        dialog.choose(ToolboxDialog::Operation::Restore);
        child<QPushButton>(&dialog, "lancer")->click();
        QCOMPARE(dialog.follow(), std::optional(ToolboxDialog::Operation::Restore));
        QVERIFY(!dialog.isVisible());
    }

    // The three dialogs of the roll-over, one after the other.
    void rollover()
    {
        SharedValuesGuard guard;
        test::TestDatabase db(Engine::SQLite, true, kToday);
        Store &store = db.store();
        seed(store, 5);

        RolloverPersonDialog chooser(store);
        chooser.show();
        // One row per seeded person, five in all. Column 5 holds the check box that selects a
        // person for the roll-over.
        QCOMPARE(chooser.grid()->rowCount(), 5);
        QCOMPARE(chooser.grid()->horizontalHeaderItem(5)->text(), QStringLiteral("A basculer"));
        {
            Answerer answers;
            child<QPushButton>(&chooser, "BT_lancer")->click();
            QCOMPARE(answers.titles, QStringList{QStringLiteral("Impossible de lancer la bascule")});
            QCOMPARE(answers.texts, QStringList{QStringLiteral("Vous devez selectionner au moins une personne")});
            QVERIFY(chooser.isVisible());
        }
        // Worked example: "select all" checks the five rows, unchecking row 1 leaves four, and the
        // person code kept in row 1's column 0 under UserRole must be the one missing.
        child<QPushButton>(&chooser, "BT_select_all")->click();
        chooser.grid()->item(1, 5)->setCheckState(Qt::Unchecked);
        child<QPushButton>(&chooser, "BT_lancer")->click();
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        const QList<qint64> persons = chooser.selectedPersons();
        QCOMPARE(persons.size(), 4);
        QVERIFY(!persons.contains(chooser.grid()->item(1, 0)->data(Qt::UserRole).toLongLong()));

        int reloads = 0;
        // The close hook always agrees and reloads are counted; exactly one reload is expected
        // after the roll-over.
        RolloverDialog dialog(store, persons, {[] { return true; }, [&] { ++reloads; }});
        dialog.show();
        QCOMPARE(dialog.progressLabel()->text(), QStringLiteral("Progression totale : 0 %"));
        // Checking this box asks the roll-over to prepare the calendar, which calendarPrepared()
        // confirms afterwards.
        dialog.calendarBox()->setChecked(true);
        {
            // "Non" to the confirmation changes nothing and keeps the dialog.
            Answerer answers({QMessageBox::No});
            child<QPushButton>(&dialog, "Command1")->click();
            QCOMPARE(answers.titles, QStringList{QStringLiteral("Demande de confirmation")});
            QVERIFY(!dialog.outcome().has_value());
            QVERIFY(child<QPushButton>(&dialog, "Command1")->isEnabled());
        }
        {
            Answerer answers;
            child<QPushButton>(&dialog, "Command1")->click();
            // The outcome is set only once a confirmed run has finished. The second box names the
            // file that keeps the finished year.
            QVERIFY(dialog.outcome().has_value());
            QCOMPARE(answers.titles, (QStringList{QStringLiteral("Demande de confirmation"), QStringLiteral("Changement d'année")}));
            QVERIFY(answers.texts[1].contains(QStringLiteral("stockées dans le fichier calvenor.2025")));
            QCOMPARE(dialog.progressBar()->value(), 100);
            QCOMPARE(dialog.progressLabel()->text(), QStringLiteral("Progression totale : 100%"));
            QCOMPARE(dialog.log()->item(0, 2)->text(), QStringLiteral("Réparation,compactage et sauvegarde de la base"));
            QCOMPARE(dialog.log()->item(dialog.log()->rowCount() - 1, 2)->text(), QStringLiteral("La Bascule est terminée."));
            // Column 1 of the log holds the time of a step as hh:mm:ss; column 2 holds its text,
            // with fixed first and last steps.
            QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(dialog.log()->item(0, 1)->text()).hasMatch());
            QVERIFY(dialog.calendarPrepared());
            QCOMPARE(reloads, 1);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        // Second step: the new school year's dates and the holidays moved on.
        RolloverCalendarDialog second(store);
        second.show();
        // The school start date proposed by the second dialog lies in the following year.
        QCOMPARE(second.picker(QStringLiteral("Rentree"))->date().year(), 2026);
        QTableWidget *grid = second.holidayGrid();
        // The grid's last row is always a blank row for entering a new day, so the holidays are
        // the rows before it. Worked example with N holidays: the grid has N+1 rows; Delete on row
        // 0 leaves N rows; filling the blank row adds a new blank, giving N+1 rows; saving then
        // stores N holidays.
        const int holidays = grid->rowCount() - 1;
        QVERIFY(holidays > 3);
        QVERIFY(!grid->item(grid->rowCount() - 1, 0)->data(Qt::EditRole).toDate().isValid());
        // Delete removes the selected rows; filling the last row adds a new empty one.
        grid->selectRow(0);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(grid->rowCount(), holidays);
        grid->item(grid->rowCount() - 1, 0)->setData(Qt::EditRole, QDate(2027, 6, 1));
        QCOMPARE(grid->rowCount(), holidays + 1);
        // A moved holiday start, read back from the loaded school calendar after saving.
        second.picker(QStringLiteral("Debut_toussaint"))->setDate(QDate(2026, 10, 17));
        Answerer done;
        child<QPushButton>(&second, "Continuer")->click();
        // On failure the message shows every text the boxes displayed, joined, so it is clear
        // which step was reached.
        QVERIFY2(done.texts.value(0).startsWith(QStringLiteral("Toutes les étapes de la bascule annuelle ont été complétées avec succès.")), qPrintable(done.texts.join(" / ")));
        QCOMPARE(second.result(), int(QDialog::Accepted));
        QCOMPARE(count(store, "Jour_ferie"), holidays);
        QCOMPARE(calendar::SchoolCalendar::load(store)->current()->debutToussaint, QDate(2026, 10, 17));
    }

    // Init_logiciel fills the program-wide values from the database, and the window is then given
    // them. The administration commands and the toolbar backup action are expected to be enabled.
    void mainWindowCommands()
    {
        SharedValuesGuard guard;
        test::TestDatabase db(Engine::SQLite, true, kToday);
        seed(db.store(), 2);
        Init_logiciel(db.store(), shared());
        MainWindow window(db.store());
        window.applySharedValues(shared());
        for (const char *name : {"M_fichier_sauvegarde", "MnuGestDatabase_maintenance", "MnuGestDatabase_suppression_doublon_permanence",
                                 "MnuGestDatabase_reparation_planning_hebdo", "MnuGestDatabase_reparation_horaire_reel", "M_bascule"})
            QVERIFY2(window.command(QString::fromLatin1(name))->isEnabled(), name);
        QVERIFY(window.findChild<QAction *>(QStringLiteral("tbSauvegarde"))->isEnabled());

        Answerer answers;
        window.command(QStringLiteral("MnuGestDatabase_suppression_doublon_permanence"))->trigger();
        // Only the report's first line is compared; the lines after it are not checked.
        QCOMPARE(answers.texts.value(0).section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Le nettoyage de la table des permanences a bien été effectué."));
        QCOMPARE(window.statusText(), QStringLiteral("Prêt"));
        window.command(QStringLiteral("MnuGestDatabase_reparation_planning_hebdo"))->trigger();
        // The weekly-planning repair raises two boxes, one per table, in this order.
        QCOMPARE(answers.texts.mid(1), (QStringList{QStringLiteral("La réparation de la table planning_hebdo s'est déroulée avec succès."),
                                                    QStringLiteral("La réparation de la table Detail_modele_semaine s'est déroulée avec succès.")}));
        window.command(QStringLiteral("MnuGestDatabase_reparation_horaire_reel"))->trigger();
        QCOMPARE(answers.texts.last(), QStringLiteral("Maintenance de la table Horaire réel terminée."));

        // Before the data is replaced the open views close; afterwards the
        // program-wide values and the title follow the database.
        window.command(QStringLiteral("Mnu_modele_semaine"))->trigger();
        QCOMPARE(window.mdiArea()->subWindowList().size(), 1);
        // These are the hooks the main window hands to the database dialogs; calling them directly
        // checks their effect on the window.
        const DatabaseDialogHooks hooks = mainWindowHooks(window, db.store());
        QVERIFY(hooks.closeViews());
        QVERIFY(window.mdiArea()->subWindowList().isEmpty());
        QVERIFY(window.windowTitle().startsWith(QStringLiteral("Calvenor - Année 2025-2026")));
        QList<qint64> codes;
        for (const RolloverPerson &p : rolloverCandidates(db.store()))
            codes << p.code;
        // Rolls every candidate over outside any dialog. The reload hook must then move the school
        // year in the title forward by one.
        runRollover(db.store(), {codes, true, false});
        hooks.reload();
        QVERIFY(window.windowTitle().startsWith(QStringLiteral("Calvenor - Année 2026-2027")));
    }

private:
    // Lives as long as the test object, so the settings folder set in initTestCase stays valid for
    // every test.
    QTemporaryDir m_config;
};

QTEST_MAIN(TestViewAdmin)
#include "test_view_admin.moc"
