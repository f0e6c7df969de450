// What a new user meets first, in the windows: Escape closes an open list,
// not its window; previews open maximised at the page width with the
// document's title and "Enregistrer en PDF…"; printed lists keep a heading
// with its first lines; error boxes speak plain French with the technical
// text in "Détails"; lists are wide enough for their longest item; choosers
// tell namesakes apart and preselect nobody; a first start shows the
// checklist, and a --db path in a missing folder is refused.
#include "support/testdb.h"

#include "admin/views/referencelistview.h"
#include "demo/demo.h"
#include "permanence/categories.h"
#include "permanence/views/daydialog.h"
#include "widgets/printpreview.h"
#include "shell/sharedvalues.h"
#include "shell/startup.h"
#include "shell/views/aboutdialog.h"
#include "app/firststepsview.h"
#include "app/mainwindow.h"
#include "shell/views/settingsview.h"
#include "widgets/settingswidgets.h"
#include "app/startupsequence.h"
#include "widgets/viewsupport.h"
#include "persons/annualplanningedit.h"
#include "staff/authorisationform.h"
#include "persons/views/annualplanningdialogs.h"
#include "staff/views/annualplanningview.h"
#include "reports/catalogue.h"
#include "reports/views/reportpreview.h"
#include "staff/views/personnelview.h"
#include "staff/views/staffhub.h"
#include "store/errors.h"
#include "store/palette.h"
#include "store/workstation.h"
#include "weeks/sectors.h"
#include "weeks/views/activitydialog.h"
#include "weeks/views/templateview.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QUuid>
#include <QtTest>

using namespace calvenor;
using calvenor::test::TestDatabase;

namespace {

// Drives the program's windows and its start-up as a user would, against a SQLite demo school
// built once in initTestCase, plus temporary files for tests that need a database of their own.
// Answerer polls the active modal widget every 15 ms. It records each message box and clicks a
// chosen button, and passes any other modal dialog to a handler or rejects it. ScriptedDialogs
// stands in for the start-up questions and answers "no". ErrorReporter's sink fills
// errorReports(), which init() clears before each test, so most tests end by asserting that
// nothing was reported. Several tests delete the rows they added to the shared database at their
// end.
QString q(const QString &name)
{
    return Store::q(name);
}

// Answers the message boxes that come up (remembering them) and hands any
// other modal dialog to `handler` (rejected when there is none).
class Answerer : public QObject {
public:
    // A copy of what the box showed, taken before it is clicked away, so assertions can read it
    // after the box is gone.
    struct Box {
        QString title, text, details;
        QMessageBox::Icon icon;
        int width;
    };
    // Polling starts as soon as the object is built, so an Answerer must exist before the action
    // that opens a box. Its timer only fires while an event loop turns: a box's own modal loop,
    // exec(), QTRY or qWait.
    explicit Answerer(QMessageBox::StandardButton answer = QMessageBox::Yes) : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, &Answerer::poll);
        m_timer.start(15);
    }
    // One entry per message box answered, in the order they appeared.
    QList<Box> boxes;
    // Receives every modal widget that is not a message box, as long as it stays the active modal
    // one; it may be called on each tick.
    std::function<void(QWidget *)> handler;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // Nothing modal, or a modal widget not yet shown: this tick does nothing and the next one
        // looks again.
        if (!modal || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes.append({box->windowTitle(), box->text(), box->detailedText(), box->icon(), box->width()});
            // If the box has no button for the chosen answer, its first button is clicked instead.
            // For example, an Answerer set to Yes closes an Ok-only box.
            QAbstractButton *b = box->button(m_answer);
            (b ? b : box->buttons().value(0))->click();
            return;
        }
        // A modal widget that is neither a message box nor a QDialog is left open when no handler
        // is set.
        if (handler)
            handler(modal);
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    }
    QMessageBox::StandardButton m_answer;
    // A member, so polling stops when the Answerer goes out of scope. Tests use inner blocks to
    // switch from one answer to another.
    QTimer m_timer;
};

// Start-up dialogs that record what they were asked and answer "Non".
class ScriptedDialogs : public StartupDialogs {
public:
    // The question texts and their details are appended together, so the same index refers to the
    // same question in both lists.
    QStringList askedTexts, askedDetails, informed;
    bool ask(QMessageBox::Icon, const QString &, const QString &text, QWidget *, const QString &details) override
    {
        askedTexts << text;
        askedDetails << details;
        return false;
    }
    void inform(QMessageBox::Icon, const QString &, const QString &text, QWidget *) override { informed << text; }
    // Refuses to pick another database, so a failed open ends the start-up.
    bool chooseDatabase(Store &, const ConnectionConfig &) override { return false; }
    bool login(Store &, QWidget *) override { return true; }
    bool showSplash() const override { return false; }
};

