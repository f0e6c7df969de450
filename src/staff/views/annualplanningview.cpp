/*
 * A tab that shows one person's annual planning as a month-by-day grid, with a legend above and an
 * hour count below. AnnualPlanningViewPrivate builds the widgets, the Planning menu and an undo
 * stack, and layOut loads the hub's current person into the model, its merged spans, the count and
 * the legend. Signals from the hub and from other views only mark the view dirty, and it lays out
 * again when visible or next shown. Menu commands go through run, and changes go through edit,
 * which puts them on the undo stack and asks the hub to refresh every tab that shows the year.
 * Shared state lives on the hub: current person, Date_jour, Etat_jour, Rafraichir_planning and the
 * write right.
 */
#include "staff/views/annualplanningview.h"

#include "store/timevalues.h"
#include "permanence/permanencedays.h"
#include "permanence/views/daydialog.h"
#include "permanence/views/permanenceevents.h"
#include "shell/refusal.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "persons/annualplanningedit.h"
#include "persons/views/annualplanningcommands.h"
#include "persons/views/annualplanningdialogs.h"
#include "staff/views/annualplanningmodel.h"
#include "staff/views/holidaydialog.h"
#include "shell/reportrequest.h"
#include "staff/views/modifiedweekview.h"
#include "staff/views/planningevents.h"
#include "staff/views/rotationdialog.h"
#include "staff/rotation.h"
#include "staff/views/staffhub.h"
#include "store/errors.h"
#include "tracking/views/countdialogs.h"
#include "widgets/colours.h"
#include "weeks/views/templateview.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QHelpEvent>

#include <algorithm>
#include <QMouseEvent>
#include <QShowEvent>
#include <QToolButton>
#include <QToolTip>
#include <QUndoStack>
#include <QVBoxLayout>

namespace calvenor::staff {

using C = PlanningCommand;

class AnnualPlanningViewPrivate {
public:
    AnnualPlanningViewPrivate(AnnualPlanningView *q, StaffHub &hub) : q(q), hub(hub) {}

    AnnualPlanningView *q;
    StaffHub &hub;
    // Empty when no person is chosen or loading failed; the grid is then empty and the count
    // hidden.
    std::optional<PlanningData> data;
    calendar::HourCount count;
    HourCountLabels labels;
    // Starts true so the first showEvent lays the year out.
    bool dirty = true;
    bool showElapsed = true;
    // The weekly list's first print after the view opened counts without asking.
    bool Calcul_decompte_semaine = true;

    // Clipboards, kept while the view lives (across persons).
    qint64 permanenceClip = 0;
    // A cut only marks the clip; nothing moves until the paste runs.
    bool permanenceCut = false;
    // Holds the code found for the copied modified week, 0 when empty.
    qint64 weekClip = 0;
    bool weekCut = false;

    PlanningModel *model = nullptr;
    QTableView *table = nullptr;
    QUndoStack *undo = nullptr;
    QMenu *menu = nullptr;
    // Indexed by the PlanningCommand value, one action per command.
    std::array<QAction *, kCommandCount> actions{};
    QWidget *legend = nullptr;
    QGridLayout *legendLayout = nullptr;
    // The legend last drawn, compared with the new entries so the legend is rebuilt only when it
    // changes.
    std::vector<LegendEntry> legendShown;

    // The count under the grid.
    QLabel *eleveCaption = nullptr, *eleveValue = nullptr;
    QLabel *sansEleveCaption = nullptr, *sansEleveValue = nullptr;
    QLabel *feriesCaption = nullptr, *feriesValue = nullptr;
    QLabel *libreCaption = nullptr;
    QLineEdit *libreValue = nullptr;
    QLabel *totalCaption = nullptr, *totalValue = nullptr;
    QLabel *dusCaption = nullptr, *dusValue = nullptr;
    QLabel *difference = nullptr;
    QLabel *joursVacance = nullptr, *joursPermanence = nullptr, *joursRtt = nullptr, *estimate = nullptr;
    QPushButton *detail = nullptr;
    // The last normalised free-hours text. It decides whether an edit is a real change, and
    // clearing it makes the next refresh reload it from the record.
    QString freeHoursShown;

    Store &store() { return hub.store(); }
    qint64 person() const { return hub.currentPerson(); }

    void build();
    void buildMenu();
    void layOut();
    void showCount();
    void showLegend();
    void sizeGrid();
    void setStatus(const QString &text);
    void updateUndoActions();

