#pragma once

#include <optional>
#include <QString>

// The line settings string of the serial port: speed, parity letter, data bits and stop bits
// joined by commas ("19200,N,8,1"). It is read back with the parity letter in lower case
// ("19200,n,8,1").
struct PortSettings
{
    int speed = 19200;
    QChar parity = u'n';    // n, e, o, m or s
    int dataBits = 8;       // 4 to 8
    QString stopBits = "1"; // "1", "1.5" or "2"

    static std::optional<PortSettings> parse(const QString &text);
    QString toString() const;
    friend bool operator==(const PortSettings &, const PortSettings &) = default;
};