QString uniqueKey()
{
    return QStringLiteral("calvenor-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

QList<ErrorReport> &errorReports()
{
    // A function-local static lets the sink lambda reach the list without capturing anything; the
    // list lasts for the whole process.
    static QList<ErrorReport> r;
    return r;
}

} // namespace

class TestViewUx : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Runs before every test function and every data row, so each one starts with no reports.
    void init() { errorReports().clear(); }
    void escapeClosesOnlyThePopup_data();
    void escapeClosesOnlyThePopup();
    void escapeAsksBeforeLosingChanges();
    void previewsOpenReadable_data();
    void previewsOpenReadable();
    void headingsKeepTheirFirstLines_data();
    void headingsKeepTheirFirstLines();
    void errorBoxOfAForeignFile();
    void listsFitTheirLongestItem();
    void messageTitlesReadInFull();
    void chooserTellsNamesakesApart();
    void firstStartShowsTheChecklist();
    void demoInAFileOfItsOwn();
    void missingFolderIsRefused();
    void settingsWarnOfCollidingColours();
    void consistentDetails();
    void anotherWorkstationSavedMeanwhile_data();
    void anotherWorkstationSavedMeanwhile();

private:
    QTemporaryDir m_config;
    std::unique_ptr<TestDatabase> m_db;
    // A staff code from the demo school, filled in by initTestCase and used wherever a staff
    // record is needed.
    qint64 m_person = 0;
};

void TestViewUx::initTestCase()
{
    qputenv("CALVENOR_CONFIG_DIR", m_config.path().toUtf8());
    qputenv("CALVENOR_DATA_DIR", m_config.path().toUtf8());
    // Without this, closing the last visible window (a preview or a view) could quit the
    // application in the middle of a test.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every error the program reports is collected here instead of being shown, so tests can
    // assert that the list stays empty.
    ErrorReporter::setSink([](const ErrorReport &r) { errorReports().append(r); });
    m_db = std::make_unique<TestDatabase>(Engine::SQLite);
    demo::DemoOptions options;
    options.persons = 12;
    // A fixed "today" keeps the generated demo the same from run to run.
    options.today = QDate(2025, 10, 6);
    demo::generateDemoSchool(m_db->store(), options);
    Init_logiciel(m_db->store(), shared());
    // Picks the smallest staff code among persons whose "Horaire fixe" is false.
    m_person = m_db->store()
                   .scalar(QStringLiteral("SELECT min(%1) FROM %2 WHERE %3 = ?")
                               .arg(q(QStringLiteral("Code personnel")), q(QStringLiteral("Personnel")), q(QStringLiteral("Horaire fixe"))),
                           {false})
                   .toLongLong();
    QVERIFY(m_person > 0);
}

// ------------------------------------------------------------------ Escape

void TestViewUx::escapeClosesOnlyThePopup_data()
{
    // The windows whose "Fermer" is the cancel key, and the command (or the
    // staff record) that opens them.
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("command");
    // An empty command means the view is opened through staff::openPersonnel rather than through a
    // menu command.
    QTest::newRow("staff record") << "Personnel" << "";
    QTest::newRow("settings") << "frmOptions" << "M_Options";
    QTest::newRow("users") << "Gestion_utilisateur" << "M_gestion_utilisateurs";
    QTest::newRow("activity sectors") << "Gestion_sa" << "M_Gestion_secteur_activite";
    QTest::newRow("geographic sectors") << "Gestion_sg" << "M_Gestion_secteur_geographique";
    QTest::newRow("grades") << "Gestion_grades" << "mnuoutilsGestion_grade";
    QTest::newRow("week templates") << "modele_semaine" << "Mnu_modele_semaine";
    QTest::newRow("first steps") << "Premiers_pas" << "M_premiers_pas";
    QTest::newRow("person search") << "Recherche_personne" << "mnuPersonnelGestion_personnel";
    QTest::newRow("permanence table") << "Gestion_permanence" << "M_affichage_permanence";
    QTest::newRow("on-call table") << "Astreintes" << "M_affichage_astreintes";
    QTest::newRow("staff categories") << "Gestion_categories" << "mnuoutilsGestion_categoriepersonnel";
    QTest::newRow("permanence types") << "Gestion_type_permanence" << "M_gestion_type_permanence";
    QTest::newRow("rotation overview") << "Saisie_modele_semaine_annuel" << "mnuPersonnel_rotation_semaine";
    QTest::newRow("actual hours of the year") << "Saisie_horaire_annuel" << "Saisie_heure";
    QTest::newRow("overtime follow-up") << "Suivi_heures_supp" << "M_suivi_heures_supp";
    QTest::newRow("hours by activity sector") << "Decompte_par_sa" << "M_suivi_decompte_heure_sa";
    QTest::newRow("daily timetable") << "Affichage_edt" << "mnuPersonnelPlanningJournalier";
    QTest::newRow("job description templates") << "modele_fiche_poste" << "Mnu_modele_fiche_poste";
}

