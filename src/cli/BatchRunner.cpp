#include "cli/BatchRunner.h"

#include "app/MainForm.h"
#include "base/Clipper.h"
#include "base/Error.h"
#include "dialogs/Cursos.h"
#include "dialogs/Plantihoras.h"
#include "formats/DisplayText.h"
#include "formats/Encoding.h"
#include "formats/ExchangeDocument.h"
#include "formats/NormalisedCopy.h"
#include "formats/dbase/Table.h"
#include "platform/Files.h"
#include "platform/PathText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>

#ifndef PASAVEL_VERSION
#define PASAVEL_VERSION "desarrollo"
#endif

namespace pasavel {

namespace {

const char* const usage =
    "Uso:\n"
    "  pasavel-cli exportar DOCUMENTO.xml [--vtemp DIR] [--materias RAICESMATERIAS.DBF]\n"
    "                       [--niveles NIVELES.csv] [--recuperar | --descartar] [--marcos COD[,COD]]\n"
    "                       [--informe INFORME.html]\n"
    "  pasavel-cli importar DOCUMENTO.xml [--vtemp DIR] [--informe INFORME.html]\n"
    "  pasavel-cli --help | --version\n"
    "\n"
    "exportar  convierte un documento de intercambio de Raíces en las tablas de trabajo de Velmora.\n"
    "importar  convierte el horario calculado por Velmora en un documento de intercambio para Raíces.\n"
    "\n"
    "  --vtemp DIR        carpeta de trabajo de Velmora (por omisión PASAVEL_VTEMP o /VTEMP)\n"
    "  --materias ARCHIVO tabla de materias de referencia (por omisión, junto al programa)\n"
    "  --niveles ARCHIVO  nivel y curso de cada curso, una línea CLAVE;NIVEL;CURSO (UTF-8)\n"
    "  --recuperar        recupera los niveles y cursos de una exportación anterior (por omisión)\n"
    "  --descartar        descarta los niveles y cursos de una exportación anterior\n"
    "  --marcos COD[,COD] marcos horarios que se aplican cuando el documento tiene dos o más\n"
    "  --informe ARCHIVO  escribe ahí el informe del traspaso, una página HTML para verla en el\n"
    "                     navegador o imprimirla\n";

struct Coding {
    std::u16string nivel;
    std::u16string curso;
};

// A course of the document: its key as the document gives it, and as the
// course table keeps it (and the grid shows it).
struct DocumentCourse {
    std::u16string key;
    std::u16string storedKey;
};

constexpr std::size_t courseKeyWidth = 10; // CURSOST.CLAVE
constexpr std::size_t nivelWidth = 5;      // CURSOST.NIVEL
constexpr std::size_t cursoWidth = 3;      // CURSOST.CURSO

struct BatchOptions {
    std::string direction;
    std::filesystem::path document;
    std::optional<std::filesystem::path> vtemp;
    std::optional<std::filesystem::path> materias;
    std::optional<std::filesystem::path> niveles;
    std::optional<std::filesystem::path> informe;
    bool recuperar = true;
    // The frame codes of --marcos, empty pieces left out; nothing without it.
    std::optional<std::vector<std::u16string>> marcos;
    // The levels file, read before the run: course key -> what the user types.
    std::map<std::u16string, Coding> codings;
    // The document's courses in the order of the course table's rows.
    std::vector<DocumentCourse> courses;

