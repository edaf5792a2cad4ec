#include "ProgrammerWindow.h"

#include "common/Operator.h"
#include "common/ui/PanelBinder.h"
#include "common/ui/PrintText.h"
#include "live/ui/LedBar.h"
#include "transfer/ProgrammerControls.h"
#include "transfer/ProgrammerModel.h"
#include "transfer/SafeBurn.h"

#include <QCloseEvent>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <span>

namespace {

struct ButtonSpec
{
    const char *name;
    const char *caption;
    bool shown;
};

// The buttons of each window, as their tables give them.
const ButtonSpec mapsButtons[] = {
    {ProgrammerControls::readMapButton, "READ E.C.U. MAP", true},
    {ProgrammerControls::burnButton, "BURN File to E.C.U.", true},
    {ProgrammerControls::backupsButton, "&Backups...", true},
    {ProgrammerControls::editGridButton, "&Edit as Grid", true},
    {ProgrammerControls::openButton, "&Open File MAP", true},
    {ProgrammerControls::saveButton, "&Save MAP to File", true},
    {ProgrammerControls::noteButton, "Insert &Notes to MAP", true},
    {ProgrammerControls::printButton, "&Print Map", false},
    {ProgrammerControls::clearButton, "&Clear Map", false},
    {ProgrammerControls::sixteenBytesButton, "16 bytes", false},
    {ProgrammerControls::fourBytesButton, "4 bytes", false},
    {ProgrammerControls::pageDownButton, "dec Epage", false},
    {ProgrammerControls::pageUpButton, "inc Epage", false},
    {ProgrammerControls::readRamButton, "Read ECU Ram", false},
    {ProgrammerControls::massEraseButton, "MASS Erase", false},
    {ProgrammerControls::readBufferButton, "Read_Buffer no#", false},
    {ProgrammerControls::readScreensButton, "Read Screens", false},
    {ProgrammerControls::exitButton, "E&xit", true},
};
const ButtonSpec firmwareButtons[] = {
    {ProgrammerControls::readMapButton, "READ E.C.U. MAP", true},
    {ProgrammerControls::burnButton, "BURN File to E.C.U.", true},
    {ProgrammerControls::openButton, "&Open File MAP", true},
    {ProgrammerControls::openTextMapButton, "Open File Map", true},
    {ProgrammerControls::saveButton, "&Save MAP to File", true},
    {ProgrammerControls::noteButton, "Insert &Notes to MAP", true},
    {ProgrammerControls::printButton, "&Print Map", false},
    {ProgrammerControls::clearButton, "&Clear Map", false},
    {ProgrammerControls::readScreensButton, "Read Screens", true},
    {ProgrammerControls::readFlashButton, "READflash_ECU", true},
    {ProgrammerControls::decodeImageButton, "DeCode_ARRAY", true},
    {ProgrammerControls::checkImageButton, "Write_ARRAY", true},
    {ProgrammerControls::resetButton, "RESET", true},
    {ProgrammerControls::readBufferButton, "Read_Buffer no#", true},
    {ProgrammerControls::sixteenBytesButton, "16 bytes", true},
    {ProgrammerControls::fourBytesButton, "4 bytes", true},
    {ProgrammerControls::setupAddressButton, "Setup BLK address", true},
    {ProgrammerControls::pageDownButton, "dec Epage", true},
    {ProgrammerControls::pageUpButton, "inc Epage", true},
    {ProgrammerControls::readRamButton, "Read ECU Ram", true},
    {ProgrammerControls::blockReadButton, "Block Read CMD", true},
    {ProgrammerControls::massEraseButton, "MASS Erase", true},
    {ProgrammerControls::resetIncNButton, "incN =254", true},
    {ProgrammerControls::incNButton, "incN", true},
    {ProgrammerControls::exitButton, "E&xit", true},
};
const ButtonSpec captureButtons[] = {
    {ProgrammerControls::readScreensButton, "&Read Screens", true},
    {ProgrammerControls::readMapButton, "READ E.C.U. MAP", false},
    {ProgrammerControls::openCaptureButton, "&Open File", true},
    {ProgrammerControls::saveButton, "&Save to File", true},
    {ProgrammerControls::noteButton, "Insert &Notes", true},
    {ProgrammerControls::capturePrintButton, "&Print", true},
    {ProgrammerControls::clearButton, "&Clear Map", false},
    {ProgrammerControls::readBufferButton, "Read_Buffer no#", false},
    {ProgrammerControls::captureExitButton, "E&xit", true},
};

} // namespace

