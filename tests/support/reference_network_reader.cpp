#include "tests/support/reference_network_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>

#include "common/text.h"

namespace tavimo::testing {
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

// The offset of the first byte of the whole file that makes a fault of its line, as badByte
// finds them line by line: the line breaks are no fault, a carriage return only before a line
// feed or at the end. text.size() when there is none. One pass over a clean file spares the
// reader the check of every line.
std::size_t firstBadByte(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned b = bytes[i];
        if (b - 0x20u < 0x5Fu || b == '\t' || b == '\n') {  // printable ASCII, a tab, a line feed
            ++i;
            continue;
        }
        // Three bytes of a lead from E1 to EC (every Hangul syllable but the last few
        // thousand), EE or EF: any two continuation bytes make a valid character.
        if (b >= 0xE1 && b != 0xED && b < 0xF0 && i + 2 < text.size() &&
            (bytes[i + 1] & 0xC0) == 0x80 && (bytes[i + 2] & 0xC0) == 0x80) {
            i += 3;
            continue;
        }
        if (b == '\r' && (i + 1 == text.size() || text[i + 1] == '\n')) {
            ++i;
            continue;
        }
        const std::size_t n = characterLength(text, i);
        if (n == 0)
            return i;
        i += n;
    }
    return text.size();
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool allDigits(std::string_view text, std::size_t count) {
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string shown(std::string_view text) {
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}

std::string placeText(std::uint64_t line) {
    return "line " + std::to_string(line);
}

// One record of the file: its fields by byte offset.
struct Field {
    std::string_view text;
    std::size_t column;  // 1-based
};

class Reader {
  public:
    Reader(std::string_view bytes, BuiltInRunCode builtInRunCode)
        : bytes_(bytes), builtInRunCode_(builtInRunCode) {}

    NetworkReading read() {
        std::size_t at = 0;
        bool ended = false;
        bool sawEnd = false;
        // Lines wholly before the first faulty byte need no check of their own.
        const std::size_t firstBad = firstBadByte(bytes_);
        while (!ended) {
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
            if (const auto bad = at > firstBad ? badByte(line) : std::nullopt) {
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
        return finish(false);
    }

  private:
    static std::string hex(unsigned char b) {
        constexpr char kDigits[] = "0123456789ABCDEF";
        return {kDigits[b >> 4], kDigits[b & 15]};
    }

    void fault(std::size_t column, std::string message) {
        faultAt(lineNumber_, column, std::move(message));
    }
    void faultAt(std::uint64_t line, std::size_t column, std::string message) {
        ++reading_.faultCount;
        if (reading_.faults.size() < kMaxNetworkFaults)
            reading_.faults.push_back({line, column, std::move(message)});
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
        const auto [byName, newName] = names_.try_emplace(f[2].text, lineNumber_);
        if (!newName) {
            fault(f[2].column, "station name " + shown(f[2].text) + " is a station already (" +
                                   placeText(byName->second) + ")");
            return;
        }
        known_.push_back({f[2].text, lineNumber_});
        knownAt_[number] = static_cast<std::uint16_t>(known_.size());
        reading_.data.stations.push_back({ascii(f[1].text), fromUtf8(f[2].text)});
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
        const auto [byName, newName] = lineNames_.try_emplace(f[2].text, lineNumber_);
        if (!newName) {
            fault(f[2].column, "line name " + shown(f[2].text) + " is a line already (" +
                                   placeText(byName->second) + ")");
            return;
        }
        lineAt_[static_cast<std::size_t>(number)] = lineNumber_;
        lines_.push_back({{number, fromUtf8(f[2].text), {}}, {}, lineNumber_});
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
        if (pending.line.stops.size() == kMaxLineStops) {
            fault(f[0].column, "more than " + std::to_string(kMaxLineStops) + " stops on line " +
                                   std::to_string(pending.line.number));
            return;
        }
        ++stops_;
        pending.line.stops.push_back(ascii(f[1].text));
        pending.stops.push_back({lineNumber_, f[1].column, codeNumber(f[1].text),
                                 f.size() > 2 ? f[2].text : std::string_view(),
                                 f.size() > 2 ? f[2].column : 0});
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
        reading_.data.runCodes.push_back({codeText, label, trainClass, days});
    }

    // Checks the last line's stops once the line is complete.
    void closeLine() {
        if (!inLine_ || lines_.empty())
            return;
        PendingLine& pending = lines_.back();
        if (pending.line.stops.empty())
            faultAt(pending.at, 1, "line " + std::to_string(pending.line.number) + " has no stops");
    }

    NetworkReading finish(bool notNetwork) {
        if (!notNetwork) {
            closeLine();
            // The stops against the stations, which may stand anywhere in the file.
            for (const PendingLine& pending : lines_) {
                for (const PendingStop& stop : pending.stops) {
                    const KnownStation* known = stationOfCode(stop.code);
                    const std::string_view name = known ? known->name : std::string_view();
                    if (known == nullptr) {
                        faultAt(stop.line, stop.column,
                                "stop " + code4(stop.code) + " is no station of the network");
                    } else if (!stop.name.empty() && stop.name != name) {
                        faultAt(stop.line, stop.nameColumn,
                                "stop " + code4(stop.code) + " is station " + shown(name) +
                                    ", not " + shown(stop.name));
                    }
                }
            }
            std::sort(reading_.faults.begin(), reading_.faults.end(),
                      [](const NetworkFault& a, const NetworkFault& b) {
                          return a.line < b.line || (a.line == b.line && a.column < b.column);
                      });
        }
        if (reading_.faultCount != 0) {
            reading_.data = {};
            return std::move(reading_);
        }
        std::sort(lines_.begin(), lines_.end(), [](const PendingLine& a, const PendingLine& b) {
            return a.line.number < b.line.number;
        });
        for (PendingLine& pending : lines_)
            reading_.data.lines.push_back(std::move(pending.line));
        return std::move(reading_);
    }

    struct PendingStop {
        std::uint64_t line;
        std::size_t column;
        std::size_t code;       // as a number
        std::string_view name;  // in the input
        std::size_t nameColumn;
    };
    // A station by its code's number: its name in the input and the line of its record.
    struct KnownStation {
        std::string_view name;  // no data: no station has the code
        std::uint64_t line = 0;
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
    // Digits, as they are.
    static std::u16string ascii(std::string_view text) { return {text.begin(), text.end()}; }
    struct PendingLine {
        NetworkData::Line line;
        std::vector<PendingStop> stops;
        std::uint64_t at;  // the file's line of its record
    };

    std::string_view bytes_;
    BuiltInRunCode builtInRunCode_;
    std::uint64_t lineNumber_ = 0;
    bool headRead_ = false;
    bool inLine_ = false;  // the last line record was read without fault
    bool sawLine_ = false;
    std::size_t stops_ = 0;
    NetworkReading reading_;
    // The stations read, and each code's place among them plus one (0: none), small enough
    // for the table of all ten thousand codes to be cheap to clear.
    std::vector<KnownStation> known_;
    std::vector<std::uint16_t> knownAt_ = std::vector<std::uint16_t>(10000);
    std::unordered_map<std::string_view, std::uint64_t> names_;  // views into the input
    std::array<std::uint64_t, kMaxLines> lineAt_{};              // the record's line, 0: none
    std::unordered_map<std::string_view, std::uint64_t> lineNames_;
    std::map<std::string, std::uint64_t, std::less<>> runCodes_;
    std::vector<PendingLine> lines_;
};

}  // namespace

NetworkReading referenceReadNetwork(std::string_view bytes, BuiltInRunCode builtInRunCode) {
    return Reader(bytes, builtInRunCode).read();
}

}  // namespace tavimo::testing
