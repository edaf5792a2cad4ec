/*
 * Holds the display's texts and tones, and emits changed with the field for every write, even when
 * the value is the same, so a view repaints one field at a time. showMode is the one method that
 * picks a tone from the previous one, and the one that writes the table tone.
 */
#include "ProgrammerDisplay.h"

void ProgrammerDisplay::setLines(const QString &line1, const QString &line2)
{
    // Line1 is signalled before line2 is assigned, so a slot reacting to Line1 still sees the old
    // second line.
    m_line1 = line1;
    emit changed(Field::Line1);
    m_line2 = line2;
    emit changed(Field::Line2);
}

void ProgrammerDisplay::setLine1(const QString &text)
{
    m_line1 = text;
    emit changed(Field::Line1);
}

void ProgrammerDisplay::showBusy(const QString &text)
{
    setLine1(text);
    setTone(m_line1Tone, Field::Line1Tone, Tone::Busy);
}

void ProgrammerDisplay::setStatus(const QString &text)
{
    m_status = text;
    emit changed(Field::Status);
}

void ProgrammerDisplay::setRawScreen(const QString &text)
{
    m_rawScreen = text;
    emit changed(Field::RawScreen);
}

void ProgrammerDisplay::setTone(Tone &tone, Field field, Tone value)
{
    tone = value;
    emit changed(field);
}

void ProgrammerDisplay::showLineOpened()
{
    setTone(m_line1Tone, Field::Line1Tone, Tone::View);
    setTone(m_line2Tone, Field::Line2Tone, Tone::View);
    setTone(m_frameTone, Field::FrameTone, Tone::View);
}

void ProgrammerDisplay::showConnecting()
{
    setLines(QStringLiteral("<--Connecting-->"), QString());
    setRawScreen(QString());
}

void ProgrammerDisplay::showDisconnected()
{
    setTone(m_line1Tone, Field::Line1Tone, Tone::Off);
    setTone(m_line2Tone, Field::Line2Tone, Tone::Off);
    setTone(m_frameTone, Field::FrameTone, Tone::Off);
    setLines(QStringLiteral("NO CONNECTION"), QString());
}

// While the quick log runs, each call flips the lines and frame: View becomes Prog, and any other
// tone (None, Prog, Busy, Off) becomes View. The table tone is left alone, so false is returned.
bool ProgrammerDisplay::showMode(bool progMode, bool quickLogRunning)
{
    if (quickLogRunning) {
        const Tone next = m_line1Tone == Tone::View ? Tone::Prog : Tone::View;
        setTone(m_line1Tone, Field::Line1Tone, next);
        setTone(m_line2Tone, Field::Line2Tone, next);
        setTone(m_frameTone, Field::FrameTone, next);
        return false;
    }
    Tone mode;
    // Only View turns Prog in PROG mode, and only a red tone (Prog or Busy) turns View in VIEW
    // mode. None, Off and already-matching tones stay as they are and return false.
    if (progMode && m_line1Tone == Tone::View)
        mode = Tone::Prog;
    else if (!progMode && red(m_line1Tone))
        mode = Tone::View;
    else
        return false;
    setTone(m_line1Tone, Field::Line1Tone, mode);
    setTone(m_line2Tone, Field::Line2Tone, mode);
    setTone(m_frameTone, Field::FrameTone, mode);
    setTone(m_tableTone, Field::TableTone, mode);
    return true;
}
