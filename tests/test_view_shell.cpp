// The windows of the application shell: the main window's menus, toolbar and
// context menus, the rights gate, the login dialog, the users view, the
// settings view and the reference lists.
#include "admin/referencelists.h"
#include "admin/views/referencelistview.h"
#include "shell/rights.h"
#include "shell/settings.h"
#include "shell/sharedvalues.h"
#include "shell/users.h"
#include "shell/views/logindialog.h"
#include "app/mainwindow.h"
#include "shell/views/rightsgate.h"
#include "shell/views/settingsview.h"
#include "widgets/settingswidgets.h"
#include "shell/views/usersview.h"
#include "shell/views/yearchoicedialog.h"
#include "store/workstation.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

using namespace calvenor;
using namespace calvenor::test;

namespace {

// Answers every message box that becomes the active modal window with the
// given button, and remembers what it showed; other modal dialogs get
// `dialogAction` (rejected when none).
class BoxAnswerer : public QObject {
public:
    // One record per message box answered, appended in the order the boxes appeared; tests check
    // the count and then the title, text or icon of a given entry.
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    // Polling starts in the constructor, so the answerer must exist before the call that opens a
    // box. That call blocks in the box's own event loop, which still fires this timer. The
    // object's scope limits which boxes are answered and counted: the tests put it in braces so
    // later calls run without it.
    explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok,
                         std::function<void(QDialog *)> dialogAction = {})
        : m_answer(answer), m_dialogAction(std::move(dialogAction))
    {
        // Every 10 ms the timer calls poll, both during a modal dialog's nested event loop and
        // while the test waits.
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::poll);
        m_timer.start(10);
    }

    // Public so the test can read what was shown once the blocking call has returned.
    QList<Seen> seen;

private:
    // Looks at the current modal widget only. A message box is recorded and then closed with the
    // chosen button. Any other dialog goes to the callback, or is rejected when there is none.
    // This is how the first-administrator dialog is filled in during the login test.
    void poll()
    {
        // With no modal window, or one not yet shown, nothing happens; the next tick tries again.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // The box is recorded before the click, so an entry exists even when the click opens a
        // further box, which the next tick records in turn.
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen.append({box->windowTitle(), box->text(), box->icon()});
            QAbstractButton *button = box->button(m_answer);
            // A box without the requested button, for example the default Ok against a Yes/No
            // question, gets its first listed button instead.
            if (!button)
                button = box->buttons().value(0);
            button->click();
            return;
        }
        // The dialog action receives the dialog and must close it itself; otherwise later ticks
        // would keep calling it.
        if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            if (m_dialogAction)
                m_dialogAction(dialog);
            else
                dialog->reject();
        }
    }

    // Button clicked on every message box for this answerer's lifetime.
    QMessageBox::StandardButton m_answer;
    // Empty by default, which means any non-message-box dialog is rejected.
    std::function<void(QDialog *)> m_dialogAction;
    // Owned by value, so destroying the answerer stops its polling.
    QTimer m_timer;
};

// The commands of a menu (separators left out): object name and caption.
QList<QPair<QString, QString>> commandsOf(const QMenu *menu)
{
    // Pairs are kept in menu order, so a comparison also checks the order of the entries.
    QList<QPair<QString, QString>> list;
    for (const QAction *a : menu->actions()) {
        // Separators are left out, so expected lists name commands only. A submenu's own action
        // still counts, as MnuGestDatabase in the file menu shows.
        if (a->isSeparator())
            continue;
        // The name is the action's object name; the caption keeps its '&' mnemonic markers.
        list.append({a->objectName(), a->text()});
    }
    return list;
}

using Items = QList<QPair<QString, QString>>;

// The program-wide values are the process's own: each test leaves them as
// it found them.
struct SharedValuesGuard {
    // The copy is taken at construction, before the test changes anything.
    SharedValues saved = shared();
    // It is restored in the destructor, so the program-wide values come back even when a failed
    // QCOMPARE returns early from the test function.
    ~SharedValuesGuard() { shared() = saved; }
};

} // namespace

// QTest runs each private slot as one test in declaration order. A slot ending in _data supplies
// the rows that its namesake is run once per row with.
class TestViewShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every other slot.
    void initTestCase();
    void menuTree();
    void toolBarAndContextMenus();
    void availableCommands();
    void authorityCommands_data();
    void authorityCommands();
    void standardUser();
    void rightsGate_data();
    void rightsGate();
    void gatedCommandFromToolBar();
    void login_data();
    void login();
    void loginCancelled();
    void usersView();
    void loginNeedsAnAdministrator();
    void settingsViewSaves();
    void settingsViewCloseKeepsStored();
    void hoursBoxTyping();
    void referenceLists();
    void yearChoices();
    void editCommands();
    void tilingSharesTheArea();

private:
    // Temporary folder for the whole run; it is deleted when the test object is destroyed.
    QTemporaryDir m_config;
};

