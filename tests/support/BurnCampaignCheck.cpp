// The campaign's workshop edits with its own count of the cells they give, and the invariants
// every schedule is checked against.
#include "BurnCampaign.h"

#include "common/TextCodec.h"
#include "maps/ui/MapGrid.h"
#include "maps/ui/MapWorkshop.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QRegularExpression>

using Road = BurnSchedule::Road;
using Edit = BurnSchedule::Edit;
using Interruption = BurnSchedule::Interruption;

namespace {

// What the campaign remembers of the last copy: a block region's values and, for each, whether
// it was whole (its block not read bad, or the cell given anew).
struct Copy
{
    int rows = 0, columns = 0;
    QByteArray values;
    QBitArray whole;
};

QBitArray regionOf(const BurnSchedule::Step &s)
{
    QBitArray cells(256);
    for (int r = s.top; r <= s.bottom; ++r)
        for (int c = s.left; c <= s.right; ++c)
            cells.setBit(r * 16 + c);
    return cells;
}

// The cells a paste gives: of the shape last copied, those copied whole or changed on the way;
// of any other shape, all.
QBitArray pasteGives(const Copy &copy, const BurnSchedule::Step &s, const QByteArray &after)
{
    QBitArray gives(256);
    const bool shape = copy.rows == s.bottom - s.top + 1 && copy.columns == s.right - s.left + 1;
    int i = 0;
    for (int r = s.top; r <= s.bottom; ++r)
        for (int c = s.left; c <= s.right; ++c, ++i)
            gives.setBit(r * 16 + c, !shape || after.at(r * 16 + c) != copy.values.at(i) ||
                                         copy.whole.testBit(i));
    return gives;
}

QString rowsText(const BurnSchedule::Step &s, const std::function<int(int cell)> &value)
{
    QStringList rows;
    for (int r = s.top; r <= s.bottom; ++r) {
        QStringList cells;
        for (int c = s.left; c <= s.right; ++c)
            cells << QString::number(value(r * 16 + c));
        rows << cells.join(u'\t');
    }
    return rows.join(u'\n') + u'\n';
}

} // namespace

QString BurnCampaign::editInWorkshop(MapWorkshop &w, const QString &text)
{
    if (!w.openText(text, QStringLiteral("map.QVM"))) {
        m_problems << QStringLiteral("the workshop did not open the map: ") + w.status();
        return QString();
    }
    auto *grid = w.findChild<MapGridView *>(QStringLiteral("MapGrid"));
    // The campaign's own count: the cells given since, and those whose value may come from a
    // bad read (all of a block read bad, and what pastes of such values brought).
    std::array<QBitArray, 8> given, fromBad;
    given.fill(QBitArray(256));
    for (int n = 0; n < 8; ++n)
        fromBad[n] = QBitArray(256, m_schedule.badBlocks.contains(n));
    const auto bad = [&](int n) { return fromBad[n - 1] & ~given[n - 1]; };
    const auto readBad = [&](int n) { return bad(n).count(true) > 0; };
    const auto select = [grid](const BurnSchedule::Step &s) {
        const QAbstractItemModel *model = grid->model();
        grid->selectionModel()->select(
            QItemSelection(model->index(s.top, s.left), model->index(s.bottom, s.right)),
            QItemSelectionModel::ClearAndSelect);
    };
    Copy copy;
    for (const BurnSchedule::Step &step : m_schedule.steps) {
        if (step.edit == Edit::CopyPaste) {
            w.showBlock(step.source);
            select(step);
            w.copyCells();
            copy = {step.bottom - step.top + 1, step.right - step.left + 1, {}, {}};
            copy.whole = QBitArray(copy.rows * copy.columns);
            int i = 0;
            for (int r = step.top; r <= step.bottom; ++r)
                for (int c = step.left; c <= step.right; ++c, ++i) {
                    copy.values += w.document()->block(step.source).at(r * 16 + c);
                    copy.whole.setBit(i, !bad(step.source).testBit(r * 16 + c));
                }
        }
        w.showBlock(step.block);
        select(step);
        const QByteArray before = w.document()->block(step.block);
        const bool holdsBad = m_schedule.badBlocks.contains(step.block - 1) || readBad(step.block);
        QBitArray gives(256);
        bool pasted = false;
        switch (step.edit) {
        case Edit::Set:
            w.apply(MapWorkshop::Operation::Set, step.value);
            gives = regionOf(step);
            break;
        case Edit::Type:
            // As the cell's editor hands over a value confirmed with Enter.
            grid->model()->setData(grid->model()->index(step.top, step.left),
                                   QString::number(step.value), Qt::EditRole);
            gives = regionOf(step);
            break;
        case Edit::Add:
            w.apply(MapWorkshop::Operation::Add, step.value);
            break;
        case Edit::Smooth:
            w.apply(MapWorkshop::Operation::Smooth);
            break;
        case Edit::OutsidePaste:
        case Edit::GiveWhole: {
            // A spreadsheet's cells: made up, or the block's own values typed again there.
            QRandomGenerator values(quint32(step.value) + 1);
            QApplication::clipboard()->setText(rowsText(step, [&](int cell) {
                return step.edit == Edit::GiveWhole ? int(uchar(before.at(cell)))
                                                    : int(values.bounded(256));
            }));
            [[fallthrough]];
        }
        case Edit::CopyPaste:
            w.pasteCells();
            gives = pasteGives(copy, step, w.document()->block(step.block));
            pasted = true;
            break;
        }
        // A changed cell is given no more; it comes from a bad read when it was pasted from
        // one, or worked out in a block that holds any.
        const QByteArray after = w.document()->block(step.block);
        const bool workedOut = !pasted && gives.count(true) == 0;
        for (int i = 0; i < 256; ++i)
            if (after.at(i) != before.at(i)) {
                given[step.block - 1].clearBit(i);
                if ((pasted && regionOf(step).testBit(i) && !gives.testBit(i)) ||
                    (workedOut && holdsBad))
                    fromBad[step.block - 1].setBit(i);
            }
        given[step.block - 1] |= gives;
    }
    m_stillBad.clear();
    m_burnImage.clear();
    for (int n = 1; n <= 8; ++n) {
        if (readBad(n))
            m_stillBad << n;
        if (w.document()->blockReadBad(n) != readBad(n))
            m_problems << QStringLiteral("the workshop counts block %1 %2 read bad, the campaign "
                                         "the other way (%3 cells given)")
                              .arg(n)
                              .arg(w.document()->blockReadBad(n) ? QString()
                                                                 : QStringLiteral("not"))
                              .arg(given[n - 1].count(true));
        m_burnImage += w.document()->block(n);
    }
    return w.document()->text();
}

