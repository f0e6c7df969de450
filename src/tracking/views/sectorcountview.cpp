/*
 * Shows the planned hours of each person over a chosen period as a cross-table of persons against
 * sectors, with a total for each row and each column. The constructor builds two date edits set to
 * the school year and runs Afficher at once. Afficher calls countSectors with a progress callback,
 * keeps the result in m_count and hands the layout from sectorTable to the table view. Printing
 * and export both read m_count, so they show the last finished count, not dates edited since.
 * openSectorCount keeps one view for each grouping in the workspace.
 */
#include "tracking/views/sectorcountview.h"

#include "widgets/periodtableview.h"
#include "shell/sharedvalues.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "tracking/views/countsupport.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace calvenor::tracking {

namespace {

QString date(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Uses the shared school year when it is above zero. Otherwise it steps back eight months from
// today, so any day from September to the following August gives the year the school year began
// in: a day in August falls back to December of the year before, and a day in September falls back
// to January of the same year.
int schoolYear()
{
    return shared().Annee_scolaire > 0 ? shared().Annee_scolaire : QDate::currentDate().addMonths(-8).year();
}

} // namespace

QString SectorCountView::viewName(SectorGrouping grouping)
{
    return grouping == SectorGrouping::Activity ? QStringLiteral("Decompte_par_sa") : QStringLiteral("Decompte_par_sg");
}

SectorCountView::SectorCountView(Store &store, SectorGrouping grouping, QWidget *parent)
    : QWidget(parent), m_store(store), m_grouping(grouping)
{
    // The object name is also the name openSectorCount passes to findView and showView, so each
    // grouping gets its own window.
    setObjectName(viewName(grouping));
    setWindowTitle(sectorCountTitle(grouping));

    const auto dateEdit = [this](const QString &name, const QDate &d) {
        auto *e = new QDateEdit(d, this);
        e->setObjectName(name);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return e;
    };
    m_from = dateEdit(QStringLiteral("Date_debut"), QDate(schoolYear(), 9, 1));
    m_to = dateEdit(QStringLiteral("Date_fin"), QDate(schoolYear() + 1, 8, 31));
    auto *show = new QPushButton(tr("Afficher"), this);
    show->setObjectName(QStringLiteral("Afficher"));
    connect(show, &QPushButton::clicked, this, &SectorCountView::Afficher);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Période du"), this));
    top->addWidget(m_from);
    top->addWidget(new QLabel(tr("au"), this));
    top->addWidget(m_to);
    top->addWidget(show);
    top->addStretch(1);

    m_table = new PeriodTableView(this);
    m_table->setObjectName(QStringLiteral("Tableau"));
    // Status text from the table goes straight to the global status bar through showStatus.
    connect(m_table, &PeriodTableView::statusTextChanged, this, &showStatus);

    const auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    QPushButton *exportButton = button(QStringLiteral("Exporter"), tr("Exporter dans un fichier Excel"));
    QPushButton *print = button(QStringLiteral("Imprimer"), tr("Imprimer"));
    QPushButton *close = button(QStringLiteral("Fermer"), tr("Fermer"));
    connect(exportButton, &QPushButton::clicked, this, &SectorCountView::Exporter);
    connect(print, &QPushButton::clicked, this, &SectorCountView::Imprimer);
    connect(close, &QPushButton::clicked, this, [this] { closeView(this); });
    setCancelButton(this, close);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(exportButton);
    bottom->addWidget(print);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);
    resize(1100, 600);
    // Counting here means the view opens already filled for the default school year.
    Afficher();
}

PeriodTable SectorCountView::sectorTable(const SectorCount &count)
{
    PeriodTable t;
    t.title = sectorCountTitle(count.grouping);
    t.corner = QStringLiteral("Personnel");
    t.setHeaderRowCount(1);
    t.labelWidth = 210;
    t.columnWidth = 86;
    t.rowHeight = 48;
    QVector<PeriodColumn> columns;
    for (const SectorColumn &c : count.columns) {
        // The width grows with the trimmed name, by 6.5 for each character plus 16, and stays
        // between the default 86 and 170. A 20-character name gives 20*13/2+16 = 146; a
        // 5-character name gives 48, which is raised to 86; a 30-character name gives 211, which
        // is cut to 170.
        PeriodColumn column(QDate(), {c.name}, c.name);
        // Wide enough for its heading.
        column.width = std::clamp(int(c.name.trimmed().size()) * 13 / 2 + 16, t.columnWidth, 170);
        columns.append(column);
    }
    // The Total column is added last, so once the columns are set its index is columnCount()-1.
    columns.append(PeriodColumn(QDate(), {QStringLiteral("Total")}, QStringLiteral("Total")));
    t.setColumns(std::move(columns));
    const int totalColumn = t.columnCount() - 1;
    // Each cell shows the hours as centred text, and its tooltip names the person and the column
    // so a cell can be placed in a wide table.
    const auto put = [&t](int row, int column, double hours, bool bold, const QString &tip) {
        CellLook look(sectorHoursText(hours), std::nullopt, tip);
        look.centred = true;
        look.bold = bold;
        t.setCell(row, column, PeriodCell(look));
    };
    for (const SectorCountRow &r : count.rows) {
        PeriodRow row(r.person, r.label);
        row.toolTip = r.label;
        const int i = t.addRow(row);
        const QString who = r.nom + QLatin1Char(' ') + r.prenom;
        // Hours are matched to columns by position: r.hours[c] goes under count.columns[c].
        for (std::size_t c = 0; c < r.hours.size(); ++c)
            put(i, int(c), r.hours[c], false, who + QStringLiteral(" - ") + count.columns[c].name);
        put(i, totalColumn, r.total, true, who + QStringLiteral(" - Total"));
    }
    // The closing Total row has person key 0 and bold cells; it holds each column's total and then
    // the grand total.
    PeriodRow totalRow(0, QStringLiteral("Total"));
    totalRow.bold = true;
    const int i = t.addRow(totalRow);
    for (std::size_t c = 0; c < count.columnTotals.size(); ++c)
        put(i, int(c), count.columnTotals[c], true, QStringLiteral("Total - ") + count.columns[c].name);
    put(i, totalColumn, count.total, true, QStringLiteral("Total"));
    return t;
}