    // The day under a point of the grid: within merged days, the day itself
    // (the table's own lookup gives the first day of the run).
    QModelIndex dayAt(const QPoint &pos) const { return model->index(table->rowAt(pos.y()), table->columnAt(pos.x())); }
    void showStatus(const QModelIndex &index);
    void onContextMenu(const QPoint &pos);
    void onDoubleClick(const QModelIndex &index);
    void run(PlanningCommand command);
    // Runs an editing command through the undo stack, then lays out again.
    bool edit(const QString &text, const QString &procedure, const std::function<persons::PlanningChange()> &operation,
              const std::function<void(bool)> &also = {});
    void afterChange();
    void openHolidayDialog(const QString &state);
    void duplicatePlanning();
    void copyRtt();
    void importModifiedWeek();
    void assignTemplate();
    void createRotation();
    void modifyWeek();
    void pastePermanence();
    void openPermanenceDialog(const QString &state);
    void copyPermanenceDays();
    void printPlanning();
    void printCount(bool byWeek);
    QMdiArea *mdiArea() const;
};

// ------------------------------------------------------------------ building

void AnnualPlanningViewPrivate::build()
{
    q->setObjectName(QStringLiteral("Horaire_annuel"));
    auto *layout = new QVBoxLayout(q);
    layout->setContentsMargins(4, 4, 4, 4);

    // The legend, with the undo and print buttons on its right.
    auto *top = new QHBoxLayout;
    legend = new QWidget(q);
    legendLayout = new QGridLayout(legend);
    legendLayout->setContentsMargins(0, 0, 0, 0);
    legendLayout->setHorizontalSpacing(6);
    legendLayout->setVerticalSpacing(2);
    top->addWidget(legend, 1);
    layout->addLayout(top);

    model = new PlanningModel(q);
    table = new QTableView(q);
    table->setObjectName(QStringLiteral("Planning"));
    table->setModel(model);
    table->setItemDelegate(new PlanningDelegate(table));
    table->verticalHeader()->hide();
    // Fixed section sizes, so only sizeGrid decides widths and heights.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setMinimumSectionSize(8);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setMinimumSectionSize(8);
    // No horizontal scrollbar: sizeGrid fits the day columns to the viewport width.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place; every change goes through the menu and dialogs.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse tracking lets MouseMove reach the event filter without a button pressed, for the
    // status text.
    table->setMouseTracking(true);
    // Custom policy, so right-clicks emit customContextMenuRequested, which is connected below.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setWordWrap(false);
    QFont font = table->font();
    // One point smaller than the table's font, never below 7.
    font.setPointSizeF(qMax(7.0, font.pointSizeF() - 1));
    table->setFont(font);
    // Cell events arrive on the viewport, so the view filters them there: status, tooltips,
    // double-clicks and resizes.
    table->viewport()->installEventFilter(q);
    layout->addWidget(table, 1);

    // The hour count.
    auto *count = new QGridLayout;
    count->setHorizontalSpacing(12);
    auto pair = [&](int row, QLabel *&caption, QLabel *&value) {
        caption = new QLabel(q);
        value = new QLabel(q);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(60);
        count->addWidget(caption, row, 0);
        count->addWidget(value, row, 1);
    };
    pair(0, eleveCaption, eleveValue);
    eleveValue->setObjectName(QStringLiteral("nombre_heure_eleve_planning"));
    pair(1, sansEleveCaption, sansEleveValue);
    sansEleveValue->setObjectName(QStringLiteral("nombre_heure_sans_eleve_planning"));
    pair(2, feriesCaption, feriesValue);
    feriesValue->setObjectName(QStringLiteral("Heure_jours_feries"));
    feriesValue->setAutoFillBackground(true);
    libreCaption = new QLabel(q);
    libreCaption->setObjectName(QStringLiteral("Text4"));
    libreValue = new QLineEdit(q);
    libreValue->setObjectName(QStringLiteral("Text5"));
    libreValue->setAlignment(Qt::AlignRight);
    libreValue->setMaximumWidth(80);
    // Accepts an optional minus sign, up to five digits, an optional colon and up to two digits,
    // such as "-12:30" or "150". Shorter intermediate text is also accepted while typing.
    libreValue->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,5}:?[0-9]{0,2}")), libreValue));
    count->addWidget(libreCaption, 3, 0);
    count->addWidget(libreValue, 3, 1, Qt::AlignRight);
    pair(4, totalCaption, totalValue);
    totalValue->setObjectName(QStringLiteral("Total_heure_planning"));
    pair(5, dusCaption, dusValue);
    dusValue->setObjectName(QStringLiteral("Total_heure_dus"));
    for (QLabel *l : {totalValue, dusValue})
        l->setStyleSheet(QStringLiteral("font-weight: bold"));

    joursVacance = new QLabel(q);
    joursVacance->setObjectName(QStringLiteral("Lbl_nbre_jour_vacance"));
    joursPermanence = new QLabel(q);
    joursPermanence->setObjectName(QStringLiteral("Lbl_nbre_jour_permanence"));
    joursRtt = new QLabel(q);
    joursRtt->setObjectName(QStringLiteral("Lbl_nbre_jour_rtt_pose"));
    estimate = new QLabel(q);
    estimate->setObjectName(QStringLiteral("Lbl_nbre_jour_rtt_estime"));
    difference = new QLabel(q);
    difference->setObjectName(QStringLiteral("Lbl_difference_heure_planning_annuel"));
    difference->setStyleSheet(QStringLiteral("font-weight: bold"));
    count->addWidget(joursVacance, 0, 3);
    count->addWidget(joursPermanence, 1, 3);
    count->addWidget(joursRtt, 2, 3);
    count->addWidget(estimate, 3, 3);
    count->addWidget(difference, 5, 3);
    detail = new QPushButton(AnnualPlanningView::tr("Voir le détail"), q);
    detail->setObjectName(QStringLiteral("Command1"));
    count->addWidget(detail, 4, 3, Qt::AlignLeft);
    QObject::connect(detail, &QPushButton::clicked, q,
                     [this] { tracking::showHourCountDetail(store(), person(), this->count, q); });
    count->setColumnMinimumWidth(2, 24);
    count->setColumnStretch(4, 1);
    layout->addLayout(count);

    QObject::connect(table, &QTableView::customContextMenuRequested, q, [this](const QPoint &pos) { onContextMenu(pos); });
    // The text is normalised and shown back. Only a change from the last shown text raises the
    // hub's refresh flag and emits freeHoursEdited.
    QObject::connect(libreValue, &QLineEdit::editingFinished, q, [this] {
        const QString text = normaliseHoursText(libreValue->text(), true);
        libreValue->setText(text);
        if (text == freeHoursShown)
            return;
        freeHoursShown = text;
        hub.Rafraichir_planning = true;
        Q_EMIT q->freeHoursEdited(text);
    });

    // The stack must exist before buildMenu, because buildMenu ends by reading canUndo and
    // canRedo.
    undo = new QUndoStack(q);
    buildMenu();
    QObject::connect(undo, &QUndoStack::canUndoChanged, q, [this] { updateUndoActions(); });
    QObject::connect(undo, &QUndoStack::canRedoChanged, q, [this] { updateUndoActions(); });
}

void AnnualPlanningViewPrivate::buildMenu()
{
    menu = new QMenu(AnnualPlanningView::tr("Planning"), q);
    menu->setObjectName(QStringLiteral("M_Planning"));
    // Separators after these commands split the menu into its groups.
    const QList<C> groupEnds = {C::Retablir, C::Coller, C::SemainesEcoulees, C::CopierPlanningDepuis, C::ImporterSemaineModifiee,
                                C::CopierPermanences, C::CreerFeries};
    for (int i = 0; i < kCommandCount; ++i) {
        const C c = C(i);
        // tr takes a char pointer, so the caption goes through UTF-8 to keep its accents.
        auto *a = new QAction(AnnualPlanningView::tr(commandCaption(c).toUtf8().constData()), q);
        a->setObjectName(commandObjectName(c));
        menu->addAction(a);
        actions[std::size_t(i)] = a;
        // Each action runs its own command, captured by value.
        QObject::connect(a, &QAction::triggered, q, [this, c] { run(c); });
        if (groupEnds.contains(c))
            menu->addSeparator();
    }
    QAction *elapsed = actions[std::size_t(C::SemainesEcoulees)];
    elapsed->setCheckable(true);
    // The checked state mirrors showElapsed; run reads it back when the action toggles.
    elapsed->setChecked(showElapsed);
    // The undo commands also answer their keys over the whole tab.
    QAction *undoAction = actions[std::size_t(C::Annuler)];
    undoAction->setShortcut(QKeySequence::Undo);
    QAction *redoAction = actions[std::size_t(C::Retablir)];
    // Redo answers Ctrl+Y plus the platform's Redo bindings, without duplicates.
    QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::Key_Y)};
    for (const QKeySequence &k : QKeySequence::keyBindings(QKeySequence::Redo))
        if (!redoKeys.contains(k))
            redoKeys << k;
    redoAction->setShortcuts(redoKeys);
    for (QAction *a : {undoAction, redoAction}) {
        // Added to the view with this context, so the keys work while focus is anywhere in the
        // tab, even with the menu closed.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        q->addAction(a);
    }
    updateUndoActions();
}

