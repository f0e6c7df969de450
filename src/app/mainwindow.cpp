/*
 * Builds and runs the program's main window: a multiple-document area that holds the views, a menu
 * bar whose actions are looked up by object name, a toolbar whose buttons run menu commands, and
 * named context menus for the grid views. build() fixes the order: menus first, then toolbar
 * buttons that look up their menu commands, then context menus, then connectCommands, which gives
 * each action its behaviour through setCommand. Views open through showView, which keeps one
 * window per object name and lines the windows up again with cascade. The standard-user
 * restrictions and the school's shared values later enable, disable, show or hide actions by the
 * same names.
 */
#include "app/mainwindow.h"

#include "app/manual.h"
#include "reports/views/reportpreview.h"

#include "admin/referencelists.h"
#include "admin/views/adminactions.h"
#include "admin/views/referencelistview.h"
#include "reports/views/reportcommands.h"
#include "permanence/views/permanencecommands.h"
#include "shell/sharedvalues.h"
#include "shell/startup.h"
#include "shell/views/aboutdialog.h"
#include "shell/views/databasedialog.h"
#include "app/firststepsview.h"
#include "shell/views/helpview.h"
#include "widgets/printsetup.h"
#include "shell/views/rightsgate.h"
#include "shell/views/settingsview.h"
#include "shell/views/usersview.h"
#include "widgets/viewsupport.h"
#include "shell/views/yearchoicedialog.h"
#include "staff/views/jobdescriptionviews.h"
#include "staff/views/personnelview.h"
#include "staff/views/rotationoverviewview.h"
#include "store/store.h"
#include "store/workstation.h"
#include "tracking/views/countcommands.h"
#include "reports/views/workbookexportview.h"
#include "tracking/views/hoursyearview.h"
#include "weeks/views/templatelistview.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>

namespace calvenor {

namespace {

// Module name passed to ErrorReporter::report, with the handler's name, when a store error is
// reported from this window.
const QString kModule = QStringLiteral("frmMain");

// Toolbar buttons and the menu command each one runs.
struct ToolButton {
    const char *key;
    const char *command;
};

// Compared with Collectivite_locale in applySharedValues; the match must be exact, character for
// character, for the extraction commands to appear.
const QString kAuthorityOrvanne = QStringLiteral("Conseil général de l'Orvanne");
const QString kAuthorityAmbrevale = QStringLiteral("Conseil général de l'Ambrevale");

} // namespace

// Window built without a store: connectCommands only wires the commands that need no database, so
// every other command stays disabled.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    build();
}

// Keeps a pointer to the store. connectCommands, the rights gate of the gated commands and every
// view opened from here use it.
MainWindow::MainWindow(Store &store, QWidget *parent)
    : QMainWindow(parent), m_store(&store)
{
    build();
}

MainWindow::~MainWindow() = default;

// Hands the personnel view the area of this window so that it opens as a child window there.
void MainWindow::openPerson(Store &store, qint64 code)
{
    staff::openPersonnel(m_mdi, store, code);
}

// True when the report view was created. A null result from reports::showReport, meaning nothing
// was shown, gives false.
bool MainWindow::showReport(Store &store, int number, const ReportSelection &selection, const ReportContext &context,
                            QWidget *parent)
{
    return reports::showReport(store, number, selection, context, parent) != nullptr;
}

// Null when the current workspace is not a MainWindow, because the dynamic_cast fails.
MainWindow *MainWindow::instance()
{
    return dynamic_cast<MainWindow *>(Workspace::instance());
}

void MainWindow::build()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(tr("Calvenor"));
    setWindowIcon(QIcon(programPicture(64)));

    // Child windows are stacked in creation order when the area activates the next one, and scroll
    // bars appear only when a child lies outside the visible part.
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setActivationOrder(QMdiArea::CreationOrder);
    setCentralWidget(m_mdi);

    statusBar()->setObjectName(QStringLiteral("sbStatusBar"));
    // The label must exist before showReady, which writes into it. The stretch factor 1 lets it
    // take the whole width of the status bar.
    m_statusPanel = new QLabel(statusBar());
    m_statusPanel->setObjectName(QStringLiteral("statusPanel"));
    statusBar()->addWidget(m_statusPanel, 1);
    showReady();

    // The order matters. The toolbar looks up the menu actions by name, so the menus must already
    // exist. connectCommands enables actions through setCommand, and the toolbar buttons follow
    // that change only because they are connected before it.
    buildMenus();
    buildToolBar();
    buildContextMenus();
    connectCommands();
    resize(1024, 720);
}

QAction *MainWindow::addCommand(QMenu *menu, const QString &objectName, const QString &caption)
{
    // The action is returned so that callers can chain setShortcut, setVisible or setCheckable on
    // it.
    QAction *action = menu->addAction(caption);
    action->setObjectName(objectName);
    // Until a command is given its action, it stays in place, disabled.
    action->setEnabled(false);
    return action;
}

