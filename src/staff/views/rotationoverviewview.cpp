/*
 * Builds the persons by weeks table of template assignments for the school year from
 * buildRotationOverview and shows it in a PeriodTableView, with a coloured legend below. A
 * right-click or double-click goes through prepareContextMenu, which copies the row's person,
 * contract dates and week into members. The two command slots then read those members. Writes run
 * through persons::runPlanningCommand; after a change the view rebuilds itself and emits
 * PlanningEvents::annualPlanningChanged for the person. openRotationOverview keeps at most one
 * such view per MDI area and refreshes it whenever it is reopened or reactivated.
 */
#include "staff/views/rotationoverviewview.h"

#include "calendar/schoolcalendar.h"
#include "widgets/periodtableprint.h"
#include "widgets/periodtableview.h"
#include "shell/rights.h"
#include "shell/sharedvalues.h"
#include "widgets/workspace.h"
#include "shell/views/rightsgate.h"
#include "widgets/viewsupport.h"
#include "staff/rotation.h"
#include "persons/views/annualplanningcommands.h"
#include "persons/views/annualplanningdialogs.h"
#include "staff/views/personnelview.h"
#include "staff/views/planningevents.h"
#include "staff/views/rotationdialog.h"
#include "store/errors.h"
#include "widgets/mdiactivation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>


