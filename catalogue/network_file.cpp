#include "catalogue/network_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "common/text.h"

namespace tavimo {
namespace {

constexpr std::array<std::u16string_view, 4> kClasses = {u"KTX", u"새마을", u"무궁화", u"통일호"};
constexpr std::u16string_view kWeekdays = u"월화수목금토일";

// Whether the eight bytes at `p` are printable ASCII: none has its top bit set, none is below
// 0x20 or 0x7F.
bool printableAscii8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kTops = 0x8080808080808080u;
    const std::uint64_t below = (w - kOnes * 0x20) & ~w & kTops;
    const std::uint64_t del = ((w ^ (kOnes * 0x7F)) - kOnes) & ~(w ^ (kOnes * 0x7F)) & kTops;
    return ((w & kTops) | below | del) == 0;
}

// The length in bytes of the character at text[i], or 0 where the bytes there are no valid
// UTF-8 or a control character other than a tab.
std::size_t characterLength(std::string_view text, std::size_t i) {
    const Utf8Character c = utf8CharacterAt(text, i);
    if ((c.cp < 0x20 && c.cp != '\t') || (c.cp >= 0x7F && c.cp < 0xA0))  // C0, DEL and C1
        return 0;
    return c.length;
}

// The offset of the first byte in `line` that is not valid UTF-8 or is a control character
// other than a tab, if any.
std::optional<std::size_t> badByte(std::string_view line) {
    for (std::size_t i = 0; i < line.size();) {
        if (i + 8 <= line.size() && printableAscii8(line.data() + i)) {
            i += 8;
            continue;
        }
        const std::size_t n = characterLength(line, i);
        if (n == 0)
            return i;
        i += n;
    }
    return std::nullopt;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool allDigits(std::string_view text, std::size_t count) {
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string shown(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string placeText(std::uint64_t line) {
    return "line " + std::to_string(line);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool fourDigits(const char* p) {
    return isDigit(p[0]) && isDigit(p[1]) && isDigit(p[2]) && isDigit(p[3]);
}

// Whether the n bytes at a and b are the same: a word or two, the last overlapping the one
// before, for a name, without a call.
template <typename Word>
bool sameWord(const char* a, const char* b) {
    Word x;
    Word y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x == y;
}

bool sameBytes(const char* a, const char* b, std::size_t n) {
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            if (!sameWord<std::uint64_t>(a + i, b + i))
                return false;
        }
        return sameWord<std::uint64_t>(a + n - 8, b + n - 8);
    }
    if (n >= 4)
        return sameWord<std::uint32_t>(a, b) && sameWord<std::uint32_t>(a + n - 4, b + n - 4);
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

std::size_t fourDigitNumber(const char* p) {
    return static_cast<std::size_t>((p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 +
                                    (p[3] - '0'));
}

// Appends the UTF-16 of the name that starts at text[0] and ends before its line's break: a
// line feed, or a carriage return and a line feed; the name's length in bytes, or nothing
// where it has a character other than printable ASCII and the three-byte characters (all of
// Hangul), or more than kMaxStationNameLength of them, or there is no line break, and then
// `out` is as it was. Any name the check of a line as a whole would pass, the reader can take
// the general way.
std::optional<std::size_t> appendPlainName(std::string_view text, std::u16string& out) {
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    // One unit more than a name may have: a longer one goes the general way.
    std::array<char16_t, kMaxStationNameLength + 1> units;
    std::size_t n = 0;
    for (std::size_t i = 0; i < size && n < units.size();) {
        const unsigned c = b[i];
        if (c - 0x20u < 0x5Fu) {
            units[n++] = static_cast<char16_t>(c);
            ++i;
            continue;
        }
        if ((c & 0xF0) == 0xE0 && i + 2 < size) {
            const unsigned c1 = b[i + 1];
            const unsigned c2 = b[i + 2];
            // E0 takes A0..BF second (no overlong form), ED 80..9F (no surrogate).
            const unsigned low = c == 0xE0 ? 0xA0 : 0x80;
            const unsigned high = c == 0xED ? 0x9F : 0xBF;
            if (c1 >= low && c1 <= high && (c2 & 0xC0) == 0x80) {
                units[n++] =
                    static_cast<char16_t>((c & 0x0F) << 12 | (c1 & 0x3F) << 6 | (c2 & 0x3F));
                i += 3;
                continue;
            }
        }
        if (c == '\n' || (c == '\r' && i + 1 < size && b[i + 1] == '\n')) {
            out.append(units.data(), n);
            return i;
        }
        break;
    }
    return std::nullopt;
}

// One record of the file: its fields by byte offset.
struct Field {
    std::string_view text;
    std::size_t column;  // 1-based
};

// Names met in the file, found by their text: open addressing over the names' places in a
// list the caller keeps, where `nameOf(place)` gives a name's text.
class NameIndex {
  public:
    // The place of the name `text` if it is there already; otherwise adds it at `place`.
    template <typename NameOf>
    std::optional<std::size_t> addIfNew(std::string_view text, std::size_t place, NameOf nameOf) {
        if ((count_ + 1) * 2 > slots_.size())
            grow(nameOf);
        std::uint16_t& slot = slots_[slotOf(text, nameOf)];
        if (slot != 0)
            return slot - 1u;
        slot = static_cast<std::uint16_t>(place + 1);
        ++count_;
        return std::nullopt;
    }

  private:
    // Eight bytes at a time, each word mixed in by a multiplication: names are short.
    static std::size_t hashOf(std::string_view text) {
        std::uint64_t h = text.size();
        std::size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, text.data() + i, 8);
            h = (h ^ w) * 0x9E3779B97F4A7C15u;
            h ^= h >> 32;
        }
        std::uint64_t tail = 0;
        if (i < text.size())
            std::memcpy(&tail, text.data() + i, text.size() - i);
        h = (h ^ tail) * 0x9E3779B97F4A7C15u;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    template <typename NameOf>
    std::size_t slotOf(std::string_view text, NameOf nameOf) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hashOf(text) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == 0 || nameOf(slots_[i] - 1u) == text)
                return i;
        }
    }
    template <typename NameOf>
    void grow(NameOf nameOf) {
        std::vector<std::uint16_t> old(std::max<std::size_t>(64, slots_.size() * 2));
        old.swap(slots_);
        for (const std::uint16_t place : old) {
            if (place != 0)
                slots_[slotOf(nameOf(place - 1u), nameOf)] = place;
        }
    }

    std::vector<std::uint16_t> slots_;  // place + 1, 0 for none; a power of two, at most half taken
    std::size_t count_ = 0;
};

// Reads a network file straight into a network's parts: one pass over its lines, every text
// converted once into the one store, the stops kept as their codes' numbers until the stations
// are all known.
class Reader {
  public:
    Reader(std::string_view bytes, BuiltInRunCode builtInRunCode)
        : bytes_(bytes), builtInRunCode_(builtInRunCode) {}

