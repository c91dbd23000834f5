#include "formats/dbase/Indexes.h"

#include <functional>

namespace pasavel::dbase {

namespace {

constexpr std::size_t noRecord = RecordChain::noRecord;

// The one form of a key of several values: each value prefixed with its
// length, so that no two lists of values share a key, whatever characters
// they hold ({"A;B", "C"} and {"A", "B;C"} differ).
void appendKeyPart(std::string& key, std::string_view value)
{
    key += std::to_string(value.size());
    key += ':';
    key += value;
}

std::uint64_t hashOf(std::string_view key)
{
    return std::hash<std::string_view>{}(key);
}

} // namespace

std::size_t Indexes::Index::slotOf(std::string_view key, std::uint64_t hash) const
{
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        if (slots[slot] == 0)
            return slot;
        const Key& held = keys[slots[slot] - 1];
        if (held.hash == hash && std::string_view(keyBytes).substr(held.start, held.length) == key)
            return slot;
    }
}

// Kept at most half full, so that a search soon meets a free slot.
void Indexes::Index::grow()
{
    slots.assign(std::max<std::size_t>(16, slots.size() * 2), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t number = 0; number < keys.size(); ++number) {
        std::size_t slot = keys[number].hash & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = number + 1;
    }
}

std::size_t Indexes::Index::foundKeyNumber(std::string_view key) const
{
    if (slots.empty())
        return noRecord;
    const std::size_t slot = slotOf(key, hashOf(key));
    return slots[slot] == 0 ? noRecord : slots[slot] - 1;
}

std::size_t Indexes::Index::keyNumber(std::string_view key)
{
    if (2 * (keys.size() + 1) > slots.size())
        grow();
    const std::uint64_t hash = hashOf(key);
    const std::size_t slot = slotOf(key, hash);
    if (slots[slot] == 0) {
        keys.push_back({hash, keyBytes.size(), key.size(), noRecord, noRecord});
        keyBytes += key;
        slots[slot] = keys.size();
    }
    return slots[slot] - 1;
}

// Records keep their stored order in the chain; one appended after every
// other (the usual case) goes straight to its end.
void Indexes::Index::insert(std::size_t keyNumber, std::size_t record)
{
    if (next.size() <= record)
        next.resize(record + 1, noRecord);
    Key& key = keys[keyNumber];
    if (key.first == noRecord || key.first > record) {
        next[record] = key.first;
        key.first = record;
        if (key.last == noRecord)
            key.last = record;
        return;
    }
    if (key.last < record) {
        next[key.last] = record;
        next[record] = noRecord;
        key.last = record;
        return;
    }
    std::size_t before = key.first;
    while (next[before] < record)
        before = next[before];
    next[record] = next[before];
    next[before] = record;
}

void Indexes::Index::remove(std::size_t keyNumber, std::size_t record)
{
    Key& key = keys[keyNumber];
    std::size_t before = noRecord;
    for (std::size_t current = key.first; current != noRecord; before = current, current = next[current]) {
        if (current != record)
            continue;
        (before == noRecord ? key.first : next[before]) = next[record];
        if (key.last == record)
            key.last = before;
        next[record] = noRecord;
        return;
    }
}

Indexes::Indexes(const FieldCodec& codec, const std::vector<FieldInfo>& fields)
    : m_codec(codec), m_fields(fields)
{
}

void Indexes::appendRecordKey(std::string& key, std::string_view record,
                              const FieldNumbers& fieldNumbers) const
{
    for (std::size_t number : fieldNumbers) {
        const FieldInfo& info = m_fields[number];
        appendKeyPart(key, m_codec.storedKey(info, fieldBytes(record, info)));
    }
}

RecordChain Indexes::find(const FieldNumbers& fieldNumbers, const std::vector<std::string>& keys,
                          std::string_view records, std::size_t recordLength)
{
    auto found = m_indexes.find(fieldNumbers);
    if (found == m_indexes.end()) {
        found = m_indexes.emplace(fieldNumbers, Index()).first;
        const std::size_t count = records.size() / recordLength;
        found->second.next.reserve(count);
        for (std::size_t record = 0; record < count; ++record)
            addRecord(found->second, record, records.substr(record * recordLength, recordLength),
                      fieldNumbers);
    }
    m_key.clear();
    for (const std::string& part : keys)
        appendKeyPart(m_key, part);
    const Index& index = found->second;
    const std::size_t number = index.foundKeyNumber(m_key);
    return number == noRecord ? RecordChain() : RecordChain(index.keys[number].first, &index.next);
}

void Indexes::appended(std::size_t record, std::string_view stored)
{
    for (auto& [fieldNumbers, index] : m_indexes)
        addRecord(index, record, stored, fieldNumbers);
}

void Indexes::addRecord(Index& index, std::size_t record, std::string_view stored,
                        const FieldNumbers& fieldNumbers)
{
    m_key.clear();
    appendRecordKey(m_key, stored, fieldNumbers);
    index.insert(index.keyNumber(m_key), record);
}

void Indexes::changed(std::size_t record, std::string_view before, std::string_view after)
{
    for (auto& [fieldNumbers, index] : m_indexes) {
        std::string oldKey;
        appendRecordKey(oldKey, before, fieldNumbers);
        m_key.clear();
        appendRecordKey(m_key, after, fieldNumbers);
        if (oldKey == m_key)
            continue;
        index.remove(index.keyNumber(oldKey), record);
        index.insert(index.keyNumber(m_key), record);
    }
}

} // namespace pasavel::dbase