QStringList BurnCampaign::check() const
{
    QStringList problems;
    const std::vector<uint8_t> &memory = m_line->ecu().mapMemory();
    const QByteArray now(reinterpret_cast<const char *>(memory.data()), qsizetype(memory.size()));
    const QByteArray wanted =
        m_schedule.road == Road::MassErase ? QByteArray(2048, char(255)) : m_burnImage;
    const bool holdsOld = now == m_oldImage;
    const bool holdsNew = now == wanted;
    const bool erased = m_line->erasedAt() >= 0;
    const QString &o = m_outcome;

    // No block read bad reaches the ECU.
    if (m_schedule.road != Road::MassErase && !m_stillBad.isEmpty()) {
        if (erased || !holdsOld)
            problems << QStringLiteral("a map with a block read bad reached the E.C.U.");
        if (o != u"refused")
            problems << QStringLiteral("a map with a block read bad was not refused (%1)").arg(o);
    }
    // No erase without a go-ahead, and none after an interruption that came before it.
    if (erased) {
        bool goAhead = m_schedule.road == Road::CommandLine && m_schedule.yes;
        for (const qint64 yes : m_op.yesAt)
            goAhead = goAhead || yes <= m_line->armedAt();
        if (!goAhead)
            problems << QStringLiteral("the E.C.U. was erased without a go-ahead");
        const bool cancels = m_schedule.interruption != Interruption::None &&
                             m_schedule.interruption != Interruption::Unplug;
        if (cancels && m_interruptedAt >= 0 && m_interruptedAt <= m_line->armedAt())
            problems << QStringLiteral("the E.C.U. was erased (193 at %1 us) after an "
                                       "interruption at %2 us")
                            .arg(m_line->armedAt() / 1000)
                            .arg(m_interruptedAt / 1000);
    }
    // The words agree with what the ECU holds.
    const bool unchanged = o == u"refused" || o == u"not burned" || o == u"cancelled";
    if (o == u"burned" && !holdsNew)
        problems << QStringLiteral("said burned, but the E.C.U. does not hold the map");
    if (o == u"erased" && !holdsNew)
        problems << QStringLiteral("said erased, but the E.C.U.'s map is not erased");
    if (unchanged && (!holdsOld || erased))
        problems << QStringLiteral("said %1, but the E.C.U.'s map changed").arg(o);
    if (o == u"failed" || o == u"verify failed") {
        static const QRegularExpression block(QStringLiteral("block \\d"));
        if (m_words.contains(u"Nothing was erased")) {
            if (!holdsOld || erased)
                problems << QStringLiteral("said nothing was erased, but the E.C.U. was");
        } else if (!holdsOld && !holdsNew &&
                   (!(m_words.contains(u"incomplete") ||
                      m_words.contains(u"may have been erased") ||
                      m_words.contains(u"does not hold this map") ||
                      m_words.contains(u"not every one could be checked")) ||
                    !m_words.contains(block))) {
            problems << QStringLiteral("the E.C.U. holds neither map, and the words do not say "
                                       "so naming the block");
        }
    }
    const bool cableGone =
        m_schedule.fault.startsWith(u"hangup") || m_schedule.interruption == Interruption::Unplug;
    if (!unchanged && !QStringList{"burned", "erased", "failed", "verify failed"}.contains(o) &&
        !(o == u"no connection" && cableGone))
        problems << QStringLiteral("no outcome said (%1)").arg(o);
    // The command line's exit code as its table says, and a first line naming the outcome
    // and the device.
    if (m_schedule.road == Road::CommandLine && o != u"no connection") {
        const int expected = o == u"burned"          ? 0
                             : o == u"verify failed" ? 4
                             : o == u"failed"        ? (m_failure.insideBlock ? 5 : 3)
                             : m_backupDeclined      ? 3
                                                     : 2;
        if (m_exit != expected)
            problems << QStringLiteral("exit %1 for %2 (the table says %3)")
                            .arg(m_exit)
                            .arg(o)
                            .arg(expected);
        static const QRegularExpression first(
            QStringLiteral("^(Not burned|Cancelled|Programming FAIL) on /dev/simulated: "));
        if (o != u"burned" && !m_firstLine.contains(first))
            problems << QStringLiteral(
                            "the first line does not name the outcome and the device: ") +
                            m_firstLine;
    }
    // After a stop inside a block, not a byte more.
    if (m_failure.insideBlock && !m_lineLost) {
        if (!m_writesHeld)
            problems << QStringLiteral("a stop inside a block left the line open to writes");
        const QByteArray sent = m_line->written();
        const qsizetype at = sent.size() - 1 - (m_failure.byte >= 0 ? m_failure.byte + 1 : 0);
        if (at < 0 || uchar(sent.at(at)) != 240 + m_failure.block)
            problems << QStringLiteral("bytes went out after the stop in block %1 at byte %2")
                            .arg(m_failure.block)
                            .arg(m_failure.byte + 1);
    }
    // Left by the maps window or the command line, the ECU is back in screen mode (unless the
    // line went, the ECU waits inside a block, or the line lost the 252 itself).
    if ((m_schedule.road == Road::MapsWindow || m_schedule.road == Road::Workshop ||
         m_schedule.road == Road::CommandLine) &&
        !m_writesHeld && !m_lineLost && m_line->ecu().transferMode()) {
        const QByteArray sent = m_line->written();
        const qsizetype lost =
            sent.indexOf(char(253)) + m_schedule.fault.section(u'=', 1).toLongLong();
        if (!m_schedule.fault.startsWith(u"lose-received") || lost >= sent.size() ||
            uchar(sent.at(lost)) != 252)
            problems << QStringLiteral("the E.C.U. was left in transfer mode");
    }
    if (m_line->spokeOver() > 0)
        problems << QStringLiteral("252 went out while the E.C.U. was still answering");
    // The ECU's map as last read: what the verify read back, or nothing once it changed.
    if (m_lastRead && m_schedule.road != Road::CommandLine) {
        QByteArray read;
        for (const QByteArray &b : MapText::parseAll(*m_lastRead).value_or(MapText::Blocks()))
            read += b;
        if (o == u"burned" && read != wanted)
            problems << QStringLiteral("the map as last read is not the one burned");
        if (erased && o != u"burned" && !m_lastRead->isEmpty())
            problems << QStringLiteral("the map as last read is kept after the E.C.U. changed");
    }
    // Every backup holds the map the ECU held before; a partial one cannot be burned.
    const QDir backups(SafeBurn::defaultBackupFolder());
    for (const QString &name : backups.entryList({QStringLiteral("*.QVM")}, QDir::Files)) {
        QString text;
        TextCodec::readFile(backups.filePath(name), text);
        if (name.contains(u"_partial")) {
            if (SafeBurn::burnable(text))
                problems << QStringLiteral("a partial backup can be burned: ") + name;
            continue;
        }
        const std::optional<MapText::Blocks> blocks = MapText::parseAll(text);
        QByteArray image;
        for (const QByteArray &b : blocks.value_or(MapText::Blocks()))
            image += b;
        if (image != m_oldImage)
            problems << QStringLiteral("the backup does not hold the map the E.C.U. held: ") + name;
    }
    return problems;
}

QString BurnCampaign::trace() const
{
    QStringList yes;
    for (const qint64 at : m_op.yesAt)
        yes << QString::number(at / 1000);
    return QStringLiteral("asked: [%1]; yes at [%2] us; interrupted at %3 us; 193 at %4 us; "
                          "erased at %5 us; %6 bytes sent, the last at %7 us; failure: %8")
               .arg(m_op.asked().join(QStringLiteral(" | ")).left(400), yes.join(u','))
               .arg(m_interruptedAt / 1000)
               .arg(m_line->armedAt() / 1000)
               .arg(m_line->erasedAt() / 1000)
               .arg(m_line->written().size())
               .arg(m_line->sentAt().isEmpty() ? -1 : m_line->sentAt().last() / 1000)
               .arg(m_failure.describe()) +
           QStringLiteral("; first bytes sent: ") +
           QString::fromLatin1(m_line->written().left(12).toHex(' '));
}
