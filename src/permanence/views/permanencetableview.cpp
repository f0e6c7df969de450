/*
 * Shows a grid with one row per person and one column per day of the chosen period, and edits
 * permanence days through the undo stack. The constructor builds the widgets, then fills the
 * combos while m_loading is set, then draws once. Any change of period, year, category or checkbox
 * rereads the store into m_data and redraws it. A right-click, a double-click or a table key first
 * records the clicked row, person and date in m_row, m_person and m_date. The commands then act on
 * those, or on the selected day cells. Every store change goes through change(), which pushes an
 * undoable command, notifies the other views and redraws.
 */
#include "permanence/views/permanencetableview.h"

#include "permanence/categories.h"
#include "permanence/permanencegrids.h"
#include "permanence/views/daydialog.h"
#include "permanence/views/permanenceevents.h"
#include "widgets/periodtableprint.h"
#include "widgets/periodtableview.h"
#include "shell/refusal.h"
#include "shell/sharedvalues.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "persons/views/annualplanningcommands.h"
#include "persons/views/annualplanningdialogs.h"
#include "store/errors.h"
#include "store/store.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace calvenor::permanence {

namespace {

const QString kModule = QStringLiteral("Affichage_permanence");

// Wraps one control in a titled group box, giving each top filter its caption frame.
QGroupBox *frame(const QString &title, QWidget *content, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(6, 2, 6, 4);
    l->addWidget(content);
    return box;
}

// Builds a 14×14 boxed label filled with a legend colour.
QLabel *swatch(ColourValue colour, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setFixedSize(14, 14);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, toQColor(colour));
    l->setPalette(p);
    l->setFrameShape(QFrame::Box);
    return l;
}

} // namespace

// m_loading starts true, so signals fired while build() and fillLists() set up the combos draw
// nothing. periodChanged() then draws the first table once. The handler skips redraw while
// m_notifying is set, because afterChange() redraws itself after notifying.
PermanenceTableView::PermanenceTableView(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    build();
    fillLists();
    m_loading = false;
    periodChanged();
    connect(&PermanenceEvents::instance(), &PermanenceEvents::daysChanged, this, [this] {
        if (!m_notifying)
            redraw();
    });
}

