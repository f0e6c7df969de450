/*
 * A year grid of persons by weeks for the school year. lay loads m_year and builds a PeriodTable
 * with one row per person and one column per week; each cell is coloured by the week's state and
 * holds its record. The tooltip, the double-click and every command index m_year by table row and
 * column, so m_year must match the table shown. Editing one week redraws only that person's row,
 * while filling or clearing weeks and days reloads the whole year. Changes are refused on rows
 * whose person lacks the write right.
 */
#include "tracking/views/hoursyearview.h"

#include "store/timevalues.h"
#include "office/periodtable.h"
#include "widgets/periodtableprint.h"
#include "widgets/periodtableview.h"
#include "shell/sharedvalues.h"
#include "widgets/errorbox.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "tracking/actualhours.h"
#include "tracking/views/weekhoursview.h"
#include "weeks/views/datetimedialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvenor::tracking {

namespace {

const QString kModule = QStringLiteral("Saisie_horaire_annuel");

QString date(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// The look of each state: its colour, no text.
int lookOf(PeriodTable &t, WeekState state)
{
    // Asks the table for the look id of the state's colour, with no text, for each cell filled.
    return t.lookId(CellLook(QString(), Colour(weekStateColour(state))));
}

void fillRow(PeriodTable &t, int row, const YearPerson &p)
{
    // The loop stops at whichever is shorter, the person's weeks or the table's columns.
    for (int c = 0; c < int(p.weeks.size()) && c < t.columnCount(); ++c) {
        const YearWeek &w = p.weeks[std::size_t(c)];
        t.setLook(row, c, lookOf(t, w.state));
        // The cell's value is the week's record, so the tooltip's test `record != 0` tells entered
        // weeks from the rest.
        t.setValue(row, c, w.record);
    }
}

QWidget *legendItem(QWidget *parent, WeekState state)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *swatch = new QFrame(box);
    swatch->setFrameShape(QFrame::Box);
    swatch->setFixedSize(16, 16);
    swatch->setAutoFillBackground(true);
    QPalette palette = swatch->palette();
    // The same colour as the grid cells and the printed legend, so the on-screen legend matches
    // both.
    palette.setColor(QPalette::Window, toQColor(weekStateColour(state)));
    swatch->setPalette(palette);
    layout->addWidget(swatch);
    layout->addWidget(new QLabel(weekStateLegend(state), box));
    return box;
}

} // namespace

QString HoursYearView::readOnlyMessage()
{
    return tr("Vous n'avez pas les droits pour modifier la saisie des horaires de cette personne.");
}

