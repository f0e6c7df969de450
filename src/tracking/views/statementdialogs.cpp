/*
 * Two modal dialogs that choose printed statements of hours, and the hooks that print them. Each
 * printer is a std::function held in a function-local static. It stays empty until
 * setHoursStatementPrinter or setDayListPrinter installs one, and the has… functions report
 * whether one is set. chooseHoursStatement and chooseDayList run their dialog, turn the widgets
 * into a selection or request and pass it to the installed printer if there is one. They return
 * the choice whenever the dialog is accepted, even when no printer is set.
 */
#include "tracking/views/statementdialogs.h"

#include "store/timevalues.h"
#include "widgets/viewsupport.h"
#include "persons/annualplanningedit.h"
#include "store/errors.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace calvenor::tracking {

namespace {

HoursStatementPrinter &hoursPrinter()
{
    // A function-local static, created empty on first use and kept until the program exits;
    // setHoursStatementPrinter replaces it whole.
    static HoursStatementPrinter printer;
    return printer;
}

DayListPrinter &dayListPrinter()
{
    static DayListPrinter printer;
    return printer;
}

// The persons the user may see, by name then first name.
void fillPersons(Store &store, QComboBox *list, const QString &module)
{
    // On a store error the list keeps whatever was added before it, and the error is reported
    // under the calling dialog's name. The combo is sized to its contents either way.
    try {
        for (const persons::PersonChoice &p : persons::choosablePersons(store))
            list->addItem(p.label, p.code); // namesakes told apart
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), module);
    }
    fitComboToContents(list);
}

QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // The captions are set to the French texts rather than left to the platform's standard button
    // texts.
    buttons->button(QDialogButtonBox::Ok)->setText(QDialog::tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QDialog::tr("Annuler"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

HoursStatementDialog::HoursStatementDialog(Store &store, int schoolYear, QWidget *parent)
    : QDialog(parent), m_schoolYear(schoolYear)
{
    setObjectName(QStringLiteral("Dialogue_suiv_heures"));
    setWindowTitle(tr("Choississez une personne et un mois"));
    m_person = new QComboBox(this);
    m_person->setObjectName(QStringLiteral("Combo_personne"));
    // This first entry carries an invalid QVariant, which selection() turns into no person,
    // meaning everyone.
    m_person->addItem(tr("Tout le monde"), QVariant());
    fillPersons(store, m_person, objectName());
    m_month = new QComboBox(this);
    m_month->setObjectName(QStringLiteral("Combo_mois"));
    // Month 0 stands for the whole year.
    m_month->addItem(tr("Toute l'année"), 0);
    const QStringList months = monthNames();
    // The school year's order: September to August.
    for (int i = 0; i < 12; ++i) {
        // Worked values: i=0 gives 8%12+1 = 9 (September), i=3 gives 12 (December), i=4 gives
        // 12%12+1 = 1 (January), i=11 gives 8 (August). The month names are taken with month-1, so
        // January is at index 0.
        const int month = (i + 8) % 12 + 1;
        m_month->addItem(months.at(month - 1), month);
    }
    auto *form = new QFormLayout;
    form->addRow(tr("Personne :"), m_person);
    form->addRow(tr("Mois :"), m_month);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

HoursStatementSelection HoursStatementDialog::selection() const
{
    const QVariant person = m_person->currentData();
    // A valid entry becomes its person code and "Tout le monde" becomes nullopt. The month data
    // runs from 0 to 12, and the school year comes from the constructor.
    return hoursStatementSelection(person.isValid() ? std::optional<qint64>(person.toLongLong()) : std::nullopt,
                                   m_month->currentData().toInt(), m_schoolYear);
}

DayListDialog::DayListDialog(Store &store, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Dialogue_liste_jour"));
    setWindowTitle(tr("Choississez une personne et un mois"));
    m_person = new QComboBox(this);
    m_person->setObjectName(QStringLiteral("Combo_personne"));
    // Unlike the statement dialog there is no "everyone" entry, so the list is always for one
    // person.
    fillPersons(store, m_person, objectName());
    auto *order = new QGroupBox(tr("Trier par:"), this);
    m_byMonth = new QRadioButton(tr("Par mois"), order);
    m_byWeek = new QRadioButton(tr("Par semaine"), order);
    // "Par mois" is the default order.
    m_byMonth->setChecked(true);
    auto *orderLayout = new QHBoxLayout(order);
    orderLayout->addWidget(m_byMonth);
    orderLayout->addWidget(m_byWeek);
    auto *form = new QFormLayout;
    form->addRow(tr("Personne :"), m_person);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(order);
    QDialogButtonBox *buttons = okCancel(this);
    layout->addWidget(buttons);
    // No person to choose: nothing to list.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(m_person->count() > 0);
}

DayListRequest DayListDialog::request() const
{
    DayListRequest r;
    // recount keeps its default here; chooseDayList sets it from the question asked after the
    // dialog.
    r.person = m_person->currentData().toLongLong();
    r.order = m_byWeek->isChecked() ? DayListOrder::ByWeek : DayListOrder::ByMonth;
    return r;
}

QString DayListDialog::recountQuestion()
{
    // The two sentences are joined with a CR LF pair.
    return tr("Souhaitez vous lancer un recalcul avant l'affichage de l'état ? ") + QStringLiteral("\r\n")
        + tr("Cette opération peut prendre plusieurs minutes.");
}

void setHoursStatementPrinter(HoursStatementPrinter printer)
{
    hoursPrinter() = std::move(printer);
}

void setDayListPrinter(DayListPrinter printer)
{
    dayListPrinter() = std::move(printer);
}

bool hasHoursStatementPrinter()
{
    // True once a non-empty printer has been installed.
    return bool(hoursPrinter());
}

bool hasDayListPrinter()
{
    return bool(dayListPrinter());
}

std::optional<HoursStatementSelection> chooseHoursStatement(Store &store, int schoolYear, QWidget *parent)
{
    HoursStatementDialog dialog(store, schoolYear, parent);
    // A cancelled dialog returns nothing and never calls the printer.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const HoursStatementSelection s = dialog.selection();
    // Without a printer the selection is still returned to the caller.
    if (hoursPrinter())
        hoursPrinter()(s, parent);
    return s;
}

std::optional<DayListRequest> chooseDayList(Store &store, QWidget *parent)
{
    DayListDialog dialog(store, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    DayListRequest r = dialog.request();
    QMessageBox question(QMessageBox::Question, QObject::tr("Decompte des heures"), DayListDialog::recountQuestion(),
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    fitTitle(question);
    // Only "Oui" sets recount. "Non" and "Annuler" both leave it false and go on to print, so
    // Annuler here does not abandon the list.
    r.recount = question.exec() == QMessageBox::Yes;
    if (dayListPrinter())
        dayListPrinter()(r, parent);
    return r;
}

} // namespace calvenor::tracking