    // Reads the whole file. The parts are the network only when there is no fault.
    void read() {
        std::size_t at = 0;
        bool ended = false;
        bool sawEnd = false;
        while (!ended) {
            if (lineNumber_ > 0 && !sawEnd) {
                std::size_t after = plainStop(at);
                if (after == 0)
                    after = plainStation(at);
                if (after != 0) {
                    ++lineNumber_;
                    at = after;
                    continue;
                }
            }
            const std::size_t next = bytes_.find('\n', at);
            std::string_view line = bytes_.substr(
                at, next == std::string_view::npos ? std::string_view::npos : next - at);
            ended = next == std::string_view::npos;
            at = ended ? bytes_.size() : next + 1;
            if (ended && line.empty())
                break;
            ++lineNumber_;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (lineNumber_ > 1 && !sawEnd && plainRecord(line))
                continue;
            if (const auto bad = badByte(line)) {
                fault(*bad + 1, "byte 0x" + hex(static_cast<unsigned char>(line[*bad])) +
                                    " is no character of UTF-8 text");
                if (lineNumber_ == 1)
                    return finish(true);
                continue;
            }
            if (lineNumber_ == 1) {
                headRead_ = true;
                if (line != kNetworkFileHead) {
                    fault(1, "the file does not begin with " + shown(kNetworkFileHead));
                    // Not a network file: what follows would only be more of the same.
                    return finish(true);
                }
                continue;
            }
            if (sawEnd) {
                const std::size_t first = line.find_first_not_of(" \t");
                if (first != std::string_view::npos && line[first] != '#')
                    fault(first + 1, "text after the line \"end\"");
                continue;
            }
            sawEnd = record(line);
        }
        if (!headRead_)
            faultAt(1, 1, "the file is empty; it begins with " + shown(kNetworkFileHead));
        else if (!sawEnd)
            faultAt(lineNumber_ + 1, 1,
                    "the file ends before its last line \"end\": it is cut short");
        finish(false);
    }

