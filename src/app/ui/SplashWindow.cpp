/*
 * Builds a frameless blue dialog that serves as the loading splash or, when asAbout is true, as
 * the About and farewell window with credits and an Exit button; it deletes itself when closed.
 * Its picture is drawn in code at the screen's pixel ratio. In About mode a press on the picture
 * or Exit closes it. showCentred sizes and centres it on the primary screen and processes events
 * so it paints before the caller goes on.
 */
#include "SplashWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Our own picture: a dial with its needle at speed, on the terminal's blue.
QPixmap picture(qreal ratio)
{
    const QSize size(220, 150);
    // The pixmap holds device pixels while the painter works in logical units: at ratio 2 it is
    // 440 by 300 pixels, drawn in a 220 by 150 space.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(QColor(0, 0, 160));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawing from here on is relative to the dial's centre at (110, 92).
    p.translate(110, 92);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QPointF(0, 0), 62, 62);
    p.setPen(QPen(QColor(230, 30, 30), 8, Qt::SolidLine, Qt::FlatCap));
    // Angles are in sixteenths of a degree: the red arc starts at -45 degrees and spans 60, ending
    // at 15.
    p.drawArc(QRectF(-50, -50, 100, 100), -45 * 16, 60 * 16);
    p.setPen(QPen(Qt::white, 2));
    // Ticks step 27 degrees from 225 down to -45, eleven in all, between radius 46 and 56 inside
    // the 62 dial; y is negated because screen y grows downward.
    for (int a = 225; a >= -45; a -= 27) {
        const double r = qDegreesToRadians(double(a));
        p.drawLine(QPointF(std::cos(r) * 56, -std::sin(r) * 56),
                   QPointF(std::cos(r) * 46, -std::sin(r) * 46));
    }
    // A negative rotation turns counterclockwise on screen, so the needle, drawn along x, points
    // 20 degrees above the right-hand horizontal.
    p.rotate(-20);
    QPainterPath needle;
    needle.moveTo(0, -4);
    needle.lineTo(54, 0);
    needle.lineTo(0, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 120, 0));
    p.drawPath(needle);
    return pixmap;
}

} // namespace

SplashWindow::SplashWindow(bool asAbout, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Callers that wait on this window hold it in a QPointer, since closing deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without auto-fill the palette's window colour would not paint the background.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 120));
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);

    auto *image = new QLabel;
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(picture(devicePixelRatioF()));
    image->setAlignment(Qt::AlignCenter);
    // Only About mode watches the picture, so a loading splash ignores presses on it.
    if (asAbout)
        image->installEventFilter(this);

    auto *title = new QLabel(QStringLiteral("Quorvanta Vyn"));
    QFont big = title->font();
    big.setPointSize(20);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);

    auto *loading = new QLabel(QStringLiteral("LOADING ......"));
    loading->setObjectName(QStringLiteral("Label1"));
    loading->setAlignment(Qt::AlignCenter);
    auto *rev = new QLabel(QStringLiteral("Rev ") + QLatin1String(revision));
    rev->setObjectName(QStringLiteral("Rev"));
    rev->setAlignment(Qt::AlignCenter);
    auto *version = new QLabel(QStringLiteral("Version 3.1"));
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignCenter);
    auto *credits = new QLabel(QStringLiteral("Quorvanta Vyn tuning terminal\r\n"
                                              "Written by the Quorvanta terminal team\r\n"
                                              "for tuners beside a running engine"));
    credits->setObjectName(QStringLiteral("lblCredits"));
    credits->setAlignment(Qt::AlignCenter);
    auto *quit = new QPushButton(QStringLiteral("&Exit"));
    quit->setObjectName(QStringLiteral("Quit"));
    // Closing through Exit also deletes the window, by WA_DeleteOnClose.
    connect(quit, &QPushButton::clicked, this, &QWidget::close);

    // Loading shows "LOADING ......"; About and farewell show the credits.
    loading->setVisible(!asAbout);
    credits->setVisible(asAbout);
    quit->setVisible(asAbout);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(image);
    layout->addWidget(title);
    layout->addWidget(loading);
    layout->addWidget(credits);
    layout->addWidget(rev);
    layout->addWidget(version);
    layout->addWidget(quit, 0, Qt::AlignCenter);
}

void SplashWindow::showCentred()
{
    // The size is settled before width and height are read for centring.
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a 1920 by 1080 screen a 240 by 400 window lands at (840, 340).
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    show();
    // Processing events lets the window paint before a caller blocks, as while a sound plays to
    // its end.
    QApplication::processEvents();
}

bool SplashWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->objectName() == u"Image1") {
        close();
        // The press is consumed so the deleted window gets no further handling of it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
