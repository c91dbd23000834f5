#include "gui-win32/Win32Look.h"

#include "gui-win32/KindButton.h"

#include <algorithm>
#include <stdexcept>

namespace pasavel::win32 {

std::wstring toWide(std::u16string_view text)
{
    // wchar_t holds UTF-16 code units on Windows.
    return std::wstring(text.begin(), text.end());
}

// Copies code unit by code unit, with no conversion or check.
std::u16string fromWide(std::wstring_view text)
{
    return std::u16string(text.begin(), text.end());
}

int screenDpi()
{
    // Read once on the first call and kept for the life of the process. It falls back to 96 when
    // there is no screen context or the value is not positive.
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        const int value = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen != nullptr)
            ReleaseDC(nullptr, screen);
        return value > 0 ? value : 96;
    }();
    return dpi;
}

int scaled(int value)
{
    // MulDiv rounds to the nearest. At 144 dpi, 10 becomes 15; at 120 dpi, 75 becomes 94 (93.75).
    return MulDiv(value, screenDpi(), 96);
}

RECT scaledRect(int left, int top, int width, int height)
{
    // Edges are scaled, not widths, so boxes that touch in layout units still touch after
    // rounding. For example, left 10 and width 5 at 120 dpi give 13 and 19, a width of 6.
    return {scaled(left), scaled(top), scaled(left + width), scaled(top + height)};
}

namespace {

Font createFont(const FontLook& look, const wchar_t* face)
{
    LOGFONTW description{};
    // A negative height asks for the character height. For example, 8 points at 96 dpi give
    // -MulDiv(8, 96, 72) = -11.
    description.lfHeight = -MulDiv(look.points, screenDpi(), 72);
    description.lfWeight = look.bold ? FW_BOLD : FW_NORMAL;
    description.lfItalic = look.italic ? TRUE : FALSE;
    description.lfUnderline = look.underlined ? TRUE : FALSE;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfQuality = DEFAULT_QUALITY;
    // Copies at most LF_FACESIZE units, terminator included, so a longer face name is cut.
    lstrcpynW(description.lfFaceName, face, LF_FACESIZE);
    return Font(CreateFontIndirectW(&description));
}

// Whether the system draws the font with the face it was asked for, rather
// than with a stand-in of its own choice.
bool drawnWithItsFace(HFONT font, const wchar_t* face)
{
    // Selects the font into a screen context, reads back the face the system took, and puts the
    // old font back before releasing the context. The comparison ignores case.
    HDC screen = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(screen, font);
    wchar_t drawn[LF_FACESIZE] = L"";
    GetTextFaceW(screen, LF_FACESIZE, drawn);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return lstrcmpiW(drawn, face) == 0;
}

} // namespace

Font makeFont(const FontLook& look)
{
    // The windows were laid out for MS Sans Serif. Where it is missing (a
    // system without the Windows fonts), the faces after it, of similar
    // widths, stand in for it, so that the texts keep to the lines they were
    // laid out in: the system's own stand-in would be wider.
    if (lstrcmpiW(look.face, L"MS Sans Serif") == 0) {
        // The first face the system draws as asked wins. A font that was not made, or is drawn
        // with another face, is dropped and the next one is tried.
        for (const wchar_t* face :
             {L"MS Sans Serif", L"Microsoft Sans Serif", L"Tahoma", L"DejaVu Sans Condensed"}) {
            Font font = createFont(look, face);
            if (font && drawnWithItsFace(font.get(), face))
                return font;
        }
    }
    return createFont(look, look.face);
}

FontLook windowFont()
{
    return FontLook{};
}

void paintGradient(HDC context, const RECT& area, COLORREF start, COLORREF middle, COLORREF end)
{
    const int height = area.bottom - area.top;
    if (height <= 0)
        return;
    // Integer blend from one colour to another, channel by channel. The max with 1 keeps a zero
    // step count from dividing by zero.
    const auto blend = [](COLORREF from, COLORREF to, int step, int steps) {
        const auto channel = [&](int a, int b) { return a + (b - a) * step / std::max(steps, 1); };
        return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
                   channel(GetBValue(from), GetBValue(to)));
    };
    // For height 10, rows 0 to 4 go from start towards middle, and rows 5 to 9 go from middle to
    // exactly end at row 9. For height 1, the one row is the middle colour.
    const int half = height / 2;
    for (int row = 0; row < height; ++row) {
        const COLORREF colour =
            row < half ? blend(start, middle, row, half) : blend(middle, end, row - half, height - 1 - half);
        const RECT line{area.left, area.top + row, area.right, area.top + row + 1};
        SetBkColor(context, colour);
        // The cheapest solid fill GDI has.
        ExtTextOutW(context, 0, 0, ETO_OPAQUE, &line, nullptr, 0, nullptr);
    }
}