void PermanenceTableView::build()
{
    setObjectName(QStringLiteral("Gestion_permanence"));
    setWindowTitle(tr("Gestion des permanences"));

    m_period = new QComboBox(this);
    m_period->setObjectName(QStringLiteral("Periode"));
    m_period->addItems(periodTexts());
    m_period->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("Cb_anneescolaire"));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("Combo4"));
    m_category->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_detailed = new QCheckBox(tr("Affichage détaillé"), this);
    m_detailed->setObjectName(QStringLiteral("Check1"));
    m_all = new QCheckBox(tr("Afficher toutes les personnes"), this);
    m_all->setObjectName(QStringLiteral("Check2"));

    m_dates = new QWidget(this);
    auto *datesLayout = new QHBoxLayout(m_dates);
    datesLayout->setContentsMargins(0, 0, 0, 0);
    m_from = new QDateEdit(m_dates);
    m_from->setObjectName(QStringLiteral("DT_debut"));
    m_to = new QDateEdit(m_dates);
    m_to->setObjectName(QStringLiteral("DT_fin"));
    // Both date edits share the display format and calendar popup.
    for (QDateEdit *e : {m_from, m_to}) {
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
    }
    datesLayout->addWidget(new QLabel(tr("du"), m_dates));
    datesLayout->addWidget(m_from);
    datesLayout->addWidget(new QLabel(tr("au"), m_dates));
    datesLayout->addWidget(m_to);
    auto *periodBox = new QWidget(this);
    auto *periodLayout = new QHBoxLayout(periodBox);
    periodLayout->setContentsMargins(0, 0, 0, 0);
    periodLayout->addWidget(m_period);
    periodLayout->addWidget(m_dates);

    auto *checks = new QWidget(this);
    auto *checksLayout = new QVBoxLayout(checks);
    checksLayout->setContentsMargins(0, 0, 0, 0);
    checksLayout->setSpacing(2);
    checksLayout->addWidget(m_detailed);
    checksLayout->addWidget(m_all);

    auto *exportButton = new QPushButton(tr("Exporter vers Excel"), this);
    exportButton->setObjectName(QStringLiteral("Bt_Export"));
    auto *print = new QPushButton(tr("Imprimer"), this);
    print->setObjectName(QStringLiteral("Imprimer"));
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Fermer"));
    // Export and print use the grid's current table, so they output exactly what is drawn.
    connect(exportButton, &QPushButton::clicked, this, &PermanenceTableView::Exporter);
    connect(print, &QPushButton::clicked, this, &PermanenceTableView::Imprimer);
    connect(close, &QPushButton::clicked, this, [this] { closeView(this); });

    auto *top = new QHBoxLayout;
    top->addWidget(frame(tr("Période"), periodBox, this));
    top->addWidget(frame(tr("Année scolaire"), m_year, this));
    top->addWidget(frame(tr("Catégorie de personnel"), m_category, this));
    top->addWidget(checks);
    top->addStretch(1);

    // The legend, and the commands.
    const SharedValues &v = shared();
    auto *bottom = new QHBoxLayout;
    const QList<std::pair<ColourValue, QString>> legend = {
        {v.Couleur_vacance, tr("Journée de permanence")}, {v.couleur_week_end, tr("Week-end")}, {v.couleur_ferie, tr("Jour férié")}};
    for (const auto &[colour, caption] : legend) {
        bottom->addWidget(swatch(colour, this));
        bottom->addWidget(new QLabel(caption, this));
        bottom->addSpacing(10);
    }
    bottom->addStretch(1);
    // The undo stack belongs to this view, so undoing here only reverts changes made from this
    // table or its day dialogs.
    m_undo = new QUndoStack(this);
    auto *undoButton = new QPushButton(tr("Annuler"), this);
    undoButton->setObjectName(QStringLiteral("Annuler"));
    auto *redoButton = new QPushButton(tr("Rétablir"), this);
    redoButton->setObjectName(QStringLiteral("Retablir"));
    auto *undoAction = new QAction(tr("Annuler"), this);
    undoAction->setShortcut(QKeySequence::Undo);
    auto *redoAction = new QAction(tr("Rétablir"), this);
    redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // WidgetWithChildrenShortcut makes undo and redo fire only while focus is inside this view,
    // not in other open views.
    for (QAction *a : {undoAction, redoAction}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(undoAction, &QAction::triggered, m_undo, &QUndoStack::undo);
    connect(redoAction, &QAction::triggered, m_undo, &QUndoStack::redo);
    connect(undoButton, &QPushButton::clicked, m_undo, &QUndoStack::undo);
    connect(redoButton, &QPushButton::clicked, m_undo, &QUndoStack::redo);
    // Keeps the buttons and actions enabled and labelled from the stack. For example, after a
    // paste the undo tooltip reads "Annuler : Coller un jour de permanence".
    auto updateUndo = [this, undoButton, redoButton, undoAction, redoAction] {
        undoButton->setEnabled(m_undo->canUndo());
        redoButton->setEnabled(m_undo->canRedo());
        undoAction->setEnabled(m_undo->canUndo());
        redoAction->setEnabled(m_undo->canRedo());
        const QString u = m_undo->canUndo() ? tr("Annuler : %1").arg(m_undo->undoText()) : tr("Annuler");
        const QString r = m_undo->canRedo() ? tr("Rétablir : %1").arg(m_undo->redoText()) : tr("Rétablir");
        undoButton->setToolTip(u);
        undoAction->setText(u);
        redoButton->setToolTip(r);
        redoAction->setText(r);
    };
    connect(m_undo, &QUndoStack::indexChanged, this, updateUndo);
    connect(m_undo, &QUndoStack::cleanChanged, this, updateUndo);
    updateUndo();
    bottom->addWidget(undoButton);
    bottom->addWidget(redoButton);
    bottom->addSpacing(12);
    bottom->addWidget(exportButton);
    bottom->addWidget(print);
    bottom->addWidget(close);

    m_grid = new PeriodTableView(this);
    m_grid->setObjectName(QStringLiteral("Tableau_permanence"));
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The viewport filter sees mouse presses and the grid filter sees key presses; eventFilter()
    // handles both.
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(1200, 620);

    // The context menu "Permanence" (the main window's, with the same names).
    m_menu = new QMenu(tr("Permanence"), this);
    m_menu->setObjectName(QStringLiteral("M_permanence"));
    const QList<std::tuple<Command, QString, QString>> items = {
        {Command::Ajouter, QStringLiteral("Ajouter"), tr("Ajouter une journée de permanence")},
        {Command::Supprimer, QStringLiteral("Suppression_jour_travail"), tr("Supprimer une journée de permanence")},
        {Command::Modifier, QStringLiteral("Modifier"), tr("Modifier une journée de permanence")},
        {Command::Copier, QStringLiteral("Copier"), tr("Copier un jour de permanence")},
        {Command::Couper, QStringLiteral("Couper"), tr("Couper un jour de permanence")},
        {Command::Coller, QStringLiteral("Dupliquer_jour_permanence"), tr("Coller un jour de permanence")},
        {Command::Recuperer, QStringLiteral("Recup_jour_permamence"), tr("Copier les jours de permanence depuis...")},
        {Command::Rafraichir, QStringLiteral("Rafraichir"), tr("Rafraichir le tableau")},
    };
    // The list names each of the eight commands once, so every slot of m_actions is filled and
    // command(c) never returns null.
    for (const auto &[c, name, caption] : items) {
        auto *a = m_menu->addAction(caption);
        a->setObjectName(QStringLiteral("M_permanence_") + name);
        m_actions[std::size_t(c)] = a;
        connect(a, &QAction::triggered, this, [this, c = c] { run(c); });
    }
    // Refresh stays reachable through run() and command(), but is hidden from the menu.
    m_actions[std::size_t(Command::Rafraichir)]->setVisible(false);
    m_actions[std::size_t(Command::Copier)]->setShortcut(QKeySequence::Copy);
    m_actions[std::size_t(Command::Couper)]->setShortcut(QKeySequence::Cut);
    m_actions[std::size_t(Command::Coller)]->setShortcut(QKeySequence::Paste);
    m_actions[std::size_t(Command::Supprimer)]->setShortcut(QKeySequence::Delete);

    connect(m_grid, &PeriodTableView::cellActivated, this, &PermanenceTableView::onCellActivated);
    connect(m_grid, &PeriodTableView::labelActivated, this, &PermanenceTableView::onLabelActivated);
    connect(m_grid, &PeriodTableView::contextMenuRequested, this, &PermanenceTableView::onContextMenu);
    connect(m_grid, &PeriodTableView::statusTextChanged, this, [](const QString &text) {
        if (Workspace *main = Workspace::instance())
            main->setStatusText(text);
    });
    // The tooltip reads m_data at hover time, so it always matches the last redraw.
    m_grid->setToolTipProvider([this](int row, int column) { return permanenceCellToolTip(m_data, row, column); });

    // Period and year go through periodChanged() so the date edits can be shown or filled first;
    // the other filters redraw directly.
    connect(m_period, &QComboBox::currentIndexChanged, this, [this] { periodChanged(); });
    connect(m_year, &QComboBox::currentIndexChanged, this, [this] { periodChanged(); });
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] { redraw(); });
    connect(m_detailed, &QCheckBox::toggled, this, [this] { redraw(); });
    connect(m_all, &QCheckBox::toggled, this, [this] { redraw(); });
    connect(m_from, &QDateEdit::dateChanged, this, [this] { redraw(); });
    connect(m_to, &QDateEdit::dateChanged, this, [this] { redraw(); });
}

