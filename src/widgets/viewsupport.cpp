/*
 * Shared helpers for the views. Colours are converted between the packed value the settings keep
 * and QColor, and a top-bit flag selects a colour of the application palette instead. The
 * message-box helpers build a QMessageBox, widen it through fitTitle and run it modally, and
 * offerReload words a conflict with another workstation. The rest place MDI child windows, route
 * Escape to a view's cancel button through an event filter, size combo boxes, tie undo and redo
 * actions to a QUndoStack, and show a scoped wait cursor.
 */
#include "widgets/viewsupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyle>
#include <QUndoStack>

#include <algorithm>

namespace calvenor {

QColor toQColor(ColourValue value)
{
    // Bit 31 marks a palette colour, chosen by the low byte alone; bits 8 to 30 are then ignored.
    if (value & 0x80000000u) {
        // The desktop theme's colours, by their number.
        const QPalette palette = QApplication::palette();
        switch (value & 0xFFu) {
        case 5:  // window background
            return palette.color(QPalette::Base);
        case 8:  // window text
        case 18: // button text
            return palette.color(QPalette::Text);
        case 13: // selection
            return palette.color(QPalette::Highlight);
        case 14: // selected text
            return palette.color(QPalette::HighlightedText);
        default: // 15, the face of 3-D controls, and the others
            return palette.color(QPalette::Button);
        }
    }
    // Red is in the low byte, then green, then blue; for 0x00A05010 that gives red 0x10, green
    // 0x50 and blue 0xA0.
    return QColor(int(value & 0xFFu), int((value >> 8) & 0xFFu), int((value >> 16) & 0xFFu));
}

ColourValue fromQColor(const QColor &colour)
{
    // Alpha is dropped, and the sum is at most 0xFFFFFF, so the top bit stays clear and toQColor
    // gives the colour back opaque.
    return ColourValue(colour.blue()) * 65536u + ColourValue(colour.green()) * 256u + ColourValue(colour.red());
}

QPixmap programPicture(int size)
{
    // Every length below is a fraction of size, so the picture scales; the transparent fill keeps
    // everything outside the page see-through.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal m = size * 0.06;
    // For size 100 the margin is 6 and the page sits at (6, 9.6), 88 wide and 84.4 tall; the extra
    // room at the top is where the rings stick out over the page edge.
    const QRectF page(m, m * 1.6, size - 2 * m, size - 2.6 * m);
    p.setPen(QPen(QColor(40, 70, 120), size * 0.03));
    p.setBrush(Qt::white);
    p.drawRoundedRect(page, size * 0.06, size * 0.06);
    // Header band.
    const QRectF band(page.left(), page.top(), page.width(), page.height() * 0.22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 160));
    p.drawRoundedRect(band, size * 0.05, size * 0.05);
    // This plain rectangle covers the lower half of the rounded band, so only its top corners stay
    // round and it meets the page body square.
    p.drawRect(band.adjusted(0, band.height() / 2, 0, 0));
    // Rings.
    p.setBrush(QColor(40, 70, 120));
    for (int i = 0; i < 3; ++i) {
        // The three rings are centred at a quarter, a half and three quarters of the page width.
        const qreal x = page.left() + page.width() * (0.25 + 0.25 * i);
        p.drawRoundedRect(QRectF(x - size * 0.025, m * 0.6, size * 0.05, size * 0.14), size * 0.02, size * 0.02);
    }
    // Grid of days.
    const QColor colours[] = {QColor(255, 255, 255), QColor(255, 192, 192), QColor(0, 200, 0), QColor(0, 225, 225)};
    const int cols = 5, rows = 4;
    const qreal gx = page.left() + page.width() * 0.08;
    const qreal gy = band.bottom() + page.height() * 0.08;
    const qreal cw = page.width() * 0.84 / cols;
    // The rows share what is left between the grid top and a bottom margin of 8% of the page
    // height.
    const qreal ch = (page.bottom() - gy - page.height() * 0.08) / rows;
    p.setPen(QPen(QColor(150, 160, 175), 1));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // k picks the cell colour, counting rows and columns from 0: row 1 columns 3 and 4 are
            // pink, row 2 column 1 green, row 3 column 3 cyan, and every other cell is white.
            const int k = (r == 1 && c > 2) ? 1 : (r == 2 && c == 1) ? 2 : (r == 3 && c == 3) ? 3 : 0;
            p.setBrush(colours[k]);
            p.drawRect(QRectF(gx + c * cw, gy + r * ch, cw, ch));
        }
    }
    return pm;
}