// Returns the pixel box the label takes, and it measures even an invisible label. The font is
// restored before returning.
RECT paintLabel(HDC context, const PaintedLabel& label)
{
    const HGDIOBJ previousFont = SelectObject(context, label.font);
    RECT box = scaledRect(label.left, label.top, label.width, label.height);
    UINT format = DT_NOPREFIX | (label.centred ? DT_CENTER : DT_LEFT);
    if (label.wrapped)
        format |= DT_WORDBREAK;
    else
        format |= DT_SINGLELINE;
    // A zero width or height means the text is measured. The 10000-pixel width keeps a zero-width
    // label from being cut or wrapped by width. With a fixed width and zero height, the text wraps
    // within the width and the height is measured.
    if (label.width == 0 || label.height == 0) {
        // The label takes the room its text needs, as an auto-sized one does.
        RECT needed = box;
        if (label.width == 0)
            needed.right = needed.left + 10000;
        DrawTextW(context, label.text.c_str(), static_cast<int>(label.text.size()), &needed,
                  format | DT_CALCRECT);
        if (label.width == 0)
            box.right = needed.right;
        box.bottom = needed.bottom;
    }
    if (label.visible) {
        // The background is filled before the text is drawn transparently over it.
        if (label.background) {
            SetBkColor(context, *label.background);
            ExtTextOutW(context, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
        }
        SetBkMode(context, TRANSPARENT);
        SetTextColor(context, label.colour);
        RECT textBox = box;
        DrawTextW(context, label.text.c_str(), static_cast<int>(label.text.size()), &textBox, format);
    }
    SelectObject(context, previousFont);
    return box;
}

void centreOnScreen(HWND window)
{
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    RECT bounds{};
    GetWindowRect(window, &bounds);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    // The work area leaves out the taskbar. The max keeps a window larger than the area at its
    // top-left: a window 1200 wide in an area 1000 wide gives (1000 - 1200) / 2 = -100, which
    // becomes 0.
    const int left = std::max(workArea.left, workArea.left + (workArea.right - workArea.left - width) / 2);
    const int top = std::max(workArea.top, workArea.top + (workArea.bottom - workArea.top - height) / 2);
    // Only moves the window; it keeps its size and Z-order and is not activated.
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void setControlFont(HWND control, HFONT font)
{
    // WM_SETFONT does not hand the font over, so the font must outlive the control. It is applied
    // without an immediate redraw.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

SIZE windowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD extendedStyle)
{
    RECT bounds{0, 0, scaled(clientWidth), scaled(clientHeight)};
    // Grows the scaled client size by the frame and caption of the given styles, with no menu.
    AdjustWindowRectEx(&bounds, style, FALSE, extendedStyle);
    return {bounds.right - bounds.left, bounds.bottom - bounds.top};
}

bool belongsToThisProgram(HWND window)
{
    DWORD process = 0;
    // A null window or a failed lookup counts as another program's.
    if (window == nullptr || GetWindowThreadProcessId(window, &process) == 0)
        return false;
    return process == GetCurrentProcessId();
}

COLORREF toColour(layout::Colour colour)
{
    // This one layout colour follows the system's colour at the time of the call; every other
    // colour is taken as given.
    if (colour == layout::colours::inactiveCaption)
        return GetSysColor(COLOR_INACTIVECAPTION);
    return RGB(colour.red, colour.green, colour.blue);
}

Font makeFont(const layout::Font& look)
{
    // An empty family or zero points take the window defaults. The face string needs to live only
    // through the call, since createFont copies it into the font description.
    const std::wstring face = look.family.empty() ? toWide(layout::windowFontFamily) : toWide(look.family);
    return makeFont(FontLook{.face = face.c_str(),
                             .points = look.points != 0 ? look.points : layout::windowFontPoints,
                             .bold = look.bold,
                             .italic = look.italic,
                             .underlined = look.underlined});
}

KeyPress toKeyPress(WPARAM virtualKey)
{
    KeyPress press;
    // The high bit tells whether the key was down when the message being handled was sent.
    press.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    press.control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    switch (virtualKey) {
    case VK_TAB:
        press.key = Key::tab;
        break;
    case VK_RETURN:
        press.key = Key::enter;
        break;
    case VK_ESCAPE:
        press.key = Key::escape;
        break;
    case VK_UP:
        press.key = Key::up;
        break;
    case VK_DOWN:
        press.key = Key::down;
        break;
    case VK_LEFT:
        press.key = Key::left;
        break;
    case VK_RIGHT:
        press.key = Key::right;
        break;
    case VK_PRIOR:
        press.key = Key::pageUp;
        break;
    case VK_NEXT:
        press.key = Key::pageDown;
        break;
    case VK_HOME:
        press.key = Key::home;
        break;
    case VK_END:
        press.key = Key::end;
        break;
    case VK_SPACE:
        press.key = Key::space;
        break;
    case VK_F2:
        press.key = Key::f2;
        break;
    // Other keys leave the key as KeyPress sets it, with only the modifiers filled in.
    default:
        break;
    }
    return press;
}

RECT scaledBox(const layout::Window& window, std::size_t panel, const layout::Box& box)
{
    // Places the box by its panel in window units, then scales it to pixels.
    const layout::Box placed = layout::inWindow(window, panel, box);
    return scaledRect(placed.left, placed.top, placed.width, placed.height);
}

namespace {

std::optional<Glyph> glyphOf(layout::ButtonKind kind)
{
    switch (kind) {
    case layout::ButtonKind::ok:
        return Glyph::ok;
    case layout::ButtonKind::close:
        return Glyph::close;
    case layout::ButtonKind::plain:
        break;
    }
    return std::nullopt;
}

// Compares every field, so fonts that differ in any of them are made separately.
bool sameFont(const layout::Font& first, const layout::Font& second)
{
    return first.family == second.family && first.points == second.points && first.bold == second.bold &&
           first.italic == second.italic && first.underlined == second.underlined;
}

} // namespace

WindowParts::WindowParts(HWND window, const layout::Window& look, int firstIdentifier)
    : m_look(look), m_windowFont(makeFont(layout::Font{})), m_firstIdentifier(firstIdentifier)
{
    // Labels stay in layout units and are scaled at paint time. A second label of the same name
    // replaces the first.
    for (const layout::Label& labelLook : look.labels) {
        PaintedLabel label;
        const layout::Box placed = layout::inWindow(look, labelLook.panel, labelLook.box);
        label.text = toWide(labelLook.text);
        label.left = placed.left;
        label.top = placed.top;
        label.width = placed.width;
        label.height = placed.height;
        label.font = fontFor(labelLook.font);
        label.colour = toColour(labelLook.colour);
        if (labelLook.background)
            label.background = toColour(*labelLook.background);
        label.wrapped = labelLook.wrapped;
        label.centred = labelLook.centred;
        m_labels[labelLook.name] = std::move(label);
    }
    int identifier = firstIdentifier;
    // Identifiers follow the layout's button order, so a button's index in m_buttons matches its
    // index in the layout, which button and buttonName rely on.
    for (const layout::Button& buttonLook : look.buttons) {
        m_buttons.push_back(std::make_unique<KindButton>(
            window, identifier++, toWide(buttonLook.text), scaledBox(look, buttonLook.panel, buttonLook.box),
            fontFor(buttonLook.font), glyphOf(buttonLook.kind),
            buttonLook.textColour ? toColour(*buttonLook.textColour) : RGB(0, 0, 0)));
    }
    // The control that has the keyboard is always marked, not only once the
    // keyboard has been used.
    SendMessageW(window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

WindowParts::~WindowParts() = default;

// A linear search of the fonts already made; each new look is made once and kept.
HFONT WindowParts::fontFor(const layout::Font& look)
{
    for (const auto& [made, font] : m_fonts) {
        if (sameFont(made, look))
            return font.get();
    }
    m_fonts.emplace_back(look, makeFont(look));
    return m_fonts.back().second.get();
}

void WindowParts::paint(HDC context) const
{
    // Panels are painted first so the labels sit on top of them. Panel boxes are scaled as given,
    // in window units.
    for (const layout::Panel& panel : m_look.panels)
        paintGradient(context, scaledRect(panel.box.left, panel.box.top, panel.box.width, panel.box.height),
                      toColour(panel.start), toColour(panel.middle), toColour(panel.end));
    for (const auto& [name, label] : m_labels)
        paintLabel(context, label);
}

KindButton& WindowParts::button(std::string_view name) const
{
    // The first button with the name wins; an unknown name throws.
    for (std::size_t index = 0; index < m_look.buttons.size(); ++index) {
        if (m_look.buttons[index].name == name)
            return *m_buttons[index];
    }
    throw std::out_of_range("no button of that name");
}

std::string_view WindowParts::buttonName(int identifier) const
{
    // The reverse of the numbering in the constructor. With a first identifier of 1, identifier 3
    // names the third button; numbers outside the range give an empty name.
    const int index = identifier - m_firstIdentifier;
    if (index < 0 || static_cast<std::size_t>(index) >= m_look.buttons.size())
        return {};
    return m_look.buttons[static_cast<std::size_t>(index)].name;
}

PaintedLabel& WindowParts::label(std::string_view name)
{
    // An unknown name throws.
    return m_labels.at(name);
}

// Tells whether anything changed, so a caller can skip the repaint.
bool WindowParts::showLabel(std::string_view name, bool visible)
{
    PaintedLabel& shown = label(name);
    if (shown.visible == visible)
        return false;
    shown.visible = visible;
    return true;
}

void WindowParts::setLabelText(std::string_view name, std::u16string_view text, bool grown,
                               std::optional<COLORREF> background)
{
    PaintedLabel& shown = label(name);
    const layout::Label* look = layout::findLabel(m_look, name);
    shown.text = toWide(text);
    // A grown label gets height 0, so paintLabel measures the height its text needs. Otherwise the
    // layout's height comes back, and the width always stays.
    shown.height = grown ? 0 : look->box.height;
    shown.background = background;
    // Without a colour given, the layout's background, if any, comes back.
    if (!background && look->background)
        shown.background = toColour(*look->background);
}

} // namespace pasavel::win32