    // The line of --niveles for a course: by its key as the document gives
    // it, failing that by its key as the grid shows it.
    const Coding* codingFor(const DocumentCourse& course) const
    {
        auto found = codings.find(course.key);
        if (found == codings.end())
            found = codings.find(course.storedKey);
        return found == codings.end() ? nullptr : &found->second;
    }
};

std::string utf8(std::u16string_view text)
{
    return toUtf8(text);
}

// A levels file holds a line for each course of a school: a file larger than
// this, or a line longer than that, is no levels file.
constexpr std::size_t largestCodingsFile = 1024 * 1024;
constexpr std::size_t longestCodingsLine = 300;

// Why a value typed for a course is one the grid would not take: wider than
// its field (trailing blanks aside, which the field drops), or holding a
// control character; nothing when the grid takes it.
std::optional<std::string> codingValueProblem(std::u16string_view value, std::size_t width, const char* field)
{
    std::size_t characters = 0;
    for (std::size_t at = 0; at < value.size(); ++at) {
        if (value[at] < 0xDC00 || value[at] > 0xDFFF)
            ++characters;
    }
    for (std::size_t at = value.size(); at > 0 && value[at - 1] == u' '; --at)
        --characters;
    if (characters <= width)
        return std::nullopt;
    return std::string("da un ") + field + " de " + std::to_string(characters) + " caracteres («" +
           excerpt(utf8(value)) + "»), y en la tabla de cursos caben " + std::to_string(width);
}

// Why a line is no CLAVE;NIVEL;CURSO that the level and course grid would
// take, as the end of a sentence; nothing when it is one. The parts are
// left in parts.
std::optional<std::string> codingLineProblem(const std::string& line, std::array<std::u16string, 3>& parts)
{
    if (line.size() > longestCodingsLine)
        return "es demasiado larga (más de " + std::to_string(longestCodingsLine) +
               " caracteres), no es una línea CLAVE;NIVEL;CURSO: «" + excerpt(line) + "»";
    if (!isValidUtf8(line))
        return std::string("no está escrita en UTF-8: guarde el archivo con la codificación UTF-8");
    const std::u16string text = fromUtf8(line);
    if (text.find(u'\uFEFF') != std::u16string::npos)
        return std::string("lleva una marca de orden de bytes (BOM), que solo puede abrir el archivo: ¿se "
                           "han unido dos archivos? Quítela");
    for (char16_t character : text) {
        if (character < u' ' || (character >= u'\u007F' && character <= u'\u009F')) {
            char code[8];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
            return "lleva un carácter de control (" + std::string(code) +
                   "), que no se puede escribir en la tabla de cursos";
        }
    }
    const std::size_t first = text.find(u';');
    const std::size_t second = first == std::u16string::npos ? first : text.find(u';', first + 1);
    if (second == std::u16string::npos || text.find(u';', second + 1) != std::u16string::npos)
        return "no tiene la forma CLAVE;NIVEL;CURSO: «" + excerpt(line) + "»";
    parts = {AllTrim(text.substr(0, first)), text.substr(first + 1, second - first - 1),
             text.substr(second + 1)};
    if (auto problem = codingValueProblem(parts[1], nivelWidth, "NIVEL"))
        return problem;
    return codingValueProblem(parts[2], cursoWidth, "CURSO");
}

// Reads CLAVE;NIVEL;CURSO lines in UTF-8, refusing what the level and course
// grid would not take; returns false, after saying why, when the file cannot
// be read or a line is wrong. A value keeps its leading blanks, as typed.
bool readCodings(const std::filesystem::path& file, std::map<std::u16string, Coding>& codings,
                 std::ostream& err)
{
    const std::string name = "«" + excerpt(pathToUtf8(file), 200) + "»";
    std::optional<std::string> bytes;
    try {
        bytes = readFileBytesUpTo(file, largestCodingsFile);
    } catch (const Error& error) {
        err << "No se puede leer el archivo de niveles. " << error.what() << "\n";
        return false;
    }
    if (!bytes) {
        err << "El archivo de niveles " << name << " ocupa más de " << largestCodingsFile / (1024 * 1024)
            << " MB: no es un archivo de niveles (una línea CLAVE;NIVEL;CURSO por curso).\n";
        return false;
    }
    std::string_view text = *bytes;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // The line each course's values came from, to name both of two that disagree.
    std::map<std::u16string, int> lineOf;
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(' ') == std::string::npos)
            continue;
        std::array<std::u16string, 3> parts;
        if (const std::optional<std::string> problem = codingLineProblem(line, parts)) {
            err << "La línea " << number << " del archivo de niveles " << name << " " << *problem << ".\n";
            return false;
        }
        const Coding coding{parts[1], parts[2]};
        const auto [earlier, added] = codings.try_emplace(parts[0], coding);
        if (added) {
            lineOf[parts[0]] = number;
            continue;
        }
        // The same values twice do no harm; different ones leave no way to choose.
        const bool same = Table::storedText(earlier->second.nivel, nivelWidth) ==
                              Table::storedText(coding.nivel, nivelWidth) &&
                          Table::storedText(earlier->second.curso, cursoWidth) ==
                              Table::storedText(coding.curso, cursoWidth);
        if (!same) {
            err << "Las líneas " << lineOf[parts[0]] << " y " << number << " del archivo de niveles " << name
                << " dan valores distintos al curso «" << excerpt(utf8(parts[0]))
                << "»: deje solo una línea para cada curso.\n";
            return false;
        }
    }
    return true;
}

std::vector<std::u16string> frameCodesOf(const std::string& list)
{
    std::vector<std::u16string> codes;
    std::istringstream pieces(list);
    for (std::string piece; std::getline(pieces, piece, ',');) {
        // "1," and ",1" both name frame 1.
        if (std::u16string code = AllTrim(fromUtf8(piece)); !code.empty())
            codes.push_back(std::move(code));
    }
    return codes;
}

