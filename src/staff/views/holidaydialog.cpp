/*
 * A dialog that edits one public holiday of the hub's current person, on the hub's Date_jour. It
 * opens with defaults; in the "Modification" state, reload reads the stored record and its
 * version. Saving and deleting run through runPlanningCommand on the given undo stack, which also
 * receives the afterwards callback. Both set the hub's Rafraichir_planning so the planning is laid
 * out again; closing clears it.
 */
#include "staff/views/holidaydialog.h"

#include "store/timevalues.h"
#include "widgets/viewsupport.h"
#include "persons/annualplanningedit.h"
#include "persons/views/annualplanningcommands.h"
#include "staff/views/staffhub.h"
#include "store/errors.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace calvenor::staff {

HolidayDialog::HolidayDialog(StaffHub &hub, QUndoStack *stack, std::function<void(bool)> afterwards, QWidget *parent)
    : QDialog(parent), m_hub(hub), m_stack(stack), m_afterwards(std::move(afterwards))
{
    setObjectName(QStringLiteral("Detail_journee_ferie"));
    setWindowTitle(tr("Détail de la journée fériée"));
    auto *layout = new QVBoxLayout(this);

    auto *dateFrame = new QGroupBox(tr("Date"), this);
    auto *dateLayout = new QHBoxLayout(dateFrame);
    m_date = new QDateEdit(dateFrame);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_date->setCalendarPopup(true);
    dateLayout->addWidget(m_date);
    layout->addWidget(dateFrame);

    auto *durationFrame = new QGroupBox(tr("Durée"), this);
    auto *durationLayout = new QHBoxLayout(durationFrame);
    m_duration = new QTimeEdit(durationFrame);
    m_duration->setDisplayFormat(QStringLiteral("HH:mm"));
    durationLayout->addWidget(m_duration);
    m_counted = new QCheckBox(tr("Décompté"), durationFrame);
    durationLayout->addWidget(m_counted);
    durationLayout->addStretch();
    layout->addWidget(durationFrame);

    auto *notesFrame = new QGroupBox(tr("Commentaire"), this);
    auto *notesLayout = new QVBoxLayout(notesFrame);
    m_notes = new QPlainTextEdit(notesFrame);
    m_notes->setTabChangesFocus(true);
    notesLayout->addWidget(m_notes);
    layout->addWidget(notesFrame);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = new QPushButton(tr("Enregistrer"), this);
    m_save->setObjectName(QStringLiteral("Enregistrer"));
    m_save->setDefault(true);
    m_delete = new QPushButton(tr("Supprimer"), this);
    m_delete->setObjectName(QStringLiteral("Supprimer"));
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Fermer"));
    buttons->addWidget(m_save);
    buttons->addWidget(m_delete);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, &HolidayDialog::Enregistrer);
    connect(m_delete, &QPushButton::clicked, this, &HolidayDialog::Supprimer);
    connect(close, &QPushButton::clicked, this, &HolidayDialog::Fermer);

    // Opening: a new holiday on the clicked date, 7 hours, counted; or the
    // person's holiday of that date.
    m_hub.Rafraichir_planning = false;
    // Falls back to today when the hub has no valid date.
    m_date->setDate(m_hub.Date_jour.isValid() ? m_hub.Date_jour : QDate::currentDate());
    m_duration->setTime(QTime(7, 0));
    m_counted->setChecked(true);
    // Only the "Modification" state reads a stored holiday. Otherwise the dialog opens on the
    // defaults just set.
    if (m_hub.Etat_jour == QLatin1String("Modification"))
        reload();
    // Deleting is offered only for a holiday that is already stored (id > 0).
    m_delete->setEnabled(m_id > 0);
}

// The person's holiday of the clicked date as stored, with its version.
void HolidayDialog::reload()
{
    // The snapshot's scope makes the record and its version one consistent read. The snapshot ends
    // before the widgets are filled.
    try {
        std::optional<persons::HolidayRecord> r;
        {
            // The holiday and its version, read together.
            ReadSnapshot snapshot(m_hub.store());
            r = persons::readPublicHoliday(m_hub.store(), m_hub.currentPerson(), m_hub.Date_jour);
            if (r)
                m_version = currentVersion(m_hub.store(), persons::holidayRecordRows(r->id));
        }
        if (r) {
            m_id = r->id;
            m_date->setDate(r->date);
            // Hours become minutes clamped to 0–1439, because a QTimeEdit cannot go past 23:59.
            // For example, 7.5 becomes 450, shown as 07:30, and 25 becomes 1439, shown as 23:59.
            const int minutes = qMax(0, qMin(24 * 60 - 1, qRound(double(r->duree) * 60.0)));
            m_duration->setTime(QTime(0, 0).addSecs(minutes * 60));
            m_counted->setChecked(r->decompte);
            m_notes->setPlainText(r->notes);
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), QStringLiteral("Detail_journee_ferie"));
    }
    m_delete->setEnabled(m_id > 0);
}

// A positive m_id chooses the "Modifier" undo label over "Ajouter". m_version is passed by address
// to the save, and reload is handed over as a callback.
void HolidayDialog::Enregistrer()
{
    persons::HolidayRecord r;
    r.id = m_id;
    r.date = m_date->date();
    r.duree = Heure_to_decimal(m_duration->time().toString(QStringLiteral("HH:mm")));
    r.decompte = m_counted->isChecked();
    r.notes = m_notes->toPlainText();
    const qint64 person = m_hub.currentPerson();
    Store &store = m_hub.store();
    if (!persons::runPlanningCommand(
            m_stack, store, m_id > 0 ? tr("Modifier un jour férié") : tr("Ajouter un jour férié"),
            [&] { return persons::savePublicHoliday(store, person, r, &m_version); }, m_afterwards, QStringLiteral("Enregistrer_Click"), this,
            [this] { reload(); }))
        return; // a refusal leaves the dialog open
    // The refresh flag is set and the dialog accepted only when the command succeeded.
    m_hub.Rafraichir_planning = true;
    accept();
}

void HolidayDialog::Supprimer()
{
    // Deletes by the hub's person and Date_jour, not by the date shown in the edit field. Whatever
    // the answer and the command's result, the flag is then set and the dialog accepted.
    if (askYesNo(this, tr("Suppression de la journée"), tr("Etes vous sûr de vouloir supprimer ce jour férié ?"))) {
        const qint64 person = m_hub.currentPerson();
        const QDate day = m_hub.Date_jour;
        Store &store = m_hub.store();
        persons::runPlanningCommand(
            m_stack, store, tr("Supprimer un jour férié"), [&] { return persons::removePublicHoliday(store, person, day); }, m_afterwards,
            QStringLiteral("Supprimer_Click"), this);
    }
    m_hub.Rafraichir_planning = true;
    accept();
}

// Closing without saving asks for no new layout.
void HolidayDialog::Fermer()
{
    m_hub.Rafraichir_planning = false;
    reject();
}

} // namespace calvenor::staff
