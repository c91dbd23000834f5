#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One teacher's timetable entries, resolved and kept until they are written.
// A teacher group gives the number of its activity groups before them, so its
// entries are resolved in one walk, kept in compact form until the walk is
// over, and then written: each distinct value once, and each entry as the
// numbers of its values, a byte for most of them. A teacher with a quarter of
// a million entries takes a few megabytes.
namespace pasavel {

class ValuePool {
  public:
    using Id = std::uint32_t;
    Id intern(std::u16string_view value);
    const std::u16string& at(Id id) const { return m_values[id]; }
    void clear();

  private:
    // Looked up by a view, without a string made for every value that is
    // already there.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view value) const
        {
            return std::hash<std::u16string_view>()(value);
        }
    };
    std::vector<std::u16string> m_values;
    std::unordered_map<std::u16string, Id, Hash, std::equal_to<>> m_ids;
};

// Numbers written one after another, seven bits a byte.
class NumberStream {
  public:
    void put(std::uint64_t number);
    std::size_t size() const { return m_bytes.size(); }
    void clear() { m_bytes.clear(); }

    class Reader {
      public:
        explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
        std::uint64_t next();

      private:
        const std::string& m_bytes;
        std::size_t m_position = 0;
    };
    Reader reader() const { return Reader(m_bytes); }

  private:
    std::string m_bytes;
};

// A non-regular activity's group: the activity key and the minutes of its slot.
struct NonRegularEntry {
    ValuePool::Id activityKey;
    long long minutes;

    void writeTo(NumberStream& stream) const;
    static NonRegularEntry readFrom(NumberStream::Reader& reader);
};

// A regular entry's activity group: its values in the order they are written.
struct RegularEntry {
    ValuePool::Id day;
    ValuePool::Id slotCode;
    ValuePool::Id room;
    ValuePool::Id groupKey;
    ValuePool::Id courseKey;
    ValuePool::Id subjectKey;
    ValuePool::Id activityKey;
    // The authorisation key, when the catalogue gave one.
    ValuePool::Id authorisation;
    bool hasAuthorisation;
    long long startMinutes;
    long long endMinutes;

    void writeTo(NumberStream& stream) const;
    static RegularEntry readFrom(NumberStream::Reader& reader);
};

template <typename Entry> class TeacherTimetable {
  public:
    ValuePool values;

    void add(const Entry& entry)
    {
        entry.writeTo(m_entries);
        ++m_count;
    }
    std::size_t size() const { return m_count; }
    template <typename Visit> void forEach(Visit visit) const
    {
        NumberStream::Reader reader = m_entries.reader();
        for (std::size_t index = 0; index < m_count; ++index)
            visit(Entry::readFrom(reader));
    }
    void clear()
    {
        values.clear();
        m_entries.clear();
        m_count = 0;
    }

  private:
    NumberStream m_entries;
    std::size_t m_count = 0;
};

} // namespace pasavel