void AnnualPlanningViewPrivate::updateUndoActions()
{
    // Without the write right both stay disabled even when the stack holds commands. The captions
    // take the stack's text, or an empty text when there is nothing to undo or redo.
    const bool write = hub.canWrite();
    QAction *u = actions[std::size_t(C::Annuler)];
    QAction *r = actions[std::size_t(C::Retablir)];
    u->setEnabled(write && undo->canUndo());
    r->setEnabled(write && undo->canRedo());
    u->setText(undoCaption(false, undo->canUndo() ? undo->undoText() : QString()));
    r->setText(undoCaption(true, undo->canRedo() ? undo->redoText() : QString()));
}

// ------------------------------------------------------------------ layout

void AnnualPlanningViewPrivate::layOut()
{
    // Cleared first, so a failed load is not retried until another change marks the view dirty.
    dirty = false;
    const qint64 code = person();
    // Everything is reset before loading, so a failure leaves an empty view rather than the
    // previous person's year.
    data.reset();
    count = {};
    labels = {};
    if (code > 0) {
        WaitCursor wait;
        try {
            data = loadPlanningData(store(), code);
        } catch (const StoreError &e) {
            // Errors are reported, not rethrown; data stays empty and the empty branch below runs.
            ErrorReporter::report(e, QStringLiteral("Horaire_annuel_mise_en_forme_planning"), QStringLiteral("Personnel"));
        }
    }
    if (!data) {
        // An empty layout with colour 0 clears the grid, and the count and legend hide their
        // content.
        model->setLayout({}, 0);
        showCount();
        showLegend();
        Q_EMIT q->laidOut();
        return;
    }
    LayoutOptions options;
    options.showElapsed = showElapsed;
    model->setLayout(Horaire_annuel_mise_en_forme_planning(data->year, data->extras, data->settings, options),
                     data->settings.couleur_astreinte);
    // Old spans are cleared first, or merges from the previous layout would remain. Each merge's
    // day maps to column day + 1, the same shift as cellAt.
    table->clearSpans();
    for (int r = 0; r < model->rowCount(); ++r)
        for (const auto &[day, length] : model->planningLayout().merges(r))
            table->setSpan(r, day + 1, 1, length);
    table->setColumnHidden(1, true);
    sizeGrid();
    count = calendar::Horaire_annuel_decompte_heure(data->year, data->calendarSettings);
    labels = hourCountLabels(count, data->year.person.libelleLibre, data->settings.Collectivite_locale);
    showCount();
    showLegend();
    Q_EMIT q->laidOut();
}

void AnnualPlanningViewPrivate::sizeGrid()
{
    const int months = model->rowCount();
    const int width = table->viewport()->width();
    // A unit is a 33rd of the width, at least 10. Column 0 takes what the 31 day columns leave,
    // but at least two units. With width 1100 the unit is 33, and column 0 gets 1100 - 1023 = 77.
    // Column 1 is hidden and not sized.
    const int unit = qMax(10, width / 33);
    table->setColumnWidth(0, width - 31 * unit > 2 * unit ? width - 31 * unit : 2 * unit);
    for (int c = 2; c <= 32; ++c)
        table->setColumnWidth(c, unit);
    const int height = table->viewport()->height();
    // A year fills the grid; a shorter period keeps the rows of a year.
    const int rowHeight = qMax(16, height / qMax(12, months));
    for (int r = 0; r < months; ++r)
        table->setRowHeight(r, rowHeight);
}

void AnnualPlanningViewPrivate::showCount()
{
    const HourCountLabels &l = labels;
    const bool any = data.has_value();
    // libreValue is a QLineEdit, so the cast fails and only its visibility is set here; its text
    // is set by refresh and setFreeHoursText.
    auto line = [any](QLabel *caption, QWidget *value, const CountLine &c) {
        caption->setText(c.caption);
        if (auto *label = qobject_cast<QLabel *>(value))
            label->setText(c.value);
        caption->setVisible(any && c.visible);
        value->setVisible(any && c.visible);
    };
    line(eleveCaption, eleveValue, l.eleve);
    line(sansEleveCaption, sansEleveValue, l.sansEleve);
    line(feriesCaption, feriesValue, l.feries);
    line(totalCaption, totalValue, l.total);
    line(dusCaption, dusValue, l.dus);
    line(libreCaption, libreValue, l.libre);
    // The holiday hours value is painted in the holiday colour, with text chosen to contrast with
    // it.
    if (data) {
        QPalette pal = feriesValue->palette();
        const QColor fill = planningColour(data->settings.couleur_ferie);
        pal.setColor(QPalette::Window, fill);
        pal.setColor(QPalette::WindowText, textColourOn(fill));
        feriesValue->setPalette(pal);
    }
    difference->setText(l.difference);
    difference->setVisible(any && l.showDifference);
    joursVacance->setText(l.joursVacance);
    joursPermanence->setText(l.joursPermanence);
    joursRtt->setText(l.joursRtt);
    estimate->setText(l.estimate);
    estimate->setVisible(any && l.showEstimate);
    for (QLabel *w : {joursVacance, joursPermanence, joursRtt})
        w->setVisible(any);
    detail->setVisible(any);
    // When any is false the && stops before data is dereferenced.
    libreValue->setEnabled(any && hub.canWrite() && data->settings.Commun_libre);
}

