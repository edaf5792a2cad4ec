#include "MainWindow.h"

#include "app/MainControls.h"
#include "app/Terminal.h"
#include "common/Operator.h"
#include "common/SoundPlayer.h"
#include "common/ui/PanelBinder.h"
#include "common/ui/PlaceWindow.h"
#include "console/HelpTexts.h"
#include "MainMenus.h"
#include "MainPanelBuilder.h"
#include "recording/ui/LastRowsWindow.h"
#include "SplashWindow.h"
#include "StartSound.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

MainWindow::MainWindow(Terminal &terminal, SoundPlayer &sound, QWidget *parent)
    : QMainWindow(parent), m_terminal(terminal), m_sound(sound),
      m_satellites(new SatelliteWindows(terminal, this))
{
    setObjectName(MainControls::window);
    setWindowTitle(QStringLiteral(" Quorvanta Vyn"));
    setCentralWidget(MainPanelBuilder(*this, terminal, *m_satellites).build());
    auto *keyPressed = new QLineEdit;
    keyPressed->setObjectName(MainControls::keyPressed);
    keyPressed->setReadOnly(true);
    keyPressed->setMaximumWidth(60);
    statusBar()->addPermanentWidget(keyPressed);
    // A running session recording: its time, records and size, twice a second; after a stop,
    // while its last rows are being written.
    auto *recording = new QLabel;
    recording->setObjectName(MainControls::recordingStatus);
    statusBar()->addWidget(recording);
    auto *recordingTick = new QTimer(this);
    recordingTick->setInterval(500);
    SessionRecorder &recorder = terminal.recorder();
    connect(recordingTick, &QTimer::timeout, recording,
            [recording, &recorder] { recording->setText(recorder.statusText()); });
    connect(&recorder, &SessionRecorder::recordingChanged, recording,
            [recording, recordingTick, &recorder](bool on) {
                recording->setText(recorder.statusText());
                if (on)
                    recordingTick->start();
                else
                    recordingTick->stop();
            });
    connect(&recorder, &SessionRecorder::finished, recording,
            [recording, &recorder] { recording->setText(recorder.statusText()); });
    // A wait for the adapter after a lost line, then how often it came back.
    auto *reconnect = new QLabel;
    reconnect->setObjectName(MainControls::reconnectStatus);
    statusBar()->addWidget(reconnect);
    connect(&terminal.session(), &LinkSession::reconnectStatusChanged, reconnect, &QLabel::setText);
    MainMenus::build(*this, terminal, *m_satellites);
    connect(&terminal.session(), &LinkSession::firmwareWindowRequested, this,
            [this] { m_satellites->openProgrammer(ProgrammerModel::Kind::Firmware); });
    m_binder = new PanelBinder(terminal.panel(), this);
    m_binder->applyAll();
    terminal.live().setWindowActive(false);
    resize(1200, 860);
}

MainWindow::~MainWindow()
{
    // The windows opened from here go first: they refer to the terminal and to this window.
    delete m_satellites;
}

QAction *MainWindow::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange)
        m_terminal.mainWindowActivated(isActiveWindow());
    QMainWindow::changeEvent(event);
}

void MainWindow::showQuickKeys()
{
    // Keys typed for the box must not reach the ECU.
    m_keyPreview = false;
    m_terminal.op().message(HelpTexts::quickKeys(), Operator::Icon::None,
                            QApplication::applicationDisplayName());
    m_keyPreview = true;
}

void MainWindow::showAbout()
{
    if (m_about) {
        // One About at a time: a second one brings it to the front.
        m_about->raise();
        m_about->activateWindow();
        return;
    }
    m_terminal.keys().actions().toggleQuickLog();
    m_about = new SplashWindow(true, this);
    m_about->setWindowModality(Qt::NonModal);
    m_about->showCentred();
    m_sound.playToEnd(startSoundPath());
}

void MainWindow::placeAndShow()
{
    // The layout shown at start (its hidden frames) before the size is taken.
    m_binder->flush();
    showPlaced(this, WindowPlacement::mainWindow);
}

bool MainWindow::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    // After a new layout (a frame shown or hidden) the window keeps inside the screen.
    if (event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(
            this, [this] { keepInside(this); }, Qt::QueuedConnection);
    return handled;
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Keys reach the key map before any control: watch the window's own key events.
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    rememberPlacement(this);
    LastRowsWindow lastRows(this);
    m_terminal.closeLink(&lastRows);
    m_terminal.journal().discard(); // a clean end: nothing to offer back next time
    hide();
    // The farewell deletes itself when closed, and its picture and Exit button close it: a
    // click during the sound must not leave a pointer to a window that is gone.
    QPointer<SplashWindow> farewell = new SplashWindow(true);
    farewell->showCentred();
    m_sound.playToEnd(startSoundPath());
    if (farewell)
        farewell->close();
    event->accept();
    QApplication::closeAllWindows();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched == windowHandle()) {
        if (!m_keyPreview)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const int virtualKey = KeyMap::virtualKeyOf(key->key());
        if (virtualKey == 0)
            return false;
        // A menu's shortcut (Ctrl+P, Ctrl+Q, ...) is never an ECU key, even while its entry is
        // disabled and the shortcut does nothing.
        if (type == QEvent::KeyPress && MainMenus::isShortcut(*this, *key))
            return false;
        if (type == QEvent::KeyPress)
            return m_terminal.keys().keyDown(virtualKey);
        m_terminal.keys().keyUp(virtualKey);
        return false;
    }
    if (type == QEvent::MouseButtonPress) {
        const QString name = watched->objectName();
        if (name == QLatin1String(MainControls::displayLine1) ||
            name == QLatin1String(MainControls::displayLine2)) {
            m_terminal.session().programmerDisplayClicked();
            return true;
        }
        if (name == QLatin1String(MainControls::programmerLabel)) {
            m_terminal.keys().toggleRawReadouts();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
