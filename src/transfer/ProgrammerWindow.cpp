/*
 * Builds the window for a ProgrammerModel of one of three kinds, laid out from that kind's button
 * table, and keeps no state of its own beyond a leaving flag. Button clicks go to the model by
 * button name, and the exit buttons go through close(). Editable text boxes write what the
 * operator types into the model's panel. A PanelBinder, created after the model has loaded, ties
 * the named widgets to the panel. Closing asks the model first. When the model refuses because an
 * operation is running, its later leaveReady closes the window again without asking.
 */
#include "ProgrammerWindow.h"

#include "common/Operator.h"
#include "common/PanelBinder.h"
#include "common/PlaceWindow.h"
#include "common/PrintText.h"
#include "live/widgets/LedBar.h"
#include "ProgrammerModel.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <span>

namespace {

// One button of a table: its object name, its caption, and whether it is shown. Hidden buttons are
// still created and connected; they are only kept out of the grid.
struct ButtonSpec
{
    const char *name;
    const char *caption;
    bool shown;
};

// The buttons of each window, as their tables give them.
const ButtonSpec mapsButtons[] = {
    {"READecu_EEPROM", "READ E.C.U. MAP", true}, {"SENDecu_FILE", "BURN File to E.C.U.", true},
    {"open", "&Open File MAP", true},            {"save", "&Save MAP to File", true},
    {"Note", "Insert &Notes to MAP", true},      {"print", "&Print Map", false},
    {"clear", "&Clear Map", false},              {"Command1", "16 bytes", false},
    {"Command2", "4 bytes", false},              {"Command4", "dec Epage", false},
    {"Command5", "inc Epage", false},            {"Command6", "Read ECU Ram", false},
    {"Command8", "MASS Erase", false},           {"READ_Buffer", "Read_Buffer no#", false},
    {"READ_ECUscreens", "Read Screens", false},  {"EXIT", "E&xit", true},
};
const ButtonSpec firmwareButtons[] = {
    {"READecu_EEPROM", "READ E.C.U. MAP", true},
    {"SENDecu_FILE", "BURN File to E.C.U.", true},
    {"open", "&Open File MAP", true},
    {"Command9", "Open File Map", true},
    {"save", "&Save MAP to File", true},
    {"Note", "Insert &Notes to MAP", true},
    {"print", "&Print Map", false},
    {"clear", "&Clear Map", false},
    {"READ_ECUscreens", "Read Screens", true},
    {"READflash_ECU", "READflash_ECU", true},
    {"DeCode_ARRAY", "DeCode_ARRAY", true},
    {"Write_ARRAY", "Write_ARRAY", true},
    {"RESET", "RESET", true},
    {"READ_Buffer", "Read_Buffer no#", true},
    {"Command1", "16 bytes", true},
    {"Command2", "4 bytes", true},
    {"Command3", "Setup BLK address", true},
    {"Command4", "dec Epage", true},
    {"Command5", "inc Epage", true},
    {"Command6", "Read ECU Ram", true},
    {"Command7", "Block Read CMD", true},
    {"Command8", "MASS Erase", true},
    {"Command10", "incN =254", true},
    {"Command11", "incN", true},
    {"EXIT", "E&xit", true},
};
// The capture window has its own exit ("EXIT1"). The constructor treats it as a leave just like
// "EXIT".
const ButtonSpec captureButtons[] = {
    {"READ_ECUscreens", "&Read Screens", true}, {"READecu_EEPROM", "READ E.C.U. MAP", false},
    {"open1", "&Open File", true},              {"save", "&Save to File", true},
    {"Note", "Insert &Notes", true},            {"print1", "&Print", true},
    {"clear", "&Clear Map", false},             {"READ_Buffer", "Read_Buffer no#", false},
    {"EXIT1", "E&xit", true},
};

} // namespace

