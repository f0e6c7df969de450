// The annual planning tab of the staff view ("Horaire annuel et
// permanences"): the calendar grid of the person's contract period (one row
// per month, one column per day), its legend, the hour count under it, the
// context menu that edits it (with undo: "Annuler" / "Rétablir", Ctrl+Z /
// Ctrl+Y) and its printing. It follows the hub: a new person, a changed
// right or a refresh request (`Rafraichir_planning`) lays the year out again.
#pragma once

#include "calendar/theoretical.h"
#include "staff/annualplanning.h"
#include "staff/hourcount.h"

#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;
class QModelIndex;
class QTableView;
class QUndoStack;

namespace calvenor::staff {

class StaffHub;
class AnnualPlanningViewPrivate;

class AnnualPlanningView : public QWidget {
    Q_OBJECT
public:
    explicit AnnualPlanningView(StaffHub &hub, QWidget *parent = nullptr);
    ~AnnualPlanningView() override;

    // `Horaire_annuel_mise_en_forme_planning` and
    // `Horaire_annuel_affiche_decompte_heure`: lays the current person's year
    // out again and shows its count, now (a hidden view otherwise waits until
    // it is shown).
    void refresh();

    // The year as laid out, and the counters of its count (`Compteur_...`),
    // which other views read.
    const PlanningLayout &planningLayout() const;
    const calendar::HourCount &hourCount() const;
    const HourCountLabels &countLabels() const;

    QTableView *grid() const;
    QUndoStack *undoStack() const;
    // "Afficher les semaines écoulées".
    bool showsElapsedWeeks() const;

    // The free hours of the tab (`Text5`), an hours text, saved by the
    // record's "Enregistrer" into `Heure libre`. Editing them sets
    // `Rafraichir_planning` and emits freeHoursEdited.
    QString freeHoursText() const;
    void setFreeHoursText(const QString &text);
    QLineEdit *freeHoursEdit() const;

    // What a right-click on a cell does before the menu shows: the commands
    // shown and enabled for the cell, `Date_jour` set. Null when the cell
    // opens no menu (not a day).
    QMenu *prepareContextMenu(const QModelIndex &index);
    QAction *commandAction(PlanningCommand command) const;

Q_SIGNALS:
    void statusTextChanged(const QString &text);
    void freeHoursEdited(const QString &text);
    // After each layout.
    void laidOut();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class AnnualPlanningViewPrivate;
    AnnualPlanningViewPrivate *d;
};

} // namespace calvenor::staff
