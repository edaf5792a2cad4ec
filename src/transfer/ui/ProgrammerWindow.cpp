/*
 * Builds a programmer window from its model's kind: it picks one of three button tables, lays the
 * shown buttons out two to a row beside a status line, an LED bar and a vertical splitter of text
 * boxes, and names every widget from ProgrammerControls. Clicks go to ProgrammerModel::run with
 * the table's command, or close the window for the leave entry. The constructor loads the model
 * before a PanelBinder over the model's panel applies all of it to the widgets. A close passes
 * through mayClose, which asks the model to leave unless its leaveReady has already come; an
 * accepted close emits left.
 */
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

#include <optional>
#include <span>

namespace {

// One row of a button table. Hidden entries are still created and connected; they are only left
// invisible and out of the grid.
struct ButtonSpec
{
    const char *name;
    const char *caption;
    bool shown;
    // What a click asks of the model; none for the leave button, which closes the window.
    std::optional<ProgrammerCommand> command;
};

// The empty command, named so that a table row reads as the leave button.
constexpr std::nullopt_t leaves = std::nullopt;

// The buttons of each window, as their tables give them.
const ButtonSpec mapsButtons[] = {
    {ProgrammerControls::readMapButton, "READ E.C.U. MAP", true, ProgrammerCommand::ReadMap},
    {ProgrammerControls::burnButton, "BURN File to E.C.U.", true, ProgrammerCommand::Burn},
    {ProgrammerControls::backupsButton, "&Backups...", true, ProgrammerCommand::OpenBackup},
    {ProgrammerControls::editGridButton, "&Edit as Grid", true, ProgrammerCommand::EditAsGrid},
    {ProgrammerControls::openButton, "&Open File MAP", true, ProgrammerCommand::Open},
    {ProgrammerControls::saveButton, "&Save MAP to File", true, ProgrammerCommand::Save},
    {ProgrammerControls::noteButton, "Insert &Notes to MAP", true, ProgrammerCommand::InsertNote},
    {ProgrammerControls::printButton, "&Print Map", false, ProgrammerCommand::Print},
    {ProgrammerControls::clearButton, "&Clear Map", false, ProgrammerCommand::Clear},
    {ProgrammerControls::sixteenBytesButton, "16 bytes", false,
     ProgrammerCommand::SendSixteenBytes},
    {ProgrammerControls::fourBytesButton, "4 bytes", false, ProgrammerCommand::SendFourBytes},
    {ProgrammerControls::pageDownButton, "dec Epage", false, ProgrammerCommand::PageDown},
    {ProgrammerControls::pageUpButton, "inc Epage", false, ProgrammerCommand::PageUp},
    {ProgrammerControls::readRamButton, "Read ECU Ram", false, ProgrammerCommand::ReadRam},
    {ProgrammerControls::massEraseButton, "MASS Erase", false, ProgrammerCommand::MassErase},
    {ProgrammerControls::readBufferButton, "Read_Buffer no#", false, ProgrammerCommand::ReadBuffer},
    {ProgrammerControls::readScreensButton, "Read Screens", false, ProgrammerCommand::ReadScreens},
    {ProgrammerControls::exitButton, "E&xit", true, leaves},
};
// The firmware window shows the diagnostic buttons the maps window creates hidden, has no Backups
// button, and adds the text-map open, flash, image, address and incN buttons.
const ButtonSpec firmwareButtons[] = {
    {ProgrammerControls::readMapButton, "READ E.C.U. MAP", true, ProgrammerCommand::ReadMap},
    {ProgrammerControls::burnButton, "BURN File to E.C.U.", true, ProgrammerCommand::Burn},
    {ProgrammerControls::openButton, "&Open File MAP", true, ProgrammerCommand::Open},
    {ProgrammerControls::openTextMapButton, "Open File Map", true, ProgrammerCommand::OpenTextMap},
    {ProgrammerControls::saveButton, "&Save MAP to File", true, ProgrammerCommand::Save},
    {ProgrammerControls::noteButton, "Insert &Notes to MAP", true, ProgrammerCommand::InsertNote},
    {ProgrammerControls::printButton, "&Print Map", false, ProgrammerCommand::Print},
    {ProgrammerControls::clearButton, "&Clear Map", false, ProgrammerCommand::Clear},
    {ProgrammerControls::readScreensButton, "Read Screens", true, ProgrammerCommand::ReadScreens},
    {ProgrammerControls::readFlashButton, "READflash_ECU", true, ProgrammerCommand::ReadFlash},
    {ProgrammerControls::decodeImageButton, "DeCode_ARRAY", true, ProgrammerCommand::DecodeImage},
    {ProgrammerControls::checkImageButton, "Write_ARRAY", true, ProgrammerCommand::CheckImage},
    {ProgrammerControls::resetButton, "RESET", true, ProgrammerCommand::Reset},
    {ProgrammerControls::readBufferButton, "Read_Buffer no#", true, ProgrammerCommand::ReadBuffer},
    {ProgrammerControls::sixteenBytesButton, "16 bytes", true, ProgrammerCommand::SendSixteenBytes},
    {ProgrammerControls::fourBytesButton, "4 bytes", true, ProgrammerCommand::SendFourBytes},
    {ProgrammerControls::setupAddressButton, "Setup BLK address", true,
     ProgrammerCommand::SetupAddress},
    {ProgrammerControls::pageDownButton, "dec Epage", true, ProgrammerCommand::PageDown},
    {ProgrammerControls::pageUpButton, "inc Epage", true, ProgrammerCommand::PageUp},
    {ProgrammerControls::readRamButton, "Read ECU Ram", true, ProgrammerCommand::ReadRam},
    {ProgrammerControls::blockReadButton, "Block Read CMD", true, ProgrammerCommand::BlockRead},
    {ProgrammerControls::massEraseButton, "MASS Erase", true, ProgrammerCommand::MassErase},
    {ProgrammerControls::resetIncNButton, "incN =254", true, ProgrammerCommand::ResetIncN},
    {ProgrammerControls::incNButton, "incN", true, ProgrammerCommand::ShowIncN},
    {ProgrammerControls::exitButton, "E&xit", true, leaves},
};
// The capture window starts with Read Screens and has its own open, print and exit widgets; the
// map read, clear and buffer buttons exist but stay hidden.
const ButtonSpec captureButtons[] = {
    {ProgrammerControls::readScreensButton, "&Read Screens", true, ProgrammerCommand::ReadScreens},
    {ProgrammerControls::readMapButton, "READ E.C.U. MAP", false, ProgrammerCommand::ReadMap},
    {ProgrammerControls::openCaptureButton, "&Open File", true, ProgrammerCommand::OpenCapture},
    {ProgrammerControls::saveButton, "&Save to File", true, ProgrammerCommand::Save},
    {ProgrammerControls::noteButton, "Insert &Notes", true, ProgrammerCommand::InsertNote},
    {ProgrammerControls::capturePrintButton, "&Print", true, ProgrammerCommand::Print},
    {ProgrammerControls::clearButton, "&Clear Map", false, ProgrammerCommand::Clear},
    {ProgrammerControls::readBufferButton, "Read_Buffer no#", false, ProgrammerCommand::ReadBuffer},
    {ProgrammerControls::captureExitButton, "E&xit", true, leaves},
};

} // namespace

