#include "timetable/row_ends.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo {
namespace {

std::size_t expectedEnd(std::string_view bytes) {
    const std::size_t at = bytes.find_first_of("/=");
    return at == std::string_view::npos ? bytes.size() : at;
}

// Every way the processor runs gives the plain answer, wherever the end stands against the
// steps of its vectors, and the bytes that share its vector test ("-", "?", and the same bits
// with the top bit set) are never taken for an end.
TEST(RowEnds, EverySearchFindsTheFirstSlashOrEquals) {
    std::vector<std::string> inputs = {"", "/", "=", "0000\t1234", "-?-?", "\xAF\xBD\xAD\xBF"};
    for (const char end : {'/', '='}) {
        for (std::size_t length : {1u, 15u, 16u, 17u, 63u, 64u, 65u, 127u, 128u, 129u, 300u}) {
            for (std::size_t at = 0; at <= length; ++at) {
                // Candidates that are not ends before it, and a row's usual bytes.
                std::string bytes(length, '0');
                for (std::size_t k = 0; k < length; ++k)
                    bytes[k] = "0123\t-?\xAF"[k % 8];
                if (at < length)
                    bytes[at] = end;
                inputs.push_back(bytes);
            }
        }
    }
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int k = 0; k < 200; ++k) {
        std::string bytes(static_cast<std::size_t>(byte(random)) * 3, '\0');
        for (char& b : bytes) {
            const int value = byte(random);
            b = value < 4 ? "/=-?"[value] : static_cast<char>(value | (value < 128 ? 0x40 : 0));
        }
        inputs.push_back(bytes);
    }

    ASSERT_FALSE(rowEndSearches().empty());
    for (const RowEndSearch& search : rowEndSearches()) {
        for (const std::string& bytes : inputs) {
            // From every start of the first few, so that the vectors stand at every alignment.
            for (std::size_t from = 0; from < std::min<std::size_t>(bytes.size(), 3); ++from) {
                const std::string_view rest = std::string_view(bytes).substr(from);
                ASSERT_EQ(search.find(rest.data(), rest.size()), expectedEnd(rest))
                    << search.name << " on " << bytes.size() << " bytes from " << from;
            }
        }
    }
    EXPECT_EQ(findRowEnd("0000\t-?/=", 9), 7u);
}

}  // namespace
}  // namespace tavimo