void TestViewUx::escapeClosesOnlyThePopup()
{
    QFETCH(QString, view);
    QFETCH(QString, command);
    MainWindow w(m_db->store());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The staff record has no command in this table, so it is opened directly on m_person.
    if (command.isEmpty())
        QVERIFY(staff::openPersonnel(w.mdiArea(), m_db->store(), m_person));
    else
        w.command(command)->trigger();
    QWidget *v = w.findView(view);
    QVERIFY(v);
    if (view == QLatin1String("Gestion_utilisateur"))
        v->findChild<QPushButton *>(QStringLiteral("Bt_ajouter"))->click(); // the detail, with its list

    // Every drop-down list of the window, tab after tab: Escape closes the
    // list, the window stays.
    int lists = 0;
    // Remembers the lists already tried, so a list seen again after a tab change is neither
    // counted nor reopened.
    QSet<QComboBox *> tried;
    auto tryLists = [&] {
        for (QComboBox *box : v->findChildren<QComboBox *>()) {
            // Lists hidden on another tab or disabled are skipped here; the tab loop below makes
            // them visible later.
            if (tried.contains(box) || !box->isVisibleTo(v) || !box->isEnabled())
                continue;
            tried.insert(box);
            ++lists;
            box->setFocus();
            box->showPopup();
            // The popup appears asynchronously, so the check retries until it is shown.
            QTRY_VERIFY(box->view()->isVisible());
            // As the window system delivers it: to the list's own window.
            QTest::keyClick(box->view()->window()->windowHandle(), Qt::Key_Escape);
            QTRY_VERIFY(!box->view()->isVisible());
            QVERIFY2(w.findView(view), qPrintable(box->objectName()));
            // For the staff record, opening and closing a list must not mark the record as
            // modified.
            if (auto *record = qobject_cast<staff::PersonnelView *>(v))
                QVERIFY2(!record->isModified(), qPrintable(box->objectName())); // looking changes nothing
        }
    };
    tryLists();
    // Each enabled tab is made current in turn, so the lists on it become visible to the view and
    // get tried.
    for (QTabWidget *tabs : v->findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabEnabled(i)) {
                tabs->setCurrentIndex(i);
                tryLists();
            }
    // For these two views, this guards against the loop passing by finding no lists at all.
    if (view == QLatin1String("Personnel") || view == QLatin1String("frmOptions"))
        QVERIFY(lists >= 3);

    // With nothing open, Escape is "Fermer".
    QWidget *focus = v->findChild<QPushButton *>();
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Escape);
    QTRY_VERIFY(!w.findView(view));
    QVERIFY(errorReports().isEmpty());
}

void TestViewUx::escapeAsksBeforeLosingChanges()
{
    MainWindow w(m_db->store());
    w.show();
    staff::PersonnelView *v = staff::openPersonnel(w.mdiArea(), m_db->store(), m_person);
    QVERIFY(v);
    auto *name = v->findChild<QLineEdit *>(QStringLiteral("Nom"));
    name->setFocus();
    // One typed character makes the record modified, so Escape has to ask first.
    QTest::keyClicks(name, QStringLiteral("x"));
    {
        // Inside this block the question is answered No and the record stays open. The block's end
        // stops this Answerer before the Yes one is made.
        Answerer answerer(QMessageBox::No);
        QTest::keyClick(name, Qt::Key_Escape);
        QTRY_COMPARE(answerer.boxes.size(), 1);
        QVERIFY(answerer.boxes.first().text.startsWith(QStringLiteral("Les modifications de la fiche n'ont pas été enregistrées.")));
    }
    QVERIFY(w.findView(QStringLiteral("Personnel")));
    // Answering Yes lets Escape close the record.
    Answerer answerer(QMessageBox::Yes);
    QTest::keyClick(name, Qt::Key_Escape);
    QTRY_VERIFY(!w.findView(QStringLiteral("Personnel")));
}

// ------------------------------------------------------------------ previews

void TestViewUx::previewsOpenReadable_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("annual planning") << "planning" << "Planning" << true;
    // The expected title is only looked for inside the window title; landscape decides which size
    // checks apply.
    QTest::newRow("week template") << "week" << "Cuisine - semaine A" << true;
    QTest::newRow("absence authorisation") << "authorisation" << "Demande d'autorisation d'absence - Martin Anne" << false;
    QTest::newRow("grade list") << "grades" << "Liste des grades" << false;
}

