/*
 * Reads and appends the practice history, a comma-separated text file that holds two kinds of
 * line. A session line has the fixed columns of FixedColumns followed by one weight per drill
 * character. An activity line has a version, a kind, a time and minutes, then name=value fields
 * whose values are percent-escaped. ParseSessionHistory splits the text at CR, LF or CRLF, skips
 * empty lines and the header, and tries each line first as a session and then as an activity,
 * counting the lines that are neither. AppendHistoryLine writes one whole line, or none, to the
 * end of the file, writing the header first when the file is empty. SummarizeHistory totals the
 * sessions into hours, days practised and the current streak.
 */
#include "teaching/session_record.h"

#include "platform/convert.h"
#include "platform/text_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kelvo {

namespace fs = std::filesystem;

namespace {

// The header names of the first 13 fields, in the order FormatSessionRecord writes them;
// ParseSessionRecord reads the weights from field 13 on, so this list and that index must change
// together.
constexpr const char* FixedColumns[] = {"version",   "local_time",  "minutes", "turns",      "right",
                                        "wrong",     "missed",      "chars_in_use", "mean_weight",
                                        "rating",    "code_speed",  "char_speed",   "frequency"};
// A data line begins with a number, so only the header begins with this text.
constexpr std::string_view HeaderStart = "version,";
// A weight is written with two decimals; reading allows for that rounding.
constexpr double WeightLimit = 1.005;
// The highest rating ParseSessionRecord accepts.
constexpr int HighestRating = 100;

// The result may be an invalid date, such as the 30th of February; callers that need a real date
// check ok().
std::chrono::year_month_day Date(const TLocalTime& t) {
    return std::chrono::year{t.Year} / std::chrono::month{static_cast<unsigned>(t.Month)} /
           std::chrono::day{static_cast<unsigned>(t.Day)};
}

// to_chars never looks at the locale, so "." is always the decimal point.
void AppendFixed(std::string& out, double value, int decimals) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    out.append(buffer, result.ptr);
}

void AppendShortest(std::string& out, double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendInt(std::string& out, int value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Keeps only the last two digits, padded with a zero: 7 gives "07" and 123 gives "23"; the value
// must not be negative.
void AppendTwoDigits(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

// There is no quoting: n commas give n + 1 fields, "a,,b" gives "a", "" and "b", and an empty line
// gives one empty field. The last field's length is npos - start, which substr clamps to the end.
// The views point into `line`, so it must outlive them.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

// Whole field, nothing before or after the number.
template <class T>
bool ParseNumber(std::string_view field, T& value) {
    if (field.empty()) return false;
    const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
    // The number must use the whole field, so "12x" fails, and so does "1.5" read as an int,
    // because parsing stops at the '.'.
    return result.ec == std::errc() && result.ptr == field.data() + field.size();
}

// from_chars accepts a leading '-' for signed types, so a negative count is rejected here instead.
bool ParseCount(std::string_view field, int& value) { return ParseNumber(field, value) && value >= 0; }

bool ParseReal(std::string_view field, double& value) {
    // from_chars reads "inf" and "nan", which isfinite rejects.
    return ParseNumber(field, value) && std::isfinite(value) && value >= 0;
}

// The digit check rejects a '-' that from_chars would accept; an empty text passes the loop, but
// ParseNumber rejects it.
bool ParseDigits(std::string_view text, int& value) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return ParseNumber(text, value);
}

// "YYYY-MM-DDTHH:MM:SS", a real calendar date and time of day.
bool ParseLocalTime(std::string_view field, TLocalTime& time) {
    // The separators must sit at fixed positions 4, 7, 10, 13 and 16, and every other position
    // must hold digits.
    if (field.size() != 19 || field[4] != '-' || field[7] != '-' || field[10] != 'T' || field[13] != ':' ||
        field[16] != ':')
        return false;
    if (!ParseDigits(field.substr(0, 4), time.Year) || !ParseDigits(field.substr(5, 2), time.Month) ||
        !ParseDigits(field.substr(8, 2), time.Day) || !ParseDigits(field.substr(11, 2), time.Hour) ||
        !ParseDigits(field.substr(14, 2), time.Minute) || !ParseDigits(field.substr(17, 2), time.Second))
        return false;
    // The month and day are bounded before Date builds them; ok() then rejects days past the
    // month's end, such as the 29th of February in a common year.
    if (time.Month < 1 || time.Month > 12 || time.Day < 1 || time.Day > 31) return false;
    return Date(time).ok() && time.Hour < 24 && time.Minute < 60 && time.Second < 60;
}

// Writes the time and the minutes, to two decimals, as two fields that ParseLocalTime and
// ParseReal read back.
void AppendTimeAndMinutes(std::string& out, const TLocalTime& t, double minutes) {
    AppendInt(out, t.Year);
    out += '-';
    AppendTwoDigits(out, t.Month);
    out += '-';
    AppendTwoDigits(out, t.Day);
    out += 'T';
    AppendTwoDigits(out, t.Hour);
    out += ':';
    AppendTwoDigits(out, t.Minute);
    out += ':';
    AppendTwoDigits(out, t.Second);
    out += ',';
    AppendFixed(out, minutes, 2);
}

// Kinds allow lowercase letters and '_' only; field names may also hold digits.
bool IsNameChar(char c, bool digitsToo) {
    return (c >= 'a' && c <= 'z') || c == '_' || (digitsToo && c >= '0' && c <= '9');
}

bool IsName(std::string_view text, bool digitsToo) {
    if (text.empty()) return false;
    for (const char c : text)
        if (!IsNameChar(c, digitsToo)) return false;
    return true;
}

// Bytes a value keeps as they are: printable ASCII but the three that frame fields.
bool IsPlainValueByte(unsigned char c) { return c > ' ' && c < 0x7F && c != '%' && c != ',' && c != '='; }

// Every other byte becomes '%' followed by two uppercase hex digits: a space gives "%20" and a
// comma gives "%2C", so a value can never split a field.
void AppendEscaped(std::string& out, std::string_view value) {
    constexpr char Hex[] = "0123456789ABCDEF";
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsPlainValueByte(c)) {
            out += ch;
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 0xF];
        }
    }
}