void PermanenceTableView::fillLists()
{
    // Item data 0 stands for "Tous"; redraw() passes it as the category filter.
    m_category->addItem(tr("Tous"), 0);
    try {
        // A name that is only blanks keeps its raw text rather than becoming an empty item.
        for (const Category &c : visibleCategories(m_store))
            m_category->addItem(c.nom.trimmed().isEmpty() ? c.nom : c.nom.trimmed(), c.id);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
    }
    m_category->setCurrentIndex(0);
    fitComboToContents(m_category);

    // The shared calendar is used when one is loaded; otherwise it is read from the store. On a
    // store error the year list stays empty.
    std::shared_ptr<const calendar::SchoolCalendar> calendar = shared().Calendrier_scolaire;
    if (!calendar) {
        try {
            calendar = calendar::SchoolCalendar::load(m_store);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
        }
    }
    int current = 0;
    if (calendar)
        m_years = schoolYearChoices(*calendar, &current);
    for (const SchoolYearChoice &y : m_years)
        m_year->addItem(y.text);
    // With no school year, the index is -1, and range() then yields an empty range for every
    // period except Dates.
    m_year->setCurrentIndex(m_years.empty() ? -1 : current);
    fitComboToContents(m_year);
    fitComboToContents(m_period);
    // The next period of the current school year.
    if (!m_years.empty())
        m_period->setCurrentIndex(int(proposedPeriod(m_years[std::size_t(current)].year, QDate::currentDate())));
}

