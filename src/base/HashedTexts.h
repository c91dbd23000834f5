#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pasavel {

// Distinct texts, each numbered from 0 in the order it was first added, found
// by hash. The texts lie one after another in one string and the table is
// open-addressed: thousands of short keys cost a few allocations, not two or
// three each, and a lookup reads two places in memory rather than a chain of
// nodes. Texts are only added, until everything is cleared.
template <typename Char> class HashedTexts {
  public:
    using Text = std::basic_string_view<Char>;

    // The text's number; added first when absent.
    std::size_t number(Text text)
    {
        // Kept at most half full, so that a search soon meets a free slot.
        if (2 * (m_entries.size() + 1) > m_slots.size())
            grow();
        const std::uint64_t hash = std::hash<Text>{}(text);
        const std::size_t slot = slotOf(text, hash);
        if (m_slots[slot] == 0) {
            m_entries.push_back({hash, m_texts.size(), text.size()});
            m_texts += text;
            m_slots[slot] = m_entries.size();
        }
        return m_slots[slot] - 1;
    }

    std::optional<std::size_t> find(Text text) const
    {
        if (m_slots.empty())
            return std::nullopt;
        const std::size_t slot = slotOf(text, std::hash<Text>{}(text));
        if (m_slots[slot] == 0)
            return std::nullopt;
        return m_slots[slot] - 1;
    }

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    void clear()
    {
        m_entries.clear();
        m_slots.clear();
        m_texts.clear();
    }

  private:
    struct Entry {
        std::uint64_t hash;
        std::size_t start; // in m_texts
        std::size_t length;
    };

    // The slot that holds the text, or the free slot where it would go.
    std::size_t slotOf(Text text, std::uint64_t hash) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            if (m_slots[slot] == 0)
                return slot;
            const Entry& entry = m_entries[m_slots[slot] - 1];
            if (entry.hash == hash && Text(m_texts).substr(entry.start, entry.length) == text)
                return slot;
        }
    }

    void grow()
    {
        m_slots.assign(std::max<std::size_t>(16, m_slots.size() * 2), 0);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t number = 0; number < m_entries.size(); ++number) {
            std::size_t slot = m_entries[number].hash & mask;
            while (m_slots[slot] != 0)
                slot = (slot + 1) & mask;
            m_slots[slot] = number + 1;
        }
    }

    std::vector<Entry> m_entries;
    std::vector<std::size_t> m_slots; // an entry's number + 1; 0 for a free slot
    std::basic_string<Char> m_texts;
};

// A set of texts (membership only, exact and case-sensitive).
class TextSet {
  public:
    bool contains(std::u16string_view text) const { return m_texts.find(text).has_value(); }
    void insert(std::u16string_view text) { m_texts.number(text); }
    bool empty() const { return m_texts.empty(); }
    void clear() { m_texts.clear(); }

  private:
    HashedTexts<char16_t> m_texts;
};

} // namespace pasavel
