#include "formats/dbase/Indexes.h"

#include <algorithm>

namespace pasavel::dbase {

namespace {

// The one form of a key of several values: each value prefixed with its
// length, so that no two lists of values share a key, whatever characters
// they hold ({"A;B", "C"} and {"A", "B;C"} differ).
void appendKeyPart(std::string& key, std::string_view value)
{
    key += std::to_string(value.size());
    key += ':';
    key += value;
}

} // namespace

Indexes::Indexes(const FieldCodec& codec, const std::vector<FieldInfo>& fields)
    : m_codec(codec), m_fields(fields)
{
}

std::string Indexes::recordKey(std::string_view record, const FieldNumbers& fieldNumbers) const
{
    std::string key;
    appendRecordKey(key, record, fieldNumbers);
    return key;
}

void Indexes::appendRecordKey(std::string& key, std::string_view record,
                              const FieldNumbers& fieldNumbers) const
{
    for (std::size_t number : fieldNumbers) {
        const FieldInfo& info = m_fields[number];
        appendKeyPart(key, m_codec.storedKey(info, fieldBytes(record, info)));
    }
}

const std::vector<std::size_t>* Indexes::find(const FieldNumbers& fieldNumbers,
                                              const std::vector<std::string>& keys, std::string_view records,
                                              std::size_t recordLength)
{
    auto found = m_indexes.find(fieldNumbers);
    if (found == m_indexes.end()) {
        Index index;
        const std::size_t count = records.size() / recordLength;
        index.reserve(count);
        for (std::size_t record = 0; record < count; ++record)
            addRecord(index, record, records.substr(record * recordLength, recordLength), fieldNumbers);
        found = m_indexes.emplace(fieldNumbers, std::move(index)).first;
    }
    m_key.clear();
    for (const std::string& part : keys)
        appendKeyPart(m_key, part);
    const auto entry = found->second.find(m_key);
    return entry == found->second.end() ? nullptr : &entry->second;
}

void Indexes::appended(std::size_t record, std::string_view stored)
{
    for (auto& [fieldNumbers, index] : m_indexes)
        addRecord(index, record, stored, fieldNumbers);
}

// The key is made in a buffer kept from record to record, and copied only
// for a key the index does not hold yet.
void Indexes::addRecord(Index& index, std::size_t record, std::string_view stored,
                        const FieldNumbers& fieldNumbers)
{
    m_key.clear();
    appendRecordKey(m_key, stored, fieldNumbers);
    index.try_emplace(m_key).first->second.push_back(record);
}

void Indexes::changed(std::size_t record, std::string_view before, std::string_view after)
{
    for (auto& [fieldNumbers, index] : m_indexes) {
        const std::string oldKey = recordKey(before, fieldNumbers);
        const std::string newKey = recordKey(after, fieldNumbers);
        if (oldKey == newKey)
            continue;
        std::vector<std::size_t>& from = index[oldKey];
        from.erase(std::remove(from.begin(), from.end(), record), from.end());
        std::vector<std::size_t>& to = index[newKey];
        to.insert(std::lower_bound(to.begin(), to.end(), record), record);
    }
}

} // namespace pasavel::dbase
