/*
 * Gives the three windows declared in the header their constant tables of panels, labels and
 * buttons. Each Window only points at its own arrays through spans. Labels and buttons name their
 * panel by an index into the same window's panels, and inWindow adds that panel's corner to their
 * boxes. Controls that the window programs wire reuse the header's name constants, so lookups by
 * name through findLabel and findButton reach the same entries.
 */
#include "dialogs/WindowLayouts.h"

namespace pasavel::layout {

namespace {

// Each font sets only what differs from the windows' own MS Sans Serif of 8 points; only heading
// also replaces the family and the size.
constexpr Font bold{.bold = true};
constexpr Font boldUnderlined{.bold = true, .underlined = true};
constexpr Font heading{.family = u"Arial", .points = 12, .bold = true};

// Scans in order and returns the first item whose name matches, so with duplicate names the later
// ones are never found; an empty span gives nullptr. The pointer is into a static array and stays
// valid.
template <typename Item> const Item* findByName(std::span<const Item> items, std::string_view name)
{
    for (const Item& item : items) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

} // namespace

namespace mainWindow {

namespace {

// Both upper panels share this gradient; the bottom one has its own three colours.
constexpr Colour panelStart{0xF9, 0xD3, 0x7D};
constexpr Colour panelMiddle{0xFF, 0xFF, 0xFF};
constexpr Colour panelEnd{0xFF, 0xEE, 0xDD};

// These indices must follow the order of panels below, since each label's and button's panel field
// uses them.
enum : std::size_t { exportPanel, importPanel, bottomPanel };

// For example, the import button's {96, 120} on Draw3D3, whose corner is {316, 0}, stands at {412,
// 120} in the window.
constexpr Panel panels[] = {
    {"Draw3D2", {1, 0, 315, 169}, panelStart, panelMiddle, panelEnd},
    {"Draw3D3", {316, 0, 317, 169}, panelStart, panelMiddle, panelEnd},
    {"Draw3D1", {0, 168, 633, 97}, {0xC2, 0xCD, 0xFE}, {0xCF, 0xF2, 0xFE}, {0xCC, 0xD8, 0xE6}},
};

// Fields by position are name, text, panel, box, font, colour, background (none when nullopt),
// wrapped and centred. Label1's box has no width or height, so it takes the size of its one line.
constexpr Label labels[] = {
    {"Label3",
     u"Transformar datos desde Raíces hacia Velmora ",
     exportPanel,
     {24, 24, 265, 57},
     heading,
     colours::black,
     std::nullopt,
     true},
    {"Label4",
     u"Transformar datos desde Velmora hacia Raíces",
     importPanel,
     {8, 24, 305, 57},
     heading,
     colours::black,
     std::nullopt,
     true},
    {"Label1", u"Pasavel para ZT07 V-1.0", bottomPanel, {1, 72}, bold, colours::red},
};

// In the order the keyboard visits them.
constexpr Button buttons[] = {
    {exportButton, u"OK", exportPanel, {96, 120, 89, 25}, ButtonKind::ok},
    {importButton, u"OK", importPanel, {96, 120, 89, 25}, ButtonKind::ok},
    {closeButton, u"&Salir", bottomPanel, {256, 32, 89, 25}, ButtonKind::close},
    {helpButton, u"F1 AYUDA", bottomPanel, {264, 67, 75, 19}},
};

} // namespace

// The client area is 632 by 266, which the bottom panel spans from left 0 to 633 and top 168 to
// 265.
const Window window{"MForm", u"Exportar e importar datos entre Velmora y Raíces", 632, 266, panels, labels,
                    buttons};

} // namespace mainWindow

namespace courseDialog {

namespace {

// The one panel fills the whole client area, so every control below uses panel 0 and its
// coordinates are window coordinates.
constexpr Panel panels[] = {
    {"Draw3D1", {0, 0, 686, 499}, {0xF0, 0xCA, 0xA6}, colours::white, colours::red},
};

// The title above the grid, then the right-hand column top to bottom.
constexpr Label labels[] = {
    {"Label1",
     u"ASIGNACIÓN DE NIVELES Y CURSOS",
     0,
     {86, 5},
     {.points = 12, .bold = true, .underlined = true},
     colours::white},
    {incidentsTitle,
     u"INCIDENCIAS EN EL TRASPASO",
     0,
     {468, 56, 216},
     boldUnderlined,
     colours::white,
     std::nullopt,
     true,
     true},
    {incidentsText,
     u"Se ha detectado que falta por indicar algún NIVEL  o CURSO. Complete el/los datos que falten, para "
     u"poder concluir el proceso, antes de Salir.",
     0,
     {473, 72, 211},
     bold,
     colours::red,
     colours::yellow,
     true},
    {"Label4", u"¡ IMPORTANTE !", 0, {471, 140}, boldUnderlined, colours::blue},
    {"Label5",
     u"Las Abreviaturas de sus Grupos (Unidades), se formarán, en función del NIVEL y CURSO, del siguiente "
     u"modo: ",
     0,
     {472, 156, 212},
     bold,
     colours::maroon,
     std::nullopt,
     true},
    {"Label6",
     u"Por ejemplo, NIVEL=ESO y CURSO=1 daría como resultado",
     0,
     {472, 207, 212},
     bold,
     colours::blue,
     std::nullopt,
     true},
    {"Label10", u"Abreviatura del Grupo = ESO1A", 0, {473, 244}, boldUnderlined, colours::fuchsia},
    {"Label7",
     u"y así secuencialmente para el resto de Grupos del mismo NIVEL y CURSO, ESO1B, ESO1C.",
     0,
     {472, 257, 212},
     bold,
     colours::purple,
     std::nullopt,
     true},
    {"Label11",
     u"Ejemplos de Niveles: BCT=Bach.C.T., BHC=Bach.Hum., BT=Bach.Tecnol., LS=Leng.Signos, GAD=Gest.Admin., "
     u"EDSO=ESO Diversificación, etc...",
     0,
     {462, 300, 222},
     bold,
     colours::maroon,
     colours::white,
     true},
    {"Label9",
     u"Luego es de vital IMPORTANCIA que para cada NIVEL sus 5 Primeros caracteres sean DISTINTOS.",
     0,
     {462, 354, 222},
     boldUnderlined,
     colours::red,
     colours::skyBlue,
     true},
    {forcedExitWarning,
     u"¡ Atención ! Si fuerza la Salida, los Datos recogidos serán INCOHERENTES.",
     0,
     {479, 450, 186},
     bold,
     colours::red,
     colours::yellow,
     true,
     true},
};

// OK carries the system's OK glyph; the forced exit button is plain, with bold red text.
constexpr Button buttons[] = {
    {okButton, u"OK", 0, {519, 397, 89, 25}, ButtonKind::ok, bold},
    {forcedExitButton,
     u"Forzar Salida Sin Terminar Proceso ",
     0,
     {463, 424, 218, 24},
     ButtonKind::plain,
     bold,
     colours::red},
};

} // namespace

// Its client size equals the panel's box, 686 by 499.
const Window window{"ControlCursos", u"Asignación de Niveles y Cursos", 686, 499, panels, labels, buttons};

} // namespace courseDialog

namespace frameDialog {

namespace {

constexpr Panel panels[] = {
    {"Draw3D4", {0, 0, 371, 281}, colours::skyBlue, colours::white, colours::inactiveCaption},
};

// Labels with a width and wrapped set break their text within that width; those without a height
// grow as high as it needs.
constexpr Label labels[] = {
    {"LabelPlantillas",
     u"Seleccione 1, o los 2 Marcos Horarios que quiere aplicar a su Horario en Velmora.",
     0,
     {16, 2, 321, 33},
     bold,
     colours::black,
     std::nullopt,
     true},
    {selectionHint,
     u"Para seleccionar mas de un Marco Horario, mantenga (Ctrl) pulsado y seleccione cada marco con 1 click "
     u"del botón izquierdo del ratón.",
     0,
     {16, 36, 321, 50},
     {.bold = true, .italic = true},
     colours::red,
     std::nullopt,
     true},
    {"LabelMarcos", u"MARCOS", 0, {40, 86, 74, 16}, bold, colours::maroon},
    {"Label1", u"HORAS", 0, {215, 86, 67, 18}, bold, colours::maroon},
    {frameName, u"-", 0, {9, 151, 120, 41}, boldUnderlined, colours::maroon, std::nullopt, true},
    {firstDate, u"-", 0, {9, 196, 120, 23}, bold, colours::maroon},
    {secondDate, u"-", 0, {9, 226, 120, 23}, bold, colours::maroon},
};

// Continuar is the dialog's one button, drawn with the OK glyph.
constexpr Button buttons[] = {
    {continueButton, u"Continuar", 0, {255, 253, 89, 25}, ButtonKind::ok, bold},
};

} // namespace

const Window window{"Plantillas", u"Planillas, Marcos o Jornadas Horarias", 371, 281, panels, labels,
                    buttons};

} // namespace frameDialog

// Delegates to findByName over this window's labels only; buttons are searched separately.
const Label* findLabel(const Window& window, std::string_view name)
{
    return findByName(window.labels, name);
}

const Button* findButton(const Window& window, std::string_view name)
{
    return findByName(window.buttons, name);
}

} // namespace pasavel::layout