// Only the capture window takes the capture placement; the maps and firmware windows share one.
ProgrammerWindow::ProgrammerWindow(ProgrammerModel &model, QWidget *mainWindow)
    : SatelliteWindow(mainWindow, model.kind() == ProgrammerModel::Kind::Capture
                                      ? WindowPlacement::captureWindow
                                      : WindowPlacement::programmerWindow),
      m_model(model)
{
    setObjectName(model.windowName());
    resize(1000, 720);

    // The switch covers the three kinds; buttons stays empty, and the window buttonless, only for
    // a kind outside them.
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
    // The shown counter, not the table index, places each button, so hidden entries leave no gaps:
    // the third shown button (shown = 2) goes to row 2 / 2 = 1, column 2 % 2 = 0.
    for (const ButtonSpec &entry : buttons) {
        auto *button = new QPushButton(QLatin1String(entry.caption), this);
        button->setObjectName(QLatin1String(entry.name));
        button->setVisible(entry.shown);
        // The command is copied into the lambda, so each button keeps its own command after the
        // loop.
        if (const std::optional<ProgrammerCommand> command = entry.command)
            connect(button, &QPushButton::clicked, this,
                    [this, command = *command] { m_model.run(command); });
        else
            connect(button, &QPushButton::clicked, this, &QWidget::close);
        // Only the maps table has an OpenBackup entry, so only that window's button gets this
        // tooltip, with the folder in the platform's separators.
        if (entry.command == ProgrammerCommand::OpenBackup)
            button->setToolTip(QStringLiteral("Every burn first keeps the map the E.C.U. held in "
                                              "%1. Opens one of them, ready to burn.")
                                   .arg(QDir::toNativeSeparators(SafeBurn::defaultBackupFolder())));
        if (entry.shown)
            buttonGrid->addWidget(button, shown / 2, shown % 2), ++shown;
    }

    // The status line is bold at 1.3 times its default point size; the event filter lets a
    // double-click on it toggle the description.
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

    // Top to bottom: description (not in the capture window), map text, verify text and transfer
    // log; only the first two can be typed in.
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
    // Spare height goes to the text boxes and, with the column stretch, spare width to the right
    // column, so the buttons keep their natural size.
    right->addWidget(texts, 1);
    auto *layout = new QGridLayout(this);
    layout->addLayout(side, 0, 0);
    layout->addLayout(right, 0, 1);
    layout->setColumnStretch(1, 1);

    connect(&model, &ProgrammerModel::printRequested, this, &ProgrammerWindow::print);
    // m_leaving is set before close so that mayClose lets this close through without asking the
    // model again.
    connect(&model, &ProgrammerModel::leaveReady, this, [this] {
        m_leaving = true;
        close();
    });
    // The model loads first so that its panel holds the loaded state when the binder applies all
    // of it.
    model.load();
    m_binder = new PanelBinder(model.panel(), this);
    m_binder->applyAll();
}

