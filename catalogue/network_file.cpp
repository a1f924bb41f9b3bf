#include "catalogue/network_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>

namespace tavimo {
namespace {

constexpr std::array<std::u16string_view, 4> kClasses = {u"KTX", u"새마을", u"무궁화", u"통일호"};
constexpr std::u16string_view kWeekdays = u"월화수목금토일";

// UTF-8 to UTF-16 for text already known to be valid.
std::u16string decode(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        char32_t c;
        std::size_t n;
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if (b < 0xE0) {
            c = b & 0x1Fu;
            n = 2;
        } else if (b < 0xF0) {
            c = b & 0x0Fu;
            n = 3;
        } else {
            c = b & 0x07u;
            n = 4;
        }
        for (std::size_t k = 1; k < n; ++k)
            c = c << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3Fu);
        if (c >= 0x10000) {
            c -= 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(c));
        }
        i += n;
    }
    return text;
}

void encode(std::string& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | c >> 6));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | c >> 12));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | c >> 18));
            out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

// The offset of the first byte in `line` that is not valid UTF-8 or is a control character
// other than a tab, if any.
std::optional<std::size_t> badByte(std::string_view line) {
    for (std::size_t i = 0; i < line.size();) {
        // Eight printable ASCII bytes at once: none has its top bit set, none is below 0x20
        // or 0x7F.
        if (i + 8 <= line.size()) {
            std::uint64_t w;
            std::memcpy(&w, line.data() + i, 8);
            constexpr std::uint64_t kOnes = 0x0101010101010101u;
            constexpr std::uint64_t kTops = 0x8080808080808080u;
            const std::uint64_t below = (w - kOnes * 0x20) & ~w & kTops;
            const std::uint64_t del =
                ((w ^ (kOnes * 0x7F)) - kOnes) & ~(w ^ (kOnes * 0x7F)) & kTops;
            if (((w & kTops) | below | del) == 0) {
                i += 8;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(line[i]);
        if (b < 0x80) {
            if ((b < 0x20 && b != '\t') || b == 0x7F)
                return i;
            ++i;
            continue;
        }
        std::size_t n;
        char32_t c;
        if (b >= 0xC2 && b < 0xE0) {
            n = 2;
            c = b & 0x1Fu;
        } else if (b >= 0xE0 && b < 0xF0) {
            n = 3;
            c = b & 0x0Fu;
        } else if (b >= 0xF0 && b < 0xF5) {
            n = 4;
            c = b & 0x07u;
        } else {
            return i;
        }
        if (i + n > line.size())
            return i;
        for (std::size_t k = 1; k < n; ++k) {
            const auto t = static_cast<unsigned char>(line[i + k]);
            if ((t & 0xC0) != 0x80)
                return i;
            c = c << 6 | (t & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
            (c >= 0xD800 && c < 0xE000))
            return i;
        // C1 controls.
        if (c >= 0x80 && c < 0xA0)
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

// One record of the file: its fields by byte offset.
struct Field {
    std::string_view text;
    std::size_t column = 0;  // 1-based
};

class Reader {
  public:
    Reader(std::string_view bytes, BuiltInRunCode builtInRunCode)
        : bytes_(bytes), builtInRunCode_(builtInRunCode) {}

    NetworkReading read() {
        std::size_t at = 0;
        bool ended = false;
        bool sawEnd = false;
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
        std::array<Field, 7> items;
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
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            return false;
        std::size_t end = first;
        while (end < line.size() && !isBlank(line[end]))
            ++end;
        const std::string_view keyword = line.substr(first, end - first);
        const std::size_t after = line.find_first_not_of(" \t", end);
        const Field head[2] = {
            {keyword, first + 1},
            {after == std::string_view::npos ? std::string_view() : line.substr(after), after + 1}};
        if (keyword == "station")
            station(line);
        else if (keyword == "line")
            lineRecord(line);
        else if (keyword == "stop")
            stop(line);
        else if (keyword == "runcode")
            runCode(line);
        else if (keyword == "end") {
            if (after != std::string_view::npos)
                fault(head[1].column, "text after \"end\"");
            return true;
        } else
            fault(head[0].column, shown(keyword) +
                                      " is no record of a network file (station, line, stop, "
                                      "runcode or end)");
        return false;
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

    void station(std::string_view line) {
        const Fields f = split(line, 2);
        if (!enough(f, 2, line, "a code") || !code(f[1], 4, "station code") ||
            !enough(f, 3, line, "a name") || !name(f[2], "station name"))
            return;
        const std::size_t number = codeNumber(f[1].text);
        if (stationOfCode_[number].name.data() != nullptr) {
            fault(f[1].column, "station code " + std::string(f[1].text) +
                                   " is a station already (" +
                                   placeText(stationOfCode_[number].line) + ")");
            return;
        }
        const auto [byName, newName] = names_.try_emplace(f[2].text, lineNumber_);
        if (!newName) {
            fault(f[2].column, "station name " + shown(f[2].text) + " is a station already (" +
                                   placeText(byName->second) + ")");
            return;
        }
        stationOfCode_[number] = {f[2].text, lineNumber_};
        reading_.data.stations.push_back({ascii(f[1].text), decode(f[2].text)});
    }

    void lineRecord(std::string_view line) {
        closeLine();
        inLine_ = false;
        sawLine_ = true;
        const Fields f = split(line, 2);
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
        lines_.push_back({{number, decode(f[2].text), {}}, {}, lineNumber_});
        inLine_ = true;
    }

    void stop(std::string_view line) {
        const Fields f = split(line, 2);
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

    void runCode(std::string_view line) {
        const Fields f = split(line, 5);
        if (!enough(f, 2, line, "a code") || !code(f[1], 4, "RunCode"))
            return;
        if (f.size() < 4) {
            if (f.size() == 3 &&
                std::find(kClasses.begin(), kClasses.end(), decode(f[2].text)) != kClasses.end()) {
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
        const std::u16string codeText = decode(f[1].text);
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
        const std::u16string trainClass = decode(f[2].text);
        if (std::find(kClasses.begin(), kClasses.end(), trainClass) == kClasses.end()) {
            fault(f[2].column,
                  "class " + shown(f[2].text) + " is none of KTX, 새마을, 무궁화, 통일호");
            return;
        }
        const std::u16string label = decode(f[3].text);
        if (label.size() > kMaxRunCodeLabelLength) {
            fault(f[3].column, "label " + shown(f[3].text) + " is longer than " +
                                   std::to_string(kMaxRunCodeLabelLength) + " characters");
            return;
        }
        std::u16string days;
        if (f.size() == 5) {
            days = decode(f[4].text);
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
                    const std::string_view name = stationOfCode_[stop.code].name;
                    if (name.data() == nullptr) {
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
    std::vector<KnownStation> stationOfCode_ = std::vector<KnownStation>(10000);
    std::unordered_map<std::string_view, std::uint64_t> names_;  // views into the input
    std::array<std::uint64_t, kMaxLines> lineAt_{};              // the record's line, 0: none
    std::unordered_map<std::string_view, std::uint64_t> lineNames_;
    std::map<std::string, std::uint64_t, std::less<>> runCodes_;
    std::vector<PendingLine> lines_;
};

}  // namespace

NetworkReading readNetwork(std::string_view bytes, BuiltInRunCode builtInRunCode) {
    return Reader(bytes, builtInRunCode).read();
}

std::string writeNetwork(const NetworkData& data) {
    std::string out;
    out += kNetworkFileHead;
    out += "\n# The stations, lines and running days of this timetable set.\n";
    out += "# Format: docs/timetable-format.md of Tavimo.\n\n";
    for (const auto& station : data.stations) {
        out += "station ";
        encode(out, station.code);
        out += ' ';
        encode(out, station.name);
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
        encode(out, line.name);
        out += '\n';
        for (const std::u16string& stop : line.stops) {
            out += "stop ";
            encode(out, stop);
            if (const auto it = names.find(stop); it != names.end()) {
                out += ' ';
                encode(out, it->second);
            }
            out += '\n';
        }
    }
    if (!data.runCodes.empty())
        out += '\n';
    for (const auto& code : data.runCodes) {
        out += "runcode ";
        encode(out, code.code);
        out += ' ';
        encode(out, code.trainClass);
        out += ' ';
        encode(out, code.label);
        out += ' ';
        encode(out, code.days);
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
