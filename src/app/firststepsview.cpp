/*
 * Shows a checklist of setup tasks for a new establishment and a way to try a separate
 * demonstration database. Each task row has a mark drawn from firststeps::readState and a button
 * that triggers a main-window command by name. refresh re-reads the state on every show and
 * whenever this view's MDI subwindow becomes active, so the ticks follow work done in other
 * windows. tryDemo creates or reuses a database file beside the current SQLite file, saves it as
 * the connection configuration and closes the main window, so that the next start opens the
 * demonstration.
 */
#include "app/firststepsview.h"

#include "demo/demo.h"
#include "shell/startup.h"
#include "app/mainwindow.h"
#include "widgets/manualsections.h"
#include "shell/views/settingsview.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "store/store.h"
#include "store/workstation.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace calvenor {

namespace {
// Module name used in error reports from this view.
const QString kModule = QStringLiteral("Premiers_pas");
// The settings' tabs the items open.
constexpr int kSchoolTab = 0;
// Indices of tabs in SettingsView; Calendar and Holidays both open the calendar tab.
constexpr int kCalendarTab = 2;
} // namespace

FirstStepsView::FirstStepsView(Store &store, MainWindow &window, QWidget *parent)
    : QWidget(parent), m_store(store), m_window(window)
{
    setWindowTitle(tr("Premiers pas"));
    auto *intro = new QLabel(tr("<b>Bienvenue dans Calvenor.</b> Voici ce qu'un établissement met en place avant de "
                                "préparer les plannings. Chaque bouton ouvre l'écran concerné ; la ligne est cochée une "
                                "fois la tâche faite. Cette liste reste disponible dans le menu <b>?</b> &gt; "
                                "<b>Premiers pas</b>."),
                             this);
    intro->setWordWrap(true);

    // Each task line pairs its Item with a bold caption and a grey hint.
    struct Line {
        Item item;
        QString caption;
        QString hint;
    };
    const Line lines[] = {
        {Identity, tr("L'identité de l'établissement et son logo"),
         tr("Nom, adresse, signataire des documents (Paramètres du logiciel, onglet Etablissement)")},
        {Calendar, tr("Le calendrier scolaire de l'année"),
         tr("Dates de rentrée et de vacances de votre zone, puis Enregistrer (onglet Calendrier scolaire)")},
        {Holidays, tr("Les jours fériés"),
         tr("Proposés d'après le calendrier ; cochez ceux à retenir, puis Enregistrer")},
        {Grades, tr("Les grades (et les catégories de personnel)"),
         tr("Les catégories TOS, Administratif, Vie scolaire et Infirmier(e) existent déjà")},
        {Staff, tr("La première personne"), tr("Gestion du personnel, puis « Ajouter une personne »")},
    };
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int row = 0;
    for (const Line &line : lines) {
        // m_mark and m_open are indexed by Item value. refresh writes m_mark for every Item below
        // ItemCount, so each such item needs a line here.
        m_mark[line.item] = new QLabel(this);
        m_mark[line.item]->setObjectName(QStringLiteral("Etat_%1").arg(int(line.item)));
        // The width fits the "done" text, so switching marks does not shift the columns.
        m_mark[line.item]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("✔ Fait")) + 8);
        // The caption and hint are HTML-escaped because the label renders rich text.
        auto *caption = new QLabel(QStringLiteral("<b>%1</b><br><span style=\"color:#555\">%2</span>")
                                       .arg(line.caption.toHtmlEscaped(), line.hint.toHtmlEscaped()),
                                   this);
        caption->setWordWrap(true);
        m_open[line.item] = new QPushButton(tr("Ouvrir"), this);
        m_open[line.item]->setObjectName(QStringLiteral("Ouvrir_%1").arg(int(line.item)));
        // The item is copied so the lambda captures it by value, not through the loop variable.
        const Item item = line.item;
        connect(m_open[item], &QPushButton::clicked, this, [this, item] { open(item); });
        grid->addWidget(m_mark[item], row, 0, Qt::AlignTop);
        grid->addWidget(caption, row, 1);
        grid->addWidget(m_open[item], row, 2, Qt::AlignTop);
        ++row;
    }

    auto *demoCaption = new QLabel(tr("<b>Ou bien : découvrir le logiciel sur l'établissement de démonstration</b><br>"
                                      "<span style=\"color:#555\">Une base à part, avec une soixantaine de personnes "
                                      "fictives ; la vôtre n'est pas modifiée.</span>"),
                                   this);
    demoCaption->setWordWrap(true);
    m_demo = new QPushButton(tr("Essayer…"), this);
    m_demo->setObjectName(QStringLiteral("Essayer_demonstration"));
    connect(m_demo, &QPushButton::clicked, this, &FirstStepsView::tryDemo);
    // The demonstration row has no mark and sits after the last task row.
    grid->addWidget(demoCaption, row, 1);
    grid->addWidget(m_demo, row, 2, Qt::AlignTop);

    m_done = new QLabel(tr("Tout est en place : vous pouvez préparer les plannings."), this);
    m_done->setStyleSheet(QStringLiteral("color: #1b6e1b; font-weight: bold;"));
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Fermer"));
    connect(close, &QPushButton::clicked, this, [this] { closeView(this); });
    setCancelButton(this, close);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_done);
    bottom->addStretch(1);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addSpacing(6);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(bottom);
    setMinimumWidth(560);
    // Sets the marks before the first show.
    refresh();
}

