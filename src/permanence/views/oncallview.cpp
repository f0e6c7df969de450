/*
 * Shows and edits the on-call weekends of one school year. Rafraichir loads an OnCallTable from
 * the store into m_data and hands the grid a PeriodTable built from it. A cell activation goes to
 * toggle, which changes the store and then reloads everything. The grid's row and column indexes
 * are read as positions in m_data.persons and m_data.saturdays, which is why toggle checks them
 * against m_data.
 */
#include "permanence/views/oncallview.h"

#include "permanence/permanencegrids.h"
#include "permanence/views/permanenceevents.h"
#include "widgets/periodtableprint.h"
#include "widgets/periodtableview.h"
#include "shell/refusal.h"
#include "shell/sharedvalues.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "store/store.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvenor::permanence {

namespace {
const QString kModule = QStringLiteral("Astreintes");
}

OnCallView::OnCallView(Store &store, int year, QWidget *parent)
    : QWidget(parent), m_store(store), m_year(year > 0 ? year : shared().Annee_scolaire)
{
    // When neither the caller nor the shared school year gives a year, the current date decides.
    // From September on, the school year starts in this calendar year; before September it started
    // in the previous one, so a March date gives the year before.
    if (m_year <= 0)
        m_year = QDate::currentDate().month() >= 9 ? QDate::currentDate().year() : QDate::currentDate().year() - 1;
    setObjectName(QStringLiteral("Astreintes"));
    setWindowTitle(tr("Planning des astreintes"));

    m_grid = new PeriodTableView(this);
    m_grid->setObjectName(QStringLiteral("Tableau_annuel"));
    connect(m_grid, &PeriodTableView::cellActivated, this, &OnCallView::toggle);
    connect(m_grid, &PeriodTableView::statusTextChanged, this, [](const QString &text) {
        if (Workspace *main = Workspace::instance())
            main->setStatusText(text);
    });

    auto *legend = new QLabel(this);
    legend->setObjectName(QStringLiteral("Shape1"));
    legend->setFixedSize(16, 16);
    legend->setAutoFillBackground(true);
    legend->setFrameShape(QFrame::Box);
    QPalette p = legend->palette();
    p.setColor(QPalette::Window, toQColor(shared().couleur_astreinte));
    legend->setPalette(p);
    auto *print = new QPushButton(tr("Imprimer"), this);
    print->setObjectName(QStringLiteral("Imprimer"));
    auto *refresh = new QPushButton(tr("Rafraichir le tableau"), this);
    refresh->setObjectName(QStringLiteral("Rafraichir"));
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Fermer"));
    connect(print, &QPushButton::clicked, this, &OnCallView::Imprimer);
    connect(refresh, &QPushButton::clicked, this, &OnCallView::Rafraichir);
    connect(close, &QPushButton::clicked, this, [this] { closeView(this); });

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(legend);
    bottom->addWidget(new QLabel(tr("Week-end d'astreinte"), this));
    bottom->addStretch(1);
    bottom->addWidget(refresh);
    bottom->addWidget(print);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(1200, 520);
    Rafraichir();
}

void OnCallView::Rafraichir()
{
    WaitCursor wait;
    try {
        m_data = loadOnCallTable(m_store, m_year);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Mise_en_forme_tableau_annuel"), kModule);
        // On a read error the grid is still redrawn, from an empty table, so no stale rows stay on
        // screen.
        m_data = OnCallTable();
    }
    PeriodTable table = onCallPeriodTable(m_data, shared().couleur_astreinte);
    table.title = tr("Planning des astreintes %1-%2").arg(m_year).arg(m_year + 1);
    m_grid->setTable(std::move(table));
    if (Workspace *main = Workspace::instance())
        main->showReady();
}

void OnCallView::toggle(int row, int column)
{
    // Activations outside the loaded persons and Saturdays are ignored.
    if (row < 0 || row >= int(m_data.persons.size()) || column < 0 || column >= int(m_data.saturdays.size()))
        return;
    const OnCallPerson &p = m_data.persons[std::size_t(row)];
    // Only rows the user may write can be toggled.
    if (p.level != AccessLevel::Ecriture)
        return;
    // The code is copied because Rafraichir replaces m_data, which would leave p dangling.
    const qint64 code = p.code;
    try {
        toggleOnCall(m_store, code, m_data.saturdays[std::size_t(column)]);
    } catch (const Refusal &r) {
        showRefusal(this, r);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Affecter_astreinte"), kModule);
    }
    // The table is reread and other views are notified even when the change failed, so the grid
    // shows what the store holds.
    Rafraichir();
    PermanenceEvents::instance().notifyDaysChanged({code});
}

void OnCallView::Imprimer()
{
    PeriodPrintJob job;
    job.table = m_grid->table();
    job.header = tr("Planning des astreintes");
    job.footer = shared().Pied_de_page;
    job.legend = {{tr("Week-end d'astreinte"), shared().couleur_astreinte}};
    showPeriodTablePrintPreview(job, this, QStringLiteral("Imprimer_Click"), kModule);
}

void OnCallView::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape closes the view; other keys, and Escape with modifiers, go to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeView(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace calvenor::permanence
