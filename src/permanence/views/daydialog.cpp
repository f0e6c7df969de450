/*
 * Edits one permanence day, either a person's day or a staff category's model day, in a modal
 * dialog that the constructor builds and load() fills from the store. The time edits feed
 * record(), which both the duration label and the save command read, so the shown hours come from
 * the same computation that is stored. Enregistrer and Supprimer write a model day straight to the
 * store. They write a person's day through persons::runPlanningCommand, using the undo stack and
 * callback that setUndo must have set beforehand. changed() tells the caller whether a save or a
 * delete succeeded before the dialog closed.
 */
#include "permanence/views/daydialog.h"

#include "permanence/categories.h"
#include "shell/refusal.h"
#include "widgets/viewsupport.h"
#include "persons/views/annualplanningcommands.h"
#include "store/errors.h"
#include "store/store.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace calvenor::permanence {

// The locale is fixed to French, so day and month names are French whatever the system locale is.
QString dayDialogCaption(const QDate &date)
{
    return PermanenceDayDialog::tr("Détail de la journée pour le ")
        + QLocale(QLocale::French, QLocale::France).toString(date, QStringLiteral(" dddd dd MMMM yyyy"));
}

namespace {

// Each of the four half-day bounds uses this editor: 24-hour HH:mm, with wrapping on, so stepping
// past 23:59 continues at 00:00 instead of stopping.
QTimeEdit *timeEdit(const QString &name, QWidget *parent)
{
    auto *t = new QTimeEdit(parent);
    t->setObjectName(name);
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    t->setWrapping(true);
    return t;
}

// The caller creates the start and end editors so that it keeps the pointers it later reads the
// times from; this only places them in a titled box.
QGroupBox *halfDay(const QString &title, QTimeEdit *start, QTimeEdit *end, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    auto *form = new QFormLayout(box);
    form->addRow(PermanenceDayDialog::tr("Début"), start);
    form->addRow(PermanenceDayDialog::tr("Fin"), end);
    return box;
}

} // namespace

PermanenceDayDialog::PermanenceDayDialog(Store &store, Kind kind, qint64 owner, const QString &state, const QDate &date, QWidget *parent)
    : QDialog(parent), m_store(store), m_kind(kind), m_owner(owner), m_original(date)
{
    // The object name follows the kind, using the same names that module() gives to error reports.
    setObjectName(kind == Kind::Model ? QStringLiteral("Detail_journee_modele") : QStringLiteral("Detail_journee"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    // The date editor exists for both kinds, and load() writes it for both, but only a model day
    // shows it. A person's day keeps its date fixed, because date() then returns m_original.
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("DT_jour"));
    m_date->setDisplayFormat(QStringLiteral("dddd dd/MM/yyyy"));
    m_date->setCalendarPopup(true);
    // An invalid date, as when adding, starts the picker on today.
    m_date->setDate(date.isValid() ? date : QDate::currentDate());
    if (kind == Kind::Model) {
        auto *dateFrame = new QGroupBox(tr("Date de la journée de permanence"), this);
        auto *dateLayout = new QHBoxLayout(dateFrame);
        dateLayout->addWidget(m_date);
        dateLayout->addStretch(1);
        layout->addWidget(dateFrame);
    } else {
        m_date->hide();
    }

    m_dm = timeEdit(QStringLiteral("Dm"), this);
    m_fm = timeEdit(QStringLiteral("Fm"), this);
    m_dam = timeEdit(QStringLiteral("Dam"), this);
    m_fam = timeEdit(QStringLiteral("Fam"), this);
    auto *halves = new QHBoxLayout;
    halves->addWidget(halfDay(tr("Matin"), m_dm, m_fm, this));
    halves->addWidget(halfDay(tr("Après-midi"), m_dam, m_fam, this));
    layout->addLayout(halves);

    auto *form = new QFormLayout;
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("DataCombo1"));
    m_type->setPlaceholderText(tr("(choisir un type)"));
    m_type->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_type->setMinimumContentsLength(16);
    form->addRow(tr("Type de permanence"), m_type);
    m_duration = new QLabel(this);
    m_duration->setObjectName(QStringLiteral("Duree"));
    QFont bold = m_duration->font();
    bold.setBold(true);
    m_duration->setFont(bold);
    form->addRow(tr("Durée de la journée"), m_duration);
    layout->addLayout(form);

    auto *commentFrame = new QGroupBox(tr("Commentaire"), this);
    auto *commentLayout = new QVBoxLayout(commentFrame);
    m_comment = new QLineEdit(commentFrame);
    m_comment->setObjectName(kind == Kind::Model ? QStringLiteral("Text2") : QStringLiteral("Commentaire"));
    m_comment->setMaxLength(254);
    commentLayout->addWidget(m_comment);
    layout->addWidget(commentFrame);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_save, &QPushButton::clicked, this, &PermanenceDayDialog::Enregistrer);
    connect(m_delete, &QPushButton::clicked, this, &PermanenceDayDialog::Supprimer);
    connect(close, &QPushButton::clicked, this, &PermanenceDayDialog::Fermer);
    // Both signals recompute the duration, so the label follows typing as well as the end of
    // editing.
    for (QTimeEdit *t : {m_dm, m_fm, m_dam, m_fam}) {
        connect(t, &QTimeEdit::timeChanged, this, &PermanenceDayDialog::updateHours);
        connect(t, &QTimeEdit::editingFinished, this, &PermanenceDayDialog::updateHours);
    }
    connect(m_date, &QDateEdit::dateChanged, this, &PermanenceDayDialog::updateCaption);

    // This must be set before load(), which reads it to decide whether to look for a stored day
    // and then overwrites it with whether one was found.
    m_modification = state == QLatin1String("Modification");
    load();
}

