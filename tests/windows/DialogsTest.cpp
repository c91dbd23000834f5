// The Win32 windows of the two dialogs, worked through their own controls
// with window messages, as the keyboard and the mouse would send them: a
// session through each dialog must end where the dialogs' logic says (the
// same sessions are checked against the logic alone in the core tests).
// Runs under Wine with a display (scripts/test-windows-gui).
#include "../ScriptedInterface.h"
#include "../TestSupport.h"
#include "app/CommandLine.h"
#include "app/ProgramPaths.h"
#include "dialogs/CourseDialog.h"
#include "dialogs/Cursos.h"
#include "dialogs/FrameDialog.h"
#include "dialogs/Plantihoras.h"
#include "dialogs/WindowLayouts.h"
#include "formats/dbase/Table.h"
#include "gui-win32/KindButton.h"
#include "gui-win32/TControlCursos.h"
#include "gui-win32/TMForm.h"
#include "gui-win32/TPlantillas.h"
#include "tables/WorkingTables.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <deque>
#include <functional>

using namespace pasavel;

namespace {

// Steps run one by one from the dialog's own message loop, each once the
// one before has been handled: a step returns false while what it waits for
// has not come yet.
class Session {
  public:
    using Step = std::function<bool()>;

    // Makes this the one running session, since current holds a single pointer, and starts a 30 ms
    // thread timer with no window. Its ticks are dispatched by whatever message loop runs on this
    // thread, here the dialog's exec.
    explicit Session(std::deque<Step> steps) : m_steps(std::move(steps))
    {
        current = this;
        m_timer = SetTimer(nullptr, 0, 30, &Session::tick);
    }
    ~Session()
    {
        // Stops the ticks and clears current, so a tick already queued finds no session and does
        // nothing.
        KillTimer(nullptr, m_timer);
        current = nullptr;
    }
    bool finished() const { return m_steps.empty(); }

  private:
    // Runs the front step and drops it only when it returns true. A waiting step is tried again
    // every 30 ms, and once the deque is empty every tick returns at once.
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (current == nullptr || current->m_steps.empty())
            return;
        if (current->m_steps.front()())
            current->m_steps.pop_front();
    }

    // Static because a timer made without a window hands its callback no pointer back to the
    // session.
    static inline Session* current = nullptr;
    std::deque<Step> m_steps;
    UINT_PTR m_timer = 0;
};

HWND findControl(HWND window, const wchar_t* className)
{
    // Searches only direct children of window. It gives the first child of that class, or nullptr
    // when there is none.
    return FindWindowExW(window, nullptr, className, nullptr);
}

// A key as the keyboard sends it, to whatever has the keyboard.
Session::Step key(WPARAM virtualKey)
{
    // The focus is read when the step runs, not when it is built, so the key goes to whichever
    // control has the keyboard at that tick.
    return [virtualKey] {
        PostMessageW(GetFocus(), WM_KEYDOWN, virtualKey, 1);
        return true;
    };
}

// One step per character, so each WM_CHAR goes out on its own tick. L"ESO" becomes three steps,
// each sent to the focus of its moment.
std::deque<Session::Step> typed(const std::wstring& text)
{
    std::deque<Session::Step> steps;
    for (wchar_t character : text)
        steps.push_back([character] {
            PostMessageW(GetFocus(), WM_CHAR, character, 1);
            return true;
        });
    return steps;
}

void append(std::deque<Session::Step>& steps, std::deque<Session::Step> more)
{
    // Keeps the order, with the added steps run after all the earlier ones.
    steps.insert(steps.end(), more.begin(), more.end());
}

class Win32DialogsTest : public ::testing::Test {
  protected:
    Win32DialogsTest()
    {
        // Members are built before this body, so m_mainWindow already exists here. FormCreate runs
        // only after both folders exist.
        std::filesystem::create_directories(vtemp());
        std::filesystem::create_directories(m_folder / "programa");
        m_mainWindow.FormCreate();
    }

