// `Saisie_horaire_modifie`: one week of one person, modified for that person
// alone ("Modification de le semaine du ... au ... pour ..."). Opening the
// view makes the modified week when the person has none for that week (a
// copy of the week's template, or of the fixed weekly planning of a
// fixed-hours person); the grid then edits it like the template grid (the
// activity dialog `Detail_tache_modifie`, cut / copy / paste of activities
// and days, the copy of another person's fixed weekly planning), each
// command undoable. "Supprimer" gives the week back to its template,
// "Enregistrer" saves the comment; the annual planning is laid out again
// when the week changes and when the view closes.
#pragma once

#include "weeks/modifiedweeks.h"

#include <QDate>
#include <QWidget>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QUndoStack;

namespace calvenor {
class Store;
}

namespace calvenor::weeks {
class WeekEditor;
class WeekGridView;
struct GridHit;
}

namespace calvenor::staff {

class ModifiedWeekView : public QWidget {
    Q_OBJECT
public:
    // The week of `day` for `person` (made when missing, unless read-only).
    ModifiedWeekView(Store &store, qint64 person, const QDate &day, bool readOnly, QWidget *parent = nullptr);

    // Opens the view as a child window of `area` (a window of its own without
    // one); the view already open on that week comes forward instead. Null
    // when the week could not be opened.
    static ModifiedWeekView *open(QMdiArea *area, Store &store, qint64 person, const QDate &day, bool readOnly);

    bool isValid() const { return m_week.id > 0; }
    // `Id_semaine_modifie`.
    qint64 weekId() const { return m_week.id; }
    qint64 person() const { return m_person; }
    QDate monday() const { return m_week.monday; }
    // The week was made by this opening.
    bool wasCreated() const { return m_created; }
    bool isReadOnly() const { return m_readOnly; }

    weeks::WeekGridView *grid() const { return m_grid; }
    weeks::WeekEditor *editor() const { return m_editor; }
    QUndoStack *undoStack() const { return m_undo; }
    QPlainTextEdit *commentEdit() const { return m_comment; }
    QString totalText() const;
    // The context menu of a grid position (`M_Planning_hebdo_modifie`).
    QMenu *contextMenu(const weeks::GridHit &hit);

public Q_SLOTS:
    // `Mise_en_forme_planning_hebdo_modifie` + `Affiche_planning_hebdo_modifie`.
    void refresh();
    // "Copier le planning depuis...": another person's fixed weekly planning.
    void Recup_planning_hebdo();
    // "Enregistrer": saves the comment and closes.
    void Appliquer();
    // "Supprimer": deletes the modified week (after a question) and closes.
    void Supprimer();
    void Imprimer();
    void Exporter();

Q_SIGNALS:
    // The week's activities or its existence changed.
    void changed();
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Saves the comment; false when nothing was written (reported).
    bool saveComment(const QString &procedure);
    void setStatus(const QString &text);
    void closeView();
    QString title() const;

    Store &m_store;
    qint64 m_person = 0;
    QString m_name; // "Prénom Nom"
    bool m_night = false;
    bool m_readOnly = false;
    bool m_created = false;
    bool m_closing = false;
    weeks::ModifiedWeekRecord m_week;
    QString m_savedComment;
    RecordVersion m_commentVersion; // of the comment as shown

    weeks::WeekGridView *m_grid = nullptr;
    weeks::WeekEditor *m_editor = nullptr;
    QUndoStack *m_undo = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QMenu *m_menu = nullptr;
    QLabel *m_total = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace calvenor::staff
