#pragma once

#include "formats/dbase/TableLayout.h"

// The working tables, declared once: their names, fields, kinds and widths.
// The export creates its tables from these declarations and takes from them
// the widths that values are cut to; the course dialog is handed the layout
// of CURSOST2 and the batch runner the widths it checks answers against; the
// import opens the tables by these names and reads the fields named here,
// accepting any layout that has them, as it must for tables that Velmora
// rewrote; the run summaries and the tests take the tables from here too.
namespace pasavel::tables {

namespace fields {

using pasavel::fields::boolean;
using pasavel::fields::integer;
using pasavel::fields::number;
using pasavel::fields::string;

inline constexpr FieldLayout periodos[] = {string("CURSOANNO", 4), string("F_INICIO", 10),
                                           string("F_FIN", 10)};

// CURSOST2 keeps the codings the user confirmed in the layout of CURSOST.
inline constexpr FieldLayout cursos[] = {string("ABREV", 3), string("TURNO", 1),  string("NIVEL", 5),
                                         string("CURSO", 3), string("CLAVE", 10), string("ESTUD", 80)};

inline constexpr FieldLayout asignomt[] = {string("COD", 10),    string("CODLARGO", 10),
                                           string("NOMBRE", 80), string("CODTAREA", 10),
                                           boolean("ESTAREA"),   string("R_UNI_MAT", 4)};

inline constexpr FieldLayout asignomt2[] = {
    string("COD", 10),         string("CODLARGO", 10), string("NOMBRE", 80), string("MATERIA", 20),
    string("OFERTAMATRI", 20), string("CODTAREA", 10), boolean("ESTAREA")};

inline constexpr FieldLayout proft[] = {
    string("ABREV", 10),      string("NOMBRE", 80),    string("DEPART", 40), integer("DNI"),
    string("X_EMPLEADO", 10), string("F_TOMAPOS", 10), string("EMAIL", 100)};

inline constexpr FieldLayout aulat[] = {string("ABREV", 10), string("NOMBRE", 80), string("EDIFICIO", 1),
                                        integer("MAXALUM"), string("DEPCENTRO", 10)};

inline constexpr FieldLayout grupost[] = {
    string("ABREV", 10),      string("TURNO", 1),    string("NIVEL", 5),
    string("CURSO", 3),       string("GRUPO", 2),    string("CLAVE", 10),
    string("CLAVECURSO", 10), string("DESCRIP", 80), string("MARCO", 1)};

inline constexpr FieldLayout asigt[] = {
    string("CASIG", 10),      string("CPROF", 10),      string("CGRUP", 10),  string("CAULA", 10),
    string("TURNO", 1),       string("NIVEL", 5),       string("CURSO", 3),   string("GRUPO", 2),
    number("HORAS", 6, 2),    string("SESIONES", 20),   string("NCONEX", 4),  string("CLAVE", 10),
    string("CLAVECURSO", 10), string("CLAVEGRUPO", 10), string("CTAREA", 10), string("CORIGEN", 20),
    integer("X_NIVCONPAGLEG")};

inline constexpr FieldLayout diasHoras[] = {
    string("DIHO", 10),   string("CODDIHO", 10),  string("DIA", 20),      string("TEXTODIA", 20),
    string("HORA", 8),    string("TEXTOHOR", 15), string("HORADESDE", 8), string("HORAHASTA", 8),
    string("MINUTOS", 8), string("MARCO", 1),     string("MARCOXML", 10)};

// The catalogues hold the values of their Raíces section's records, field i
// from dato i.
inline constexpr FieldLayout origenes[] = {integer("X_CATORIHOR"), string("C_ORIHOR", 20),
                                           string("D_ORIHOR", 50)};
inline constexpr FieldLayout niveles[] = {integer("X_NIVCONPAGLEG"), string("C_NIVCON", 30),
                                          string("D_NIVCON", 55)};
inline constexpr FieldLayout cursosNiveles[] = {integer("X_OFERTAMATRIG"), integer("X_NIVCONPAGLEG")};
inline constexpr FieldLayout autorizaciones[] = {integer("X_ORIHORACTETP"), integer("X_ACTIVIDAD"),
                                                 integer("X_CATORIHOR"), integer("X_NIVCONPAGLEG")};

// Velmora's timetable solution, as Velmora writes it (and the stand-in for its
// solver); the import reads only these fields, by name.
inline constexpr FieldLayout soluc[] = {string("PROF", 10),
                                        {"DIA", FieldKind::Integer, 2, 0},
                                        {"HORA", FieldKind::Integer, 2, 0},
                                        string("MARCO", 1),
                                        string("ASIG", 10),
                                        string("TAREA", 10),
                                        string("CODGRUPO", 10),
                                        string("AULA", 10),
                                        string("CCONCIERTO", 10)};

} // namespace fields

// The working tables, in the order an export writes them.
inline constexpr TableLayout PERIODOS{"PERIODOS", fields::periodos};
inline constexpr TableLayout CURSOST{"CURSOST", fields::cursos};
inline constexpr TableLayout CURSOST2{"CURSOST2", fields::cursos};
inline constexpr TableLayout ASIGNOMT{"ASIGNOMT", fields::asignomt};
inline constexpr TableLayout ASIGNOMT2{"ASIGNOMT2", fields::asignomt2};
inline constexpr TableLayout PROFT{"PROFT", fields::proft};
inline constexpr TableLayout AULAT{"AULAT", fields::aulat};
inline constexpr TableLayout GRUPOST{"GRUPOST", fields::grupost};
inline constexpr TableLayout ASIGT{"ASIGT", fields::asigt};
inline constexpr TableLayout DIASHORAST{"DIASHORAST", fields::diasHoras};
inline constexpr TableLayout ORIGENES_C{"ORIGENES_C", fields::origenes};
inline constexpr TableLayout NIVELES_C{"NIVELES_C", fields::niveles};
inline constexpr TableLayout CUR_NIV_C{"CUR_NIV_C", fields::cursosNiveles};
inline constexpr TableLayout AUTORIZA_C{"AUTORIZA_C", fields::autorizaciones};

inline constexpr TableLayout SOLUC{"SOLUC", fields::soluc};

// Every table an export writes, in the order it writes them.
inline constexpr const TableLayout* exportedTables[] = {
    &PERIODOS, &CURSOST, &CURSOST2,   &ASIGNOMT,   &ASIGNOMT2, &PROFT,     &AULAT,
    &GRUPOST,  &ASIGT,   &DIASHORAST, &ORIGENES_C, &NIVELES_C, &CUR_NIV_C, &AUTORIZA_C};

// The four catalogues, each filled from the Raíces section of its name, in the
// order they are written; ORIGENES_C decides whether the import looks them up.
struct Catalogue {
    const char* section;
    const TableLayout& table;
};
inline constexpr Catalogue catalogues[] = {
    {"ORIGENES", ORIGENES_C},
    {"NIVELES", NIVELES_C},
    {"CURSOS_NIVELES", CUR_NIV_C},
    {"AUTORIZACIONES", AUTORIZA_C},
};

bool isCatalogue(const TableLayout& table);

} // namespace pasavel::tables