ProgrammerWindow::~ProgrammerWindow() = default;

// One named text box, fixed-pitch and unwrapped so that each line of text stays one line on
// screen.
QPlainTextEdit *ProgrammerWindow::textBox(const char *name, bool readOnly)
{
    auto *box = new QPlainTextEdit(this);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(readOnly);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The box ends its lines with a bare newline; the panel is handed CR LF line ends.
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

// The capture window prints in a 9-point terminal font, the others in the system's general font at
// 10 points; either way the map text is printed and the focus then returns to it.
void ProgrammerWindow::print()
{
    const QFont font =
        m_model.kind() == ProgrammerModel::Kind::Capture
            ? QFont(QStringLiteral("terminal"), 9)
            : QFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), 10);
    printText(m_model.context().op, m_model.panel().text(ProgrammerControls::mapText), font);
    m_model.panel().focus(ProgrammerControls::mapText);
}

// Only a double-click on the status line is taken here (true stops it); every other event goes on
// to the base filter.
bool ProgrammerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick &&
        watched->objectName() == QLatin1String(ProgrammerControls::statusLine)) {
        m_model.toggleDescription();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// When the model refuses to leave, the close is refused; the model's later leaveReady closes again
// with m_leaving set, so that close passes at once.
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

// left is emitted only when the close ends up accepted, so a refused close emits nothing.
void ProgrammerWindow::closeEvent(QCloseEvent *event)
{
    SatelliteWindow::closeEvent(event);
    if (event->isAccepted())
        emit left();
}
