/*
 * Builds the HTML report of a finished export. It takes the record counts and notes from the
 * Exportacion, and rereads the working tables themselves from its working folder. exportReport
 * writes the heading, the contents links, the figures and the warnings, then one section per table
 * in the order the contents list names them. Each section reads its table through forEachRecord
 * and writes its rows through a ListTable. A ListTable writes the table's closing tags from its
 * destructor, so a list ends exactly where its object goes out of scope.
 */
#include "report/ExportReport.h"

#include "base/Clipper.h"
#include "base/Numbers.h"
#include "base/Unicode.h"
#include "export/ExportSummary.h"
#include "export/Exportacion.h"
#include "formats/dbase/Table.h"
#include "tables/WorkingTables.h"

#include <map>
#include <vector>

namespace pasavel {

namespace {

using namespace tables;

// What each working table holds, in the words of the school.
std::u16string_view tableContent(const TableLayout& table)
{
    // Keyed by the table's name rather than by the layout object, so any TableLayout with one of
    // these names finds its line. A name not listed gives an empty description cell rather than an
    // error.
    static const std::map<std::string_view, std::u16string_view> contents = {
        {PERIODOS.name, u"Año académico y fechas del periodo"},
        {CURSOST.name, u"Cursos, con su nivel y número de curso"},
        {CURSOST2.name, u"Niveles y cursos confirmados, que se recuperan en la próxima exportación"},
        {ASIGNOMT.name, u"Materias y actividades, con sus códigos de Velmora"},
        {ASIGNOMT2.name, u"Materias de cada curso, con sus claves de Raíces"},
        {PROFT.name, u"Profesores, con sus abreviaturas"},
        {AULAT.name, u"Aulas y dependencias"},
        {GRUPOST.name, u"Grupos (unidades), con sus abreviaturas"},
        {ASIGT.name, u"Asignaciones de materias a grupos"},
        {DIASHORAST.name, u"Días y horas de los marcos horarios elegidos"},
        {ORIGENES_C.name, u"Catálogo de orígenes horarios"},
        {NIVELES_C.name, u"Catálogo de niveles"},
        {CUR_NIV_C.name, u"Catálogo de niveles de cada curso"},
        {AUTORIZA_C.name, u"Catálogo de autorizaciones de actividades"},
    };
    const auto found = contents.find(table.name);
    return found == contents.end() ? std::u16string_view() : found->second;
}

// A list table: its heading row, then a row per record.
class ListTable {
  public:
    // Writes the opening tags and the whole heading row at once, so rows may follow directly.
    // Between construction and destruction the page should receive nothing but rows of this table.
    ListTable(HtmlPage& page, std::initializer_list<std::u16string_view> headings) : m_page(page)
    {
        m_page.markup("<table class=\"lista\">\n<thead><tr>");
        for (std::u16string_view heading : headings)
            m_page.element("th", heading);
        m_page.markup("</tr></thead>\n<tbody>\n");
    }
    // Because the closing tags come from here, callers wrap a list in braces whenever more markup
    // must follow it in the same function.
    ~ListTable() { m_page.markup("</tbody>\n</table>\n"); }
    // Not copyable: a copy would write the closing tags a second time.
    ListTable(const ListTable&) = delete;
    ListTable& operator=(const ListTable&) = delete;

    // Rows are not checked. Each beginRow needs its endRow, with as many cells in between as there
    // are headings.
    void beginRow() { m_page.markup("<tr>"); }
    // The class, when given, is one of the style's cell classes: "codigo" for bold codes that
    // never wrap, "numero" for right-aligned figures.
    void cell(std::u16string_view text, std::string_view cls = {}) { m_page.element("td", text, cls); }
    void endRow() { m_page.markup("</tr>\n"); }