void TestViewShell::initTestCase()
{
    // Every later test relies on this folder, so the run stops here if it could not be created.
    QVERIFY(m_config.isValid());
    // The variable is set before any window or dialog is built, so every test from here on sees
    // the temporary folder.
    qputenv("CALVENOR_CONFIG_DIR", m_config.path().toUtf8());
    // Some tests close views or dialogs; without this, closing the last visible window would quit
    // the application's event loop.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestViewShell::menuTree()
{
    // Built without a store: only the menu layout is checked here.
    MainWindow w;
    // Expected top-level menus in bar order, with object name and caption including mnemonics.
    const QList<QPair<QString, QString>> bar = {
        {QStringLiteral("mnuFile"), QStringLiteral("&Fichier")},   {QStringLiteral("mnuEdit"), QStringLiteral("&Edition")},
        {QStringLiteral("mnuPersonnel"), QStringLiteral("Personnel")}, {QStringLiteral("M_suivi"), QStringLiteral("Suivi")},
        {QStringLiteral("mnuoutils"), QStringLiteral("Outils")},   {QStringLiteral("mnuView"), QStringLiteral("Affic&hage")},
        {QStringLiteral("mnuWindow"), QStringLiteral("Fe&nêtre")}, {QStringLiteral("mnuHelp"), QStringLiteral("&?")},
    };
    // Checking the count first keeps the indexed loop below within range.
    const QList<QAction *> menus = w.menuBar()->actions();
    QCOMPARE(menus.size(), bar.size());
    for (int i = 0; i < bar.size(); ++i) {
        // Each bar action must carry a menu, since its menu's object name is compared.
        QCOMPARE(menus[i]->menu()->objectName(), bar[i].first);
        QCOMPARE(menus[i]->text(), bar[i].second);
    }

    // findChild searches the whole tree under the menu bar, so submenus such as MnuGestDatabase
    // are found by name too.
    auto menu = [&w](const char *name) { return w.menuBar()->findChild<QMenu *>(QString::fromLatin1(name)); };
    QCOMPARE(commandsOf(menu("mnuFile")),
             (Items{{"MnuConfigImprimante", "Configuration de l'imprimante"},
                    {"MnuGestDatabase", "Gestion avancée de la base de données"},
                    {"Mnu_odbc", "Configuration de l'accés aux données"},
                    {"M_Fichier_travail_annee_differente", "Travailler sur une année différente"},
                    {"M_fichier_utilisateurs_connectes", "Utilisateurs connectés"},
                    {"M_fichier_sauvegarde", "Sauvegarde"},
                    {"mnuFileExit", "&Quitter"}}));
    // Entries of the database-management submenu opened from the File menu.
    QCOMPARE(commandsOf(menu("MnuGestDatabase")),
             (Items{{"MnuGestDatabase_maintenance", "Maintenance de la base de données"},
                    {"MnuGestDatabase_recalcul_heure_theorique", "Recalcul des heures théoriques dans la saisie des heures"},
                    {"MnuGestDatabase_suppression_doublon_permanence", "Suppression des doublons dans la table des permanences"},
                    {"MnuGestDatabase_reparation_planning_hebdo", "Réparation de la table planning hebdomadaire"},
                    {"MnuGestDatabase_reparation_horaire_reel", "Maintenance de la table Horaire réel"},
                    {"MnuGestDatabase_suppr_secteur_activite", "Suppression des secteurs d'activités dans les horaires"},
                    {"MnuGestDatabase_importer_personne", "Importer des personnes"}}));
    QCOMPARE(commandsOf(menu("mnuEdit")),
             (Items{{"mnuEditCut", "&Couper"}, {"M_Edition_Copier", "C&opier"}, {"mnuEditPaste", "Co&ller"}}));
    // The standard edit shortcuts are attached to the edit commands themselves.
    QCOMPARE(w.command(QStringLiteral("mnuEditCut"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
    QCOMPARE(w.command(QStringLiteral("M_Edition_Copier"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    QCOMPARE(w.command(QStringLiteral("mnuEditPaste"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
    QCOMPARE(commandsOf(menu("mnuPersonnel")),
             (Items{{"mnuPersonnelGestion_personnel", "Gestion du personnel"},
                    {"M_affichage_permanence", "Gestion des permanences"},
                    {"M_affichage_astreintes", "Gestion des astreintes"},
                    {"mnuPersonnel_rotation_semaine", "Gestion des rotations de semaine"}}));
    QCOMPARE(commandsOf(menu("M_suivi")),
             (Items{{"mnuPersonnelPlanningJournalier", "Planning journalier"},
                    {"Saisie_heure", "Saisie des heures"},
                    {"releve_heure", "Relevé des heures détaillées"},
                    {"releve_heures_global", "Relevé des heures par semaine ou par mois"},
                    {"M_suivi_heures_supp", "Suivi des heures supplémentaires"},
                    {"M_suivi_registre_absence", "Registre des absences"},
                    {"M_suivi_suivi_absence", "Suivi des absences"},
                    {"M_suivi_registre_autorisation", "Registre des autorisations d'absences"},
                    {"M_suivi_registre_formation", "Registre des formations"},
                    {"M_suivi_decompte_heure_sa", "Décompte des heures par secteur d'activité"},
                    {"M_suivi_decompte_heure_sg", "Décompte des heures par secteurs géographiques"},
                    {"M_visite_medicale", "Prochaines visites médicales"},
                    {"M_suivi_extraction_edt_theorique", "Extraction des emplois du temps théoriques"},
                    {"M_suivi_extraction_edt_realise", "Extraction des emplois du temps réalisés"}}));
    QCOMPARE(commandsOf(menu("mnuoutils")),
             (Items{{"Mnu_modele_semaine", "Modèles de semaine"},
                    {"Mnu_modele_fiche_poste", "Modèles de fiche de poste"},
                    {"mnuoutilsGestion_grade", "Gestion des grades"},
                    {"mnuoutilsGestion_categoriepersonnel", "Gestion des catégories de personnel"},
                    {"M_Gestion_secteur_activite", "Gestion des secteurs d'activités"},
                    {"M_Gestion_secteur_geographique", "Gestion des secteur géographique"},
                    {"M_gestion_type_permanence", "Gestion des types de permanence"},
                    {"M_Options", "Paramètres du logiciel"},
                    {"M_gestion_utilisateurs", "Gestion des utilisateurs"},
                    {"M_bascule", "Bascule annuelle"}}));
    QCOMPARE(commandsOf(menu("mnuView")), (Items{{"mnuViewToolbar", "&Barre d'outils"}, {"mnuViewStatusBar", "B&arre d'état"}}));
    QCOMPARE(commandsOf(menu("mnuWindow")),
             (Items{{"mnuWindowCascade", "&En cascade"},
                    {"mnuWindowTileHorizontal", "Mosaïque &horizontale"},
                    {"mnuWindowTileVertical", "Mosaïque &verticale"},
                    {"mnuWindowArrangeIcons", "&Réorganiser les icônes"}}));
    // Help menu entries, checked in order.
    QCOMPARE(commandsOf(menu("mnuHelp")),
             (Items{{"mnuHelpContents", "&Sommaire"},
                    // The first-steps checklist, which the program adds.
                    {"M_premiers_pas", "Premiers pas"},
                    {"m_assistance_en_ligne", "Assistance en ligne"},
                    {"VerifWeb", "Vérifier si une nouvelle version est disponible"},
                    {"Majweb", "Mise à jour par internet"},
                    {"Majupload", "Envoyer la base de données"},
                    {"mnuHelpAbout", "À &propos de "}}));

    // Hiding the toolbar and the status bar by their menu, and back.
    w.show();
    // Visibility of bars is only meaningful once the window is shown, hence the show just above.
    QAction *toolbar = w.command(QStringLiteral("mnuViewToolbar"));
    QAction *status = w.command(QStringLiteral("mnuViewStatusBar"));
    // Both view commands start checked, matching bars that are visible.
    QVERIFY(toolbar->isChecked() && status->isChecked());
    // Triggering a checkable action toggles it, so one trigger hides and a second trigger shows
    // again.
    toolbar->trigger();
    status->trigger();
    QVERIFY(!w.toolBar()->isVisible());
    QVERIFY(!w.statusBar()->isVisible());
    toolbar->trigger();
    status->trigger();
    // After the second toggle both the check mark and the bar's visibility must agree again.
    QVERIFY(toolbar->isChecked() && w.toolBar()->isVisible());
    QVERIFY(status->isChecked() && w.statusBar()->isVisible());
}

void TestViewShell::toolBarAndContextMenus()
{
    // No store is given; only the toolbar's layout and the context menus are checked.
    MainWindow w;
    QStringList names;
    QStringList tips;
    // Separators are listed too: they have object names, and their tip is written as '|' so gaps
    // show in the expected list.
    for (QAction *a : w.toolBar()->actions()) {
        names << a->objectName();
        tips << (a->isSeparator() ? QStringLiteral("|") : a->toolTip());
    }
    QCOMPARE(names, (QStringList{"tbQuitter", "tbSauvegarde", "tbSeparatorSauvegarde", "tbPersonnel", "tbSuivie_heures",
                                 "tbPlanning_journalier", "tbSeparatorPlanning", "tbOptions", "tbGestion_utilisateur",
                                 "tbSeparatorUtilisateurs", "tbCalculatrice", "tbMaj_web"}));
    QCOMPARE(tips, (QStringList{"Quitte le logiciel", "Sauvegarde les données", "|", "Gestion du personnel", "Suivi des heures",
                                "Planning journalier", "|", "Options du logiciel", "Gestion des utilisateurs du logiciel", "|",
                                "Calculatrice", "Mise à jour par internet"}));

    // Context menus with their object name and title; they exist on the window but are not on the
    // menu bar.
    const QList<QPair<QString, QString>> contextMenus = {
        {"M_Planning", "Planning"},
        {"M_planning_hebdo", "Plannig_Hebdo"},
        {"M_planning_hebdo_modele", "Planning_hebdo_modele"},
        {"M_Planning_hebdo_modifie", "Planning hebdo modifie"},
        {"M_Planning_hebdo_reel", "Planning_hebdo_reel"},
        {"M_permanence", "Permanence"},
        {"M_saisie_modele_semaine", "Menu saisie modele de semaine"},
        {"M_astreinte", "Astreinte"},
    };
    for (const auto &[name, caption] : contextMenus) {
        // contextMenu returns null for an unknown name, which QVERIFY2 reports with that name.
        QMenu *m = w.contextMenu(name);
        QVERIFY2(m, qPrintable(name));
        QCOMPARE(m->title(), caption);
        // None of them may appear as a top-level menu.
        QVERIFY(!w.menuBar()->actions().contains(m->menuAction()));
    }
    // actions() counts separators as well, unlike commandsOf used two lines below, so the two
    // counts are not comparable.
    QCOMPARE(w.contextMenu(QStringLiteral("M_Planning"))->actions().size(), 27);
    // The past-weeks option is a toggle that starts unchecked.
    QAction *past = w.findChild<QAction *>(QStringLiteral("M_Planning_Semaines_ecoulees"));
    QVERIFY(past->isCheckable() && !past->isChecked());
    QCOMPARE(commandsOf(w.contextMenu(QStringLiteral("M_planning_hebdo_modele"))).size(), 9);
    QCOMPARE(w.contextMenu(QStringLiteral("M_saisie_modele_semaine"))->actions().at(0)->text(),
             QStringLiteral("Créer un rotation de semaine"));
    // This refresh action exists but is hidden.
    QVERIFY(!w.findChild<QAction *>(QStringLiteral("M_permanence_Rafraichir"))->isVisible());
}

void TestViewShell::availableCommands()
{
    // A real database is needed here, because command availability is checked with a store
    // attached.
    TestDatabase db(Engine::SQLite);
    // With a store, each command is enabled only where this version has something behind it.
    MainWindow w(db.store());
    // Commands of this version are available; those whose views come later stay
    // in place, disabled; the toolbar follows its menu commands.
    for (const char *name : {"MnuConfigImprimante", "Mnu_odbc", "M_Fichier_travail_annee_differente",
                             "M_fichier_utilisateurs_connectes", "mnuFileExit", "mnuPersonnelGestion_personnel", "MnuGestDatabase_suppr_secteur_activite", "Mnu_modele_semaine",
                             "mnuoutilsGestion_grade", "M_Gestion_secteur_activite", "M_Gestion_secteur_geographique",
                             "M_Options", "M_gestion_utilisateurs", "mnuHelpContents", "mnuHelpAbout", "mnuEditCut"})
        QVERIFY2(w.command(QString::fromLatin1(name))->isEnabled(), name);
    // These two stay in the menus but disabled.
    for (const char *name : {"MnuGestDatabase_importer_personne", "releve_heures_global"})
        QVERIFY2(!w.command(QString::fromLatin1(name))->isEnabled(), name);
    // This one is also hidden, not only disabled.
    QVERIFY(!w.command(QStringLiteral("releve_heures_global"))->isVisible());
    // Toolbar buttons follow the enabled state of the menu command they stand for.
    QVERIFY(w.findChild<QAction *>(QStringLiteral("tbOptions"))->isEnabled());
    QCOMPARE(w.findChild<QAction *>(QStringLiteral("tbPersonnel"))->isEnabled(),
             w.command(QStringLiteral("mnuPersonnelGestion_personnel"))->isEnabled());

    // A command given later becomes available, and so does its toolbar button.
    int opened = 0;
    // A handler supplied after construction enables the command, and its toolbar button with it.
    w.setCommand(QStringLiteral("M_fichier_sauvegarde"), [&opened] { ++opened; });
    // The button becomes enabled at once, without rebuilding the window.
    QVERIFY(w.findChild<QAction *>(QStringLiteral("tbSauvegarde"))->isEnabled());
    // Triggering the button runs the handler once, so opened goes from 0 to 1.
    w.findChild<QAction *>(QStringLiteral("tbSauvegarde"))->trigger();
    QCOMPARE(opened, 1);

    // One window per view: opening it again brings the same one forward.
    w.command(QStringLiteral("M_Options"))->trigger();
    // A second view is opened between the two Options triggers, so the third trigger must reuse
    // the first window rather than add one.
    w.command(QStringLiteral("M_gestion_utilisateurs"))->trigger();
    w.command(QStringLiteral("M_Options"))->trigger();
    // Three triggers for two views give two subwindows.
    QCOMPARE(w.mdiArea()->subWindowList().size(), 2);
    // The reused Options window is brought to the front as the active subwindow.
    QCOMPARE(w.mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("frmOptions"));
}

void TestViewShell::authorityCommands_data()
{
    // Columns: authority name, then the expected visibility of the separator and of the two
    // extraction commands.
    QTest::addColumn<QString>("authority");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<bool>("theoretical");
    QTest::addColumn<bool>("actual");
    // authorityOthers stands for any authority without its own options; all three items stay
    // hidden.
    QTest::newRow("others") << authorityOthers << false << false << false;
    // Ambrevale shows the separator and the theoretical extraction, but not the actual one.
    QTest::newRow("Ambrevale") << "Conseil général de l'Ambrevale" << true << true << false;
    QTest::newRow("Orvanne") << "Conseil général de l'Orvanne" << true << true << true;
}

void TestViewShell::authorityCommands()
{
    QFETCH(QString, authority);
    QFETCH(bool, separator);
    QFETCH(bool, theoretical);
    QFETCH(bool, actual);
    // No store: only how applySharedValues sets visibility is checked.
    MainWindow w;
    SharedValues v;
    // A school year is set along with the authority, so the values passed are otherwise plausible.
    v.Annee_scolaire = 2025;
    v.Collectivite_locale = authority;
    w.applySharedValues(v);
    // The separator is found by object name, since it is not a command.
    QCOMPARE(w.findChild<QAction *>(QStringLiteral("M_suivi_sep1"))->isVisible(), separator);
    QCOMPARE(w.command(QStringLiteral("M_suivi_extraction_edt_theorique"))->isVisible(), theoretical);
    QCOMPARE(w.command(QStringLiteral("M_suivi_extraction_edt_realise"))->isVisible(), actual);
}

void TestViewShell::standardUser()
{
    // Two windows share one store; only one gets the restrictions, so the other works as the
    // comparison.
    TestDatabase db(Engine::SQLite);
    MainWindow admin(db.store());
    MainWindow standard(db.store());
    // Restrictions are applied after construction, then checked against the lists published by
    // MainWindow.
    standard.applyStandardUserRestrictions();
    for (const QString &name : MainWindow::restrictedCommandNames())
        QVERIFY2(!standard.command(name)->isEnabled(), qPrintable(name));
    // Tools hidden for the standard user stay visible in the unrestricted window.
    for (const QString &name : MainWindow::standardUserHiddenToolNames()) {
        QVERIFY2(!standard.findChild<QAction *>(name)->isVisible(), qPrintable(name));
        QVERIFY2(admin.findChild<QAction *>(name)->isVisible(), qPrintable(name));
    }
    // An administrator keeps every command this version offers.
    for (const char *name : {"MnuGestDatabase", "mnuoutilsGestion_grade", "M_Gestion_secteur_activite",
                             "M_Gestion_secteur_geographique", "M_Options", "M_gestion_utilisateurs"})
        QVERIFY2(admin.command(QString::fromLatin1(name))->isEnabled(), name);
    // The standard user keeps the others, and a command given later stays restricted.
    QVERIFY(standard.command(QStringLiteral("M_Fichier_travail_annee_differente"))->isEnabled());
    QVERIFY(standard.command(QStringLiteral("mnuHelpContents"))->isEnabled());
    // Supplying a handler later does not re-enable a restricted command.
    standard.setCommand(QStringLiteral("M_bascule"), [] {});
    QVERIFY(!standard.command(QStringLiteral("M_bascule"))->isEnabled());
}

void TestViewShell::rightsGate_data()
{
    // Columns: whether a user is logged in, the user's kind, the level set on one category, and
    // whether the gate lets through.
    QTest::addColumn<bool>("login");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("passes");
    // Without a login no user code is set and the right is administrator, so the level stored in
    // the database is never consulted.
    QTest::newRow("no login") << false << rightStandardUser << "Aucun" << true;
    // Even an administrator is refused when the checked category's level is Aucun.
    QTest::newRow("administrator without rights") << true << rightAdministrator << "Aucun" << false;
    QTest::newRow("standard user without rights") << true << rightStandardUser << "Aucun" << false;
    // A Lecture level on that category is enough to pass.
    QTest::newRow("standard user reading") << true << rightStandardUser << "Lecture" << true;
    QTest::newRow("administrator writing") << true << rightAdministrator << "Ecriture" << true;
}

void TestViewShell::rightsGate()
{
    QFETCH(bool, login);
    QFETCH(QString, kind);
    QFETCH(QString, level);
    QFETCH(bool, passes);
    // The shared values are changed below; the guard restores them when the test ends.
    SharedValuesGuard guard;
    TestDatabase db(Engine::SQLite);
    // A fresh user is created with the row's kind and gets a list of category rights.
    const qint64 user = users::createUser(db.store(), QStringLiteral("Agent"), QStringLiteral("pw"), kind);
    const QList<users::CategoryRight> rights = users::userRights(db.store(), user);
    // Only the last category's level is set. These rows show that Lecture or Ecriture there passes
    // and Aucun there refuses.
    users::setUserRight(db.store(), user, rights.last().categoryId, level);
    // Reset to defaults so values left by earlier steps cannot decide the outcome.
    shared() = SharedValues();
    // The logged-out case is modelled as an administrator with no user code.
    shared().Droit_utilisateur = login ? kind : rightAdministrator;
    if (login)
        shared().Code_utilisateur = user;

    // Created before the call, since a refusal shows a modal warning that would otherwise block.
    BoxAnswerer answerer;
    // A null parent is accepted for the gate's message box.
    QCOMPARE(passRightsGate(db.store(), nullptr), passes);
    if (passes) {
        QVERIFY(answerer.seen.isEmpty());
    } else {
        // A refusal shows exactly one warning, with the fixed title, text and icon checked below.
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].title, QStringLiteral("Pas d'autorisation"));
        QCOMPARE(answerer.seen[0].text, QStringLiteral("Vous n'avez aucun droit pour les catégories de personnel."));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::Warning);
    }
}

void TestViewShell::gatedCommandFromToolBar()
{
    // The toolbar's "Suivi des heures" passes the same gate as the menu command.
    SharedValuesGuard guard;
    // The standard user created here has had no level set, and the two triggers below are both
    // refused.
    TestDatabase db(Engine::SQLite);
    const qint64 user = users::createUser(db.store(), QStringLiteral("Agent"), QStringLiteral("pw"), rightStandardUser);
    // The shared values point at that user before the window is built.
    shared().Code_utilisateur = user;
    shared().Droit_utilisateur = rightStandardUser;
    MainWindow w(db.store());
    int opened = 0;
    // The handler counts openings, so a refused trigger leaves the count at 0.
    w.setCommand(QStringLiteral("Saisie_heure"), [&opened] { ++opened; });
    QAction *button = w.findChild<QAction *>(QStringLiteral("tbSuivie_heures"));
    QVERIFY(button->isEnabled());
    {
        // One warning per trigger: the toolbar button and the menu command each pass the gate,
        // giving two boxes.
        BoxAnswerer answerer;
        button->trigger();
        w.command(QStringLiteral("Saisie_heure"))->trigger();
        QCOMPARE(answerer.seen.size(), 2);
    }
    // Neither refused trigger reached the handler.
    QCOMPARE(opened, 0);
    // Setting Lecture on the first category is enough for the gate to pass.
    users::setUserRight(db.store(), user, users::userRights(db.store(), user).first().categoryId, QStringLiteral("Lecture"));
    // The answerer is gone, so a refusal here would block; the count rising to 1 shows it passed
    // silently.
    button->trigger();
    QCOMPARE(opened, 1);
}

void TestViewShell::login_data()
{
    // An empty message means the login must succeed; otherwise it is the expected text of the one
    // box shown.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("accepted") << "D'Artagnan" << "Un pour tous" << QString();
    QTest::newRow("unknown user") << "Athos" << "Un pour tous" << "L'utilisateur n'existe pas !";
    // The password differs from the stored one only in the case of its first letter, so the check
    // is case-sensitive.
    QTest::newRow("wrong password") << "D'Artagnan" << "un pour tous" << "Mot de passe incorrect, essayez encore !";
}

void TestViewShell::login()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, message);
    TestDatabase db(Engine::SQLite);
    // The one existing user; code is kept to check the session fields after success.
    const qint64 code = users::createUser(db.store(), QStringLiteral("D'Artagnan"), QStringLiteral("Un pour tous"), rightStandardUser);
    // A previous user name is stored so the prefilled field and the kept-or-replaced value can
    // both be checked.
    EcrireINI(QStringLiteral("User"), QStringLiteral("Last_user"), QStringLiteral("Dernier"));
    SharedValues values;
    // Preset to administrator so a failed login can be shown to leave it unchanged.
    values.Droit_utilisateur = rightAdministrator;

    LoginDialog dialog(db.store(), values);
    // The user-name field starts with the last stored user, and the password field masks its
    // input.
    QCOMPARE(dialog.userNameEdit()->text(), QStringLiteral("Dernier"));
    QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    dialog.show();
    dialog.userNameEdit()->setText(name);
    dialog.passwordEdit()->setText(password);
    BoxAnswerer answerer;
    // Clicking OK either closes the dialog or shows one message box; the answerer closes that box.
    dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();

    if (message.isEmpty()) {
        QVERIFY(answerer.seen.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        // The dialog writes the session into the SharedValues passed to it: user code, right and
        // name.
        QCOMPARE(values.Code_utilisateur, std::optional<qint64>(code));
        QCOMPARE(values.Droit_utilisateur, rightStandardUser);
        QCOMPARE(values.Nom_utilisateur, name);
        // The new name replaces the stored last user only on success.
        QCOMPARE(LireINI(QStringLiteral("User"), QStringLiteral("Last_user")), name);
    } else {
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].title, QStringLiteral("Login"));
        QCOMPARE(answerer.seen[0].text, message);
        // The dialog stays, the session is not opened, nothing is remembered.
        QVERIFY(dialog.isVisible());
        QVERIFY(!values.Code_utilisateur.has_value());
        // The preset right is left untouched by a failed attempt.
        QCOMPARE(values.Droit_utilisateur, rightAdministrator);
        QCOMPARE(LireINI(QStringLiteral("User"), QStringLiteral("Last_user")), QStringLiteral("Dernier"));
    }
}

void TestViewShell::loginCancelled()
{
    // One administrator exists, so the dialog has a real user to log in as.
    TestDatabase db(Engine::SQLite);
    users::createUser(db.store(), QStringLiteral("Chef"), QStringLiteral("pw"), rightAdministrator);
    SharedValues values;
    LoginDialog dialog(db.store(), values);
    // A zero-delay timer fires once exec has started its loop, so Cancel is clicked on the running
    // dialog.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click(); });
    // Cancel ends exec with Rejected.
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    // No session is set on cancel.
    QVERIFY(!values.Code_utilisateur.has_value());
}

void TestViewShell::usersView()
{
    // An empty database shows an empty list with the detail page closed.
    TestDatabase db(Engine::SQLite);
    Store &store = db.store();
    // The view works directly on the store; each check below reads back through the users
    // functions.
    UsersView view(store);
    view.show();
    QVERIFY(!view.detailShown());
    QCOMPARE(view.usersTable()->rowCount(), 0);

    // A new user: saved once, then its levels can be set at once.
    view.Ajouter();
    QVERIFY(view.detailShown());
    QVERIFY(view.rightsTable()->isHidden());
    // A new user's kind defaults to administrator.
    QCOMPARE(view.kindList()->currentText(), rightAdministrator);
    view.nameEdit()->setText(QStringLiteral("Mme Lefèvre"));
    view.kindList()->setCurrentText(rightStandardUser);
    view.passwordEdit()->setText(QStringLiteral("pw1"));
    view.confirmationEdit()->setText(QStringLiteral("pw2"));
    {
        BoxAnswerer answerer;
        view.Enregistrer();
        // Mismatched password and confirmation give one message box.
        QCOMPARE(answerer.seen.size(), 1); // the confirmation differs
    }
    // After the refused save nothing is written.
    QCOMPARE(users::listUsers(store).size(), 0);
    view.confirmationEdit()->setText(QStringLiteral("pw1"));
    view.Enregistrer();
    // After a successful save the view holds the new user's code, greater than 0.
    const qint64 code = view.currentCode();
    QVERIFY(code > 0);
    // The rights table appears, with one row per category returned by userRights.
    QVERIFY(!view.rightsTable()->isHidden());
    QCOMPARE(view.rightsTable()->rowCount(), int(users::userRights(store, code).size()));
    // The password field is cleared after saving.
    QVERIFY(view.passwordEdit()->text().isEmpty());
    // Column 1 of each rights row holds a level combo box. Changing it writes the level at once,
    // with no further save.
    auto *level = qobject_cast<QComboBox *>(view.rightsTable()->cellWidget(0, 1));
    level->setCurrentText(QStringLiteral("Lecture"));
    QCOMPARE(users::userRights(store, code).first().level, QStringLiteral("Lecture"));

    // A second save updates the same user; an empty password keeps the old one.
    view.nameEdit()->setText(QStringLiteral("Mme Lefèvre-Martin"));
    // Saving again with an empty password updates the same user and keeps the old password.
    view.Enregistrer();
    QCOMPARE(users::listUsers(store).size(), 1);
    // Login with the new name and the old password is accepted.
    QCOMPARE(users::Login(store, QStringLiteral("Mme Lefèvre-Martin"), QStringLiteral("pw1")).outcome, users::LoginOutcome::Accepted);

    view.RevenirListe();
    QVERIFY(!view.detailShown());
    QCOMPARE(view.usersTable()->rowCount(), 1);
    // Column 1 of the list holds the user name.
    QCOMPARE(view.usersTable()->item(0, 1)->text(), QStringLiteral("Mme Lefèvre-Martin"));
    // The list never shows a password.
    for (int c = 0; c < view.usersTable()->columnCount(); ++c)
        QVERIFY(!view.usersTable()->horizontalHeaderItem(c)->text().contains(QStringLiteral("passe")));

    {
        // Yes answers the deletion question; one box is expected.
        BoxAnswerer answerer(QMessageBox::Yes);
        view.Supprimer();
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].title, QStringLiteral("Suppression d'un utilisateur"));
    }
    // Deletion removes the row from the list and the user from the store.
    QCOMPARE(view.usersTable()->rowCount(), 0);
    QCOMPARE(users::listUsers(store).size(), 0);
}

void TestViewShell::loginNeedsAnAdministrator()
{
    TestDatabase db(Engine::SQLite);
    Store &store = db.store();
    // A fresh store with no administrator.
    UsersView view(store);
    view.show();

    // No administrator yet: the first one is asked; cancelling leaves the login off.
    {
        // With no dialog action the first-administrator dialog is rejected, so the login stays
        // off.
        BoxAnswerer answerer;
        // Clicking the login check box asks for a first administrator when there is none.
        view.loginBox()->click();
    }
    QVERIFY(!view.loginBox()->isChecked());
    QVERIFY(!users::loginRequired(store));

    // Given, the login is on and the administrator listed.
    {
        // Fills the first-administrator dialog with matching passwords and accepts it; any other
        // dialog is rejected.
        BoxAnswerer answerer(QMessageBox::Ok, [](QDialog *dialog) {
            auto *first = qobject_cast<FirstAdministratorDialog *>(dialog);
            if (!first)
                return dialog->reject();
            first->nameEdit()->setText(QStringLiteral("Chef"));
            first->passwordEdit()->setText(QStringLiteral("secret"));
            first->confirmationEdit()->setText(QStringLiteral("secret"));
            first->accept();
        });
        view.loginBox()->click();
    }
    // The accepted dialog turns the login on and adds that administrator to the list.
    QVERIFY(view.loginBox()->isChecked());
    QVERIFY(users::loginRequired(store));
    QCOMPARE(view.usersTable()->rowCount(), 1);

    // The last administrator cannot go while the login is on.
    {
        // Two boxes follow: the deletion question, then the refusal mentioning the last
        // administrator.
        BoxAnswerer answerer(QMessageBox::Yes);
        view.Supprimer();
        QCOMPARE(answerer.seen.size(), 2);
        QVERIFY(answerer.seen[1].text.contains(QStringLiteral("dernier administrateur")));
    }
    // The administrator is still stored.
    QCOMPARE(users::administratorCount(store), 1);

    // Turning the login off needs no dialog, so no answerer is used.
    view.loginBox()->click();
    QVERIFY(!users::loginRequired(store));
}

void TestViewShell::settingsViewSaves()
{
    // The settings save writes into the shared values; the guard restores them afterwards.
    SharedValuesGuard guard;
    TestDatabase db(Engine::SQLite);
    MainWindow w(db.store());
    // The shared values are loaded from the store and applied to the window before the view opens.
    Init_logiciel(db.store(), shared());
    w.applySharedValues(shared());
    // The settings view opens on its first tab, out of 4.
    SettingsView view(db.store());
    view.show();
    QCOMPARE(view.tabs()->currentIndex(), 0);
    QCOMPARE(view.tabs()->count(), 4);

    // Controls are reached by field name and cast to the widget type each field uses.
    static_cast<QLineEdit *>(view.control(QStringLiteral("Libelle")))->setText(QStringLiteral("Lycée Jean d'Arc"));
    auto *authority = static_cast<QComboBox *>(view.control(QStringLiteral("Collectivite_locale")));
    // The default-leave-day field is hidden for the starting authority and shown for Essaulme.
    QVERIFY(view.control(QStringLiteral("jour_conge_defaut"))->isHidden());
    authority->setCurrentText(QStringLiteral("Conseil général de l'Essaulme"));
    QVERIFY(!view.control(QStringLiteral("jour_conge_defaut"))->isHidden());
    auto *mode = static_cast<QComboBox *>(view.control(QStringLiteral("Duree_temps_travail_jour_ferie")));
    auto *fixed = view.control(QStringLiteral("Duree jour ferie"));
    QVERIFY(fixed->isEnabled());
    // Holiday mode 1 disables the fixed-duration picker.
    mode->setCurrentIndex(1);
    QVERIFY(!fixed->isEnabled());
    // 6 h 30 is set on the disabled picker; it is stored as 6.5 hours.
    static_cast<QTimeEdit *>(fixed)->setTime(QTime(6, 30));
    // The colour swatch takes a 0xRRGGBB value.
    view.swatch(QStringLiteral("Couleur_vacance"))->setValue(0x0000FF);

    {
        BoxAnswerer answerer;
        // A successful save returns true and shows one confirmation box.
        QVERIFY(view.Enregistrer());
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].title, QStringLiteral("Gestion des paramètres"));
        QCOMPARE(answerer.seen[0].text, QStringLiteral("Les paramètres ont bien été enregistrés"));
    }
    const SoftwareSettings stored = loadSettings(db.store());
    QCOMPARE(stored.libelle, QStringLiteral("Lycée Jean d'Arc"));
    QCOMPARE(stored.modeJourFerie, 1);
    QCOMPARE(stored.dureeJourFerie, 6.5f); // the picker is stored even when disabled
    QCOMPARE(stored.couleurVacance, ColourValue(0x0000FF));
    // The whole program now uses the new values.
    QCOMPARE(shared().Collectivite_locale, QStringLiteral("Conseil général de l'Essaulme"));
    QCOMPARE(shared().Couleur_vacance, ColourValue(0x0000FF));
    // The window title now ends with the new authority, so applying the saved values reached the
    // open window.
    QVERIFY(w.windowTitle().endsWith(QStringLiteral(" - Conseil général de l'Essaulme")));

    // Delete empties a date cell of the calendar.
    view.calendarGrid()->setCurrentCell(0, 4);
    // Delete on the selected cell (row 0, column 4) clears its date, leaving an invalid QDate.
    QTest::keyClick(view.calendarGrid(), Qt::Key_Delete);
    QVERIFY(!view.calendarGrid()->item(0, 4)->data(Qt::EditRole).toDate().isValid());

    // A refused value writes nothing.
    view.holidayGrid()->setRowCount(0);
    view.calendarGrid()->item(0, 0)->setText(QStringLiteral("Non"));
    static_cast<QLineEdit *>(view.control(QStringLiteral("Libelle")))->setText(QStringLiteral("Autre nom"));
    {
        BoxAnswerer answerer;
        // The refused save returns false and shows one box.
        QVERIFY(!view.Enregistrer());
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QStringLiteral("Une et une seule année du calendrier scolaire doit être l'année en cours."));
    }
    // The name changed before the refused save was not written.
    QCOMPARE(loadSettings(db.store()).libelle, QStringLiteral("Lycée Jean d'Arc"));
}