DayRange PermanenceTableView::range() const
{
    // The period combo's index is cast straight to Period, so its items must follow that enum's
    // order.
    const Period p = Period(m_period->currentIndex());
    if (p == Period::Dates)
        return {m_from->date(), m_to->date()};
    const int y = m_year->currentIndex();
    if (y < 0 || y >= int(m_years.size()))
        return {};
    // A period the school year lacks (periodRange returns nothing) also gives an empty range.
    return periodRange(m_years[std::size_t(y)].year, p).value_or(DayRange{});
}

void PermanenceTableView::periodChanged()
{
    if (m_loading)
        return;
    const bool dates = Period(m_period->currentIndex()) == Period::Dates;
    // The first switch to Dates, while the start is still invalid or at its minimum, fills both
    // edits with the whole school year. Edits the user has already set are kept.
    if (dates && (!m_from->date().isValid() || m_from->date() == m_from->minimumDate())) {
        // Start from the school year's dates.
        const int y = m_year->currentIndex();
        if (y >= 0 && y < int(m_years.size())) {
            const DayRange whole = periodRange(m_years[std::size_t(y)].year, Period::AnneeScolaire).value_or(DayRange{});
            // m_loading stops each setDate from redrawing on its own; the single redraw comes at
            // the end.
            m_loading = true;
            m_from->setDate(whole.first);
            m_to->setDate(whole.last);
            m_loading = false;
        }
    }
    // Dates mode shows the date edits and disables the year, which range() ignores in that mode.
    m_dates->setVisible(dates);
    m_year->setEnabled(!dates);
    redraw();
}

QString PermanenceTableView::printHeader() const
{
    // In Dates mode the period text becomes "du first au last". Otherwise the year text is
    // appended, giving for example "Période : Juillet 2023-2024 - Catégorie de personnel: Tous".
    QString period = m_period->currentText();
    const DayRange r = range();
    if (Period(m_period->currentIndex()) == Period::Dates)
        period = tr("du %1 au %2").arg(r.first.toString(QStringLiteral("dd/MM/yyyy")), r.last.toString(QStringLiteral("dd/MM/yyyy")));
    else if (!m_year->currentText().isEmpty())
        period += QStringLiteral(" ") + m_year->currentText();
    return tr("Période : ") + period + tr(" - Catégorie de personnel: ") + m_category->currentText();
}

