#pragma once
// Names, control codes, result codes and timings of the service host. The portable core and
// the Win32 adapter share them; the adapter checks at compile time that the numeric codes agree
// with the system's own, so the core can be built and tested without the Windows headers.
// Names avoid the Windows macro spellings (SERVICE_STOPPED, NO_ERROR...), which would clash.

#include <cstddef>
#include <cstdint>

namespace service_host {

inline constexpr wchar_t SERVICE_NAME[] = L"Quorvel";
inline constexpr wchar_t SAS_EVENT_NAME[] = L"Global\\Quorvel_SAS";
/// Protected access list: all access for the local system account and Administrators only.
inline constexpr wchar_t SAS_EVENT_SDDL[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)";
inline constexpr wchar_t SAS_LIBRARY[] = L"sas.dll";
inline constexpr char SAS_FUNCTION[] = "SendSAS";
inline constexpr wchar_t AGENT_FILE_NAME[] = L"R17_Remote_Agent.exe";
inline constexpr wchar_t AGENT_ARGUMENT[] = L"--system-agent";
inline constexpr wchar_t AGENT_DESKTOP[] = L"winsta0\\default";

/// What the console session query gives when no session is attached to the console.
inline constexpr std::uint32_t NO_CONSOLE_SESSION = 0xFFFFFFFFu;

/// Buffer sizes in wide characters, terminating zero included.
inline constexpr std::size_t PATH_BUFFER_CHARS = 260;
inline constexpr std::size_t COMMAND_LINE_BUFFER_CHARS = 324;

inline constexpr std::uint32_t SERVICE_TYPE_OWN_PROCESS = 0x10;
/// Stop (1) + shutdown (4) + session change (0x80).
inline constexpr std::uint32_t ACCEPTED_WHILE_RUNNING = 0x85;

inline constexpr std::uint32_t CONTROL_CODE_STOP = 1;
inline constexpr std::uint32_t CONTROL_CODE_INTERROGATE = 4;
inline constexpr std::uint32_t CONTROL_CODE_SHUTDOWN = 5;
inline constexpr std::uint32_t CONTROL_CODE_SESSION_CHANGE = 14;

inline constexpr std::uint32_t RESULT_SUCCESS = 0;
inline constexpr std::uint32_t RESULT_CALL_NOT_IMPLEMENTED = 120;
inline constexpr std::uint32_t RESULT_ALREADY_EXISTS = 183;

inline constexpr std::uint32_t PENDING_WAIT_HINT_MS = 10000;
inline constexpr std::uint32_t LOOP_WAIT_MS = 1000;
inline constexpr std::uint32_t TERMINATE_WAIT_MS = 5000;
inline constexpr std::uint32_t INITIAL_RESTART_BACKOFF_MS = 1000;
inline constexpr std::uint32_t MAX_RESTART_BACKOFF_MS = 30000;
/// A run longer than this counts as healthy and resets the back-off.
inline constexpr std::uint64_t LONGEST_SHORT_RUN_MS = 9999;
inline constexpr std::uint64_t LAUNCH_RETRY_MS = 5000;

} // namespace service_host