void TestViewShell::settingsViewCloseKeepsStored()
{
    TestDatabase db(Engine::SQLite);
    // Settings read before any change, for comparison after closing.
    const SoftwareSettings before = loadSettings(db.store());
    MainWindow w(db.store());
    w.show();
    w.command(QStringLiteral("M_Options"))->trigger();
    // Opening Options through the window creates the view named frmOptions.
    auto *view = qobject_cast<SettingsView *>(w.findView(QStringLiteral("frmOptions")));
    QVERIFY(view);
    view->swatch(QStringLiteral("couleur ferie"))->setValue(0x123456);
    static_cast<QLineEdit *>(view->control(QStringLiteral("Ville")))->setText(QStringLiteral("Lille"));
    // Closing without saving discards the colour and city edits.
    view->findChild<QPushButton *>(QStringLiteral("Bt_fermer"))->click();
    // The view goes away only after the event loop runs, hence the polling QTRY_VERIFY.
    QTRY_VERIFY(!w.findView(QStringLiteral("frmOptions")));
    const SoftwareSettings after = loadSettings(db.store());
    QCOMPARE(after.couleurFerie, before.couleurFerie);
    QCOMPARE(after.ville, before.ville);
}

void TestViewShell::hoursBoxTyping()
{
    // A holder with a second field, so focus can move away and trigger the box's formatting.
    QWidget holder;
    auto *box = new HoursLineEdit(false, &holder);
    auto *other = new QLineEdit(&holder);
    holder.show();
    // Keyboard and focus events need an active window.
    QVERIFY(QTest::qWaitForWindowActive(&holder));
    box->setFocus();
    // Typing 7a:5:- keeps 7:5: the letter, the second colon and the minus are refused.
    QTest::keyClicks(box, QStringLiteral("7a:5:-"));
    QCOMPARE(box->text(), QStringLiteral("7:5")); // letters, a second colon, a minus refused
    // Backspace does not erase the colon before the caret.
    box->setCursorPosition(2);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QStringLiteral("7:5"));
    // On focus loss the text becomes 07:05, two digits for each part.
    other->setFocus();
    QTRY_COMPARE(box->text(), QStringLiteral("07:05"));
    // hours() converts minutes to a fraction: 7 + 5/60, about 7.083.
    QCOMPARE(box->hours(), 7.0f + 5.0f / 60.0f);
}

