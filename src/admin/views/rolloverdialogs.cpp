/*
 * Runs the annual roll-over as three modal dialogs that startRollover opens one after another.
 * RolloverPersonDialog lists the candidates from rolloverCandidates and collects the codes of the
 * ticked rows. RolloverDialog checks the store, asks for confirmation and runs runRollover, whose
 * callback feeds each RolloverEvent into the dialog's progress bar and log. RolloverCalendarDialog
 * opens only when that dialog was accepted with a result and its calendar box was ticked when the
 * run started; it lets the user correct the new year's dates and public holidays before
 * finishRollover writes them. Store errors go to ErrorReporter and refusals to showRefusal, and
 * either one stops the current step.
 */
#include "admin/views/rolloverdialogs.h"

#include "shell/settings.h"
#include "widgets/settingswidgets.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

namespace calvenor::admin {

namespace {

// Module name given to ErrorReporter when the roll-over itself fails.
const QString kModule = QStringLiteral("Principal");

// An invalid date yields an empty string, so the cell stays blank.
QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The cell keeps being selectable but cannot be edited; the table owns it once setItem is called.
QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

// ---------------------------------------------------------------- choice of persons

RolloverPersonDialog::RolloverPersonDialog(Store &store, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Bascule_annuelle_selection_personne"));
    setWindowTitle(tr("Selectionnez les personnes qui seront pris en compte dans la bascule"));

    // Column 0 carries the person's code in Qt::UserRole and column 5 is the tick box.
    // SelectionnerTout and Lancer read both by index, so those indices must change with any
    // reordering of the columns.
    m_grid = new QTableWidget(0, 6, this);
    m_grid->setObjectName(QStringLiteral("Tableau_personne"));
    m_grid->setHorizontalHeaderLabels({tr("Nom"), tr("Grade"), tr("Catégorie de personnel"), tr("Début"), tr("Fin"), tr("A basculer")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows follow the order rolloverCandidates returns, and the selected codes are later collected
    // in that same order.
    const QList<RolloverPerson> persons = rolloverCandidates(store);
    m_grid->setRowCount(int(persons.size()));
    for (int r = 0; r < persons.size(); ++r) {
        const RolloverPerson &p = persons.at(r);
        QTableWidgetItem *name = readOnlyItem(p.label());
        // The code is hidden in the name cell, so the visible label is free text; Lancer reads it
        // back with toLongLong.
        name->setData(Qt::UserRole, p.code);
        m_grid->setItem(r, 0, name);
        m_grid->setItem(r, 1, readOnlyItem(p.grade));
        m_grid->setItem(r, 2, readOnlyItem(p.categorie));
        m_grid->setItem(r, 3, readOnlyItem(dateText(p.debut)));
        m_grid->setItem(r, 4, readOnlyItem(dateText(p.fin)));
        // The tick is checkable but not editable, and it starts unticked, so a person is rolled
        // over only if the user chooses them.
        auto *tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(Qt::Unchecked);
        m_grid->setItem(r, 5, tick);
    }
    m_grid->resizeColumnsToContents();
    // Keeps the name column at least 180 pixels wide even when every label is short.
    m_grid->setColumnWidth(0, std::max(m_grid->columnWidth(0), 180));
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto *all = new QPushButton(tr("Selectionner toutes les personnes"), this);
    all->setObjectName(QStringLiteral("BT_select_all"));
    auto *cancel = new QPushButton(tr("Abandonner la bascule"), this);
    cancel->setObjectName(QStringLiteral("Fermer"));
    auto *run = new QPushButton(tr("Lancer la bascule"), this);
    run->setObjectName(QStringLiteral("BT_lancer"));
    connect(all, &QPushButton::clicked, this, &RolloverPersonDialog::SelectionnerTout);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(run, &QPushButton::clicked, this, &RolloverPersonDialog::Lancer);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(run);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(900, 560);
}

// Only ticks rows and never unticks them, so it cannot clear a selection.
void RolloverPersonDialog::SelectionnerTout()
{
    for (int r = 0; r < m_grid->rowCount(); ++r)
        m_grid->item(r, 5)->setCheckState(Qt::Checked);
}

// Rebuilds the selection from scratch on each click, so nothing is left over from a refused
// attempt. For example, with rows 1 and 3 ticked, m_selected holds those two codes, row 1's first.
void RolloverPersonDialog::Lancer()
{
    m_selected.clear();
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (m_grid->item(r, 5)->checkState() == Qt::Checked)
            m_selected << m_grid->item(r, 0)->data(Qt::UserRole).toLongLong();
    // With nothing ticked, the dialog stays open with a message instead of being accepted.
    if (m_selected.isEmpty()) {
        inform(this, tr("Impossible de lancer la bascule"), tr("Vous devez selectionner au moins une personne"));
        return;
    }
    accept();
}

// ---------------------------------------------------------------- the roll-over

RolloverDialog::RolloverDialog(Store &store, QList<qint64> persons, DatabaseDialogHooks hooks, QWidget *parent)
    : QDialog(parent), m_store(store), m_persons(std::move(persons)), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("Bascule_annuelle"));
    setWindowTitle(tr("Bascule annuelle"));

    // The bar runs from 0 to 100 percent; addLine computes the value from each event.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_label = new QLabel(tr("Progression totale : 0 %"), this);
    m_label->setObjectName(QStringLiteral("Label1"));

    // The columns hold the state icon, the event's time and its text. addLine compares column 2 of
    // the last row with the next event's text.
    m_log = new QTableWidget(0, 3, this);
    m_log->setObjectName(QStringLiteral("Grid1"));
    m_log->setHorizontalHeaderLabels({QString(), tr("Temps"), tr("Evénement")});
    m_log->setColumnWidth(0, 24);
    m_log->setColumnWidth(1, 70);
    m_log->horizontalHeader()->setStretchLastSection(true);
    m_log->verticalHeader()->setVisible(false);
    // Rows are the font height plus a small margin so the icon and text fit.
    m_log->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_log->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_log->setSelectionMode(QAbstractItemView::NoSelection);

    // Read only when Lancer starts the run; its state is copied to m_calendarPrepared only after
    // success.
    m_calendar = new QCheckBox(tr("Préparer le nouveau calendrier scolaire"), this);
    m_calendar->setObjectName(QStringLiteral("Check_bascule_calendrier"));
    m_run = new QPushButton(tr("Lancer la bascule"), this);
    m_run->setObjectName(QStringLiteral("Command1"));
    m_run->setDefault(true);
    m_close = new QPushButton(tr("Fermer"), this);
    m_close->setObjectName(QStringLiteral("Fermer"));
    connect(m_run, &QPushButton::clicked, this, &RolloverDialog::Lancer);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_calendar);
    buttons->addStretch(1);
    buttons->addWidget(m_run);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_progress);
    layout->addWidget(m_label);
    layout->addWidget(m_log, 1);
    layout->addLayout(buttons);
    resize(640, 480);
}

