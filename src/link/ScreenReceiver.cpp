#include "ScreenReceiver.h"

ScreenReceiver::Event ScreenReceiver::receive(QChar character)
{
    const char16_t code = character.unicode();

    // The character joins the text before the control codes are looked at, so the screen
    // keeps its end byte and the REF text its end byte.
    Event event = Event::None;
    if (m_inScreen) {
        if (m_inRef) {
            m_refBuffer += character;
            event = Event::RefCharacter;
        } else if (code != 2) {
            m_screenBuffer += character;
        }
    }

    switch (code) {
    case 1:
        m_inScreen = true;
        m_screenBuffer.clear();
        m_screenComplete = false;
        return Event::None;
    case 2:
        m_inRef = true;
        m_refBuffer.clear();
        return Event::None;
    case 3:
        m_inRef = false;
        m_screenType = characterFour();
        if (m_screenType == u"Z" || m_screenType == u"z") {
            m_mapBlock = m_refBuffer;
            m_lastRefKind = RefKind::MapBlock;
        } else if (m_screenType == u"L") {
            m_ecuLog = m_refBuffer;
            m_lastRefKind = RefKind::EcuLog;
        } else {
            m_refText = m_refBuffer;
            m_lastRefKind = RefKind::Ordinary;
        }
        return Event::RefFiled;
    case 4:
        m_inScreen = false;
        m_screenType = characterFour();
        m_lastScreen = m_screenBuffer;
        m_screenComplete = m_screenBuffer.size() > minimumScreenLength;
        m_screensReceived += m_screenComplete;
        // The header comes first in the display chain: it names the ECU type.
        if (m_screenComplete)
            m_ecuType = m_lastScreen.left(1);
        return Event::ScreenEnded;
    default:
        return event;
    }
}

void ScreenReceiver::reset()
{
    m_inScreen = false;
    m_inRef = false;
    m_screenComplete = false;
    m_screenReady = false;
    m_lastScreen.clear();
    m_refText.clear();
    m_screenBuffer.clear();
    m_refBuffer.clear();
    m_ecuType = QStringLiteral("0");
    m_screenType = QStringLiteral("0");
}