void TestViewUx::previewsOpenReadable()
{
    QFETCH(QString, which);
    QFETCH(QString, title);
    QFETCH(bool, landscape);
    Store &store = m_db->store();
    // The program's frame, through which a view prints its reports.
    MainWindow frame(store);
    QString seenTitle, pdfCaption;
    int toolbarWidth = 0;
    QRect seenGeometry;
    bool fitWidth = false;
    Answerer answerer;
    // Used by the Answerer for modal previews, and called directly by the planning loop for its
    // non-modal preview. It may run many times before the zoom settles.
    answerer.handler = [&, landscape](QWidget *modal) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(modal);
        if (!preview) {
            // The week's print options: print as proposed.
            for (QPushButton *b : modal->findChildren<QPushButton *>())
                if (b->isDefault())
                    b->click();
            return;
        }
        auto *widget = preview->findChild<QPrintPreviewWidget *>();
        // A landscape page at its width; an upright one whole (at its width
        // when the window is as narrow as the page).
        if (widget->zoomMode() != QPrintPreviewWidget::FitToWidth
            && (landscape || widget->zoomMode() != QPrintPreviewWidget::FitInView))
            return; // the zoom is applied once shown: look again
        // Every command of the toolbar in sight, "Enregistrer en PDF…" included.
        auto *bar = preview->findChild<QToolBar *>();
        toolbarWidth = bar->sizeHint().width();
        // The toolbar must be fully shown, checked only when the screen is wider than its
        // preferred width plus 40 px.
        if (QGuiApplication::primaryScreen()->availableGeometry().width() > bar->sizeHint().width() + 40)
            QVERIFY(bar->width() >= bar->sizeHint().width());
        // Marks that a preview was seen at its zoom; the planning loop stops on it.
        fitWidth = true;
        seenTitle = preview->windowTitle();
        seenGeometry = preview->geometry();
        if (QAction *pdf = preview->findChild<QAction *>(QStringLiteral("savePdf")))
            pdfCaption = pdf->text();
        // The preview is closed once its title, size and PDF command have been noted.
        preview->reject();
    };

    // Deletes the view at the end of the test; the planning view also takes the hub with it.
    std::unique_ptr<QWidget> owner;
    if (which == QLatin1String("planning")) {
        auto hub = new staff::StaffHub(store);
        auto *view = new staff::AnnualPlanningView(*hub);
        // The hub is made a child of the view only after the view is built on it, so it is deleted
        // together with the view.
        hub->setParent(view);
        hub->setCurrentPerson(m_person);
        owner.reset(view);
        view->resize(1180, 640);
        view->show();
        view->commandAction(staff::PlanningCommand::ImprimerPlanning)->trigger();
        // The report's preview is a window of its own, not modal: looked at
        // until it has taken its zoom.
        for (int i = 0; i < 200 && !fitWidth; ++i) {
            QTest::qWait(15);
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<calvenor::reports::ReportPreview *>(w); p && p->isVisible())
                    answerer.handler(p);
        }
    } else if (which == QLatin1String("week")) {
        // The week template is looked up by the name the demo gives it; the same name is the
        // expected window title.
        const qint64 code = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                             .arg(q(QStringLiteral("Code semaine")), q(QStringLiteral("Modele_semaine")), q(QStringLiteral("Nom Semaine"))),
                                         {QStringLiteral("Cuisine - semaine A")})
                               .toLongLong();
        auto *view = new weeks::TemplateView(store, code);
        owner.reset(view);
        view->show();
        view->findChild<QPushButton *>(QStringLiteral("Imprimer"))->click();
    } else if (which == QLatin1String("authorisation")) {
        staff::AuthorisationForm form;
        form.nom = QStringLiteral("Martin");
        form.prenom = QStringLiteral("Anne");
        calvenor::reports::Report report;
        report.number = 9;
        report.windowTitle = QStringLiteral("Demande d'autorisation d'absence - Martin Anne");
        report.documentTitle = report.windowTitle;
        report.hasFooter = false;
        report.body = form;
        // Built straight from a Report with no parent and run modally; the Answerer's handler sees
        // it as the active modal widget.
        calvenor::reports::ReportPreview::create(report, nullptr)->exec();
    } else {
        auto *view = new admin::GradeListView(store);
        owner.reset(view);
        view->show();
        view->Imprimer();
    }
    QVERIFY(fitWidth);
    QVERIFY2(seenTitle.contains(title), qPrintable(seenTitle));
    QCOMPARE(pdfCaption, QStringLiteral("Enregistrer en PDF…"));
    // As tall as the screen here (no main window is shown); a landscape page
    // maximised, an upright one as wide as the page at that height.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QString size = QStringLiteral("%1x%2").arg(seenGeometry.width()).arg(seenGeometry.height());
    // The preview must use at least 90% of the available height: on a 1080 px screen, 972 px or
    // more.
    QVERIFY2(seenGeometry.height() >= screen.height() * 9 / 10, qPrintable(size));
    if (landscape)
        QVERIFY2(seenGeometry.width() >= screen.width() * 9 / 10, qPrintable(size));
    else if (screen.width() > toolbarWidth + 40)
        QVERIFY2(seenGeometry.width() < screen.width(), qPrintable(size));
    QVERIFY(errorReports().isEmpty());
}

void TestViewUx::headingsKeepTheirFirstLines_data()
{
    // Lines of 10 on pages from 0 to 100; "H" a heading.
    QTest::addColumn<QString>("lines");
    QTest::addColumn<double>("firstY");
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("all on one page") << "HLLHLL" << 20.0 << QList<int>{0, 0, 0, 0, 0, 0};
    // The heading would be the last line of the page: it goes with its line.
    QTest::newRow("heading at the foot moves") << "LLHL" << 70.0 << QList<int>{0, 0, 1, 1};
    // "LLLL" from 70: lines at 70, 80 and 90 fit on page 0, and the fourth, at 100, reaches the
    // next page.
    QTest::newRow("plain line at the foot stays") << "LLLL" << 70.0 << QList<int>{0, 0, 0, 1};
    // A heading already at the top of a page stays there.
    QTest::newRow("heading at the top of a page") << "H" << 0.0 << QList<int>{0};
    // "LLH" from 80: the heading lands at 100, past the page, so it starts page 1 even with no
    // line after it.
    QTest::newRow("heading last of the list") << "LLH" << 80.0 << QList<int>{0, 0, 1};
}

void TestViewUx::headingsKeepTheirFirstLines()
{
    QFETCH(QString, lines);
    QFETCH(double, firstY);
    QFETCH(QList<int>, pages);
    std::vector<double> heights;
    std::vector<bool> headings;
    for (QChar c : lines) {
        heights.push_back(10);
        headings.push_back(c == QLatin1Char('H'));
    }
    QList<int> got;
    // Arguments: each line's height, whether it is a heading, the first line's y, then a page
    // running from 0 to 100.
    for (const PlacedLine &line : placeLines(heights, headings, firstY, 0, 100))
        got << line.page;
    QCOMPARE(got, pages);
}

// ------------------------------------------------------------------ errors

