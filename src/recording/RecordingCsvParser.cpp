#include "RecordingCsvParser.h"

#include "common/TextNumber.h"
#include "CsvCells.h"
#include "live/Channels.h"
#include "RecordingData.h"
#include "RecordingFormat.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace {

// A byte column's value (a site, the configuration byte): `otherwise` when blank or no byte.
int byteOr(double value, int otherwise)
{
    return std::isnan(value) || value < 0 || value > 255 ? otherwise : int(value);
}

// Column roles of a recording's header.
enum class Role {
    Time,
    Record, // the data log's CSV counts its rows instead
    Number,
    LoadUnit,
    Status,
    Errors,
    RpmSite,
    LoadSite,
    EcuType,
    ConfigByte,
    LoadScale,
    Start, // names the wall-clock time of time 0; its cells are empty
    Other
};

// The columns with a role of their own; any other named column is a number channel.
Role roleOf(const QString &name)
{
    namespace Column = Channels::Column;
    static const QHash<QString, Role> roles = {
        {QLatin1String(Column::timeMs), Role::Time},
        {QLatin1String(Column::loadUnit), Role::LoadUnit},
        {QLatin1String(Column::status), Role::Status},
        {QLatin1String(Column::errors), Role::Errors},
        {QLatin1String(Column::rpmSite), Role::RpmSite},
        {QLatin1String(Column::loadSite), Role::LoadSite},
        {QLatin1String(Column::ecuType), Role::EcuType},
        {QLatin1String(Column::configByte), Role::ConfigByte},
        {QLatin1String(Column::loadScale), Role::LoadScale},
    };
    if (name == QLatin1String(RecordingFormat::recordColumn))
        return Role::Record;
    if (name.startsWith(QLatin1String(RecordingFormat::startPrefix)))
        return Role::Start;
    return name.isEmpty() ? Role::Other : roles.value(name, Role::Number);
}

} // namespace

class RecordingCsvParser::Rows
{
public:
    Rows(RecordingData &data, qint64 fileBytes) : m_data(data), m_fileBytes(fileBytes) {}

    // The header row; false (with the reason in data.error) when it is not a recording's.
    bool header(std::string_view line)
    {
        std::vector<QString> names;
        m_cells.split(line);
        for (const std::string_view field : m_cells.cells())
            names.push_back(QString::fromUtf8(field.data(), qsizetype(field.size())).trimmed());
        const bool time = std::any_of(names.begin(), names.end(),
                                      [](const QString &n) { return roleOf(n) == Role::Time; });
        bool counted = false;
        for (const QString &name : names) {
            Role role = roleOf(name);
            // Beside a time, a record count is a channel like any other.
            if (role == Role::Record && time)
                role = Role::Number;
            int channel = -1;
            if (role == Role::Record) {
                counted = true;
            } else if (role == Role::Number) {
                channel = int(m_data.channels.size());
                const RecordingFormat::ColumnLabel label = RecordingFormat::labelOf(name);
                m_data.channels.push_back({name, label.name, label.unit, {}, {}});
            } else if (role == Role::Start) {
                m_data.start = RecordingFormat::startOf(name);
            }
            m_roles.push_back({role, channel});
        }
        m_hasSites = std::any_of(m_roles.begin(), m_roles.end(),
                                 [](const auto &r) { return r.first == Role::RpmSite; });
        // The setup is told only by all three of its columns: without the load scale a boost
        // site of the extended scale would be taken for a milder one of the normal scale.
        m_hasSetup = std::ranges::all_of(
            std::initializer_list<Role>{Role::EcuType, Role::ConfigByte, Role::LoadScale},
            [this](Role role) {
                return std::any_of(m_roles.begin(), m_roles.end(),
                                   [role](const auto &r) { return r.first == role; });
            });
        if (!time && !counted) {
            m_data.error = QStringLiteral("it has no %1 column: it is not a recording")
                               .arg(QLatin1String(Channels::Column::timeMs));
            return false;
        }
        // The data log's CSV: its rows are counted, its timing not known.
        m_data.dataLog = m_data.timeInRecords = m_counted = !time;
        m_numbers.resize(m_data.channels.size());
        // Room for the records the size allows (a recording's row is 50 to 70 bytes, never
        // shorter than its commas), so the columns never grow by copying; the room not used
        // is never touched and costs no memory.
        const size_t expected =
            size_t(m_fileBytes / std::max<qint64>(32, qint64(m_roles.size())) + 16);
        m_data.timeMs.reserve(expected);
        for (RecordingData::Channel &channel : m_data.channels)
            channel.values.reserve(expected);
        for (auto *words : {&m_data.loadUnit, &m_data.status, &m_data.errors})
            words->reserve(expected);
        return true;
    }

