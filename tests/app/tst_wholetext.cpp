// Every label and button text a tuner sees is whole: on the screen it has (an X server of a
// laptop's or a desktop's size), in each layout of the main window and in every window opened
// from it, each visible label and button holds its whole text (in its font, with its word wrap
// and alignment) inside the room it gives the text, and no window around it cuts that room.
// Line edits, text boxes, group-box titles and tabs are not measured here.
#include "common/UserSettings.h"
#include "support/TunerWindows.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {

// The room a label gives its text: as QLabel paints it, inside its margin and indent.
QRect textRoom(const QLabel &label)
{
    QRect room = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(),
                                               -label.margin());
    int indent = label.indent();
    if (indent < 0 && label.frameWidth() > 0)
        indent = label.fontMetrics().horizontalAdvance(u'x') / 2 - label.margin();
    if (indent > 0) {
        const Qt::Alignment align = label.alignment();
        if (align & Qt::AlignLeft)
            room.setLeft(room.left() + indent);
        if (align & Qt::AlignRight)
            room.setRight(room.right() - indent);
        if (align & Qt::AlignTop)
            room.setTop(room.top() + indent);
        if (align & Qt::AlignBottom)
            room.setBottom(room.bottom() - indent);
    }
    return room;
}

// The rectangle the label's text takes when laid out in `room`.
QRect labelText(const QLabel &label, const QRect &room)
{
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label.font());
        document.setDocumentMargin(0);
        document.setHtml(label.text());
        document.setTextWidth(label.wordWrap() ? room.width() : -1);
        return QRect(room.topLeft(), document.size().toSize());
    }
    int flags = int(label.alignment()) | Qt::TextExpandTabs;
    if (label.wordWrap())
        flags |= Qt::TextWordWrap;
    if (label.buddy())
        flags |= Qt::TextShowMnemonic;
    return label.fontMetrics().boundingRect(room, flags, label.text());
}

// The room a button gives its text, as the style lays it out; and the text's rectangle there.
QRect buttonRoom(const QAbstractButton &button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    QStyle *style = button.style();
    QRect room;
    if (const auto *push = qobject_cast<const QPushButton *>(&button)) {
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        room = style->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
        if (push->menu()) {
            option.features |= QStyleOptionButton::HasMenu;
            room.setRight(room.right() -
                          style->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, &button));
        }
        if (!button.icon().isNull())
            room.setLeft(room.left() + button.iconSize().width() + 4);
    } else if (qobject_cast<const QCheckBox *>(&button)) {
        room = style->subElementRect(QStyle::SE_CheckBoxContents, &option, &button);
    } else if (qobject_cast<const QRadioButton *>(&button)) {
        room = style->subElementRect(QStyle::SE_RadioButtonContents, &option, &button);
    } else {
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button);
        room = button.contentsRect().adjusted(frame, frame, -frame, -frame);
    }
    return room;
}

QString describe(const QWidget &widget, const QString &text, const QRect &needed, const QRect &room)
{
    QString name = widget.objectName();
    if (name.isEmpty())
        name = QStringLiteral("(a %1 in %2)")
                   .arg(QLatin1String(widget.metaObject()->className()),
                        widget.parentWidget() ? widget.parentWidget()->objectName() : QString());
    return QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
        .arg(name, text.left(40).replace(u'\n', u'|').remove(u'\r'))
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// Whether the widget's parents, up to its window, cut `text` (in the widget's coordinates).
// A scrolled view may hide a part the way its shown scroll bar goes: the bar reaches it.
bool cutByParents(const QWidget &widget, const QRect &text)
{
    QPoint offset;
    for (const QWidget *w = &widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        if (!parent)
            break;
        offset += w->pos();
        const QRect room = parent->rect().translated(-offset);
        const QRect seen = text & room;
        const auto *scrolled = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
        if (scrolled && scrolled->viewport() == parent) {
            if ((seen.width() < text.width() && !scrolled->horizontalScrollBar()->isVisible()) ||
                (seen.height() < text.height() && !scrolled->verticalScrollBar()->isVisible()))
                return true;
            // The view's own place is checked from here on.
            return cutByParents(*scrolled, scrolled->rect());
        }
        if (seen != text)
            return true;
    }
    return false;
}

// The visible labels and buttons under `root` (the window itself included) whose text is not
// whole, each described. No control elides its text by design, so none is excused.
QStringList clippedTexts(QWidget &root)
{
    QStringList out;
    const auto check = [&](const QWidget &widget, const QString &text, const QRect &room,
                           const QRect &needed) {
        if (needed.width() > room.width() || needed.height() > room.height()) {
            out << describe(widget, text, needed, room);
            return;
        }
        if (cutByParents(widget, needed & widget.rect()))
            out << describe(widget, text, needed, room) + QStringLiteral(" (cut by its frame)");
    };
    for (QWidget *widget : root.findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->window() != root.window() ||
            widget->objectName().startsWith(u"qt_"))
            continue;
        if (const auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->text().isEmpty())
                continue;
            const QRect room = textRoom(*label);
            check(*label, label->text(), room, labelText(*label, room));
        } else if (const auto *button = qobject_cast<QAbstractButton *>(widget)) {
            if (button->text().isEmpty())
                continue;
            const QRect room = buttonRoom(*button);
            check(*button, button->text(), room,
                  button->fontMetrics().boundingRect(room, Qt::AlignCenter | Qt::TextShowMnemonic,
                                                     button->text()));
        }
    }
    return out;
}

} // namespace

class WholeTextTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyMainLayoutShowsWholeTexts();
    void everyOtherWindowShowsWholeTexts();

private:
    // The screen's picture, kept in the folder QUORVANTA_SCREENSHOTS names (when set), so
    // that a reviewer sees what the test measured.
    static void keepScreenshot(const QString &what);

    QTemporaryDir m_dir;
    QString m_screen;
    bool m_roomy = false; // a screen of 1366 x 768 or more
};

void WholeTextTest::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb")
        QSKIP("needs an X server: the offscreen platform has no real screen geometry");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    const QSize size = QGuiApplication::primaryScreen()->size();
    m_screen = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    m_roomy = size.width() >= 1366 && size.height() >= 768;
}

void WholeTextTest::keepScreenshot(const QString &what)
{
    const QString folder = qEnvironmentVariable("QUORVANTA_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QScreen *screen = QGuiApplication::primaryScreen();
    const QString name = QStringLiteral("%1x%2 %3.png")
                             .arg(screen->size().width())
                             .arg(screen->size().height())
                             .arg(what);
    QVERIFY(screen->grabWindow(0).save(QDir(folder).filePath(name)));
}

void WholeTextTest::everyMainLayoutShowsWholeTexts()
{
    openUserSettings()->clear();
    TerminalFixture f;
    MainWindow window(f.terminal, f.sound);
    f.terminal.start();
    window.placeAndShow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto *help = window.findChild<QAbstractScrollArea *>(MainControls::helpScroll);
    QVERIFY(help);
    const auto problems = [&] {
        QStringList out = clippedTexts(window);
        // Where the screen has the room, the help is whole without scrolling.
        if (m_roomy && help->isVisible() &&
            (help->horizontalScrollBar()->isVisible() || help->verticalScrollBar()->isVisible()))
            out << QStringLiteral("the help scrolls");
        return out;
    };
    showEachMainLayout(f, window, [&](const QString &layout) {
        // A new text may take a few layouts of the window to get its room.
        QStringList out;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (out = problems()).isEmpty(),
            qPrintable(QStringLiteral("%1 on %2: %3").arg(layout, m_screen, out.join(", "))), 3000);
        keepScreenshot(QStringLiteral("main window, ") + layout);
    });
}

void WholeTextTest::everyOtherWindowShowsWholeTexts()
{
    openUserSettings()->clear();
    TerminalFixture f;
    MainWindow window(f.terminal, f.sound);
    f.terminal.start();
    window.placeAndShow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    openEachOtherWindow(f, window, [&](QWidget *other, const QString &name) {
        QStringList out;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (out = clippedTexts(*other)).isEmpty(),
            qPrintable(QStringLiteral("%1 on %2: %3").arg(name, m_screen, out.join(", "))), 3000);
        keepScreenshot(name);
    });
}

QTEST_MAIN(WholeTextTest)
#include "tst_wholetext.moc"