void TestViewUx::errorBoxOfAForeignFile()
{
    // A text file named as the database: the question in plain French, the
    // engine's words and the file only in "Détails".
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.db"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 200 copies of a line of text give a file that exists but is no database at all.
    f.write(QByteArray("Liste des courses\n").repeated(200));
    f.close();
    Store store;
    WorkstationRegistry registry;
    SingleInstance instance(uniqueKey());
    ScriptedDialogs dialogs;
    StartupSequence startup(dialogs, store, registry);
    StartupResult r = startup.run(instance, ConnectionConfig::fromLocator(file));
    QVERIFY(!r.window);
    // The failed open is turned into exactly one question.
    QCOMPARE(dialogs.askedTexts.size(), 1);
    const QString text = dialogs.askedTexts.first();
    // The plain message must be there, and the engine's wording, the file name and the number must
    // not appear in the main text.
    QVERIFY2(text.contains(errorMessage(ErrorCode::NotCalvenorDatabase)), qPrintable(text));
    for (const QString &technical : {QStringLiteral("not a database"), QStringLiteral("notes.db"), QStringLiteral("1004")})
        QVERIFY2(!text.contains(technical), qPrintable(text));
    // The file name is given only in the question's details.
    QVERIFY(dialogs.askedDetails.first().contains(QStringLiteral("notes.db")));
}

// ------------------------------------------------------------------ widths

void TestViewUx::listsFitTheirLongestItem()
{
    // The activity dialog's sector lists.
    const QString longName = QStringLiteral("Entretien des espaces verts et des abords du gymnase");
    const QString longDescription = QStringLiteral("Tonte, taille des haies, ramassage des feuilles et déneigement des accès");
    const QList<weeks::Sector> sectors{{1, QStringLiteral(" Aucun"), QStringLiteral(" Aucun"), std::nullopt},
                                       {2, longName, longDescription, 0xFF00u}};
    weeks::ActivityDialog dialog(weeks::ActivityDialog::newActivity(1, 2, QTime(8, 0), {}, 1, 1), sectors, sectors, {});
    dialog.show();
    for (QComboBox *list : dialog.findChildren<QComboBox *>()) {
        // Only the lists that offer the long sector name are measured.
        if (list->findText(longName) < 0)
            continue;
        const int text = list->fontMetrics().horizontalAdvance(longName);
        QVERIFY2(list->width() >= text, qPrintable(list->objectName()));
        auto *view = qobject_cast<QTableView *>(list->view());
        QVERIFY(view);
        // Columns 1 and 2 of the popup show the name and the description; each must be as wide as
        // its longest text.
        QVERIFY(view->columnWidth(1) >= text);
        QVERIFY(view->columnWidth(2) >= view->fontMetrics().horizontalAdvance(longDescription));
        // The popup's minimum width covers both columns, so neither is cut off when the list
        // opens.
        QVERIFY(view->minimumWidth() >= view->columnWidth(1) + view->columnWidth(2));
    }

    // The grade list of the staff record.
    Store &store = m_db->store();
    const QString grade = QStringLiteral("Adjoint technique principal de 1re classe des établissements d'enseignement");
    store.insert(QStringLiteral("Grade"), {QStringLiteral("Libellé emploi")}, {grade}, QStringLiteral("Code grade"));
    staff::PersonnelView *v = staff::openPersonnel(nullptr, store, m_person);
    QVERIFY(v);
    auto *grades = v->findChild<QComboBox *>(QStringLiteral("Grade"));
    QVERIFY(grades->findText(grade) >= 0);
    // The combo box itself need only reach the text's width or 500 px, whichever is smaller. Its
    // popup must be as wide as the full text.
    QVERIFY(grades->minimumWidth() >= std::min(grades->fontMetrics().horizontalAdvance(grade), 500));
    QVERIFY(grades->view()->minimumWidth() >= grades->view()->fontMetrics().horizontalAdvance(grade));
    v->close();
    // The grade added above is removed, so later tests see the demo's grades again.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(QStringLiteral("Grade")), q(QStringLiteral("Libellé emploi"))), {grade});
}

void TestViewUx::messageTitlesReadInFull()
{
    for (const QString &title : {QStringLiteral("Confirmation de suppression"), QStringLiteral("Utilisateurs connectés")}) {
        QMessageBox box(QMessageBox::Question, title, QStringLiteral("Oui ?"), QMessageBox::Yes | QMessageBox::No);
        fitTitle(box);
        QFont bold = box.font();
        bold.setBold(true);
        // The box must be at least as wide as its title in bold plus 100 px.
        QVERIFY(box.sizeHint().width() >= QFontMetrics(bold).horizontalAdvance(title) + 100);
    }
    // "Utilisateurs connectés": a short title, the sentence in the box.
    MainWindow w(m_db->store());
    Answerer answerer(QMessageBox::Ok);
    // The "Utilisateurs connectés" command answers with a single message box, answered Ok.
    w.command(QStringLiteral("M_fichier_utilisateurs_connectes"))->trigger();
    QTRY_COMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().title, QStringLiteral("Utilisateurs connectés"));
    QVERIFY(answerer.boxes.first().text.startsWith(QStringLiteral("Les ordinateurs connectés à Calvenor sont : ")));
}

// ------------------------------------------------------------------ chooser