void PermanenceTableView::redraw()
{
    if (m_loading)
        return;
    // The filter values are read from the widgets each time; nothing is cached between redraws.
    WaitCursor wait;
    TableOptions options;
    options.range = range();
    options.category = m_category->currentData().toLongLong();
    options.showAll = m_all->isChecked();
    PermanenceGridOptions gridOptions;
    try {
        m_data = loadPermanenceTable(m_store, options);
        gridOptions = permanenceGridOptions(m_store, m_detailed->isChecked());
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Mise_en_forme_tableau_permanence"), kModule);
        m_data = PermanenceTable();
    }
    gridOptions.title = tr("Gestion des permanences");
    m_grid->setTable(permanencePeriodTable(m_data, gridOptions));
}

// Row r is the person at index r, and column c is the day range.first + c. For example, column 3
// of a range starting on a Monday is that Thursday. Other coordinates (headers, names, totals) are
// not day cells.
bool PermanenceTableView::isDayCell(int row, int column) const
{
    return row >= 0 && row < int(m_data.persons.size()) && column >= 0 && column < m_data.range.dayCount();
}

bool PermanenceTableView::rowWritable(int row) const
{
    // Only rows with write access may be edited; all editing entry points check this before
    // acting.
    return row >= 0 && row < int(m_data.persons.size()) && m_data.persons[std::size_t(row)].level == AccessLevel::Ecriture;
}

void PermanenceTableView::setClicked(int row, int column)
{
    m_row = row;
    // The row must already be a valid person index; every caller checks isDayCell() first.
    m_person = m_data.persons[std::size_t(row)].code;
    m_date = m_data.range.first.addDays(column);
}

QList<std::pair<int, int>> PermanenceTableView::selectedDays() const
{
    QList<std::pair<int, int>> cells;
    // Only selected cells that hold a day are kept; empty selected days are dropped.
    for (const QModelIndex &i : m_grid->selectionModel()->selectedIndexes())
        if (isDayCell(i.row(), i.column()) && m_data.dayAt(i.row(), m_data.range.first.addDays(i.column())))
            cells << std::make_pair(i.row(), i.column());
    if (cells.isEmpty()) {
        const int r = m_grid->currentRow(), c = m_grid->currentColumn();
        if (isDayCell(r, c) && m_data.dayAt(r, m_data.range.first.addDays(c)))
            cells << std::make_pair(r, c);
    }
    // The pairs sort by row, then by column, so later loops visit the cells in reading order.
    std::sort(cells.begin(), cells.end());
    return cells;
}

QMenu *PermanenceTableView::prepareContextMenu(int row, int column)
{
    // Headers, names and totals: no date belongs to them.
    if (!isDayCell(row, column))
        return nullptr;
    setClicked(row, column);
    const bool write = rowWritable(row);
    const bool hasDay = m_data.dayAt(row, m_date) != nullptr;
    // Counts day cells across the whole selection, including read-only rows. removeSelected()
    // later keeps only writable rows.
    const bool manyDays = selectedDays().size() > 1;
    auto enable = [this](Command c, bool on) { m_actions[std::size_t(c)]->setEnabled(on); };
    enable(Command::Ajouter, write && !hasDay);
    enable(Command::Modifier, write && hasDay);
    enable(Command::Supprimer, write && (hasDay || manyDays));
    enable(Command::Copier, write && (hasDay || manyDays));
    enable(Command::Couper, write && (hasDay || manyDays));
    // Paste depends only on the clicked row being writable and the clipboard being non-empty, not
    // on the clicked cell.
    enable(Command::Coller, write && !m_clip.empty());
    enable(Command::Recuperer, write);
    // The delete caption follows the selection size, so the same action reads as singular or
    // plural.
    m_actions[std::size_t(Command::Supprimer)]->setText(manyDays ? tr("Supprimer les journées de permanence")
                                                                : tr("Supprimer une journée de permanence"));
    return m_menu;
}