// Why the report page cannot be written at this path, in a sentence; nothing
// when it can: a folder or a device stands there, or its folder takes no new
// file.
std::optional<std::string> reportFileProblem(const std::filesystem::path& report)
{
    if (const std::optional<std::string> irregular = irregularFileProblem(report))
        return "No se puede escribir el informe: " + *irregular;
    const std::filesystem::path folder = report.parent_path().empty() ? "." : report.parent_path();
    if (const std::optional<std::string> problem = folderWriteProblem(folder))
        return "No se puede escribir el informe «" + pathToUtf8(report) + "»: " + *problem + ".";
    return std::nullopt;
}

// Reads the options; returns nothing, after saying why, on wrong usage.
std::optional<BatchOptions> readOptions(const std::vector<std::string>& arguments, std::ostream& err)
{
    if (arguments.size() < 2 || (arguments[0] != "exportar" && arguments[0] != "importar")) {
        err << usage;
        return std::nullopt;
    }
    BatchOptions options;
    options.direction = arguments[0];
    options.document = pathFromUtf8(arguments[1]);
    const bool exporting = options.direction == "exportar";
    bool recuperarGiven = false;
    bool descartarGiven = false;
    for (std::size_t index = 2; index < arguments.size(); ++index) {
        const std::string& option = arguments[index];
        const bool hasValue = index + 1 < arguments.size();
        if (option == "--vtemp" && hasValue) {
            options.vtemp = pathFromUtf8(arguments[++index]);
        } else if (option == "--informe" && hasValue) {
            options.informe = pathFromUtf8(arguments[++index]);
        } else if (exporting && option == "--materias" && hasValue) {
            options.materias = pathFromUtf8(arguments[++index]);
        } else if (exporting && option == "--niveles" && hasValue) {
            options.niveles = pathFromUtf8(arguments[++index]);
        } else if (exporting && option == "--recuperar") {
            recuperarGiven = true;
        } else if (exporting && option == "--descartar") {
            descartarGiven = true;
        } else if (exporting && option == "--marcos" && hasValue) {
            options.marcos = frameCodesOf(arguments[++index]);
        } else {
            err << "Opción no válida para " << options.direction << ": " << option << "\n\n" << usage;
            return std::nullopt;
        }
    }
    if (recuperarGiven && descartarGiven) {
        err << "--recuperar y --descartar no pueden usarse juntas: o se recuperan los niveles y cursos de la "
               "exportación anterior, o se descartan.\n\n"
            << usage;
        return std::nullopt;
    }
    options.recuperar = !descartarGiven;
    return options;
}

std::u16string listOf(const std::vector<std::u16string>& items)
{
    std::u16string list;
    for (const std::u16string& item : items)
        list += (list.empty() ? u"" : u", ") + item;
    return list.empty() ? u"ninguno" : list;
}

// Why --marcos is no valid choice among the document's frames, in the words
// of the time-frame dialog where it has them; nothing when it is valid. With
// two or more frames one or two must be chosen; a code the document does not
// have is wrong however many frames it has.
std::optional<std::u16string> frameChoiceProblem(const std::vector<std::u16string>& frames,
                                                 const std::optional<std::vector<std::u16string>>& marcos)
{
    std::vector<std::u16string> available;
    for (const std::u16string& frame : frames)
        available.push_back(AllTrim(frame));
    const std::u16string ofTheDocument = u"Marcos del documento: " + listOf(available) + u".";
    const std::vector<std::u16string> wanted = marcos.value_or(std::vector<std::u16string>());
    for (const std::u16string& code : wanted) {
        if (std::find(available.begin(), available.end(), code) == available.end())
            return u"La elección de --marcos no es válida («" + code + u"» no existe). " + ofTheDocument;
    }
    if (frames.size() < 2)
        return std::nullopt;
    if (wanted.empty()) {
        return u"Debe al menos seleccionar 1 Marco Horario.\nIndique con --marcos uno o dos marcos "
               u"horarios. " +
               ofTheDocument;
    }
    if (wanted.size() > 2) {
        return u"Demasiados Marcos Horarios seleccionados.\nComo máximo puede seleccionar 2 Marcos Horarios\n"
               u"Con --marcos se pueden elegir como máximo 2 marcos horarios. " +
               ofTheDocument;
    }
    return std::nullopt;
}

