/*
 * Builds the three detail views of a person's hour count and chooses among them. CalendarCountView
 * reads the person and the day-by-day count once, in its constructor. Each lay() then recomputes a
 * CalendarCount from those stored days and rebuilds the PeriodTable through the static
 * calendarTable, while the subtotal button only flips the hidden flags of rows already built.
 * Printing and export use the table as currently shown. AnnualCountDialog and DayCountDialog
 * display an HourCount's counters as they are, and showHourCountDetail picks the view from the
 * local authority and the stored settings.
 */
#include "tracking/views/countdialogs.h"

#include "store/timevalues.h"
#include "widgets/periodtableview.h"
#include "shell/settings.h"
#include "shell/sharedvalues.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "tracking/views/countsupport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace calvenor::tracking {

namespace {

const QString kCalendarModule = QStringLiteral("Decompte_heure_calendrier");

// A dark background with white text for the days shown as actual hours.
constexpr Colour kActual = 0x404040u;
// The days a month does not have.
constexpr Colour kNoDay = 0xD8D8D8u;

// A fixed French locale, built once on first use, so month and weekday names do not follow the
// system locale.
const QLocale &french()
{
    static const QLocale l(QLocale::French, QLocale::France);
    return l;
}

// Rows of the calendar table: days, subtotals, summary.
constexpr int kDays = 31;
// Captions of the five subtotal rows, in the order that calendarTable's `of` lambda computes them:
// index 0 is A and index 4 is E.
const QStringList &subtotalCaptions()
{
    static const QStringList captions = {QStringLiteral("A : Théorique"), QStringLiteral("B : Réalisé"),
                                         QStringLiteral("C : Reste à faire"), QStringLiteral("D : Cumul prévisionnel"),
                                         QStringLiteral("E : Différence= D - A")};
    return captions;
}

} // namespace

// ---------------------------------------------------------------------------
// Calendar count

CalendarCountView::CalendarCountView(Store &store, qint64 person, QWidget *parent) : QDialog(parent), m_store(store)
{
    // The object name is also the module name used in error reports.
    setObjectName(kCalendarModule);
    m_actual = new QCheckBox(tr("Affiche les heures réalisées"), this);
    m_actual->setObjectName(QStringLiteral("Check_realise"));
    // Checked by default, so the calendar opens showing actual hours where they exist.
    m_actual->setChecked(true);
    m_subtotals = new QPushButton(tr("Afficher les sous-totaux"), this);
    m_subtotals->setObjectName(QStringLiteral("Bt_sous_totaux"));
    auto *top = new QHBoxLayout;
    top->addWidget(m_actual);
    top->addStretch(1);
    top->addWidget(m_subtotals);

    m_table = new PeriodTableView(this);
    m_table->setObjectName(QStringLiteral("Tableau"));
    // The table's status texts go to the application status bar.
    connect(m_table, &PeriodTableView::statusTextChanged, this, &showStatus);

    auto *exportButton = new QPushButton(tr("Exporter dans un fichier Excel"), this);
    exportButton->setObjectName(QStringLiteral("Exporter"));
    auto *print = new QPushButton(tr("Imprimer"), this);
    print->setObjectName(QStringLiteral("Imprimer"));
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Fermer"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(exportButton);
    bottom->addWidget(print);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);

    // Toggling the box rebuilds the whole table from the stored day-by-day count, without reading
    // the database.
    connect(m_actual, &QCheckBox::toggled, this, [this] { lay(); });
    connect(m_subtotals, &QPushButton::clicked, this, &CalendarCountView::toggleSubtotals);
    connect(exportButton, &QPushButton::clicked, this, &CalendarCountView::Exporter);
    connect(print, &QPushButton::clicked, this, &CalendarCountView::Imprimer);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    try {
        WaitCursor wait;
        // If the person is not found, m_valid stays false and no title is set. The table is still
        // laid out below, from a default person and empty days; showHourCountDetail opens the view
        // only when it is valid.
        const std::optional<CountedPerson> p = readCountedPerson(store, person);
        if (p) {
            m_person = *p;
            // The configured school year, else the year of the date eight months back;
            // contractPeriod derives the counted period from the person and that year.
            const int year = shared().Annee_scolaire > 0 ? shared().Annee_scolaire : QDate::currentDate().addMonths(-8).year();
            const auto [from, to] = contractPeriod(m_person, year);
            m_days = Affiche_decompte_heure(store, person, from, to);
            m_valid = true;
            setWindowTitle(calendarTitle(m_person, from, to));
        }
    } catch (const Refusal &r) {
        // Refusals and store errors are reported and leave the view invalid. The status reset and
        // the table layout below happen in every case.
        showRefusal(this, r);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Affiche_decompte_heure"), kCalendarModule);
    }
    showStatus(tr("Prêt"));
    lay();
    resize(1150, 720);
}

