// The service thread from start-up to the stopped report, and the control handler's table.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "service/service_control_handler.h"
#include "service/service_runner.h"
#include "tests/service/fake_service_platform.h"

namespace {

using service_host::ServiceControlHandler;
using service_host::ServiceRunner;
using service_host::ServiceState;
using service_host::ServiceStatus;
using service_host::WakeReason;
using Calls = std::vector<std::string>;

TEST(ServiceRunnerTest, StartsRunsAndStopsAgentBeforeReportingStopped)
{
    FakeServicePlatform platform;
    platform.wakes = {WakeReason::Timeout, WakeReason::SessionChange, WakeReason::Stop};
    ServiceRunner(platform).run();

    EXPECT_EQ(platform.calls,
        (Calls{"report StartPending", "create_events", "report Running", "launch 1", "wait 1000",
            "wait 1000", "wait 1000", "terminate 5000", "release", "report Stopped"}));
    EXPECT_EQ(platform.reports,
        (std::vector<ServiceStatus>{{ServiceState::StartPending, 0, 0, 10000},
            {ServiceState::Running, 0x85, 0, 0}, {ServiceState::Stopped, 0, 0, 0}}));
    EXPECT_TRUE(platform.wakes.empty());
    EXPECT_FALSE(platform.agent_held);
}

TEST(ServiceRunnerTest, FailedEventSetUpStopsWithItsErrorAndStartsNoAgent)
{
    for (const std::uint32_t error : {183u, 5u}) {
        SCOPED_TRACE(error);
        FakeServicePlatform platform;
        platform.event_setup = {false, error};
        ServiceRunner(platform).run();
        EXPECT_EQ(
            platform.calls, (Calls{"report StartPending", "create_events", "report Stopped"}));
        EXPECT_EQ(platform.reports.back(), (ServiceStatus{ServiceState::Stopped, 0, error, 0}));
    }
}

TEST(ServiceRunnerTest, EachSasWakeSendsOneSequence)
{
    FakeServicePlatform platform;
    platform.session = 0xFFFFFFFFu;
    platform.wakes = {
        WakeReason::Sas, WakeReason::Timeout, WakeReason::Sas, WakeReason::Sas, WakeReason::Stop};
    ServiceRunner(platform).run();
    EXPECT_EQ(platform.calls,
        (Calls{"report StartPending", "create_events", "report Running", "wait 1000", "send_sas",
            "wait 1000", "wait 1000", "send_sas", "wait 1000", "send_sas", "wait 1000",
            "report Stopped"}));
}

TEST(ServiceControlHandlerTest, ControlCodeTable)
{
    struct Row
    {
        std::uint32_t control;
        std::uint32_t result;
        Calls calls;
    };
    const Row rows[] = {
        {1, 0, {"report StopPending", "set_stop_event"}}, // stop
        {5, 0, {"report StopPending", "set_stop_event"}}, // shutdown
        {4, 0, {}}, // interrogate reports nothing
        {14, 0, {"set_session_change_event"}}, {2, 120, {}}, // pause
        {3, 120, {}}, // continue
        {6, 120, {}}, // parameter change
        {15, 120, {}}, // pre-shutdown
        {128, 120, {}}, // user-defined
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.control);
        FakeServicePlatform platform;
        ServiceControlHandler handler(platform);
        EXPECT_EQ(handler.handle(row.control), row.result);
        EXPECT_EQ(platform.calls, row.calls);
        const bool stops = !row.calls.empty() && row.calls.front() == "report StopPending";
        const std::vector<ServiceStatus> expected_reports = stops
            ? std::vector<ServiceStatus>{{ServiceState::StopPending, 0, 0, 10000}}
            : std::vector<ServiceStatus>{};
        EXPECT_EQ(platform.reports, expected_reports);
    }
}

} // namespace