// Maps each item to its flag in m_state; ItemCount, or any value outside the switch, counts as not
// done.
bool FirstStepsView::isTicked(Item item) const
{
    switch (item) {
    case Identity:
        return m_state.identity;
    case Calendar:
        return m_state.calendar;
    case Holidays:
        return m_state.holidays;
    case Grades:
        return m_state.grades;
    case Staff:
        return m_state.staff;
    case ItemCount:
        break;
    }
    return false;
}

// If reading fails, the error is reported and the marks are redrawn from the previous state.
void FirstStepsView::refresh()
{
    try {
        m_state = firststeps::readState(m_store);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Rafraichir"), kModule);
    }
    for (int i = 0; i < ItemCount; ++i) {
        const bool done = isTicked(Item(i));
        m_mark[i]->setText(done ? tr("✔ Fait") : tr("○ À faire"));
        m_mark[i]->setStyleSheet(done ? QStringLiteral("color: #1b6e1b; font-weight: bold;") : QStringLiteral("color: #8a5a00;"));
    }
    // The "all in place" line shows only when every task reports done.
    m_done->setVisible(m_state.allDone());
}

void FirstStepsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Ticks are looked up again each time the checklist comes to the front.
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    // The activation link is made once: on the first show where the parent is an MDI subwindow
    // inside an area. m_connected stops later shows from connecting again.
    if (!m_connected && sub && sub->mdiArea()) {
        m_connected = true;
        connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow *active) {
            if (active == sub)
                refresh();
        });
    }
    refresh();
}

// run triggers the named main-window command. A missing or disabled action gets a message and
// returns false, and the caller then goes no further.
void FirstStepsView::open(Item item)
{
    auto run = [this](const char *command) {
        QAction *action = m_window.command(QString::fromLatin1(command));
        if (!action || !action->isEnabled()) {
            inform(this, tr("Premiers pas"), tr("Cette commande est réservée aux administrateurs."));
            return false;
        }
        action->trigger();
        return true;
    };
    switch (item) {
    case Identity:
    case Calendar:
    case Holidays: {
        if (!run("M_Options"))
            return;
        // The settings view is expected to be found under "frmOptions" after M_Options runs; if it
        // is not, nothing more happens.
        auto *settings = qobject_cast<SettingsView *>(m_window.findView(QStringLiteral("frmOptions")));
        if (!settings)
            return;
        settings->tabs()->setCurrentIndex(item == Identity ? kSchoolTab : kCalendarTab);
        // A zero-delay timer runs the proposal from the event loop, after this click and the tab
        // change have been handled.
        if (item == Holidays)
            QTimer::singleShot(0, settings, &SettingsView::ProposerJoursFeries);
        return;
    }
    case Grades:
        run("mnuoutilsGestion_grade");
        return;
    case Staff:
        run("mnuPersonnelGestion_personnel");
        return;
    case ItemCount:
        return;
    }
}

