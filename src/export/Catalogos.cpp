// Catalogue tables: four Raíces catalogues copied for the import's lookup of
// X_ORIHORACTETP keys.
#include "base/Error.h"
#include "base/Numbers.h"
#include "export/Exportacion.h"
#include "export/StepSupport.h"
#include "formats/Encoding.h"
#include "formats/ExchangeDocument.h"
#include "formats/dbase/Table.h"
#include "tables/WorkingTables.h"

namespace pasavel {

namespace {

// A catalogue is copied from its section into its table, field i of the
// table from dato i of each record.
using tables::Catalogue;

long long integerValue(const ExchangeRecord& record, std::size_t position, const Catalogue& catalogue,
                       std::size_t recordNumber)
{
    const std::u16string text = record.value(position);
    if (const auto number = parseInteger(text))
        return *number;
    throw Error("El valor «" + toUtf8(text) + "» del dato " + std::to_string(position) + " del registro " +
                std::to_string(recordNumber) + " de la sección " + catalogue.section +
                " no es un número entero.");
}

void copyCatalogue(const Catalogue& catalogue, const std::vector<ExchangeRecord>& records,
                   const std::filesystem::path& vtemp, RunNotes& notes)
{
    const std::span<const FieldLayout> fields = catalogue.table.fields;
    Table table = catalogue.table.startNew(vtemp);
    table.noteChangesIn(&notes);
    for (std::size_t index = 0; index < records.size(); ++index) {
        const ExchangeRecord& record = records[index];
        if (!record.passesGuard()) {
            noteSkippedRecord(notes, catalogue.section, index + 1, record);
            continue;
        }
        // Every value is converted before the record is appended.
        std::vector<long long> integers;
        for (std::size_t position = 0; position < fields.size(); ++position) {
            if (fields[position].kind == FieldKind::Integer)
                integers.push_back(integerValue(record, position, catalogue, index + 1));
        }
        table.append();
        table.setNoteKey(record.value(0));
        auto nextInteger = integers.begin();
        for (std::size_t position = 0; position < fields.size(); ++position) {
            if (fields[position].kind == FieldKind::Integer)
                table.setInteger(fields[position].name, *nextInteger++);
            else
                table.setText(fields[position].name, record.value(position));
        }
        table.post();
    }
    table.close();
}

} // namespace

void Exportacion::CrearCatalogos()
{
    for (const Catalogue& catalogue : tables::catalogues) {
        const std::vector<ExchangeRecord> records = sectionRecords(document(), catalogue.section);
        if (&catalogue.table == &tables::ORIGENES_C) {
            Table::remove(m_vtemp, catalogue.table.name);
            // Without hour origins the import looks nothing up, and the other
            // catalogues of an earlier run are left as they are.
            if (records.empty()) {
                m_earlierCataloguesKept = true;
                return;
            }
        }
        copyCatalogue(catalogue, records, m_vtemp, m_notes);
    }
}

} // namespace pasavel