// Only uppercase hex digits are accepted, matching AppendEscaped, so "%2c" makes the value
// invalid.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            // Two hex digits must follow the '%': for "%2" at the end of the text, i + 2 equals
            // the size and the value is rejected.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (IsPlainValueByte(c) || c == '=') {
            out += text[i];
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Appends one whole line to the history, as AppendSessionRecord promises.
void AppendHistoryLine(const fs::path& path, const std::string& line);

// Closes the descriptor on every path out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Sets fd_ to -1 first so that the destructor does not close the descriptor a second time, and
    // reports whether close succeeded.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

}  // namespace

// Counts days since the epoch of the date alone, ignoring the time of day, so consecutive calendar
// days give consecutive numbers; the streak in SummarizeHistory depends on this.
int DayNumber(const TLocalTime& time) {
    return static_cast<int>(std::chrono::sys_days(Date(time)).time_since_epoch().count());
}

TSessionRecord MakeSessionRecord(const TDrillModel& drill, const TSessionTally& tally, TLocalTime now,
                                 std::chrono::steady_clock::time_point stopped, int rating, double codeSpeed,
                                 double charSpeed, double frequency) {
    TSessionRecord record;
    record.Time = now;
    // Minutes measured on the steady clock since the tally started: 90 seconds gives 1.5.
    record.Minutes = std::chrono::duration<double, std::ratio<60>>(stopped - tally.Started).count();
    record.Turns = tally.Turns;
    record.Right = tally.Right;
    record.Wrong = tally.Wrong;
    record.Missed = tally.Missed;
    record.CharsInUse = drill.CharsInUse;
    record.MeanWeight = drill.MeanWeight;
    record.Rating = rating;
    record.CodeSpeed = codeSpeed;
    record.CharSpeed = charSpeed;
    record.Frequency = frequency;
    // Weight slot i takes the drill's slot i + 1, so the drill's slot 0 is never written, and the
    // header's w01 is the drill's slot 1.
    for (int i = 0; i < DrillAlphabetSize; ++i) record.Weights[i] = drill.ErrorWeights[i + 1];
    return record;
}

// Each fixed name is followed by a comma, then w01 to the last weight with no trailing comma.
std::string HistoryHeaderLine() {
    std::string line;
    for (const char* column : FixedColumns) line.append(column).append(",");
    for (int i = 1; i <= DrillAlphabetSize; ++i) {
        line += 'w';
        AppendTwoDigits(line, i);
        if (i < DrillAlphabetSize) line += ',';
    }
    return line;
}

