/*
 * Two follow-up screens built on standard item models. OvertimeView loads one person's overtime
 * follow-up into m_followUp and fills two grids: overtime rows with their totals, and make-up
 * periods with the absence total and the difference; each grid prints on its own through
 * listTable. AbsenceFollowUpView turns three lists into an AbsenceFilter, loads matching lines
 * into m_lines, and shows them through a proxy that sorts by SortRole. Printing and export both
 * read the grid through listTable, so they follow the order and columns on screen. Afficher must
 * run before printing or exporting, or the grids are empty.
 */
#include "tracking/views/followupviews.h"

#include "store/timevalues.h"
#include "shell/sharedvalues.h"
#include "persons/annualplanningedit.h"
#include "persons/persons.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "tracking/views/countsupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace calvenor::tracking {

namespace {

// These names are used as object names, as keys for findView and showView, and as the module in
// error reports.
const QString kOvertimeModule = QStringLiteral("Suivi_heures_supp");
const QString kAbsenceModule = QStringLiteral("Suivi_absence");

// The value each cell sorts by (dates and durations sort as such).
constexpr int SortRole = Qt::UserRole + 1;

// The persons of a follow-up list: "Prénom Nom", and for namesakes what tells
// them apart (category, grade, contract), as every chooser of persons shows it.
QList<std::pair<QString, qint64>> personItems(Store &store)
{
    // Maps a person code to the text a chooser label adds after the name. A label "Anne Martin
    // (B)" with the name "Anne Martin" gives " (B)". A label equal to the name, or not starting
    // with it, adds nothing.
    QHash<qint64, QString> apart;
    for (const persons::PersonChoice &c : persons::choosablePersons(store))
        if (c.label != c.name && c.label.startsWith(c.name))
            apart.insert(c.code, c.label.mid(c.name.size()));
    QList<std::pair<QString, qint64>> items;
    // A person without an entry in `apart` gets an empty suffix, because QHash::value returns a
    // default QString.
    for (const FollowUpPerson &p : followUpPersons(store))
        items.append({p.label() + apart.value(p.code), p.code});
    return items;
}

const QLocale &french()
{
    // The locale is built once, on the first call, and shared by every date and number format
    // below.
    static const QLocale l(QLocale::French, QLocale::France);
    return l;
}

QString longDate(const QDate &d)
{
    return french().toString(d, QStringLiteral("dddd dd MMMM yyyy"));
}

QString longDateTime(const QDateTime &d)
{
    return french().toString(d, QStringLiteral("dddd dd MMMM yyyy HH:mm"));
}

// Makes a read-only item whose SortRole value is `sort`, or its own text when no sort value is
// given.
QStandardItem *item(const QString &text, bool bold = false, const QVariant &sort = QVariant())
{
    auto *i = new QStandardItem(text);
    i->setEditable(false);
    if (bold) {
        QFont f = i->font();
        f.setBold(true);
        i->setFont(f);
    }
    // The proxy of AbsenceFollowUpView sorts by this role, so dates and durations compare as
    // values. Sorting by the shown text would put "lundi …" after "jeudi …".
    i->setData(sort.isValid() ? sort : QVariant(text), SortRole);
    return i;
}

QTableView *makeGrid(QWidget *parent, const QString &name, QStandardItemModel *model)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    // The row height is the font's height plus 8 pixels, since the vertical header is hidden and
    // gives no other size.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setWordWrap(false);
    return grid;
}

void setWidths(QTableView *grid, const QList<int> &widths)
{
    for (int c = 0; c < widths.size(); ++c) {
        // A width of 0 hides the column, and listTable then drops it from the print and the
        // workbook as well.
        if (widths.at(c) == 0)
            grid->setColumnHidden(c, true);
        else
            grid->setColumnWidth(c, widths.at(c));
    }
}

QString factorText(float factor)
{
    // Up to 6 significant digits in French format, so a factor of 1.25 shows as "1,25" and 1.0 as
    // "1".
    return french().toString(double(factor), 'g', 6);
}