void TestViewUx::chooserTellsNamesakesApart()
{
    Store &store = m_db->store();
    const QStringList columns{QStringLiteral("Nom"), QStringLiteral("Prénom"), QStringLiteral("Debut"), QStringLiteral("Fin")};
    // Two people with the same name. The second starts on 2026-01-05, and that date must set their
    // labels apart.
    const qint64 first = store.insert(QStringLiteral("Personnel"), columns,
                                      {QStringLiteral("Homonyme"), QStringLiteral("Léa"), QDate(2025, 9, 1), QDate(2026, 8, 31)},
                                      QStringLiteral("Code personnel"));
    const qint64 second = store.insert(QStringLiteral("Personnel"), columns,
                                       {QStringLiteral("Homonyme"), QStringLiteral("Léa"), QDate(2026, 1, 5), QDate(2026, 8, 31)},
                                       QStringLiteral("Code personnel"));
    // The first namesake is passed as the current person.
    persons::PersonChooserDialog dialog(persons::choosablePersons(store), first);
    QStringList labels;
    for (int i = 0; i < dialog.list()->count(); ++i)
        if (dialog.list()->item(i)->text().startsWith(QStringLiteral("Homonyme")))
            labels << dialog.list()->item(i)->text();
    QCOMPARE(labels.size(), 2);
    QVERIFY(labels.at(0) != labels.at(1));
    QVERIFY(labels.join(QLatin1Char(' ')).contains(QStringLiteral("05/01/2026")));
    // Nobody is chosen in advance, nor by a search that finds the current person first.
    QVERIFY(!dialog.list()->currentItem());
    // A lower-case search matching both namesakes selects the second, not the current person.
    dialog.findChild<QLineEdit *>()->setText(QStringLiteral("homonyme"));
    QVERIFY(dialog.list()->currentItem());
    QCOMPARE(dialog.list()->currentItem()->data(Qt::UserRole).toLongLong(), second);
    // Both namesakes are removed so the shared database is left as the demo made it.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (?, ?)").arg(q(QStringLiteral("Personnel")), q(QStringLiteral("Code personnel"))),
               {first, second});
}

// ------------------------------------------------------------------ first start

void TestViewUx::firstStartShowsTheChecklist()
{
    QTemporaryDir dir;
    // The file does not exist yet, in a folder that does, so start-up creates a new database.
    const QString file = dir.filePath(QStringLiteral("calvenor.db"));
    Store store;
    WorkstationRegistry registry;
    SingleInstance instance(uniqueKey());
    ScriptedDialogs dialogs;
    StartupSequence startup(dialogs, store, registry);
    StartupResult r = startup.run(instance, ConnectionConfig::fromLocator(file));
    QVERIFY(r.window);
    QVERIFY(startup.createdDatabase());
    auto *steps = qobject_cast<FirstStepsView *>(r.window->findView(QStringLiteral("Premiers_pas")));
    QVERIFY(steps);
    // On a new database, no item of the checklist is ticked.
    for (int i = 0; i < FirstStepsView::ItemCount; ++i)
        QVERIFY(!steps->isTicked(FirstStepsView::Item(i)));
    // Each item opens its view.
    steps->openButton(FirstStepsView::Grades)->click();
    QVERIFY(r.window->findView(QStringLiteral("Gestion_grades")));
    {
        // Clicking "Holidays" raises a proposal that this Answerer accepts. The settings then open
        // on their third tab (index 2).
        Answerer answerer; // the proposal of the public holidays
        steps->openButton(FirstStepsView::Holidays)->click();
        auto *settings = qobject_cast<SettingsView *>(r.window->findView(QStringLiteral("frmOptions")));
        QVERIFY(settings);
        QCOMPARE(settings->tabs()->currentIndex(), 2);
    }
    // Ticked as it is done.
    store.insert(QStringLiteral("Grade"), {QStringLiteral("Libellé emploi")}, {QStringLiteral("Adjoint technique")}, QStringLiteral("Code grade"));
    steps->refresh();
    QVERIFY(steps->isTicked(FirstStepsView::Grades));
    QVERIFY(!steps->isTicked(FirstStepsView::Staff));
    // Reachable later from the help menu.
    r.window->findView(QStringLiteral("Premiers_pas"))->parentWidget()->close();
    QTRY_VERIFY(!r.window->findView(QStringLiteral("Premiers_pas")));
    r.window->command(QStringLiteral("M_premiers_pas"))->trigger();
    QVERIFY(r.window->findView(QStringLiteral("Premiers_pas")));
    // The window is destroyed before its store is closed.
    r.window.reset();
    store.close();

    // An existing database opens without it.
    Store again;
    // A fresh key, because the first instance is still alive in this scope. The dialogs and
    // registry are reused.
    SingleInstance second(uniqueKey());
    StartupSequence next(dialogs, again, registry);
    StartupResult r2 = next.run(second, ConnectionConfig::fromLocator(file));
    QVERIFY(r2.window);
    QVERIFY(!r2.window->findView(QStringLiteral("Premiers_pas")));
}

void TestViewUx::demoInAFileOfItsOwn()
{
    // "Essayer…" makes the demo school beside the database, leaves the
    // database as it was, and switches the workstation to the demo.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("calvenor.db"));
    Store store;
    // An empty database, created on the spot, for the window to open on.
    openDatabase(store, ConnectionConfig::fromLocator(file), OpenMode::Create);
    MainWindow w(store);
    w.show();
    w.showFirstSteps();
    auto *steps = qobject_cast<FirstStepsView *>(w.findView(QStringLiteral("Premiers_pas")));
    QVERIFY(steps);
    // Yes accepts the question; the "relancez" box that follows is answered with its first button.
    Answerer answerer(QMessageBox::Yes);
    steps->demoButton()->click();
    // Once the demo is made, the main window hides.
    QTRY_VERIFY(!w.isVisible());
    const QString demo = dir.filePath(QStringLiteral("calvenor-demonstration.db"));
    // The saved connection now points at the demo file beside the database.
    QCOMPARE(QFileInfo(loadConnectionConfig().file).absoluteFilePath(), QFileInfo(demo).absoluteFilePath());
    // The database the user started with still holds no staff.
    QCOMPARE(store.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(q(QStringLiteral("Personnel")))).toInt(), 0);
    Store opened;
    openDatabase(opened, ConnectionConfig::fromLocator(demo), OpenMode::Existing);
    // The demo file holds at least 60 staff.
    QVERIFY(opened.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(q(QStringLiteral("Personnel")))).toInt() >= 60);
    QCOMPARE(answerer.boxes.size(), 2); // the question, then "relancez"
    QVERIFY(errorReports().isEmpty());
}

