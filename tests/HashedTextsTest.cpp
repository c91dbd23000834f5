#include "base/HashedTexts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>

using namespace pasavel;

// Checked against the standard library's map on many short texts alike
// (prefixes of one another, the empty text, texts that differ in one
// character), so that the table grows many times.
TEST(HashedTexts, NumbersTextsAsAMapWould)
{
    std::mt19937 random(7);
    HashedTexts<char16_t> texts;
    std::unordered_map<std::u16string, std::size_t> expected;
    for (int round = 0; round < 20000; ++round) {
        std::u16string text(random() % 6, u'a');
        for (char16_t& character : text)
            character = static_cast<char16_t>(u'a' + random() % 3);
        const auto known = expected.find(text);
        if (round % 3 == 0) {
            const std::optional<std::size_t> found = texts.find(text);
            ASSERT_EQ(found.has_value(), known != expected.end());
            if (found) {
                ASSERT_EQ(*found, known->second);
            }
            continue;
        }
        const std::size_t number = texts.number(text);
        if (known == expected.end())
            expected.emplace(text, expected.size());
        ASSERT_EQ(number, expected.at(text));
    }
    EXPECT_EQ(texts.size(), expected.size());
    texts.clear();
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(texts.find(u"a"));
    EXPECT_EQ(texts.number(u"b"), 0u);
}