// The codings kept from an earlier export, by course key as stored; damage
// tells what the table lacks of its records.
std::map<std::u16string, Coding> earlierCodings(const std::filesystem::path& vtemp,
                                                std::optional<std::string>& damage)
{
    std::map<std::u16string, Coding> codings;
    if (!Table::exists(vtemp, "CURSOST2"))
        return codings;
    Table stored(vtemp, "CURSOST2");
    damage = stored.damage();
    for (stored.first(); !stored.eof(); stored.next())
        codings.try_emplace(stored.text("CLAVE"), Coding{stored.text("NIVEL"), stored.text("CURSO")});
    stored.close();
    return codings;
}

// The course keys that the level and course dialog, answered from the
// options, would leave without a level or a course number; damage tells
// what the earlier codings lack of their records.
std::vector<std::u16string> coursesLeftWithGaps(const BatchOptions& options,
                                                const std::filesystem::path& vtemp,
                                                std::optional<std::string>& damage)
{
    const std::map<std::u16string, Coding> earlier =
        options.recuperar ? earlierCodings(vtemp, damage) : std::map<std::u16string, Coding>();
    std::vector<std::u16string> gaps;
    for (const DocumentCourse& course : options.courses) {
        Coding coding;
        if (const auto found = earlier.find(course.storedKey); found != earlier.end())
            coding = found->second;
        if (const Coding* typed = options.codingFor(course))
            coding = *typed;
        if (Cursos::isMissing(Table::storedText(coding.nivel, nivelWidth)) ||
            Cursos::isMissing(Table::storedText(coding.curso, cursoWidth)))
            gaps.push_back(course.key);
    }
    return gaps;
}

void reportGaps(const std::vector<std::u16string>& keys, std::ostream& err)
{
    err << "¡Atención! Falta algún Dato\n"
        << "Faltan el NIVEL o el CURSO de estos cursos (indíquelos en --niveles como CLAVE;NIVEL;CURSO):";
    for (const std::u16string& key : keys)
        err << " " << utf8(key);
    err << std::endl;
}

// Checks the dialogs' answers against the chosen file before any table is
// touched: the frames of --marcos, and a level and a course number for every
// course (after taking over earlier codings, unless --descartar).
bool answersFit(BatchOptions& options, const XmlDocument& document, const std::filesystem::path& vtemp,
                std::ostream& err)
{
    std::vector<std::u16string> frames;
    for (const ExchangeRecord& frame : sectionRecords(document, "JORNADAS_ESCOLARES"))
        frames.push_back(frame.untrimmedValue(0));
    if (const auto problem = frameChoiceProblem(frames, options.marcos)) {
        err << utf8(*problem) << std::endl;
        return false;
    }
    for (const ExchangeRecord& course : sectionRecords(document, "CURSOS_DEL_CENTRO")) {
        if (course.passesGuard())
            options.courses.push_back({course.value(0), Table::storedText(course.value(0), courseKeyWidth)});
    }
    std::optional<std::string> damage;
    const std::vector<std::u16string> gaps = coursesLeftWithGaps(options, vtemp, damage);
    if (gaps.empty())
        return true;
    // A cut table of codings may be why a course has none.
    if (damage)
        err << *damage << "\n";
    reportGaps(gaps, err);
    return false;
}

// Answers the run's questions from the options and prints its messages.
class BatchInterface : public UserInterface {
  public:
    // levelsProblem: what is wrong with the file of --niveles, told once the
    // document has proved to be an exchange document (it comes first).
    BatchInterface(BatchOptions& options, std::filesystem::path vtemp,
                   std::optional<std::string> levelsProblem, std::ostream& out, std::ostream& err)
        : m_options(options), m_vtemp(std::move(vtemp)), m_levelsProblem(std::move(levelsProblem)),
          m_out(out), m_err(err)
    {
    }

    // The answers are checked against the document before anything is
    // written.
    bool acceptExportDocument(const XmlDocument& document) override
    {
        if (m_levelsProblem)
            m_err << *m_levelsProblem << std::flush;
        else if (answersFit(m_options, document, m_vtemp, m_err))
            return true;
        m_answersFailed = true;
        return false;
    }

    std::optional<std::filesystem::path> chooseExchangeFile() override { return m_options.document; }
    void showMessage(std::u16string_view text) override { m_out << utf8(text) << std::endl; }
    void showError(std::u16string_view text) override { m_err << utf8(text) << std::endl; }
    void showWarning(std::u16string_view text) override { showError(text); }
    void showMissingFile(const std::filesystem::path& file) override
    {
        m_err << "No existe archivo «" << file.string() << "»" << std::endl;
    }
    bool showCompletion(const std::vector<std::u16string>& summary, bool) override
    {
        for (const std::u16string& line : summary)
            m_out << utf8(line) << "\n";
        showMessage(u"Proceso finalizado");
        return false;
    }
    std::optional<std::filesystem::path> chooseWorkingFolder(std::u16string_view problem) override
    {
        m_err << utf8(problem)
              << "\nIndique la carpeta de trabajo con --vtemp CARPETA o con la variable de entorno "
                 "PASAVEL_VTEMP (y créela si no existe)."
              << std::endl;
        return std::nullopt;
    }
    // The only question is whether to take over earlier codings.
    bool askOkCancel(std::u16string_view, std::u16string_view) override { return m_options.recuperar; }