QString PermanenceDayDialog::module() const
{
    return m_kind == Kind::Model ? QStringLiteral("Detail_journee_modele") : QStringLiteral("Detail_journee");
}

// The type list is refilled from the store on every call, so a reload after a conflict also picks
// up new types; the stored day is read only when editing. Any StoreError is reported, and the
// dialog falls back to an empty new day.
void PermanenceDayDialog::load()
{
    // A new day: 07:00 - 13:00 and an empty afternoon, 6 hours.
    DayTimes times;
    DayRecord existing;
    bool found = false;
    // This is cleared first so that a day which is not found keeps no version from an earlier
    // load.
    m_version = {};
    try {
        m_type->clear();
        for (const PermanenceType &t : listPermanenceTypes(m_store))
            m_type->addItem(t.nom, t.id);
        fitComboToContents(m_type);
        if (m_modification) {
            std::optional<DayRecord> r;
            if (m_kind == Kind::Model) {
                m_version = readVersioned(m_store, modelDayRecordRows(m_owner, m_original),
                                          [&] { r = readModelDay(m_store, m_owner, m_original); });
            } else {
                // The version of the day itself, read in the same snapshot.
                ReadSnapshot snapshot(m_store);
                r = readPersonDay(m_store, m_owner, m_original);
                // The version is keyed by the day's numero, which is known only once the day has
                // been read, so it is looked up only when a day came back.
                if (r)
                    m_version = currentVersion(m_store, personDayRecordRows(r->numero));
            }
            if (r) {
                existing = std::move(*r);
                found = true;
            }
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Activate"), module());
    }
    // A day another workstation removed meanwhile is added again.
    m_modification = found;
    if (found) {
        times = existing.times;
        m_numero = existing.numero;
        QString comment = existing.commentaire;
        // The leading blank of stored comments is not part of what the user typed.
        if (m_kind == Kind::Person && comment.startsWith(QLatin1Char(' ')))
            comment.remove(0, 1);
        m_comment->setText(comment);
        // If the stored type is missing from the list, findData returns -1 and the combo stays
        // empty, so Enregistrer will ask for a type.
        m_type->setCurrentIndex(existing.type ? m_type->findData(*existing.type) : -1);
        m_date->setDate(existing.jour);
    } else {
        m_type->setCurrentIndex(-1);
    }
    // An invalid time, such as an unset afternoon, shows as 00:00.
    m_dm->setTime(times.debutMatin.isValid() ? times.debutMatin : QTime(0, 0));
    m_fm->setTime(times.finMatin.isValid() ? times.finMatin : QTime(0, 0));
    m_dam->setTime(times.debutAm.isValid() ? times.debutAm : QTime(0, 0));
    m_fam->setTime(times.finAm.isValid() ? times.finAm : QTime(0, 0));
    // Delete is offered only for a day that exists in the store.
    m_delete->setEnabled(found);
    updateHours();
    updateCaption();
}

void PermanenceDayDialog::updateHours()
{
    m_duration->setText(dayHoursText(dayHours(record().times)));
}

void PermanenceDayDialog::updateCaption()
{
    setWindowTitle(dayDialogCaption(date()));
}

QDate PermanenceDayDialog::date() const
{
    return m_kind == Kind::Model ? m_date->date() : m_original;
}

void PermanenceDayDialog::setUndo(QUndoStack *stack, std::function<void(bool)> afterwards)
{
    m_stack = stack;
    m_afterwards = std::move(afterwards);
}

// The record is read from the controls on every call and never cached. With no type chosen, type
// stays empty and typeName is the combo's current text, which is empty when nothing is selected.
DayRecord PermanenceDayDialog::record() const
{
    DayRecord r;
    r.numero = m_numero;
    r.jour = date();
    r.times = {m_dm->time(), m_fm->time(), m_dam->time(), m_fam->time()};
    r.heures = dayHours(r.times);
    r.commentaire = m_comment->text();
    if (m_type->currentIndex() >= 0)
        r.type = m_type->currentData().toLongLong();
    r.typeName = m_type->currentText();
    return r;
}

void PermanenceDayDialog::Enregistrer()
{
    const DayRecord r = record();
    // A day without a type is refused here, and the dialog stays open so the user can pick one.
    if (!r.type) {
        inform(this, noTypeTitle(), noTypeMessage());
        return;
    }
    if (m_kind == Kind::Model) {
        try {
            // The original date is passed only for an edit; an add passes an invalid date.
            saveModelDay(m_store, m_owner, m_modification ? m_original : QDate(), r, &m_version);
        } catch (const Refusal &refusal) {
            showRefusal(this, refusal, QMessageBox::Information);
            return;
        } catch (const RecordChanged &e) {
            // If the user accepts the offered reload, the dialog becomes an edit of the stored day
            // and rereads it. Either way it stays open without having saved.
            if (offerReload(this, e)) {
                m_modification = true;
                load();
            }
            return;
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Enregistrer_Click"), module());
            return;
        }
    } else {
        if (!m_modification) {
            // Adding over a day the person already has replaces it, when the user agrees.
            try {
                // r.jour equals m_original for a person's day, because date() does not read the
                // picker for this kind.
                if (readPersonDay(m_store, m_owner, r.jour)
                    && !askYesNo(this, tr("Suppression de la journée"), tr("Voulez vous écraser la journée de permanence existante ?")))
                    return;
            } catch (const StoreError &e) {
                ErrorReporter::report(e, QStringLiteral("Enregistrer_Click"), module());
                return;
            }
        }
        Store &store = m_store;
        const qint64 person = m_owner;
        // A false result keeps the dialog open. The last callback, when called, turns the dialog
        // into an edit and rereads the day from the store.
        if (!persons::runPlanningCommand(
                m_stack, store, m_modification ? tr("Modifier une journée de permanence") : tr("Ajouter une journée de permanence"),
                [&] { return savePersonDay(store, person, r, &m_version); }, m_afterwards, QStringLiteral("Enregistrer_Click"), this,
                [this] {
                    m_modification = true;
                    load();
                }))
            return;
    }
    // This is reached only after a successful save, so changed() is true only for days that were
    // actually written.
    m_changed = true;
    accept();
}

void PermanenceDayDialog::Supprimer()
{
    // "Non" leaves the dialog open, as it was.
    if (!askYesNo(this, tr("Suppression de la journée"), tr("Etes vous sûr de vouloir supprimer cette journée ?")))
        return;
    {
        // A model day is deleted at once, with no undo command, and the date used is the one
        // loaded, not the one in the picker.
        if (m_kind == Kind::Model) {
            try {
                deleteModelDay(m_store, m_owner, m_original);
            } catch (const Refusal &refusal) {
                showRefusal(this, refusal);
                return;
            } catch (const StoreError &e) {
                ErrorReporter::report(e, QStringLiteral("Supprimer_Click"), module());
                return;
            }
        } else {
            Store &store = m_store;
            const qint64 person = m_owner;
            const QDate day = m_original;
            if (!persons::runPlanningCommand(
                    m_stack, store, tr("Supprimer une journée de permanence"),
                    [&] {
                        // The permission check runs inside the command, before the removal.
                        ensureMayChangePerson(store, person);
                        return persons::removePermanenceDay(store, person, day);
                    },
                    m_afterwards, QStringLiteral("Supprimer_Click"), this))
                return;
        }
        m_changed = true;
        accept();
    }
}

void PermanenceDayDialog::Fermer()
{
    // This is cleared so that changed() reports false to the caller when the dialog closes without
    // saving.
    m_changed = false;
    reject();
}

} // namespace calvenor::permanence