  private:
    HtmlPage& m_page;
};

// Lists every table the export wrote, with its record count, after a line naming the working
// folder. The list sits in its own scope so that it is closed before the paragraph about kept
// catalogues. That paragraph appears only when the export kept earlier ones.
void writeTablesWritten(HtmlPage& page, const Exportacion& exportacion)
{
    report::writeSectionHeading(page, "tablas", u"Tablas escritas");
    page.markup("<p>")
        .text(u"En la carpeta de trabajo ")
        .text(pathText(exportacion.workingFolder()))
        .markup(":</p>\n");
    {
        ListTable list(page, {u"Tabla", u"Contenido", u"Registros"});
        for (const WrittenTable& written : writtenTables(exportacion)) {
            list.beginRow();
            // Table names are narrow strings; fromUtf8 turns them into UTF-16 for the page.
            list.cell(fromUtf8(written.table->name), "codigo");
            list.cell(tableContent(*written.table));
            list.cell(decimalText(static_cast<long long>(written.records)), "numero");
            list.endRow();
        }
    }
    if (exportacion.earlierCataloguesKept())
        page.element("p", keptCataloguesLine() + u".");
}

// Walks a table of the working folder, row by row.
template <typename Visit>
void forEachRecord(const std::filesystem::path& vtemp, const TableLayout& layout, Visit visit)
{
    // Opens the table named by the layout in the working folder. Unlike the import report's
    // reader, it does not first check that the table exists. close is called only after every
    // record has been visited.
    Table table(vtemp, layout.name);
    for (table.first(); !table.eof(); table.next())
        visit(table);
    table.close();
}

// One row per CURSOST record, in the table's own order; fields are shown as read, without
// trimming.
void writeCourses(HtmlPage& page, const std::filesystem::path& vtemp)
{
    report::writeSectionHeading(page, "cursos", u"Cursos");
    ListTable list(page, {u"Clave en Raíces", u"Estudios", u"Nivel", u"Curso"});
    forEachRecord(vtemp, CURSOST, [&](const Table& cursos) {
        list.beginRow();
        list.cell(cursos.text("CLAVE"), "codigo");
        list.cell(cursos.text("ESTUD"));
        list.cell(cursos.text("NIVEL"));
        list.cell(cursos.text("CURSO"));
        list.endRow();
    });
}

// A teacher whose employee key is blank, or only spaces since AllTrim is applied, gets a warning
// cell of class "falta" in place of the key.
void writeTeachers(HtmlPage& page, const std::filesystem::path& vtemp)
{
    report::writeSectionHeading(page, "profesores", u"Profesores");
    ListTable list(page, {u"Abreviatura", u"Nombre", u"Clave de empleado", u"Departamento"});
    forEachRecord(vtemp, PROFT, [&](const Table& profesores) {
        list.beginRow();
        list.cell(profesores.text("ABREV"), "codigo");
        list.cell(profesores.text("NOMBRE"));
        const std::u16string employeeKey = profesores.text("X_EMPLEADO");
        if (AllTrim(employeeKey).empty())
            list.cell(u"falta: su horario no llegará a Raíces", "falta");
        else
            list.cell(employeeKey);
        list.cell(profesores.text("DEPART"));
        list.endRow();
    });
}

// One row per GRUPOST record. CLAVE and CLAVECURSO are shown raw, beside the Velmora abbreviation.
void writeGroups(HtmlPage& page, const std::filesystem::path& vtemp)
{
    report::writeSectionHeading(page, "grupos", u"Grupos");
    ListTable list(
        page, {u"Abreviatura", u"Estudios", u"Nivel", u"Curso", u"Clave de la unidad", u"Clave del curso"});
    forEachRecord(vtemp, GRUPOST, [&](const Table& grupos) {
        list.beginRow();
        list.cell(grupos.text("ABREV"), "codigo");
        list.cell(grupos.text("DESCRIP"));
        list.cell(grupos.text("NIVEL"));
        list.cell(grupos.text("CURSO"));
        list.cell(grupos.text("CLAVE"));
        list.cell(grupos.text("CLAVECURSO"));
        list.endRow();
    });
}

// The subjects' short codes and what they stand for: their names and the
// Raíces subject keys each stands for, course by course.
void writeSubjects(HtmlPage& page, const std::filesystem::path& vtemp)
{
    // The keys are gathered before any markup, so that each subject row can show all the Raíces
    // keys of its code in one cell. A code's entries are joined with ", " in ASIGNOMT2's order:
    // two records with COD "X" give "A (curso 1), B (curso 2)".
    std::map<std::u16string, std::u16string> keysByCode;
    forEachRecord(vtemp, ASIGNOMT2, [&](const Table& materias) {
        // operator[] creates an empty entry on a code's first record, which is why the separator
        // is added only once keys already holds something.
        std::u16string& keys = keysByCode[materias.text("COD")];
        if (!keys.empty())
            keys += u", ";
        keys += materias.text("MATERIA") + u" (curso " + materias.text("OFERTAMATRI") + u")";
    });
    report::writeSectionHeading(page, "materias", u"Materias");
    {
        ListTable list(page, {u"Código", u"Código largo", u"Nombre", u"Claves de materia en Raíces"});
        // ASIGNOMT is walked twice. This pass keeps the subjects (ESTAREA false), and the second
        // pass keeps the activities. A subject whose COD has no ASIGNOMT2 record gets an empty
        // keys cell.
        forEachRecord(vtemp, ASIGNOMT, [&](const Table& materias) {
            if (materias.boolean("ESTAREA"))
                return;
            const std::u16string code = materias.text("COD");
            list.beginRow();
            list.cell(code, "codigo");
            list.cell(materias.text("CODLARGO"));
            list.cell(materias.text("NOMBRE"));
            const auto keys = keysByCode.find(code);
            list.cell(keys == keysByCode.end() ? std::u16string() : keys->second);
            list.endRow();
        });
    }
    // The subject list's scope has already ended here, so the activities heading lands after its
    // closing tags.
    report::writeSectionHeading(page, "actividades", u"Actividades");
    page.element("p",
                 u"Las actividades marcadas con «#» son no regulares: pasan a Raíces con sus minutos, sin "
                 u"día ni tramo.");
    ListTable list(page, {u"Código", u"Nombre", u"Necesita grupo", u"Necesita materia"});
    forEachRecord(vtemp, ASIGNOMT, [&](const Table& actividades) {
        if (!actividades.boolean("ESTAREA"))
            return;
        // R_UNI_MAT is read by position: the first character answers "needs a group", the second
        // "needs a subject". 'S' shows as "sí", 'N' as "no", and any other character as itself. A
        // missing position shows as an empty cell, so "S" alone gives "sí" and an empty cell.
        const std::u16string flags = actividades.text("R_UNI_MAT");
        const auto flag = [&](std::size_t position) -> std::u16string {
            if (flags.size() <= position)
                return {};
            return flags[position] == u'S'   ? u"sí"
                   : flags[position] == u'N' ? u"no"
                                             : flags.substr(position, 1);
        };
        list.beginRow();
        list.cell(actividades.text("COD"), "codigo");
        list.cell(actividades.text("NOMBRE"));
        list.cell(flag(0));
        list.cell(flag(1));
        list.endRow();
    });
}

// DEPCENTRO is the key a room carries in Raíces. It is shown raw, even when empty.
void writeRooms(HtmlPage& page, const std::filesystem::path& vtemp)
{
    report::writeSectionHeading(page, "aulas", u"Aulas");
    ListTable list(page, {u"Abreviatura", u"Nombre", u"Clave en Raíces"});
    forEachRecord(vtemp, AULAT, [&](const Table& aulas) {
        list.beginRow();
        list.cell(aulas.text("ABREV"), "codigo");
        list.cell(aulas.text("NOMBRE"));
        list.cell(aulas.text("DEPCENTRO"));
        list.endRow();
    });
}

// Each hour of the chosen frames once: the slots of the first day.
void writeSlots(HtmlPage& page, const std::filesystem::path& vtemp)
{
    report::writeSectionHeading(page, "tramos", u"Tramos horarios");
    ListTable list(page, {u"Marco", u"Jornada", u"Hora", u"Tramo", u"Texto", u"Desde", u"Hasta", u"Minutos"});
    forEachRecord(vtemp, DIASHORAST, [&](const Table& tramos) {
        // Only records whose DIA text is exactly "1" pass. An hour that has no record on that day
        // does not appear in this list.
        if (tramos.text("DIA") != u"1")
            return;
        list.beginRow();
        list.cell(tramos.text("MARCO"));
        list.cell(tramos.text("MARCOXML"));
        list.cell(tramos.text("HORA"));
        list.cell(tramos.text("CODDIHO"), "codigo");
        list.cell(tramos.text("TEXTOHOR"));
        list.cell(tramos.text("HORADESDE"));
        list.cell(tramos.text("HORAHASTA"));
        list.cell(tramos.text("MINUTOS"), "numero");
        list.endRow();
    });
}

// Matches by the layout's address, not its name. A layout that writtenTables does not list,
// because the export did not write that table, counts 0.
std::size_t recordsOf(const std::vector<WrittenTable>& written, const TableLayout& layout)
{
    for (const WrittenTable& table : written) {
        if (table.table == &layout)
            return table.records;
    }
    return 0;
}

// Adds the counts of every kind from 0 to noteKindCount - 1, which relies on NoteKind's values
// running consecutively from 0.
std::size_t notesCount(const RunNotes& notes)
{
    std::size_t count = 0;
    for (std::size_t index = 0; index < noteKindCount; ++index)
        count += notes.count(static_cast<NoteKind>(index));
    return count;
}

} // namespace

// The section anchors named in the contents list are the ids that the write functions pass to
// writeSectionHeading. A section added or renamed must change both.
std::string exportReport(const Exportacion& exportacion, const ReportFacts& facts)
{
    const std::filesystem::path& vtemp = exportacion.workingFolder();
    const std::vector<WrittenTable> written = writtenTables(exportacion);
    HtmlPage page(u"Informe de la exportación: " + pathText(facts.chosenFile.filename()));
    report::writeHeading(page, u"Informe de la exportación",
                         {{u"Documento de Raíces", pathText(facts.chosenFile)},
                          {u"Copia normalizada", pathText(facts.writtenFile)},
                          {u"Carpeta de trabajo", pathText(facts.workingFolder)},
                          {u"Terminada", facts.dateTime}});
    report::writeContents(page, {{"avisos", u"Avisos"},
                                 {"tablas", u"Tablas escritas"},
                                 {"cursos", u"Cursos"},
                                 {"profesores", u"Profesores"},
                                 {"grupos", u"Grupos"},
                                 {"materias", u"Materias"},
                                 {"actividades", u"Actividades"},
                                 {"aulas", u"Aulas"},
                                 {"tramos", u"Tramos horarios"}});
    // The figures use the written tables' counts rather than rereading the tables, so a table that
    // was not written shows 0.
    const std::size_t warnings = notesCount(exportacion.notes());
    const auto figure = [&](const TableLayout& layout) {
        return static_cast<long long>(recordsOf(written, layout));
    };
    report::writeFigures(page, {{figure(CURSOST), u"cursos"},
                                {figure(PROFT), u"profesores"},
                                {figure(GRUPOST), u"grupos"},
                                {figure(ASIGNOMT), u"materias y actividades"},
                                {figure(ASIGT), u"asignaciones"},
                                {static_cast<long long>(warnings), u"avisos", warnings > 0}});
    // After the figures, the sections follow the contents list's order. Each one except the
    // warnings reopens its table from the working folder.
    report::writeWarnings(page, exportacion.notes());
    writeTablesWritten(page, exportacion);
    writeCourses(page, vtemp);
    writeTeachers(page, vtemp);
    writeGroups(page, vtemp);
    writeSubjects(page, vtemp);
    writeRooms(page, vtemp);
    writeSlots(page, vtemp);
    return page.finish();
}

} // namespace pasavel