    // Takes one row (lines joined at a quote left open, in `mode`), or says why it does not:
    // its quote is still open at its end, or lines joined make no whole row.
    Taken line(std::string_view text, qsizetype lineNumber, Mode mode)
    {
        using Split = CsvCells::Split;
        const Split split = m_cells.split(text);
        const std::vector<std::string_view> &fields = m_cells.cells();
        if (split == Split::OpenQuote && mode != Mode::Alone)
            return Taken::OpenQuote;
        if (mode == Mode::Joined && (split != Split::Whole || fields.size() != m_roles.size()))
            return Taken::NotWhole;
        if (split != Split::Whole) {
            skip(QStringLiteral("with quotes out of place"), lineNumber);
            return Taken::Row;
        }
        if (fields.size() != m_roles.size()) {
            skip(QStringLiteral("with %1 fields instead of %2")
                     .arg(fields.size())
                     .arg(m_roles.size()),
                 lineNumber);
            return Taken::Row;
        }
        double time = 0;
        quint16 words[3] = {0, 0, 0};
        int sites[2] = {0, 0};
        int config = -1;           // unknown
        std::string_view setup[2]; // ECU type, load scale
        for (size_t i = 0; i < fields.size(); ++i) {
            const std::string_view field = fields[i];
            const auto [role, channel] = m_roles[i];
            switch (role) {
            case Role::Number: {
                // Most cells: a channel's value, none when blank.
                double value = std::numeric_limits<double>::quiet_NaN();
                if (!field.empty() && !numberOfWholeText(field, value)) {
                    skip(QStringLiteral("with a value that is not a number"), lineNumber);
                    return Taken::Row;
                }
                if (std::abs(value) > RecordingData::valueLimit) {
                    skip(QStringLiteral("with a value out of range"), lineNumber);
                    return Taken::Row;
                }
                m_numbers[size_t(channel)] = float(value);
                break;
            }
            case Role::Time:
            case Role::Record:
            case Role::RpmSite:
            case Role::LoadSite:
            case Role::ConfigByte: {
                double value = std::numeric_limits<double>::quiet_NaN();
                if (!field.empty()) {
                    if (!numberOfWholeText(field, value)) {
                        skip(QStringLiteral("with a value that is not a number"), lineNumber);
                        return Taken::Row;
                    }
                } else if (role == Role::Time || role == Role::Record) {
                    skip(QStringLiteral("without a time"), lineNumber);
                    return Taken::Row;
                }
                if (role == Role::Time)
                    time = value;
                else if (role == Role::Record)
                    time = (value - 1) * RecordingData::countedStepMs;
                else if (role == Role::ConfigByte)
                    config = byteOr(value, -1);
                else
                    sites[role == Role::RpmSite ? 0 : 1] = byteOr(value, 0);
                break;
            }
            case Role::LoadUnit:
            case Role::Status:
            case Role::Errors: {
                const int slot = role == Role::LoadUnit ? 0 : role == Role::Status ? 1 : 2;
                const std::optional<quint16> id = word(slot, field);
                if (!id) {
                    skip(QStringLiteral("with bytes that are not UTF-8"), lineNumber);
                    return Taken::Row;
                }
                words[slot] = *id;
                break;
            }
            case Role::EcuType:
            case Role::LoadScale:
                setup[role == Role::EcuType ? 0 : 1] = field;
                break;
            case Role::Start:
            case Role::Other:
                break;
            }
        }
        // Nothing drawn or played may rest on a time no recording can have.
        if (!(time >= 0 && time <= RecordingData::timeLimitMs)) {
            skip(m_counted ? QStringLiteral("with a record number below 1 or beyond a year's")
                           : QStringLiteral("with a time below 0 or beyond a year"),
                 lineNumber);
            return Taken::Row;
        }
        if (!m_data.timeMs.empty() && time < m_data.timeMs.back()) {
            skip(QStringLiteral("with a time before the line above"), lineNumber);
            return Taken::Row;
        }
        m_data.timeMs.push_back(time);
        for (size_t c = 0; c < m_numbers.size(); ++c)
            m_data.channels[c].values.push_back(m_numbers[c]);
        m_data.loadUnit.push_back(words[0]);
        m_data.status.push_back(words[1]);
        m_data.errors.push_back(words[2]);
        if (m_hasSites) {
            m_data.rpmSite.push_back(quint8(sites[0]));
            m_data.loadSite.push_back(quint8(sites[1]));
        }
        if (m_hasSetup)
            takeSetup(setup, config);
        return Taken::Row;
    }