// A row of a label and a value in a given column, bold.
QList<QStandardItem *> totalRow(int columns, const QString &label, int valueColumn, const QString &value)
{
    QList<QStandardItem *> row;
    // Every cell is bold, so listTable prints the whole row bold. The label goes in column 0 and
    // the value in `valueColumn`; the other cells are empty.
    for (int c = 0; c < columns; ++c)
        row << item(c == 0 ? label : c == valueColumn ? value : QString(), true);
    return row;
}

} // namespace

// ---------------------------------------------------------------------------
// Overtime

OvertimeView::OvertimeView(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(kOvertimeModule);
    setWindowTitle(tr("Suivi des heures supplémentaires"));

    auto *personFrame = new QGroupBox(tr("Personne"), this);
    m_persons = new QComboBox(personFrame);
    m_persons->setObjectName(QStringLiteral("Combo_liste_personne"));
    m_persons->setMinimumWidth(250);
    // If loading fails, the error is reported and the list stays empty, but the view is still
    // built.
    try {
        for (const auto &[label, code] : personItems(store))
            m_persons->addItem(label, code);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kOvertimeModule);
    }
    fitComboToContents(m_persons);
    auto *show = new QPushButton(tr("Afficher"), personFrame);
    show->setObjectName(QStringLiteral("Afficher"));
    connect(show, &QPushButton::clicked, this, &OvertimeView::Afficher);
    auto *personLayout = new QHBoxLayout(personFrame);
    personLayout->addWidget(m_persons);
    personLayout->addWidget(show);
    personLayout->addStretch(1);

    // The seven columns match the order of the items appended in Afficher.
    m_overtimeModel = new QStandardItemModel(0, 7, this);
    m_overtimeModel->setHorizontalHeaderLabels({tr("Jour"), tr("Horaire"), tr("Durée"), tr("Majoration"), tr("Durée majorée"),
                                                tr("Heures supplémentaires payées"), tr("Remarques")});
    m_overtime = makeGrid(this, QStringLiteral("Tableau"), m_overtimeModel);
    // Column 5, the paid-overtime check box, has width 0, so it is hidden on screen and left out
    // of the print.
    setWidths(m_overtime, {250, 110, 100, 90, 100, 0, 100});
    auto *printOvertime = new QPushButton(tr("Imprimer"), this);
    printOvertime->setObjectName(QStringLiteral("Imprimer_heures_supp"));
    connect(printOvertime, &QPushButton::clicked, this, &OvertimeView::imprimerHeuresSupp);
    auto *overtimeRow = new QHBoxLayout;
    overtimeRow->addWidget(m_overtime, 1);
    overtimeRow->addWidget(printOvertime, 0, Qt::AlignTop);

    m_absenceModel = new QStandardItemModel(0, 5, this);
    m_absenceModel->setHorizontalHeaderLabels({tr("Type"), tr("Date de début"), tr("Date de fin"), tr("Durée"), tr("Remarques")});
    m_absences = makeGrid(this, QStringLiteral("Tableau_absence"), m_absenceModel);
    setWidths(m_absences, {170, 250, 250, 90, 200});
    auto *printAbsences = new QPushButton(tr("Imprimer"), this);
    printAbsences->setObjectName(QStringLiteral("Imprimer_absences"));
    connect(printAbsences, &QPushButton::clicked, this, &OvertimeView::imprimerAbsences);
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Fermer"));
    connect(close, &QPushButton::clicked, this, [this] { closeView(this); });
    setCancelButton(this, close);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(printAbsences);
    bottom->addStretch(1);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(personFrame);
    // The overtime grid gets three parts of the spare height and the absence grid two.
    layout->addLayout(overtimeRow, 3);
    layout->addWidget(m_absences, 2);
    layout->addLayout(bottom);
    resize(1000, 620);
}

bool OvertimeView::choosePerson(qint64 code)
{
    // Compares against the codes stored as item data from personItems.
    const int i = m_persons->findData(code);
    if (i < 0)
        return false;
    m_persons->setCurrentIndex(i);
    return true;
}

