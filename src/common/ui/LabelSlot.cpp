#include "LabelSlot.h"

#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>

LabelSlot::LabelSlot(QLabel *label) : m_label(label)
{
    setSizePolicy(label->sizePolicy());
}

void LabelSlot::holdLabels(QWidget *root)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        QWidget *parent = label->parentWidget();
        if (label->objectName().isEmpty() || label->wordWrap() || !parent || !parent->layout() ||
            qobject_cast<LabelSlot *>(parent))
            continue;
        auto *slot = new LabelSlot(label);
        QLayoutItem *old =
            parent->layout()->replaceWidget(label, slot, Qt::FindChildrenRecursively);
        if (!old) {
            delete slot;
            continue;
        }
        delete old;
        slot->hold();
    }
}

void LabelSlot::hold()
{
    const bool hidden =
        m_label->testAttribute(Qt::WA_WState_ExplicitShowHide) && m_label->isHidden();
    m_label->setParent(this);
    m_label->move(0, 0);
    m_label->setVisible(!hidden);
    setVisible(!hidden);
    // Painting its own background, a label repaints alone, not the frame behind it.
    m_label->setAutoFillBackground(true);
    m_label->installEventFilter(this);
    takeHints();
}

QString LabelSlot::shapeOf(const QString &text, bool fixedPitch)
{
    // Digits share one width in the fonts of a desktop (tabular figures), and every character
    // one width in a fixed-pitch font: a text that differs only there keeps its size.
    QString shape = text;
    for (QChar &c : shape)
        if (fixedPitch ? c > u' ' : c.isDigit())
            c = u'0';
    return shape;
}

void LabelSlot::takeHints()
{
    if (m_label->font() != m_font || !m_hint.isValid()) {
        m_font = m_label->font();
        m_fixedPitch = QFontInfo(m_font).fixedPitch();
        m_shape.clear();
    }
    QString shape = shapeOf(m_label->text(), m_fixedPitch);
    if (shape == m_shape && m_hint.isValid())
        return;
    m_shape = std::move(shape);
    // A minimum the label was given holds for its slot too, as a layout takes it: a set
    // minimum width or height stands instead of the hint's.
    const QSize set = m_label->minimumSize();
    const QSize hint = m_label->sizeHint().expandedTo(set);
    QSize minimum = m_label->minimumSizeHint();
    if (set.width() > 0)
        minimum.setWidth(set.width());
    if (set.height() > 0)
        minimum.setHeight(set.height());
    if (hint == m_hint && minimum == m_minimumHint)
        return;
    m_hint = hint;
    m_minimumHint = minimum;
    // A text that fits the room the slot shows it in needs no new layout now; the layout learns
    // the new hints when it next gives the slot less room than they ask (resizeEvent).
    if (isVisible() && hint.boundedTo(size()) == hint)
        return;
    announceHints();
}

void LabelSlot::announceHints()
{
    m_announcedHint = m_hint;
    m_announcedMinimum = m_minimumHint;
    updateGeometry();
}

bool LabelSlot::hintsAnnounced() const
{
    return m_announcedHint == m_hint && m_announcedMinimum == m_minimumHint;
}

bool LabelSlot::event(QEvent *event)
{
    // The label asks its parent, this slot, for a new layout after any change of its text, but
    // only while the slot is visible: a text set before it shows (a window's first texts, a
    // label shown with a new text) is measured when it shows.
    if (event->type() == QEvent::LayoutRequest) {
        takeHints();
    } else if (event->type() == QEvent::Show) {
        takeHints();
        if (!hintsAnnounced())
            announceHints();
    }
    return QWidget::event(event);
}

bool LabelSlot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label) {
        if (event->type() == QEvent::ShowToParent)
            show();
        else if (event->type() == QEvent::HideToParent)
            hide();
    }
    return QWidget::eventFilter(watched, event);
}

void LabelSlot::resizeEvent(QResizeEvent *)
{
    m_label->setGeometry(rect());
    // Laid out by hints older than its text, and short of the room the text needs: the
    // layout runs again with the text's hints.
    if (!hintsAnnounced() && m_hint.boundedTo(size()) != m_hint)
        announceHints();
}
