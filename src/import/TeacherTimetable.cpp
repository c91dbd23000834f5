/*
 * Keeps timetable entries compactly. ValuePool gives each distinct string a dense number, and
 * NumberStream packs unsigned numbers seven bits a byte. Each entry type writes its fields to a
 * stream and reads them back in the same order. Signed minutes are folded into unsigned numbers
 * first, so small negative counts also take few bytes.
 */
#include "import/TeacherTimetable.h"

namespace pasavel {

ValuePool::Id ValuePool::intern(std::u16string_view value)
{
    if (const auto found = m_ids.find(value); found != m_ids.end())
        return found->second;
    // Ids are positions in m_values, so they run densely from 0 and at(id) indexes directly; a
    // repeated value gets back its first id.
    const auto id = static_cast<Id>(m_values.size());
    m_values.emplace_back(value);
    m_ids.emplace(m_values.back(), id);
    return id;
}

void ValuePool::clear()
{
    m_values.clear();
    m_ids.clear();
}

void NumberStream::put(std::uint64_t number)
{
    // The low seven bits go first, with the high bit set on every byte but the last: 300 becomes
    // 0xAC 0x02.
    while (number >= 0x80) {
        m_bytes += static_cast<char>(0x80 | (number & 0x7F));
        number >>= 7;
    }
    m_bytes += static_cast<char>(number);
}

std::uint64_t NumberStream::Reader::next()
{
    std::uint64_t number = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(m_bytes[m_position++]);
        number |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return number;
    }
}

namespace {

// A count of minutes, which may be negative in a table another program
// wrote, as a number the stream takes.
std::uint64_t minutesNumber(long long minutes)
{
    // Zigzag order: 0, -1, 1, -2 become 0, 1, 2, 3, and -3 gives (2 << 1) | 1 = 5.
    return minutes < 0 ? (static_cast<std::uint64_t>(-(minutes + 1)) << 1) | 1
                       : static_cast<std::uint64_t>(minutes) << 1;
}

long long minutesFrom(std::uint64_t number)
{
    return (number & 1) != 0 ? -static_cast<long long>(number >> 1) - 1 : static_cast<long long>(number >> 1);
}

} // namespace

void NonRegularEntry::writeTo(NumberStream& stream) const
{
    stream.put(activityKey);
    stream.put(minutesNumber(minutes));
}

NonRegularEntry NonRegularEntry::readFrom(NumberStream::Reader& reader)
{
    NonRegularEntry entry{};
    entry.activityKey = static_cast<ValuePool::Id>(reader.next());
    entry.minutes = minutesFrom(reader.next());
    return entry;
}

void RegularEntry::writeTo(NumberStream& stream) const
{
    for (ValuePool::Id id :
         {day, slotCode, room, groupKey, courseKey, subjectKey, activityKey, authorisation})
        stream.put(id);
    stream.put(hasAuthorisation ? 1 : 0);
    stream.put(minutesNumber(startMinutes));
    stream.put(minutesNumber(endMinutes));
}

RegularEntry RegularEntry::readFrom(NumberStream::Reader& reader)
{
    RegularEntry entry{};
    // Fields must be read in exactly the order writeTo puts them, or this field and every later
    // entry are misread.
    for (ValuePool::Id* id : {&entry.day, &entry.slotCode, &entry.room, &entry.groupKey, &entry.courseKey,
                              &entry.subjectKey, &entry.activityKey, &entry.authorisation})
        *id = static_cast<ValuePool::Id>(reader.next());
    entry.hasAuthorisation = reader.next() != 0;
    entry.startMinutes = minutesFrom(reader.next());
    entry.endMinutes = minutesFrom(reader.next());
    return entry;
}

} // namespace pasavel
