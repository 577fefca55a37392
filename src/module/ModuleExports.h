// The entry points of the module library as a host sees them: their names and the types to
// call them through after dlsym. All have C linkage and return nothing; a failure inside one
// reaches the caller as a C++ exception derived from std::exception (for example
// norva::db::DatabaseError or norva::module::ModuleError).
//
//   DBSync(unused, handle, unused)  hands over the host's connection (a 32-bit handle of the
//                                   access layer's Session); the first and third arguments,
//                                   pointer-sized, are never read
//   Ex_F_RelOrdensCompraPrevisaoEntrega(unused, modal)
//                                   shows the report parameter form, modally when modal is
//                                   non-zero (one byte); the first argument is never read
//   LibExit()                       frees the module-wide objects before the host unloads
//                                   the library; nothing else may be called after it
#pragma once

#include <cstdint>

namespace norva::module {

inline constexpr char kModuleLibraryName[] = "libRelOrdensCompraPrevisaoEntrega.so";
inline constexpr char kDBSyncName[] = "DBSync";
inline constexpr char kReportEntryName[] = "Ex_F_RelOrdensCompraPrevisaoEntrega";
inline constexpr char kLibExitName[] = "LibExit";

using DBSyncFunction = void (*)(void *, std::uint32_t, void *);
using ReportEntryFunction = void (*)(void *, std::uint8_t);
using LibExitFunction = void (*)();

} // namespace norva::module