void fitTitle(QMessageBox &box)
{
    // The title bar draws the title in the window manager's font, usually
    // bold and a little larger than the box's text, beside the icon and the
    // close button.
    QFont font = box.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    // The estimate is the title's width in that font plus 140 pixels for what sits beside it,
    // capped at two thirds of the screen's available width.
    int needed = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + 140;
    if (const QScreen *screen = box.screen())
        needed = std::min(needed, screen->availableGeometry().width() * 2 / 3);
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    // With a layout that is not a grid, or a width of zero or less, the box is left as it is.
    if (!grid || needed <= 0)
        return;
    // A zero-height spacer across every column, in a new bottom row, sets a least width without
    // taking vertical room; each call adds another one.
    grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

QIcon withDisabledLook(const QIcon &icon, int size)
{
    QIcon result;
    // A pixmap is made at ratio 1 and at ratio 2, so the disabled look stays sharp on high-density
    // screens; a ratio the icon gives no pixmap for is skipped.
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap normal = icon.pixmap(QSize(size, size), ratio, QIcon::Normal);
        if (normal.isNull())
            continue;
        result.addPixmap(normal, QIcon::Normal);
        QImage grey = normal.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < grey.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
            for (int x = 0; x < grey.width(); ++x) {
                const QRgb c = line[x];
                // Grey runs from 128 to 213, since at most 85 is added, so dark icons turn mid
                // grey and light ones pale; alpha drops to 45%, so 255 becomes 114.
                const int g = 128 + qGray(c) / 3;
                line[x] = qRgba(g, g, g, qAlpha(c) * 45 / 100);
            }
        }
        QPixmap disabled = QPixmap::fromImage(grey);
        // The ratio is copied so that the disabled pixmap is drawn at the same size as its normal
        // one.
        disabled.setDevicePixelRatio(normal.devicePixelRatio());
        result.addPixmap(disabled, QIcon::Disabled);
    }
    // When no pixmap could be made at all, the original icon is returned unchanged.
    return result.isNull() ? icon : result;
}

bool askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    fitTitle(box);
    // Only Yes returns true; No, Escape and closing the box all count as No.
    return box.exec() == QMessageBox::Yes;
}

void showRefusal(QWidget *parent, const Refusal &refusal, QMessageBox::Icon icon)
{
    QMessageBox box(icon, refusal.title(), refusal.message(), QMessageBox::Ok, parent);
    fitTitle(box);
    box.exec();
}

void inform(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    fitTitle(box);
    box.exec();
}

void warn(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    fitTitle(box);
    box.exec();
}

bool offerReload(QWidget *parent, const RecordChanged &change)
{
    const QString title = QCoreApplication::translate("ViewSupport", "Modification par un autre poste");
    // A deleted record has nothing to reload, so this box only informs and the answer is always
    // false.
    if (change.removed()) {
        QMessageBox box(QMessageBox::Warning, title,
                        QCoreApplication::translate("ViewSupport",
                                                    "Un autre poste a supprimé ces données (%1) depuis que vous les avez "
                                                    "ouvertes : vos modifications n'ont pas été enregistrées.")
                            .arg(change.description()),
                        QMessageBox::Ok, parent);
        box.exec();
        return false;
    }
    QMessageBox box(QMessageBox::Warning, title,
                    QCoreApplication::translate("ViewSupport",
                                                "Un autre poste a modifié ces données (%1) depuis que vous les avez "
                                                "ouvertes : vos modifications n'ont pas été enregistrées, pour ne pas "
                                                "effacer les siennes.\n\nVoulez-vous recharger les données telles "
                                                "qu'elles sont enregistrées maintenant ? Les modifications faites sur "
                                                "ce poste seront perdues.")
                        .arg(change.description()),
                    QMessageBox::Yes | QMessageBox::No, parent);
    // Yes is the default button, so pressing Enter reloads and discards this workstation's
    // changes.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void keepInsideArea(QMdiSubWindow *window)
{
    if (!window || !window->mdiArea())
        return;
    // The viewport's rect starts at (0, 0), the coordinates in which the subwindow's geometry is
    // checked and moved.
    const QRect area = window->mdiArea()->viewport()->rect();
    // Larger than the area (a 1366 × 768 screen): as small as the area, as
    // far as the window's least size allows, so that its buttons stay in sight.
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    QSize size = window->size();
    // Each side shrinks only when it is larger than the area, and never below the least size, so a
    // window whose least size exceeds the area stays larger.
    if (size.width() > area.width())
        size.setWidth(std::max(area.width(), least.width()));
    if (size.height() > area.height())
        size.setHeight(std::max(area.height(), least.height()));
    if (size != window->size())
        window->resize(size);
    // The geometry is read after the resize, so the move uses the new size. For an area 1000 wide
    // and a window 400 wide at x 800, the right edge 1199 passes 999, and the window moves to x
    // 600.
    QRect g = window->geometry();
    if (g.right() > area.right())
        g.moveLeft(std::max(0, area.right() - g.width() + 1));
    if (g.bottom() > area.bottom())
        g.moveTop(std::max(0, area.bottom() - g.height() + 1));
    window->move(g.topLeft());
}

void closeView(QWidget *view)
{
    // A view shown in the MDI area closes through its subwindow, so the frame goes with it.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(view->parentWidget()))
        sub->close();
    else
        view->close();
}

namespace {

// Escape that reaches the view itself, that is, that no child accepted on the
// way up (a combo box's list, a date pop-up and a cell editor accept theirs).
class CancelKey : public QObject {
public:
    // Parented to the view, the filter is deleted with it; QPointer turns null if the button is
    // destroyed first.
    CancelKey(QWidget *view, QAbstractButton *button) : QObject(view), m_button(button) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key event reaches the view only after the focused child lets it through, and only the
        // view's own events are handled here.
        if (event->type() != QEvent::KeyPress || watched != parent())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Only a bare Escape counts, the keypad flag aside, so Shift+Escape or Ctrl+Escape pass on
        // untouched.
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // A disabled or hidden button, or one already destroyed, leaves Escape to the view's
        // normal handling.
        if (!m_button || !m_button->isEnabled() || !m_button->isVisible())
            return false;
        m_button->click();
        // Returning true consumes the key, so the view and its parents do not act on it as well.
        return true;
    }

private:
    QPointer<QAbstractButton> m_button;
};

} // namespace