HoursYearView::HoursYearView(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(kModule);
    setWindowTitle(tr("Suivi des heures"));

    m_table = new PeriodTableView(this);
    m_table->setObjectName(QStringLiteral("Tableau_annuel"));
    m_table->setToolTipProvider([this](int row, int column) -> QString {
        // The view may ask for cells outside the loaded year, for example while it reloads; those
        // get no tooltip.
        if (row < 0 || row >= int(m_year.persons.size()) || column < 0 || column >= m_year.weekCount)
            return QString();
        const YearPerson &p = m_year.persons[std::size_t(row)];
        const YearWeek &w = p.weeks[std::size_t(column)];
        QString text = tr("%1 - %2").arg(p.name, weekText(column));
        // An entered week shows realised and theoretical hours. Otherwise the tooltip tells a week
        // outside the contract from one not yet entered.
        if (w.record != 0)
            text += tr(" : réalisé %1, théorique %2").arg(Decimal_to_heure(w.total), Decimal_to_heure(w.theoretical));
        else if (w.state == WeekState::OutsideContract)
            text += tr(" : hors contrat");
        else
            text += tr(" : non saisie");
        return text;
    });
    connect(m_table, &PeriodTableView::cellActivated, this, [this](int row, int column) {
        // A double-click does nothing on a row the user may only read.
        if (row >= 0 && row < int(m_year.persons.size()) && m_year.persons[std::size_t(row)].write) {
            // The current cell is set first, because Affiche_semaine reads the current row and
            // column from the table.
            setCurrentCell(row, column);
            Affiche_semaine();
        }
    });
    connect(m_table, &PeriodTableView::statusTextChanged, this, &HoursYearView::setStatus);

    const auto button = [this](const QString &name, const QString &caption, void (HoursYearView::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto *commands = new QHBoxLayout;
    commands->addWidget(button(QStringLiteral("Affiche_semaine"), tr("Afficher la semaine"), &HoursYearView::Affiche_semaine));
    commands->addWidget(button(QStringLiteral("Saisie_semaine_globale"), tr("Saisie hebdomadaire automatique"),
                               &HoursYearView::Saisie_semaine_globale));
    commands->addWidget(button(QStringLiteral("Effacement_semaine_globale"), tr("Effacement hebdomadaire"),
                               &HoursYearView::Effacement_semaine_globale));
    // The object names "Command1" and "Command2" also name the procedures in the error reports
    // below.
    commands->addWidget(button(QStringLiteral("Command2"), tr("Effacement hebdomadaire unipersonnel"),
                               &HoursYearView::Effacement_semaine_personne));
    commands->addWidget(button(QStringLiteral("Command1"), tr("Effacer une journée"), &HoursYearView::Effacer_journee));
    commands->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(legendItem(this, WeekState::Unchanged));
    bottom->addSpacing(16);
    bottom->addWidget(legendItem(this, WeekState::Modified));
    bottom->addStretch(1);
    bottom->addWidget(button(QStringLiteral("Rafraichir"), tr("Rafraichir le tableau"), &HoursYearView::Rafraichir));
    bottom->addWidget(button(QStringLiteral("Imprimer"), tr("Imprimer"), &HoursYearView::Imprimer));
    bottom->addWidget(button(QStringLiteral("Exporter"), tr("Exporter"), &HoursYearView::Exporter));
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Fermer"));
    connect(close, &QPushButton::clicked, this, [this] { closeView(this); });
    setCancelButton(this, close);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(commands);
    layout->addLayout(bottom);
    resize(1100, 560);
    // Loads and shows the year as soon as the view is built.
    lay();
}

void HoursYearView::setStatus(const QString &text)
{
    if (Workspace *main = Workspace::instance())
        main->setStatusText(text);
}

QString HoursYearView::weekText(int column) const
{
    const QDate monday = m_year.monday(column);
    // The end date is the Sunday, six days after the column's Monday.
    return tr("semaine n°%1 du %2 au %3").arg(m_year.weekNumber(column)).arg(date(monday), date(monday.addDays(6)));
}

PeriodTable HoursYearView::buildTable() const
{
    PeriodTable t;
    t.title = tr("Suivi des heures");
    t.corner = tr("Personnel");
    // Two header rows: the month over its weeks, then the week number.
    t.setHeaderRowCount(2);
    t.labelWidth = 170;
    t.columnWidth = 22;
    t.rowHeight = 18;
    // Each week number stands apart; the months merge over their weeks.
    t.setHeaderRowMerged(1, false);
    QVector<PeriodColumn> columns;
    columns.reserve(m_year.weekCount);
    for (int c = 0; c < m_year.weekCount; ++c) {
        const QDate monday = m_year.monday(c);
        QString tip = weekText(c);
        // The tooltip opens with a capital letter: "semaine …" becomes "Semaine …".
        tip[0] = tip.at(0).toUpper();
        columns.append(PeriodColumn(monday, {m_year.monthHeader(c), QString::number(m_year.weekNumber(c))}, tip));
    }
    t.setColumns(std::move(columns));
    for (const YearPerson &p : m_year.persons) {
        // The row key is the person's code, which is what rowOf looks up in redrawRow.
        PeriodRow row(p.code, p.name);
        row.readOnly = !p.write;
        if (!p.write)
            row.toolTip = tr("%1 (lecture seule)").arg(p.name);
        fillRow(t, t.addRow(row), p);
    }
    return t;
}

void HoursYearView::lay()
{
    try {
        WaitCursor wait;
        // Uses the school year from the shared values when it is positive, and the current
        // calendar year otherwise.
        m_year = loadHoursYear(m_store, shared().Annee_scolaire > 0 ? shared().Annee_scolaire : QDate::currentDate().year(), shared());
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Affiche_tableau"), kModule);
        // On failure m_year and the table keep their previous content.
        return;
    }
    m_table->setTable(buildTable());
    setStatus(tr("Prêt"));
}

void HoursYearView::Rafraichir()
{
    lay();
}

void HoursYearView::redrawRow(qint64 person)
{
    // A person with no row in the year is ignored.
    const int row = m_year.rowOf(person);
    if (row < 0)
        return;
    std::optional<YearPerson> p;
    try {
        // The row's existing write right is passed on, so reloading one row keeps it.
        p = loadHoursYearPerson(m_store, m_year, person, m_year.persons[std::size_t(row)].write);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Affiche_tableau"), kModule);
        return;
    }
    if (!p) {
        lay(); // the person is gone
        return;
    }
    // m_year is updated before the table, so tooltips and commands see the new weeks. Only this
    // row's cells are refilled.
    m_year.persons[std::size_t(row)] = *p;
    m_table->updateTable([&](PeriodTable &t) { fillRow(t, row, *p); });
}

void HoursYearView::setCurrentCell(int row, int column)
{
    m_table->setCurrentCell(row, column);
}

bool HoursYearView::currentWeek(int &column)
{
    // Writes the table's current column into `column`. When it is not a week, it tells the user
    // and returns false so the caller stops.
    column = m_table->currentColumn();
    if (column >= 0 && column < m_year.weekCount)
        return true;
    inform(this, tr("Suivi des heures"), tr("Choisissez d'abord une semaine dans le tableau."));
    return false;
}

void HoursYearView::Affiche_semaine()
{
    const int row = m_table->currentRow();
    int column = -1;
    // The row is checked first, so without a valid row the method stops without the "choose a
    // week" message.
    if (row < 0 || row >= int(m_year.persons.size()) || !currentWeek(column))
        return;
    // A copy, not a reference: redrawRow replaces m_year.persons[row], and lay replaces all of
    // m_year, while p.code and monday are still in use.
    const YearPerson p = m_year.persons[std::size_t(row)];
    if (!p.write) {
        showError(this, tr("Saisie des horaires"), readOnlyMessage(), {}, QMessageBox::Critical);
        return;
    }
    const QDate monday = m_year.monday(column);
    // The week editor runs modally. Only if it reports a change is the row reloaded.
    WeekHoursView view(m_store, p.code, monday, false, this);
    view.exec();
    if (view.A_rafraichir())
        redrawRow(p.code);
    // Emitted whenever the editor closes, whether or not anything changed.
    Q_EMIT weekClosed(p.code, monday);
}

void HoursYearView::Saisie_semaine_globale()
{
    int column = -1;
    if (!currentWeek(column))
        return;
    if (!askYesNo(this, tr("Saisie des semaine"),
                  tr("Etes vous certain de vouloir saisir les emplois du temps pour la semaine n°%1?").arg(m_year.weekNumber(column))))
        return;
    // Records are generated only when at least one person qualifies; the year is reloaded either
    // way.
    const QSet<qint64> persons = writablePersons(m_year, column, true);
    if (!persons.isEmpty()) {
        try {
            WaitCursor wait;
            // The callback shows each person's name in the status bar and always returns true.
            generateWeekRecords(m_store, m_year.monday(column), persons, [this](int, int, const QString &name) {
                if (!name.isEmpty())
                    setStatus(tr("Recherche de l'horaire de la semaine pour : ") + name);
                return true;
            });
        } catch (const Refusal &r) {
            showRefusal(this, r);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Saisie_semaine_globale_Click"), kModule);
        }
    }
    // The year is reloaded after success or failure, so the grid shows what was actually written.
    lay();
}

void HoursYearView::Effacement_semaine_globale()
{
    int column = -1;
    if (!currentWeek(column))
        return;
    if (!askYesNo(this, tr("Suppression des semaine saisies"),
                  tr("Etes vous certain de vouloir supprimer la saisie pour la semaines n°%1").arg(m_year.weekNumber(column))))
        return;
    try {
        deleteWeekRecords(m_store, m_year.monday(column), writablePersons(m_year));
    } catch (const Refusal &r) {
        showRefusal(this, r);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Effacement_semaine_globale_Click"), kModule);
    }
    lay();
}

void HoursYearView::Effacement_semaine_personne()
{
    const int row = m_table->currentRow();
    int column = -1;
    if (row < 0 || row >= int(m_year.persons.size()) || !currentWeek(column))
        return;
    const YearPerson &p = m_year.persons[std::size_t(row)];
    // The write right is checked before the confirmation, so a read-only row never asks.
    if (!p.write) {
        showError(this, tr("Saisie des horaires"), readOnlyMessage(), {}, QMessageBox::Critical);
        return;
    }
    if (!askYesNo(this, tr("Suppression des semaine saisies"),
                  tr("Etes vous certain de vouloir supprimer la saisie pour la semaines n°%1").arg(m_year.weekNumber(column))))
        return;
    try {
        deleteWeekRecords(m_store, m_year.monday(column), QSet<qint64>{p.code});
    } catch (const Refusal &r) {
        showRefusal(this, r);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Command2_Click"), kModule);
    }
    lay();
}

void HoursYearView::Effacer_journee()
{
    // Opens with a null date-time. A cancelled dialog or an invalid date stops here without asking
    // anything.
    weeks::DateTimeDialog chooser(QDateTime(), this);
    chooser.exec();
    if (!chooser.Reponse() || !chooser.Date_en_cours().isValid())
        return;
    const QDate day = chooser.Date_en_cours().date();
    if (!askYesNo(this, tr("Suppression des semaine saisies"),
                  tr("Etes vous certain de vouloir supprimer la saisie pour la journée %1")
                      .arg(QLocale(QLocale::French, QLocale::France).toString(day, QStringLiteral("dddd dd MMMM yyyy")))))
        return;
    try {
        deleteDay(m_store, day, writablePersons(m_year));
    } catch (const Refusal &r) {
        showRefusal(this, r);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Command1_Click"), kModule);
    }
    lay();
}

void HoursYearView::Imprimer()
{
    PeriodPrintJob job;
    job.table = m_table->table();
    // A school year of 2024 gives "2024-2025".
    job.header = tr("Suivi des heures - année scolaire %1-%2").arg(shared().Annee_scolaire).arg(shared().Annee_scolaire + 1);
    job.footer = shared().Pied_de_page;
    // The print legend lists three states, including "outside contract", while the on-screen
    // legend shows two.
    for (WeekState s : {WeekState::Unchanged, WeekState::Modified, WeekState::OutsideContract})
        job.legend.append({weekStateLegend(s), Colour(weekStateColour(s))});
    showPeriodTablePrintPreview(job, this, QStringLiteral("Imprimer_Click"), kModule);
}

void HoursYearView::Exporter()
{
    // Exports the table as currently shown, using the same text for the file name and the sheet.
    exportPeriodTable(this, m_table->table(), tr("Suivi des heures"), tr("Suivi des heures"),
                               QStringLiteral("Exporter_Click"), kModule);
}

HoursYearView *openHoursYearView(Workspace *window, Store &store)
{
    if (!window)
        return nullptr;
    // Checked before showView, so only a newly opened window is moved to the corner and resized to
    // the whole MDI viewport.
    const bool opened = window->findView(kModule) != nullptr;
    auto *view = qobject_cast<HoursYearView *>(window->showView(kModule, [&store] { return new HoursYearView(store); }));
    // A year of weeks needs room: a new window takes the whole area.
    if (view && !opened)
        if (auto *sub = qobject_cast<QMdiSubWindow *>(view->parentWidget())) {
            sub->move(0, 0);
            sub->resize(window->mdiArea()->viewport()->size());
        }
    return view;
}

} // namespace calvenor::tracking
