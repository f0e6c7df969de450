/*
 * Builds the staff timetable window: a row of controls (date, category, weekly or daily mode,
 * sector button), a stacked area that swaps the period grid for the sector panel, and a legend
 * with print and close buttons. Each control change ends in Affiche_edt, which turns the controls
 * into a TimetableRequest through request(), loads the timetable from the store and hands its
 * table to the grid. The sector panel either writes the shared display flags to the store, when
 * canChangeSectorDisplay allows it, or keeps the user's choices in a static hash that request()
 * then sends with every load. openTimetableView creates or reuses the window and connects a
 * double-click on a name to the staff record.
 */
#include "reports/views/timetableview.h"

#include "widgets/periodtableview.h"
#include "shell/sharedvalues.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "staff/views/personnelview.h"
#include "store/errors.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace calvenor::reports {

namespace {

// Serves three purposes: the widget's object name, the key the workspace uses to find and show
// this view, and the module name given to every error report.
const QString kModule = QStringLiteral("Affichage_edt");
const QString kYes = QStringLiteral("Oui");
const QString kNo = QStringLiteral("Non");
// Zero-based index of the fifth column, "Affichage". The delegate, loadSectors, setAllSectors and
// backToTimetable all read or write the yes/no text in this column.
constexpr int kShownColumn = 4;

// The "Affichage" column: a drop-down list "Oui" / "Non".
class YesNoDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The editor always offers exactly the two texts. setEditorData selects the cell's current
    // text, and setModelData writes the chosen text back as the cell's display text.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->addItems({kYes, kNo});
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QComboBox *>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }
};

// Returns a 16x16 boxed swatch followed by its caption. autoFillBackground is needed so the
// palette's Window colour is actually painted inside the frame.
QWidget *legendItem(QWidget *parent, const QString &caption, Colour colour)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *swatch = new QFrame(box);
    swatch->setFrameShape(QFrame::Box);
    swatch->setFixedSize(16, 16);
    swatch->setAutoFillBackground(true);
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, screenColour(colour));
    swatch->setPalette(palette);
    layout->addWidget(swatch);
    layout->addWidget(new QLabel(caption, box));
    return box;
}

} // namespace

// A function-local static, so a single map keyed by sector number is shared by every TimetableView
// and lasts until the program ends. It is created on first use.
QHash<qint64, bool> &TimetableView::sessionDisplay()
{
    static QHash<qint64, bool> display;
    return display;
}

