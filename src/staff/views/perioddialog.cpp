/*
 * Builds and runs the modal dialog that edits one absence, absence authorisation or training
 * period of the hub's current person. The constructor takes the row key from the hub and lays out
 * one of two forms. Training gets a free-text type. Absences and authorisations get a reason list,
 * a whole-day option, notes and a status box. The constructor then calls load, which reads the row
 * and its version into the controls. Enregistrer gathers the controls through values, has
 * tracking::checkPeriod check them, writes them with tracking::savePeriod against that version,
 * sets the hub's Rafraichir_planning and accepts. editPeriod writes the key into the hub before it
 * constructs the dialog, because the constructor reads it from there.
 */
#include "staff/views/perioddialog.h"

#include "widgets/viewsupport.h"

#include "shell/refusal.h"
#include "shell/sharedvalues.h"
#include "widgets/viewsupport.h"
#include "staff/views/staffhub.h"
#include "store/errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace calvenor::staff {

using tracking::PeriodKind;
using tracking::PeriodRecord;

namespace {

// Makes a named date editor that shows the day first, opens a calendar popup and starts on today's
// date; load replaces that date only when the stored row has a valid one.
QDateEdit *dateBox(const QString &name, QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setCalendarPopup(true);
    edit->setDate(QDate::currentDate());
    return edit;
}

// Makes a named time editor that shows hours and minutes only, starting at the given time; the
// constructor passes 08:00 for the start box and 18:00 for the end box.
QTimeEdit *timeBox(const QString &name, const QTime &time, QWidget *parent)
{
    auto *edit = new QTimeEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setTime(time);
    return edit;
}

// Selects the item whose text matches. An empty text that is not in the list leaves the current
// index as it is, so a row without a reason keeps the first reason selected. Example: a stored
// reason "X" that is not offered is appended and becomes index count() - 1.
void selectText(QComboBox *box, const QString &text)
{
    int i = box->findText(text);
    if (i < 0 && !text.isEmpty()) {
        // A reason no longer offered is kept as the row holds it.
        box->addItem(text);
        i = box->count() - 1;
    }
    if (i >= 0)
        box->setCurrentIndex(i);
}

} // namespace

