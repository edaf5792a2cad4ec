#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;

// Holds one label of a layout so that a new text of the same size repaints the label alone.
// A label lays its whole window out again on every new text; a label in a slot (a widget
// without a layout) only tells the slot, which asks its layout for room again when the new
// text does not fit the room the slot has (size hints are measured again only when more than
// digits changed), or when a layout gives it less room than its text needs. A text set while
// the slot is hidden is measured when it shows. The label paints its own
// background, so its frame is not repainted behind it. Showing or hiding the label shows or
// hides the slot.
class LabelSlot : public QWidget
{
    Q_OBJECT
public:
    explicit LabelSlot(QLabel *label);

    // Puts every named label in a layout under root into a slot of its own (labels that wrap
    // their text keep their place: their height follows their width).
    static void holdLabels(QWidget *root);

    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_minimumHint; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void hold();
    void takeHints();
    // Tells the layout the hints (it keeps the last ones it was told).
    void announceHints();
    bool hintsAnnounced() const;
    static QString shapeOf(const QString &text, bool fixedPitch);

    QLabel *m_label;
    QString m_shape; // the text the hints were taken for, digits as 0
    QFont m_font;
    bool m_fixedPitch = false;
    QSize m_hint;
    QSize m_minimumHint;
    QSize m_announcedHint;
    QSize m_announcedMinimum;
};