void PermanenceTableView::onContextMenu(int row, int column, const QPoint &pos)
{
    if (QMenu *menu = prepareContextMenu(row, column))
        menu->exec(pos);
}

bool PermanenceTableView::eventFilter(QObject *watched, QEvent *event)
{
    // Clipboard keys and Suppr are consumed here, before the grid's own key handling.
    if (watched == m_grid && event->type() == QEvent::KeyPress && tableKey(static_cast<QKeyEvent *>(event)))
        return true;
    // A right-click inside the selection keeps it, so that the menu acts on every selected day.
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
            // A single selected cell, or a click outside the selection, goes through normally and
            // moves the current cell.
            if (index.isValid() && m_grid->selectionModel()->isSelected(index) && m_grid->selectionModel()->selectedIndexes().size() > 1)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PermanenceTableView::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the view only without modifiers.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeView(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PermanenceTableView::tableKey(QKeyEvent *event)
{
    // The clipboard keys and Suppr act on the current cell or the selected block.
    const int r = m_grid->currentRow(), c = m_grid->currentColumn();
    // Count serves as "no command" for keys that are not handled.
    Command command = Command::Count;
    if (event == QKeySequence::Copy)
        command = Command::Copier;
    else if (event == QKeySequence::Cut)
        command = Command::Couper;
    else if (event == QKeySequence::Paste)
        command = Command::Coller;
    else if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier)
        command = Command::Supprimer;
    if (command == Command::Count)
        return false;
    // prepareContextMenu() records the current cell as the clicked one and applies the same
    // enabling rules as the menu. A key on a header, or a disabled command, does nothing.
    if (prepareContextMenu(r, c) && m_actions[std::size_t(command)]->isEnabled())
        run(command);
    // The key is consumed even when nothing ran, so the grid never handles these keys itself.
    event->accept();
    return true;
}

void PermanenceTableView::onCellActivated(int row, int column)
{
    if (!isDayCell(row, column) || !rowWritable(row))
        return;
    setClicked(row, column);
    // A double-click edits the day when the cell holds one, and adds a day otherwise.
    openDay(m_data.dayAt(row, m_date) ? QStringLiteral("Modification") : QStringLiteral("Ajout"));
}

void PermanenceTableView::onLabelActivated(int row)
{
    if (row < 0 || row >= int(m_data.persons.size()))
        return;
    // Clicking a name opens that person's staff record, whether or not the row is writable.
    openPersonRecord(m_store, m_data.persons[std::size_t(row)].code);
}

void PermanenceTableView::run(Command command)
{
    switch (command) {
    case Command::Ajouter:
        openDay(QStringLiteral("Ajout"));
        break;
    case Command::Modifier:
        openDay(QStringLiteral("Modification"));
        break;
    case Command::Supprimer:
        removeSelected();
        break;
    case Command::Copier:
    case Command::Couper:
        copy(command == Command::Couper);
        break;
    case Command::Coller:
        paste();
        break;
    case Command::Recuperer:
        copyFromPerson();
        break;
    case Command::Rafraichir:
        redraw();
        break;
    case Command::Count:
        break;
    }
}

bool PermanenceTableView::change(const QString &text, const QString &procedure, const std::function<persons::PlanningChange()> &operation,
                                 const std::function<void(bool)> &also)
{
    // The persons whose days changed (`Code personnel`, second column of the rows).
    auto persons = std::make_shared<QList<qint64>>();
    WaitCursor wait;
    return persons::runPlanningCommand(
        m_undo, m_store, text,
        [&] {
            persons::PlanningChange c = operation();
            // Both removed and added rows are scanned, so a person whose day moved away is
            // notified as well as the person who received it. Each code is listed once.
            for (const persons::TableChange &t : c.tables)
                for (const QList<QVariantList> *rows : {&t.removed, &t.added})
                    for (const QVariantList &r : *rows)
                        if (!persons->contains(r.value(1).toLongLong()))
                            *persons << r.value(1).toLongLong();
            return c;
        },
        [this, also, persons](bool forward) {
            if (also)
                also(forward);
            afterChange(*persons);
        },
        procedure, this);
}

void PermanenceTableView::afterChange(const QList<qint64> &persons)
{
    // The annual plannings of these persons follow; this table redraws once.
    m_notifying = true;
    PermanenceEvents::instance().notifyDaysChanged(persons);
    m_notifying = false;
    redraw();
}

void PermanenceTableView::openDay(const QString &state)
{
    // Needs a clicked person and a writable row; a menu or double-click on a valid day cell sets
    // both.
    if (m_person <= 0 || !rowWritable(m_row))
        return;
    PermanenceDayDialog dialog(m_store, PermanenceDayDialog::Kind::Person, m_person, state, m_date, this);
    const qint64 person = m_person;
    // The dialog pushes its own undo step; on either direction only this person is notified.
    dialog.setUndo(m_undo, [this, person](bool) { afterChange({person}); });
    dialog.exec();
}

void PermanenceTableView::copy(bool cut)
{
    const QList<std::pair<int, int>> cells = selectedDays();
    m_clip.clear();
    if (cells.isEmpty())
        return;
    // The offsets are relative to the top-left corner of the selected cells. For example, (2,5)
    // and (3,7) give top 2 and left 5, so the items are stored at (0,0) and (1,2).
    int top = cells.first().first, left = cells.first().second;
    for (const auto &[r, c] : cells) {
        top = std::min(top, r);
        left = std::min(left, c);
    }
    // Each cell from selectedDays() holds a day, so dayAt() is not null here.
    for (const auto &[r, c] : cells)
        m_clip.push_back({m_data.dayAt(r, m_data.range.first.addDays(c))->numero, r - top, c - left});
    // Nothing is removed at copy time; the cut flag is passed to the paste, which moves the days.
    m_cut = cut;
}

void PermanenceTableView::paste()
{
    if (m_clip.empty() || m_person <= 0)
        return;
    QList<PasteItem> items;
    for (const ClipItem &c : m_clip) {
        // The block is anchored at the clicked cell. The clip above pasted at row 4 on date D
        // lands at row 4 on D and row 5 on D+2.
        const int row = m_row + c.rowOffset;
        // The days that fall outside the table are left out.
        if (row < 0 || row >= int(m_data.persons.size()))
            continue;
        items << PasteItem{c.numero, m_data.persons[std::size_t(row)].code, m_date.addDays(c.dayOffset)};
    }
    if (items.isEmpty())
        return;
    try {
        // Asks once for all conflicts: answering no cancels the whole paste, and yes overwrites
        // every existing day.
        if (!pasteConflicts(m_store, items).isEmpty()
            && !askYesNo(this, tr("Suppression de la journée"), tr("Voulez vous écraser la journée de permanence existante ?")))
            return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("M_permanence_coller_jour_Click"), QStringLiteral("frmMain"));
        return;
    }
    // Copies taken now, because the undo callback must restore the clipboard as it was before this
    // paste.
    const bool cut = m_cut;
    const std::vector<ClipItem> clip = m_clip;
    change(items.size() == 1 ? tr("Coller un jour de permanence") : tr("Coller %1 jours de permanence").arg(items.size()),
           QStringLiteral("M_permanence_coller_jour_Click"), [&] { return pastePersonDays(m_store, items, cut); },
           [this, cut, clip](bool forward) {
               // A cut moves once: the clipboard empties, and comes back when the paste is undone.
               if (!cut)
                   return;
               if (forward)
                   m_clip.clear();
               else
                   m_clip = clip;
               // Undo sets m_cut again so a new paste moves the restored days again; redo leaves
               // it as it is.
               m_cut = !forward || m_cut;
           });
}

