// Small services shared by the views: colours as the settings hold them, the
// program's picture, message boxes of the house style, closing a view from
// its own button, the hourglass pointer.
#pragma once

#include "shell/refusal.h"
#include "shell/sharedvalues.h"
#include "store/optimistic.h"

#include <QColor>
#include <QMessageBox>
#include <QPixmap>
#include <QString>

class QWidget;

class QMdiSubWindow;

namespace calvenor {

// A colour value (blue * 65536 + green * 256 + red, or a system colour of the
// desktop theme when the top bit is set) as a QColor; system colours take the
// matching colour of the application's palette.
QColor toQColor(ColourValue value);
// The colour value of a QColor (never a system colour).
ColourValue fromQColor(const QColor &colour);

// The program's picture (a page of a year planner), `size` pixels square.
QPixmap programPicture(int size);

// A Yes/No question with the question icon; true for Yes.
bool askYesNo(QWidget *parent, const QString &title, const QString &text);
// Shows a rule's refusal (warning icon unless told otherwise).
void showRefusal(QWidget *parent, const Refusal &refusal, QMessageBox::Icon icon = QMessageBox::Warning);
// An information box.
void inform(QWidget *parent, const QString &title, const QString &text);

// After a save refused because another workstation changed the record
// meanwhile (RecordChanged): says that nothing was written and offers to
// reload the record as it is now stored ("Oui"); true when the user chose to
// reload. A record deleted meanwhile is only reported (false).
bool offerReload(QWidget *parent, const RecordChanged &change);

// Moves a child window so that it lies inside the main window's area
// (toward the top left when it is larger than the area): the area places a new
// window beside the others, which may put most of it out of sight.
void keepInsideArea(QMdiSubWindow *window);

// Closes a view: its child window when it is shown in the main window, the
// widget itself otherwise.
void closeView(QWidget *view);

// The hourglass pointer while an instance lives.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace calvenor
