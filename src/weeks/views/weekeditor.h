// The editing commands of a person's weekly schedule shown in a WeekGridView
// (the fixed weekly planning of fixed-hours staff, the weeks modified for one
// person): add, modify and delete an activity through the activity dialog,
// cut / copy / paste an activity and a whole day, and replace the whole week
// by a copy of another schedule. Every command is written as one
// transaction and pushed on the view's undo stack; the view lays its grid
// out again on changed().
//
// The activity clipboard belongs to the kind of schedule (its table) and
// lives as long as the program; the day clipboard is the editor's own.
#pragma once

#include "weeks/activity.h"
#include "weeks/weekgrid.h"

#include <QObject>
#include <QPointer>

class QUndoStack;
class QWidget;

namespace calvenor {
class Store;
}

namespace calvenor::weeks {

class WeekGridView;

struct WeekEditorOptions {
    const ActivityTable *table = &ActivityTable::fixedWeekly();
    QString module;        // named in error reports of the commands
    QString dialogModule;  // the activity dialog's module (`Detail_tache`, `Detail_tache_modifie`)
    bool fixedWeeklyDialog = false; // the dialog of the fixed weekly planning
};

class WeekEditor : public QObject {
    Q_OBJECT
public:
    struct Clipboard {
        qint64 key = 0;
        bool cut = false;
    };
    // The activity clipboard of a kind of schedule.
    static Clipboard &activityClipboard(const ActivityTable &table);

    WeekEditor(Store &store, WeekGridView *grid, QUndoStack *undo, const WeekEditorOptions &options, QWidget *dialogParent);

    // The schedule edited (its owner key: the person, the modified week); 0: none.
    void setOwner(qint64 owner);
    qint64 owner() const { return m_owner; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    // The axis of the activity dialog (the person's night work).
    void setNightAxis(bool night) { m_night = night; }

    const GridHit &hit() const { return m_hit; }
    int dayClipboard() const { return m_dayClipboard; }
    void clearDayClipboard() { m_dayClipboard = 0; }
    bool hasActivityToPaste() const { return activityClipboard(*m_options.table).key != 0; }

    // Asks a Yes/No question (tests may replace it).
    std::function<bool(const QString &title, const QString &text)> confirm;

public Q_SLOTS:
    void setHit(const calvenor::weeks::GridHit &hit);
    void Popup_couper();
    void Popup_copier();
    void Popup_coller();
    void Popup_supprimer();
    void Popup_couper_journee();
    void Popup_copier_journee();
    void Popup_coller_journee();
    // The activity dialog on the current hit (a new activity on a free cell).
    void editActivity();
    // The activity dialog for a new activity over a range of quarter hours.
    void addActivityOver(int weekday, const QTime &start, const QTime &end);

public:
    // Replaces the whole schedule by a copy of `sourceOwner`'s in `source`
    // (undoable as one command named `text`). True when written.
    bool replaceWith(const ActivityTable &source, qint64 sourceOwner, const QString &text, const QString &procedure);

Q_SIGNALS:
    // After every write, undo and redo.
    void changed();

private:
    // `version`: of a stored activity, as read when the dialog opened it.
    void runDialog(const Activity &activity, RecordVersion version = {});
    bool run(const QString &text, const std::function<ActivityChange()> &operation, const QString &procedure,
             const std::function<void(bool)> &also = {});

    Store &m_store;
    WeekGridView *m_grid;
    QUndoStack *m_undo;
    WeekEditorOptions m_options;
    QPointer<QWidget> m_parent;
    qint64 m_owner = 0;
    bool m_readOnly = false;
    bool m_night = false;
    GridHit m_hit;
    int m_dayClipboard = 0;
    bool m_dayCut = false;
};

} // namespace calvenor::weeks
