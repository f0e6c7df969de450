// A child window "becomes active" when the user comes to it from another
// child window (or it first opens); coming back from a dialog, a menu or
// another program is not a new activation. The weekly views redo their
// layout then.
#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <functional>
#include <memory>

namespace calvenor {

inline void watchActivation(QMdiArea *area, QMdiSubWindow *window, QObject *context, std::function<void()> onActivated)
{
    auto active = std::make_shared<bool>(false);
    QObject::connect(area, &QMdiArea::subWindowActivated, context,
                     [window = QPointer<QMdiSubWindow>(window), active, onActivated](QMdiSubWindow *now) {
                         if (!now)
                             return; // the main window lost the focus: not a change of child
                         if (now != window) {
                             *active = false;
                             return;
                         }
                         if (*active)
                             return;
                         *active = true;
                         onActivated();
                     });
}

} // namespace calvenor
