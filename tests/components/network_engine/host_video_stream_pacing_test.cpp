// Pacing of the host's grabs: a screen changing at the rate asked for is grabbed as it changes
// whatever phase the grabs started in, and a faster screen is not grabbed faster than asked.
#include <vector>

#include <gtest/gtest.h>

#include "components/network_engine/host_video_stream.h"

using network_engine::HostVideoStream;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

using Clock = steady_clock;

struct Grabs
{
    std::vector<Clock::duration> waits; // from the first change seen to the grab
    std::vector<Clock::time_point> times;
};

// The stream's loop reduced to its timing: the screen changes every `period`, the first slot
// being `first_slot` after the first change; a grab comes at the first change at or after the
// slot less a quarter frame, or at that moment when changes came before it.
Grabs simulate(microseconds interval, microseconds period, Clock::duration first_slot, int frames)
{
    const Clock::time_point t0{};
    Grabs out;
    HostVideoStream::GrabPacing pacing;
    pacing.slot = t0 + first_slot;
    Clock::time_point last_grab = t0 - 1s;
    int next_change = 0;
    const auto change_at = [&](int n) {
        return t0 + n * period;
    };
    while (int(out.times.size()) < frames) {
        HostVideoStream::ScreenActivity activity;
        while (change_at(next_change) <= last_grab)
            ++next_change;
        const Clock::time_point earliest = pacing.slot - interval / 4;
        const Clock::time_point first = change_at(next_change);
        const Clock::time_point grab = std::max(earliest, first);
        for (; change_at(next_change) <= grab; ++next_change) {
            activity.last_change = change_at(next_change);
            if (activity.changes++ == 0)
                activity.first_change = activity.last_change;
        }
        HostVideoStream::pace_after_grab(pacing, grab, activity, interval);
        last_grab = grab;
        out.waits.push_back(grab - activity.first_change);
        out.times.push_back(grab);
    }
    return out;
}

} // namespace

TEST(HostVideoStreamPacing, ScreenAtTheRateIsGrabbedAsItChangesWhateverThePhase)
{
    const microseconds interval(1000000 / 60);
    // With slots that keep their phase, each change would wait until its slot less a quarter.
    for (const microseconds first_slot : {0us, 4000us, 9000us, 12000us, 16000us}) {
        SCOPED_TRACE(first_slot.count());
        const Grabs grabs = simulate(interval, interval, first_slot, 300);
        // Slots move back a quarter frame a second at most: three seconds at the worst.
        for (std::size_t i = 4 * 60; i < grabs.waits.size(); ++i)
            EXPECT_LE(grabs.waits[i], 1ms) << "grab " << i;
    }
}

TEST(HostVideoStreamPacing, FasterScreenIsGrabbedAtMostAtTheRateAskedFor)
{
    const microseconds interval(1000000 / 60);
    for (const microseconds period : {4000us, 8333us, 11111us, 14000us, 16000us}) {
        SCOPED_TRACE(period.count());
        const Grabs grabs = simulate(interval, period, 3000us, 241);
        // 240 grabs after the first one take four seconds at 60 a second.
        EXPECT_GE(grabs.times.back() - grabs.times.front(), 240 * interval - 2 * interval);
        for (std::size_t i = 1; i < grabs.times.size(); ++i)
            EXPECT_GE(grabs.times[i] - grabs.times[i - 1], interval * 3 / 4) << "grab " << i;
    }
}
