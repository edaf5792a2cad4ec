#pragma once

#include "transfer/SafeBurn.h"

#include "EcuMemory.h"

#include <QBitArray>
#include <QRandomGenerator>
#include <QStringList>

#include <array>

// One schedule of the burn campaign, drawn from its seed: the road to the ECU, the line's
// speed, the map (blocks read bad, cells changed, a line typed into a block's tail), the
// workshop's edits, one fault of the line or the ECU at a random byte, one interruption at a
// random moment or at a question, and the tuner's answers. The same seed gives the same
// schedule, so a failing one replays.
struct BurnSchedule
{
    enum class Road { MapsWindow, FirmwareWindow, MassErase, Workshop, CommandLine };
    enum class Interruption { None, Signal, CloseBox, Cancel, Unplug };
    enum class Edit { Set, Type, Add, Smooth, CopyPaste, OutsidePaste, GiveWhole };
    struct Step
    {
        Edit edit;
        int block, top, left, bottom, right; // the region (a cell for Type)
        int value;                           // set, typed or added
        int source;                          // the block copied from
    };

    quint64 seed = 0;
    Road road = Road::MapsWindow;
    int baud = 500000;
    QByteArray newImage;      // the map to burn (before the workshop's edits)
    QMap<int, int> badBlocks; // block index -> the ECU checksum in its BAD line
    bool lineInTail = false;  // a line typed between a bad block's END~n and its sum
    QList<Step> steps;        // the workshop's edits
    QString fault;            // a rule of the virtual ECU, or empty
    Interruption interruption = Interruption::None;
    qint64 interruptAfterNs = -1; // after the burn was asked for, or
    int interruptAtQuestion = -1; // at the n-th question (from 0)
    QList<bool> answers;          // to the questions, in order
    bool yes = false;             // --yes
    bool backup = true;           // not --no-backup

    static BurnSchedule draw(quint64 seed, const QByteArray &oldImage)
    {
        QRandomGenerator r(seed);
        BurnSchedule s;
        s.seed = seed;
        // The mass erase is one button; the burns are most of the roads.
        s.road =
            QList<Road>{Road::MapsWindow, Road::MapsWindow, Road::FirmwareWindow, Road::MassErase,
                        Road::Workshop,   Road::Workshop,   Road::CommandLine,    Road::CommandLine}
                .at(r.bounded(8));
        s.baud = QList<int>{19200, 115200, 500000}.at(r.bounded(3));
        s.newImage = oldImage;
        const int changes = QList<int>{0, 1, 12, 600}.at(r.bounded(4));
        for (int i = 0; i < changes; ++i)
            s.newImage[r.bounded(2048)] = char(r.bounded(256));
        // A third of the maps hold a block or two read bad.
        if (r.bounded(100) < 33)
            for (int i = r.bounded(1, 3); i > 0; --i)
                s.badBlocks.insert(r.bounded(8), r.bounded(100) < 20 ? -1 : r.bounded(256));
        s.lineInTail = r.bounded(100) < 30;
        if (s.road == Road::Workshop)
            for (int i = r.bounded(1, 7); i > 0; --i)
                s.steps << drawStep(r, s.badBlocks);
        // Byte counts of transfer mode in a whole burn: about 6300 sent by the ECU, 2100
        // received.
        const QStringList sentFaults{"lose-sent", "flip-sent", "extra-after-sent",
                                     "mute-after-sent"};
        switch (r.bounded(9)) {
        case 0:
        case 1:
            break;
        case 2:
        case 3:
            s.fault = sentFaults.at(r.bounded(4)) + u'=' + QString::number(r.bounded(1, 6400));
            break;
        case 4:
            s.fault = QStringLiteral("lose-received=%1").arg(r.bounded(1, 2200));
            break;
        case 5:
            s.fault = QStringLiteral("hangup-after=%1").arg(r.bounded(1, 2300));
            break;
        case 6:
            s.fault =
                QStringLiteral("bad-checksum=%1:%2").arg(r.bounded(1, 9)).arg(r.bounded(1, 4));
            break;
        case 7:
            s.fault = QStringLiteral("drop=%1:%2").arg(225 + r.bounded(8)).arg(r.bounded(1, 4));
            break;
        case 8:
            s.fault =
                QStringLiteral("wrong-data-echo=%1:%2").arg(r.bounded(1, 9)).arg(r.bounded(256));
            break;
        }
        const int kind = r.bounded(5);
        s.interruption =
            kind == 0 ? Interruption::None
            : kind == 1
                ? (s.road == Road::CommandLine ? Interruption::Signal : Interruption::CloseBox)
            : kind == 2 ? Interruption::Cancel
            : kind == 3
                ? Interruption::Unplug
                : (s.road == Road::CommandLine ? Interruption::Signal : Interruption::CloseBox);
        if (r.bounded(100) < 30)
            s.interruptAtQuestion = r.bounded(3);
        else
            // Up to the length of a whole burn at the line's speed (about 17000 byte times).
            s.interruptAfterNs = qint64(r.bounded(17000)) * 10 * 1000000000LL / s.baud;
        for (int i = 0; i < 6; ++i)
            s.answers << (r.bounded(100) < 80);
        s.yes = s.road == Road::CommandLine && r.bounded(100) < 50;
        s.backup = r.bounded(100) < 85;
        return s;
    }