TimetableView::TimetableView(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(kModule);

    // Starts on today. m_shown stays a null date until the first Affiche_edt at the end of the
    // constructor.
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setObjectName(QStringLiteral("DTPicker1"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("Combo4"));
    // "Tous" carries key 0. request() treats any key that is not above 0 as no category filter.
    m_category->addItem(tr("Tous"), 0);
    // If reading the categories fails, the error is reported and the view is still built, with
    // "Tous" as the only choice.
    try {
        for (const CategoryChoice &c : timetableCategories(store))
            m_category->addItem(c.name, c.key);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
    }
    fitComboToContents(m_category);
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("Combo1"));
    m_mode->addItems({tr("Affichage hebdomadaire"), tr("Affichage journalier")});
    // Index 1 is the daily display. request() reads index 0 as weekly, so the order of these two
    // items matters.
    m_mode->setCurrentIndex(1);
    m_choose = new QPushButton(tr("Choisir les secteurs à afficher"), this);
    m_choose->setObjectName(QStringLiteral("Command2"));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Date : "), this));
    top->addWidget(m_date);
    top->addSpacing(12);
    top->addWidget(new QLabel(tr("Catégorie de personnel :"), this));
    top->addWidget(m_category);
    top->addSpacing(12);
    top->addWidget(m_mode);
    top->addStretch(1);
    top->addWidget(m_choose);

    m_table = new PeriodTableView(this);
    m_table->setObjectName(QStringLiteral("Tableau_edt"));
    connect(m_table, &PeriodTableView::statusTextChanged, this, [](const QString &text) {
        if (Workspace *main = Workspace::instance())
            main->setStatusText(text);
    });
    // The row is checked against the table's row count before being used, so a row outside it (for
    // example -1) emits nothing.
    connect(m_table, &PeriodTableView::labelActivated, this, [this](int row) {
        if (row >= 0 && row < m_table->table().rowCount())
            Q_EMIT personRequested(m_table->table().row(row).key);
    });

    // The sector panel, shown in place of the grid.
    m_panel = new QGroupBox(tr("Affichage des secteurs"), this);
    m_panel->setObjectName(QStringLiteral("Frame_secteur"));
    m_sectorModel = new QStandardItemModel(0, 5, this);
    m_sectorModel->setHorizontalHeaderLabels({tr("Numero secteur"), tr("Nom"), tr("Description"), tr("Couleur"), tr("Affichage")});
    m_sectors = new QTableView(m_panel);
    m_sectors->setObjectName(QStringLiteral("DataGrid1"));
    m_sectors->setModel(m_sectorModel);
    m_sectors->setItemDelegateForColumn(kShownColumn, new YesNoDelegate(m_sectors));
    m_sectors->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_sectors->verticalHeader()->hide();
    m_sectors->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    auto *allYes = new QPushButton(tr("Mettre tous les secteurs à oui"), m_panel);
    allYes->setObjectName(QStringLiteral("Bt_tous_oui"));
    auto *allNo = new QPushButton(tr("Mettre tous les secteurs à non"), m_panel);
    allNo->setObjectName(QStringLiteral("Bt_tous_non"));
    auto *back = new QPushButton(tr("Revenir a l'emploi du temps"), m_panel);
    back->setObjectName(QStringLiteral("Bt_retour"));
    connect(allYes, &QPushButton::clicked, this, [this] { setAllSectors(true); });
    connect(allNo, &QPushButton::clicked, this, [this] { setAllSectors(false); });
    connect(back, &QPushButton::clicked, this, &TimetableView::backToTimetable);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->addWidget(new QLabel(tr("Liste des secteurs d'activité à afficher"), m_panel));
    // The note appears only for users whose choices are kept in sessionDisplay rather than in the
    // store.
    if (!canChangeSectorDisplay()) {
        auto *note = new QLabel(tr("Vos choix valent pour vous seul, jusqu'à la fermeture du programme."), m_panel);
        note->setObjectName(QStringLiteral("Note_session"));
        panelLayout->addWidget(note);
    }
    panelLayout->addWidget(m_sectors, 1);
    auto *panelButtons = new QHBoxLayout;
    panelButtons->addWidget(allYes);
    panelButtons->addWidget(allNo);
    panelButtons->addStretch(1);
    panelButtons->addWidget(back);
    panelLayout->addLayout(panelButtons);

    // The grid is page 0 and the panel page 1; setPanelShown switches between them.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_table);
    m_stack->addWidget(m_panel);

    const SharedValues &v = shared();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(legendItem(this, tr("Absence"), Colour(v.Couleur_absence)));
    bottom->addSpacing(12);
    bottom->addWidget(legendItem(this, tr("Autorisation d'absence"), Colour(v.couleur_autorisation_absence)));
    bottom->addSpacing(12);
    bottom->addWidget(legendItem(this, tr("Formation"), Colour(v.couleur_formation)));
    bottom->addStretch(1);
    m_print = new QPushButton(tr("Imprimer"), this);
    m_print->setObjectName(QStringLiteral("Imprimer"));
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Fermer"));
    bottom->addWidget(m_print);
    bottom->addWidget(close);
    connect(m_print, &QPushButton::clicked, this, &TimetableView::Imprimer);
    connect(close, &QPushButton::clicked, this, [this] { closeView(this); });
    setCancelButton(this, close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_stack, 1);
    layout->addLayout(bottom);

    // A date is chosen by closing the calendar or by Enter (not at each key).
    const auto dateChosen = [this] {
        if (m_date->date() != m_shown)
            Affiche_edt();
    };
    connect(m_date, &QDateEdit::editingFinished, this, dateChosen);
    connect(m_date->calendarWidget(), &QCalendarWidget::clicked, this, dateChosen);
    // activated fires only on a user's choice, not when the index is changed by code.
    connect(m_category, &QComboBox::activated, this, &TimetableView::Affiche_edt);
    connect(m_mode, &QComboBox::activated, this, &TimetableView::Affiche_edt);
    connect(m_choose, &QPushButton::clicked, this, &TimetableView::Command2);

    resize(1150, 620);
    // The first load happens in the constructor, so the grid is filled before the view is shown.
    Affiche_edt();
}

