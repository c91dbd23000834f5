#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// How the program's three windows look, declared once: captions, panels,
// positions and sizes (in pixels at 96 DPI, as the windows were laid out),
// colours, fonts, texts and hints. The Qt and the Win32 windows build
// themselves from these declarations, and their tests check them against
// what was built.
namespace pasavel::layout {

struct Colour {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    friend constexpr bool operator==(const Colour&, const Colour&) = default;
};

namespace colours {
inline constexpr Colour black{0x00, 0x00, 0x00};
inline constexpr Colour red{0xFF, 0x00, 0x00};
inline constexpr Colour maroon{0x80, 0x00, 0x00};
inline constexpr Colour blue{0x00, 0x00, 0xFF};
inline constexpr Colour fuchsia{0xFF, 0x00, 0xFF};
inline constexpr Colour purple{0x80, 0x00, 0x80};
inline constexpr Colour yellow{0xFF, 0xFF, 0x00};
inline constexpr Colour white{0xFF, 0xFF, 0xFF};
inline constexpr Colour skyBlue{0xA6, 0xCA, 0xF0};
// The title bar of a window that is not active, as desktops usually paint
// it; where the system has a colour of its own for it, that one is drawn.
inline constexpr Colour inactiveCaption{0xBF, 0xCD, 0xDB};
} // namespace colours

struct Box {
    int left = 0;
    int top = 0;
    int width = 0;  // 0: as wide as the text's one line
    int height = 0; // 0: as high as the text needs
};

// The windows' own font is MS Sans Serif of 8 points; a font names only what
// differs from it.
struct Font {
    std::u16string_view family; // empty: the windows' own
    int points = 0;             // 0: the windows' own
    bool bold = false;
    bool italic = false;
    bool underlined = false;
};
inline constexpr std::u16string_view windowFontFamily = u"MS Sans Serif";
inline constexpr int windowFontPoints = 8;

// The caption of the program's message boxes.
inline constexpr std::u16string_view applicationTitle = u"Pasavel";
// The button of "Proceso finalizado" ("Ver informe", Alt+V) that writes the run's report page and
// opens it in the browser.
inline constexpr std::u16string_view viewReportButton = u"&Ver informe";

// A panel filled with a vertical gradient through three colours, the middle
// one half-way down; the controls on it are placed from its corner.
struct Panel {
    std::string_view name;
    Box box;
    Colour start;
    Colour middle;
    Colour end;
};

struct Label {
    std::string_view name;
    std::u16string_view text;
    std::size_t panel; // index into the window's panels
    Box box;
    Font font;
    Colour colour = colours::black;
    std::optional<Colour> background;
    bool wrapped = false;
    bool centred = false;
};

// A button of a standard kind carries the system's glyph for that kind.
enum class ButtonKind { plain, ok, close };

struct Button {
    std::string_view name;
    std::u16string_view text;
    std::size_t panel;
    Box box;
    ButtonKind kind = ButtonKind::plain;
    Font font;
    std::optional<Colour> textColour;
};

struct Window {
    std::string_view name;
    std::u16string_view caption;
    int clientWidth;
    int clientHeight;
    std::span<const Panel> panels;
    std::span<const Label> labels;
    std::span<const Button> buttons;
};

// Where a control of a panel stands in the window.
constexpr Box inWindow(const Window& window, std::size_t panel, const Box& box)
{
    const Box& origin = window.panels[panel].box;
    return {origin.left + box.left, origin.top + box.top, box.width, box.height};
}

// The main window (MForm).
namespace mainWindow {
extern const Window window;
// Its controls, by name, as the window program wires them.
inline constexpr std::string_view exportButton = "BExportar";
inline constexpr std::string_view importButton = "BImportar";
inline constexpr std::string_view closeButton = "BClose";
inline constexpr std::string_view helpButton = "Button1";
inline constexpr std::u16string_view fileDialogTitle = u"Seleccione el Archivo XML obtenido de RAÍCES";
// The file dialog's one filter entry: description and pattern alike.
inline constexpr std::u16string_view fileFilter = u"*.xml";
inline constexpr std::u16string_view defaultExtension = u"xml";
inline constexpr std::u16string_view folderDialogTitle = u"Seleccione la carpeta de trabajo de Velmora";
} // namespace mainWindow

// The level and course dialog (ControlCursos).
namespace courseDialog {
extern const Window window;
inline constexpr std::string_view incidentsTitle = "Label3";
inline constexpr std::string_view incidentsText = "Label2";
inline constexpr std::string_view forcedExitWarning = "Label8";
inline constexpr std::string_view okButton = "BitBtn1";
inline constexpr std::string_view forcedExitButton = "BitBtn2";

inline constexpr std::string_view navigatorName = "wwDBNavigator1";
inline constexpr Box navigatorBox{105, 29, 275, 24};
inline constexpr std::string_view gridName = "CursosTDBGrid";
inline constexpr Box gridBox{3, 56, 454, 433};

struct GridColumn {
    std::u16string_view title;
    int characters; // the width the column shows, in characters
};
inline constexpr std::array<GridColumn, 4> gridColumns = {{
    {u"CÓD.RAÍCES", 10},
    {u"ESTUDIOS", 40},
    {u"NIVEL", 5},
    {u"CURSO", 3},
}};
inline constexpr Colour gridBackground{0xF0, 0xFB, 0xFF};
inline constexpr Colour gridTitleBackground{0xFE, 0xE4, 0xA9};
inline constexpr Colour gridAlternateRow{0xCF, 0xD9, 0xFE};
inline constexpr Colour gridTitleLine{0xB4, 0xA0, 0x7A};
inline constexpr Colour gridCellLine{0xC0, 0xC0, 0xC0};
// Left of the rows, the mark of the current record, and of the current
// record while it is being edited.
inline constexpr std::u16string_view currentRecordMark = u"\u25B6";
inline constexpr std::u16string_view editingRecordMark = u"I";

// The navigator's ten buttons, left to right, with their hints.
struct NavigatorButtonLook {
    std::string_view name;
    std::u16string_view hint;
};
inline constexpr std::array<NavigatorButtonLook, 10> navigatorButtons = {{
    {"First", u"Move to first record"},
    {"BackTen", u"Move backward 10 records"},
    {"Prior", u"Move to prior record"},
    {"Next", u"Move to next record"},
    {"ForwardTen", u"Move forward 10 records"},
    {"Last", u"Move to last record"},
    {"Edit", u"Edit current record"},
    {"Post", u"Post changes of current record"},
    {"Cancel", u"Cancel changes made to current record"},
    {"Refresh", u"Refresh the contents of the dataset"},
}};
} // namespace courseDialog

// The time-frame dialog (Plantillas).
namespace frameDialog {
extern const Window window;
inline constexpr std::string_view selectionHint = "LabelSelec";
inline constexpr std::string_view frameName = "LabelNombre";
inline constexpr std::string_view firstDate = "LabelPlanFec1";
inline constexpr std::string_view secondDate = "LabelPlanFec2";
inline constexpr std::string_view continueButton = "BitBtnContinuar";

inline constexpr std::string_view framesListName = "ListBox2";
inline constexpr Box framesListBox{16, 103, 127, 45};
inline constexpr std::string_view hoursListName = "ListBox1";
inline constexpr Box hoursListBox{152, 103, 193, 146};
// Hidden: its text is the frame shown, its items mirror the frames list.
inline constexpr std::string_view comboName = "ComboBoxPlantilla";
inline constexpr Box comboBox{150, 254, 81, 21};
} // namespace frameDialog

// A label or button of a window by name; nullptr when it has none.
const Label* findLabel(const Window& window, std::string_view name);
const Button* findButton(const Window& window, std::string_view name);

} // namespace pasavel::layout
