#pragma once

#include "base/RunNotes.h"
#include "dialogs/UserInterface.h"
#include "export/RunWideLists.h"
#include "export/StepSupport.h"
#include "formats/XmlDocument.h"
#include "platform/Files.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pasavel {

// One export run: the chosen exchange document becomes Velmora's working
// tables, step by step, asking the user for course levels and time frames on
// the way. Each step reads the document and the tables earlier steps wrote.
class Exportacion {
    // The first member, so that it is freed last (see run()).
    std::optional<XmlDocument> m_document;

  public:
    // vtemp is the working folder, materiasTable the reference subject table.
    Exportacion(UserInterface& userInterface, std::filesystem::path vtemp,
                std::filesystem::path materiasTable);

    // The chosen file.
    std::filesystem::path filenameXML;
    // The document the steps read: the one readDocument parsed from the
    // normalised copy (without the records of MATERIAS, which it reads as it
    // parses), or one given here.
    void setDocument(XmlDocument document);
    const XmlDocument& document() const { return *m_document; }
    // Set once a dialog of the run had to be shown again ("result"); the
    // dialogs then offer the forced exit.
    bool shownAgain = false;
    // Subject codes, names and long codes seen by the subject step.
    RunWideLists runWideLists;

    // Reads filenameXML, checks that it is an exchange document and writes
    // its normalised copy beside it; nothing is written when it is not one.
    // Throws Error saying what is wrong. False, with nothing written, when
    // the user interface declined the document (acceptExportDocument).
    bool readDocument();

    // Runs the ten steps in order, stopping after a step when stopRequested
    // says so. Returns whether every step ran; after the forced exit, which
    // the user chooses in a dialog, forcedExit() is true.
    bool run(const std::function<bool()>& stopRequested = {});
    bool forcedExit() const { return m_forcedExit; }
    const std::filesystem::path& workingFolder() const { return m_vtemp; }
    // The document had no hour origins: ORIGENES_C was removed and the other
    // catalogues were left as an earlier export wrote them.
    bool earlierCataloguesKept() const { return m_earlierCataloguesKept; }

    // After run() ended on an error: which working tables it had replaced
    // already, and that the folder needs the export again before Velmora
    // uses it. Empty when it had replaced none.
    std::u16string interruptedRunNote() const;

    // What the run cut, replaced or left out of the document's data.
    RunNotes& notes() { return m_notes; }
    const RunNotes& notes() const { return m_notes; }

    // Opens the reference subject table and checks its fields, so that a
    // table that cannot serve is found before anything is written. Throws
    // Error saying what is wrong; tells the user what the file lacks of its
    // records.
    void checkReferenceSubjects();

    void CrearPeriodos();
    void CrearCursos();
    void CrearMaterias();
    void CrearActividades();
    void CrearProfesores();
    void CrearAulas();
    void CrearGrupos();
    void CrearAsignaciones();
    void CrearDiasHoras();
    void CrearCatalogos();

  private:
    // MATERIAS as read from the document, once for both steps that walk it.
    const std::vector<MateriaRecord>& materiaRecords();

    // The time frames that apply: the frame dialog's choice, or the only frame.
    std::u16string chooseFrames();

    // The files of the tables the run writes, as the run found them.
    std::vector<std::optional<FileStamp>> workingTableStamps() const;

    UserInterface& m_userInterface;
    std::vector<std::optional<FileStamp>> m_tablesBefore;
    std::filesystem::path m_vtemp;
    std::filesystem::path m_materiasTable;
    bool m_forcedExit = false;
    bool m_earlierCataloguesKept = false;
    RunNotes m_notes;
    std::optional<std::vector<MateriaRecord>> m_materias;
};

} // namespace pasavel