    std::filesystem::path vtemp() const { return m_folder / "VTEMP"; }

    void writeCursost(const std::vector<std::u16string>& keys)
    {
        // Makes CURSOST anew in VTEMP, then appends one record per key with only CLAVE set.
        tables::CURSOST.create(vtemp());
        Table table(vtemp(), tables::CURSOST.name);
        for (const std::u16string& key : keys) {
            table.append();
            table.setText("CLAVE", key);
            table.post();
        }
        table.close();
    }

    std::vector<std::vector<std::u16string>> codings(const char* name)
    {
        std::vector<std::vector<std::u16string>> rows;
        Table table(vtemp(), name);
        // One CLAVE, NIVEL, CURSO triple per record, in table order, read from the table of that
        // name in VTEMP.
        for (table.first(); !table.eof(); table.next())
            rows.push_back({table.text("CLAVE"), table.text("NIVEL"), table.text("CURSO")});
        return rows;
    }

    test::TemporaryDirectory m_folder;
    test::ScriptedInterface m_answers;
    // m_folder is declared before this member, so vtemp() can already be used in its initializer.
    win32::TMForm m_mainWindow{readCommandLine({}),
                               ProgramPaths{vtemp(), m_folder / "programa", m_folder / "M.DBF", {}, {}}};
};

TEST_F(Win32DialogsTest, CourseDialogTypedCellAfterCellEndsWithItsCodingsStored)
{
    writeCursost({u"1ESO", u"2ESO"});
    Cursos cursos(m_answers, vtemp(), tables::CURSOST2, false);
    CourseDialog dialog(cursos);
    win32::TControlCursos window(dialog, m_mainWindow);
    // No typing until the dialog's table is open. Before that there is no grid to take the keys.
    std::deque<Session::Step> steps{[&] { return dialog.tableOpen(); }};
    // The values fill the cells in order, first row's level and course, then the second row's. The
    // expected rows show L"ESOBACH" stored as u"ESOBA".
    for (const std::wstring& value : {L"ESOBACH", L"1", L"ESO", L"2"}) {
        append(steps, typed(value));
        steps.push_back(key(VK_RETURN));
    }
    // Tab from the last cell leaves the grid for OK, where Enter presses it.
    steps.push_back(key(VK_TAB));
    // Waits until the focus is a BUTTON-class control, so Enter presses OK rather than editing a
    // cell. Sixteen characters hold the class name.
    steps.push_back([&] {
        wchar_t className[16] = L"";
        GetClassNameW(GetFocus(), className, 16);
        return lstrcmpiW(className, L"BUTTON") == 0;
    });
    steps.push_back(key(VK_RETURN));
    Session session(std::move(steps));
    window.exec();

    // All steps ran before exec returned. A step still waiting would leave the session unfinished.
    EXPECT_TRUE(session.finished());
    EXPECT_TRUE(dialog.finished());
    EXPECT_FALSE(cursos.checkFailed);
    const std::vector<std::vector<std::u16string>> expected = {{u"1ESO", u"ESOBA", u"1"},
                                                               {u"2ESO", u"ESO", u"2"}};
    EXPECT_EQ(codings("CURSOST2"), expected);
}

TEST_F(Win32DialogsTest, EscapeDropsTheEditThenClosesAsTheCloseBox)
{
    writeCursost({u"1ESO"});
    // With this flag the test expects the codings in CURSOST and no CURSOST2 created at all.
    Cursos cursos(m_answers, vtemp(), tables::CURSOST2, true);
    CourseDialog dialog(cursos);
    win32::TControlCursos window(dialog, m_mainWindow);
    std::deque<Session::Step> steps{[&] { return dialog.tableOpen(); }};
    append(steps, typed(L"BCT"));
    steps.push_back(key(VK_ESCAPE)); // the editor's
    // The first Escape must have closed the editor before L"ESO" is typed, so that L"BCT" is
    // dropped rather than added to.
    steps.push_back([&] { return !dialog.grid().editorOpen(); });
    append(steps, typed(L"ESO"));
    steps.push_back(key(VK_RETURN));
    steps.push_back(key(VK_ESCAPE)); // the dialog's
    Session session(std::move(steps));
    window.exec();

    EXPECT_TRUE(dialog.finished());
    EXPECT_TRUE(cursos.closingMark.empty());
    EXPECT_TRUE(m_answers.messages.empty());
    EXPECT_EQ(codings("CURSOST"), (std::vector<std::vector<std::u16string>>{{u"1ESO", u"ESO", u""}}));
    EXPECT_FALSE(Table::exists(vtemp(), tables::CURSOST2.name));
}