// Only the controls of the chosen kind are created: m_type exists for training only, while
// m_reasons, m_status and m_wholeDay exist for the other two kinds. values and Enregistrer test or
// branch on the kind before using them.
PeriodDialog::PeriodDialog(StaffHub &hub, PeriodKind kind, QWidget *parent)
    : QDialog(parent), m_hub(hub), m_kind(kind)
{
    // module reads m_kind, which the member initialiser list has already set, so the object name
    // matches the kind.
    setObjectName(module());
    setModal(true);
    const bool training = kind == PeriodKind::Training;
    // Absences and authorisations share the hub's Id_absence, and training uses Id_formation. The
    // value is 0 for a new row, which makes load keep the defaults.
    m_key = training ? hub.Id_formation : hub.Id_absence;
    switch (kind) {
    case PeriodKind::Absence:
        setWindowTitle(tr("Absence"));
        break;
    case PeriodKind::Authorisation:
        setWindowTitle(tr("Autorisation d'absence"));
        break;
    case PeriodKind::Training:
        setWindowTitle(tr("Formation"));
        break;
    }

    m_startDate = dateBox(QStringLiteral("Date_debut"), this);
    m_startTime = timeBox(QStringLiteral("Heure_debut"), QTime(8, 0), this);
    m_endDate = dateBox(QStringLiteral("Date_fin"), this);
    m_endTime = timeBox(QStringLiteral("Heure_fin"), QTime(18, 0), this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Motif"));
    m_text->setTabChangesFocus(true);
    m_text->setMinimumHeight(90);

    auto *layout = new QVBoxLayout(this);
    if (training) {
        auto *frame = new QGroupBox(tr("Détail"), this);
        m_type = new QLineEdit(frame);
        m_type->setObjectName(QStringLiteral("Types"));
        m_type->setMaxLength(255);
        auto *form = new QGridLayout(frame);
        form->addWidget(new QLabel(tr("Type:"), frame), 0, 0);
        form->addWidget(m_type, 0, 1, 1, 2);
        form->addWidget(new QLabel(tr("Début:"), frame), 1, 0);
        form->addWidget(m_startDate, 1, 1);
        form->addWidget(m_startTime, 1, 2);
        form->addWidget(new QLabel(tr("Fin:"), frame), 2, 0);
        form->addWidget(m_endDate, 2, 1);
        form->addWidget(m_endTime, 2, 2);
        form->addWidget(new QLabel(tr("Description:"), frame), 3, 0, Qt::AlignTop);
        form->addWidget(m_text, 3, 1, 1, 2);
        form->setColumnStretch(1, 1);
        layout->addWidget(frame);
    } else {
        auto *reasonFrame = new QGroupBox(
            kind == PeriodKind::Absence ? tr("Type d'absence") : tr("Type d'autorisation d'absence"), this);
        m_reasons = new QComboBox(reasonFrame);
        m_reasons->setObjectName(QStringLiteral("Types"));
        // Absences and authorisations offer different reason lists, both taken from the shared
        // values.
        m_reasons->addItems(kind == PeriodKind::Absence ? shared().Motifs_absence : shared().Motifs_autorisation_absence);
        m_reasons->setMinimumContentsLength(28);
        fitComboToContents(m_reasons);
        (new QVBoxLayout(reasonFrame))->addWidget(m_reasons);
        layout->addWidget(reasonFrame);

        auto *startFrame = new QGroupBox(tr("Date de début"), this);
        m_wholeDay = new QCheckBox(tr("Journée complète"), startFrame);
        m_wholeDay->setObjectName(QStringLiteral("Check_journee_complete_debut"));
        auto *start = new QHBoxLayout(startFrame);
        start->addWidget(m_startDate);
        start->addWidget(m_startTime);
        start->addWidget(m_wholeDay);
        start->addStretch(1);
        layout->addWidget(startFrame);

        auto *endFrame = new QGroupBox(tr("Date de fin"), this);
        auto *end = new QHBoxLayout(endFrame);
        end->addWidget(m_endDate);
        end->addWidget(m_endTime);
        end->addStretch(1);
        layout->addWidget(endFrame);

        auto *notesFrame = new QGroupBox(tr("Notes"), this);
        (new QVBoxLayout(notesFrame))->addWidget(m_text);
        layout->addWidget(notesFrame);

        auto *statusFrame = new QGroupBox(tr("Statut"), this);
        m_status = new QComboBox(statusFrame);
        m_status->setObjectName(QStringLiteral("Statut"));
        // Editable with NoInsert: a status typed by hand is not added to the list, but currentText
        // still returns it, so values saves it.
        m_status->setEditable(true);
        m_status->setInsertPolicy(QComboBox::NoInsert);
        m_status->addItems(tracking::statusChoices());
        (new QVBoxLayout(statusFrame))->addWidget(m_status);
        layout->addWidget(statusFrame);

        // While "Journée complète" is checked, changing the start date drags the end date along.
        // wholeDay has disabled the end date, so this is the only way it follows.
        connect(m_wholeDay, &QCheckBox::toggled, this, &PeriodDialog::wholeDay);
        connect(m_startDate, &QDateEdit::dateChanged, this, [this](const QDate &d) {
            if (m_wholeDay->isChecked())
                m_endDate->setDate(d);
        });
    }

    m_save = new QPushButton(tr("Enregistrer"), this);
    m_save->setObjectName(QStringLiteral("Enregistrer"));
    // Neither button is an auto-default, so Return in a field does not save or close the dialog.
    m_save->setAutoDefault(false);
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Fermer"));
    close->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &PeriodDialog::Enregistrer);
    connect(close, &QPushButton::clicked, this, &QDialog::reject); // Escape does the same
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // A read-only hub leaves the button disabled; Enregistrer checks canWrite again, so a direct
    // call writes nothing either.
    m_save->setEnabled(hub.canWrite());
    load();
}

// Gives the object name and the module passed to error reports. Training leaves the switch and
// shares the final return with any value the cases do not list.
QString PeriodDialog::module() const
{
    switch (m_kind) {
    case PeriodKind::Absence:
        return QStringLiteral("Detail_absence");
    case PeriodKind::Authorisation:
        return QStringLiteral("Detail_autorisation_absence");
    case PeriodKind::Training:
        break;
    }
    return QStringLiteral("Detail_formation");
}