    void showCourseDialog(Cursos& dialog) override
    {
        dialog.FormShow();
        // The rows are the document's courses in their order. Counting them
        // walks the table, so it is done once.
        const std::size_t rowCount = dialog.rowCount();
        const bool rowsAreCourses = rowCount == m_options.courses.size();
        for (std::size_t row = 0; row < rowCount; ++row) {
            const std::u16string clave = dialog.course(row).clave;
            const Coding* coding =
                m_options.codingFor(rowsAreCourses ? m_options.courses[row] : DocumentCourse{clave, clave});
            if (coding == nullptr)
                continue;
            dialog.moveTo(row);
            dialog.setNivel(coding->nivel);
            dialog.setCurso(coding->curso);
        }
        dialog.post();
        const std::vector<std::u16string> gaps = dialog.coursesWithGaps();
        if (gaps.empty()) {
            dialog.okClick();
            return;
        }
        // Nobody can complete the grid here: end as the forced exit does.
        reportGaps(gaps, m_err);
        m_answersFailed = true;
        dialog.forcedExitClick();
    }

    void showFrameDialog(Plantihoras& dialog) override
    {
        dialog.FormActivate();
        const std::optional<std::u16string> problem =
            frameChoiceProblem(dialog.frameCodes(), m_options.marcos);
        for (const std::u16string& code : m_options.marcos.value_or(std::vector<std::u16string>())) {
            const auto& frames = dialog.frameCodes();
            const auto found = std::find_if(frames.begin(), frames.end(), [&](const std::u16string& frame) {
                return AllTrim(frame) == code;
            });
            if (found != frames.end())
                dialog.setSelected(static_cast<std::size_t>(found - frames.begin()), true);
        }
        if (problem) {
            m_answersFailed = true;
            dialog.abandon(*problem);
            return;
        }
        dialog.FormClose(*this);
        if (dialog.resultMH)
            return;
        m_answersFailed = true;
        dialog.abandon(dialog.noChoiceReason());
    }

    void setBusy(bool) override {}
    void disableRunButtons() override {}
    void closeMainWindow() override {}

    bool answersFailed() const { return m_answersFailed; }

  private:
    BatchOptions& m_options;
    std::filesystem::path m_vtemp;
    std::optional<std::string> m_levelsProblem;
    std::ostream& m_out;
    std::ostream& m_err;
    bool m_answersFailed = false;
};

} // namespace

int runBatch(const std::vector<std::string>& arguments, const std::filesystem::path& executable,
             std::ostream& out, std::ostream& err)
{
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        out << usage;
        return batchCompleted;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        out << "pasavel-cli " << PASAVEL_VERSION << "\n";
        return batchCompleted;
    }
    const std::optional<BatchOptions> options = readOptions(arguments, err);
    if (!options)
        return batchUsage;
    BatchOptions checked = *options;
    // The document comes before the answers: a file that is no exchange
    // document ends the run as it would in the window, whatever the answers.
    // So the answers are checked once the run has read the document
    // (acceptExportDocument), and what is wrong with the file of --niveles
    // is told then.
    std::optional<std::string> levelsProblem;
    if (checked.niveles) {
        std::ostringstream problem;
        if (!readCodings(*checked.niveles, checked.codings, problem))
            levelsProblem = problem.str();
    }
    // A report that cannot be written is known before the run.
    if (checked.informe) {
        if (const std::optional<std::string> problem = reportFileProblem(*checked.informe)) {
            err << *problem << std::endl;
            return batchFailed;
        }
    }

    ProgramPaths paths = ProgramPaths::forExecutable(executable);
    if (checked.vtemp)
        paths.vtemp = *checked.vtemp;
    if (checked.materias)
        paths.materiasTable = *checked.materias;

    BatchInterface userInterface(checked, paths.vtemp, levelsProblem, out, err);
    MainForm form(userInterface, paths);
    form.reportFile = checked.informe;
    if (checked.direction == "exportar")
        form.BExportarClick();
    else
        form.BImportarClick();
    if (form.runResult == 1)
        return form.reportFailed() ? batchFailed : batchCompleted;
    return userInterface.answersFailed() ? batchAnswersInvalid : batchFailed;
}

} // namespace pasavel