void AnnualPlanningViewPrivate::showLegend()
{
    std::vector<LegendEntry> entries;
    if (data)
        entries = legendEntries(data->settings, showElapsed);
    auto same = [](const std::vector<LegendEntry> &a, const std::vector<LegendEntry> &b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].caption != b[i].caption || a[i].colour != b[i].colour || a[i].corner != b[i].corner)
                return false;
        return true;
    };
    // Skips the rebuild when the entries are unchanged and the layout already holds widgets.
    if (same(entries, legendShown) && legendLayout->count() > 0)
        return;
    legendShown = entries;
    // takeAt(0) until it returns null empties the grid, and each widget is deleted with its item.
    while (QLayoutItem *item = legendLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Two lines at most, so that every caption is read in full.
    const int perLine = std::max(1, int((entries.size() + 1) / 2));
    int i = 0;
    for (const LegendEntry &e : entries) {
        const int row = i / perLine;
        // Each entry takes two grid columns, its swatch and its caption.
        const int column = (i % perLine) * 2;
        ++i;
        auto *swatch = new QLabel(legend);
        const qreal ratio = legend->devicePixelRatioF();
        // The pixmap is sized in device pixels so the mark stays sharp on high-density screens.
        QPixmap mark(QSize(14, 14) * ratio);
        mark.setDevicePixelRatio(ratio);
        mark.fill(Qt::transparent);
        {
            QPainter painter(&mark);
            // The half-pixel offset puts the cosmetic outline on pixel centres.
            drawLegendMark(painter, QRectF(0.5, 0.5, 13, 13), e);
        }
        swatch->setPixmap(mark);
        swatch->setFixedSize(14, 14);
        legendLayout->addWidget(swatch, row, column);
        auto *caption = new QLabel(e.caption, legend);
        legendLayout->addWidget(caption, row, column + 1);
        // Added to a legend already on screen.
        swatch->show();
        caption->show();
    }
    // The stretch after the last column keeps the entries packed on the left.
    legendLayout->setColumnStretch(perLine * 2, 1);
}

void AnnualPlanningViewPrivate::setStatus(const QString &text)
{
    // The main window's status bar is used only when a Workspace exists; the signal is emitted in
    // every case.
    if (Workspace *main = Workspace::instance())
        main->setStatusText(text);
    Q_EMIT q->statusTextChanged(text);
}

// ------------------------------------------------------------------ mouse

void AnnualPlanningViewPrivate::showStatus(const QModelIndex &index)
{
    const PlanningCell *c = model->cellAt(index);
    setStatus(c && c->isDay() ? statusText(*c) : QStringLiteral("Prêt"));
}

void AnnualPlanningViewPrivate::onContextMenu(const QPoint &pos)
{
    const QModelIndex index = dayAt(pos);
    if (!index.isValid())
        return;
    // The cell is made current before the menu opens so it shows selected. It is set again
    // afterwards because a command may have reset the model and lost the current index.
    table->setCurrentIndex(index);
    if (QMenu *m = q->prepareContextMenu(index))
        m->exec(table->viewport()->mapToGlobal(pos));
    table->setCurrentIndex(index);
}

void AnnualPlanningViewPrivate::onDoubleClick(const QModelIndex &index)
{
    const PlanningCell *cell = model->cellAt(index);
    if (!cell || !data)
        return;
    // planningDoubleClick decides from the cell, the write right, fixed hours and the settings.
    const DoubleClickAction action = planningDoubleClick(*cell, hub.canWrite(), data->year.person.horaireFixe, data->settings);
    if (action == DoubleClickAction::Nothing)
        return;
    // Date_jour is set before any dialog opens, because the dialogs and commands read the day from
    // the hub.
    hub.Date_jour = cell->date;
    switch (action) {
    case DoubleClickAction::PublicHoliday:
        openHolidayDialog(QStringLiteral("Modification"));
        break;
    case DoubleClickAction::WeekOrTemplate: {
        // The week's template; the weekly hours entry comes with the hours tracking.
        std::optional<qint64> code;
        try {
            // On error the code stays empty and no template view opens.
            code = persons::weekTemplate(store(), person(), cell->date);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Planning_DblClick"), QStringLiteral("Personnel"));
        }
        if (code)
            weeks::openWeekTemplate(mdiArea(), store(), *code);
        break;
    }
    case DoubleClickAction::PermanenceDay: {
        // Adding or changing by what is stored, not by the cell's text.
        bool stored = false;
        try {
            // Whether a day is stored decides between adding and modifying.
            stored = permanence::readPersonDay(store(), person(), cell->date).has_value();
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Planning_DblClick"), QStringLiteral("Personnel"));
            // A failed read opens no dialog.
            break;
        }
        openPermanenceDialog(stored ? QStringLiteral("Modification") : QStringLiteral("Ajout"));
        break;
    }
    default:
        // The weekly hours entry comes with its own view.
        break;
    }
    table->setCurrentIndex(index);
}

QMdiArea *AnnualPlanningViewPrivate::mdiArea() const
{
    // Walks up the parents; gives null when the view is not inside a QMdiArea.
    for (QWidget *w = q->parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QMdiArea *>(w))
            return area;
    return nullptr;
}

// ------------------------------------------------------------------ commands

bool AnnualPlanningViewPrivate::edit(const QString &text, const QString &procedure, const std::function<persons::PlanningChange()> &operation,
                                     const std::function<void(bool)> &also)
{
    // Returns false without the write right or a person, and callers then skip their success
    // message.
    if (!hub.canWrite() || person() <= 0)
        return false;
    WaitCursor wait;
    return persons::runPlanningCommand(
        undo, store(), text, operation,
        [this, also](bool forward) {
            // The caller's extra step runs before afterChange, so a clipboard is restored before
            // the refresh.
            if (also)
                also(forward);
            afterChange();
        },
        procedure, q);
}

void AnnualPlanningViewPrivate::afterChange()
{
    // Through the hub, so that every tab that shows the year follows.
    hub.requestPlanningRefresh();
}

