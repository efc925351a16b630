/*
 * Maps each UserDirectory to a Windows answer: most go to a shell known folder, the temporary
 * folder comes from GetTempPathW and the resource folder from the program's own file name. Each
 * helper turns a failure or an empty answer into an absent path rather than an error, and the
 * folders it returns carry no trailing separator.
 */
#include "platform/user_directories.hpp"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <string>

namespace tenon::platform {
namespace {

using std::filesystem::path;

std::optional<path> known_folder(REFKNOWNFOLDERID id) {
    PWSTR folder = nullptr;
    // The shell allocates the text even when it fails.
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &folder);
    std::optional<path> found;
    // An empty text counts as absent, the same as a failure.
    if (SUCCEEDED(result) && folder != nullptr && *folder != L'\0') found = path(folder);
    CoTaskMemFree(folder);
    return found;
}

std::optional<path> temporary_folder() {
    std::wstring buffer(MAX_PATH + 1, L'\0');
    const DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    // On success the length leaves out the terminating zero; a length above the buffer size is the
    // size the system would need, and the answer is dropped rather than retried.
    if (length == 0 || length > buffer.size()) return std::nullopt;
    buffer.resize(length);
    // The system's answer ends with a separator; a folder here never does.
    return path(buffer).parent_path();
}

std::optional<path> program_folder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::nullopt;
        // A cut-off name returns the full buffer size, so only a length strictly below it is
        // complete; the buffer grows from 260 to 520 to 1040 until the name fits.
        if (length < buffer.size()) {
            buffer.resize(length);
            return path(buffer).parent_path();
        }
        buffer.resize(buffer.size() * 2);  // cut off: try a longer buffer
    }
}

}  // namespace

std::optional<path> user_directory(UserDirectory which) {
    switch (which) {
        case UserDirectory::home: return known_folder(FOLDERID_Profile);
        case UserDirectory::data:
        case UserDirectory::config: return known_folder(FOLDERID_RoamingAppData);
        case UserDirectory::local_data:
        case UserDirectory::cache: return known_folder(FOLDERID_LocalAppData);
        case UserDirectory::documents: return known_folder(FOLDERID_Documents);
        case UserDirectory::downloads: return known_folder(FOLDERID_Downloads);
        case UserDirectory::pictures: return known_folder(FOLDERID_Pictures);
        case UserDirectory::music: return known_folder(FOLDERID_Music);
        case UserDirectory::videos: return known_folder(FOLDERID_Videos);
        case UserDirectory::desktop: return known_folder(FOLDERID_Desktop);
        case UserDirectory::templates: return known_folder(FOLDERID_Templates);
        case UserDirectory::public_share: return known_folder(FOLDERID_Public);
        case UserDirectory::temporary: return temporary_folder();
        case UserDirectory::resource: return program_folder();
        // Windows has no per-user font, runtime or program folder of this kind.
        case UserDirectory::fonts:
        case UserDirectory::runtime:
        case UserDirectory::executable: return std::nullopt;
    }
    // Reached only for a value outside the enumerators.
    return std::nullopt;
}

}  // namespace tenon::platform
