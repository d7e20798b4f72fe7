// Remote commands on Windows: "cmd.exe /c" from the system folder, in a job object that takes
// every process the command starts, so that a time-out, a cut or the end of the run ends the
// whole tree (the job is made to kill what is left when its handle closes). No console window
// opens. cmd writes in the console's code page, which is turned into text here.
#include <algorithm>
#include <vector>

#include <QDir>

#include <windows.h>

#include "components/crypto_protocol.h"
#include "components/network_engine/command_process.h"

namespace network_engine {

namespace {

// The reader looks at the pipe this often while the command is quiet.
constexpr DWORD POLL_MS = 20;
constexpr DWORD PIPE_BYTES = 64 * 1024;

class Handle
{
public:
    explicit Handle(HANDLE handle = nullptr)
        : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle)
    {
    }
    ~Handle()
    {
        if (m_handle)
            CloseHandle(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    HANDLE get() const { return m_handle; }
    HANDLE *out() { return &m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    void reset()
    {
        if (m_handle)
            CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle;
};

QString last_error_text()
{
    return crypto_protocol::system_error_text(GetLastError());
}

/// A job that ends all its processes when its last handle is closed.
bool make_kill_on_close_job(Handle *job)
{
    *job->out() = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    return *job
        && SetInformationJobObject(
            job->get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits));
}

/// Appends what is in the pipe now, without waiting; got tells whether anything came.
void read_available(HANDLE pipe, QByteArray *out, bool *got)
{
    *got = false;
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
        return;
    while (available > 0) {
        char buffer[16 * 1024];
        DWORD n = 0;
        if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof(buffer)), &n, nullptr)
            || n == 0)
            return;
        out->append(buffer, int(n));
        available -= n;
        *got = true;
    }
}

QString decode(const QByteArray &bytes, UINT code_page)
{
    if (bytes.isEmpty())
        return {};
    const int length =
        MultiByteToWideChar(code_page, 0, bytes.constData(), bytes.size(), nullptr, 0);
    if (length <= 0)
        return QString::fromLocal8Bit(bytes);
    std::vector<wchar_t> wide(static_cast<size_t>(length));
    MultiByteToWideChar(code_page, 0, bytes.constData(), bytes.size(), wide.data(), length);
    return QString::fromWCharArray(wide.data(), length);
}

/// The started shell, suspended until it is in the job.
struct Shell
{
    Handle process;
    Handle thread;
};

/// Starts cmd.exe suspended with the pipe as its output and NUL as its input; only those two
/// handles are inherited, never the program's sockets or files.
bool start_shell(const QString &command_line, HANDLE output, bool own_console, Shell *shell)
{
    SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const Handle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
        &inheritable, OPEN_EXISTING, 0, nullptr));
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> storage(size);
    auto *attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    HANDLE inherited[2] = {output, input.get()};
    if (!input || !InitializeProcThreadAttributeList(attributes, 1, 0, &size))
        return false;
    const bool listed = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
        inherited, sizeof(inherited), nullptr, nullptr);

    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.get();
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = output;
    startup.lpAttributeList = attributes;

    // The shell from the system folder, never a "cmd.exe" found in the current folder. /d
    // skips AutoRun commands, and /s with the outer quotes hands the line over unchanged.
    wchar_t system_dir[MAX_PATH];
    const UINT dir_length = GetSystemDirectoryW(system_dir, MAX_PATH);
    const std::wstring cmd = std::wstring(system_dir, dir_length) + L"\\cmd.exe";
    std::wstring line = L"\"" + cmd + L"\" /d /s /c \"" + command_line.toStdWString() + L"\"";
    const std::wstring home = QDir::toNativeSeparators(QDir::homePath()).toStdWString();
    // A program with a console shares it (there is no window to hide); one without gets
    // none, so no window flashes up.
    const DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT
        | (own_console ? 0 : CREATE_NO_WINDOW);
    PROCESS_INFORMATION info = {};
    const bool started = listed && dir_length > 0 && dir_length < MAX_PATH
        && CreateProcessW(cmd.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
            home.c_str(), &startup.StartupInfo, &info);
    DeleteProcThreadAttributeList(attributes);
    if (!started)
        return false;
    *shell->process.out() = info.hProcess;
    *shell->thread.out() = info.hThread;
    return true;
}

bool finished(HANDLE process, DWORD wait_ms)
{
    return WaitForSingleObject(process, wait_ms) == WAIT_OBJECT_0;
}

} // namespace

CommandProcessResult run_command_process(const QString &command_line, int timeout_ms, int max_bytes)
{
    CommandProcessResult result;
    Handle job;
    Handle pipe_read;
    Handle pipe_write;
    SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!make_kill_on_close_job(&job)
        || !CreatePipe(pipe_read.out(), pipe_write.out(), &inheritable, PIPE_BYTES)
        || !SetHandleInformation(pipe_read.get(), HANDLE_FLAG_INHERIT, 0)) {
        result.start_error = last_error_text();
        return result;
    }
    // cmd writes in its console's code page: this program's console when it has one, else the
    // new hidden console's, which is the system's OEM code page.
    const UINT console_page = GetConsoleOutputCP();
    const UINT code_page = console_page != 0 ? console_page : GetOEMCP();
    Shell shell;
    if (!start_shell(command_line, pipe_write.get(), console_page != 0, &shell)) {
        result.start_error = last_error_text();
        return result;
    }
    if (!AssignProcessToJobObject(job.get(), shell.process.get())) {
        result.start_error = last_error_text();
        TerminateProcess(shell.process.get(), 1);
        return result;
    }
    ResumeThread(shell.thread.get());
    result.started = true;
    // Only the shell holds the pipe's writing end now: the pipe ends with the last writer.
    pipe_write.reset();

    QByteArray output;
    const ULONGLONG start = GetTickCount64();
    bool done = false;
    for (;;) {
        bool got = false;
        read_available(pipe_read.get(), &output, &got);
        if (output.size() > max_bytes) {
            result.cut = true;
            break;
        }
        const ULONGLONG elapsed = GetTickCount64() - start;
        if (elapsed >= ULONGLONG(timeout_ms))
            break;
        // While output flows the pipe is read at once again; a quiet command is waited for.
        const DWORD wait = got ? 0 : DWORD(std::min<ULONGLONG>(POLL_MS, timeout_ms - elapsed));
        if (finished(shell.process.get(), wait)) {
            read_available(pipe_read.get(), &output, &got);
            done = true;
            break;
        }
    }
    result.timed_out = !done && !result.cut && !finished(shell.process.get(), 0);
    if (!done) {
        TerminateJobObject(job.get(), 1);
        finished(shell.process.get(), 2000);
        bool got = false;
        read_available(pipe_read.get(), &output, &got);
    }
    result.output = decode(output.left(max_bytes), code_page);
    return result;
}

} // namespace network_engine
