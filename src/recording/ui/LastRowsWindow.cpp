/*
 * Shows the end-of-program wait for a recording's last rows and turns a click on Stop Waiting...,
 * Escape or the close button into a one-shot stop request. The caller calls showWaiting as often
 * as it likes with the path and the bytes left, polls takeStopRequest, and calls closeWaiting when
 * the wait is over; the dialog never hides itself.
 */
#include "LastRowsWindow.h"

#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

LastRowsWindow::LastRowsWindow(QWidget *parent) : QDialog(parent), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("LastRowsWindow"));
    setWindowTitle(QStringLiteral("Writing the Recording"));
    setWindowModality(Qt::ApplicationModal);
    m_text->setObjectName(QStringLiteral("LastRowsText"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *stop = new QPushButton(QStringLiteral("&Stop Waiting..."), this);
    stop->setObjectName(QStringLiteral("LastRowsStop"));
    // Not an auto-default button, so Enter in the dialog does not press Stop Waiting.
    stop->setAutoDefault(false);
    connect(stop, &QPushButton::clicked, this, [this] { m_stopAsked = true; });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(stop, 0, Qt::AlignRight);
    resize(520, 160);
}

void LastRowsWindow::showWaiting(const QString &path, qint64 bytesLeft)
{
    m_text->setText(
        QStringLiteral("The terminal ends once the last rows of the recording\n%1\n"
                       "are on the disk: %2 still to be written. The disk is slow "
                       "to take them (a USB stick or a network share may stall).")
            .arg(QDir::toNativeSeparators(path), QLocale::c().formattedDataSize(bytesLeft)));
    // Only the first call while hidden shows the window; later calls just replace the text.
    if (!isVisible())
        show();
}

bool LastRowsWindow::takeStopRequest()
{
    // Reads and clears the flag in one step, so each stop request is reported once.
    return std::exchange(m_stopAsked, false);
}

void LastRowsWindow::closeWaiting()
{
    hide();
}

void LastRowsWindow::reject()
{
    // Escape or the window's close button: the same question as the button, never a silent end.
    m_stopAsked = true;
}