void AnnualPlanningViewPrivate::run(PlanningCommand command)
{
    const qint64 code = person();
    // Commands act on the hub's Date_jour, set by the context menu or a double-click.
    const QDate day = hub.Date_jour;
    Store &s = store();
    QWidget *parent = q;
    switch (command) {
    case C::Annuler:
        if (hub.canWrite())
            undo->undo();
        break;
    case C::Retablir:
        if (hub.canWrite())
            undo->redo();
        break;
    case C::Rafraichir:
        q->refresh();
        break;
    case C::ImprimerPlanning:
        printPlanning();
        break;
    case C::ImprimerDecompte:
        printCount(false);
        break;
    case C::ImprimerDecompteSemaine:
        printCount(true);
        break;
    case C::SemainesEcoulees:
        // The action has already toggled when triggered, so its checked state is the new setting.
        showElapsed = actions[std::size_t(C::SemainesEcoulees)]->isChecked();
        q->refresh();
        break;
    case C::Couper:
    case C::Copier: {
        permanenceClip = 0;
        try {
            // The clip holds the permanence day found for this person and day, or 0 when none.
            permanenceClip = persons::findPermanenceDay(s, code, day).value_or(0);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("M_planning_copier_Click"), QStringLiteral("frmMain"));
        }
        permanenceCut = command == C::Couper;
        break;
    }
    case C::Coller:
        pastePermanence();
        break;
    case C::AffecterModele:
        assignTemplate();
        break;
    case C::CreerRotation:
        createRotation();
        break;
    case C::ModifierSemaine:
        modifyWeek();
        break;
    case C::CopierPlanningDepuis:
        duplicatePlanning();
        break;
    case C::CouperSemaineModifiee:
    case C::CopierSemaineModifiee:
        weekClip = 0;
        try {
            weekClip = persons::findModifiedWeek(s, code, day).value_or(0);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Popup_copier_semaine_modifie_Click"), QStringLiteral("frmMain"));
        }
        weekCut = command == C::CouperSemaineModifiee;
        break;
    case C::CollerSemaineModifiee: {
        // An empty week clipboard does nothing.
        if (weekClip <= 0)
            break;
        // Copies are taken because the undo callback changes weekClip and weekCut.
        const qint64 source = weekClip;
        const bool cut = weekCut;
        // A cut week moves once: the clipboard empties, and comes back when
        // the paste is undone.
        edit(AnnualPlanningView::tr("Coller une semaine modifiée"), QStringLiteral("Popup_coller_semaine_modifie_Click"),
             [&] { return persons::pasteModifiedWeek(s, source, cut, code, day); },
             [this, source, cut](bool forward) {
                 if (!cut)
                     return;
                 weekClip = forward ? 0 : source;
                 weekCut = !forward;
             });
        break;
    }
    case C::ImporterSemaineModifiee:
        importModifiedWeek();
        break;
    case C::SupprimerPermanence:
        if (askYesNo(parent, AnnualPlanningView::tr("Suppression de la journée"),
                     AnnualPlanningView::tr("Etes vous sûr de vouloir supprimer cette journée ?")))
            edit(commandCaption(command), QStringLiteral("Suppression_jour_travail"), [&] { return persons::removePermanenceDay(s, code, day); });
        break;
    case C::AjouterPermanence:
        openPermanenceDialog(QStringLiteral("Ajout"));
        break;
    case C::ModifierPermanence:
        openPermanenceDialog(QStringLiteral("Modification"));
        break;
    case C::CopierPermanences:
        copyPermanenceDays();
        break;
    case C::AjouterFerie:
        openHolidayDialog(QStringLiteral("Ajout"));
        break;
    case C::ModifierFerie:
        openHolidayDialog(QStringLiteral("Modification"));
        break;
    case C::SupprimerFerie:
        if (askYesNo(parent, AnnualPlanningView::tr("Suppression de la journée"),
                     AnnualPlanningView::tr("Etes vous sûr de vouloir supprimer ce jour férié ?")))
            edit(commandCaption(command), QStringLiteral("Suppression_jour_ferie"), [&] { return persons::removePublicHoliday(s, code, day); });
        else
            hub.Rafraichir_planning = false;
        break;
    case C::CreerFeries: {
        // Yes removes the existing holidays first and No keeps them; the creation runs either way.
        const bool deleteFirst = askYesNo(parent, AnnualPlanningView::tr("Création des jours fériés"),
                                          AnnualPlanningView::tr("Souhaitez vous supprimer les jours fériés existants?"));
        edit(commandCaption(command), QStringLiteral("Creation_jour_ferie"), [&] { return persons::createPublicHolidays(s, code, deleteFirst); });
        break;
    }
    case C::AjouterRtt:
        edit(commandCaption(command), QStringLiteral("Horaire_annuel_ajout_jour_rtt"), [&] { return persons::addRttDay(s, code, day); });
        break;
    case C::SupprimerRtt:
        edit(commandCaption(command), QStringLiteral("Horaire_annuel_supprime_jour_rtt"), [&] { return persons::removeRttDay(s, code, day); });
        break;
    case C::CopierRtt:
        copyRtt();
        break;
    default:
        // The commands of views still to come.
        break;
    }
}

void AnnualPlanningViewPrivate::pastePermanence()
{
    // A non-positive clip is reset to 0 and nothing is pasted.
    if (permanenceClip <= 0) {
        permanenceClip = 0;
        return;
    }
    const qint64 code = person();
    const QDate day = hub.Date_jour;
    // Overwriting asks for confirmation only when the target day already shows a permanence day.
    const PlanningCell *target = model->planningLayout().cellOn(day);
    if (target && target->layer == Layer::Permanence
        && !askYesNo(q, AnnualPlanningView::tr("Suppression de la journée"),
                     AnnualPlanningView::tr("Voulez vous écraser la journée de permanence existante ?"))) {
        hub.Rafraichir_planning = false;
        return;
    }
    // Copies are taken because the undo callback changes the clipboard while the command lives on
    // the stack.
    const qint64 source = permanenceClip;
    const bool cut = permanenceCut;
    Store &s = store();
    edit(AnnualPlanningView::tr("Coller"), QStringLiteral("M_planning_coller_Click"),
         [&] { return persons::pastePermanenceDay(s, source, cut, code, day); },
         [this, source, cut](bool forward) {
             if (!cut)
                 return;
             permanenceClip = forward ? 0 : source;
             permanenceCut = !forward;
         });
}

void AnnualPlanningViewPrivate::assignTemplate()
{
    const qint64 code = person();
    const QDate day = hub.Date_jour;
    Store &s = store();
    QList<persons::TemplateChoice> templates;
    std::optional<qint64> current;
    try {
        templates = persons::templateChoices(s);
        // The current template is preselected in the dialog, 0 when the week has none.
        current = persons::weekTemplate(s, code, day);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), QStringLiteral("Affectation_semaine"));
        return;
    }
    // The dialog's title shows the week from its Monday to the Sunday six days later.
    const QDate monday = persons::planningMonday(day);
    persons::TemplateAssignDialog dialog(templates, current.value_or(0),
                                AnnualPlanningView::tr("Semaine du %1 au %2")
                                    .arg(monday.toString(QStringLiteral("dd/MM/yyyy")), monday.addDays(6).toString(QStringLiteral("dd/MM/yyyy"))),
                                q);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Assign writes the chosen template; Remove asks for confirmation first.
    if (dialog.choice() == persons::TemplateAssignDialog::Choice::Assign) {
        const qint64 chosen = dialog.chosenTemplate();
        edit(AnnualPlanningView::tr("Affecter un modèle de semaine"), QStringLiteral("Enregistrer_Click"),
             [&] { return persons::assignWeekTemplate(s, code, day, chosen); });
    } else if (dialog.choice() == persons::TemplateAssignDialog::Choice::Remove
               && askYesNo(q, AnnualPlanningView::tr("Suppression de la semaine"),
                           AnnualPlanningView::tr("Etes vous sûr de vouloir supprimer cette semaine ?"))) {
        edit(AnnualPlanningView::tr("Supprimer le modèle de la semaine"), QStringLiteral("Supprimer_Click"),
             [&] { return persons::removeWeekTemplate(s, code, day); });
    }
}

