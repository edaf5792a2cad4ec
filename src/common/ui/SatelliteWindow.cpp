/*
 * Runs a satellite window's show-and-return cycle. open() hides the main window and shows this
 * one. An accepted close saves the placement, runs leaving(), shows the main window and lets the
 * window delete itself.
 */
#include "SatelliteWindow.h"

#include "PlaceWindow.h"

#include <QCloseEvent>

SatelliteWindow::SatelliteWindow(QWidget *mainWindow, const WindowPlacement::Rules &rules,
                                 Beside beside)
    : m_mainWindow(beside == Beside::Main ? nullptr : mainWindow), m_rules(rules)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void SatelliteWindow::open()
{
    if (m_mainWindow)
        m_mainWindow->hide();
    showPlaced(this, m_rules);
    opened();
}

void SatelliteWindow::closeEvent(QCloseEvent *event)
{
    // A refused close leaves both windows as they are, with the main window still hidden.
    if (!mayClose()) {
        event->ignore();
        return;
    }
    rememberPlacement(this);
    leaving();
    if (m_mainWindow)
        m_mainWindow->show();
    QWidget::closeEvent(event);
}