    // The map file's text: BAD lines where blocks were read bad, a line typed into a tail.
    QString mapText(const EcuIdentity &identity) const
    {
        QString text = SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(9, 0)), identity,
                                             newImage, badBlocks);
        if (lineInTail && !badBlocks.isEmpty()) {
            const QString end = QStringLiteral("END~%1\r\n").arg(badBlocks.firstKey() + 1);
            text.replace(text.indexOf(end), end.size(),
                         end + QStringLiteral("checked by hand\r\n"));
        }
        return text;
    }

    QString describe() const
    {
        static const char *roads[] = {"maps window", "firmware window", "mass erase", "workshop",
                                      "command line"};
        static const char *stops[] = {"none", "signal", "close box", "cancel", "unplug"};
        QStringList bad;
        for (auto it = badBlocks.begin(); it != badBlocks.end(); ++it)
            bad << QString::number(it.key() + 1);
        return QStringLiteral("%1 at %2 baud; bad blocks [%3]%4; %5 edits; fault \"%6\"; "
                              "interruption %7 %8; answers %9; %10%11")
            .arg(QLatin1String(roads[int(road)]))
            .arg(baud)
            .arg(bad.join(u','), lineInTail ? QStringLiteral(" (a line in a tail)") : QString())
            .arg(steps.size())
            .arg(fault, QLatin1String(stops[int(interruption)]),
                 interruptAtQuestion >= 0
                     ? QStringLiteral("at question %1").arg(interruptAtQuestion)
                     : QStringLiteral("after %1 us").arg(interruptAfterNs / 1000))
            .arg(answersText(), yes ? QStringLiteral("--yes ") : QString(),
                 backup ? QString() : QStringLiteral("--no-backup"));
    }

private:
    QString answersText() const
    {
        QString text;
        for (const bool a : answers)
            text += a ? u'y' : u'n';
        return text;
    }

    static Step drawStep(QRandomGenerator &r, const QMap<int, int> &bad)
    {
        Step step;
        step.edit = Edit(r.bounded(7));
        // Most edits land on a block read bad, where they matter.
        step.block = !bad.isEmpty() && r.bounded(100) < 70
                         ? bad.keys().at(r.bounded(int(bad.size()))) + 1
                         : r.bounded(1, 9);
        step.top = r.bounded(16);
        step.left = r.bounded(16);
        step.bottom = r.bounded(step.top, 16);
        step.right = r.bounded(step.left, 16);
        if (step.edit == Edit::Type)
            step.bottom = step.top, step.right = step.left;
        if (step.edit == Edit::GiveWhole)
            step.top = step.left = 0, step.bottom = step.right = 15;
        step.value = step.edit == Edit::Add ? r.bounded(-5, 6) : r.bounded(256);
        step.source = r.bounded(1, 9);
        return step;
    }
};