// Writes one roll-over event into the log and moves the progress. A finished step whose text
// matches the last line only changes that line's icon; any other event appends a timestamped row.
// The percentage uses integer division: step 3 of 8 gives 300/8 = 37, and zero steps gives 0.
void RolloverDialog::addLine(const RolloverEvent &event)
{
    const QIcon icon = style()->standardIcon(event.state == RolloverEvent::State::Done ? QStyle::SP_DialogApplyButton
                                                                                       : QStyle::SP_BrowserReload);
    // This is -1 when the log is empty, so the last-row tests below are skipped and the new row is
    // inserted at index 0.
    const int last = m_log->rowCount() - 1;
    // A step that ends under the same words as it began turns its line to done.
    if (event.state == RolloverEvent::State::Done && last >= 0 && m_log->item(last, 2)->text() == event.text) {
        m_log->item(last, 0)->setIcon(icon);
    } else {
        // The step before is over once the next one is written.
        if (event.state == RolloverEvent::State::Done && last >= 0)
            m_log->item(last, 0)->setIcon(icon);
        m_log->insertRow(last + 1);
        auto *state = readOnlyItem(QString());
        state->setIcon(icon);
        m_log->setItem(last + 1, 0, state);
        m_log->setItem(last + 1, 1, readOnlyItem(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))));
        m_log->setItem(last + 1, 2, readOnlyItem(event.text));
        m_log->scrollToBottom();
    }
    // Guards against division by zero when an event reports no steps.
    const int percent = event.steps > 0 ? event.step * 100 / event.steps : 0;
    m_progress->setValue(percent);
    m_label->setText(tr("Progression totale : %1 %").arg(percent));
    // Repaints the dialog during the long run while holding back mouse and keyboard input, so no
    // button can be pressed mid-run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Both buttons stay disabled from the start. giveBack re-enables both on each path where the user