void PeriodDialog::load()
{
    // A new row: today 08:00 to 18:00, the first reason and status, a note of one blank.
    m_text->setPlainText(QStringLiteral(" "));
    // A new row stops here: there is no row to read, and m_version keeps its default value.
    if (m_key == 0)
        return;
    std::optional<PeriodRecord> row;
    try {
        // readPeriod also stores the row's version in m_version; savePeriod is handed the same
        // version, and a RecordChanged from it is handled in Enregistrer.
        row = tracking::readPeriod(m_hub.store(), m_kind, m_key, &m_version);
    } catch (const StoreError &e) {
        // On a read failure the error is reported and the controls keep the new-row defaults.
        ErrorReporter::report(e, QStringLiteral("Form_Load"), module());
        return;
    }
    if (!row)
        return; // deleted meanwhile: the fields stay as they are
    // A row without a valid start keeps today's date and 08:00; the same holds for the end with
    // 18:00.
    if (row->debut.isValid()) {
        m_startDate->setDate(row->debut.date());
        m_startTime->setTime(row->debut.time());
    }
    if (row->fin.isValid()) {
        m_endDate->setDate(row->fin.date());
        m_endTime->setTime(row->fin.time());
    }
    m_text->setPlainText(row->text);
    if (m_kind == PeriodKind::Training) {
        m_type->setText(row->type);
    } else {
        // selectText keeps a stored reason that the list no longer offers. setCurrentText on the
        // editable status box shows any stored status, even one not in the list.
        selectText(m_reasons, row->type);
        m_status->setCurrentText(row->statut);
    }
}

// Checking the box sets the end date to the start date and the times to 00:00 and 23:59, then
// locks those three controls. Unchecking only unlocks them, so the whole-day times stay until the
// user edits them.
void PeriodDialog::wholeDay(bool on)
{
    if (on) {
        m_endDate->setDate(m_startDate->date());
        m_startTime->setTime(QTime(0, 0));
        m_endTime->setTime(QTime(23, 59));
    }
    m_endDate->setEnabled(!on);
    m_startTime->setEnabled(!on);
    m_endTime->setEnabled(!on);
}

// The start and end are rebuilt from hour and minute only, which drops seconds: a time of 08:30:45
// is saved as 08:30. The key is m_key, which is 0 for a new row, and the person is the hub's
// current person.
PeriodRecord PeriodDialog::values() const
{
    PeriodRecord p;
    p.key = m_key;
    p.person = m_hub.currentPerson();
    p.type = m_kind == PeriodKind::Training ? m_type->text() : m_reasons->currentText();
    p.debut = QDateTime(m_startDate->date(), QTime(m_startTime->time().hour(), m_startTime->time().minute()));
    p.fin = QDateTime(m_endDate->date(), QTime(m_endTime->time().hour(), m_endTime->time().minute()));
    p.text = m_text->toPlainText();
    // Training has no status box, so its statut stays at the record's default.
    if (m_status)
        p.statut = m_status->currentText();
    return p;
}

bool PeriodDialog::Enregistrer()
{
    // The save button is disabled without write rights; this check also covers calls made directly
    // to the slot.
    if (!m_hub.canWrite())
        return false;
    PeriodRecord p = values();
    // The focus goes to the type box only for training, because m_type is null otherwise; every
    // other problem, including an absence reason problem, puts the focus on the end date.
    if (const auto problem = tracking::checkPeriod(m_kind, p)) {
        warn(this, tracking::periodProblemTitle(), problem->message);
        if (problem->field == tracking::PeriodProblem::Type && m_type)
            m_type->setFocus();
        else
            m_endDate->setFocus();
        return false;
    }
    // Every failure returns false and keeps the dialog open with the typed values. A RecordChanged
    // can reload the row, which replaces the typed values and refreshes m_version before the next
    // try.
    try {
        tracking::savePeriod(m_hub.store(), m_kind, p, &m_version);
    } catch (const Refusal &r) {
        warn(this, r.title(), r.message());
        return false;
    } catch (const RecordChanged &e) {
        if (offerReload(this, e))
            load();
        return false;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Enregistrer_Click"), module());
        return false;
    }
    // m_savedKey takes p.key as it stands once savePeriod has returned.
    m_savedKey = p.key;
    // The opener checks this flag after exec returns and then asks for the planning to be laid out
    // again.
    m_hub.Rafraichir_planning = true;
    accept();
    return true;
}

// The key has to be written into the hub before the dialog is built, because the constructor reads
// it. The result is true only when Enregistrer reached accept; "Fermer" and Escape reject.
bool editPeriod(StaffHub &hub, PeriodKind kind, qint64 key, QWidget *parent)
{
    if (kind == PeriodKind::Training)
        hub.Id_formation = key;
    else
        hub.Id_absence = key;
    PeriodDialog dialog(hub, kind, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace calvenor::staff