void SectorCountView::Afficher()
{
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    QProgressDialog progress(tr("Décompte des heures en cours..."), tr("Annuler"), 0, 100,
                             Workspace::instance() ? Workspace::instance()->frameWidget() : nullptr);
    progress.setWindowTitle(sectorCountTitle(m_grouping));
    progress.setWindowModality(Qt::WindowModal);
    // A count that ends within 400 ms shows no progress dialog. A longer one shows it, modal to
    // the workspace frame when there is one.
    progress.setMinimumDuration(400);
    bool cancelled = false;
    SectorCount count;
    try {
        WaitCursor wait;
        count = countSectors(m_store, m_grouping, from, to, std::nullopt,
                             [&](int done, int total, const QString &name) {
                                 // The percentage is an integer: 50 persons done out of 200 gives
                                 // 25, and a total of 0 reads as 100.
                                 const int percent = total > 0 ? done * 100 / total : 100;
                                 // Status and progress change only on every 25th person, so the
                                 // callback stays cheap on long counts.
                                 if (done % 25 == 0) {
                                     showStatus(tr("Recherche pour : %1 - %2 % effectué.").arg(name).arg(percent));
                                     progress.setValue(percent);
                                 }
                                 // The callback returns true as long as Annuler has not been
                                 // pressed.
                                 return !progress.wasCanceled();
                             },
                             &cancelled);
    } catch (const Refusal &r) {
        // On either failure the view returns early, so m_count and the table keep the previous
        // count.
        showRefusal(this, r);
        return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Decompte_heure_sa"), objectName());
        return;
    }
    progress.reset();
    showStatus(tr("Prêt"));
    if (cancelled)
        return; // the table keeps the last count shown
    // Only a count that finished without being cancelled replaces m_count and rebuilds the table.
    m_count = std::move(count);
    m_table->setTable(sectorTable(m_count));
}

PeriodPrintJob SectorCountView::printJob() const
{
    PeriodPrintJob job;
    job.table = m_table->table();
    // The header dates come from m_count, so they match the printed table even if the date edits
    // were changed without pressing Afficher.
    job.header = sectorCountTitle(m_grouping) + tr(" du %1 au %2").arg(date(m_count.from), date(m_count.to));
    job.footer = shared().Pied_de_page;
    return job;
}

void SectorCountView::Imprimer()
{
    showPeriodTablePrintPreview(printJob(), this, QStringLiteral("Imprimer_Click"), objectName());
}

bool SectorCountView::exportTo(const QString &path, bool quiet)
{
    // The single sheet is built from m_count; quiet is passed through to writeWorkbook unchanged.
    return writeWorkbook(this, path, {sectorCountSheet(m_count, tr("Décompte"))}, QStringLiteral("Exporter_Click"), objectName(),
                         quiet);
}

void SectorCountView::Exporter()
{
    const QString path = askWorkbookPath(this, sectorCountTitle(m_grouping));
    // Nothing is written when no path comes back from the file chooser.
    if (!path.isEmpty())
        exportTo(path);
}

SectorCountView *openSectorCount(Workspace *window, Store &store, SectorGrouping grouping)
{
    if (!window)
        return nullptr;
    const QString name = SectorCountView::viewName(grouping);
    // This is checked before showView, because showView creates the view when it is missing. Only
    // a newly created window is moved to the top-left corner and sized to fill the MDI viewport;
    // one that was already open keeps its place and size.
    const bool opened = window->findView(name) != nullptr;
    auto *view = qobject_cast<SectorCountView *>(window->showView(name, [&] { return new SectorCountView(store, grouping); }));
    if (view && !opened)
        if (auto *sub = qobject_cast<QMdiSubWindow *>(view->parentWidget())) {
            sub->move(0, 0);
            sub->resize(window->mdiArea()->viewport()->size());
        }
    return view;
}

} // namespace calvenor::tracking