void TestViewUx::missingFolderIsRefused()
{
    QTemporaryDir dir;
    // Two missing levels of folders; start-up must refuse rather than create them.
    const QString folder = dir.filePath(QStringLiteral("pas/encore"));
    const QString file = folder + QStringLiteral("/calvenor.db");
    Store store;
    WorkstationRegistry registry;
    SingleInstance instance(uniqueKey());
    ScriptedDialogs dialogs;
    StartupSequence startup(dialogs, store, registry);
    StartupResult r = startup.run(instance, ConnectionConfig::fromLocator(file));
    QVERIFY(!r.window);
    // A missing folder ends start-up with exit code 2, after one notice that names the folder in
    // native form.
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(dialogs.informed.size(), 1);
    QVERIFY(dialogs.informed.first().contains(QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath())));
    // Nothing is created on disk, not even the first folder.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("pas"))));
}

// ------------------------------------------------------------------ details

void TestViewUx::settingsWarnOfCollidingColours()
{
    SettingsView view(m_db->store());
    // With the demo's palette no colours clash, and the warning is hidden.
    QVERIFY(view.colourClashes().isEmpty()); // the demo's palette
    QVERIFY(view.colourWarning()->isHidden());
    ColourSwatch *absence = view.swatch(QStringLiteral("Couleur absence"));
    Answerer answerer(QMessageBox::Ok);
    // The absence colour is set to the default holiday colour to cause a clash. The signal is
    // emitted by hand, so the view reacts as it would to a user's choice.
    absence->setValue(palette::defaultColour(QStringLiteral("Couleur_vacance")));
    Q_EMIT absence->changed(absence->value());
    // The box is answered inside its own modal loop, so it is already recorded when the signal
    // returns.
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().title, QStringLiteral("Couleur déjà utilisée"));
    QVERIFY2(answerer.boxes.first().text.startsWith(QStringLiteral("« Vacances scolaires » et « Absences » ont la même couleur")),
             qPrintable(answerer.boxes.first().text));
    QVERIFY(!view.colourWarning()->isHidden());
    // A sector's colour too.
    const qint64 sector = m_db->store()
                              .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                          .arg(q(QStringLiteral("Couleur")), q(QStringLiteral("Secteur_activite")), q(QStringLiteral("Nom"))),
                                      {QStringLiteral("Restauration")})
                              .toLongLong();
    ColourSwatch *training = view.swatch(QStringLiteral("couleur formation"));
    training->setValue(quint32(sector));
    Q_EMIT training->changed(training->value());
    // The second box names the sector whose colour is already in use.
    QTRY_COMPARE(answerer.boxes.size(), 2);
    QVERIFY(answerer.boxes.at(1).text.contains(QStringLiteral("secteur d'activité « Restauration »")));
}

void TestViewUx::consistentDetails()
{
    Store &store = m_db->store();
    // The schema version as the upgrade ladder writes it.
    AboutDialog about(&store);
    QVERIFY(about.findChildren<QLabel *>().size() > 0);
    QString lines;
    for (QLabel *label : about.findChildren<QLabel *>())
        lines += label->text() + QLatin1Char('\n');
    // The version shown must be written the way the upgrade ladder writes it.
    QVERIFY2(lines.contains(QStringLiteral("Version de la base de données : 2.62")), qPrintable(lines));

    // Disabled toolbar buttons look disabled.
    MainWindow w(store);
    QAction *planning = w.findChild<QAction *>(QStringLiteral("tbPlanning_journalier"));
    QVERIFY(planning);
    planning->setEnabled(false);
    const QSize size = w.toolBar()->iconSize();
    // The disabled icon must differ from the normal one at the toolbar's icon size.
    QVERIFY(planning->icon().pixmap(size, QIcon::Disabled).toImage() != planning->icon().pixmap(size, QIcon::Normal).toImage());

    // A new template cannot be printed, exported or deleted before it is saved.
    weeks::TemplateView fresh(store, 0);
    for (const char *name : {"Imprimer", "Exporter", "Supprimer"})
        QVERIFY2(!fresh.findChild<QPushButton *>(QString::fromLatin1(name))->isEnabled(), name);
    fresh.findChild<QLineEdit *>(QStringLiteral("Nom_semaine"))->setText(QStringLiteral("Nouvelle semaine"));
    // Once named and applied, the template is saved, and the three buttons become enabled.
    fresh.findChild<QPushButton *>(QStringLiteral("Appliquer"))->click();
    for (const char *name : {"Imprimer", "Exporter", "Supprimer"})
        QVERIFY2(fresh.findChild<QPushButton *>(QString::fromLatin1(name))->isEnabled(), name);

    // Undo and redo read the same in the template view and the planning.
    QUndoStack *stack = fresh.undoStack();
    auto *undo = fresh.findChild<QAction *>(QStringLiteral("Annuler"));
    auto *redo = fresh.findChild<QAction *>(QStringLiteral("Retablir"));
    QCOMPARE(undo->text(), QStringLiteral("Annuler"));
    fresh.findChild<QCheckBox *>(QStringLiteral("Ctl_travail_nuit"))->click();
    // After a change, the undo caption is "Annuler : " followed by the stack's text. After an
    // undo, the redo caption reads the same way with "Rétablir : ".
    QCOMPARE(undo->text(), QStringLiteral("Annuler : ") + stack->undoText());
    stack->undo();
    QCOMPARE(redo->text(), QStringLiteral("Rétablir : ") + stack->redoText());
    // The shared caption helper builds the same form, so the planning's captions read like the
    // template's.
    QCOMPARE(undoCaption(false, QStringLiteral("Coller")), QStringLiteral("Annuler : Coller"));
    // The saved template is removed from the shared database.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(QStringLiteral("Modele_semaine")), q(QStringLiteral("Nom Semaine"))),
               {QStringLiteral("Nouvelle semaine")});
    // Shows the first report's text when the check fails.
    QVERIFY2(errorReports().isEmpty(), qPrintable(errorReports().isEmpty() ? QString() : errorReports().first().text()));
}

