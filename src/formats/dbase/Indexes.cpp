/*
 * Keeps in-memory indexes that map the combined values of a list of fields to the records holding
 * them. Each Index numbers its distinct keys through HashedTexts, keeps a first and last record
 * for each key number in chains, and links the records through one next array indexed by record
 * number. A chain is walked by following next until noRecord. find builds an index the first time
 * a list of fields is looked up, by scanning every stored record, and answers from it from then
 * on; appended and changed keep every index built so far in step with later writes.
 */
#include "formats/dbase/Indexes.h"

#include <optional>

namespace pasavel::dbase {

namespace {

constexpr std::size_t noRecord = RecordChain::noRecord;

// The one form of a key of several values: each value prefixed with its
// length, so that no two lists of values share a key, whatever characters
// they hold ({"A;B", "C"} and {"A", "B;C"} differ).
void appendKeyPart(std::string& key, std::string_view value)
{
    // For example {"AB", "C"} becomes "2:AB1:C", and a value's own colons or digits cannot be
    // mistaken for a boundary.
    key += std::to_string(value.size());
    key += ':';
    key += value;
}

} // namespace

std::size_t Indexes::Index::chainOf(std::string_view key)
{
    // A key not seen before gets the next number, so chains grows by one; the resized slot starts
    // with first and last at noRecord, an empty chain.
    const std::size_t number = keys.number(key);
    if (number >= chains.size())
        chains.resize(number + 1);
    return number;
}

// Records keep their stored order in the chain; one appended after every
// other (the usual case) goes straight to its end.
void Indexes::Index::insert(std::size_t number, std::size_t record)
{
    // Every record up to this one gets a slot; gaps are filled with noRecord.
    if (next.size() <= record)
        next.resize(record + 1, noRecord);
    Chain& chain = chains[number];
    // An empty chain, or a record stored before its head, becomes the new head; last is set only
    // when the chain was empty.
    if (chain.first == noRecord || chain.first > record) {
        next[record] = chain.first;
        chain.first = record;
        if (chain.last == noRecord)
            chain.last = record;
        return;
    }
    if (chain.last < record) {
        next[chain.last] = record;
        next[record] = noRecord;
        chain.last = record;
        return;
    }
    // Here first < record < last, so the walk stops before last at the latest: it ends on the last
    // record stored before this one.
    std::size_t before = chain.first;
    while (next[before] < record)
        before = next[before];
    next[record] = next[before];
    next[before] = record;
}

void Indexes::Index::remove(std::size_t number, std::size_t record)
{
    Chain& chain = chains[number];
    std::size_t before = noRecord;
    // A record that is not in the chain leaves it unchanged.
    for (std::size_t current = chain.first; current != noRecord; before = current, current = next[current]) {
        if (current != record)
            continue;
        (before == noRecord ? chain.first : next[before]) = next[record];
        if (chain.last == record)
            chain.last = before;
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
        // Trailing bytes short of a whole record are not indexed.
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
    const std::optional<std::size_t> chain = index.keys.find(m_key);
    return chain ? RecordChain(index.chains[*chain].first, &index.next) : RecordChain();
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
    index.insert(index.chainOf(m_key), record);
}

void Indexes::changed(std::size_t record, std::string_view before, std::string_view after)
{
    for (auto& [fieldNumbers, index] : m_indexes) {
        // A separate string, because m_key is about to hold the new key.
        std::string oldKey;
        appendRecordKey(oldKey, before, fieldNumbers);
        m_key.clear();
        appendRecordKey(m_key, after, fieldNumbers);
        // Only a change to one of the indexed fields moves the record to another chain.
        if (oldKey == m_key)
            continue;
        index.remove(index.chainOf(oldKey), record);
        index.insert(index.chainOf(m_key), record);
    }
}

} // namespace pasavel::dbase