void AnnualPlanningViewPrivate::createRotation()
{
    if (!hub.canWrite() || !data)
        return;
    const qint64 code = person();
    Store &s = store();
    QList<persons::TemplateChoice> templates;
    try {
        templates = persons::templateChoices(s);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), QStringLiteral("Rotation_semaine"));
        return;
    }
    // The period of the contract, as the record shows it (the planning's
    // period when a bound is missing).
    const QDate first = data->year.person.debut.isValid() ? data->year.person.debut : model->planningLayout().debut;
    const QDate last = data->year.person.fin.isValid() ? data->year.person.fin : model->planningLayout().fin;
    // Both dialog callbacks go through edit, so a rotation and a removal are undoable, and they
    // return whether edit ran.
    RotationDialog dialog(
        templates, first, last,
        [this, code, &s](const QList<qint64> &positions, const QDate &from, const QDate &to) {
            return edit(AnnualPlanningView::tr("Créer une rotation de semaine"), QStringLiteral("Affecter_Click"),
                        [&] { return assignRotation(s, code, from, to, positions); });
        },
        [this, code, &s] {
            return edit(AnnualPlanningView::tr("Suppression des modèles de semaines affectés"), QStringLiteral("Suppression_Click"),
                        [&] { return removeAllAssignments(s, code); });
        },
        q);
    dialog.exec();
}

void AnnualPlanningViewPrivate::modifyWeek()
{
    const qint64 code = person();
    if (!hub.canWrite() || code <= 0 || !hub.Date_jour.isValid())
        return;
    ModifiedWeekView *view = ModifiedWeekView::open(mdiArea(), store(), code, hub.Date_jour, !hub.canWrite());
    if (!view)
        return;
    // The annual planning shows the new modified week at once, and again
    // each time the week changes and when it closes.
    afterChange();
    // The property marks a view already connected, so opening the same week again does not add
    // duplicate connections.
    if (view->property("followedByPlanning").toBool())
        return;
    view->setProperty("followedByPlanning", true);
    QObject::connect(view, &ModifiedWeekView::changed, q, [this] { afterChange(); });
    QObject::connect(view, &ModifiedWeekView::closed, q, [this] { afterChange(); });
}

void AnnualPlanningViewPrivate::duplicatePlanning()
{
    const qint64 code = person();
    Store &s = store();
    // A non-positive source means the choice was cancelled.
    const qint64 source = persons::PersonChooserDialog::choose(s, q, code);
    if (source <= 0) {
        hub.Rafraichir_planning = false;
        return;
    }
    if (source == code) {
        showRefusal(q, Refusal(AnnualPlanningView::tr("Erreur"),
                               AnnualPlanningView::tr("Vous ne pouvez pas copier le planning d'une personne sur elle même !")),
                    QMessageBox::Critical);
        return;
    }
    try {
        // A source without weeks has nothing to copy; existing weeks of the current person are
        // overwritten only after confirmation.
        if (persons::annualWeekCount(s, source) == 0) {
            inform(q, AnnualPlanningView::tr("Information"), AnnualPlanningView::tr("Cette personne n'a pas de planning défini."));
            return;
        }
        if (persons::annualWeekCount(s, code) > 0
            && !askYesNo(q, AnnualPlanningView::tr("Attention !"),
                         AnnualPlanningView::tr("Un planning a déjà été défini.\nSi vous continuez, ils sera ecrasé.\nVoulez vous continuer ?"))) {
            hub.Rafraichir_planning = false;
            return;
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Horaire_annuel_duplique_planning"), QStringLiteral("Personnel"));
        return;
    }
    // The success message shows only when edit ran.
    if (edit(AnnualPlanningView::tr("Copier le planning depuis..."), QStringLiteral("Horaire_annuel_duplique_planning"),
             [&] { return persons::duplicatePlanning(s, source, code); }))
        inform(q, AnnualPlanningView::tr("Opération terminée"), AnnualPlanningView::tr("La copie du planning annuel s'est correctement effectuée."));
}

void AnnualPlanningViewPrivate::importModifiedWeek()
{
    const qint64 code = person();
    const QDate day = hub.Date_jour;
    Store &s = store();
    const qint64 source = persons::PersonChooserDialog::choose(s, q, code);
    if (source <= 0)
        return;
    try {
        // A source without a modified week on this day is refused; an existing week of the current
        // person is replaced only after confirmation.
        if (!persons::findModifiedWeek(s, source, day)) {
            showRefusal(q, Refusal(AnnualPlanningView::tr("Erreur lors de la copie de la semaine modifiée"),
                                   AnnualPlanningView::tr("Il n'y a pas de semaine à copier depuis cette personne !")));
            return;
        }
        if (persons::findModifiedWeek(s, code, day)
            && !askYesNo(q, AnnualPlanningView::tr("Attention"),
                         AnnualPlanningView::tr("Il existe déja une semaine modifée pour cette période, souhaitez vous la remplacer ?")))
            return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Popup_importer_semaine_modifie_Click"), QStringLiteral("frmMain"));
        return;
    }
    if (edit(AnnualPlanningView::tr("Copier un semaine modifiée depuis..."), QStringLiteral("Popup_importer_semaine_modifie_Click"),
             [&] { return persons::importModifiedWeek(s, source, code, day); }))
        inform(q, AnnualPlanningView::tr("Copie de la semaine modifiée"), AnnualPlanningView::tr("La copie s'est bien effectuée."));
}

void AnnualPlanningViewPrivate::copyRtt()
{
    if (!hub.canWrite())
        return;
    const qint64 code = person();
    Store &s = store();
    const qint64 source = persons::PersonChooserDialog::choose(s, q, code);
    if (source <= 0)
        return;
    if (source == code) {
        showRefusal(q, Refusal(AnnualPlanningView::tr("Erreur"),
                               AnnualPlanningView::tr("Vous ne pouvez pas copier les jours de RTT d'une personne sur elle même !")),
                    QMessageBox::Critical);
        return;
    }
    try {
        if (persons::rttDayCount(s, source) == 0) {
            inform(q, AnnualPlanningView::tr("Information"), AnnualPlanningView::tr("Cette personne n'a pas de jour de RTT défini."));
            return;
        }
        if (persons::rttDayCount(s, code) > 0
            && !askYesNo(q, AnnualPlanningView::tr("Attention !"),
                         AnnualPlanningView::tr("Des jours de RTT ont déjà été créés pour cette personne.\nSi vous continuez, ils seront "
                                                "ecrasés.\nVoulez vous continuer ?")))
            return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("M_planning_copie_rtt_agent_Click"), QStringLiteral("frmMain"));
        return;
    }
    if (edit(AnnualPlanningView::tr("Copier les jours de RTT depuis un autre agent"), QStringLiteral("M_planning_copie_rtt_agent_Click"),
             [&] { return persons::copyRttDays(s, source, code); }))
        inform(q, AnnualPlanningView::tr("Opération terminée"), AnnualPlanningView::tr("La copie des jours de RTT s'est correctement effectuée."));
}