void TestViewShell::referenceLists()
{
    TestDatabase db(Engine::SQLite);
    Store &store = db.store();
    // Activity sectors start with one built-in row, the no-sector entry.
    admin::SectorListView view(store, admin::SectorKind::Activity);
    view.show();
    QCOMPARE(view.grid()->rowCount(), 1);
    QCOMPARE(view.grid()->item(0, 1)->text(), admin::noSectorName);

    // " Aucun" can be neither opened nor deleted.
    for (auto action : {&admin::ReferenceListView::Modifier, &admin::ReferenceListView::Supprimer}) {
        // Each forbidden action shows one critical box and leaves the detail page closed.
        BoxAnswerer answerer(QMessageBox::Yes);
        (view.*action)();
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].title, QStringLiteral("Opération non autorisée"));
        QCOMPARE(answerer.seen[0].text, QStringLiteral("Vous ne pouvez pas modifier ou supprimer ce secteur !"));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::Critical);
        QVERIFY(!view.detailShown());
    }

    // A new sector, saved without a colour: white.
    view.Ajouter();
    QVERIFY(view.detailShown());
    view.nameEdit()->setText(QStringLiteral("Cuisine"));
    view.setDescriptionText(QStringLiteral("Préparation des repas"));
    view.Enregistrer();
    QVERIFY(!view.detailShown());
    QCOMPARE(view.grid()->rowCount(), 2);
    const qint64 key = view.selectedKey();
    // Saved without a colour choice, the sector stores 16777215, which is 0xFFFFFF, white.
    QCOMPARE(admin::loadSector(store, admin::SectorKind::Activity, key)->couleur, 16777215.0);

    // Used by a fixed weekly planning: the deletion is refused after the question.
    const qint64 person = store.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom")}, {QStringLiteral("Dupont")},
                                       QStringLiteral("Code personnel"));
    // A weekly-planning row points at the new sector, so the sector counts as used.
    store.insertRow(QStringLiteral("Planning_hebdo"),
                    {QStringLiteral("Code personnel"), QStringLiteral("Jour semaine"), QStringLiteral("Numero secteur activite")},
                    {person, 1, double(key)});
    {
        // Yes answers the question; then comes the refusal, two boxes in all.
        BoxAnswerer answerer(QMessageBox::Yes);
        view.Supprimer();
        QCOMPARE(answerer.seen.size(), 2);
        QCOMPARE(answerer.seen[0].text, QStringLiteral("Etes vous certain de vouloir supprimer ce secteur ?"));
        QCOMPARE(answerer.seen[1].title, QStringLiteral("Impossible de supprimer"));
        QCOMPARE(answerer.seen[1].text, QStringLiteral("Vous ne pouvez pas supprimer ce secteur d'activité, car il a déjà été affecté."));
    }
    // The sector is still listed after the refused deletion.
    QCOMPARE(view.grid()->rowCount(), 2);

    // Grades: a double-click opens the detail.
    admin::GradeListView grades(store);
    grades.show();
    grades.Ajouter();
    grades.nameEdit()->setText(QStringLiteral("Adjoint technique"));
    grades.Enregistrer();
    QCOMPARE(grades.grid()->rowCount(), 1);
    QCOMPARE(grades.grid()->columnCount(), 1);
    QVERIFY(!grades.findChild<QPushButton *>(QStringLiteral("Dupliquer")));
    // Emitting the table's double-click signal directly stands in for a real double-click on row
    // 0.
    emit grades.grid()->cellDoubleClicked(0, 0);
    QVERIFY(grades.detailShown());
    // The detail opens on the clicked grade.
    QCOMPARE(grades.nameEdit()->text(), QStringLiteral("Adjoint technique"));
}

