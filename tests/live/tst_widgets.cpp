// The display components: cached faces and images are drawn again exactly when their content
// changes, and what they show equals a fresh drawing of the same state.
#include "common/ui/LabelSlot.h"
#include "live/StripChartModel.h"
#include "live/ui/GaugeDial.h"
#include "live/ui/StripChart.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QtTest>

namespace {

QImage picture(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Share of pixels that differ between two pictures of one size.
double differingShare(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 1.0;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return double(differing) / double(a.width() * a.height());
}

void setUpDial(GaugeDial &dial, double top, double upper, double lower, QSize size)
{
    dial.setScaleTop(top);
    dial.setUpperMark(upper);
    dial.setLowerMark(lower);
    dial.setValue(top / 3);
    dial.setCaption(QStringLiteral("12.5"));
    dial.resize(size);
}

} // namespace

class WidgetsTest : public QObject
{
    Q_OBJECT
private slots:
    void dialFaceIsDrawnAgainOnlyWhenItChanges();
    void stripChartDrawsOnlyNewSamples();
    void labelSlotLaysOutOnlyWhenTheTextOutgrowsIt();
    void dialCaptionKeepsClearOfTheScale();
};

void WidgetsTest::dialCaptionKeepsClearOfTheScale()
{
    // The caption sits in the room under the centre at every size a window gives a dial:
    // inside the face, clear of every scale number, however long it is.
    GaugeDial dial;
    dial.setScaleTop(20);
    for (const QSize size : {QSize(90, 90), QSize(160, 120), QSize(220, 220), QSize(400, 260)})
        for (const QString &caption : {QStringLiteral("3.29mS"), QStringLiteral("Injector 3.29mS"),
                                       QStringLiteral("10000")}) {
            dial.resize(size);
            dial.setCaption(caption);
            const QRectF text = dial.captionTextRect();
            for (const QRectF &number : dial.numberRects())
                QVERIFY2(!text.intersects(number), qPrintable(caption));
            const QPointF centre(size.width() / 2.0, size.height() / 2.0);
            const double face = qMin(size.width(), size.height()) * 96 / 200.0;
            for (const QPointF corner :
                 {text.topLeft(), text.topRight(), text.bottomLeft(), text.bottomRight()})
                QVERIFY(QLineF(centre, corner).length() <= face);
        }
}

void WidgetsTest::dialFaceIsDrawnAgainOnlyWhenItChanges()
{
    GaugeDial dial;
    setUpDial(dial, 10, 8, 6, QSize(160, 160));
    QImage before = picture(dial);
    QCOMPARE(dial.facesDrawn(), 1);

    // Needle and caption are drawn over the cached face.
    dial.setValue(9);
    dial.setCaption(QStringLiteral("9.0"));
    dial.setCaptionMode(1);
    QImage now = picture(dial);
    QCOMPARE(dial.facesDrawn(), 1);
    QVERIFY(differingShare(before, now) > 0);
    before = now;

    // Each change of the face draws it again, and the result is what a new dial draws.
    const struct
    {
        const char *what;
        double top, upper, lower;
        QSize size;
    } steps[] = {
        {"scale top", 120, 8, 6, QSize(160, 160)},
        {"upper mark", 120, 100, 6, QSize(160, 160)},
        {"lower mark", 120, 100, 90, QSize(160, 160)},
        {"size", 120, 100, 90, QSize(200, 200)},
    };
    int faces = 1;
    for (const auto &step : steps) {
        setUpDial(dial, step.top, step.upper, step.lower, step.size);
        dial.setValue(9);
        now = picture(dial);
        QVERIFY2(dial.facesDrawn() == ++faces, step.what);
        QVERIFY2(differingShare(before, now) > 0.001, step.what);
        GaugeDial fresh;
        setUpDial(fresh, step.top, step.upper, step.lower, step.size);
        fresh.setValue(9);
        fresh.setCaptionMode(1);
        QVERIFY2(differingShare(picture(fresh), now) == 0, step.what);
        before = now;
    }
}

void WidgetsTest::stripChartDrawsOnlyNewSamples()
{
    StripChartModel model;
    model.setSpan(100);
    model.setScale(100, 0, 80, 20);
    StripChart chart(model);
    chart.resize(420, 200);
    for (int i = 0; i < 40; ++i) {
        model.addSample(0, (i * 7) % 100);
        model.addSample(1, (i * 13) % 100);
    }
    picture(chart);
    const int renders = chart.fullRenders();

    // Samples within the span are added onto the cached image.
    for (int i = 40; i < 60; ++i) {
        model.addSample(0, (i * 7) % 100);
        model.addSample(1, (i * 13) % 100);
        if (i % 5 == 0) {
            model.addMarker(50);
            picture(chart);
        }
    }
    const QImage added = picture(chart);
    QCOMPARE(chart.fullRenders(), renders);
    // Nearly the same pixels as the whole chart drawn at once (where the lines of two channels
    // cross, the newer segment lies on top).
    StripChart fresh(model);
    fresh.resize(chart.size());
    QVERIFY(differingShare(picture(fresh), added) < 0.005);

    // A page drawn again with the values it shows (the ECU resends its page with every
    // screen) draws nothing; other values draw it all.
    const auto drawPage = [&model](int offset) {
        model.clear();
        for (int i = 1; i <= 16; ++i) {
            model.addSample(0, i * 5 + offset);
            model.addMarker(i * 5 + offset);
        }
    };
    drawPage(0);
    picture(chart);
    const int afterPage = chart.fullRenders();
    drawPage(0);
    picture(chart);
    QCOMPARE(chart.fullRenders(), afterPage);
    drawPage(1);
    picture(chart);
    QCOMPARE(chart.fullRenders(), afterPage + 1);

    // A new scale draws it all.
    model.setScale(200, 0, 150, 20);
    picture(chart);
    QCOMPARE(chart.fullRenders(), afterPage + 2);
}

void WidgetsTest::labelSlotLaysOutOnlyWhenTheTextOutgrowsIt()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *value = new QLabel(QStringLiteral("1000"));
    value->setObjectName(QStringLiteral("RPM_label"));
    auto *other = new QLabel(QStringLiteral("right"));
    other->setObjectName(QStringLiteral("other"));
    layout->addWidget(value);
    layout->addWidget(other);
    layout->addStretch();
    LabelSlot::holdLabels(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(qobject_cast<LabelSlot *>(value->parentWidget()));
    const QRect before = other->parentWidget()->geometry();

    // New digits: the label repaints, nothing moves.
    value->setText(QStringLiteral("7350"));
    QTest::qWait(20);
    QCOMPARE(other->parentWidget()->geometry(), before);
    QCOMPARE(value->text(), QStringLiteral("7350"));

    // A longer text gets the room it needs.
    value->setText(QStringLiteral("7350 RPM and more"));
    QTRY_VERIFY(value->width() >= value->sizeHint().width());
    QVERIFY(other->parentWidget()->x() > before.x());

    // Hiding the label hides its slot, so the layout closes the gap.
    value->hide();
    QVERIFY(!value->parentWidget()->isVisible());
    QTRY_VERIFY(other->parentWidget()->x() < before.x());
    value->show();
    QVERIFY(value->isVisible());
}

QTEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
