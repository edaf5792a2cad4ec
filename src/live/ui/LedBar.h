#pragma once

#include <QWidget>

// An LED bar: `segments` lamps in a row, the first `level` of them lit from the left, green
// through yellow to red.
class LedBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int level READ level WRITE setLevel)
    Q_PROPERTY(int value READ level WRITE setLevel)
    Q_PROPERTY(int segments READ segments WRITE setSegments)
public:
    explicit LedBar(int segments = 21, QWidget *parent = nullptr);

    int level() const { return m_level; }
    void setLevel(int level);
    int segments() const { return m_segments; }
    void setSegments(int segments);

    QSize sizeHint() const override { return {m_segments * 10, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_segments;
    int m_level = 0;
};