TEST_F(Win32DialogsTest, TheCloseBoxBeforeAnythingIsShownClosesWithoutAnyCheck)
{
    writeCursost({u"1ESO"});
    Cursos cursos(m_answers, vtemp(), tables::CURSOST2, false);
    CourseDialog dialog(cursos);
    win32::TControlCursos window(dialog, m_mainWindow);
    // The only step posts WM_CLOSE on the first tick, before any cell has been touched.
    Session session({[&] {
        PostMessageW(window.handle(), WM_CLOSE, 0, 0);
        return true;
    }});
    window.exec();
    EXPECT_TRUE(dialog.finished());
    EXPECT_FALSE(cursos.checkFailed);
    EXPECT_FALSE(Table::exists(vtemp(), tables::CURSOST2.name));
}

TEST_F(Win32DialogsTest, FrameDialogWorkedByMouseAndKeysGivesTheFramesInListOrder)
{
    const std::filesystem::path document = m_folder / "marcos.xml";
    test::writeBytes(document, "<SERVICIO><BLOQUE_DATOS><grupo_datos seq=\"JORNADAS_ESCOLARES\">"
                               "<grupo_datos><dato>1</dato><dato>M</dato></grupo_datos>"
                               "<grupo_datos><dato>2</dato><dato>T</dato></grupo_datos>"
                               "<grupo_datos><dato>3</dato><dato>N</dato></grupo_datos></grupo_datos>"
                               "</BLOQUE_DATOS></SERVICIO>");
    test::FramesOfFile framesOfFile(document);
    Plantihoras& logic = framesOfFile.logic;
    FrameDialog dialog(logic, m_answers);
    win32::TPlantillas window(dialog, m_mainWindow);
    HWND frames = findControl(window.handle(), L"LISTBOX");
    // Each step measures the entry's rectangle when it runs and presses at its centre. For
    // example, a box of 0,32,200,48 gives the point 100,40.
    const auto clickEntry = [frames](int entry, WPARAM modifiers) {
        return [frames, entry, modifiers] {
            RECT box{};
            SendMessageW(frames, LB_GETITEMRECT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(&box));
            PostMessageW(frames, WM_LBUTTONDOWN, MK_LBUTTON | modifiers,
                         MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2));
            return true;
        };
    };
    // The two clicks select entries 2 and 0. The expected result holds frames 1 and 2, so the Down
    // and Space pairs must leave entries 0 and 1 chosen before Enter.
    Session session({[&] { return dialog.framesFilled() > 0; }, clickEntry(2, 0), clickEntry(0, MK_CONTROL),
                     [&] { return logic.isSelected(0) && logic.isSelected(2); }, key(VK_DOWN), key(VK_SPACE),
                     key(VK_DOWN), key(VK_SPACE),
                     // The list shows the logic's choice.
                     [&] { return SendMessageW(frames, LB_GETSELCOUNT, 0, 0) == 2; }, key(VK_RETURN)});
    window.exec();

    EXPECT_TRUE(session.finished());
    EXPECT_TRUE(logic.resultMH);
    // Each chosen frame's number is padded to ten characters, in list order: "1" plus nine spaces,
    // then "2" plus nine.
    EXPECT_EQ(logic.resultado, u"1         2         ");
    EXPECT_TRUE(m_answers.messages.empty());
}

} // namespace
