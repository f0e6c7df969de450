// `Saisie_horaire`, "Détail de la semaine": the hours one person actually
// worked in one week, on the weekly activity grid (quarter hours by day, day
// totals), with the theoretical and the actual week totals, the week's
// comment, and the editing commands of the detail rows (add, modify, delete,
// cut / copy / paste of an activity and of a whole day), each undoable; the
// week is printed through the print preview.
//
// A week that has no record yet is generated when the view first shows it.
// The view is modal over the year view, which reads A_rafraichir on return to
// redraw the person's row.
#pragma once

#include "tracking/actualhours.h"
#include "weeks/weekgrid.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QUndoStack;

namespace calvenor {
class Store;
}

namespace calvenor::weeks {
class WeekGridView;
struct Activity;
}

namespace calvenor::tracking {

class WeekHoursView : public QDialog {
    Q_OBJECT
public:
    // The week of `monday` for `person`. `readOnly`: a user with only
    // "Lecture" on the person's category sees the week and changes nothing
    // (nothing is generated for such a user either).
    WeekHoursView(Store &store, qint64 person, const QDate &monday, bool readOnly = false, QWidget *parent = nullptr);
    ~WeekHoursView() override;

    // The members the year view sets and reads.
    qint64 Numero_personne_saisie() const { return m_person; }
    int Numero_semaine_saisie() const { return m_weekNumber; }
    int Annee_saisie() const { return m_year; }
    bool Horaire_fixe_personne_saisie() const { return m_fixedHours; }
    bool VeilleurNuit() const { return m_night; }
    // "Ajout" until the week has a record, then "Modification".
    QString Type_saisie() const { return m_record ? QStringLiteral("Modification") : QStringLiteral("Ajout"); }
    // The year view must redraw the person's row.
    bool A_rafraichir() const { return m_refresh; }
    qint64 Numero_horaire_saisie() const { return m_record ? m_record->key : 0; }
    const std::optional<WeekRecord> &record() const { return m_record; }

    weeks::WeekGridView *grid() const { return m_grid; }
    QUndoStack *undoStack() const { return m_undo; }
    QString theoreticalText() const;
    QString totalText() const;
    bool isReadOnly() const { return m_readOnly; }
    // The caption "Saisie de le semaine n°… du … au … pour …".
    QString caption() const;

    // Generates the week when it has no record (and the user may write),
    // then lays the grid out and fills it. Runs once when the view is first
    // shown; public so that it can be run without showing the view.
    void display();

    // The context menu of a grid position, its commands enabled as the
    // position allows.
    QMenu *contextMenu(const weeks::GridHit &hit);
    // The day clipboard: the weekday last cut or copied (0 = none).
    int dayClipboard() const { return m_dayClipboard; }
    qint64 activityClipboard() const { return m_activityClipboard; }

public Q_SLOTS:
    void setHit(const calvenor::weeks::GridHit &hit);
    void Popup_couper();
    void Popup_copier();
    void Popup_coller();
    void Popup_supprimer();
    void Popup_couper_journee();
    void Popup_copier_journee();
    void Popup_coller_journee();
    // The activity dialog on the current position (a new activity on a free cell).
    void editActivity();
    void addActivityOver(int weekday, const QTime &start, const QTime &end);

    // "Enregistrer" (the comment), "Supprimer" (the week), "Imprimer".
    void Enregistrer();
    void Supprimer();
    void Imprimer();

    // Lays the grid out again from the database and shows the totals; the
    // record's `Total semaine` follows the grid's week total.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setStatus(const QString &text);
    void runDialog(const weeks::Activity &activity);
    bool confirm(const QString &title, const QString &text);
    void afterCommand(bool forward);
    void loadComment();
    bool editable() const { return !m_readOnly && m_record.has_value(); }

    Store &m_store;
    qint64 m_person = 0;
    QDate m_monday;
    int m_weekNumber = 0;
    int m_year = 0;
    bool m_fixedHours = false;
    bool m_night = false;
    QString m_name;
    bool m_readOnly = false;
    bool m_refresh = false;
    bool m_displayed = false;
    std::optional<WeekRecord> m_record;
    RecordVersion m_commentVersion; // of the week's comment as shown
    weeks::GridHit m_hit;
    qint64 m_activityClipboard = 0;
    bool m_activityCut = false;
    int m_dayClipboard = 0;
    bool m_dayCut = false;

    weeks::WeekGridView *m_grid = nullptr;
    QLabel *m_theoretical = nullptr;
    QLabel *m_total = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
    QUndoStack *m_undo = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QPointer<QMenu> m_menu;
};

} // namespace calvenor::tracking
