#pragma once

#include "common/ControlPanel.h"
#include "EcuProtocol.h"
#include "ProgrammerCommand.h"
#include "TransferContext.h"
#include "TransferLog.h"

#include <QObject>

#include <functional>

class Clock;
class LinkLamps;
class LinkSession;
class Operator;
class ScreenCapture;

// What a programmer window does, without the window: its controls on a panel of its own and
// a command for every button. The maps window (Form2) reads, saves, opens and burns map texts;
// the firmware window (Form7) also reads flash, decodes and checks images, captures screens
// directly and has single-command test buttons; the screen capture window (Form6) captures the
// setup screens by keys. One operation uses the line at a time: the window stays live while it
// waits, but a second one is refused until the first ends. Leaving while one runs cancels it
// and leaves once it has ended, so no half-done exchange is ever interrupted by 252.
class ProgrammerModel : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Maps, Firmware, Capture };

    ProgrammerModel(Kind kind, LinkSession &session, TransferState &state, LinkLamps &lamps,
                    ScreenCapture &capture, Clock &clock, Operator &op, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    ControlPanel &panel() { return m_panel; }
    TransferContext &context() { return m_context; }
    EcuProtocol &protocol() { return m_protocol; }
    QString windowName() const;
    bool busy() const { return m_state.busy; }

    // The window was loaded: its initial control states.
    void load();
    // What a button asks for. A command this kind of window has no use for does nothing.
    void run(ProgrammerCommand command);
    // A map text from the map workshop into the map text box, then burned (with its backup
    // and difference report) as "BURN File to E.C.U." burns it; false (nothing done) while the
    // window is busy with a read or a burn.
    bool burnText(const QString &text);
    // The status line was double-clicked: the box under the description shows.
    void toggleDescription();
    // The operator changed a text box (not the model): a map opened with a bad checksum may
    // be burned once its edited text passes the burn gate.
    void textEdited(const QString &box);
    // The leave button or the close box. True when the window may close now; false when an
    // operation is being cancelled (left() follows when it has ended).
    bool requestLeave();
    // The folder the file dialogs start in.
    void setFileFolder(const QString &folder) { m_folder = folder; }

signals:
    // A leave asked for during an operation can now be carried out.
    void leaveReady();
    // An operation on the line started or ended (the map text is read-only meanwhile).
    void busyChanged(bool busy);
    // "Edit as Grid": the map text to open in the map workshop.
    void editAsGridRequested(const QString &text);
    // The operator asked to print LogText (the window owns the printer).
    void printRequested();

private:
    // Runs an operation that uses the line, refused (a beep) while another one runs.
    void runExclusive(const std::function<void()> &operation);
    void leave();
    void emptyLog();
    void runFirmwareTool(ProgrammerCommand command);
    void runTestCommand(ProgrammerCommand command);
    // After a burn stopped inside a block: only what needs no ECU stays.
    void holdToExit();
    // "Edit as Grid" only for a map text that may be burned.
    void updateEditGrid();

    Kind m_kind;
    LinkSession &m_session;
    TransferState &m_state;
    ScreenCapture &m_capture;
    ControlPanel m_panel;
    TransferLog m_log;
    EcuProtocol m_protocol;
    TransferContext m_context;
    QString m_folder;
    bool m_leavePending = false;
    bool m_burnHeld = false; // a map file with a bad checksum line, not yet edited
};