QString OvertimeView::personText() const
{
    return m_persons->currentText();
}

void OvertimeView::Afficher()
{
    // The grids are cleared before anything else. With no person chosen, or after a load error,
    // they stay empty. On an error m_followUp is not assigned, so it keeps the last person's data.
    m_overtimeModel->removeRows(0, m_overtimeModel->rowCount());
    m_absenceModel->removeRows(0, m_absenceModel->rowCount());
    if (m_persons->currentIndex() < 0)
        return;
    try {
        WaitCursor wait;
        m_followUp = loadOvertime(m_store, m_persons->currentData().toLongLong());
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Afficher_Click"), kOvertimeModule);
        return;
    }
    const OvertimeFollowUp &f = m_followUp;
    for (const OvertimeRow &r : f.rows) {
        // The settled cell has no text. It sorts by the flag and shows it as a check state.
        auto *settled = item(QString(), false, r.settled);
        settled->setCheckable(true);
        settled->setCheckState(r.settled ? Qt::Checked : Qt::Unchecked);
        m_overtimeModel->appendRow({item(longDate(r.day), false, r.day),
                                    item(r.start.toString(QStringLiteral("HH:mm")) + QStringLiteral(" - ")
                                         + r.end.toString(QStringLiteral("HH:mm"))),
                                    item(Decimal_to_heure(r.duration), false, r.duration), item(factorText(r.factor), false, r.factor),
                                    item(Decimal_to_heure(r.weighted()), false, r.weighted()), settled, item(r.description)});
    }
    // The Total row appears only when there are records. It holds the weighted total in column 4
    // and the plain duration total in column 2 of the same row.
    if (f.hasRecords) {
        QList<QStandardItem *> total = totalRow(7, tr("Total"), 4, Decimal_to_heure(f.weightedTotal));
        total[2]->setText(Decimal_to_heure(f.durationTotal));
        m_overtimeModel->appendRow(total);
    }

    for (const MakeUpPeriod &p : f.periods)
        m_absenceModel->appendRow({item(p.kindText()), item(longDateTime(p.start), false, p.start), item(longDateTime(p.end), false, p.end),
                                   item(secondsAsHours(p.seconds), false, p.seconds), item(p.remark)});
    // Both values are formatted once and shown in both grids.
    const QString absence = secondsAsHours(f.absenceSeconds);
    const QString difference = secondsAsHours(f.differenceSeconds());
    m_absenceModel->appendRow(totalRow(5, tr("Total"), 3, absence));
    // The weighted overtime is converted to double, the type secondsAsHours is given here as for
    // the other values.
    m_absenceModel->appendRow(totalRow(5, tr("Total heures supp."), 3, secondsAsHours(double(f.weightedSeconds))));
    m_absenceModel->appendRow(totalRow(5, tr("Différence"), 3, difference));
    // These two rows are always added to the overtime grid, even when there are no overtime
    // records, after any Total row.
    m_overtimeModel->appendRow(totalRow(7, tr("Total absence"), 4, absence));
    m_overtimeModel->appendRow(totalRow(7, tr("Différence"), 4, difference));
}

PeriodPrintJob OvertimeView::overtimePrintJob() const
{
    PeriodPrintJob job;
    // The header also serves as the table title given to listTable.
    job.header = tr("Etat des heures supplémentaires pour ") + personText();
    job.table = listTable(m_overtime, job.header);
    job.footer = shared().Pied_de_page;
    return job;
}

PeriodPrintJob OvertimeView::absencePrintJob() const
{
    PeriodPrintJob job;
    job.header = tr("Etat des heures manquantes pour ") + personText();
    job.table = listTable(m_absences, job.header);
    job.footer = shared().Pied_de_page;
    return job;
}

void OvertimeView::imprimerHeuresSupp()
{
    // The procedure and module names are passed so that a failing preview is reported under this
    // screen.
    showPeriodTablePrintPreview(overtimePrintJob(), this, QStringLiteral("Imprimer_Click"), kOvertimeModule);
}