void CalendarCountView::lay()
{
    // m_count is kept so that printJob can title the print with the same period the table shows.
    m_count = calendarCount(m_person, m_days, m_actual->isChecked());
    // m_showSubtotals is passed in so a rebuild keeps the current visibility of the subtotal rows.
    m_table->setTable(calendarTable(m_count, m_showSubtotals));
}

void CalendarCountView::toggleSubtotals()
{
    m_showSubtotals = !m_showSubtotals;
    m_subtotals->setText(m_showSubtotals ? tr("Masquer les sous-totaux") : tr("Afficher les sous-totaux"));
    // Relies on calendarTable adding the 31 day rows first, so the five subtotal rows sit at
    // indices 31 to 35. Reordering the rows there would make this hide the wrong ones.
    const int first = kDays;
    // Changes the rows in place instead of rebuilding, so the cell contents are left as they are.
    m_table->updateTable([&](PeriodTable &t) {
        for (int i = 0; i < 5; ++i)
            t.row(first + i).hidden = !m_showSubtotals;
    });
}

PeriodTable CalendarCountView::calendarTable(const CalendarCount &count, bool subtotals)
{
    const SharedValues &v = shared();
    PeriodTable t;
    t.title = calendarTitle(count.person, count.count.from, count.count.to);
    t.corner = QString();
    t.setHeaderRowCount(1);
    t.labelWidth = 230;
    t.columnWidth = 82;
    t.rowHeight = 18;
    QVector<PeriodColumn> columns;
    // One column per month of the count, headed with the short French month and the year; the long
    // form is passed as well.
    for (const CalendarMonth &m : count.months) {
        const QDate first(m.year, m.month, 1);
        QString header = french().toString(first, QStringLiteral("MMM yyyy"));
        columns.append(PeriodColumn(first, {header}, french().toString(first, QStringLiteral("MMMM yyyy"))));
    }
    columns.append(PeriodColumn(QDate(), {QStringLiteral("Totaux")}, QStringLiteral("Totaux")));
    t.setColumns(std::move(columns));
    // The last column, after all months, holds the subtotal totals and the summary values.
    const int totals = t.columnCount() - 1;

    // A single look for the grey cells, registered once and applied by its id.
    const int noDay = t.lookId(CellLook(QString(), kNoDay));
    // Every month gets all 31 rows. A day the month lacks, such as 30 February or 31 April, gets
    // the grey look instead of a cell.
    for (int day = 1; day <= kDays; ++day) {
        const int r = t.addRow(PeriodRow(day, QString::number(day)));
        for (std::size_t c = 0; c < count.months.size(); ++c) {
            const CalendarMonth &m = count.months[c];
            const QDate date(m.year, m.month, day);
            if (!date.isValid()) {
                t.setLook(r, int(c), noDay);
                continue;
            }
            // Qt numbers the weekdays from 1 (Monday) to 7 (Sunday), so 6 and 7 are the weekend.
            const bool weekend = date.dayOfWeek() >= Qt::Saturday;
            const CalendarCell cell = count.cell(date);
            // A day with no count line stays blank, except a weekend inside the counted period,
            // which gets the weekend colour without text.
            if (!cell.line) {
                if (weekend && date >= count.count.from && date <= count.count.to)
                    t.setCell(r, int(c), PeriodCell(CellLook(QString(), Colour(v.couleur_week_end))));
                continue;
            }
            const QString weekday = french().toString(date, QStringLiteral("ddd"));
            CellLook look;
            look.centred = true;
            // The text is the hours followed by the short French weekday.
            look.text = Decimal_to_heure(cell.hours) + QStringLiteral(" - ") + weekday;
            QString tip = french().toString(date, QStringLiteral("dddd dd MMMM yyyy")) + QStringLiteral(" : ");
            // showsActual comes from calendarCount, which was given the checkbox state. Such days
            // get the dark look; the others are coloured by their planned kind.
            if (cell.showsActual) {
                look.background = kActual;
                look.foreground = Colour(0xFFFFFFu);
                tip += QStringLiteral("réalisé %1").arg(Decimal_to_heure(cell.hours));
            } else {
                switch (cell.kind) {
                case DayKind::Permanence:
                    look.background = Colour(v.Couleur_vacance);
                    break;
                case DayKind::Ferie:
                    look.background = Colour(v.couleur_ferie);
                    break;
                // Rtt days show the text "Rtt" instead of the hours, but the tooltip still gives
                // the hours.
                case DayKind::Rtt:
                    look.background = Colour(v.Couleur_vacance);
                    look.text = QStringLiteral("Rtt");
                    break;
                // Worked days have no colour of their own; only those falling on a weekend are
                // tinted.
                case DayKind::Travail:
                case DayKind::Worked:
                    if (weekend)
                        look.background = Colour(v.couleur_week_end);
                    break;
                }
                tip += QStringLiteral("prévu %1 (%2)").arg(Decimal_to_heure(cell.hours), dayKindText(cell.kind));
            }
            look.toolTip = tip;
            t.setCell(r, int(c), PeriodCell(look));
        }
    }

    // Subtotals by month.
    const auto value = [&t](int r, int c, double hours, bool bold) {
        // The double is narrowed to float for Decimal_to_heure, and the text is centred.
        CellLook look(Decimal_to_heure(float(hours)));
        look.centred = true;
        look.bold = bold;
        t.setCell(r, c, PeriodCell(look));
    };
    for (int i = 0; i < 5; ++i) {
        // Subtotal rows get ids 100 to 104, apart from the day ids 1 to 31 and the summary ids
        // from 200.
        PeriodRow row(100 + i, subtotalCaptions().at(i));
        row.bold = true;
        // Hidden unless subtotals were requested, but always built so that toggleSubtotals can
        // reveal them.
        row.hidden = !subtotals;
        const int r = t.addRow(row);
        // Maps the row index to its formula: A theoretical, B actual, C still to do, D = B + C and
        // E = B + C - A. With A 120, B 80 and C 30, D is 110 and E is -10.
        const auto of = [i](double A, double B, double C) {
            switch (i) {
            case 0:
                return A;
            case 1:
                return B;
            case 2:
                return C;
            case 3:
                return B + C;
            default:
                return B + C - A;
            }
        };
        for (std::size_t c = 0; c < count.months.size(); ++c) {
            const CalendarMonth &m = count.months[c];
            value(r, int(c), of(m.A, m.B, m.C), false);
        }
        // The totals column applies the same formula to the count-wide A, B and C, in bold.
        value(r, totals, of(count.A, count.B, count.C), true);
    }

    // The summary, its values in the "Totaux" column.
    const QString entered = count.count.lastDayEntered ? count.count.lastDayEntered->toString(QStringLiteral("dd/MM/yyyy"))
                                                       : QStringLiteral("-");
    // Summary values go only in the "Totaux" column. The adjustment row uses the person's own
    // label when it is not blank. The missing hours are shown as an absolute value, under the
    // caption from missingCaption.
    const QList<std::pair<QString, double>> summary = {
        {QStringLiteral("Heures à réaliser"), double(count.person.totalHeureTheorique)},
        {QStringLiteral("Heures réalisées au ") + entered, count.B},
        {QStringLiteral("Heures restant à faire"), count.C},
        {count.person.libelleLibre.trimmed().isEmpty() ? QStringLiteral("Ajustement particulier") : count.person.libelleLibre.trimmed(),
         double(count.person.heureLibre)},
        {count.missingCaption(), std::fabs(count.missing())},
        {QStringLiteral("Total prévisionnel"), count.forecast()},
    };
    // Summary rows get ids from 200 and are never hidden.
    for (int i = 0; i < summary.size(); ++i) {
        PeriodRow row(200 + i, summary.at(i).first);
        row.bold = true;
        const int r = t.addRow(row);
        value(r, totals, summary.at(i).second, true);
    }
    return t;
}