namespace calvenor::staff {

namespace {
const QString kModule = QStringLiteral("Saisie_modele_semaine_annuel");
const QString kMenu = QStringLiteral("M_saisie_modele_semaine");

QString dayText(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}
} // namespace

RotationOverviewView::RotationOverviewView(Store &store, QMdiArea *area, QWidget *parent)
    : QWidget(parent), m_store(store), m_area(area)
{
    setObjectName(kModule);
    setWindowTitle(tr("Rotation des modèles de semaine"));
    m_table = new PeriodTableView(this);
    m_table->setObjectName(QStringLiteral("Tableau_annuel"));
    // The outside-contract test comes before the empty test, so a week outside the contract reads
    // "hors contrat" whatever its value. The tooltip reads as "row label - column tooltip : what".
    m_table->setToolTipProvider([this](int row, int column) {
        const PeriodTable &t = m_table->table();
        QString what;
        if (m_overview.outsideContract(row, column))
            what = tr("hors contrat");
        else if (t.value(row, column) == 0)
            what = tr("aucun modèle");
        else
            what = t.look(row, column).toolTip;
        return t.row(row).label + QStringLiteral(" - ") + t.column(column).toolTip + QStringLiteral(" : ") + what;
    });
    connect(m_table, &PeriodTableView::statusTextChanged, this, &RotationOverviewView::setStatus);
    connect(m_table, &PeriodTableView::contextMenuRequested, this, [this](int row, int column, const QPoint &pos) {
        if (QMenu *menu = prepareContextMenu(row, column)) {
            menu->exec(pos);
        }
    });
    // prepareContextMenu returns null outside the week cells and sets m_row, m_person and m_week,
    // which Affectation_semaine reads. Read-only rows ignore the double-click.
    connect(m_table, &PeriodTableView::cellActivated, this, [this](int row, int column) {
        // A double-click gives the week a template, as the menu's second command.
        if (prepareContextMenu(row, column) && rowWritable(row))
            Affectation_semaine();
    });
    connect(m_table, &PeriodTableView::labelActivated, this, [this](int row) {
        // The person's record.
        const qint64 code = m_table->table().row(row).key;
        // Rows whose key is not positive have no record to open.
        if (code > 0)
            openPersonnel(m_area, m_store, code);
    });

    m_menu = new QMenu(this);
    m_menu->setObjectName(kMenu);
    QAction *rotation = m_menu->addAction(tr("Créer un rotation de semaine"));
    rotation->setObjectName(kMenu + QStringLiteral("_creation_rotation"));
    connect(rotation, &QAction::triggered, this, &RotationOverviewView::Rotation_semaine);
    QAction *assign = m_menu->addAction(tr("Affecter un modèle de semaine"));
    assign->setObjectName(kMenu + QStringLiteral("_affectation"));
    connect(assign, &QAction::triggered, this, &RotationOverviewView::Affectation_semaine);

    m_legend = new QLabel(this);
    m_legend->setObjectName(QStringLiteral("Legende"));
    m_legend->setWordWrap(true);
    m_legend->setTextFormat(Qt::RichText);

    auto *refreshButton = new QPushButton(tr("Rafraichir"), this);
    refreshButton->setObjectName(QStringLiteral("Bt_Rafraichir"));
    auto *print = new QPushButton(tr("Imprimer"), this);
    print->setObjectName(QStringLiteral("Imprimer"));
    auto *exportButton = new QPushButton(tr("Exporter"), this);
    exportButton->setObjectName(QStringLiteral("Exporter"));
    exportButton->setToolTip(tr("Enregistrer le tableau dans un classeur (.xlsx)"));
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Fermer"));
    connect(refreshButton, &QPushButton::clicked, this, &RotationOverviewView::refresh);
    connect(print, &QPushButton::clicked, this, &RotationOverviewView::Imprimer);
    connect(exportButton, &QPushButton::clicked, this, &RotationOverviewView::Exporter);
    connect(close, &QPushButton::clicked, this, [this] { closeView(this); });
    setCancelButton(this, close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(refreshButton);
    buttons->addWidget(print);
    buttons->addWidget(exportButton);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_legend);
    layout->addLayout(buttons);
    // Construction builds the table once. m_justBuilt keeps the first activation from building it
    // again.
    refresh();
}

void RotationOverviewView::setStatus(const QString &text)
{
    if (auto *main = Workspace::of(this))
        main->setStatusText(text);
}

void RotationOverviewView::refresh()
{
    WaitCursor wait;
    try {
        // A positive shared school year wins. Otherwise the year comes from the school calendar
        // loaded from the store.
        m_schoolYear = shared().Annee_scolaire > 0 ? shared().Annee_scolaire : calendar::SchoolCalendar::load(m_store)->schoolYear();
        m_overview = buildRotationOverview(m_store, m_schoolYear);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Mise_en_forme_tableau_annuel"), kModule);
        // After a store error the view shows an empty overview rather than the previous table, so
        // the legend and cells stay consistent.
        m_overview = RotationOverview();
    }
    m_table->setTable(m_overview.table);
    showLegend();
    setStatus(tr("Prêt."));
}

void RotationOverviewView::activated()
{
    // The first activation is the opening, which has just built the table.
    if (m_justBuilt) {
        m_justBuilt = false;
        return;
    }
    refresh();
}

void RotationOverviewView::showLegend()
{
    // The templates that appear, then the two colours without a template.
    const auto swatch = [](Colour colour, const QString &caption) {
        const QColor c = screenColour(colour);
        // Each item on one line: no break at its blanks nor its hyphens.
        QString text = caption.toHtmlEscaped();
        // Escaping comes first; otherwise the inserted "&nbsp;" entities would be escaped into
        // literal text. Non-breaking hyphens and spaces keep each legend item on one line.
        text.replace(QLatin1Char('-'), QChar(0x2011)).replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
        // Four non-breaking spaces on the template's screen colour form the swatch, followed by
        // the escaped caption.
        return QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>&nbsp;%2").arg(c.name(), text);
    };
    QStringList items;
    for (qint64 code : m_overview.templatesShown()) {
        const RotationOverview::Template &t = m_overview.templates.value(code);
        items << swatch(t.colour, t.name);
    }
    // The fixed entries follow the templates: white for weeks with no template, then the
    // outside-contract colour.
    items << swatch(white, tr("Sans modèle")) << swatch(kWeekOutsideContract, tr("Hors contrat"));
    m_legend->setText(items.join(QStringLiteral(" &nbsp; ")));
}

bool RotationOverviewView::rowWritable(int row) const
{
    return row >= 0 && row < m_overview.table.rowCount() && !m_overview.table.row(row).readOnly;
}

QMenu *RotationOverviewView::prepareContextMenu(int row, int column)
{
    // Outside the table the call returns null and leaves the previously stored person, contract
    // and week unchanged.
    if (row < 0 || column < 0 || row >= m_overview.table.rowCount() || column >= m_overview.table.columnCount())
        return nullptr;
    m_row = row;
    m_person = m_overview.table.row(row).key;
    // contracts is read at the same index as the table row, giving that person's contract start
    // and end.
    m_debut = m_overview.contracts[std::size_t(row)].first;
    m_fin = m_overview.contracts[std::size_t(row)].second;
    m_week = m_overview.table.column(column).date;
    const bool write = rowWritable(row);
    // On read-only rows the menu still opens, with both commands disabled rather than hidden.
    for (QAction *a : m_menu->actions())
        a->setEnabled(write);
    return m_menu;
}

void RotationOverviewView::Rotation_semaine()
{
    // m_row starts at -1, so this does nothing until a cell has been prepared.
    if (!rowWritable(m_row) || m_person <= 0)
        return;
    QList<persons::TemplateChoice> templates;
    try {
        templates = persons::templateChoices(m_store);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), QStringLiteral("Rotation_semaine"));
        return;
    }
    // The period proposed: the person's contract within the school year.
    const QDate yearStart(m_schoolYear, 9, 1);
    const QDate yearEnd(m_schoolYear + 1, 8, 31);
    const QDate first = m_debut.isValid() ? m_debut : yearStart;
    const QDate last = m_fin.isValid() ? m_fin : yearEnd;
    // The person is captured by value, so both functions and the signal act on the person of this
    // click.
    const qint64 person = m_person;
    RotationDialog dialog(
        templates, first, last,
        [this, person](const QList<qint64> &positions, const QDate &from, const QDate &to) {
            WaitCursor wait;
            return persons::runPlanningCommand(
                nullptr, m_store, tr("Créer une rotation de semaine"), [&] { return assignRotation(m_store, person, from, to, positions); },
                {}, QStringLiteral("Affecter_Click"), this);
        },
        [this, person] {
            return persons::runPlanningCommand(
                nullptr, m_store, tr("Suppression des modèles de semaines affectés"), [&] { return removeAllAssignments(m_store, person); },
                {}, QStringLiteral("Suppression_Click"), this);
        },
        this);
    dialog.exec();
    // The table is rebuilt and others are notified only when the dialog reports that something was
    // written.
    if (dialog.changedSomething()) {
        refresh();
        Q_EMIT PlanningEvents::instance().annualPlanningChanged(person);
    }
}

