#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The main window's own rules, beside the program state (MainForm) that its
// buttons drive.
namespace pasavel {

// Where the keyboard goes once a completed run has disabled both directions:
// to what still does something.
inline constexpr std::string_view focusAfterCompletedRun = "BClose";

// The host window given on the command line does not exist.
std::u16string missingHostWindowMessage(std::uint64_t handle);

// The working folder cannot serve a run: the question that offers another.
std::u16string workingFolderQuestion(std::u16string_view problem);

// The export ends because the main window closed while the time frames were
// being chosen.
inline constexpr std::u16string_view frameChoiceAbandoned =
    u"La ventana de Pasavel se ha cerrado antes de elegir los marcos horarios.";

} // namespace pasavel