// backs out before the run. After a refusal or a failed run, only Fermer comes back, so Lancer
// cannot start a second run from this dialog.
void RolloverDialog::Lancer()
{
    m_run->setEnabled(false);
    m_close->setEnabled(false);
    auto giveBack = [this] {
        m_run->setEnabled(true);
        m_close->setEnabled(true);
    };
    if (!askYesNo(this, tr("Demande de confirmation"),
                  tr("Etes vous certain de vouloir réaliser la bascule annuelle ?") + QLatin1Char('\n')
                      + tr("Il est fortement recommandé d'effectuer une sauvegarde avant de lancer la bascule annuelle."))) {
        giveBack();
        return;
    }
    // The options take the chosen persons and the calendar box as it stands now. overwriteArchive
    // is set only if the user agrees below.
    RolloverOptions options;
    options.persons = m_persons;
    options.prepareCalendar = m_calendar->isChecked();
    try {
        // The inner try handles the one refusal the user can override. A refusal of kind Exists
        // asks whether to replace, and on yes the run goes on with overwriteArchive. Every other
        // refusal is rethrown to the outer handler.
        try {
            checkRollover(m_store, options);
        } catch (const OperationRefused &e) {
            if (e.kind() != RefusalKind::Exists)
                throw;
            if (!askYesNo(this, tr("Bascule annuelle"), e.message() + QLatin1Char('\n') + tr("Voulez-vous la remplacer ?"))) {
                giveBack();
                return;
            }
            options.overwriteArchive = true;
        }
        // The caller can stop the run by returning false from closeViews. A missing hook lets the
        // run go ahead.
        if (m_hooks.closeViews && !m_hooks.closeViews()) {
            giveBack();
            return;
        }
        // The wait cursor lasts for the whole of runRollover. Each event comes back through
        // addLine, which updates and repaints the dialog.
        WaitCursor wait;
        m_result = runRollover(m_store, options, [this](const RolloverEvent &event) { addLine(event); });
    } catch (const OperationRefused &e) {
        // A refusal of kind Refused is shown as critical, and any other kind as a warning.
        showRefusal(this, e, e.kind() == RefusalKind::Refused ? QMessageBox::Critical : QMessageBox::Warning);
        m_close->setEnabled(true);
        return;
    } catch (const StoreError &e) {
        // If the failure left the store closed, it is reopened once with its own configuration. A
        // second failure is swallowed so that the log line and the report below still happen.
        if (!m_store.isOpen()) {
            try {
                m_store.open(m_store.config());
            } catch (const StoreError &) {
            }
        }
        // Step 0 of 1 sets the bar and the label back to 0 %.
        addLine({RolloverEvent::State::InProgress, tr("La bascule a échoué : la base de données n'a pas été modifiée."), 0, 1});
        ErrorReporter::report(e, QStringLiteral("Bascule"), kModule);
        m_close->setEnabled(true);
        return;
    }
    // Recorded only after a successful run, which is when startRollover reads it to decide on the
    // second step.
    m_calendarPrepared = options.prepareCalendar;
    m_progress->setValue(100);
    m_label->setText(tr("Progression totale : 100%"));
    // The reload hook, when given, runs before the summary message is shown.
    if (m_hooks.reload)
        m_hooks.reload();
    inform(this, tr("Changement d'année"), rolloverDoneText(*m_result));
    m_close->setEnabled(true);
    // Accepting with m_result set satisfies both conditions startRollover checks before it goes
    // on.
    accept();
}

// ---------------------------------------------------------------- second step

