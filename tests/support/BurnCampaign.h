#pragma once

#include "support/BurnSchedule.h"
#include "support/SimulatedEcuLine.h"

#include "common/ScriptedOperator.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

// The tuner of a campaign schedule: each question answered from the schedule, the moment of
// every yes kept (a go-ahead before the erase), and the interruption fired at its question.
class CampaignOperator : public ScriptedOperator
{
public:
    QList<bool> answers;
    std::function<qint64()> clock;
    std::function<void(int question)> onQuestion;
    QList<qint64> yesAt;
    int questions = 0;

    bool confirm(const QString &text, const QString &acceptText, const QString &rejectText,
                 bool acceptIsDefault, const QString &title = {}) override;
    bool question(const QString &text, const QString &title = {}) override;

private:
    bool answer();
};

// One schedule of the campaign played on its road and checked: play() gives the invariants
// it broke (none when it held them all).
class BurnCampaign
{
public:
    explicit BurnCampaign(quint64 seed);
    ~BurnCampaign();

    QStringList play();
    QString description() const { return m_schedule.describe(); }
    QString road() const;
    // What the road said the outcome was: "burned", "refused", "not burned", "cancelled",
    // "failed", "erased", ...
    QString outcome() const { return m_outcome; }
    QString words() const { return m_words; }
    // What happened when, for a schedule replayed alone.
    QString trace() const;

private:
    void playCommandLine();
    void playWindows();
    // The map the workshop burns, edited as the schedule says, with the campaign's own count
    // of the cells each edit gives (the blocks still read bad).
    QString editInWorkshop(class MapWorkshop &workshop, const QString &text);
    void interruptAt(qint64 ns);
    void interrupt();
    QStringList check() const;

    QTemporaryDir m_data;
    BurnSchedule m_schedule;
    std::unique_ptr<SimulatedEcuLine> m_line;
    CampaignOperator m_op;
    QByteArray m_oldImage;
    QByteArray m_burnImage; // what the road asked to burn, after the edits
    QList<int> m_stillBad;  // blocks read bad not yet given whole, by the campaign's count
    std::function<void()> m_interrupt;
    qint64 m_interruptedAt = -1;
    bool m_cancelled = false; // the interruption came while it could cancel
    QStringList m_problems;   // found while playing
    // What the road showed.
    QString m_outcome;
    QString m_status;    // a programmer window's status line at the end of its operation
    QString m_firstLine; // the command line's first line on the error stream
    bool m_backupDeclined = false;
    QString m_words;
    int m_exit = -1;
    TransferFailure m_failure;
    bool m_writesHeld = false;
    bool m_lineLost = false;
    std::optional<QString> m_lastRead;
    QString m_backupPath;
    bool m_backupWhole = false;
};
