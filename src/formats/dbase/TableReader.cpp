/*
 * Reads a dBase table's file from its start, holding only the header and one piece of records at a
 * time. The constructor locks the file, parses the header, builds the codec and limits the walk to
 * the records the file holds whole. next serves records from the current piece and calls readPiece
 * when the piece runs out. recordCount walks the whole file and then rewinds. current is a view
 * into piece, so text reads the record that the last next call found.
 */
#include "formats/dbase/TableReader.h"

#include "base/Error.h"
#include "formats/dbase/FieldCodec.h"
#include "formats/dbase/Header.h"
#include "formats/dbase/Locks.h"
#include "platform/Files.h"

#include <algorithm>

namespace pasavel {

namespace {

// Records are read in pieces of about this size.
constexpr std::size_t readPieceSize = 1 << 20;

} // namespace

struct TableReader::State {
    std::filesystem::path path;
    std::string name;
    // Shared, as a Table opened to be read: a program that holds the table
    // for itself keeps this reader out too.
    std::optional<FileLock> lock;
    std::optional<FileReader> file;
    dbase::Header header;
    dbase::FieldCodec codec;
    std::optional<std::string> damage;
    // Records the walk may visit: those claimed that the file holds whole.
    std::uintmax_t recordCount = 0;
    std::uintmax_t nextRecord = 0;
    std::string piece;
    std::size_t pieceOffset = 0;
    std::string_view current;

    std::size_t recordLength() const { return header.recordLength; }
    // Reads the records after those in hand; false when none is left.
    bool readPiece();
};

bool TableReader::State::readPiece()
{
    // At least one record per piece even when a record exceeds the piece size: with 200-byte
    // records a piece holds 1048576 / 200 = 5242 records, or fewer if fewer are left.
    const std::uintmax_t left = recordCount - nextRecord;
    const std::size_t records = static_cast<std::size_t>(
        std::min<std::uintmax_t>(left, std::max<std::size_t>(1, readPieceSize / recordLength())));
    piece.resize(records * recordLength());
    // read may return fewer bytes than asked, so the piece is cut to what arrived.
    piece.resize(file->read(piece.data(), piece.size()));
    pieceOffset = 0;
    // A file that shrank while it was read ends where it ends now.
    const std::size_t whole = piece.size() / recordLength();
    if (whole < records) {
        // Lowering recordCount makes every later next and readPiece stop at the records actually
        // read.
        recordCount = nextRecord + whole;
        piece.resize(whole * recordLength());
    }
    return whole > 0;
}

TableReader::TableReader(const std::filesystem::path& file) : m_state(std::make_unique<State>())
{
    State& state = *m_state;
    state.path = file;
    state.name = file.stem().string();
    refuseIrregularFile(file);
    state.lock = lockTableFile(file, OpenMode::Shared, state.name);
    state.file.emplace(file);
    state.header = dbase::readHeaderOf(*state.file, state.name, file);
    state.codec = dbase::FieldCodec(state.name, state.header.codePage, state.header.isLevel7());
    // Without a known size, the file is taken to be its header alone, so there are no records.
    const std::uintmax_t fileSize = state.file->size().value_or(state.header.bytes.size());
    // The min keeps a file shorter than its header from underflowing into a huge byte count.
    const std::uintmax_t recordBytes =
        fileSize - std::min<std::uintmax_t>(fileSize, state.header.bytes.size());
    const std::uintmax_t wholeRecords = recordBytes / state.recordLength();
    // The byte after the whole records tells a cut record from the end mark.
    std::optional<char> byteAfterRecords;
    // The extra byte is checked only when the header claims more records than fit and exactly one
    // byte follows them, since that byte may be the end mark or the start of a cut record.
    if (state.header.claimedCount > wholeRecords && recordBytes % state.recordLength() == 1) {
        state.file->seek(state.header.bytes.size() + wholeRecords * state.recordLength());
        char byte = 0;
        if (state.file->read(&byte, 1) == 1)
            byteAfterRecords = byte;
    }
    state.damage = dbase::cutTableNotice(state.header, fileSize, byteAfterRecords, state.name, file);
    state.recordCount = std::min<std::uintmax_t>(state.header.claimedCount, wholeRecords);
    // The seek above moved the file, so rewind puts it back just after the header.
    rewind();
}

TableReader::~TableReader() = default;

const std::string& TableReader::name() const
{
    return m_state->name;
}

const std::vector<FieldInfo>& TableReader::fields() const
{
    return m_state->header.fields;
}

unsigned char TableReader::versionByte() const
{
    return m_state->header.version();
}

const std::optional<std::string>& TableReader::damage() const
{
    return m_state->damage;
}

void TableReader::rewind()
{
    m_state->file->seek(m_state->header.bytes.size());
    m_state->nextRecord = 0;
    m_state->piece.clear();
    m_state->pieceOffset = 0;
    m_state->current = {};
}

std::uintmax_t TableReader::recordCount()
{
    State& state = *m_state;
    rewind();
    std::uintmax_t count = 0;
    while (state.nextRecord < state.recordCount && state.readPiece()) {
        const std::size_t records = state.piece.size() / state.recordLength();
        for (std::size_t record = 0; record < records; ++record)
            count += state.piece[record * state.recordLength()] != dbase::deletedFlag ? 1 : 0;
        state.nextRecord += records;
    }
    rewind();
    return count;
}

bool TableReader::next()
{
    State& state = *m_state;
    while (state.nextRecord < state.recordCount) {
        // A new piece is read only once the next record no longer fits in the one held.
        if (state.pieceOffset + state.recordLength() > state.piece.size() && !state.readPiece())
            break;
        const std::string_view record =
            std::string_view(state.piece).substr(state.pieceOffset, state.recordLength());
        state.pieceOffset += state.recordLength();
        ++state.nextRecord;
        // Deleted records are passed over and the loop tries the one after.
        if (record[0] != dbase::deletedFlag) {
            state.current = record;
            return true;
        }
    }
    state.current = {};
    return false;
}

std::u16string TableReader::text(std::size_t field) const
{
    // at throws for a position beyond the table's fields.
    const FieldInfo& info = m_state->header.fields.at(field);
    return m_state->codec.text(info, dbase::fieldBytes(m_state->current, info));
}

} // namespace pasavel
