// A host program without a Qt application object, as the ERP's own main program is: it
// registers the embedded database's driver, loads the plug-in with dlopen and asks for the
// batch PDF export of every order of the host's company, synthetic format, without a hand-over
// (the module logs on from its settings file). module_plugin_test runs it without a display.
//
//   host_without_qt PLUGIN PDF
//
// Prints "pages N" or "message TEXT" and exits with the export's result.
#include "erpdb/engine/EmbeddedDriver.h"
#include "module/ModuleExports.h"

#include <dlfcn.h>

#include <cstdio>

using namespace norva::module;

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: host_without_qt PLUGIN PDF\n");
        return 2;
    }
    norva::erpdb::registerEmbeddedDriver();
    void *plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!plugin) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 3;
    }
    auto exportPdf = reinterpret_cast<PdfExportFunction>(dlsym(plugin, kPdfExportName));
    auto libExit = reinterpret_cast<LibExitFunction>(dlsym(plugin, kLibExitName));
    RelatorioPdfPedido request;
    request.analitico = 0;
    request.dataInicial = "01/01/2000";
    request.dataFinal = "31/12/2099";
    char message[1024] = {};
    std::int32_t pages = 0;
    const int result = exportPdf(&request, argv[2], &pages, message, sizeof message);
    if (result == 0)
        std::printf("pages %d\n", static_cast<int>(pages));
    else
        std::printf("message %s\n", message);
    std::fflush(stdout);
    libExit();
    dlclose(plugin);
    return result;
}