void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();

    // "&Fichier"
    m_fileMenu = bar->addMenu(tr("&Fichier"));
    // Object names are the keys used by command(), setCommand, the restriction lists and the
    // toolbar links, so renaming one breaks each lookup that uses the old name.
    m_fileMenu->setObjectName(QStringLiteral("mnuFile"));
    addCommand(m_fileMenu, QStringLiteral("MnuConfigImprimante"), tr("Configuration de l'imprimante"));
    QMenu *database = m_fileMenu->addMenu(tr("Gestion avancée de la base de données"));
    // The submenu and its menu action both carry the name MnuGestDatabase.
    // applyStandardUserRestrictions searches for menus and actions by that name, and command()
    // accepts the action only because its menu has the same name.
    database->setObjectName(QStringLiteral("MnuGestDatabase"));
    database->menuAction()->setObjectName(QStringLiteral("MnuGestDatabase"));
    addCommand(database, QStringLiteral("MnuGestDatabase_maintenance"), tr("Maintenance de la base de données"));
    addCommand(database, QStringLiteral("MnuGestDatabase_recalcul_heure_theorique"),
               tr("Recalcul des heures théoriques dans la saisie des heures"));
    addCommand(database, QStringLiteral("MnuGestDatabase_suppression_doublon_permanence"),
               tr("Suppression des doublons dans la table des permanences"));
    addCommand(database, QStringLiteral("MnuGestDatabase_reparation_planning_hebdo"),
               tr("Réparation de la table planning hebdomadaire"));
    addCommand(database, QStringLiteral("MnuGestDatabase_reparation_horaire_reel"), tr("Maintenance de la table Horaire réel"));
    addCommand(database, QStringLiteral("MnuGestDatabase_suppr_secteur_activite"),
               tr("Suppression des secteurs d'activités dans les horaires"));
    addCommand(database, QStringLiteral("MnuGestDatabase_importer_personne"), tr("Importer des personnes"));
    addCommand(m_fileMenu, QStringLiteral("Mnu_odbc"), tr("Configuration de l'accés aux données"));
    addCommand(m_fileMenu, QStringLiteral("M_Fichier_travail_annee_differente"), tr("Travailler sur une année différente"));
    addCommand(m_fileMenu, QStringLiteral("M_fichier_utilisateurs_connectes"), tr("Utilisateurs connectés"));
    m_fileMenu->addSeparator();
    addCommand(m_fileMenu, QStringLiteral("M_fichier_sauvegarde"), tr("Sauvegarde"));
    m_fileMenu->addSeparator();
    addCommand(m_fileMenu, QStringLiteral("mnuFileExit"), tr("&Quitter"));

    // "&Edition"
    QMenu *edit = bar->addMenu(tr("&Edition"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    // Standard shortcuts on disabled actions do nothing until setCommand enables them in
    // connectCommands.
    addCommand(edit, QStringLiteral("mnuEditCut"), tr("&Couper"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    addCommand(edit, QStringLiteral("M_Edition_Copier"), tr("C&opier"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    addCommand(edit, QStringLiteral("mnuEditPaste"), tr("Co&ller"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));

    // "Personnel"
    QMenu *staff = bar->addMenu(tr("Personnel"));
    staff->setObjectName(QStringLiteral("mnuPersonnel"));
    addCommand(staff, QStringLiteral("mnuPersonnelGestion_personnel"), tr("Gestion du personnel"));
    addCommand(staff, QStringLiteral("M_affichage_permanence"), tr("Gestion des permanences"));
    addCommand(staff, QStringLiteral("M_affichage_astreintes"), tr("Gestion des astreintes"));
    addCommand(staff, QStringLiteral("mnuPersonnel_rotation_semaine"), tr("Gestion des rotations de semaine"));

    // "Suivi"
    QMenu *tracking = bar->addMenu(tr("Suivi"));
    tracking->setObjectName(QStringLiteral("M_suivi"));
    addCommand(tracking, QStringLiteral("mnuPersonnelPlanningJournalier"), tr("Planning journalier"));
    addCommand(tracking, QStringLiteral("Saisie_heure"), tr("Saisie des heures"));
    addCommand(tracking, QStringLiteral("releve_heure"), tr("Relevé des heures détaillées"));
    // Hidden from the start; nothing in this file shows it again.
    QAction *global = addCommand(tracking, QStringLiteral("releve_heures_global"), tr("Relevé des heures par semaine ou par mois"));
    global->setVisible(false);
    addCommand(tracking, QStringLiteral("M_suivi_heures_supp"), tr("Suivi des heures supplémentaires"));
    addCommand(tracking, QStringLiteral("M_suivi_registre_absence"), tr("Registre des absences"));
    addCommand(tracking, QStringLiteral("M_suivi_suivi_absence"), tr("Suivi des absences"));
    addCommand(tracking, QStringLiteral("M_suivi_registre_autorisation"), tr("Registre des autorisations d'absences"));
    addCommand(tracking, QStringLiteral("M_suivi_registre_formation"), tr("Registre des formations"));
    addCommand(tracking, QStringLiteral("M_suivi_decompte_heure_sa"), tr("Décompte des heures par secteur d'activité"));
    addCommand(tracking, QStringLiteral("M_suivi_decompte_heure_sg"), tr("Décompte des heures par secteurs géographiques"));
    addCommand(tracking, QStringLiteral("M_visite_medicale"), tr("Prochaines visites médicales"));
    // The separator and the two extractions below start hidden. applySharedValues shows them
    // according to the school's authority.
    QAction *separator = tracking->addSeparator();
    separator->setObjectName(QStringLiteral("M_suivi_sep1"));
    separator->setVisible(false);
    addCommand(tracking, QStringLiteral("M_suivi_extraction_edt_theorique"), tr("Extraction des emplois du temps théoriques"))
        ->setVisible(false);
    addCommand(tracking, QStringLiteral("M_suivi_extraction_edt_realise"), tr("Extraction des emplois du temps réalisés"))
        ->setVisible(false);

    // "Outils"
    QMenu *tools = bar->addMenu(tr("Outils"));
    tools->setObjectName(QStringLiteral("mnuoutils"));
    addCommand(tools, QStringLiteral("Mnu_modele_semaine"), tr("Modèles de semaine"));
    addCommand(tools, QStringLiteral("Mnu_modele_fiche_poste"), tr("Modèles de fiche de poste"));
    tools->addSeparator();
    addCommand(tools, QStringLiteral("mnuoutilsGestion_grade"), tr("Gestion des grades"));
    addCommand(tools, QStringLiteral("mnuoutilsGestion_categoriepersonnel"), tr("Gestion des catégories de personnel"));
    addCommand(tools, QStringLiteral("M_Gestion_secteur_activite"), tr("Gestion des secteurs d'activités"));
    addCommand(tools, QStringLiteral("M_Gestion_secteur_geographique"), tr("Gestion des secteur géographique"));
    addCommand(tools, QStringLiteral("M_gestion_type_permanence"), tr("Gestion des types de permanence"));
    tools->addSeparator();
    addCommand(tools, QStringLiteral("M_Options"), tr("Paramètres du logiciel"));
    addCommand(tools, QStringLiteral("M_gestion_utilisateurs"), tr("Gestion des utilisateurs"));
    tools->addSeparator();
    addCommand(tools, QStringLiteral("M_bascule"), tr("Bascule annuelle"));

    // "Affic&hage"
    QMenu *view = bar->addMenu(tr("Affic&hage"));
    view->setObjectName(QStringLiteral("mnuView"));
    // addCommand disables every action. These display toggles never go through setCommand, so they
    // are enabled here by hand. The toolbar toggle is connected in buildToolBar, because the
    // toolbar does not exist yet.
    QAction *toolbarShown = addCommand(view, QStringLiteral("mnuViewToolbar"), tr("&Barre d'outils"));
    toolbarShown->setCheckable(true);
    toolbarShown->setChecked(true);
    toolbarShown->setEnabled(true);
    QAction *statusShown = addCommand(view, QStringLiteral("mnuViewStatusBar"), tr("B&arre d'état"));
    statusShown->setCheckable(true);
    statusShown->setChecked(true);
    statusShown->setEnabled(true);
    connect(statusShown, &QAction::toggled, statusBar(), &QWidget::setVisible);

    // "Fe&nêtre", followed by the list of the open windows.
    m_windowMenu = bar->addMenu(tr("Fe&nêtre"));
    m_windowMenu->setObjectName(QStringLiteral("mnuWindow"));
    // Same as the display toggles: enabled here because setCommand never sees them, and connected
    // straight to their slots.
    QAction *cascadeAction = addCommand(m_windowMenu, QStringLiteral("mnuWindowCascade"), tr("&En cascade"));
    QAction *tileH = addCommand(m_windowMenu, QStringLiteral("mnuWindowTileHorizontal"), tr("Mosaïque &horizontale"));
    QAction *tileV = addCommand(m_windowMenu, QStringLiteral("mnuWindowTileVertical"), tr("Mosaïque &verticale"));
    QAction *icons = addCommand(m_windowMenu, QStringLiteral("mnuWindowArrangeIcons"), tr("&Réorganiser les icônes"));
    for (QAction *a : {cascadeAction, tileH, tileV, icons})
        a->setEnabled(true);
    connect(cascadeAction, &QAction::triggered, this, &MainWindow::cascade);
    connect(tileH, &QAction::triggered, this, &MainWindow::tileHorizontally);
    connect(tileV, &QAction::triggered, this, &MainWindow::tileVertically);
    connect(icons, &QAction::triggered, this, &MainWindow::arrangeIcons);
    // The list of open windows is rebuilt each time the menu is about to open, so it always
    // matches the area's current children.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MainWindow::fillWindowMenu);

    // "&?"
    QMenu *help = bar->addMenu(tr("&?"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    addCommand(help, QStringLiteral("mnuHelpContents"), tr("&Sommaire"));
    // Connected only when there is a store, like the other commands that need a database.
    addCommand(help, QStringLiteral("M_premiers_pas"), tr("Premiers pas"));
    help->addSeparator();
    addCommand(help, QStringLiteral("m_assistance_en_ligne"), tr("Assistance en ligne"));
    addCommand(help, QStringLiteral("VerifWeb"), tr("Vérifier si une nouvelle version est disponible"));
    addCommand(help, QStringLiteral("Majweb"), tr("Mise à jour par internet"));
    addCommand(help, QStringLiteral("Majupload"), tr("Envoyer la base de données"));
    help->addSeparator();
    addCommand(help, QStringLiteral("mnuHelpAbout"), tr("À &propos de "));
}

QAction *MainWindow::addToolButton(const QString &key, const QString &tooltip, const QIcon &icon, const QString &commandName)
{
    // The visible text falls back to the key when there is no tooltip. The object name is "tb"
    // plus the key, so the key "Options" gives "tbOptions", the name that
    // standardUserHiddenToolNames lists.
    QAction *button = m_toolBar->addAction(withDisabledLook(icon, m_toolBar->iconSize().width()), tooltip.isEmpty() ? key : tooltip);
    button->setObjectName(QStringLiteral("tb") + key);
    button->setToolTip(tooltip);
    button->setEnabled(false);
    // The button runs the menu command and follows its availability.
    QAction *menuCommand = command(commandName);
    if (menuCommand) {
        // Clicking triggers the menu action, so the same lambda runs, rights gate included.
        // Enabling or disabling the menu action emits changed, and the lambda copies the new state
        // to the button.
        connect(button, &QAction::triggered, menuCommand, &QAction::trigger);
        connect(menuCommand, &QAction::changed, button, [button, menuCommand] { button->setEnabled(menuCommand->isEnabled()); });
        button->setEnabled(menuCommand->isEnabled());
    }
    return button;
}

void MainWindow::buildToolBar()
{
    m_toolBar = addToolBar(tr("Barre d'outils"));
    m_toolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_toolBar->setMovable(false);
    // Also the size that the disabled look of each icon is built for, since addToolButton reads
    // the icon width from here.
    m_toolBar->setIconSize(QSize(24, 24));
    QStyle *s = style();

    addToolButton(QStringLiteral("Quitter"), tr("Quitte le logiciel"), s->standardIcon(QStyle::SP_DialogCloseButton),
                  QStringLiteral("mnuFileExit"));
    addToolButton(QStringLiteral("Sauvegarde"), tr("Sauvegarde les données"), s->standardIcon(QStyle::SP_DialogSaveButton),
                  QStringLiteral("M_fichier_sauvegarde"));
    m_toolBar->addSeparator()->setObjectName(QStringLiteral("tbSeparatorSauvegarde"));
    addToolButton(QStringLiteral("Personnel"), tr("Gestion du personnel"), s->standardIcon(QStyle::SP_DirHomeIcon),
                  QStringLiteral("mnuPersonnelGestion_personnel"));
    // The hours entry passes the same gate from the toolbar as from the menu.
    addToolButton(QStringLiteral("Suivie_heures"), tr("Suivi des heures"), s->standardIcon(QStyle::SP_FileDialogDetailedView),
                  QStringLiteral("Saisie_heure"));
    addToolButton(QStringLiteral("Planning_journalier"), tr("Planning journalier"),
                  s->standardIcon(QStyle::SP_FileDialogListView), QStringLiteral("mnuPersonnelPlanningJournalier"));
    m_toolBar->addSeparator()->setObjectName(QStringLiteral("tbSeparatorPlanning"));
    addToolButton(QStringLiteral("Options"), tr("Options du logiciel"), s->standardIcon(QStyle::SP_FileDialogInfoView),
                  QStringLiteral("M_Options"));
    addToolButton(QStringLiteral("Gestion_utilisateur"), tr("Gestion des utilisateurs du logiciel"),
                  s->standardIcon(QStyle::SP_DriveNetIcon), QStringLiteral("M_gestion_utilisateurs"));
    m_toolBar->addSeparator()->setObjectName(QStringLiteral("tbSeparatorUtilisateurs"));
    // No command name, so addToolButton leaves it disabled and unconnected. The next lines give it
    // its text, enable it and wire it to a message.
    QAction *calculator = addToolButton(QStringLiteral("Calculatrice"), QString(), s->standardIcon(QStyle::SP_ComputerIcon), QString());
    calculator->setText(tr("Calculatrice"));
    calculator->setEnabled(true);
    connect(calculator, &QAction::triggered, this, [this] {
        explainOutsideProgram(tr("Calvenor ne lance pas de programme extérieur : utilisez la calculatrice de votre poste."));
    });
    addToolButton(QStringLiteral("Maj_web"), tr("Mise à jour par internet"), s->standardIcon(QStyle::SP_BrowserReload),
                  QStringLiteral("Majweb"));

    // Only the menu command shows and hides the toolbar, so that its check
    // mark always tells the truth.
    QAction *shown = command(QStringLiteral("mnuViewToolbar"));
    connect(shown, &QAction::toggled, m_toolBar, &QWidget::setVisible);
    // The toolbar's own view action and the window's right-click menu would be a second way to
    // hide the toolbar, one that leaves the menu's check mark unchanged.
    m_toolBar->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void MainWindow::buildContextMenus()
{
    // The six cut, copy and paste operations of the weekly grids.
    const QList<QPair<QString, QString>> sixOperations = {
        {QStringLiteral("Popup_couper"), tr("Couper")},
        {QStringLiteral("Popup_copier"), tr("Copier")},
        {QStringLiteral("Popup_coller"), tr("Coller")},
        {QStringLiteral("Popup_couper_journee"), tr("Couper la journée")},
        {QStringLiteral("Popup_copier_journee"), tr("Copier la journée")},
        {QStringLiteral("Popup_coller_journee"), tr("Coller la journée")},
    };
    // The add, modify and delete entries shared by several weekly grids, appended after
    // sixOperations.
    const QList<QPair<QString, QString>> activityOperations = {
        {QStringLiteral("Ajouter_activite"), tr("Ajouter une activité")},
        {QStringLiteral("Modifier_activite"), tr("Modifier une activité")},
        {QStringLiteral("Popup_supprimer"), tr("Supprimer une activité")},
    };
    // Each menu is owned by the window. Each action is named as the menu name, an underscore and
    // the key, so the same key in two menus gives two distinct names: "M_permanence" and
    // "Rafraichir" give "M_permanence_Rafraichir". contextMenu later finds the menu by its name.
    auto menu = [this](const QString &name, const QString &caption, const QList<QPair<QString, QString>> &items) {
        auto *m = new QMenu(caption, this);
        m->setObjectName(name);
        for (const auto &[key, text] : items) {
            QAction *a = m->addAction(text);
            a->setObjectName(name + QLatin1Char('_') + key);
        }
        m_contextMenus.append(m);
        return m;
    };

    QMenu *planning = menu(QStringLiteral("M_Planning"), tr("Planning"),
                           {{QStringLiteral("Popup_planning_annuel_couper"), tr("Couper")},
                            {QStringLiteral("Popup_planning_annuel_copier"), tr("Copier")},
                            {QStringLiteral("Popup_planning_annuel_coller"), tr("Coller")},
                            {QStringLiteral("Rafraichir"), tr("Rafraîchir le planning")},
                            {QStringLiteral("Horaire_annuel_impression_planning"), tr("Imprimer le planning")},
                            {QStringLiteral("Imprimer_decompte"), tr("Imprimer le décompte des heures")},
                            {QStringLiteral("Imprimer_decompte_semaine"), tr("Imprimer le décompte des heures par semaine")},
                            {QStringLiteral("Semaines_ecoulees"), tr("Afficher les semaines écoulées")},
                            {QStringLiteral("Affecter_modele"), tr("Affecter un modèle de semaine")},
                            {QStringLiteral("Creer_rotation"), tr("Créer une rotation de semaine")},
                            {QStringLiteral("Horaire_annuel_duplique_planning"), tr("Copier le planning depuis...")},
                            {QStringLiteral("Modifier_semaine"), tr("Modifier une semaine")},
                            {QStringLiteral("Popup_couper_semaine_modifie"), tr("Couper une semaine modifiée")},
                            {QStringLiteral("Popup_copier_semaine_modifie"), tr("Copier une semaine modifiée")},
                            {QStringLiteral("Popup_coller_semaine_modifie"), tr("Coller une semaine modifiée")},
                            {QStringLiteral("Popup_importer_semaine_modifie"), tr("Copier un semaine modifiée depuis...")},
                            {QStringLiteral("Ajouter_permanence"), tr("Ajouter une journée de permanence")},
                            {QStringLiteral("Suppression_jour_travail"), tr("Supprimer une journée de permanence")},
                            {QStringLiteral("Modifier_permanence"), tr("Modifier une journée de permanence")},
                            {QStringLiteral("Recup_jour_permamence"), tr("Copier les jours de permanence...")},
                            {QStringLiteral("Ajouter_ferie"), tr("Ajouter un jour férié")},
                            {QStringLiteral("Suppression_jour_ferie"), tr("Supprimer un jour férié")},
                            {QStringLiteral("Modifier_ferie"), tr("Modifier un jour férie")},
                            {QStringLiteral("Creation_jour_ferie"), tr("Créer les jours fériés")},
                            {QStringLiteral("Horaire_annuel_ajout_jour_rtt"), tr("Ajouter une journée de R.T.T.")},
                            {QStringLiteral("Horaire_annuel_supprime_jour_rtt"), tr("Supprimer une journée de R.T.T.")},
                            {QStringLiteral("Copier_rtt"), tr("Copier les jours de RTT depuis un autre agent")}});
    // The name follows the rule in menu(): "M_Planning", "_" and the key "Semaines_ecoulees".
    QAction *past = planning->findChild<QAction *>(QStringLiteral("M_Planning_Semaines_ecoulees"));
    past->setCheckable(true);
    past->setChecked(false);

    // The weekly grid menu repeats its three activity entries inline after the six operations
    // instead of using activityOperations.
    menu(QStringLiteral("M_planning_hebdo"), tr("Plannig_Hebdo"),
         sixOperations
             + QList<QPair<QString, QString>>{
                 {QStringLiteral("Rafraichir"), tr("Rafraichir le planning")},
                 {QStringLiteral("Horaire_hebdomadaire_impression_planning"), tr("Imprimer le planning")},
                 {QStringLiteral("Horaire_hebdomadaire_duplique_planning"), tr("Copier le planning depuis...")},
                 {QStringLiteral("Horaire_hebdomadaire_import_modele_semaine"), tr("Copier le planning depuis un modèle de semaine")},
                 {QStringLiteral("Ajouter_activite"), tr("Ajouter une activité")},
                 {QStringLiteral("Modifier_activite"), tr("Modifier une activite")},
                 {QStringLiteral("Popup_supprimer"), tr("Supprimer une activité")}});
    menu(QStringLiteral("M_planning_hebdo_modele"), tr("Planning_hebdo_modele"), sixOperations + activityOperations);
    menu(QStringLiteral("M_Planning_hebdo_modifie"), tr("Planning hebdo modifie"),
         sixOperations
             + QList<QPair<QString, QString>>{{QStringLiteral("Rafraichir"), tr("Rafraichir le planning")},
                                              {QStringLiteral("Imprimer"), tr("Imprimer")},
                                              {QStringLiteral("Recup_planning_hebdo"), tr("Copier le planning depuis...")}}
             + activityOperations);
    menu(QStringLiteral("M_Planning_hebdo_reel"), tr("Planning_hebdo_reel"), sixOperations + activityOperations);
    QMenu *permanence = menu(QStringLiteral("M_permanence"), tr("Permanence"),
                             {{QStringLiteral("Ajouter"), tr("Ajouter une journée de permanence")},
                              {QStringLiteral("Suppression_jour_travail"), tr("Supprimer une journée de permanence")},
                              {QStringLiteral("Modifier"), tr("Modifier une journée de permanence")},
                              {QStringLiteral("Copier"), tr("Copier un jour de permanence")},
                              {QStringLiteral("Couper"), tr("Couper un jour de permanence")},
                              {QStringLiteral("Dupliquer_jour_permanence"), tr("Coller un jour de permanence")},
                              {QStringLiteral("Recup_jour_permamence"), tr("Copier les jours de permanence depuis...")},
                              {QStringLiteral("Rafraichir"), tr("Rafraichir le tableau")}});
    // Found by the same prefix rule and hidden on creation.
    permanence->findChild<QAction *>(QStringLiteral("M_permanence_Rafraichir"))->setVisible(false);
    menu(QStringLiteral("M_saisie_modele_semaine"), tr("Menu saisie modele de semaine"),
         {{QStringLiteral("Rotation_semaine"), tr("Créer un rotation de semaine")},
          {QStringLiteral("Affectation_semaine"), tr("Affecter un modèle de semaine")}});
    // Kept with the others; no view pops it up.
    menu(QStringLiteral("M_astreinte"), tr("Astreinte"),
         {{QStringLiteral("Affecter"), tr("Affecter une astreinte")}, {QStringLiteral("Supprimer"), tr("Supprimer une astreinte")}});
}

// Linear search over the menus made in buildContextMenus. The first menu with that object name
// wins; null when none matches.
QMenu *MainWindow::contextMenu(const QString &name) const
{
    for (QMenu *m : m_contextMenus)
        if (m->objectName() == name)
            return m;
    return nullptr;
}

// An empty name never matches, so a toolbar button given no command gets null here.
QAction *MainWindow::command(const QString &commandName) const
{
    if (commandName.isEmpty())
        return nullptr;
    // Among menu-bar actions with this name, a submenu's action is accepted only when its menu has
    // the same name. This is how MnuGestDatabase resolves to the submenu's action.
    for (QAction *a : menuBar()->findChildren<QAction *>(commandName)) {
        if (!a->menu() || a->menu()->objectName() == commandName)
            return a;
    }
    // Fallback across the whole window, which reaches the context menus' and the toolbar's
    // actions. The first one found is returned.
    return findChild<QAction *>(commandName);
}

// Commands that must pass the rights gate before they run, wherever they are triggered from. The
// toolbar buttons that point at them pass it too, because they trigger the same action.
QStringList MainWindow::gatedCommandNames()
{
    return {QStringLiteral("mnuPersonnelGestion_personnel"), QStringLiteral("M_affichage_permanence"),
            QStringLiteral("M_affichage_astreintes"), QStringLiteral("mnuPersonnelPlanningJournalier"),
            QStringLiteral("Saisie_heure")};
}

void MainWindow::setCommand(const QString &commandName, std::function<void()> action)
{
    // Unknown names are ignored, so a command whose action does not exist is simply not wired.
    QAction *a = command(commandName);
    if (!a)
        return;
    // Removes every earlier receiver of triggered, so calling setCommand again for the same name
    // replaces the behaviour instead of adding a second one.
    disconnect(a, &QAction::triggered, nullptr, nullptr);
    const bool gated = gatedCommandNames().contains(commandName);
    connect(a, &QAction::triggered, this, [this, gated, action = std::move(action)] {
        // Without a store the gate cannot be checked, and the action runs without it.
        if (gated && m_store && !passRightsGate(*m_store, this))
            return;
        action();
    });
    // Also re-applies the restriction: once applyStandardUserRestrictions has run, a restricted
    // command wired later still comes out disabled. Any enabled-state change emits changed, which
    // the linked toolbar button follows.
    a->setEnabled(!(m_standardUser && restrictedCommandNames().contains(commandName)));
}

void MainWindow::connectCommands()
{
    // Commands that need no database.
    setCommand(QStringLiteral("mnuFileExit"), [this] { Quitter(); });
    setCommand(QStringLiteral("MnuConfigImprimante"), [this] { configurePrinter(); });
    setCommand(QStringLiteral("mnuEditCut"), [this] { editCommand(0); });
    setCommand(QStringLiteral("M_Edition_Copier"), [this] { editCommand(1); });
    setCommand(QStringLiteral("mnuEditPaste"), [this] { editCommand(2); });
    setCommand(QStringLiteral("mnuHelpContents"), [this] { openManual(); });
    setCommand(QStringLiteral("mnuHelpAbout"), [this] { showAbout(); });
    setCommand(QStringLiteral("m_assistance_en_ligne"), [this] {
        explainOutsideProgram(tr("L'assistance à distance ne fait pas partie de Calvenor : adressez-vous au service "
                                 "informatique de votre établissement."));
    });
    // The text is built once with the running version and copied into both lambdas.
    const QString updates = tr("Vous utilisez la version %1 de Calvenor. Les nouvelles versions s'installent avec leur "
                               "programme d'installation : Calvenor ne télécharge ni ne lance aucun programme.")
                                .arg(runningVersion());
    setCommand(QStringLiteral("VerifWeb"), [this, updates] { explainOutsideProgram(updates); });
    setCommand(QStringLiteral("Majweb"), [this, updates] { explainOutsideProgram(updates); });
    setCommand(QStringLiteral("Majupload"), [this] {
        explainOutsideProgram(tr("Calvenor n'envoie pas la base de données : pour la transmettre, faites-en une "
                                 "sauvegarde et remettez le fichier par les moyens habituels de l'établissement."));
    });
    // Without a store the commands below are never wired, so addCommand leaves them disabled.
    if (!m_store)
        return;

    setCommand(QStringLiteral("Mnu_odbc"), [this] { configureDataAccess(); });
    setCommand(QStringLiteral("M_Fichier_travail_annee_differente"), [this] { chooseYear(); });
    setCommand(QStringLiteral("M_fichier_utilisateurs_connectes"), [this] { showConnectedUsers(); });
    setCommand(QStringLiteral("MnuGestDatabase_suppr_secteur_activite"), [this] { resetSectors(); });
    setCommand(QStringLiteral("Mnu_modele_semaine"), [this] { weeks::openWeekTemplates(m_mdi, *m_store); });
    setCommand(QStringLiteral("mnuPersonnelGestion_personnel"), [this] { staff::openStaffView(m_mdi, *m_store); });
    setCommand(QStringLiteral("Saisie_heure"), [this] { tracking::openHoursYearView(this, *m_store); });
    setCommand(QStringLiteral("mnuPersonnel_rotation_semaine"), [this] { staff::openRotationOverview(m_mdi, *m_store); });
    setCommand(QStringLiteral("mnuoutilsGestion_grade"), [this] { openGrades(); });
    setCommand(QStringLiteral("M_premiers_pas"), [this] { showFirstSteps(); });
    setCommand(QStringLiteral("M_Gestion_secteur_activite"), [this] { openSectors(true); });
    setCommand(QStringLiteral("M_Gestion_secteur_geographique"), [this] { openSectors(false); });
    setCommand(QStringLiteral("M_Options"), [this] { openSettings(); });
    setCommand(QStringLiteral("M_gestion_utilisateurs"), [this] { openUsers(); });
    setCommand(QStringLiteral("Mnu_modele_fiche_poste"), [this] { staff::openJobTemplates(m_mdi, *m_store); });
    // The command groups of other modules are wired last, through the same window, so they can use
    // command and setCommand like the lines above.
    reports::connectReportCommands(*this, *m_store);
    admin::connectAdminCommands(*this, *m_store);
    permanence::installPermanenceCommands(*this, *m_store);
    tracking::connectCountCommands(this, *m_store);
    reports::connectWorkbookCommands(this, *m_store);
}

void MainWindow::applySharedValues(const SharedValues &values)
{
    // Extraction availability, by authority: the kAuthorityOrvanne match shows the separator and
    // both extractions, the kAuthorityAmbrevale match shows the separator and the theoretical
    // extraction only, and any other value hides all three.
    setWindowTitle(mainWindowTitle(values));
    // The workbook extractions exist for two authorities only.
    const bool orvanne = values.Collectivite_locale == kAuthorityOrvanne;
    const bool ambrevale = values.Collectivite_locale == kAuthorityAmbrevale;
    // The separator was named in buildMenus and is searched for directly, since command() is meant
    // for named commands.
    if (QAction *sep = findChild<QAction *>(QStringLiteral("M_suivi_sep1")))
        sep->setVisible(orvanne || ambrevale);
    if (QAction *a = command(QStringLiteral("M_suivi_extraction_edt_theorique")))
        a->setVisible(orvanne || ambrevale);
    if (QAction *a = command(QStringLiteral("M_suivi_extraction_edt_realise")))
        a->setVisible(orvanne);
}

void MainWindow::setStatusText(const QString &text)
{
    m_statusPanel->setText(text);
}

void MainWindow::showReady()
{
    // Also set once during build, so the panel never starts empty.
    setStatusText(tr("Prêt"));
}

QString MainWindow::statusText() const
{
    return m_statusPanel->text();
}

// Each name matches either a single action or the database submenu. These are disabled for a
// standard user, both here and by setCommand.
QStringList MainWindow::restrictedCommandNames()
{
    return {QStringLiteral("MnuGestDatabase"),
            QStringLiteral("mnuoutilsGestion_grade"),
            QStringLiteral("mnuoutilsGestion_categoriepersonnel"),
            QStringLiteral("M_Gestion_secteur_activite"),
            QStringLiteral("M_Gestion_secteur_geographique"),
            QStringLiteral("M_gestion_type_permanence"),
            QStringLiteral("M_Options"),
            QStringLiteral("M_gestion_utilisateurs"),
            QStringLiteral("M_bascule")};
}

QStringList MainWindow::standardUserHiddenToolNames()
{
    // Toolbar buttons 8 and 9 and the separator that follows them.
    return {QStringLiteral("tbOptions"), QStringLiteral("tbGestion_utilisateur"),
            QStringLiteral("tbSeparatorUtilisateurs")};
}

// Sets the flag first, so that setCommand calls made afterwards keep these commands disabled.
void MainWindow::applyStandardUserRestrictions()
{
    m_standardUser = true;
    for (const QString &name : restrictedCommandNames()) {
        // Every action with the name is covered, whether it sits in a menu, a context menu or the
        // toolbar.
        for (QAction *action : findChildren<QAction *>(name))
            action->setEnabled(false);
        // A submenu is disabled through its menu action.
        for (QMenu *menu : findChildren<QMenu *>(name))
            menu->menuAction()->setEnabled(false);
    }
    // Only hidden: the two buttons already follow their now-disabled menu commands through
    // changed.
    for (const QString &name : standardUserHiddenToolNames()) {
        for (QAction *action : findChildren<QAction *>(name))
            action->setVisible(false);
    }
}

// Null when no child window holds a view of that object name.
QWidget *MainWindow::findView(const QString &name) const
{
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (sub->widget() && sub->widget()->objectName() == name)
            return sub->widget();
    }
    return nullptr;
}

// One window per name. An open one is restored if minimised, activated and returned, and create is
// not called. Otherwise create's result is named and added. A null result adds nothing and returns
// null.
QWidget *MainWindow::showView(const QString &name, const std::function<QWidget *()> &create)
{
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (sub->widget() && sub->widget()->objectName() == name) {
            if (sub->isMinimized())
                sub->showNormal();
            m_mdi->setActiveSubWindow(sub);
            cascade();
            return sub->widget();
        }
    }
    QWidget *view = create();
    if (!view)
        return nullptr;
    // The name is what later calls to findView and showView match on, so the view cannot be opened
    // twice.
    view->setObjectName(name);
    // A view of fixed size cannot be maximised.
    Qt::WindowFlags flags = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    // A view whose minimum and maximum sizes are equal gets no maximise button.
    if (view->minimumSize() != view->maximumSize())
        flags |= Qt::WindowMaximizeButtonHint;
    QMdiSubWindow *sub = m_mdi->addSubWindow(view, flags);
    // Closing the child window destroys it and the view, so the next showView for that name builds
    // a new one.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    sub->show();
    keepInsideArea(sub);
    m_mdi->setActiveSubWindow(sub);
    // The newly activated window is on top and comes last in stacking order, so cascade gives it
    // the largest offset.
    cascade();
    return view;
}

void MainWindow::cascade()
{
    // Each window keeps its size; the next one starts one title bar lower.
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
    int offset = 0;
    // Stacking order lists the top-most window last.
    const QList<QMdiSubWindow *> windows = m_mdi->subWindowList(QMdiArea::StackingOrder);
    for (QMdiSubWindow *sub : windows) {
        // Minimised, maximised and hidden windows keep their place and take no step.
        if (sub->isMinimized() || sub->isMaximized() || !sub->isVisible())
            continue;
        sub->move(offset, offset);
        offset += step;
    }
}

void MainWindow::tileHorizontally()
{
    // One window above the other, each the area's full width.
    tile(Qt::Vertical);
}

void MainWindow::tileVertically()
{
    // Side by side, each the area's full height.
    tile(Qt::Horizontal);
}

// Each visible, non-minimised window gets an equal share of the area in creation order. With a
// 700-pixel-high area and three windows, each is 233 high at y 0, 233 and 466, and the remaining
// pixel stays empty because of integer division.
void MainWindow::tile(Qt::Orientation direction)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *sub : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (!sub->isMinimized() && sub->isVisible())
            windows.append(sub);
    if (windows.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(windows.size());
    int offset = 0;
    for (QMdiSubWindow *sub : windows) {
        // A maximised window must be brought back to normal before setGeometry can place it.
        sub->showNormal();
        if (direction == Qt::Vertical) {
            sub->setGeometry(0, offset, area.width(), area.height() / n);
            offset += area.height() / n;
        } else {
            sub->setGeometry(offset, 0, area.width() / n, area.height());
            offset += area.width() / n;
        }
    }
}

void MainWindow::arrangeIcons()
{
    // The minimised windows in a row along the bottom of the area.
    const QRect area = m_mdi->viewport()->rect();
    int x = 0;
    // bottom() is the height minus one, so a 30-pixel icon in a 500-pixel area goes to y 470 and
    // fills rows 470 to 499; the +1 below accounts for this.
    int y = area.bottom();
    for (QMdiSubWindow *sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        const QSize size = sub->size();
        // Starts a new row one icon height higher when the next icon would pass the right edge.
        // The x > 0 test places an icon wider than the area alone on its row instead of looping.
        if (x + size.width() > area.width() && x > 0) {
            x = 0;
            y -= size.height();
        }
        sub->move(x, y - size.height() + 1);
        x += size.width();
    }
}

void MainWindow::fillWindowMenu()
{
    // Removes the list built the last time the menu opened, separator included, so the fixed
    // arrangement commands stay and the list is never doubled.
    for (QAction *a : m_windowListActions) {
        m_windowMenu->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow *> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    m_windowListActions.append(m_windowMenu->addSeparator());
    int n = 1;
    for (QMdiSubWindow *sub : windows) {
        // Numbers from 1 give each entry an accelerator: "&1 Title", "&2 Title" and so on.
        QAction *a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == m_mdi->activeSubWindow());
        // The QPointer becomes null if the child window closes before the entry is chosen, and the
        // entry then does nothing.
        connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (!sub)
                return;
            if (sub->isMinimized())
                sub->showNormal();
            m_mdi->setActiveSubWindow(sub);
        });
        m_windowListActions.append(a);
    }
}

void MainWindow::editCommand(int operation)
{
    // The text control that has the focus in the active child window.
    QWidget *focus = QApplication::focusWidget();
    QMdiSubWindow *active = m_mdi->activeSubWindow();
    // Beeps when nothing has the focus or the focus lies outside the active child window, for
    // instance in the toolbar or in another top-level window.
    if (!focus || !active || !active->isAncestorOf(focus)) {
        QApplication::beep();
        return;
    }
    static const char *lineOps[] = {"cut", "copy", "paste"};
    // Only the three Qt text controls are handled; their cut, copy and paste slots are called by
    // name. Any other focused widget, a grid for instance, gets a beep.
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus)) {
        QMetaObject::invokeMethod(focus, lineOps[operation]);
        return;
    }
    QApplication::beep();
}

void MainWindow::openSettings()
{
    // Each of these views has a fixed object name, so showView brings an open one forward instead
    // of opening a second one.
    showView(QStringLiteral("frmOptions"), [this] { return new SettingsView(*m_store); });
}

void MainWindow::openUsers()
{
    showView(QStringLiteral("Gestion_utilisateur"), [this] { return new UsersView(*m_store); });
}

void MainWindow::openSectors(bool activity)
{
    const admin::SectorKind kind = activity ? admin::SectorKind::Activity : admin::SectorKind::Geographic;
    // Activity and geographic sectors are two separate windows, so both can be open at once.
    showView(activity ? QStringLiteral("Gestion_sa") : QStringLiteral("Gestion_sg"),
             [this, kind] { return new admin::SectorListView(*m_store, kind); });
}

void MainWindow::openGrades()
{
    showView(QStringLiteral("Gestion_grades"), [this] { return new admin::GradeListView(*m_store); });
}

void MainWindow::showFirstSteps()
{
    // The checklist reads the store, so a window without one shows nothing.
    if (!m_store)
        return;
    showView(QStringLiteral("Premiers_pas"), [this] { return new FirstStepsView(*m_store, *this); });
}

void MainWindow::openManual()
{
    showView(QStringLiteral("Manuel"), [] { return new HelpView(programManualHtml()); });
}

void MainWindow::chooseYear()
{
    // Only an SQLite database is a single file that can be swapped; any other engine is handled by
    // the server year choice.
    if (m_store->engine() != Engine::SQLite) {
        // On a server, each archived year is a database of its own.
        if (!admin::chooseServerYear(*m_store, this))
            return;
        inform(this, tr("Calvenor"), tr("Pour pouvoir travailler sur l'année choisie, il faut impérativement redémarrer le logiciel."));
        // The running store stays on the old database, so the window closes after the message, and
        // closeEvent closes every view.
        close();
        return;
    }
    YearChoiceDialog dialog(m_store->config().file, this);
    // Cancelling or choosing no file leaves the configuration untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenFile().isEmpty())
        return;
    // Only the file changes in a copy of the current configuration. The window closes only if
    // saving it succeeds.
    ConnectionConfig config = m_store->config();
    config.file = dialog.chosenFile();
    if (!saveConnectionConfig(config))
        return;
    inform(this, tr("Calvenor"), tr("Pour pouvoir travailler sur l'année choisie, il faut impérativement redémarrer le logiciel."));
    close();
}

void MainWindow::showConnectedUsers()
{
    QStringList hosts;
    {
        // The wait cursor lives only in this block, so it ends before the message box appears.
        WaitCursor wait;
        hosts = WorkstationRegistry::connectedHosts(*m_store);
    }
    // A short title; the sentence heads the list in the box.
    inform(this, tr("Utilisateurs connectés"), tr("Les ordinateurs connectés à Calvenor sont : ") + QLatin1Char('\n') + QuiEstLa(hosts).trimmed());
}

void MainWindow::configureDataAccess()
{
    // The choice is tried on a connection of its own: the program keeps
    // working on its database until it starts again.
    Store trial;
    DatabaseDialog dialog(trial, m_store->config(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The trial connection is closed before the restart message. On cancel it simply goes out of
    // scope with this function.
    trial.close();
    inform(this, tr("Calvenor"),
           tr("Pour pouvoir travailler sur la base de données choisie, il faut impérativement redémarrer le logiciel."));
    close();
}

void MainWindow::configurePrinter()
{
    showPrinterSetup(this);
}

void MainWindow::resetSectors()
{
    // Nothing is changed unless the user answers yes.
    if (!askYesNo(this, tr("Suppression des secteurs"), tr("Etes vous sûr de vouloir supprimer les secteurs ?")))
        return;
    try {
        // The wait cursor is inside the try, so it ends whether the call returns or throws.
        WaitCursor wait;
        // The two shared sector values are passed as the values the schedules receive in place of
        // their sectors.
        admin::resetSectorsInSchedules(*m_store, shared().Secteur_activite_aucun, shared().Secteur_geographique_aucun);
    } catch (const StoreError &e) {
        // On failure the error is reported under the menu handler's name and the success message
        // is skipped.
        ErrorReporter::report(e, QStringLiteral("MnuGestDatabase_suppr_secteur_activite_Click"), kModule);
        return;
    }
    inform(this, tr("Calvenor"), tr("Suppression achevée."));
}

void MainWindow::showAbout()
{
    // The store pointer is passed as it stands, including for a window built without one.
    AboutDialog dialog(m_store, this);
    dialog.exec();
}

void MainWindow::explainOutsideProgram(const QString &text)
{
    inform(this, tr("Calvenor"), text);
}

void MainWindow::Quitter()
{
    // Title and question come from the start-up texts, so the quit prompt uses the same wording as
    // start-up.
    QMessageBox box(QMessageBox::Question, startupText(startup_texts::quitTitle),
                    startupText(startup_texts::quitQuestion), QMessageBox::Yes | QMessageBox::No, this);
    fitTitle(box);
    if (box.exec() != QMessageBox::Yes)
        return;
    // Every change was written when it was made: nothing to save.
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The window's own close control ends the program without a question;
    // the child views close with it.
    m_mdi->closeAllSubWindows();
    event->accept();
}

} // namespace calvenor