void TestViewShell::yearChoices()
{
    QTemporaryDir dir;
    // Empty files: only their names matter. autre.2022 has another base name and calvenor.20x1 has
    // no numeric year, so neither is offered.
    for (const char *name : {"calvenor.db", "calvenor.2024", "calvenor.2023", "autre.2022", "calvenor.20x1"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString working = dir.filePath(QStringLiteral("calvenor.db"));
    // Expected order: archives by year ascending, then the working .db file last.
    const QStringList expected = {dir.filePath(QStringLiteral("calvenor.2023")), dir.filePath(QStringLiteral("calvenor.2024")), working};
    QCOMPARE(YearChoiceDialog::choices(working), expected);
    // From an archive, the working file of the folder is still offered last.
    QCOMPARE(YearChoiceDialog::choices(dir.filePath(QStringLiteral("calvenor.2023"))), expected);
    // The dialog starts with the file it was given as its choice.
    YearChoiceDialog dialog(dir.filePath(QStringLiteral("calvenor.2024")));
    QCOMPARE(dialog.chosenFile(), dir.filePath(QStringLiteral("calvenor.2024")));
}

void TestViewShell::editCommands()
{
    MainWindow w;
    // A plain view with one line edit, shown in the window through showView's factory.
    auto *view = new QWidget;
    auto *edit = new QLineEdit(QStringLiteral("Couper ceci"), view);
    new QVBoxLayout(view);
    view->layout()->addWidget(edit);
    w.show();
    w.showView(QStringLiteral("Essai"), [view] { return view; });
    // Focus, and so the cut and paste commands, act only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // The edit commands act on the focused edit: cut empties it into the clipboard, and paste puts
    // the text back.
    edit->selectAll();
    w.command(QStringLiteral("mnuEditCut"))->trigger();
    QCOMPARE(edit->text(), QString());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Couper ceci"));
    w.command(QStringLiteral("mnuEditPaste"))->trigger();
    QCOMPARE(edit->text(), QStringLiteral("Couper ceci"));
}

void TestViewShell::tilingSharesTheArea()
{
    MainWindow w;
    // A fixed size, so both subwindows get a known share of the area.
    w.resize(900, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QMdiSubWindow *a = w.mdiArea()->addSubWindow(new QWidget);
    QMdiSubWindow *b = w.mdiArea()->addSubWindow(new QWidget);
    a->show();
    b->show();
    // The viewport rectangle is the area tiling divides; it is read after showing, once the size
    // is final.
    const QRect area = w.mdiArea()->viewport()->rect();

    w.tileVertically(); // side by side
    // Halves use integer division: a width of 881 gives two 440-wide windows, the second at x =
    // 440.
    QCOMPARE(a->geometry(), QRect(0, 0, area.width() / 2, area.height()));
    QCOMPARE(b->geometry(), QRect(area.width() / 2, 0, area.width() / 2, area.height()));

    // One above the other: each gets the full width and half the height, the second starting at
    // height / 2.
    w.tileHorizontally(); // one above the other
    QCOMPARE(a->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    QCOMPARE(b->geometry(), QRect(0, area.height() / 2, area.width(), area.height() / 2));
}

// Creates the application and runs every private slot of the test object.
QTEST_MAIN(TestViewShell)
#include "test_view_shell.moc"
