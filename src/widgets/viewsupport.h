// Small services shared by the views: colours as the settings hold them, the
// program's picture, message boxes of the house style, closing a view from
// its own button, the hourglass pointer.
#pragma once

#include "shell/refusal.h"
#include "shell/sharedvalues.h"
#include "store/optimistic.h"

#include <QColor>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QString>

class QAbstractButton;
class QAction;
class QComboBox;
class QMdiSubWindow;
class QUndoStack;
class QWidget;

namespace calvenor {

// A colour value (blue * 65536 + green * 256 + red, or a system colour of the
// desktop theme when the top bit is set) as a QColor; system colours take the
// matching colour of the application's palette.
QColor toQColor(ColourValue value);
// The colour value of a QColor (never a system colour).
ColourValue fromQColor(const QColor &colour);

// The program's picture (a page of a year planner), `size` pixels square.
QPixmap programPicture(int size);

// The icon with a plainly disabled look (grey and faded) for its disabled
// state, at `size` pixels: the style's own may look the same as enabled.
QIcon withDisabledLook(const QIcon &icon, int size);

// A Yes/No question with the question icon; true for Yes.
bool askYesNo(QWidget *parent, const QString &title, const QString &text);
// Shows a rule's refusal (warning icon unless told otherwise).
void showRefusal(QWidget *parent, const Refusal &refusal, QMessageBox::Icon icon = QMessageBox::Warning);
// An information box.
void inform(QWidget *parent, const QString &title, const QString &text);
// A warning box (a refusal or a value to correct).
void warn(QWidget *parent, const QString &title, const QString &text);

// After a save refused because another workstation changed the record
// meanwhile (RecordChanged): says that nothing was written and offers to
// reload the record as it is now stored ("Oui"); true when the user chose to
// reload. A record deleted meanwhile is only reported (false).
bool offerReload(QWidget *parent, const RecordChanged &change);

// Moves a child window so that it lies inside the main window's area, and
// shrinks it to the area when it is larger (as far as its least size allows):
// the area places a new window beside the others, which may put most of it
// out of sight, and a window made for a large screen must keep its buttons in
// sight on a small one.
void keepInsideArea(QMdiSubWindow *window);

// Closes a view: its child window when it is shown in the main window, the
// widget itself otherwise.
void closeView(QWidget *view);

// Makes `button` ("Fermer") the view's cancel key: Escape clicks it when no
// child used the key first. An open drop-down list or date pop-up closes only
// itself, a grid cell editor only cancels its edit; the view stays open. (A
// shortcut on the button would fire even while a pop-up has the key.)
void setCancelButton(QWidget *view, QAbstractButton *button);

// A combo box, and the list it drops down, wide enough for its longest item.
// Call it again after refilling the box.
void fitComboToContents(QComboBox *box);

// Widens a message box so that its title reads in full (the title bar is not
// part of the box's own size).
void fitTitle(QMessageBox &box);

// Undo and redo of a view's stack, with the captions every view uses:
// "Annuler : <commande>" / "Rétablir : <commande>" (plain "Annuler" /
// "Rétablir" when there is nothing to undo or redo), Ctrl+Z and Ctrl+Y (or
// Ctrl+Shift+Z), active while the focus is inside `owner`.
struct UndoActions {
    QAction *undo = nullptr;
    QAction *redo = nullptr;
};
UndoActions makeUndoActions(QUndoStack *stack, QWidget *owner);
// The caption of an undo or redo command in that form.
QString undoCaption(bool redo, const QString &command);

// The hourglass pointer while an instance lives.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace calvenor