// Field order must match FixedColumns and the indices in ParseSessionRecord. The mean weight is
// written with four decimals and each weight with two, which is why WeightLimit allows 1.005.
std::string FormatSessionRecord(const TSessionRecord& r) {
    std::string line;
    line.reserve(320);
    AppendInt(line, HistoryFormatVersion);
    line += ',';
    AppendTimeAndMinutes(line, r.Time, r.Minutes);
    for (const int count : {r.Turns, r.Right, r.Wrong, r.Missed, r.CharsInUse}) {
        line += ',';
        AppendInt(line, count);
    }
    line += ',';
    AppendFixed(line, r.MeanWeight, 4);
    line += ',';
    AppendInt(line, r.Rating);
    for (const double value : {r.CodeSpeed, r.CharSpeed, r.Frequency}) {
        line += ',';
        AppendShortest(line, value);
    }
    for (const double weight : r.Weights) {
        line += ',';
        AppendFixed(line, weight, 2);
    }
    return line;
}

std::optional<TSessionRecord> ParseSessionRecord(std::string_view line) {
    const std::vector<std::string_view> f = SplitFields(line);
    int version = 0;
    // A line with any other field count or version is not a session line; the caller then tries
    // the activity format on it.
    if (f.size() != HistoryFieldCount || !ParseNumber(f[0], version) || version != HistoryFormatVersion)
        return std::nullopt;
    TSessionRecord r;
    const bool ok = ParseLocalTime(f[1], r.Time) && ParseReal(f[2], r.Minutes) && ParseCount(f[3], r.Turns) &&
                    ParseCount(f[4], r.Right) && ParseCount(f[5], r.Wrong) && ParseCount(f[6], r.Missed) &&
                    ParseCount(f[7], r.CharsInUse) && ParseReal(f[8], r.MeanWeight) &&
                    ParseCount(f[9], r.Rating) && ParseReal(f[10], r.CodeSpeed) &&
                    ParseReal(f[11], r.CharSpeed) && ParseReal(f[12], r.Frequency);
    // The counts and reals are already known to be non-negative; here the upper bounds are
    // checked, and at least one character must be in use.
    if (!ok || r.CharsInUse < 1 || r.CharsInUse > DrillAlphabetSize || r.Rating > HighestRating ||
        r.MeanWeight > WeightLimit)
        return std::nullopt;
    for (int i = 0; i < DrillAlphabetSize; ++i)
        if (!ParseReal(f[13 + i], r.Weights[i]) || r.Weights[i] > WeightLimit) return std::nullopt;
    return r;
}

TSessionHistory ParseSessionHistory(std::string_view text) {
    TSessionHistory history;
    // Reserves room for about one session per 300 bytes of text.
    history.Sessions.reserve(text.size() / 300 + 1);
    std::size_t start = 0;
    while (start < text.size()) {
        // A line ends at CR or LF, and CRLF is taken as one end, so "a\r\nb\n" gives "a" and "b"
        // with no empty line between.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
        // Empty lines and header lines are neither parsed nor counted as skipped.
        if (line.empty() || line.starts_with(HeaderStart)) continue;
        if (std::optional<TSessionRecord> record = ParseSessionRecord(line)) {
            history.Sessions.push_back(*record);
            continue;
        }
        if (std::optional<TActivityRecord> record = ParseActivityRecord(line)) {
            history.Activities.push_back(std::move(*record));
            continue;
        }
        // A line that fits neither format is counted, and it also counts as newer when its first
        // field is a number above ActivityFormatVersion.
        ++history.SkippedLines;
        int version = 0;
        const std::string_view first = line.substr(0, line.find(','));
        if (ParseNumber(first, version) && version > ActivityFormatVersion) ++history.NewerLines;
    }
    return history;
}

TSessionHistory ReadSessionHistory(const fs::path& path) {
    std::error_code ec;
    // A missing file, or one whose existence cannot be checked, gives an empty history instead of
    // an error.
    if (!fs::exists(path, ec)) return {};
    // The file is ASCII; reading it as bytes keeps a stray byte in its own (skipped) line.
    return ParseSessionHistory(ReadTextFile(path));
}

void AppendSessionRecord(const fs::path& path, const TSessionRecord& record) {
    AppendHistoryLine(path, FormatSessionRecord(record));
}

void AppendActivityRecord(const fs::path& path, const TActivityRecord& record) {
    AppendHistoryLine(path, FormatActivityRecord(record));
}

// An existing name keeps its position and gets the new value; a new name is added at the end, and
// that order is the order the fields are written.
void TActivityRecord::Set(std::string_view name, std::string_view value) {
    for (auto& [n, v] : Fields)
        if (n == name) {
            v = value;
            return;
        }
    Fields.emplace_back(name, value);
}

void TActivityRecord::SetNumber(std::string_view name, double value, int decimals) {
    std::string text;
    AppendFixed(text, value, decimals);
    Set(name, text);
}

void TActivityRecord::SetInt(std::string_view name, long long value) { Set(name, std::to_string(value)); }