namespace {
// Pairs a date field's object name with the SchoolYear member it edits. The order of kPickers
// fixes the order of m_pickers, which the layout indices and pickedYear both rely on.
struct PickerSpec {
    const char *name;
    QDate calendar::SchoolYear::*member;
};
// Index 0 is the start of the year and index 9 is the summer. In between, each holiday period
// takes a start/end pair at indices 1+2i and 2+2i, for i from 0 to 3.
const PickerSpec kPickers[] = {
    {"Rentree", &calendar::SchoolYear::debutAnnee},
    {"Debut_toussaint", &calendar::SchoolYear::debutToussaint},
    {"Fin_toussaint", &calendar::SchoolYear::finToussaint},
    {"Debut_noel", &calendar::SchoolYear::debutNoel},
    {"Fin_noel", &calendar::SchoolYear::finNoel},
    {"Debut_hiver", &calendar::SchoolYear::debutFevrier},
    {"Fin_hiver", &calendar::SchoolYear::finFevrier},
    {"Debut_printemps", &calendar::SchoolYear::debutPaques},
    {"Fin_printemps", &calendar::SchoolYear::finPaques},
    {"Ete", &calendar::SchoolYear::finAnnee},
};
} // namespace

// Starts from the current year of the stored calendar when one loads and has a current year.
// Otherwise m_year keeps its default, and every picker falls back to today's date.
RolloverCalendarDialog::RolloverCalendarDialog(Store &store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("Bascule_annuelle_2"));
    setWindowTitle(tr("Bascule annuelle - seconde étape : Veuillez saisir les dates de la nouvelle année ainsi que les "
                      "jours fériés puis cliquez sur Terminer la bascule annuelle"));
    if (const auto calendar = calendar::SchoolCalendar::load(store); calendar && calendar->current())
        m_year = *calendar->current();

    auto *dates = new QGridLayout;
    for (const PickerSpec &spec : kPickers) {
        auto *edit = new QDateEdit(this);
        edit->setObjectName(QString::fromLatin1(spec.name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        const QDate d = m_year.*spec.member;
        edit->setDate(d.isValid() ? d : QDate::currentDate());
        m_pickers << edit;
    }
    auto label = [this](const QString &text) { return new QLabel(text, this); };
    dates->addWidget(label(tr("Jour de la rentrée des élèves")), 0, 0);
    dates->addWidget(m_pickers[0], 0, 2);
    dates->addWidget(label(tr("au matin")), 0, 3);
    const QString periods[] = {tr("Vacances de la Toussaint"), tr("Vacances de Noël"), tr("Vacances d'hiver"),
                               tr("Vacances de printemps")};
    // Rows 1 to 4 hold the holiday periods. For example, i = 2 (winter) puts pickers 5 and 6,
    // Debut_hiver and Fin_hiver, on row 3.
    for (int i = 0; i < 4; ++i) {
        const int row = i + 1;
        dates->addWidget(label(periods[i]), row, 0);
        dates->addWidget(label(tr("Du")), row, 1);
        dates->addWidget(m_pickers[1 + 2 * i], row, 2);
        dates->addWidget(label(tr("après la classe au")), row, 3);
        dates->addWidget(m_pickers[2 + 2 * i], row, 4);
        dates->addWidget(label(tr("au matin")), row, 5);
    }
    dates->addWidget(label(tr("Vacances d'été")), 5, 0);
    dates->addWidget(m_pickers[9], 5, 2);
    dates->addWidget(label(tr("après la classe")), 5, 3);
    dates->setColumnStretch(6, 1);

    // Column 0 edits dates through DateDelegate, column 1 is the "counted" tick and column 2 holds
    // a free description.
    m_holidays = new QTableWidget(0, 3, this);
    m_holidays->setObjectName(QStringLiteral("Tableau_jour_ferie"));
    m_holidays->setHorizontalHeaderLabels({tr("Jour férié"), tr("Décompté"), tr("Description")});
    m_holidays->setItemDelegateForColumn(0, new DateDelegate(m_holidays));
    m_holidays->horizontalHeader()->setStretchLastSection(true);
    m_holidays->setColumnWidth(0, 130);
    m_holidays->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The filter catches the Delete key in the grid (see eventFilter).
    m_holidays->installEventFilter(this);
    // A failure to load is reported, but the dialog still opens, showing just the blank row.
    try {
        for (const calendar::SchoolHoliday &h : calendar::loadSchoolHolidays(store))
            addHolidayRow(h);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), QStringLiteral("Bascule_annuelle_2"));
    }
    // The grid always ends with a blank row where a new holiday can be typed. Its travail is
    // "Oui", so its tick starts checked.
    addHolidayRow({QDate(), QStringLiteral("Oui"), QString()});
    // Editing the last row adds a new blank row below it. addHolidayRow blocks signals, so that
    // insertion does not trigger this handler again.
    connect(m_holidays, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->row() == m_holidays->rowCount() - 1)
            keepEmptyLastRow();
    });

    auto *propose = new QPushButton(tr("Proposer les jours fériés de l'année"), this);
    propose->setObjectName(QStringLiteral("Bt_proposer_jours_feries"));
    auto *finish = new QPushButton(tr("Terminer la bascule annuelle"), this);
    finish->setObjectName(QStringLiteral("Continuer"));
    finish->setDefault(true);
    connect(propose, &QPushButton::clicked, this, &RolloverCalendarDialog::ProposerJoursFeries);
    connect(finish, &QPushButton::clicked, this, &RolloverCalendarDialog::Terminer);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(propose);
    buttons->addStretch(1);
    buttons->addWidget(finish);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(dates);
    layout->addWidget(m_holidays, 1);
    layout->addLayout(buttons);
    resize(760, 600);
}

