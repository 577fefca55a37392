// A full disk for the length of a scope: a limit on the size of the files the process writes,
// so that writes fail part way (EFBIG) as they do on a full disk. It works for root too, whom a
// folder without write permission does not stop. The signal a write past the limit raises is
// ignored meanwhile; both are put back when the guard goes.
#pragma once

#include <csignal>

#include <sys/resource.h>

namespace norva::test {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
};

} // namespace norva::test
