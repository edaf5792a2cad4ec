#pragma once

#include <QString>

// Turns the ECU's character stream into whole screens, one character at a time: bytes 1 and 4
// frame a screen, bytes 2 and 3 a REF text inside it. A REF text is filed by the screen-type
// letter (position 4): "Z"/"z" map blocks, "L" the ECU log, any other an ordinary page text.
// The receiver only keeps the state; the session acts on the events it returns.
class ScreenReceiver
{
public:
    enum class Event {
        None,
        RefCharacter, // a character was added to the REF text being received
        RefFiled,     // a REF text ended and was filed (see lastRefKind())
        ScreenEnded,  // byte 4: lastScreen() holds the screen, screenComplete() says if whole
    };
    enum class RefKind { Ordinary, MapBlock, EcuLog };

    // A screen needs more characters than this, counting its end byte, to be decoded.
    static constexpr int minimumScreenLength = 78;

    Event receive(QChar character);
    // Back to the state of a new session; map block and ECU log texts are kept.
    void reset();

    bool inScreen() const { return m_inScreen; }
    bool inRef() const { return m_inRef; }
    QChar rxChar() const { return m_rxChar; }
    int rxCode() const { return m_rxCode; }
    const QString &screenBuffer() const { return m_screenBuffer; }
    const QString &refBuffer() const { return m_refBuffer; }
    const QString &screenType() const { return m_screenType; }
    const QString &lastScreen() const { return m_lastScreen; }
    const QString &refText() const { return m_refText; }
    RefKind lastRefKind() const { return m_lastRefKind; }
    bool screenComplete() const { return m_screenComplete; }
    // Complete screens received since the program started (for the figures of benchmarks).
    quint64 screensReceived() const { return m_screensReceived; }

    // Characters 30 to 36 of the screen being received: where the ECU says it is busy.
    QString busyWord() const { return m_screenBuffer.mid(29, 7); }

    // Shared with the table, chart and log loaders and the page display.
    QString mapBlockText;
    bool mapBlockReady = false;
    QString ecuLogText;
    bool refHandled = true;
    bool screenReady = false;
    QString ecuType = QStringLiteral("0");

private:
    QString characterFour() const { return m_screenBuffer.mid(3, 1); }

    QChar m_rxChar;
    int m_rxCode = 0;
    bool m_inScreen = false;
    bool m_inRef = false;
    QString m_screenBuffer;
    QString m_refBuffer;
    QString m_screenType = QStringLiteral("0");
    QString m_lastScreen;
    QString m_refText;
    RefKind m_lastRefKind = RefKind::Ordinary;
    bool m_screenComplete = false;
    quint64 m_screensReceived = 0;
};
