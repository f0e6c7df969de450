/*
 * Builds the start-up splash window: a white framed panel with the program's picture, title,
 * subtitle and version at the top and a status line at the bottom. The constructor lays everything
 * out at a fixed size. showNow centres the window and draws it, setStatus replaces the status text
 * and draws it at once, and status and versionText read the two labels back. Both drawing methods
 * run pending events themselves, so the window updates even while the caller keeps the thread
 * busy.
 */
#include "shell/views/splashwindow.h"

#include "shell/startup.h"
#include "widgets/viewsupport.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace calvenor {

SplashWindow::SplashWindow(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Closing the window only hides it; the object stays alive for whoever owns it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("splashFrame"));
    frame->setFrameShape(QFrame::Box);
    // The style sheet picks the children by object name, so each setObjectName below must match
    // these selectors.
    frame->setStyleSheet(QStringLiteral(
        "#splashFrame { background: #ffffff; border: 1px solid #28467a; }"
        "#splashTitle { color: #28467a; }"
        "#splashSubtitle, #splashVersion { color: #404040; }"
        "#splashStatus { color: #28467a; }"));

    auto *picture = new QLabel(frame);
    picture->setPixmap(programPicture(96));
    picture->setFixedSize(104, 104);
    picture->setAlignment(Qt::AlignCenter);

    auto *title = new QLabel(tr("Calvenor"), frame);
    title->setObjectName(QStringLiteral("splashTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.4);
    titleFont.setBold(true);
    title->setFont(titleFont);

    auto *subtitle = new QLabel(tr("Planification du temps de travail\ndes personnels de l'établissement"), frame);
    subtitle->setObjectName(QStringLiteral("splashSubtitle"));

    m_version = new QLabel(tr("Version %1").arg(ProgramVersion::parse(runningVersion()).text()), frame);
    m_version->setObjectName(QStringLiteral("splashVersion"));

    m_status = new QLabel(frame);
    m_status->setObjectName(QStringLiteral("splashStatus"));
    // One line's height is reserved before any status arrives, so the first message doesn't shift
    // the layout.
    m_status->setMinimumHeight(m_status->fontMetrics().height());
    m_status->setWordWrap(true);

    auto *texts = new QVBoxLayout;
    texts->addStretch();
    texts->addWidget(title);
    texts->addWidget(subtitle);
    texts->addSpacing(8);
    texts->addWidget(m_version);
    texts->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);

    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(20, 20, 20, 14);
    inner->addLayout(top);
    inner->addStretch();
    inner->addWidget(m_status);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    setFixedSize(440, 220);
}

void SplashWindow::showNow()
{
    // The window is centred on the primary screen's available area; with no primary screen it
    // shows wherever it already is.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    // repaint draws at once and processEvents runs the pending show and paint events, so the
    // window appears before control returns to the caller.
    repaint();
    QCoreApplication::processEvents();
}

void SplashWindow::setStatus(const QString &text)
{
    m_status->setText(text);
    m_status->repaint();
    QCoreApplication::processEvents();
}

QString SplashWindow::status() const
{
    return m_status->text();
}

QString SplashWindow::versionText() const
{
    return m_version->text();
}

} // namespace calvenor
