// The tab "Horaire hebdomadaire" of the staff view: the one week that a
// fixed-hours person works all year (`Planning_hebdo`), on the weekly
// activity grid (day axis 06:00-21:00 with the rows "Lu" to "Sa", the
// Saturday row hidden when the person does not work Saturdays; night axis
// 18:00-09:00 with "Di" first), the day and week totals, the estimated free
// days of the local authority Essaulme, the person's hour count, and the
// comment of the weekly planning.
//
// Its context menu (`M_planning_hebdo`) edits the week: activities and whole
// days through their clipboards, the activity dialog `Detail_tache`, the copy
// of another person's weekly planning or of a week template, each command
// undoable ("Annuler" / "Rétablir", Ctrl+Z / Ctrl+Y), and prints it. Each
// change asks the staff view to lay the annual planning and its count out
// again. It follows the hub: another person, another right.
#pragma once

#include "staff/annualplanning.h"
#include "staff/hourcount.h"
#include "store/optimistic.h"

#include <QWidget>

#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QUndoStack;

namespace calvenor::weeks {
class WeekEditor;
class WeekGridView;
struct GridHit;
}

namespace calvenor::staff {

class StaffHub;

class WeeklyPlanningView : public QWidget {
    Q_OBJECT
public:
    explicit WeeklyPlanningView(StaffHub &hub, QWidget *parent = nullptr);

    // `Horaire_hebdomadaire_mise_en_forme_planning`, the filling and
    // `Horaire_hebdomadaire_affiche_decompte_heure`: lays the current
    // person's week out and counts, now.
    void refresh();

    weeks::WeekGridView *grid() const { return m_grid; }
    weeks::WeekEditor *editor() const { return m_editor; }
    QUndoStack *undoStack() const { return m_undo; }
    QString totalText() const;
    QString jtlText() const;
    const HourCountLabels &countLabels() const { return m_labels; }
    bool isReadOnly() const;

    // The context menu of a grid position, its commands enabled as the
    // position and the user's right allow. Null outside the day cells.
    QMenu *contextMenu(const weeks::GridHit &hit);

    // The comment of the weekly planning, saved with the staff record.
    QString comment() const;
    bool isCommentModified() const { return m_commentModified; }
    // Writes the comment when it was changed (throws StoreError).
    bool saveComment(); // false when the comment was not saved (changed meanwhile elsewhere)

public Q_SLOTS:
    // "Copier le planning depuis...": another person's weekly planning.
    void Horaire_hebdomadaire_duplique_planning();
    // "Copier le planning depuis un modèle de semaine".
    void Horaire_hebdomadaire_import_modele_semaine();
    // "Imprimer le planning".
    void Imprimer();
    void Exporter();

Q_SIGNALS:
    void statusTextChanged(const QString &text);
    void commentEdited();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void showCount();
    void loadComment();
    void setStatus(const QString &text);
    void afterChange();
    bool confirmOverwrite();
    QString personName() const;

    StaffHub &m_hub;
    std::optional<PlanningData> m_data;
    HourCountLabels m_labels;
    bool m_dirty = true;
    bool m_commentModified = false;
    RecordVersion m_commentVersion; // of the comment as shown
    bool m_loadingComment = false;

    weeks::WeekGridView *m_grid = nullptr;
    weeks::WeekEditor *m_editor = nullptr;
    QUndoStack *m_undo = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QMenu *m_menu = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_jtl = nullptr;
    QPushButton *m_detail = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    QLabel *m_eleve = nullptr, *m_eleveValue = nullptr;
    QLabel *m_sansEleve = nullptr, *m_sansEleveValue = nullptr;
    QLabel *m_feries = nullptr, *m_feriesValue = nullptr;
    QLabel *m_libre = nullptr, *m_libreValue = nullptr;
    QLabel *m_totalYear = nullptr, *m_totalYearValue = nullptr;
    QLabel *m_dus = nullptr, *m_dusValue = nullptr;
    QLabel *m_difference = nullptr;
};

} // namespace calvenor::staff