void FirstStepsView::tryDemo()
{
    // The demonstration is built only beside a SQLite file; for PostgreSQL the user gets
    // instructions instead.
    if (m_store.engine() != Engine::SQLite) {
        inform(this, tr("Etablissement de démonstration"),
               tr("Cette base se trouve sur un serveur PostgreSQL. Pour essayer le logiciel, créez une base de "
                  "démonstration sur le serveur avec la commande « calvenor-cli --db <adresse> demo », puis "
                  "choisissez-la par « Configuration de l'accés aux données » (menu Fichier)."));
        return;
    }
    const QFileInfo current(m_store.config().file);
    // The demonstration file goes in the same folder as the current database.
    const QString file = current.absoluteDir().filePath(QStringLiteral("calvenor-demonstration.db"));
    if (!askYesNo(this, tr("Etablissement de démonstration"),
                  tr("Calvenor va préparer l'établissement de démonstration dans le fichier :\n%1\n\n"
                     "Votre base de données n'est pas modifiée. Pour y revenir ensuite, choisissez-la par "
                     "« Configuration de l'accés aux données » (menu Fichier).\n\n"
                     "Le logiciel se fermera ; relancez-le pour travailler sur la démonstration. Continuer ?")
                      .arg(QDir::toNativeSeparators(file))))
        return;
    // The copied configuration differs from the current one only in its file path.
    ConnectionConfig config = m_store.config();
    config.file = file;
    try {
        WaitCursor wait;
        Store demo;
        if (QFileInfo::exists(file)) {
            // Made earlier: used as it is.
            openDatabase(demo, config, OpenMode::Existing);
        } else {
            openDatabase(demo, config, OpenMode::Create);
            demo::DemoOptions options;
            // Sixty fictitious persons, matching the number the caption announces.
            options.persons = 60;
            demo::generateDemoSchool(demo, options);
        }
        // The demonstration store is closed before the saved configuration is switched to it.
        demo.close();
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Essayer_demonstration_Click"), kModule);
        return;
    }
    // If saving fails, the window stays open; any file already created is reused on the next try.
    if (!saveConnectionConfig(config))
        return;
    inform(this, tr("Etablissement de démonstration"),
           tr("L'établissement de démonstration est prêt. Relancez Calvenor pour travailler dessus."));
    // The main window closes, and the next start uses the saved configuration.
    m_window.close();
}

} // namespace calvenor

namespace calvenor {

// One manual section that describes this checklist; its text repeats the task lines above and must
// change with them.
std::vector<ManualSection> firstStepsManualSections()
{
    return {
        {20, QStringLiteral("premierspas"), QStringLiteral("Premiers pas"), QStringLiteral(R"HTML(
<p>Quand Calvenor vient de créer la base de données, il affiche la liste <b>Premiers pas</b> ; elle reste
disponible dans le menu <b>? &gt; Premiers pas</b>. Chaque ligne ouvre l'écran concerné et se coche une fois la
tâche faite :</p>
<ol>
<li><b>L'identité de l'établissement et son logo</b> : nom, adresse et signataire des documents imprimés
(Paramètres du logiciel, onglet Etablissement).</li>
<li><b>Le calendrier scolaire de l'année</b> : une nouvelle base reçoit des dates approchées ; corrigez la
rentrée et les vacances de votre zone, puis <b>Enregistrer</b>.</li>
<li><b>Les jours fériés</b> : Calvenor propose les jours fériés français de l'année ; cochez ceux à retenir.</li>
<li><b>Les grades</b> : les grades du personnel (les catégories TOS, Administratif, Vie scolaire et
Infirmier(e) existent déjà).</li>
<li><b>La première personne</b> : Gestion du personnel, puis « Ajouter une personne ».</li>
</ol>
<p>Pour découvrir le logiciel sans rien saisir, <b>Essayer…</b> prépare un établissement de démonstration
dans un fichier à part (<code>calvenor-demonstration.db</code>, à côté de votre base) ; votre base n'est pas
modifiée. Pour y revenir, choisissez-la par <b>Fichier &gt; Configuration de l'accés aux données</b>.</p>
)HTML")},
    };
}

} // namespace calvenor