TimetableRequest TimetableView::request() const
{
    TimetableRequest r;
    r.day = m_date->date();
    // Weekly exactly when "Affichage hebdomadaire" (index 0) is selected.
    r.weekly = m_mode->currentIndex() == 0;
    if (m_category->currentData().toLongLong() > 0)
        r.category = m_category->currentData().toLongLong();
    // Session choices are sent only for users who may not change the shared flags, and only once
    // they have saved at least one choice; otherwise the request's display is left as
    // default-constructed.
    if (!canChangeSectorDisplay() && !sessionDisplay().isEmpty())
        r.display = sessionDisplay();
    return r;
}

void TimetableView::Affiche_edt()
{
    // Set before the load, so dateChosen compares against the date last asked for, whether or not
    // that load succeeds.
    m_shown = m_date->date();
    try {
        // The wait cursor lives inside the try block, so it is restored before any error box
        // appears.
        WaitCursor wait;
        m_timetable = loadTimetable(m_store, request(), TimetableColours::from(shared()));
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Affiche_edt"), kModule);
        // On failure the grid, the title and m_timetable keep the previous timetable.
        return;
    }
    m_table->setTable(timetableTable(m_timetable));
    setWindowTitle(m_timetable.title());
    // When the view sits in an MDI sub-window, the frame shows the timetable's title as well.
    if (QWidget *sub = parentWidget(); sub && qobject_cast<QMdiSubWindow *>(sub))
        sub->setWindowTitle(m_timetable.title());
    if (Workspace *main = Workspace::instance())
        main->setStatusText(tr("Prêt"));
}

// Prints the table the grid currently holds, with the same three legend colours as the bottom
// legend, taken from the shared values at print time.
PeriodPrintJob TimetableView::printJob() const
{
    const SharedValues &v = shared();
    PeriodPrintJob job;
    job.table = m_table->table();
    job.header = m_timetable.title();
    job.footer = v.Pied_de_page;
    job.legend = {{tr("Absence"), Colour(v.Couleur_absence)},
                  {tr("Autorisation d'absence"), Colour(v.couleur_autorisation_absence)},
                  {tr("Formation"), Colour(v.couleur_formation)}};
    return job;
}

void TimetableView::Imprimer()
{
    showPeriodTablePrintPreview(printJob(), this, QStringLiteral("Imprimer_Click"), kModule);
}

// ---------------------------------------------------------------------------
// Sector panel

void TimetableView::loadSectors()
{
    // Clearing first means a failed read leaves the panel empty instead of showing old rows.
    m_sectorModel->removeRows(0, m_sectorModel->rowCount());
    QList<SectorDisplay> sectors;
    try {
        sectors = readSectorDisplay(m_store);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Command2_Click"), kModule);
        return;
    }
    // For users with session choices, a sector found in the hash shows that choice; any sector
    // absent from it shows the store's flag.
    const bool own = !canChangeSectorDisplay();
    for (const SectorDisplay &s : sectors) {
        bool shown = s.shown;
        if (own && sessionDisplay().contains(s.number))
            shown = sessionDisplay().value(s.number);
        // Cells are read-only unless asked otherwise; only the "Affichage" cell is created
        // editable.
        const auto cell = [](const QString &text, bool editable = false) {
            auto *i = new QStandardItem(text);
            i->setEditable(editable);
            return i;
        };
        auto *colour = cell(QString());
        // A sector with no colour keeps the default background.
        if (s.colour)
            colour->setBackground(screenColour(*s.colour));
        QStandardItem *number = cell(QString::number(s.number));
        // The sector number is also stored as data (UserRole), so backToTimetable reads the key
        // from there rather than from the displayed text.
        number->setData(s.number, Qt::UserRole);
        m_sectorModel->appendRow({number, cell(s.name), cell(s.description), colour, cell(shown ? kYes : kNo, true)});
    }
    // Column 2 (Description) is left out because it stretches to fill the remaining width.
    for (int c : {0, 1, 3, 4})
        m_sectors->resizeColumnToContents(c);
    // At least 90 pixels wide, so the yes/no combo box fits.
    m_sectors->setColumnWidth(kShownColumn, std::max(m_sectors->columnWidth(kShownColumn), 90));
}