PeriodPrintJob CalendarCountView::printJob() const
{
    PeriodPrintJob job;
    // Prints the table as currently shown, so the subtotal rows follow the button state. The
    // header is the title plus a second line about the person.
    job.table = m_table->table();
    job.header = calendarTitle(m_person, m_count.count.from, m_count.count.to) + QLatin1Char('\n') + calendarSecondLine(m_person);
    job.footer = shared().Pied_de_page;
    return job;
}

void CalendarCountView::Imprimer()
{
    showPeriodTablePrintPreview(printJob(), this, QStringLiteral("Imprimer_Click"), kCalendarModule);
}

bool CalendarCountView::exportTo(const QString &path, bool quiet)
{
    // The shown table becomes the single sheet, and `quiet` is passed straight to writeWorkbook.
    return writeWorkbook(this, path, {periodTableSheet(m_table->table(), tr("Décompte"))},
                         QStringLiteral("Exporter_Click"), kCalendarModule, quiet);
}

void CalendarCountView::Exporter()
{
    const QString path = askWorkbookPath(this, tr("Décompte des heures %1").arg(m_person.name()));
    // Nothing is exported when no path comes back.
    if (!path.isEmpty())
        exportTo(path);
}

// ---------------------------------------------------------------------------
// Annual count

AnnualCountDialog::AnnualCountDialog(const calendar::HourCount &c, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Decompte_heure"));
    setWindowTitle(tr("Décompte des heures"));
    // Builds a titled group of caption/value rows. Each value label keeps its caption in a
    // property, which valueOf searches, and its object name numbers it only within its own group.
    const auto frame = [this](const QString &title, const QList<std::pair<QString, float>> &lines) {
        auto *box = new QGroupBox(title, this);
        auto *grid = new QGridLayout(box);
        for (int i = 0; i < lines.size(); ++i) {
            auto *caption = new QLabel(lines.at(i).first, box);
            auto *value = new QLabel(Decimal_to_heure(lines.at(i).second), box);
            value->setObjectName(QStringLiteral("valeur_%1").arg(i));
            value->setProperty("caption", lines.at(i).first);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setMinimumWidth(70);
            grid->addWidget(caption, i, 0);
            grid->addWidget(value, i, 1);
        }
        return box;
    };
    // An invalid end-of-entry date leaves the second frame's title with no date at its end.
    const QString entered = c.Date_fin_saisie.isValid() ? c.Date_fin_saisie.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    auto *layout = new QVBoxLayout(this);
    // The sign picks the caption, and the absolute value is shown: -12.5 reads "Reste à faire"
    // with 12.5 hours, +4 reads "Dépassement" with 4 hours, and zero counts as still to do.
    layout->addWidget(frame(tr("Heures théoriques"),
                            {{tr("A - Heure en présences des élèves :"), c.Compteur_heure_en_presence_eleve},
                             {tr("B - Heures effectuées pendant les vacances scolaires : "), c.Compteur_heure_permanence},
                             {tr("C- Jours fériées retenus : "), c.Compteur_jour_ferie},
                             {tr("D- Ajustement particulier : "), c.Compteur_ajustement_particulier},
                             {tr("E - Heures totales effectuées dans l'année (A+B+C+D) :"), c.Compteur_total_heure},
                             {tr("F - Nombre d'heure théoriques dûs :"), c.Compteur_total_theorique},
                             {c.Compteur_difference_theorique <= 0 ? tr("Reste à faire : ") : tr("Dépassement : "),
                              std::fabs(c.Compteur_difference_theorique)}}));
    layout->addWidget(frame(tr(" Heures réalisées jusqu'au ") + entered,
                            {{tr("A - Nombre d'heure théoriques dûs :"), c.Compteur_total_theorique},
                             {tr("B - Heures réalisées (avec élèves + permanence + jours fériés écoulés) :"), c.Compteur_heure_realise},
                             {tr("C - Heures restantes à faire en présence des élèves :"), c.Compteur_heure_avenir_eleve},
                             {tr("D - Heures restantes à faire pendant les vacances scolaires :"),
                              c.Compteur_heure_avenir_permanence},
                             {tr("E - Jour fériés restants : "), c.Compteur_heure_avenir_ferie},
                             {tr("F- Ajustement particulier : "), c.Compteur_ajustement_particulier},
                             {tr("G - Total (B+C+D+E+F): "), c.Compteur_total_realise}}));
    // The same pattern for H: a non-negative difference is shown as missing hours, a negative one
    // as overtime, both without the sign.
    layout->addWidget(frame(tr("Heures restantes"),
                            {{c.Compteur_difference_realise >= 0 ? tr("H - Heures manquantes (A - G):")
                                                                  : tr("H - Heures supplémentaires (A - G):"),
                              std::fabs(c.Compteur_difference_realise)}}));
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Fermer"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

QString AnnualCountDialog::valueOf(const QString &caption) const
{
    // Returns the first label, in findChildren order, whose caption matches exactly, trailing
    // spaces and punctuation included.
    for (QLabel *l : findChildren<QLabel *>())
        if (l->property("caption").toString() == caption)
            return l->text();
    return QString();
}

// ---------------------------------------------------------------------------
// Day count

DayCountDialog::DayCountDialog(const calendar::HourCount &c, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Decompte_jour"));
    setWindowTitle(tr("Décompte des jours"));
    const QStringList kinds = {tr("Travail"), tr("Vacances"), tr("Permanence"), tr("Ferié")};
    // Twelve month rows plus a total row, by four kind columns plus a row-total column.
    auto *model = new QStandardItemModel(13, 5, this);
    model->setHorizontalHeaderLabels(kinds + QStringList{tr("Total")});
    QFont bold = font();
    bold.setBold(true);
    const auto put = [&](int r, int col, int value, bool isBold) {
        auto *item = new QStandardItem(QString::number(value));
        item->setTextAlignment(Qt::AlignCenter);
        item->setEditable(false);
        if (isBold)
            item->setFont(bold);
        model->setItem(r, col, item);
    };
    // The twelve months from the month the count starts in.
    const QDate start = c.S.isValid() ? QDate(c.S.year(), c.S.month(), 1) : QDate(QDate::currentDate().year(), 9, 1);
    // columnTotals[4] collects the row totals, so it ends as the grand total.
    std::array<int, 5> columnTotals{};
    QStringList months;
    for (int i = 0; i < 12; ++i) {
        // Rows follow the months from the start, but byMonth is indexed by calendar month. When
        // starting in September, row 0 reads byMonth[8] and row 4 (January) reads byMonth[0].
        const QDate m = start.addMonths(i);
        QString name = french().toString(m, QStringLiteral("MMMM"));
        // French month names are lowercase, so the first letter is raised.
        name[0] = name.at(0).toUpper();
        months << name;
        int rowTotal = 0;
        for (int k = 0; k < 4; ++k) {
            // The four kinds are read in the order of the column headers.
            const int n = c.days.byMonth[std::size_t(m.month() - 1)][std::size_t(k)];
            put(i, k, n, false);
            rowTotal += n;
            columnTotals[std::size_t(k)] += n;
        }
        put(i, 4, rowTotal, true);
        columnTotals[4] += rowTotal;
    }
    months << tr("Total");
    for (int k = 0; k < 5; ++k)
        put(12, k, columnTotals[std::size_t(k)], true);
    model->setVerticalHeaderLabels(months);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("Tableau"));
    m_grid->setModel(model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Fermer"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(560, 460);
}

// ---------------------------------------------------------------------------

void showHourCountDetail(Store &store, qint64 person, const calendar::HourCount &count, QWidget *parent)
{
    // A non-positive person id opens nothing.
    if (person <= 0)
        return;
    // This authority always gets the day count, without reading the settings.
    if (shared().Collectivite_locale == calendar::authority::essaulme) {
        DayCountDialog(count, parent).exec();
        return;
    }
    bool calendarForm = false;
    try {
        calendarForm = loadSettings(store).detailSuiviHeureCalendrier;
    } catch (const StoreError &e) {
        // A failed settings read is reported, and no view opens.
        ErrorReporter::report(e, QStringLiteral("Command1_Click"), QStringLiteral("Personnel"));
        return;
    }
    if (calendarForm) {
        CalendarCountView view(store, person, parent);
        // A view whose person could not be read is never shown.
        if (view.isValid())
            view.exec();
        return;
    }
    // Otherwise the annual counters dialog is shown, modally.
    AnnualCountDialog(count, parent).exec();
}

} // namespace calvenor::tracking
