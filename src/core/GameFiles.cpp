#include "core/GameFiles.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace GameFiles {
namespace {

std::string& InstalledDataFolder() {
    static std::string folder;
    return folder;
}

} // namespace

void SetInstalledDataFolder(std::string folder) {
    InstalledDataFolder() = std::move(folder);
}

std::string DataFilePath(const std::string& name) {
    const std::string& installed = InstalledDataFolder();
    std::error_code error;
    // The working folder's entry is looked at through any link, as it will be opened.
    if (installed.empty() || std::filesystem::exists(name, error))
        return name;
    return (std::filesystem::path(installed) / name).string();
}

} // namespace GameFiles