const std::string* TActivityRecord::Find(std::string_view name) const {
    for (const auto& [n, v] : Fields)
        if (n == name) return &v;
    return nullptr;
}

// Gives nothing for a missing field, a value that is not wholly a number, or a non-finite value.
std::optional<double> TActivityRecord::Number(std::string_view name) const {
    const std::string* value = Find(name);
    double number = 0;
    if (!value || !ParseNumber(std::string_view(*value), number) || !std::isfinite(number)) return std::nullopt;
    return number;
}

std::string FormatActivityRecord(const TActivityRecord& r) {
    // Bad names throw here instead of writing a line that ParseActivityRecord would reject.
    if (!IsName(r.Kind, false)) throw std::invalid_argument("history record kind: " + r.Kind);
    std::string line;
    AppendInt(line, ActivityFormatVersion);
    line += ',';
    line += r.Kind;
    line += ',';
    AppendTimeAndMinutes(line, r.Time, r.Minutes);
    for (const auto& [name, value] : r.Fields) {
        if (!IsName(name, true)) throw std::invalid_argument("history field name: " + name);
        line += ',';
        line += name;
        line += '=';
        AppendEscaped(line, value);
    }
    return line;
}

std::optional<TActivityRecord> ParseActivityRecord(std::string_view line) {
    const std::vector<std::string_view> f = SplitFields(line);
    int version = 0;
    // At least the version, kind, time and minutes fields must be present; the fields after them
    // are optional.
    if (f.size() < 4 || !ParseNumber(f[0], version) || version != ActivityFormatVersion) return std::nullopt;
    TActivityRecord r;
    if (!IsName(f[1], false) || !ParseLocalTime(f[2], r.Time) || !ParseReal(f[3], r.Minutes)) return std::nullopt;
    r.Kind = f[1];
    for (std::size_t i = 4; i < f.size(); ++i) {
        const std::size_t equals = f[i].find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view name = f[i].substr(0, equals);
        std::optional<std::string> value = Unescaped(f[i].substr(equals + 1));
        // A repeated name rejects the whole line, so each name appears once and Find always
        // returns that one field.
        if (!IsName(name, true) || !value || r.Find(name)) return std::nullopt;
        r.Fields.emplace_back(name, std::move(*value));
    }
    return r;
}

namespace {

void AppendHistoryLine(const fs::path& path, const std::string& line) {
    const auto fail = [&] { return EFileError(FormatMessage(CannotCreateFileMessage, path.string())); };
    // O_APPEND puts every write at the current end of the file; a new file gets 0666 less the
    // umask.
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (file.get() < 0) throw fail();
    struct stat st {};
    // A folder, pipe or any other non-regular file is refused.
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) throw fail();

    std::string data;
    // An empty file gets the header first. Otherwise, when the last byte is not a line end, a CRLF
    // is written first so that the new record does not join a cut-off line.
    if (st.st_size == 0) {
        data = HistoryHeaderLine() + "\r\n";
    } else {
        char last = 0;
        if (::pread(file.get(), &last, 1, st.st_size - 1) != 1) throw fail();
        if (last != '\n' && last != '\r') data = "\r\n";
    }
    data += line;
    data += "\r\n";

    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(file.get(), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Take back a partial line so that nothing half-written stays behind.
            if (done > 0) [[maybe_unused]] const int undone = ::ftruncate(file.get(), st.st_size);
            throw fail();
        }
        done += static_cast<std::size_t>(n);
    }
    // The line counts as written only once fsync and close both succeed.
    if (::fsync(file.get()) != 0 || !file.close()) throw fail();
}

}  // namespace

THistoryTotals SummarizeHistory(const std::vector<TSessionRecord>& sessions, const TLocalTime& today) {
    THistoryTotals totals;
    totals.Sessions = static_cast<int>(sessions.size());
    std::set<int> days;
    double minutes = 0;
    for (const TSessionRecord& s : sessions) {
        minutes += s.Minutes;
        days.insert(DayNumber(s.Time));
    }
    totals.Hours = minutes / 60;
    totals.DaysPractised = static_cast<int>(days.size());
    int day = DayNumber(today);
    // For example, with days {10, 11, 12}: if today is 13 with no session yet, counting starts at
    // 12 and the streak is 3. If today is 14, day 13 is missing and the streak is 0.
    if (!days.contains(day)) --day;  // today is not over yet: yesterday's streak still counts
    while (days.contains(day)) {
        ++totals.CurrentStreak;
        --day;
    }
    return totals;
}

}  // namespace kelvo
