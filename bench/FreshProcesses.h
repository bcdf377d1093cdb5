#pragma once
// Measurements each in a process of their own, forked from one made before anything else ran: each starts
// from a heap no earlier measurement has shaped, as a new process of the host would. What one step freed
// leaves the heap fragmented, and in one process the next steps' peak memory and page faults grow with it.
// That first process warms up once (small runs that take the one-off costs: lazy tables, first pool
// blocks, symbol binding), so that these stay out of every measurement, as in a long run.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench_process
{
struct Answer
{
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
};

// What a new process measures: one of the caller's kinds at one size.
using Measure = Answer (*)(int kind, int size);
using WarmUp = void (*)();

class FreshProcesses
{
public:
    // Make this before anything the measurements depend on has run; without a process of its own (fork
    // refused) each measurement runs here.
    FreshProcesses(Measure measure, WarmUp warmUp) : m_measure(measure), m_warmUp(warmUp)
    {
        int requests[2];
        int answers[2];
        if (pipe(requests) != 0)
            return;
        if (pipe(answers) != 0)
        {
            close(requests[0]);
            close(requests[1]);
            return;
        }
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0)
        {
            close(requests[1]);
            close(answers[0]);
            Serve(requests[0], answers[1]);
            _exit(0);
        }
        close(requests[0]);
        close(answers[1]);
        if (pid < 0)
        {
            close(requests[1]);
            close(answers[0]);
            return;
        }
        std::signal(SIGPIPE, SIG_IGN);
        m_server = pid;
        m_requests = requests[1];
        m_answers = answers[0];
    }
    // Whether the measurements run in processes of their own.
    bool Forked() const { return m_server > 0; }

    FreshProcesses(const FreshProcesses&) = delete;
    FreshProcesses& operator=(const FreshProcesses&) = delete;
    ~FreshProcesses()
    {
        if (m_server <= 0)
            return;
        close(m_requests);
        close(m_answers);
        int status = 0;
        while (waitpid(m_server, &status, 0) < 0 && errno == EINTR)
        {
        }
    }

    Answer Run(int kind, int size)
    {
        if (m_server <= 0)
            return m_measure(kind, size);
        const int request[2] = {kind, size};
        Answer answer;
        if (!WriteAll(m_requests, request, sizeof request) || !ReadAll(m_answers, &answer, sizeof answer))
            return Answer{};
        return answer;
    }

private:
    // The first fork: makes a process per request, each from this one's untouched state.
    void Serve(int requests, int answers)
    {
        int request[2];
        bool warm = false;
        while (ReadAll(requests, request, sizeof request))
        {
            // Not before the first request: the caller may be timing something else until then.
            if (!warm)
                m_warmUp();
            warm = true;
            Answer answer;
            int result[2];
            if (pipe(result) == 0)
            {
                // What the warm-up printed must not be printed again by each child.
                std::fflush(nullptr);
                const pid_t pid = fork();
                if (pid == 0)
                {
                    close(result[0]);
                    const Answer measured = m_measure(request[0], request[1]);
                    WriteAll(result[1], &measured, sizeof measured);
                    std::fflush(nullptr);
                    _exit(0);
                }
                close(result[1]);
                // A process that died before answering leaves the answer failed.
                if (pid > 0 && !ReadAll(result[0], &answer, sizeof answer))
                    answer = Answer{};
                close(result[0]);
                int status = 0;
                while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR)
                {
                }
            }
            if (!WriteAll(answers, &answer, sizeof answer))
                return;
        }
    }

    // All of `size` through `io` (read or write), through interruptions; false at an error or an end.
    template <typename Byte, typename Io> static bool Whole(int fd, Byte* data, size_t size, Io io)
    {
        while (size > 0)
        {
            const ssize_t n = io(fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    static bool ReadAll(int fd, void* data, size_t size)
    {
        return Whole(fd, static_cast<char*>(data), size, ::read);
    }
    static bool WriteAll(int fd, const void* data, size_t size)
    {
        return Whole(fd, static_cast<const char*>(data), size, ::write);
    }

    Measure m_measure;
    WarmUp m_warmUp;
    pid_t m_server = -1;
    int m_requests = -1;
    int m_answers = -1;
};
} // namespace bench_process