void PermanenceTableView::removeSelected()
{
    QList<PasteItem> targets;
    // Days on read-only rows in the selection are dropped silently; the confirmation counts only
    // the remaining targets.
    for (const auto &[r, c] : selectedDays())
        if (rowWritable(r))
            targets << PasteItem{0, m_data.persons[std::size_t(r)].code, m_data.range.first.addDays(c)};
    if (targets.isEmpty())
        return;
    const QString question = targets.size() == 1 ? tr("Etes vous sûr de vouloir supprimer cette journée ?")
                                                  : tr("Etes vous sûr de vouloir supprimer ces %1 journées ?").arg(targets.size());
    if (!askYesNo(this, tr("Suppression de la journée"), question))
        return;
    change(targets.size() == 1 ? tr("Supprimer une journée de permanence") : tr("Supprimer %1 journées de permanence").arg(targets.size()),
           QStringLiteral("Suppression_jour_travail"), [&] { return removePersonDays(m_store, targets); });
}

void PermanenceTableView::copyFromPerson()
{
    // The target is the clicked person, fixed before the chooser dialog opens.
    const qint64 target = m_person;
    if (target <= 0 || !rowWritable(m_row))
        return;
    const qint64 source = persons::PersonChooserDialog::choose(m_store, this);
    if (source <= 0)
        return;
    // Choosing the same person is refused before any store read.
    if (source == target) {
        showRefusal(this, Refusal(tr("Erreur"), tr("Vous ne pouvez pas copier les jours de permanence d'une personne sur elle même !")),
                    QMessageBox::Critical);
        return;
    }
    try {
        // A source without days stops here, leaving the target untouched.
        if (personDayCount(m_store, source) == 0) {
            inform(this, tr("Information"), tr("Cette personne n'a pas de jour de permanence défini."));
            return;
        }
        // Existing days of the target are overwritten only after confirmation.
        if (personDayCount(m_store, target) > 0
            && !askYesNo(this, tr("Attention !"),
                         tr("Des jours de permanence ont déjà été créés pour cette personne.\nSi vous continuez, ils seront ecrasés.\n"
                            "Voulez vous continuer ?")))
            return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Recup_jour_permamence"), QStringLiteral("Personnel"));
        return;
    }
    // The success message appears only when change() reports that the copy was applied.
    if (change(tr("Copier les jours de permanence depuis..."), QStringLiteral("Recup_jour_permamence"),
               [&] { return copyPersonDays(m_store, source, target); }))
        inform(this, tr("Opération terminée"), tr("La copie des jours de permanence s'est correctement effectuée."));
}