    std::vector<NetworkFault>& faults() { return faults_; }
    std::uint64_t faultCount() const { return faultCount_; }
    NetworkParts& parts() { return parts_; }

  private:
    static std::string hex(unsigned char b) {
        constexpr char kDigits[] = "0123456789ABCDEF";
        return {kDigits[b >> 4], kDigits[b & 15]};
    }

    void fault(std::size_t column, std::string message) {
        faultAt(lineNumber_, column, std::move(message));
    }
    void faultAt(std::uint64_t line, std::size_t column, std::string message) {
        ++faultCount_;
        if (faults_.size() < kMaxNetworkFaults)
            faults_.push_back({line, column, std::move(message)});
    }

    // The blank-separated fields of a line, the rest of the line from field `restFrom` on
    // kept whole as one field, without its trailing blanks.
    struct Fields {
        std::array<Field, 7> items;  // only the first `count` are set
        std::size_t count = 0;
        std::size_t size() const { return count; }
        const Field& operator[](std::size_t i) const { return items[i]; }
        void push_back(const Field& f) {
            if (count < items.size())
                items[count++] = f;
        }
    };

    Fields split(std::string_view line, std::size_t restFrom) const {
        Fields fields;
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && isBlank(line[i]))
                ++i;
            if (i == line.size())
                break;
            std::size_t end = i;
            if (fields.size() == restFrom) {
                end = line.size();
                while (end > i && isBlank(line[end - 1]))
                    --end;
            } else {
                while (end < line.size() && !isBlank(line[end]))
                    ++end;
            }
            fields.push_back({line.substr(i, end - i), i + 1});
            i = end;
        }
        return fields;
    }

    // The stop at `at`, where its line is as the writer gives it ("stop 0001" or "stop 0001
    // 서울", ended by a line break) and the stop is taken without a fault: its line takes
    // more stops, and a name is that of its station, read and checked already. The offset
    // of the next line; 0 for any other line, which the general way reads.
    std::size_t plainStop(std::size_t at) {
        const char* p = bytes_.data() + at;
        const std::size_t left = bytes_.size() - at;
        if (left < 10 || p[0] != 's' || p[1] != 't' || p[2] != 'o' || p[3] != 'p' || p[4] != ' ' ||
            !fourDigits(p + 5) || !inLine_ || stops_ == kMaxNetworkStops ||
            lines_.back().line.stopCount == kMaxLineStops)
            return 0;
        const std::size_t number = fourDigitNumber(p + 5);
        const KnownStation* known = stationOfCode(number);
        std::size_t end = 9;
        if (p[9] == ' ') {
            if (known == nullptr || left < 11 + known->name.size() ||
                !sameBytes(p + 10, known->name.data(), known->name.size()))
                return 0;
            end = 10 + known->name.size();
        }
        if (p[end] == '\r' && end + 1 < left)
            ++end;
        if (p[end] != '\n')
            return 0;
        ++stops_;
        ++lines_.back().line.stopCount;
        parts_.stops.push_back(static_cast<std::uint32_t>(number));
        // A stop without its name is checked against the stations at the end.
        if (known == nullptr)
            unsure_.push_back({lineNumber_ + 1, 6, number, {}, 0});
        return at + end + 1;
    }

    // The same for a station: "station 0001 서울", ended by a line break, of a code and a name
    // no station has yet, whose name is plain text of at most kMaxStationNameLength
    // characters, converted as it is checked.
    std::size_t plainStation(std::size_t at) {
        const char* p = bytes_.data() + at;
        const std::size_t left = bytes_.size() - at;
        if (left < 15 || std::memcmp(p, "station ", 8) != 0 || !fourDigits(p + 8) || p[12] != ' ')
            return 0;
        const std::size_t number = fourDigitNumber(p + 8);
        if (stationOfCode(number) != nullptr)
            return 0;
        const auto textAt = static_cast<std::uint32_t>(parts_.text.size());
        const std::optional<std::size_t> length =
            appendPlainName(bytes_.substr(at + 13), parts_.text);
        if (!length)
            return 0;
        const std::string_view name(p + 13, *length);
        const std::size_t units = parts_.text.size() - textAt;
        if (name.empty() || isBlank(name.front()) || isBlank(name.back()) ||
            names_.addIfNew(name, known_.size(),
                            [this](std::size_t i) { return known_[i].name; })) {
            parts_.text.resize(textAt);
            return 0;
        }
        known_.push_back({name, lineNumber_ + 1});
        knownAt_[number] = static_cast<std::uint16_t>(known_.size());
        parts_.stations.push_back(
            {keep(std::string_view(p + 8, 4)), {textAt, static_cast<std::uint32_t>(units)}});
        return at + 13 + *length + (p[13 + *length] == '\r' ? 2 : 1);
    }

    // A stop or a station as the writer gives it ("stop 0001", "stop 0001 서울", "station 0001
    // 서울"), taken without splitting the line or checking its bytes one by one: its fields
    // are where that form puts them, and a stop's name that is the name of its station, read
    // and checked already, needs no check of its own. False for a line of any other form,
    // which takes the general way to the same result.
    bool plainRecord(std::string_view line) {
        constexpr std::string_view kStop = "stop ";
        constexpr std::string_view kStation = "station ";
        const auto plainName = [](std::string_view name) {
            return !name.empty() && !isBlank(name.front()) && !isBlank(name.back());
        };
        Fields f;
        if (line.starts_with(kStop)) {
            if (line.size() < 9 || !fourDigits(line.data() + 5))
                return false;
            f.push_back({line.substr(0, 4), 1});
            f.push_back({line.substr(5, 4), 6});
            if (line.size() > 9) {
                const std::string_view name = line.substr(10);
                if (line[9] != ' ' || !plainName(name))
                    return false;
                const KnownStation* known = stationOfCode(codeNumber(f[1].text));
                if ((known == nullptr || known->name != name) && badByte(name))
                    return false;
                f.push_back({name, 11});
            }
            stop(line, f);
            return true;
        }
        if (line.starts_with(kStation)) {
            if (line.size() < 14 || !fourDigits(line.data() + 8) || line[12] != ' ')
                return false;
            const std::string_view name = line.substr(13);
            if (!plainName(name) || badByte(name))
                return false;
            f.push_back({line.substr(0, 7), 1});
            f.push_back({line.substr(8, 4), 9});
            f.push_back({name, 14});
            station(line, f);
            return true;
        }
        return false;
    }

    // Reads one record; true for the line "end".
    bool record(std::string_view line) {
        const std::size_t first = skipBlanks(line, 0);
        if (first == line.size() || line[first] == '#')
            return false;
        std::size_t end = first;
        while (end < line.size() && !isBlank(line[end]))
            ++end;
        const std::string_view keyword = line.substr(first, end - first);
        if (keyword == "stop")
            stop(line, split(line, 2));
        else if (keyword == "station")
            station(line, split(line, 2));
        else if (keyword == "line")
            lineRecord(line, split(line, 2));
        else if (keyword == "runcode")
            runCode(line, split(line, 5));
        else if (keyword == "end") {
            if (const std::size_t after = skipBlanks(line, end); after < line.size())
                fault(after + 1, "text after \"end\"");
            return true;
        } else
            fault(first + 1, shown(keyword) +
                                 " is no record of a network file (station, line, stop, "
                                 "runcode or end)");
        return false;
    }

    static std::size_t skipBlanks(std::string_view line, std::size_t from) {
        while (from < line.size() && isBlank(line[from]))
            ++from;
        return from;
    }

    bool code(const Field& field, std::size_t digits, std::string_view what) {
        if (allDigits(field.text, digits))
            return true;
        fault(field.column, std::string(what) + " " + shown(field.text) + " is not " +
                                (digits == 4 ? "four" : "two") + " digits");
        return false;
    }

    bool name(const Field& field, std::string_view what) {
        // UTF-16 units of valid UTF-8: one for each lead byte, two for a four-byte one.
        std::size_t units = 0;
        for (const char c : field.text) {
            const auto b = static_cast<unsigned char>(c);
            units += (b & 0xC0) != 0x80 ? (b >= 0xF0 ? 2 : 1) : 0;
        }
        if (units <= kMaxStationNameLength)
            return true;
        fault(field.column, std::string(what) + " " + shown(field.text) + " is longer than " +
                                std::to_string(kMaxStationNameLength) + " characters");
        return false;
    }

    bool enough(const Fields& fields, std::size_t wanted, std::string_view line,
                std::string_view what) {
        if (fields.size() >= wanted)
            return true;
        fault(line.size() + 1, std::string(fields[0].text) + " without " + std::string(what));
        return false;
    }

    // Keeps checked UTF-8 text, or UTF-16 text, in the parts' store.
    NetworkParts::Text keep(std::string_view utf8) {
        const auto at = static_cast<std::uint32_t>(parts_.text.size());
        appendFromUtf8(parts_.text, utf8);
        return {at, static_cast<std::uint32_t>(parts_.text.size() - at)};
    }
    NetworkParts::Text keep(std::u16string_view text) {
        const auto at = static_cast<std::uint32_t>(parts_.text.size());
        parts_.text += text;
        return {at, static_cast<std::uint32_t>(text.size())};
    }

    void station(std::string_view line, const Fields& f) {
        if (!enough(f, 2, line, "a code") || !code(f[1], 4, "station code") ||
            !enough(f, 3, line, "a name") || !name(f[2], "station name"))
            return;
        const std::size_t number = codeNumber(f[1].text);
        if (const KnownStation* known = stationOfCode(number)) {
            fault(f[1].column, "station code " + std::string(f[1].text) +
                                   " is a station already (" + placeText(known->line) + ")");
            return;
        }
        if (const auto first = names_.addIfNew(f[2].text, known_.size(),
                                               [this](std::size_t i) { return known_[i].name; })) {
            fault(f[2].column, "station name " + shown(f[2].text) + " is a station already (" +
                                   placeText(known_[*first].line) + ")");
            return;
        }
        known_.push_back({f[2].text, lineNumber_});
        knownAt_[number] = static_cast<std::uint16_t>(known_.size());
        parts_.stations.push_back({keep(f[1].text), keep(f[2].text)});
    }

    void lineRecord(std::string_view line, const Fields& f) {
        closeLine();
        inLine_ = false;
        sawLine_ = true;
        if (!enough(f, 2, line, "a number") || !code(f[1], 2, "line number") ||
            !enough(f, 3, line, "a name") || !name(f[2], "line name"))
            return;
        const int number = (f[1].text[0] - '0') * 10 + (f[1].text[1] - '0');
        if (lineAt_[static_cast<std::size_t>(number)] != 0) {
            fault(f[1].column, "line " + std::string(f[1].text) + " is a line already (" +
                                   placeText(lineAt_[static_cast<std::size_t>(number)]) + ")");
            return;
        }
        if (const auto first = lineNames_.addIfNew(
                f[2].text, lines_.size(), [this](std::size_t i) { return lines_[i].name; })) {
            fault(f[2].column, "line name " + shown(f[2].text) + " is a line already (" +
                                   placeText(lines_[*first].at) + ")");
            return;
        }
        lineAt_[static_cast<std::size_t>(number)] = lineNumber_;
        lines_.push_back(
            {{number, keep(f[2].text), static_cast<std::uint32_t>(parts_.stops.size()), 0},
             lineNumber_,
             f[2].text});
        inLine_ = true;
    }

    void stop(std::string_view line, const Fields& f) {
        if (!sawLine_) {
            fault(f[0].column, "stop before any line");
            return;
        }
        if (!inLine_)
            return;  // the line it belongs to is faulty and was reported
        if (!enough(f, 2, line, "a station code") || !code(f[1], 4, "stop"))
            return;
        if (stops_ == kMaxNetworkStops) {
            fault(f[0].column,
                  "more than " + std::to_string(kMaxNetworkStops) + " stops in all lines together");
            return;
        }
        PendingLine& pending = lines_.back();
        if (pending.line.stopCount == kMaxLineStops) {
            fault(f[0].column, "more than " + std::to_string(kMaxLineStops) + " stops on line " +
                                   std::to_string(pending.line.number));
            return;
        }
        ++stops_;
        ++pending.line.stopCount;
        const std::size_t number = codeNumber(f[1].text);
        parts_.stops.push_back(static_cast<std::uint32_t>(number));
        // A stop of a station read already, named as it or not at all, is right whatever
        // follows; any other waits for the end of the file, where every station is known.
        const std::string_view stopName = f.size() > 2 ? f[2].text : std::string_view();
        const KnownStation* known = stationOfCode(number);
        if (known == nullptr || (!stopName.empty() && stopName != known->name))
            unsure_.push_back(
                {lineNumber_, f[1].column, number, stopName, f.size() > 2 ? f[2].column : 0});
    }

    void runCode(std::string_view line, const Fields& f) {
        if (!enough(f, 2, line, "a code") || !code(f[1], 4, "RunCode"))
            return;
        if (f.size() < 4) {
            if (f.size() == 3 && std::find(kClasses.begin(), kClasses.end(), fromUtf8(f[2].text)) !=
                                     kClasses.end()) {
                fault(line.size() + 1, "RunCode " + std::string(f[1].text) + " has no label");
            } else {
                fault(line.size() + 1,
                      "runcode without " + std::string(f.size() == 2 ? "a class" : "a label"));
            }
            return;
        }
        if (f.size() > 5) {
            fault(f[5].column, "text after the days of RunCode " + std::string(f[1].text));
            return;
        }
        const std::u16string codeText = fromUtf8(f[1].text);
        if (builtInRunCode_ != nullptr && builtInRunCode_(codeText)) {
            fault(f[1].column, "RunCode " + std::string(f[1].text) + " is a built-in RunCode");
            return;
        }
        const auto [byCode, newCode] = runCodes_.try_emplace(std::string(f[1].text), lineNumber_);
        if (!newCode) {
            fault(f[1].column, "RunCode " + std::string(f[1].text) + " is defined already (" +
                                   placeText(byCode->second) + ")");
            return;
        }
        const std::u16string trainClass = fromUtf8(f[2].text);
        if (std::find(kClasses.begin(), kClasses.end(), trainClass) == kClasses.end()) {
            fault(f[2].column,
                  "class " + shown(f[2].text) + " is none of KTX, 새마을, 무궁화, 통일호");
            return;
        }
        const std::u16string label = fromUtf8(f[3].text);
        if (label.size() > kMaxRunCodeLabelLength) {
            fault(f[3].column, "label " + shown(f[3].text) + " is longer than " +
                                   std::to_string(kMaxRunCodeLabelLength) + " characters");
            return;
        }
        std::u16string days;
        if (f.size() == 5) {
            days = fromUtf8(f[4].text);
            std::size_t from = 0;
            bool inOrder = !days.empty();
            for (const char16_t day : days) {
                const std::size_t at = kWeekdays.find(day, from);
                if (at == std::u16string_view::npos) {
                    inOrder = false;
                    break;
                }
                from = at + 1;
            }
            if (!inOrder) {
                fault(f[4].column, "days " + shown(f[4].text) +
                                       " are not weekdays of 월화수목금토일, each once, in order");
                return;
            }
        } else {
            fault(line.size() + 1, "RunCode " + std::string(f[1].text) + " without its days");
            return;
        }
        parts_.runCodes.push_back({keep(codeText), keep(label), keep(trainClass), keep(days)});
    }

    // Checks the last line's stops once the line is complete.
    void closeLine() {
        if (!inLine_ || lines_.empty())
            return;
        const PendingLine& pending = lines_.back();
        if (pending.line.stopCount == 0)
            faultAt(pending.at, 1, "line " + std::to_string(pending.line.number) + " has no stops");
    }

    void finish(bool notNetwork) {
        if (!notNetwork) {
            closeLine();
            // The stops against the stations, which may stand anywhere in the file.
            for (const UnsureStop& stop : unsure_) {
                const KnownStation* known = stationOfCode(stop.code);
                const std::string_view name = known ? known->name : std::string_view();
                if (known == nullptr) {
                    faultAt(stop.line, stop.column,
                            "stop " + code4(stop.code) + " is no station of the network");
                } else if (!stop.name.empty() && stop.name != name) {
                    faultAt(stop.line, stop.nameColumn,
                            "stop " + code4(stop.code) + " is station " + shown(name) + ", not " +
                                shown(stop.name));
                }
            }
            std::sort(faults_.begin(), faults_.end(),
                      [](const NetworkFault& a, const NetworkFault& b) {
                          return a.line < b.line || (a.line == b.line && a.column < b.column);
                      });
        }
        if (faultCount_ != 0) {
            parts_ = {};
            return;
        }
        std::sort(lines_.begin(), lines_.end(), [](const PendingLine& a, const PendingLine& b) {
            return a.line.number < b.line.number;
        });
        parts_.lines.reserve(lines_.size());
        for (const PendingLine& pending : lines_)
            parts_.lines.push_back(pending.line);
        // The codes' numbers to their stations' places, and the stations in code order.
        for (std::uint32_t& stop : parts_.stops)
            stop = knownAt_[stop] - 1u;
        parts_.codeOrder.reserve(known_.size());
        for (const std::uint16_t place : knownAt_) {
            if (place != 0)
                parts_.codeOrder.push_back(place - 1u);
        }
    }

    // A stop whose station or name is checked once the whole file is read.
    struct UnsureStop {
        std::uint64_t line;
        std::size_t column;
        std::size_t code;       // as a number
        std::string_view name;  // in the input
        std::size_t nameColumn;
    };
    // A station by its code's number: its name in the input and the line of its record.
    struct KnownStation {
        std::string_view name;
        std::uint64_t line = 0;
    };
    struct PendingLine {
        NetworkParts::Line line;
        std::uint64_t at;       // the file's line of its record
        std::string_view name;  // in the input
    };

    const KnownStation* stationOfCode(std::size_t number) const {
        return knownAt_[number] == 0 ? nullptr : &known_[knownAt_[number] - 1u];
    }

    static std::size_t codeNumber(std::string_view digits) {
        std::size_t n = 0;
        for (const char c : digits)
            n = n * 10 + static_cast<std::size_t>(c - '0');
        return n;
    }
    static std::string code4(std::size_t n) {
        return {static_cast<char>('0' + n / 1000 % 10), static_cast<char>('0' + n / 100 % 10),
                static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
    }

    std::string_view bytes_;
    BuiltInRunCode builtInRunCode_;
    std::uint64_t lineNumber_ = 0;
    bool headRead_ = false;
    bool inLine_ = false;  // the last line record was read without fault
    bool sawLine_ = false;
    std::size_t stops_ = 0;
    std::vector<NetworkFault> faults_;  // in order of position once read, at most kMaxNetworkFaults
    std::uint64_t faultCount_ = 0;
    NetworkParts parts_;
    // The stations read, in the order of parts_.stations, and each code's place among them
    // plus one (0: none), small enough for the table of all ten thousand codes to be cheap to
    // clear.
    std::vector<KnownStation> known_;
    std::vector<std::uint16_t> knownAt_ = std::vector<std::uint16_t>(10000);
    NameIndex names_;                                // the names of known_
    std::array<std::uint64_t, kMaxLines> lineAt_{};  // the record's line, 0: none
    NameIndex lineNames_;                            // the names of lines_
    std::map<std::string, std::uint64_t, std::less<>> runCodes_;
    std::vector<PendingLine> lines_;  // in the file's order until the end
    std::vector<UnsureStop> unsure_;
};

}  // namespace

