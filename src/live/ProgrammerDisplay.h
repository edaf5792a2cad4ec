#pragma once

#include <QObject>
#include <QString>

// The programmer's display on the terminal's main screen: its two lines, the status word beside
// it, the raw screen readout, and the tone of each line, of the display's frame and of the
// fuel-map table frames. The tone is the display's state (VIEW, PROG, the ECU busy, the link
// off); a view paints a colour for it. The session's layouts, the live display and the map
// loaders change it; the live display reads the first line's tone to decide the mode colours.
class ProgrammerDisplay : public QObject
{
    Q_OBJECT
public:
    enum class Tone {
        None, // as the window is designed
        View, // VIEW mode: blue
        Prog, // PROG mode: red
        Busy, // the ECU or a loader is busy: red
        Off,  // no connection: dark grey
    };
    Q_ENUM(Tone)
    enum class Field {
        Line1,
        Line2,
        Line1Tone,
        Line2Tone,
        FrameTone,
        TableTone,
        Status,
        RawScreen
    };
    Q_ENUM(Field)

    using QObject::QObject;

    const QString &line1() const { return m_line1; }
    const QString &line2() const { return m_line2; }
    const QString &status() const { return m_status; }
    const QString &rawScreen() const { return m_rawScreen; }
    Tone line1Tone() const { return m_line1Tone; }
    Tone line2Tone() const { return m_line2Tone; }
    Tone frameTone() const { return m_frameTone; }
    Tone tableTone() const { return m_tableTone; }
    // The tone a view paints red.
    static bool red(Tone tone) { return tone == Tone::Prog || tone == Tone::Busy; }

    void setLines(const QString &line1, const QString &line2);
    void setLine1(const QString &text);
    // A word of the ECU's or a loader's on the first line, on red.
    void showBusy(const QString &text);
    void setStatus(const QString &text);
    void setRawScreen(const QString &text);

    // The session's layouts: a port opened, Connect sent "*", the session over.
    void showLineOpened();
    void showConnecting();
    void showDisconnected();

    // The mode colours of a displayed screen: in PROG mode a blue display turns red, in VIEW mode
    // a red one turns blue (lines, frame and tables); while the quick data log runs, the lines
    // and the frame alternate on every screen instead. True when the tables' tone changed.
    bool showMode(bool progMode, bool quickLogRunning);

signals:
    void changed(ProgrammerDisplay::Field field);

private:
    void setTone(Tone &tone, Field field, Tone value);

    QString m_line1;
    QString m_line2;
    QString m_status;
    QString m_rawScreen;
    Tone m_line1Tone = Tone::None;
    Tone m_line2Tone = Tone::None;
    Tone m_frameTone = Tone::None;
    Tone m_tableTone = Tone::None;
};
