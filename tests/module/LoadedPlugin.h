// The real plug-in loaded with dlopen, as a host loads it, for the tests that call it through
// its exported entry points.
#pragma once

#include "module/ModuleExports.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace norva::module::test {

inline const std::string pluginPath = std::string(NORVA_BINARY_DIR "/lib/") + kModuleLibraryName;

// The plug-in loaded for the life of the object, with its exports looked up as the host does.
class LoadedPlugin
{
public:
    LoadedPlugin() : m_handle(dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_handle)
            throw std::runtime_error(dlerror());
        dbSync = reinterpret_cast<DBSyncFunction>(dlsym(m_handle, kDBSyncName));
        report = reinterpret_cast<ReportEntryFunction>(dlsym(m_handle, kReportEntryName));
        exportPdf = reinterpret_cast<PdfExportFunction>(dlsym(m_handle, kPdfExportName));
        exportFile = reinterpret_cast<FileExportFunction>(dlsym(m_handle, kFileExportName));
        libExit = reinterpret_cast<LibExitFunction>(dlsym(m_handle, kLibExitName));
    }
    ~LoadedPlugin() { unload(); }
    LoadedPlugin(const LoadedPlugin &) = delete;
    LoadedPlugin &operator=(const LoadedPlugin &) = delete;

    void unload()
    {
        if (m_handle)
            dlclose(std::exchange(m_handle, nullptr));
    }
    void *handle() const { return m_handle; }

    DBSyncFunction dbSync = nullptr;
    ReportEntryFunction report = nullptr;
    PdfExportFunction exportPdf = nullptr;
    FileExportFunction exportFile = nullptr;
    LibExitFunction libExit = nullptr;

private:
    void *m_handle;
};

inline bool pluginIsMapped()
{
    void *handle = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace norva::module::test
