#pragma once

#include <filesystem>
#include <optional>
#include <vector>

// Where the system keeps what the program needs to find.
namespace pasavel {

// The running executable's own path.
std::filesystem::path executablePath();

// The value of an environment variable as a path; nothing when it is unset
// or empty.
std::optional<std::filesystem::path> environmentPath(const char* variable);

// The working folder when none is configured: VTEMP at the root of the
// current drive on Windows, /VTEMP elsewhere.
std::filesystem::path defaultWorkingFolder();

// The folders for this user's settings and for this user's records of runs,
// each with the program's own subfolder; nothing when the system gives none.
std::optional<std::filesystem::path> userSettingsFolder();
std::optional<std::filesystem::path> userStateFolder();

// Where Windows keeps, for this user, what an older program (32-bit, without
// a manifest, as Velmora may be) writes into the folders it protects: the
// user's VirtualStore, which holds such a file under the path it would have
// had (C:\Program Files (x86)\Velmora\Velmora.ini as VirtualStore\Program
// Files (x86)\Velmora\Velmora.ini), and the folders whose writes go there.
// Nothing where the system has none (Linux).
struct VirtualStore {
    std::filesystem::path root;
    std::vector<std::filesystem::path> protectedFolders;
};
std::optional<VirtualStore> virtualStore();

} // namespace pasavel