void AnnualPlanningViewPrivate::openHolidayDialog(const QString &state)
{
    if (!hub.canWrite() || person() <= 0)
        return;
    // The dialog reads the add or modify state from the hub.
    hub.Etat_jour = state;
    const QModelIndex current = table->currentIndex();
    HolidayDialog dialog(hub, undo, [this](bool) { afterChange(); }, q);
    dialog.exec();
    // The selection is restored after the dialog, and the year is laid out again only if the
    // dialog set the hub's flag.
    table->setCurrentIndex(current);
    if (hub.Rafraichir_planning) {
        q->refresh();
        hub.Rafraichir_planning = false;
    }
}

void AnnualPlanningViewPrivate::openPermanenceDialog(const QString &state)
{
    if (!hub.canWrite() || person() <= 0 || !hub.Date_jour.isValid())
        return;
    hub.Etat_jour = state;
    const QModelIndex current = table->currentIndex();
    permanence::PermanenceDayDialog dialog(store(), permanence::PermanenceDayDialog::Kind::Person, person(), state, hub.Date_jour, q);
    dialog.setUndo(undo, [this](bool) { afterChange(); });
    // The flag is cleared before exec, so only a request made during this dialog triggers the
    // refresh.
    hub.Rafraichir_planning = false;
    dialog.exec();
    table->setCurrentIndex(current);
    if (dialog.changed() || hub.Rafraichir_planning) {
        q->refresh();
        hub.Rafraichir_planning = false;
    }
}

void AnnualPlanningViewPrivate::copyPermanenceDays()
{
    if (!hub.canWrite())
        return;
    const qint64 code = person();
    Store &s = store();
    // No current code is passed to this chooser, so the check below refuses copying from the same
    // person.
    const qint64 source = persons::PersonChooserDialog::choose(s, q);
    if (source <= 0)
        return;
    if (source == code) {
        showRefusal(q, Refusal(AnnualPlanningView::tr("Erreur"),
                               AnnualPlanningView::tr("Vous ne pouvez pas copier les jours de permanence d'une personne sur elle même !")),
                    QMessageBox::Critical);
        return;
    }
    try {
        if (permanence::personDayCount(s, source) == 0) {
            inform(q, AnnualPlanningView::tr("Information"), AnnualPlanningView::tr("Cette personne n'a pas de jour de permanence défini."));
            return;
        }
        if (permanence::personDayCount(s, code) > 0
            && !askYesNo(q, AnnualPlanningView::tr("Attention !"),
                         AnnualPlanningView::tr("Des jours de permanence ont déjà été créés pour cette personne.\nSi vous continuez, ils "
                                                "seront ecrasés.\nVoulez vous continuer ?")))
            return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Recup_jour_permamence"), QStringLiteral("Personnel"));
        return;
    }
    if (edit(AnnualPlanningView::tr("Copier les jours de permanence..."), QStringLiteral("Recup_jour_permamence"),
             [&] { return permanence::copyPersonDays(s, source, code); }))
        inform(q, AnnualPlanningView::tr("Opération terminée"),
               AnnualPlanningView::tr("La copie des jours de permanence s'est correctement effectuée."));
}

void AnnualPlanningViewPrivate::printPlanning()
{
    if (!data || person() <= 0)
        return;
    // The planning as stored, laid out as the tab shows it.
    ReportSelection selection;
    selection.person = person();
    ReportContext context;
    context.showElapsed = showElapsed;
    openReport(store(), 5, selection, context, q);
}

void AnnualPlanningViewPrivate::printCount(bool byWeek)
{
    if (!data || person() <= 0)
        return;
    // The counts are computed from the database each time they are printed,
    // so the recalculation offered here only lays the tab's count out again.
    bool recount = byWeek && Calcul_decompte_semaine;
    if (!recount) {
        QMessageBox question(QMessageBox::Question, AnnualPlanningView::tr("Décompte des heures par secteur d'activité"),
                             AnnualPlanningView::tr("Souhaitez vous lancer un recalcul avant l'affichage du tableau ? ") + QStringLiteral("\r\n")
                                 + AnnualPlanningView::tr("Cette opération peut prendre plusieurs minutes."),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, q);
        fitTitle(question);
        const int answer = question.exec();
        if (answer == QMessageBox::Cancel)
            return;
        recount = answer == QMessageBox::Yes;
    }
    if (recount)
        q->refresh();
    ReportContext context;
    if (byWeek) {
        // Cleared so later weekly prints ask before recounting.
        Calcul_decompte_semaine = false;
        const bool detailed = askYesNo(q, AnnualPlanningView::tr("Décompte des heures par semaine"),
                                       AnnualPlanningView::tr("Souhaitez vous un affichage détaillé ?"));
        // The detail choice is stored as "1" or "0" in the shared flag and passed to the report.
        dayListDetailFlag() = detailed ? QStringLiteral("1") : QStringLiteral("0");
        context.detailFlag = dayListDetailFlag();
    }
    // Checked again because the refresh may have emptied data if the reload failed.
    if (!data)
        return;
    // The period of the tab's count.
    const QPair<QDate, QDate> period = calendar::countPeriod(data->year);
    ReportSelection selection;
    selection.person = person();
    selection.from = period.first;
    selection.to = period.second;
    openReport(store(), byWeek ? 23 : 18, selection, context, q);
}

// ------------------------------------------------------------------ the view