void OvertimeView::imprimerAbsences()
{
    showPeriodTablePrintPreview(absencePrintJob(), this, QStringLiteral("Imprimer_absence_Click"), kOvertimeModule);
}

OvertimeView *openOvertimeView(Workspace *window, Store &store)
{
    if (!window)
        return nullptr;
    // Checked before showView, so cascading and resizing happen only when the view is first
    // opened. A view that was already open keeps its place and size.
    const bool opened = window->findView(kOvertimeModule) != nullptr;
    auto *view = qobject_cast<OvertimeView *>(window->showView(kOvertimeModule, [&store] { return new OvertimeView(store); }));
    if (view && !opened) {
        window->cascade();
        if (auto *sub = qobject_cast<QMdiSubWindow *>(view->parentWidget())) {
            const QSize room = window->mdiArea()->viewport()->size();
            // Asks for 1040×640 but never more than the visible part of the MDI area.
            sub->resize(std::min(1040, room.width()), std::min(640, room.height()));
            keepInsideArea(sub);
        }
    }
    return view;
}

// ---------------------------------------------------------------------------
// Absences

AbsenceFollowUpView::AbsenceFollowUpView(Store &store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(kAbsenceModule);
    setWindowTitle(tr("Suivi des absences"));

    auto *criteria = new QGroupBox(tr("Critères"), this);
    m_persons = new QComboBox(criteria);
    m_persons->setObjectName(QStringLiteral("Combo_liste_personne"));
    // Code 0 stands for all persons, because filter() only keeps codes above zero.
    m_persons->addItem(tr("Toutes les personnes"), 0);
    m_reasons = new QComboBox(criteria);
    m_reasons->setObjectName(QStringLiteral("Combo_liste_motif"));
    m_reasons->addItem(tr("Tous les motifs"), 0);
    m_kinds = new QComboBox(criteria);
    m_kinds->setObjectName(QStringLiteral("Combo_type_absence"));
    // The kind is stored as an int and cast back to AbsenceKind in filter().
    m_kinds->addItem(tr("Toutes"), int(AbsenceKind::All));
    m_kinds->addItem(tr("Autorisations d'absence"), int(AbsenceKind::Authorisations));
    m_kinds->addItem(tr("Absences"), int(AbsenceKind::Absences));
    try {
        for (const auto &[label, code] : personItems(store))
            m_persons->addItem(label, code);
        // Reasons are numbered from 1, so that 0 stays "Tous les motifs". The filter uses the
        // reason's text, not this number.
        int i = 0;
        for (const QString &reason : absenceReasons(store))
            m_reasons->addItem(reason, ++i);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kAbsenceModule);
    }
    for (QComboBox *box : {m_persons, m_reasons, m_kinds})
        fitComboToContents(box);
    auto *show = new QPushButton(tr("Afficher"), criteria);
    show->setObjectName(QStringLiteral("Afficher"));
    connect(show, &QPushButton::clicked, this, &AbsenceFollowUpView::Afficher);
    auto *criteriaLayout = new QHBoxLayout(criteria);
    criteriaLayout->addWidget(new QLabel(tr("Personne :"), criteria));
    criteriaLayout->addWidget(m_persons);
    criteriaLayout->addWidget(new QLabel(tr("Motif :"), criteria));
    criteriaLayout->addWidget(m_reasons);
    criteriaLayout->addWidget(new QLabel(tr("Type :"), criteria));
    criteriaLayout->addWidget(m_kinds);
    criteriaLayout->addWidget(show);
    criteriaLayout->addStretch(1);

    m_model = new QStandardItemModel(0, 7, this);
    m_model->setHorizontalHeaderLabels({tr("Personnel"), tr("Type"), tr("Début"), tr("Fin"), tr("Durée"), tr("Notes"), tr("Statut")});
    // The proxy sorts by SortRole, and text values are compared by locale.
    auto *proxy = new QSortFilterProxyModel(this);
    proxy->setSourceModel(m_model);
    proxy->setSortRole(SortRole);
    proxy->setSortLocaleAware(true);
    // makeGrid first sets the source model, then the proxy replaces it. The grid and listTable
    // therefore read rows in sorted order.
    m_grid = makeGrid(this, QStringLiteral("Tableau"), m_model);
    m_grid->setModel(proxy);
    m_grid->setSortingEnabled(true);
    // A section of -1 means no column is sorted at first, so rows stay in the order they were
    // loaded.
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setWidths(m_grid, {140, 110, 130, 130, 80, 168, 120});

    const auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Without auto-default, pressing Enter in the dialog does not trigger whichever of these
        // buttons has focus.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *exportButton = button(QStringLiteral("Exporter"), tr("Exporter vers Excel"));
    QPushButton *print = button(QStringLiteral("Imprimer"), tr("Imprimer"));
    QPushButton *close = button(QStringLiteral("Fermer"), tr("Fermer"));
    connect(exportButton, &QPushButton::clicked, this, &AbsenceFollowUpView::Exporter);
    connect(print, &QPushButton::clicked, this, &AbsenceFollowUpView::Imprimer);
    // reject closes the modal dialog without a result.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(exportButton);
    bottom->addWidget(print);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(criteria);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(1000, 560);
}