QTEST_MAIN(TestViewUx)
// ------------------------------------------------------- another workstation

// A view that saved over another workstation's change would lose it without
// a word: the save is refused with the Oui/Non offer; "Non" keeps what the
// user typed on screen (and a second save is refused again), "Oui" shows
// what is stored.
void TestViewUx::anotherWorkstationSavedMeanwhile_data()
{
    QTest::addColumn<QString>("record");
    QTest::newRow("grade list") << "grade";
    QTest::newRow("permanence day") << "day";
}

void TestViewUx::anotherWorkstationSavedMeanwhile()
{
    QFETCH(QString, record);
    Store &store = m_db->store();
    // Each row fills the same set of handles, so the steps below are the same for a grade and for
    // a day.
    QWidget *window = nullptr;
    QLineEdit *edit = nullptr;
    std::function<void()> save;
    std::function<void()> theirs;   // the other workstation's save, without a version
    std::function<QString()> stored;
    std::unique_ptr<admin::ReferenceListView> grades;
    std::unique_ptr<permanence::PermanenceDayDialog> day;
    if (record == QLatin1String("grade")) {
        // Key 0 creates a grade; the key it returns is the one the view selects and edits.
        const qint64 key = admin::saveGrade(store, admin::Grade{0, QStringLiteral("Agent de maîtrise")});
        grades = std::make_unique<admin::ReferenceListView>(store, admin::ReferenceListView::Kind::Grades);
        grades->selectKey(key);
        // Switches the list into editing, so the name field can be typed in and saved.
        grades->Modifier();
        window = grades.get();
        edit = grades->nameEdit();
        save = [&] { grades->Enregistrer(); };
        theirs = [&store, key] { admin::saveGrade(store, admin::Grade{key, QStringLiteral("Agent principal")}); };
        stored = [&store, key] { return admin::loadGrade(store, key)->libelle; };
    } else {
        const QDate date(2025, 10, 27);
        permanence::DayRecord r;
        r.jour = date;
        // Saving a new permanence type returns its key, which the day's record refers to.
        r.type = permanence::savePermanenceType(store, {0, QStringLiteral("Accueil des familles"), QString()});
        permanence::savePersonDay(store, m_person, r);
        day = std::make_unique<permanence::PermanenceDayDialog>(store, permanence::PermanenceDayDialog::Kind::Person, m_person,
                                                                QStringLiteral("Modification"), date);
        window = day.get();
        edit = day->commentEdit();
        save = [&] { day->Enregistrer(); };
        theirs = [&store, this, date] {
            permanence::DayRecord other = *permanence::readPersonDay(store, m_person, date);
            other.commentaire = QStringLiteral("Agent principal");
            permanence::savePersonDay(store, m_person, other);
        };
        // The stored comment is trimmed before comparison.
        stored = [&store, this, date] { return permanence::readPersonDay(store, m_person, date)->commentaire.trimmed(); };
    }
    // The view loads the record before the other save, so its copy is out of date when the user
    // types.
    window->show();
    theirs();
    edit->setText(QStringLiteral("Ma version"));
    {
        Answerer no(QMessageBox::No);
        // Both saves are refused and answered No. The second box shows that the first refusal did
        // not take the stored version.
        save();
        save();
        QCOMPARE(no.boxes.size(), 2);
        QCOMPARE(no.boxes[0].title, QStringLiteral("Modification par un autre poste"));
        QCOMPARE(no.boxes[0].icon, QMessageBox::Warning);
    }
    // Answering No keeps the user's text on screen, and the stored value stays the other
    // workstation's.
    QCOMPARE(edit->text(), QStringLiteral("Ma version"));
    QCOMPARE(stored(), QStringLiteral("Agent principal"));
    {
        Answerer yes(QMessageBox::Yes);
        // Answering Yes shows what is stored, replacing what was typed.
        save();
        QCOMPARE(yes.boxes.size(), 1);
    }
    QCOMPARE(edit->text(), QStringLiteral("Agent principal"));
    // Reloaded, the next save goes through.
    edit->setText(QStringLiteral("Ma version"));
    // After reloading, the view's copy is current, and its save is accepted.
    save();
    QCOMPARE(stored(), QStringLiteral("Ma version"));
    QVERIFY(errorReports().isEmpty());
}

#include "test_view_ux.moc"