void RotationOverviewView::Affectation_semaine()
{
    if (!rowWritable(m_row) || m_person <= 0 || !m_week.isValid())
        return;
    QList<persons::TemplateChoice> templates;
    std::optional<qint64> current;
    try {
        templates = persons::templateChoices(m_store);
        // An empty result means the week has no template; value_or(0) turns it into the dialog's
        // empty choice.
        current = persons::weekTemplate(m_store, m_person, m_week);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), QStringLiteral("Affectation_semaine"));
        return;
    }
    const QString label = m_overview.table.row(m_row).label + QStringLiteral(" - ")
        + tr("Semaine du %1 au %2").arg(dayText(m_week), dayText(m_week.addDays(6)));
    persons::TemplateAssignDialog dialog(templates, current.value_or(0), label, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const qint64 person = m_person;
    const QDate week = m_week;
    bool changed = false;
    // Assign writes at once. Remove asks for confirmation first, and a refused confirmation leaves
    // changed false.
    if (dialog.choice() == persons::TemplateAssignDialog::Choice::Assign) {
        const qint64 chosen = dialog.chosenTemplate();
        changed = persons::runPlanningCommand(
            nullptr, m_store, tr("Affecter un modèle de semaine"), [&] { return persons::assignWeekTemplate(m_store, person, week, chosen); }, {},
            QStringLiteral("Enregistrer_Click"), this);
    } else if (dialog.choice() == persons::TemplateAssignDialog::Choice::Remove
               && askYesNo(this, tr("Suppression de la semaine"), tr("Etes vous sûr de vouloir supprimer cette semaine ?"))) {
        changed = persons::runPlanningCommand(
            nullptr, m_store, tr("Supprimer le modèle de la semaine"), [&] { return persons::removeWeekTemplate(m_store, person, week); }, {},
            QStringLiteral("Supprimer_Click"), this);
    }
    if (changed) {
        refresh();
        Q_EMIT PlanningEvents::instance().annualPlanningChanged(person);
    }
}

void RotationOverviewView::Imprimer()
{
    PeriodPrintJob job;
    // The printed legend follows the screen's order: the shown templates, then "Sans modèle", then
    // "Hors contrat".
    job.table = m_overview.table;
    job.footer = shared().Pied_de_page;
    // The legend as the screen shows it.
    for (qint64 code : m_overview.templatesShown())
        job.legend.append({m_overview.templates.value(code).name, m_overview.templates.value(code).colour});
    job.legend.append({tr("Sans modèle"), white});
    job.legend.append({tr("Hors contrat"), kWeekOutsideContract});
    showPeriodTablePrintPreview(job, this, QStringLiteral("Imprimer_Click"), kModule);
}

void RotationOverviewView::Exporter()
{
    // For school year Y the export title ends with "Y-Y+1".
    exportPeriodTable(this, m_overview.table, tr("Rotation des modèles de semaine %1-%2").arg(m_schoolYear).arg(m_schoolYear + 1),
                               tr("Rotations"), QStringLiteral("Exporter_Click"), kModule);
}

RotationOverviewView *openRotationOverview(QMdiArea *area, Store &store)
{
    QWidget *parent = area ? area->window() : nullptr;
    // The rights gate decides before any view is found or created; refusal returns null.
    if (!passRightsGate(store, parent))
        return nullptr;
    if (area) {
        // An existing overview in the area is brought forward, restored from minimised or
        // maximised, and rebuilt instead of opening a second one.
        for (QMdiSubWindow *w : area->subWindowList())
            if (auto *view = qobject_cast<RotationOverviewView *>(w->widget())) {
                area->setActiveSubWindow(w);
                w->showNormal();
                view->refresh();
                return view;
            }
        auto *view = new RotationOverviewView(store, area);
        QMdiSubWindow *sub = area->addSubWindow(view);
        // Closing the sub-window deletes it and the view with it.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // Each later activation of the sub-window calls activated(), which rebuilds the table.
        watchActivation(area, sub, view, [view] { view->activated(); });
        // The size is capped at 1400 by 700 and otherwise leaves 20 pixels of the area free on
        // each axis.
        sub->resize(qMin(1400, area->width() - 20), qMin(700, area->height() - 20));
        sub->show();
        keepInsideArea(sub);
        return view;
    }
    // Without an area the view opens as its own top-level window.
    auto *view = new RotationOverviewView(store, nullptr);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->resize(1300, 700);
    view->show();
    return view;
}

} // namespace calvenor::staff