    void skip(const QString &reason, qsizetype lineNumber)
    {
        ++m_data.skippedLines;
        auto &[count, first] = m_skipped[reason];
        if (count++ == 0)
            first = lineNumber;
    }

    void summarise()
    {
        for (const auto &[reason, counted] : m_skipped)
            m_data.skipReasons << QStringLiteral("%1 %2 %3 (first: line %4)")
                                      .arg(counted.first)
                                      .arg(counted.first == 1 ? QStringLiteral("line")
                                                              : QStringLiteral("lines"),
                                           reason)
                                      .arg(counted.second);
    }

private:
    // The site labels' sources of the record just taken: kept only where they change.
    void takeSetup(const std::string_view (&texts)[2], int config)
    {
        if (!m_data.setups.empty() && texts[0] == m_lastSetup[0] && texts[1] == m_lastSetup[1] &&
            config == m_data.setups.back().configByte)
            return;
        for (int k = 0; k < 2; ++k)
            m_lastSetup[k] = std::string(texts[k]);
        const auto text = [](std::string_view bytes) {
            return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).trimmed();
        };
        m_data.setups.push_back({m_data.size() - 1, text(texts[0]), config, text(texts[1])});
    }

    std::optional<quint16> word(int slot, std::string_view bytes)
    {
        // Words change seldom, or flicker between a few (an intermittent fault): the last few
        // of each column are kept at hand.
        Recent &recent = m_recent[slot];
        for (int k = 0; k < recentWords; ++k)
            if (recent.ids[k] >= 0 && bytes == recent.words[k])
                return quint16(recent.ids[k]);
        const QByteArray key(bytes.data(), qsizetype(bytes.size()));
        auto found = m_wordIds.constFind(key);
        if (found == m_wordIds.constEnd()) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString text = utf8(key);
            if (utf8.hasError())
                return std::nullopt;
            // A line break kept inside quotes by an older recording: a blank, as a row is a line.
            text.replace(u'\r', u' ').replace(u'\n', u' ');
            if (m_data.words.size() >= 65535)
                return quint16(0);
            m_data.words << text;
            found = m_wordIds.insert(key, quint16(m_data.words.size() - 1));
        }
        recent.next = (recent.next + 1) % recentWords;
        recent.words[recent.next] = std::string(bytes);
        recent.ids[recent.next] = *found;
        return *found;
    }

    RecordingData &m_data;
    qint64 m_fileBytes;
    std::vector<std::pair<Role, int>> m_roles;
    CsvCells m_cells;
    std::vector<float> m_numbers;
    bool m_hasSites = false;
    bool m_hasSetup = false;
    bool m_counted = false; // the rows are counted in a record column
    std::string m_lastSetup[2];
    QHash<QByteArray, quint16> m_wordIds;
    static constexpr int recentWords = 4;
    struct Recent
    {
        std::string words[recentWords];
        int ids[recentWords] = {-1, -1, -1, -1};
        int next = 0;
    } m_recent[3];
    std::map<QString, std::pair<qsizetype, qsizetype>> m_skipped; // count, first line
};

