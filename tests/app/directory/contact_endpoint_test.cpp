// The one rule for what a target is: a device ID when it normalises to nine digits, otherwise
// an address; and the target text each stored or typed form connects to.
#include <gtest/gtest.h>

#include "app/directory/contact_endpoint.h"

namespace {

constexpr int BOUND = 47000;

struct TypedCase
{
    const char *typed;
    bool valid;
    const char *id;
    const char *host;
    int port;
    const char *target;
};

TEST(ContactEndpoint, TypedTargets)
{
    const TypedCase cases[] = {
        {"129 453 341", true, "129453341", "127.0.0.1", BOUND, "129453341"},
        {" 129453341 ", true, "129453341", "127.0.0.1", BOUND, "129453341"},
        {"10.0.0.5", true, "", "10.0.0.5", BOUND, "10.0.0.5:47000"},
        {"10.0.0.5:5900", true, "", "10.0.0.5", 5900, "10.0.0.5:5900"},
        {"host.example : 5900", true, "", "host.example", 5900, "host.example:5900"},
        // Digits and a colon are still an address, never a device ID at 127.0.0.1.
        {"1.2.3.4:56789", true, "", "1.2.3.4", 56789, "1.2.3.4:56789"},
        {"12345678", true, "", "12345678", BOUND, "12345678:47000"},
        {"[fe80::1]", true, "", "fe80::1", BOUND, "[fe80::1]:47000"},
        {"[fe80::1]:5900", true, "", "fe80::1", 5900, "[fe80::1]:5900"},
        {"10.0.0.5:", false, "", "", 0, ""},
        {"10.0.0.5:0", false, "", "", 0, ""},
        {"10.0.0.5:65536", false, "", "", 0, ""},
        {"10.0.0.5:ab", false, "", "", 0, ""},
        {":5900", false, "", "", 0, ""},
    };
    for (const TypedCase &c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<ContactEndpoint> e =
            ContactEndpoint::from_typed(QString::fromUtf8(c.typed), BOUND);
        ASSERT_EQ(e.has_value(), c.valid);
        if (!e)
            continue;
        EXPECT_EQ(e->id, QString::fromUtf8(c.id));
        EXPECT_EQ(e->host, QString::fromUtf8(c.host));
        EXPECT_EQ(e->port, c.port);
        EXPECT_EQ(e->target(), QString::fromUtf8(c.target));
    }
}

TEST(ContactEndpoint, StoredRecords)
{
    using crypto_protocol::OrderedRecord;
    struct Case
    {
        OrderedRecord record;
        const char *target;
        std::optional<int> port;
    };
    const Case cases[] = {
        {{{QStringLiteral("id"), QStringLiteral("129 453 341")},
             {QStringLiteral("host"), QStringLiteral("10.0.0.5")}, {QStringLiteral("port"), 5900}},
            "129453341", 5900},
        {{{QStringLiteral("id"), QStringLiteral("12345678")},
             {QStringLiteral("host"), QStringLiteral("10.0.0.5")},
             {QStringLiteral("port"), QStringLiteral("5900")}},
            "10.0.0.5:5900", 5900},
        {{{QStringLiteral("id"), QString()}}, "127.0.0.1:47000", BOUND},
        {{{QStringLiteral("host"), QStringLiteral("h")}, {QStringLiteral("port"), 70000}},
            "h:70000", std::nullopt},
        {{{QStringLiteral("host"), QStringLiteral("h")}, {QStringLiteral("port"), 1e300}},
            "h:1e+300", std::nullopt},
    };
    for (const Case &c : cases) {
        const ContactEndpoint e = ContactEndpoint::of(c.record, BOUND);
        EXPECT_EQ(e.target(), QString::fromUtf8(c.target));
        EXPECT_EQ(e.port, c.port);
    }
}

} // namespace