AbsenceFilter AbsenceFollowUpView::filter() const
{
    AbsenceFilter f;
    // The person filter is set only for a positive code, so "Toutes les personnes" leaves it
    // unset.
    if (m_persons->currentData().toLongLong() > 0)
        f.person = m_persons->currentData().toLongLong();
    // The reason filter is set by its text, and only when a real reason (number above 0) is
    // chosen.
    if (m_reasons->currentData().toInt() > 0)
        f.reason = m_reasons->currentText();
    f.kind = AbsenceKind(m_kinds->currentData().toInt());
    return f;
}

void AbsenceFollowUpView::Afficher()
{
    m_model->removeRows(0, m_model->rowCount());
    try {
        WaitCursor wait;
        // If loading fails, the grid stays empty while m_lines keeps the previous result.
        m_lines = loadAbsences(m_store, filter());
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Afficher_Click"), kAbsenceModule);
        return;
    }
    const QString format = QStringLiteral("dd/MM/yyyy HH:mm");
    for (const AbsenceLine &l : m_lines)
        m_model->appendRow({item(l.personName, false, persons::foldForSearch(l.personName)), item(l.type),
                            item(l.start.toString(format), false, l.start), item(l.end.toString(format), false, l.end),
                            item(secondsAsHours(l.seconds), false, l.seconds), item(l.notes), item(l.statut)});
    // Every column but the last is fitted to its contents; the last one stretches, as makeGrid
    // sets it.
    for (int c = 0; c < m_model->columnCount() - 1; ++c)
        m_grid->resizeColumnToContents(c);
}

PeriodPrintJob AbsenceFollowUpView::printJob() const
{
    PeriodPrintJob job;
    // Uses the texts of the lists, for example "Toutes les personnes" and "Tous les motifs" when
    // nothing is chosen.
    job.header = tr("Etat des absences de : ") + m_persons->currentText() + tr(" pour le motif : ") + m_reasons->currentText();
    job.table = listTable(m_grid, job.header);
    job.footer = shared().Pied_de_page;
    return job;
}

void AbsenceFollowUpView::Imprimer()
{
    showPeriodTablePrintPreview(printJob(), this, QStringLiteral("Imprimer_Click"), kAbsenceModule);
}

bool AbsenceFollowUpView::exportTo(const QString &path, bool quiet)
{
    // A single sheet named "Absences", built from the grid as sorted and titled with the window
    // title. `quiet` suppresses the success message.
    return writeWorkbook(this, path, {periodTableSheet(listTable(m_grid, windowTitle()), tr("Absences"))},
                         QStringLiteral("Exporter_Click"), kAbsenceModule, quiet);
}

void AbsenceFollowUpView::Exporter()
{
    // Offers "Suivi des absences.xlsx". A cancelled dialog writes nothing.
    const QString path = askWorkbookPath(this, tr("Suivi des absences"));
    if (!path.isEmpty())
        exportTo(path);
}

} // namespace calvenor::tracking
