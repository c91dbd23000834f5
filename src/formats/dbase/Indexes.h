#pragma once

#include "base/HashedTexts.h"
#include "formats/dbase/FieldCodec.h"
#include "formats/dbase/Table.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Inside the table store only (callers include Table.h): the in-memory
// indexes through which lookups by value find their records.
namespace pasavel::dbase {

// Field numbers, in the table's order of fields, that a lookup compares.
using FieldNumbers = std::vector<std::size_t>;

// The records that hold one key, in stored order: walked from first() with
// next(), until noRecord.
class RecordChain {
  public:
    static constexpr std::size_t noRecord = static_cast<std::size_t>(-1);

    RecordChain() = default;
    RecordChain(std::size_t first, const std::vector<std::size_t>* next) : m_first(first), m_next(next) {}

    std::size_t first() const { return m_first; }
    std::size_t next(std::size_t record) const { return (*m_next)[record]; }

  private:
    std::size_t m_first = noRecord;
    const std::vector<std::size_t>* m_next = nullptr;
};

// One index for each list of fields looked up, built on first use: the key of
// those fields' values -> the records holding them, in stored order. A lookup
// still finds the first visible record in stored order, exactly as a walk
// from the first record would; which records are visible is the cursor's
// business.
class Indexes {
  public:
    // The codec and fields are the table's own and outlive the indexes.
    Indexes(const FieldCodec& codec, const std::vector<FieldInfo>& fields);

    // The records whose fields hold these keys (one per field, as
    // FieldCodec::searchKey gives them); an empty chain when none does.
    // records holds every stored record, each recordLength long.
    RecordChain find(const FieldNumbers& fieldNumbers, const std::vector<std::string>& keys,
                     std::string_view records, std::size_t recordLength);

    // Keeps the indexes built so far right after a record was appended or
    // changed.
    void appended(std::size_t record, std::string_view stored);
    void changed(std::size_t record, std::string_view before, std::string_view after);

  private:
    // The distinct keys, numbered, and the records of each key chained
    // through one array: a table of many thousand records costs a few
    // allocations, not three for each record.
    struct Index {
        struct Chain {
            std::size_t first = RecordChain::noRecord;
            std::size_t last = RecordChain::noRecord;
        };
        HashedTexts<char> keys;
        std::vector<Chain> chains;     // for each key's number
        std::vector<std::size_t> next; // for each record, the next one with its key

        // The number of the key's chain; a new, empty one when absent.
        std::size_t chainOf(std::string_view key);
        void insert(std::size_t number, std::size_t record);
        void remove(std::size_t number, std::size_t record);
    };

    void appendRecordKey(std::string& key, std::string_view record, const FieldNumbers& fieldNumbers) const;
    void addRecord(Index& index, std::size_t record, std::string_view stored,
                   const FieldNumbers& fieldNumbers);

    const FieldCodec& m_codec;
    const std::vector<FieldInfo>& m_fields;
    std::map<FieldNumbers, Index> m_indexes;
    std::string m_key; // the key in hand, its buffer kept
};

} // namespace pasavel::dbase