ProgrammerWindow::ProgrammerWindow(ProgrammerModel &model, QWidget *mainWindow)
    : m_model(model), m_mainWindow(mainWindow)
{
    setObjectName(model.windowName());
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 720);

    // The span views one of the static tables, so no button data is copied.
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
        // Both exit buttons go through close(), so closeEvent and the model's requestLeave apply
        // to them exactly as they do to the close box.
        const bool leave = name == u"EXIT" || name == u"EXIT1";
        connect(button, &QPushButton::clicked, this, [this, name, leave] {
            if (leave)
                close();
            else
                m_model.press(name);
        });
        // Only shown buttons take a grid cell, filled two to a row. The fifth shown button (shown
        // = 4) goes to row 2, column 0, and the sixth to row 2, column 1.
        if (entry.shown)
            buttonGrid->addWidget(button, shown / 2, shown % 2), ++shown;
    }

    auto *status = new QLabel(this);
    status->setObjectName(QStringLiteral("Label_Message"));
    status->setAlignment(Qt::AlignCenter);
    QFont statusFont = status->font();
    statusFont.setBold(true);
    statusFont.setPointSizeF(statusFont.pointSizeF() * 1.3);
    status->setFont(statusFont);
    // The filter catches double-clicks on the status line, which toggle the description box.
    status->installEventFilter(this);
    auto *bar = new LedBar(33, this);
    bar->setObjectName(QStringLiteral("Bar32"));

    auto *texts = new QSplitter(Qt::Vertical, this);
    // The capture window has no Text_ID box. Every later lookup by name has to allow for that.
    if (model.kind() != ProgrammerModel::Kind::Capture)
        texts->addWidget(textBox("Text_ID", false));
    texts->addWidget(textBox("LogText", false));
    // Read-only boxes get no textChanged connection, so only the model writes them.
    texts->addWidget(textBox("LogText_Verify", true));
    texts->addWidget(textBox("Text1", true));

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
    // m_leaving is set before close() so that closeEvent skips requestLeave. Otherwise the model
    // would be asked again and could refuse again.
    connect(&model, &ProgrammerModel::leaveReady, this, [this] {
        m_leaving = true;
        close();
    });
    // load() sets the initial control states on the panel before the binder exists, so applyAll
    // shows them all at once.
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
            // QPlainTextEdit breaks lines with "\n", but the panel holds "\r\n". A typed "a\nb"
            // reaches the model as "a\r\nb".
            m_model.panel().setText(box->objectName(), box->toPlainText().replace(
                                                           u'\n', QStringLiteral("\r\n")));
        });
    }
    return box;
}

void ProgrammerWindow::open()
{
    // The main window stays hidden while this one is open; closeEvent shows it again.
    if (m_mainWindow)
        m_mainWindow->hide();
    showPlaced(this, m_model.kind() == ProgrammerModel::Kind::Capture
                         ? WindowPlacement::captureWindow
                         : WindowPlacement::programmerWindow);
}

void ProgrammerWindow::print()
{
    // Capture listings print in a terminal font at 9 points. Map texts print in the system's
    // general font at 10 points.
    const QFont font = m_model.kind() == ProgrammerModel::Kind::Capture
                           ? QFont(QStringLiteral("terminal"), 9)
                           : QFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
                                   10);
    printText(m_model.context().op, m_model.panel().text(QStringLiteral("LogText")), font);
    // The dialog has taken focus, so it is given back to the log.
    m_model.panel().focus(QStringLiteral("LogText"));
}

bool ProgrammerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick &&
        watched->objectName() == u"Label_Message") {
        m_model.toggleDescription();
        // Returning true consumes the double-click, so the label does nothing further with it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ProgrammerWindow::closeEvent(QCloseEvent *event)
{
    // The close box is the leave button; a running transfer ends first.
    if (!m_leaving && !m_model.requestLeave()) {
        // The window stays open while the model cancels its operation. leaveReady closes it when
        // that has ended.
        event->ignore();
        return;
    }
    m_leaving = true;
    // The placement is stored and the binder flushed before the main window reappears and left()
    // is emitted.
    rememberPlacement(this);
    m_binder->flush();
    if (m_mainWindow)
        m_mainWindow->show();
    emit left();
    QWidget::closeEvent(event);
}