AnnualPlanningView::AnnualPlanningView(StaffHub &hub, QWidget *parent) : QWidget(parent), d(new AnnualPlanningViewPrivate(this, hub))
{
    d->build();
    // The undo stack is cleared because its commands belong to the previous person. A hidden view
    // is only marked dirty and lays out when next shown.
    connect(&hub, &StaffHub::personChanged, this, [this] {
        d->undo->clear();
        d->dirty = true;
        d->freeHoursShown.clear();
        if (isVisible())
            refresh();
    });
    // The write right changes which undo commands are enabled and whether free hours can be
    // edited.
    connect(&hub, &StaffHub::rightChanged, this, [this] {
        d->updateUndoActions();
        d->showCount();
    });
    connect(&hub, &StaffHub::planningRefreshRequested, this, [this] {
        // Whoever asked, the year is laid out once and the request cleared.
        d->hub.Rafraichir_planning = false;
        d->dirty = true;
        if (isVisible())
            refresh();
    });
    // Permanence days or on-call weekends changed in another view.
    connect(&permanence::PermanenceEvents::instance(), &permanence::PermanenceEvents::daysChanged, this, [this](const QList<qint64> &persons) {
        // Only changes that concern the current person mark the view dirty.
        if (!permanence::PermanenceEvents::concerns(persons, d->hub.currentPerson()))
            return;
        d->dirty = true;
        if (isVisible())
            refresh();
    });
    connect(&PlanningEvents::instance(), &PlanningEvents::annualPlanningChanged, this, [this](qint64 person) {
        // Another view changed this person's weeks.
        if (person != d->hub.currentPerson())
            return;
        d->dirty = true;
        if (isVisible())
            refresh();
    });
    connect(&hub, &StaffHub::recordSaved, this, [this] {
        // The contract dates, the free hours and the debt may have changed.
        d->dirty = true;
        // Clearing the shown free hours makes the refresh reload them from the saved record.
        d->freeHoursShown.clear();
        if (isVisible())
            refresh();
    });
}

AnnualPlanningView::~AnnualPlanningView()
{
    // Only the private part is deleted here; the widgets it points to are children of the view and
    // go with it.
    delete d;
}

void AnnualPlanningView::refresh()
{
    d->layOut();
    // The free hours come from the record only when nothing is shown yet, so a refresh does not
    // overwrite the user's text.
    if (d->freeHoursShown.isEmpty() && d->data) {
        d->freeHoursShown = normaliseHoursText(durationAsClockText(d->data->year.person.heureLibre), true);
        d->libreValue->setText(d->freeHoursShown);
    }
}

const PlanningLayout &AnnualPlanningView::planningLayout() const
{
    return d->model->planningLayout();
}

const calendar::HourCount &AnnualPlanningView::hourCount() const
{
    return d->count;
}

const HourCountLabels &AnnualPlanningView::countLabels() const
{
    return d->labels;
}

QTableView *AnnualPlanningView::grid() const
{
    return d->table;
}

QUndoStack *AnnualPlanningView::undoStack() const
{
    return d->undo;
}

bool AnnualPlanningView::showsElapsedWeeks() const
{
    return d->showElapsed;
}

QString AnnualPlanningView::freeHoursText() const
{
    return d->libreValue->text();
}

void AnnualPlanningView::setFreeHoursText(const QString &text)
{
    // The text is normalised as after an edit, and becomes the reference for the next change
    // check.
    d->freeHoursShown = normaliseHoursText(text, true);
    d->libreValue->setText(d->freeHoursShown);
}

QLineEdit *AnnualPlanningView::freeHoursEdit() const
{
    return d->libreValue;
}

QMenu *AnnualPlanningView::prepareContextMenu(const QModelIndex &index)
{
    const PlanningCell *cell = d->model->cellAt(index);
    if (!cell || !d->data)
        return nullptr;
    // planningMenuState decides whether the menu opens, whether it sets the day, and each
    // command's visibility and state.
    const MenuState state = planningMenuState(*cell, d->hub.canWrite(), d->data->year.person.horaireFixe, d->data->settings);
    if (!state.opens)
        return nullptr;
    if (state.setsDate)
        d->hub.Date_jour = cell->date;
    for (int i = 0; i < kCommandCount; ++i) {
        const C c = C(i);
        QAction *a = d->actions[std::size_t(i)];
        // Undo and redo show with the write right; updateUndoActions then sets whether they are
        // enabled.
        if (c == C::Annuler || c == C::Retablir) {
            a->setVisible(d->hub.canWrite());
            continue;
        }
        a->setVisible(state.isVisible(c));
        a->setEnabled(state.isEnabled(c));
    }
    d->updateUndoActions();
    // A separator shows only between two visible groups.
    QAction *lastVisible = nullptr;
    // A separator is shown only when the last visible item is not a separator. With A visible, a
    // separator, B hidden, a separator and C visible, the first separator shows and the second
    // hides.
    for (QAction *a : d->menu->actions()) {
        if (a->isSeparator()) {
            a->setVisible(lastVisible && !lastVisible->isSeparator());
            if (a->isVisible())
                lastVisible = a;
        } else if (a->isVisible()) {
            lastVisible = a;
        }
    }
    // A separator left at the end is hidden too.
    if (lastVisible && lastVisible->isSeparator())
        lastVisible->setVisible(false);
    return d->menu;
}

QAction *AnnualPlanningView::commandAction(PlanningCommand command) const
{
    return d->actions[std::size_t(command)];
}

void AnnualPlanningView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again (the tab chosen): what other views changed meanwhile shows.
    if (!event->spontaneous() || d->dirty)
        refresh();
}

void AnnualPlanningView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    d->sizeGrid();
}

bool AnnualPlanningView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->table->viewport()) {
        switch (event->type()) {
        case QEvent::Resize:
            // The viewport can change size without the view resizing, for example when a vertical
            // scrollbar appears, so it is sized here too.
            d->sizeGrid();
            break;
        case QEvent::Leave:
            d->setStatus(tr("Prêt"));
            break;
        case QEvent::MouseMove:
            // dayAt gives the day under the pointer even inside merged days.
            d->showStatus(d->dayAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
            break;
        case QEvent::ToolTip: {
            auto *help = static_cast<QHelpEvent *>(event);
            const PlanningCell *c = d->model->cellAt(d->dayAt(help->pos()));
            if (c && c->isDay())
                QToolTip::showText(help->globalPos(), tooltipText(*c), d->table->viewport());
            else
                QToolTip::hideText();
            // The event is consumed so the model's own tooltip is not shown as well.
            return true;
        }
        case QEvent::MouseButtonDblClick: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                d->onDoubleClick(d->dayAt(mouse->position().toPoint()));
                // A left double-click is consumed before QTableView handles it; other buttons pass
                // on.
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace calvenor::staff
