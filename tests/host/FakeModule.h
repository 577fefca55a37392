// The record of the fake module library (FakeModule.cpp) that the host's tests load instead of
// the real module: what the host called, and which calls are to fail.
#pragma once

#include <cstdint>

extern "C" {

struct FakeModuleRecord
{
    int dbSyncCalls = 0;
    std::uint32_t lastHandle = 0;
    bool unusedArgumentsWereNull = false;
    int reportCalls = 0;
    int lastModal = -1;
    int libExitCalls = 0;
    bool failDbSync = false;
    bool failReport = false;
    bool failLibExit = false;
    // The batch export: the last request and path, and the message of a failure to give.
    int pdfCalls = 0;
    double lastEmpresa = 0;
    double lastFornecedor = 0;
    char lastDataInicial[32] = {}; // "(null)" for a null text
    char lastComprador[32] = {};
    int lastAnalitico = -1;
    int lastSituacoes = -1; // aguardando * 100 + parcial * 10 + integral
    char lastPdfPath[256] = {};
    const char *failPdfWith = nullptr;
    // The file export: the kinds asked for, in order, and the path of each.
    int fileCalls = 0;
    int fileKinds[4] = {};
    char filePaths[4][64] = {};
};

// Exported by the fake library; the record must outlive the library's use.
using FakeModuleAttachFunction = void (*)(FakeModuleRecord *);
}