RecordingCsvParser::RecordingCsvParser(RecordingData &data, qint64 fileBytes)
    : m_rows(std::make_unique<Rows>(data, fileBytes))
{
}

RecordingCsvParser::~RecordingCsvParser() = default;

bool RecordingCsvParser::feed(const char *bytes, qint64 size, bool last)
{
    m_pending.append(bytes, size_t(size));
    const auto lineOf = [this](size_t start, size_t end) {
        const size_t stop = end > start && m_pending[end - 1] == '\r' ? end - 1 : end;
        return std::string_view(m_pending).substr(start, stop - start);
    };
    size_t start = 0;
    for (;;) {
        const size_t firstEnd = m_pending.find('\n', start);
        if (firstEnd == std::string::npos)
            break;
        size_t end = firstEnd;
        int lines = 1;
        Taken taken = take(lineOf(start, end), lines, Mode::First);
        // A quote open at the line end: the row goes on over the next lines, a few at most;
        // when that makes no whole row, the first line alone is damaged and the next ones are
        // rows of their own.
        bool waiting = false;
        while (taken == Taken::OpenQuote) {
            const size_t next =
                lines <= joinedLines ? m_pending.find('\n', end + 1) : std::string::npos;
            if (next == std::string::npos && !last && lines <= joinedLines) {
                waiting = true; // the next piece of the file may close it
                break;
            }
            if (next != std::string::npos) {
                taken = take(lineOf(start, next), lines + 1, Mode::Joined);
                if (taken != Taken::NotWhole) {
                    end = next;
                    ++lines;
                    continue;
                }
            }
            end = firstEnd;
            taken = take(lineOf(start, end), 1, Mode::Alone);
        }
        if (waiting)
            break;
        if (taken == Taken::NotRecording)
            return false;
        start = end + 1;
    }
    m_pending.erase(0, start);
    if (last && !m_pending.empty() && !m_headerSeen) {
        // A header without its line end: a recording without rows, or no recording at all.
        const Taken taken = take(lineOf(0, m_pending.size()), 1, Mode::First);
        m_pending.clear();
        return taken != Taken::NotRecording;
    }
    if (last && !m_pending.empty()) {
        // A row without its line end: the writer was stopped in the middle of it.
        ++m_lineNumber;
        m_rows->skip(QStringLiteral("cut off at the end of the file"), m_lineNumber);
        m_pending.clear();
    }
    return true;
}

void RecordingCsvParser::finish()
{
    m_rows->summarise();
}

RecordingCsvParser::Taken RecordingCsvParser::take(std::string_view line, int lines, Mode mode)
{
    if (!m_headerSeen) {
        ++m_lineNumber;
        if (line.starts_with("\xEF\xBB\xBF"))
            line.remove_prefix(3);
        m_headerSeen = true;
        return m_rows->header(line) ? Taken::Row : Taken::NotRecording;
    }
    if (line.empty()) {
        ++m_lineNumber;
        return Taken::Row;
    }
    const Taken taken = m_rows->line(line, m_lineNumber + 1, mode);
    if (taken == Taken::Row)
        m_lineNumber += lines;
    return taken;
}
