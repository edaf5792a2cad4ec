/*
 * Holds the port dialog's fixed lists and converts between a settings string and the dialog's
 * fields. It applies a dialog choice or the stored values to a SerialLine and keeps them as text
 * in the user settings. The dialog calls showSettings() to fill its fields and applyChoice() on
 * OK. Start-up calls applyStored(). Reconnect choices are kept separately under one key pair per
 * Com number.
 */
#include "PortPreferences.h"

#include "common/Operator.h"
#include "common/TextCodec.h"
#include "common/TextNumber.h"
#include "common/UserSettings.h"
#include "SerialLine.h"

namespace PortPreferences {

namespace {
// Every key this file stores or reads, except the reconnect keys, is prefixed with this section.
const QString section = QStringLiteral("Properties/");

// A key that was never stored reads as an empty string, which the callers treat as "nothing to
// apply".
QString stored(QSettings &settings, const char *key)
{
    return settings.value(section + QLatin1String(key)).toString();
}
} // namespace

QStringList portNames()
{
    QStringList names;
    // List position i holds "Com(i+1)", which is why a Choice's port is the position plus one.
    for (int i = 1; i <= 16; ++i)
        names << QStringLiteral("Com%1").arg(i);
    return names;
}

QStringList speedNames()
{
    return {"19200", "38400", "115200", "500000"};
}

QStringList dataBitNames()
{
    return {"4", "5", "6", "7", "8"};
}

QStringList parityNames()
{
    return {"Even", "Odd", "None", "Mark", "Space"};
}

QStringList stopBitNames()
{
    return {"1", "1.5", "2"};
}

QStringList flowNames()
{
    return {"None", "Xon/Xoff", "RTS", "Xon/RTS"};
}

QStringList echoNames()
{
    return {"Off", "On"};
}

ShownSettings showSettings(const QString &settings)
{
    // Positions count from 1; a position outside the text reads as nothing.
    const auto charAt = [&](qsizetype position) {
        return position >= 1 && position <= settings.size() ? settings.mid(position - 1, 1)
                                                            : QString();
    };
    // k is the length of the extra ".5" of "1.5" stop bits. The layout assumes single-character
    // parity and data bits.
    const qsizetype k = settings.contains(u'.') ? 2 : 0;
    const qsizetype n = settings.size();
    ShownSettings shown;
    // For "19200,n,8,1.5": n is 13 and k is 2, so the left 5 characters give "19200". The parity
    // is at position 7 ("n"), the data bits at position 9 ("8") and the stop bits in the right 3
    // characters ("1.5").
    shown.speed = settings.left(qMax<qsizetype>(0, n - k - 6));
    const QString parity = charAt(n - k - 4).toLower();
    const QStringList parities = parityNames();
    // The index is set by matching first letters, so "n" finds "None" at index 2. An empty or
    // unknown letter leaves the index at -1.
    for (int i = 0; i < parities.size() && !parity.isEmpty(); ++i)
        if (parities[i].left(1).toLower() == parity)
            shown.parityIndex = i;
    shown.dataBits = charAt(n - k - 2);
    shown.stopBits = settings.right(k == 2 ? 3 : 1);
    return shown;
}

QString buildSettings(const QString &speed, const QString &parity, const QString &dataBits,
                      const QString &stopBits)
{
    // Only the parity is shortened, so a typed "none" becomes "N" while a typed speed or data-bits
    // text goes through unchecked for the line to accept or refuse.
    return speed.trimmed() + u',' + parity.trimmed().left(1).toUpper() + u',' + dataBits.trimmed() +
           u',' + stopBits.trimmed();
}

bool applyChoice(const Choice &choice, SerialLine &line, Operator &op)
{
    if (choice.port != line.commPort()) {
        const int oldPort = line.commPort();
        const bool reopen = line.isOpen();
        // The line is closed before the port number changes; it is reopened only if it was open
        // before.
        line.close();
        if (!line.setCommPort(choice.port)) {
            op.message(line.errorString(), Operator::Icon::Warning);
            // The old number is put back after a refused port so the line keeps the port it had.
            line.setCommPort(oldPort);
            return false;
        }
        if (reopen && !line.open()) {
            const QString path = line.devicePath();
            op.message(QStringLiteral("Com %1%2 cannot be opened: %3")
                           .arg(choice.port)
                           .arg(path.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(path))
                           .arg(SerialLine::openFailureReason(line.openFailure())),
                       Operator::Icon::Warning);
            // Back to the port that worked, so the dialog's failure does not also end the link.
            line.setCommPort(oldPort);
            // The old port is reopened so the link goes on on the port that worked before.
            line.open();
            return false;
        }
    }
    // The port change above stays in place even when the settings or the handshaking are refused
    // here.
    if (!line.setSettings(
            buildSettings(choice.speed, choice.parity, choice.dataBits, choice.stopBits)) ||
        !line.setHandshaking(choice.handshaking)) {
        op.message(line.errorString(), Operator::Icon::Warning);
        return false;
    }
    // Nothing is stored until every step above has succeeded.
    const auto settings = openUserSettings();
    // What is stored is the line's own read-back form of the settings, not the dialog's text.
    settings->setValue(section + "Settings", line.settings());
    settings->setValue(section + "CommPort", QString::number(line.commPort()));
    settings->setValue(section + "Handshaking", QString::number(line.handshaking()));
    settings->setValue(section + "Echo",
                       choice.echo ? QStringLiteral("True") : QStringLiteral("False"));
    settings->sync();
    return true;
}

bool storedEcho()
{
    return stored(*openUserSettings(), "Echo") == u"True";
}

Reconnect storedReconnect(int port)
{
    const auto settings = openUserSettings();
    const QString key = QStringLiteral("Reconnect/Com%1").arg(port);
    Reconnect choice;
    // Anything but exactly "True", including a missing key, means off.
    choice.on = settings->value(key).toString() == u"True";
    bool ok = false;
    const int seconds = settings->value(key + QStringLiteral("Seconds")).toString().toInt(&ok);
    // A missing, non-numeric or out-of-range value such as "0" or "7200" keeps the default of 60
    // seconds.
    if (ok && seconds >= 1 && seconds <= Reconnect::maxSeconds)
        choice.timeoutSeconds = seconds;
    return choice;
}

void storeReconnect(int port, const Reconnect &choice)
{
    const auto settings = openUserSettings();
    const QString key = QStringLiteral("Reconnect/Com%1").arg(port);
    settings->setValue(key, choice.on ? QStringLiteral("True") : QStringLiteral("False"));
    settings->setValue(key + QStringLiteral("Seconds"), QString::number(choice.timeoutSeconds));
    settings->sync();
}

QString applyStored(SerialLine &line, Operator &op)
{
    const auto settings = openUserSettings();
    const QString lineSettings = stored(*settings, "Settings");
    QString shown = lineSettings;
    // A refused settings string stops here, before the port and handshaking are tried, and the
    // label shows only the settings text.
    if (!lineSettings.isEmpty() && !line.setSettings(lineSettings)) {
        op.message(line.errorString(), Operator::Icon::Warning);
        return shown;
    }
    const QString port = stored(*settings, "CommPort");
    // Each value is put in front of the text so far, so the label reads echo, handshaking, port,
    // settings from left to right.
    shown = port + u' ' + shown;
    // A refused port is only reported; the handshaking and echo still follow.
    if (!port.isEmpty() && !line.setCommPort(int(numberOfText(port))))
        op.message(line.errorString(), Operator::Icon::Warning);
    const QString handshaking = stored(*settings, "Handshaking");
    shown = handshaking + u' ' + shown;
    if (!handshaking.isEmpty() && !line.setHandshaking(int(numberOfText(handshaking)))) {
        op.message(line.errorString(), Operator::Icon::Warning);
        return shown;
    }
    // The echo value is only shown here and is not applied to the line.
    shown = stored(*settings, "Echo") + u' ' + shown;
    return shown;
}

} // namespace PortPreferences
