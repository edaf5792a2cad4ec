#include "SatelliteWindows.h"

#include "app/Terminal.h"
#include "common/MainControls.h"
#include "console/ui/ChartWindow.h"
#include "link/ui/PortSettingsDialog.h"
#include "logging/PlaybackModel.h"
#include "logging/ui/GaugesWindow.h"
#include "logging/ui/LoggerWindow.h"
#include "transfer/ui/ProgrammerWindow.h"

#include <QCoreApplication>

SatelliteWindows::SatelliteWindows(Terminal &terminal, QWidget *mainWindow)
    : QObject(mainWindow), m_terminal(terminal), m_mainWindow(mainWindow)
{
}

SatelliteWindows::~SatelliteWindows()
{
    delete m_programmer;
    delete m_chartWindow;
    delete m_logWindow;
}

void SatelliteWindows::openProgrammer(ProgrammerModel::Kind kind)
{
    if (m_programmer)
        return; // one programmer window at a time
    auto *model =
        new ProgrammerModel(kind, m_terminal.session(), m_terminal.transfer(), m_terminal.panel(),
                            m_terminal.screenCapture(), m_terminal.clock(), m_terminal.op());
    model->setFileFolder(QCoreApplication::applicationDirPath());
    auto *window = new ProgrammerWindow(*model, m_mainWindow);
    model->setParent(window);
    m_programmer = window;
    connect(window, &ProgrammerWindow::left, this, [this] {
        m_programmer = nullptr; // it is deleted later; another may open now
        m_terminal.panel().focus(MainControls::keyPressed);
    });
    window->open();
}

void SatelliteWindows::openLogger()
{
    if (m_logWindow && m_logWindow->isVisible())
        return;
    auto *window = new LoggerWindow(m_terminal.logger(), m_mainWindow);
    m_terminal.logger().setFileFolder(QCoreApplication::applicationDirPath());
    m_logWindow = window;
    window->open();
}

void SatelliteWindows::openGauges()
{
    if (m_logWindow && m_logWindow->isVisible())
        return;
    auto *model =
        new PlaybackModel(m_terminal.session(), m_terminal.live(), m_terminal.sharedLog());
    auto *window = new GaugesWindow(*model, m_mainWindow);
    model->setParent(window);
    m_logWindow = window;
    window->open();
}

void SatelliteWindows::openChartWindow()
{
    if (m_chartWindow || !m_terminal.chartLoader().prepareWindow(m_terminal.windowChart()))
        return;
    const LiveDisplay &live = m_terminal.live();
    auto *window = new ChartWindow(m_terminal.windowChart(), m_mainWindow,
                                   [&live] { return live.values().configByte; });
    m_chartWindow = window;
    window->open();
}

void SatelliteWindows::openPortSettings()
{
    if (!m_terminal.panel().isEnabled(MainControls::propertiesEntry))
        return;
    auto *dialog = new PortSettingsDialog(m_terminal.session(), m_terminal.op(), m_mainWindow);
    dialog->show();
}