ProgrammerWindow::ProgrammerWindow(ProgrammerModel &model, QWidget *mainWindow)
    : SatelliteWindow(mainWindow, model.kind() == ProgrammerModel::Kind::Capture
                                      ? WindowPlacement::captureWindow
                                      : WindowPlacement::programmerWindow),
      m_model(model)
{
    setObjectName(model.windowName());
    resize(1000, 720);

    std::span<const ButtonSpec> buttons;
    switch (model.kind()) {
    case ProgrammerModel::Kind::Maps:
        buttons = mapsButtons;
        break;
    case ProgrammerModel::Kind::Firmware:
        buttons = firmwareButtons;
        break;
    case ProgrammerModel::Kind::Capture:
        buttons = captureButtons;
        break;
    }
    auto *buttonGrid = new QGridLayout;
    int shown = 0;
    for (const ButtonSpec &entry : buttons) {
        auto *button = new QPushButton(QLatin1String(entry.caption), this);
        button->setObjectName(QLatin1String(entry.name));
        button->setVisible(entry.shown);
        const QString name = button->objectName();
        const bool leave = name == QLatin1String(ProgrammerControls::exitButton) ||
                           name == QLatin1String(ProgrammerControls::captureExitButton);
        connect(button, &QPushButton::clicked, this, [this, name, leave] {
            if (leave)
                close();
            else
                m_model.press(name);
        });
        if (name == QLatin1String(ProgrammerControls::backupsButton))
            button->setToolTip(QStringLiteral("Every burn first keeps the map the E.C.U. held in "
                                              "%1. Opens one of them, ready to burn.")
                                   .arg(QDir::toNativeSeparators(SafeBurn::defaultBackupFolder())));
        if (entry.shown)
            buttonGrid->addWidget(button, shown / 2, shown % 2), ++shown;
    }

    auto *status = new QLabel(this);
    status->setObjectName(ProgrammerControls::statusLine);
    status->setAlignment(Qt::AlignCenter);
    QFont statusFont = status->font();
    statusFont.setBold(true);
    statusFont.setPointSizeF(statusFont.pointSizeF() * 1.3);
    status->setFont(statusFont);
    status->installEventFilter(this);
    auto *bar = new LedBar(33, this);
    bar->setObjectName(ProgrammerControls::progressBar);

    auto *texts = new QSplitter(Qt::Vertical, this);
    if (model.kind() != ProgrammerModel::Kind::Capture)
        texts->addWidget(textBox(ProgrammerControls::description, false));
    texts->addWidget(textBox(ProgrammerControls::mapText, false));
    texts->addWidget(textBox(ProgrammerControls::verifyText, true));
    texts->addWidget(textBox(ProgrammerControls::transferLog, true));

    auto *side = new QVBoxLayout;
    side->addLayout(buttonGrid);
    side->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(status);
    right->addWidget(bar);
    right->addWidget(texts, 1);
    auto *layout = new QGridLayout(this);
    layout->addLayout(side, 0, 0);
    layout->addLayout(right, 0, 1);
    layout->setColumnStretch(1, 1);

    connect(&model, &ProgrammerModel::printRequested, this, &ProgrammerWindow::print);
    connect(&model, &ProgrammerModel::leaveReady, this, [this] {
        m_leaving = true;
        close();
    });
    model.load();
    m_binder = new PanelBinder(model.panel(), this);
    m_binder->applyAll();
}

ProgrammerWindow::~ProgrammerWindow() = default;

QPlainTextEdit *ProgrammerWindow::textBox(const char *name, bool readOnly)
{
    auto *box = new QPlainTextEdit(this);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(readOnly);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    if (!readOnly) {
        // What the operator types is what the model reads (a hand-edited map is burned as
        // it stands, after it parses).
        connect(box, &QPlainTextEdit::textChanged, this, [this, box] {
            // The panel's own text coming back from the box changes nothing.
            if (m_model.panel().setText(box->objectName(),
                                        box->toPlainText().replace(u'\n', QStringLiteral("\r\n"))))
                m_model.textEdited(box->objectName());
        });
        // Nothing typed may land in a text the running transfer is writing.
        connect(&m_model, &ProgrammerModel::busyChanged, box,
                [box](bool busy) { box->setReadOnly(busy); });
    }
    return box;
}

void ProgrammerWindow::print()
{
    const QFont font =
        m_model.kind() == ProgrammerModel::Kind::Capture
            ? QFont(QStringLiteral("terminal"), 9)
            : QFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), 10);
    printText(m_model.context().op, m_model.panel().text(ProgrammerControls::mapText), font);
    m_model.panel().focus(ProgrammerControls::mapText);
}

bool ProgrammerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick &&
        watched->objectName() == QLatin1String(ProgrammerControls::statusLine)) {
        m_model.toggleDescription();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool ProgrammerWindow::mayClose()
{
    // The close box is the leave button; a running transfer ends first.
    if (!m_leaving && !m_model.requestLeave())
        return false;
    m_leaving = true;
    return true;
}

void ProgrammerWindow::leaving()
{
    m_binder->flush();
}

void ProgrammerWindow::closeEvent(QCloseEvent *event)
{
    SatelliteWindow::closeEvent(event);
    if (event->isAccepted())
        emit left();
}
