// Peer JSON: documents that repeat a key in one object (which Qt's parser would leak) or nest
// absurdly deep are refused; everything else reads exactly as Qt reads it.
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "components/crypto_protocol.h"

using crypto_protocol::parse_peer_json;

TEST(PeerJson, RefusesAKeyRepeatedInOneObject)
{
    const char *const refused[] = {
        R"({"a":[1,2,3],"a":0})",
        R"({"a":1,"b":2,"a":{"c":1}})",
        R"({"a":1,"\u0061":2})",
        R"({"x":[{"k":1,"k":2}]})",
        R"([{"x":{"q\"":1,"q\"":1}}])",
    };
    for (const char *json : refused) {
        QString error;
        EXPECT_TRUE(parse_peer_json(QByteArray(json), &error).isNull()) << json;
        EXPECT_FALSE(error.isEmpty()) << json;
    }
}

TEST(PeerJson, ReadsWhatQtReadsWhenNoKeyRepeats)
{
    const char *const taken[] = {
        R"({"a":1,"b":"a","c":["a","a"]})",
        R"({"x":{"a":1},"y":{"a":1}})",
        R"([{"a":1},{"a":1}])",
        R"({"a\"b":"{\"a\":1,\"a\":2}","ab":2})",
        R"({"entries":[{"name":"n","size":1},{"name":"m","size":2}]})",
    };
    for (const char *json : taken) {
        const QJsonDocument doc = parse_peer_json(QByteArray(json));
        EXPECT_FALSE(doc.isNull()) << json;
        EXPECT_EQ(doc, QJsonDocument::fromJson(QByteArray(json))) << json;
    }
}

TEST(PeerJson, RefusesDeepNestingAndReportsParseErrors)
{
    const QByteArray deep_ok = QByteArray(128, '[') + QByteArray(128, ']');
    EXPECT_FALSE(parse_peer_json(deep_ok).isNull());
    const QByteArray too_deep = QByteArray(129, '[') + QByteArray(129, ']');
    EXPECT_TRUE(parse_peer_json(too_deep).isNull());

    QString error;
    EXPECT_TRUE(parse_peer_json(QByteArrayLiteral(R"({"a":)"), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}