void TimetableView::setPanelShown(bool shown)
{
    // The cast gives both branches the common type QWidget*.
    m_stack->setCurrentWidget(shown ? static_cast<QWidget *>(m_panel) : m_table);
    // Disabling these controls while the panel is open stops any reload or print until the user
    // returns to the timetable.
    for (QWidget *w : std::initializer_list<QWidget *>{m_date, m_category, m_print, m_mode, m_choose})
        w->setEnabled(!shown);
}

void TimetableView::Command2()
{
    // The rows are re-read every time the panel opens, so choices left unsaved by an earlier visit
    // are discarded.
    loadSectors();
    setPanelShown(true);
}

void TimetableView::setAllSectors(bool shown)
{
    // The shared flags are written at once, then reloaded from the store, so the grid shows the
    // stored state even after a refusal or an error.
    if (canChangeSectorDisplay()) {
        try {
            setAllSectorsDisplay(m_store, shown);
        } catch (const Refusal &r) {
            showRefusal(this, r);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, shown ? QStringLiteral("Command3_Click") : QStringLiteral("Command4_Click"), kModule);
        }
        loadSectors();
        return;
    }
    // Users with session choices only change the grid here; the change is kept when
    // backToTimetable saves it.
    for (int r = 0; r < m_sectorModel->rowCount(); ++r)
        m_sectorModel->item(r, kShownColumn)->setText(shown ? kYes : kNo);
}

void TimetableView::backToTimetable()
{
    // (An editor still open gave its value when the button took the focus.)
    QList<SectorDisplay> sectors;
    // Rebuilds the choices from the grid. A sector counts as shown for any text other than "Non".
    for (int r = 0; r < m_sectorModel->rowCount(); ++r) {
        SectorDisplay s;
        s.number = m_sectorModel->item(r, 0)->data(Qt::UserRole).toLongLong();
        s.shown = m_sectorModel->item(r, kShownColumn)->text() != kNo;
        sectors.append(s);
    }
    // Whether or not the save succeeds, the panel is then hidden and the timetable redrawn.
    if (canChangeSectorDisplay()) {
        try {
            storeSectorDisplay(m_store, sectors);
        } catch (const Refusal &r) {
            showRefusal(this, r);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Command1_Click"), kModule);
        }
    } else {
        // insert replaces any earlier choice for the same sector.
        for (const SectorDisplay &s : sectors)
            sessionDisplay().insert(s.number, s.shown);
    }
    setPanelShown(false);
    Affiche_edt();
}

TimetableView *openTimetableView(Workspace *window, Store &store)
{
    // A null window returns null without opening anything.
    if (!window)
        return nullptr;
    // Checked before showView, so the signal connection and the placement happen only when the
    // view is first created. Bringing an existing view forward does not connect it twice.
    const bool opened = window->findView(kModule) != nullptr;
    auto *view = qobject_cast<TimetableView *>(window->showView(kModule, [&store] { return new TimetableView(store); }));
    if (view && !opened) {
        // The workspace's frame widget is the context object, so this connection ends when either
        // it or the view is destroyed.
        QObject::connect(view, &TimetableView::personRequested, window->frameWidget(),
                         [window, &store](qint64 code) { staff::openPersonnel(window->mdiArea(), store, code); });
        // A new sub-window is placed at the top-left corner and sized to fill the MDI area's
        // viewport.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(view->parentWidget())) {
            sub->move(0, 0);
            sub->resize(window->mdiArea()->viewport()->size());
        }
    }
    return view;
}

} // namespace calvenor::reports
