/*
 * Scroll area over the help texts that sizes itself to their full unwrapped size. It adds the
 * horizontal scroll bar's height only while it is narrower than the texts, and asks for a new
 * layout when the texts change or the bar's need changes.
 */
#include "HelpScrollArea.h"

#include <QResizeEvent>
#include <QScrollBar>

HelpScrollArea::HelpScrollArea(QWidget *texts)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(texts);
    viewport()->setAutoFillBackground(false);
    texts->setAutoFillBackground(false);
    // Lets eventFilter see the texts' layout requests.
    texts->installEventFilter(this);
}

QSize HelpScrollArea::sizeHint() const
{
    return whole(widget()->sizeHint().width());
}

QSize HelpScrollArea::minimumSizeHint() const
{
    const QSize hint = whole(minimumWidth);
    // At least four lines plus the bar's height, but never more than the texts' whole height.
    return QSize(minimumWidth, qMin(hint.height(), fontMetrics().lineSpacing() * minimumLines +
                                                       horizontalScrollBar()->sizeHint().height()));
}

bool HelpScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // New help texts: the area asks its frame for their room.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void HelpScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Narrower or wider than the lines: the height of the scroll bar comes or goes.
    if (needsBar(width()) != needsBar(event->oldSize().width()))
        updateGeometry();
}

bool HelpScrollArea::needsBar(int width) const
{
    return width < widget()->sizeHint().width();
}

QSize HelpScrollArea::whole(int width) const
{
    int height = widget()->sizeHint().height();
    // The bar is judged at the area's present width, whatever width is being asked for.
    if (needsBar(this->width()))
        height += horizontalScrollBar()->sizeHint().height();
    return QSize(width, height);
}
