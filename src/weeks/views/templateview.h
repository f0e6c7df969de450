// `Detail_semaine`: one week template, its record (name, description,
// colour, night work) and its weekly activity grid with the editing commands
// (add, modify, delete, cut / copy / paste of an activity and of a whole day),
// each undoable, and its printing and export.
#pragma once

#include "weeks/activity.h"
#include "weeks/templates.h"
#include "weeks/weekgrid.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QPushButton;
class QUndoStack;

namespace calvenor {
class Store;
}

namespace calvenor::weeks {

class WeekGridView;

// Opens the template view on `code` (0: a new template) as a child window of
// `area`, or without an area as a window of its own. One template view at a
// time: an open one switches to `code`.
class TemplateView;
TemplateView *openWeekTemplate(QMdiArea *area, Store &store, qint64 code);

class TemplateView : public QWidget {
    Q_OBJECT
public:
    // The template shown, kept while the program runs: 0 while a new template
    // has not been saved. The list and the annual planning set it before
    // opening the view.
    static inline qint64 Code_semaine_en_cours = 0;

    // Activity clipboard: the activity last cut or copied (0 = none) and the
    // mode. It lives as long as the program, so an activity can be pasted into
    // another template.
    struct ActivityClipboard {
        qint64 key = 0;
        bool cut = false;
    };
    static ActivityClipboard &activityClipboard();

    TemplateView(Store &store, qint64 code, QWidget *parent = nullptr);
    ~TemplateView() override;

    // Shows another template (0: a new one); the undo history starts afresh.
    void load(qint64 code);
    qint64 code() const { return m_template.code; }
    const WeekTemplate &weekTemplate() const { return m_template; }

    // The hit of the last right-click or double-click (public as the activity
    // dialog and the staff views read them).
    qint64 Numero_detail_modele_semaine() const { return m_hit.activity; }
    int Jour_semaine_ligne_modele() const { return m_hit.weekday; }
    QTime Heure_colonne_modele() const { return m_hit.proposedStart; }
    // Day clipboard: the weekday last cut or copied (0 = none).
    int dayClipboard() const { return m_dayClipboard; }

    WeekGridView *grid() const { return m_grid; }
    QUndoStack *undoStack() const { return m_undo; }
    QString totalText() const;
    bool readOnly() const { return m_readOnly; }

    // The context menu of a grid position, its commands enabled as the
    // position allows (an activity or a free cell).
    QMenu *contextMenu(const GridHit &hit);

public Q_SLOTS:
    // Sets the position the next command acts on (what a right-click does).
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

    // "Enregistrer", "Supprimer", "Imprimer", "Exporter", "Changer la couleur".
    void Appliquer();
    void Supprimer();
    void Imprimer();
    void Exporter();
    void changeColour();
    // Night work on or off (the check box): an undoable command.
    void setNight(bool night);

    // Mise_en_forme_planning_hebdo_modele + Affiche_planning_hebdo_modele:
    // lays the grid out on the template's axis and fills it again.
    void refresh();
    // What becomes active anew: the day clipboard empties, the grid is
    // laid out again, the name gets the focus.
    void activated();

Q_SIGNALS:
    void closed(qint64 code);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Print, export and delete need a saved template.
    void updateCommands();
    void showRecord();
    void setGridVisible(bool visible);
    void setStatus(const QString &text);
    void setSwatch(const std::optional<Colour> &colour);
    // `version`: the activity's as read before the dialog (a new one has none).
    void runDialog(const Activity &activity, RecordVersion version = {});
    bool confirm(const QString &title, const QString &text);
    void afterCommand(bool forward);
    QString module() const { return QStringLiteral("Detail_semaine"); }

    Store &m_store;
    WeekTemplate m_template;
    RecordVersion m_version; // of the template as read or last written here
    GridHit m_hit;
    int m_dayClipboard = 0;
    bool m_dayCut = false;
    bool m_readOnly = false;
    std::optional<Colour> m_swatchColour;

    QLineEdit *m_name = nullptr;
    QLineEdit *m_description = nullptr;
    QFrame *m_swatch = nullptr;
    QPushButton *m_colourButton = nullptr;
    QCheckBox *m_night = nullptr;
    WeekGridView *m_grid = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_totalCaption = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
    QUndoStack *m_undo = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QPointer<QMenu> m_menu;
};

} // namespace calvenor::weeks