void setCancelButton(QWidget *view, QAbstractButton *button)
{
    view->installEventFilter(new CancelKey(view, button));
}

void fitComboToContents(QComboBox *box)
{
    // AdjustToContents makes the size hint follow the longest item, which the minimum width set
    // below relies on.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const QFontMetrics metrics(box->view()->font());
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(box->itemText(i)));
    // The list: the text, its item margins and a scroll bar.
    const int margins = 2 * box->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, box->view()) + 24;
    // For example, a 300-pixel item, a focus margin of 2 and a 12-pixel scroll bar give a list at
    // least 300 + 28 + 12 = 340 pixels wide.
    box->view()->setMinimumWidth(widest + margins + box->view()->verticalScrollBar()->sizeHint().width());
    // Layouts may give a box less than it asks for: claim the room of the
    // longest item, within reason (the list itself always shows it whole).
    box->setMinimumWidth(std::min(box->sizeHint().width(), 560));
    box->updateGeometry();
}

QString undoCaption(bool redo, const QString &command)
{
    const QString verb = redo ? QCoreApplication::translate("Undo", "Rétablir") : QCoreApplication::translate("Undo", "Annuler");
    // With no command only the verb shows; with the command "Couper", a redo caption reads
    // "Rétablir : Couper".
    return command.isEmpty() ? verb : verb + QStringLiteral(" : ") + command;
}

UndoActions makeUndoActions(QUndoStack *stack, QWidget *owner)
{
    UndoActions actions;
    // Both actions are children of owner, so they live and die with the view.
    actions.undo = new QAction(undoCaption(false, {}), owner);
    actions.undo->setObjectName(QStringLiteral("Annuler"));
    actions.undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    actions.redo = new QAction(undoCaption(true, {}), owner);
    actions.redo->setObjectName(QStringLiteral("Retablir"));
    actions.redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction *a : {actions.undo, actions.redo}) {
        // With WidgetWithChildrenShortcut the keys act only while the focus is inside owner, so
        // views that each have their own stack do not fight over them; this needs the action added
        // to owner.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        owner->addAction(a);
    }
    QAction *undo = actions.undo;
    QAction *redo = actions.redo;
    // The enabled state and the caption are refreshed together, and a step that cannot be taken
    // shows the bare verb.
    auto update = [stack, undo, redo] {
        undo->setEnabled(stack->canUndo());
        undo->setText(undoCaption(false, stack->canUndo() ? stack->undoText() : QString()));
        redo->setEnabled(stack->canRedo());
        redo->setText(undoCaption(true, stack->canRedo() ? stack->redoText() : QString()));
    };
    // These four refresh connections use undo as their context and are dropped when it is
    // destroyed; indexChanged also catches a new command whose text changes while canUndo stays
    // true.
    QObject::connect(stack, &QUndoStack::indexChanged, undo, update);
    QObject::connect(stack, &QUndoStack::cleanChanged, undo, update);
    QObject::connect(stack, &QUndoStack::canUndoChanged, undo, update);
    QObject::connect(stack, &QUndoStack::canRedoChanged, undo, update);
    QObject::connect(undo, &QAction::triggered, stack, &QUndoStack::undo);
    QObject::connect(redo, &QAction::triggered, stack, &QUndoStack::redo);
    // Called once, so the actions match the stack before any signal arrives.
    update();
    return actions;
}

WaitCursor::WaitCursor()
{
    // Override cursors stack up: each instance pushes one and its destructor pops one, so nested
    // WaitCursors restore the pointer only when the outermost ends; copying is deleted to keep
    // each push paired with one pop.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace calvenor