void PermanenceTableView::Exporter()
{
    // The dialog, file choice and error reporting are left to exportPeriodTable(); the message
    // follows only a successful export.
    if (exportPeriodTable(this, m_grid->table(), tr("Tableau des permanences"), tr("Permanences"), QStringLiteral("Bt_Export_Click"),
                                   kModule))
        inform(this, tr("Informations"), tr("Export réalisé avec succès"));
}

bool PermanenceTableView::exportTo(const QString &path)
{
    // Writes without asking for a file, to the given path.
    if (!writePeriodTable(path, m_grid->table(), tr("Permanences"), QStringLiteral("Bt_Export_Click"), kModule))
        return false;
    inform(this, tr("Informations"), tr("Export réalisé avec succès"));
    return true;
}

void PermanenceTableView::Imprimer()
{
    PeriodPrintJob job;
    job.table = m_grid->table();
    job.header = printHeader();
    job.footer = shared().Pied_de_page;
    const SharedValues &v = shared();
    // The printed legend uses the same three colours and captions as the on-screen legend.
    job.legend = {{tr("Journée de permanence"), v.Couleur_vacance}, {tr("Week-end"), v.couleur_week_end}, {tr("Jour férié"), v.couleur_ferie}};
    showPeriodTablePrintPreview(job, this, QStringLiteral("Imprimer_Click"), kModule);
}

} // namespace calvenor::permanence