NetworkReading readNetwork(std::string_view bytes, BuiltInRunCode builtInRunCode) {
    Reader reader(bytes, builtInRunCode);
    reader.read();
    NetworkReading reading;
    reading.faults = std::move(reader.faults());
    reading.faultCount = reader.faultCount();
    if (reading.ok())
        reading.data = reader.parts().data();
    return reading;
}

NetworkLoad loadNetwork(std::string_view bytes, BuiltInRunCode builtInRunCode) {
    Reader reader(bytes, builtInRunCode);
    reader.read();
    NetworkLoad load;
    load.faults = std::move(reader.faults());
    load.faultCount = reader.faultCount();
    if (load.ok())
        load.network = std::make_shared<const Network>(std::move(reader.parts()));
    return load;
}

std::string writeNetwork(const NetworkData& data) {
    std::string out;
    out += kNetworkFileHead;
    out += "\n# The stations, lines and running days of this timetable set.\n";
    out += "# Format: docs/timetable-format.md of Tavimo.\n\n";
    for (const auto& station : data.stations) {
        out += "station ";
        out += toUtf8(station.code);
        out += ' ';
        out += toUtf8(station.name);
        out += '\n';
    }
    std::map<std::u16string_view, std::u16string_view> names;
    for (const auto& station : data.stations)
        names.emplace(station.code, station.name);
    for (const auto& line : data.lines) {
        out += "\nline ";
        out.push_back(static_cast<char>('0' + line.number / 10 % 10));
        out.push_back(static_cast<char>('0' + line.number % 10));
        out += ' ';
        out += toUtf8(line.name);
        out += '\n';
        for (const std::u16string& stop : line.stops) {
            out += "stop ";
            out += toUtf8(stop);
            if (const auto it = names.find(stop); it != names.end()) {
                out += ' ';
                out += toUtf8(it->second);
            }
            out += '\n';
        }
    }
    if (!data.runCodes.empty())
        out += '\n';
    for (const auto& code : data.runCodes) {
        out += "runcode ";
        out += toUtf8(code.code);
        out += ' ';
        out += toUtf8(code.trainClass);
        out += ' ';
        out += toUtf8(code.label);
        out += ' ';
        out += toUtf8(code.days);
        out += '\n';
    }
    out += "\nend\n";
    return out;
}

std::string faultText(std::string_view fileName, const NetworkFault& fault) {
    return std::string(fileName) + ":" + std::to_string(fault.line) + ":" +
           std::to_string(fault.column) + ": " + fault.message;
}

}  // namespace tavimo
