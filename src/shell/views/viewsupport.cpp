/*
 * Holds helpers shared by the views. Colours convert between the stored ColourValue layout and
 * QColor, and the program's picture is drawn in code. Message boxes ask yes or no, show refusals
 * and notices, and offer a reload after another workstation's change. Other helpers keep MDI
 * sub-windows inside their area, close a view with or without its sub-window, and show a wait
 * cursor for a scope.
 */
#include "shell/views/viewsupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace calvenor {

QColor toQColor(ColourValue value)
{
    // The high bit marks a desktop-theme colour whose number is in the low byte. Without it, the
    // value holds red in the low byte, green in the next and blue in the third: 0x0080FF gives red
    // 255, green 128, blue 0.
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
    return QColor(int(value & 0xFFu), int((value >> 8) & 0xFFu), int((value >> 16) & 0xFFu));
}

ColourValue fromQColor(const QColor &colour)
{
    // This is the plain case of toQColor in reverse: QColor(255, 128, 0) gives 0*65536 + 128*256 +
    // 255 = 33023 (0x0080FF). The high bit is never set, so a theme colour read through toQColor
    // comes back as its current RGB value.
    return ColourValue(colour.blue()) * 65536u + ColourValue(colour.green()) * 256u + ColourValue(colour.red());
}

QPixmap programPicture(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal m = size * 0.06;
    // The page starts 1.6 m down to leave room for the rings drawn across its top edge.
    const QRectF page(m, m * 1.6, size - 2 * m, size - 2.6 * m);
    p.setPen(QPen(QColor(40, 70, 120), size * 0.03));
    p.setBrush(Qt::white);
    p.drawRoundedRect(page, size * 0.06, size * 0.06);
    // Header band.
    const QRectF band(page.left(), page.top(), page.width(), page.height() * 0.22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 160));
    p.drawRoundedRect(band, size * 0.05, size * 0.05);
    // The rounded band is squared off below by filling its lower half with a plain rectangle.
    p.drawRect(band.adjusted(0, band.height() / 2, 0, 0));
    // Rings.
    p.setBrush(QColor(40, 70, 120));
    for (int i = 0; i < 3; ++i) {
        const qreal x = page.left() + page.width() * (0.25 + 0.25 * i);
        p.drawRoundedRect(QRectF(x - size * 0.025, m * 0.6, size * 0.05, size * 0.14), size * 0.02, size * 0.02);
    }
    // Grid of days.
    const QColor colours[] = {QColor(255, 255, 255), QColor(255, 192, 192), QColor(0, 200, 0), QColor(0, 225, 225)};
    const int cols = 5, rows = 4;
    const qreal gx = page.left() + page.width() * 0.08;
    const qreal gy = band.bottom() + page.height() * 0.08;
    const qreal cw = page.width() * 0.84 / cols;
    const qreal ch = (page.bottom() - gy - page.height() * 0.08) / rows;
    p.setPen(QPen(QColor(150, 160, 175), 1));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // This picks each cell's colour: row 1 columns 3 and 4 are pink, row 2 column 1 is
            // green, row 3 column 3 is cyan, and every other cell is white.
            const int k = (r == 1 && c > 2) ? 1 : (r == 2 && c == 1) ? 2 : (r == 3 && c == 3) ? 3 : 0;
            p.setBrush(colours[k]);
            p.drawRect(QRectF(gx + c * cw, gy + r * ch, cw, ch));
        }
    }
    return pm;
}

bool askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

void showRefusal(QWidget *parent, const Refusal &refusal, QMessageBox::Icon icon)
{
    QMessageBox box(icon, refusal.title(), refusal.message(), QMessageBox::Ok, parent);
    box.exec();
}

void inform(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool offerReload(QWidget *parent, const RecordChanged &change)
{
    const QString title = QCoreApplication::translate("ViewSupport", "Modification par un autre poste");
    // A removed record can't be reloaded, so this case only informs and returns false; otherwise
    // true means the user chose to reload, with Yes as the default.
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
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void keepInsideArea(QMdiSubWindow *window)
{
    if (!window || !window->mdiArea())
        return;
    const QRect area = window->mdiArea()->viewport()->rect();
    QRect g = window->geometry();
    // Only the right and bottom edges are checked: a 300-wide window at x 600 in a viewport whose
    // right() is 799 moves to x 500, and max holds x at 0 when the window is wider than the area.
    if (g.right() > area.right())
        g.moveLeft(std::max(0, area.right() - g.width() + 1));
    if (g.bottom() > area.bottom())
        g.moveTop(std::max(0, area.bottom() - g.height() + 1));
    window->move(g.topLeft());
}

void closeView(QWidget *view)
{
    // A view inside an MDI sub-window closes the sub-window, so its frame goes too; a
    // free-standing view closes itself.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(view->parentWidget()))
        sub->close();
    else
        view->close();
}

WaitCursor::WaitCursor()
{
    // Override cursors stack, so each WaitCursor pairs one set with one restore in its destructor,
    // which also runs when an exception leaves the scope.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace calvenor
