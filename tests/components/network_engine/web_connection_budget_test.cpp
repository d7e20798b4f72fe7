// The web console's connection budget on real socket pairs and a clock the test sets: a new
// connection past the limit cuts off the oldest one still waiting for its request, never one
// being answered; with every place being answered the newcomer itself is cut off; and each
// request ends at its deadline however recently its last byte came.
#include <chrono>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "components/network_engine/web_connection_budget.h"
#include "components/socket_platform.h"

using network_engine::WebConnectionBudget;
using namespace std::chrono_literals;
namespace sp = socket_platform;

namespace {

const WebConnectionBudget::Clock::time_point T0{std::chrono::hours(1000)};

// One connection: the server's end goes to the budget, the test keeps the client's.
struct Pair
{
    sp::NativeSocket server = sp::NO_SOCKET;
    sp::NativeSocket client = sp::NO_SOCKET;
    quint64 key = 0;
};

Pair open_pair(WebConnectionBudget &budget, WebConnectionBudget::Clock::time_point at)
{
    std::optional<sp::SocketPair> pair = sp::connected_pair();
    EXPECT_TRUE(pair.has_value());
    if (!pair)
        return {};
    Pair p{pair->first.release(), pair->second.release(), 0};
    p.key = budget.opened(p.server, at);
    return p;
}

// Whether the server's side of the pair was shut down: the client reads the end at once (or
// a reset, which Windows sends instead when the server's side had bytes left unread).
bool cut_off(const Pair &p)
{
    sp::PollEntry entry{p.client, sp::READABLE, 0};
    if (sp::poll_sockets(&entry, 1, 0) <= 0)
        return false;
    char byte = 0;
    return sp::receive(p.client, &byte, 1) <= 0;
}

} // namespace

TEST(WebConnectionBudget, ANewcomerTakesThePlaceOfTheOldestWaitingConnection)
{
    WebConnectionBudget budget(4, 10s);
    std::vector<Pair> pairs;
    for (int i = 0; i < 4; ++i)
        pairs.push_back(open_pair(budget, T0 + 1s * i));
    budget.answering(pairs[0].key); // being answered: kept, though it is the oldest
    budget.answered(pairs[1].key, T0 + 5s); // between requests since 5 s: younger than 2 and 3

    pairs.push_back(open_pair(budget, T0 + 6s));
    EXPECT_FALSE(cut_off(pairs[0]));
    EXPECT_FALSE(cut_off(pairs[1]));
    EXPECT_TRUE(cut_off(pairs[2])) << "the oldest waiting request goes";
    EXPECT_FALSE(cut_off(pairs[3]));
    EXPECT_FALSE(cut_off(pairs[4]));

    // With every place being answered, the newcomer gives way.
    for (const int i : {1, 3, 4})
        budget.answering(pairs[i].key);
    pairs.push_back(open_pair(budget, T0 + 7s));
    EXPECT_TRUE(cut_off(pairs[5]));
    for (const int i : {0, 1, 3, 4})
        EXPECT_FALSE(cut_off(pairs[i])) << i;

    // A closed connection frees its place.
    budget.closed(pairs[0].key);
    pairs.push_back(open_pair(budget, T0 + 8s));
    EXPECT_FALSE(cut_off(pairs[6]));
    for (const Pair &p : pairs) {
        budget.closed(p.key);
        sp::close_socket(p.server);
        sp::close_socket(p.client);
    }
}

TEST(WebConnectionBudget, EveryRequestEndsAtItsDeadlineWhateverItsBytesDo)
{
    WebConnectionBudget budget(8, 10s);
    const Pair trickling = open_pair(budget, T0);
    const Pair answered = open_pair(budget, T0);
    const Pair slow_answer = open_pair(budget, T0);
    budget.answering(slow_answer.key);
    for (int i = 1; i < 10; ++i) {
        // Bytes keep coming in; nothing the budget is told of renews the request.
        ASSERT_EQ(sp::send(trickling.client, "G", 1), 1);
        budget.expire(T0 + 1s * i);
    }
    budget.answered(answered.key, T0 + 9s); // its next request starts now
    EXPECT_FALSE(cut_off(trickling));
    budget.expire(T0 + 10s);
    EXPECT_TRUE(cut_off(trickling));
    EXPECT_TRUE(cut_off(slow_answer)) << "an answer nobody reads ends too";
    EXPECT_FALSE(cut_off(answered));
    budget.expire(T0 + 19s);
    EXPECT_TRUE(cut_off(answered)) << "a connection idle between requests ends as well";
    for (const Pair &p : {trickling, answered, slow_answer}) {
        budget.closed(p.key);
        sp::close_socket(p.server);
        sp::close_socket(p.client);
    }
}
