#pragma once

#include <QWidget>

class StripChartModel;

// Paints a strip chart model: the channels as lines across the span, markers, the upper and
// lower lines, the cursor, and the legends. The mouse moves the cursor.
class StripChart : public QWidget
{
    Q_OBJECT
public:
    explicit StripChart(StripChartModel &model, QWidget *parent = nullptr);

    StripChartModel &model() { return m_model; }
    QSize sizeHint() const override { return {480, 200}; }
    QSize minimumSizeHint() const override { return {200, 100}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF plotArea() const;
    int sampleAt(double x) const;
    int shownSamples() const;

    StripChartModel &m_model;
};
