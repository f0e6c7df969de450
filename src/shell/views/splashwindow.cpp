#include "shell/views/splashwindow.h"

#include "shell/startup.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace calvenor {

namespace {

// The program's picture: a page of a year planner, a few weeks coloured as
// in the annual planning.
QPixmap programPicture(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal m = size * 0.06;
    const QRectF page(m, m * 1.6, size - 2 * m, size - 2.6 * m);
    p.setPen(QPen(QColor(40, 70, 120), size * 0.03));
    p.setBrush(Qt::white);
    p.drawRoundedRect(page, size * 0.06, size * 0.06);
    // Header band.
    const QRectF band(page.left(), page.top(), page.width(), page.height() * 0.22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 160));
    p.drawRoundedRect(band, size * 0.05, size * 0.05);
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
            const int k = (r == 1 && c > 2) ? 1 : (r == 2 && c == 1) ? 2 : (r == 3 && c == 3) ? 3 : 0;
            p.setBrush(colours[k]);
            p.drawRect(QRectF(gx + c * cw, gy + r * ch, cw, ch));
        }
    }
    return pm;
}

} // namespace

SplashWindow::SplashWindow(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("splashFrame"));
    frame->setFrameShape(QFrame::Box);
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
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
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