// Searches the ten pickers linearly by object name and returns nullptr for an unknown name.
QDateEdit *RolloverCalendarDialog::picker(const QString &name) const
{
    for (QDateEdit *e : m_pickers)
        if (e->objectName() == name)
            return e;
    return nullptr;
}

// Signals are blocked while the row is built, so filling the grid never fires itemChanged and
// re-enters keepEmptyLastRow.
void RolloverCalendarDialog::addHolidayRow(const calendar::SchoolHoliday &holiday)
{
    const QSignalBlocker quiet(m_holidays);
    const int row = m_holidays->rowCount();
    m_holidays->insertRow(row);
    auto *date = new QTableWidgetItem;
    // A holiday without a valid date leaves the date cell empty rather than storing an invalid
    // date.
    if (holiday.date.isValid())
        date->setData(Qt::EditRole, holiday.date);
    m_holidays->setItem(row, 0, date);
    auto *counted = new QTableWidgetItem;
    counted->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    // Ticked when travail is "oui" in any letter case; holidays() writes it back as "Oui" or
    // "Non".
    counted->setCheckState(holiday.travail.compare(QLatin1String("oui"), Qt::CaseInsensitive) == 0 ? Qt::Checked : Qt::Unchecked);
    m_holidays->setItem(row, 1, counted);
    m_holidays->setItem(row, 2, new QTableWidgetItem(holiday.description));
}

// Appends a blank row only when the last row has a valid date or a non-empty description. An empty
// grid counts as used, so it also gets one.
void RolloverCalendarDialog::keepEmptyLastRow()
{
    const int last = m_holidays->rowCount() - 1;
    const bool used = last < 0 || m_holidays->item(last, 0)->data(Qt::EditRole).toDate().isValid()
        || !m_holidays->item(last, 2)->text().isEmpty();
    if (used)
        addHolidayRow({QDate(), QStringLiteral("Oui"), QString()});
}

// Delete removes every selected row, highest index first so each removal leaves the lower indices
// valid. For example, with rows 2 and 5 selected, row 5 goes first, then row 2. Returning true
// stops the table from also handling the key.
bool RolloverCalendarDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_holidays && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        QList<int> rows;
        for (const QModelIndex &index : m_holidays->selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        for (int row : rows)
            m_holidays->removeRow(row);
        if (m_holidays->rowCount() == 0)
            addHolidayRow({QDate(), QStringLiteral("Oui"), QString()});
        else
            keepEmptyLastRow();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Reads each row back in grid order, turning the tick into "Oui" or "Non", which is the reverse of
// addHolidayRow.
std::vector<calendar::SchoolHoliday> RolloverCalendarDialog::holidays() const
{
    std::vector<calendar::SchoolHoliday> list;
    for (int r = 0; r < m_holidays->rowCount(); ++r) {
        calendar::SchoolHoliday h;
        h.date = m_holidays->item(r, 0)->data(Qt::EditRole).toDate();
        h.travail = m_holidays->item(r, 1)->checkState() == Qt::Checked ? QStringLiteral("Oui") : QStringLiteral("Non");
        h.description = m_holidays->item(r, 2)->text();
        list.push_back(h);
    }
    return list;
}

// Copies m_year, so any fields the pickers do not cover keep their loaded values. It then writes
// each picker's date into its member by kPickers index and marks the year as current.
calendar::SchoolYear RolloverCalendarDialog::pickedYear() const
{
    calendar::SchoolYear y = m_year;
    for (int i = 0; i < m_pickers.size(); ++i)
        y.*(kPickers[i].member) = m_pickers[i]->date();
    y.anneeEnCours = true;
    return y;
}

// The holidays are proposed for the year of the start date on screen. A start in year N asks about
// the school year N to N+1.
void RolloverCalendarDialog::ProposerJoursFeries()
{
    const calendar::SchoolYear y = pickedYear();
    const int year = y.debutAnnee.year();
    if (!askYesNo(this, tr("Jours fériés"),
                  tr("Remplacer la liste par les jours fériés français de l'année scolaire %1-%2 ?").arg(year).arg(year + 1)))
        return;
    // A calendar built from the picked year alone, so the proposal follows the dates on screen
    // rather than the stored ones.
    const calendar::SchoolCalendar calendar({y});
    // Clears every row, including the blank one, which is added again after the proposed holidays.
    m_holidays->setRowCount(0);
    for (const calendar::SchoolHoliday &h : proposeFrenchHolidays(year, calendar))
        addHolidayRow(h);
    addHolidayRow({QDate(), QStringLiteral("Oui"), QString()});
}

// Passes the picked year and every grid row to finishRollover; this includes the trailing blank
// row, whose date is invalid. On a refusal or a store error the dialog stays open so the user can
// correct the input.
void RolloverCalendarDialog::Terminer()
{
    try {
        finishRollover(m_store, pickedYear(), holidays());
    } catch (const Refusal &e) {
        showRefusal(this, e);
        return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Continuer_Click"), QStringLiteral("Bascule_annuelle_2"));
        return;
    }
    QMessageBox done(QMessageBox::Information, tr("Bascule annuelle"),
                     tr("Toutes les étapes de la bascule annuelle ont été complétées avec succès.") + QStringLiteral("\r\n")
                         + tr("Si vous souhaitez revenir sur l'année précédente, allez dans le menu fichier puis travailler "
                              "sur une année différente."),
                     QMessageBox::Ok, this);
    // fitTitle is applied before exec, since the window title is long.
    fitTitle(done);
    done.exec();
    accept();
}

// ---------------------------------------------------------------- the command

void startRollover(Store &store, const DatabaseDialogHooks &hooks, QWidget *parent)
{
    // checkRolloverDatabase runs before any dialog opens; a refusal ends the command with a
    // critical message.
    QList<qint64> persons;
    try {
        checkRolloverDatabase(store);
        RolloverPersonDialog chooser(store, parent);
        if (chooser.exec() != QDialog::Accepted)
            return;
        persons = chooser.selectedPersons();
    } catch (const OperationRefused &e) {
        showRefusal(parent, e, QMessageBox::Critical);
        return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("M_bascule_Click"), QStringLiteral("frmMain"));
        return;
    }
    // The roll-over dialog lives in its own block, so it is destroyed before the calendar dialog
    // opens.
    bool secondStep = false;
    {
        RolloverDialog dialog(store, persons, hooks, parent);
        if (dialog.exec() != QDialog::Accepted || !dialog.outcome())
            return;
        secondStep = dialog.calendarPrepared();
    }
    // Without the calendar box ticked, the command ends after the roll-over.
    if (!secondStep)
        return;
    RolloverCalendarDialog second(store, parent);
    // Views are reloaded again only when the second step is completed.
    if (second.exec() == QDialog::Accepted && hooks.reload)
        hooks.reload();
}

} // namespace calvenor::admin
