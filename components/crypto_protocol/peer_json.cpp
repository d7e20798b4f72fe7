// JSON from a peer. Qt 5's parser keeps only the last value of a repeated key and leaks the
// earlier ones when they are arrays or objects: {"a":[...],"a":0} costs the whole array for
// good, so a peer could grow our memory without bound. Such documents are refused before Qt's
// parser sees them; nothing this system sends repeats a key.
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include "components/crypto_protocol.h"

namespace crypto_protocol {

namespace {

// Deeper documents are refused outright, so the scan needs no more frames than this. Qt's own
// limit is higher; our records nest three levels at most.
constexpr int MAX_DEPTH = 128;

enum class Scan { Plain, RepeatedKey, TooDeep };

// Index just past the string token that opens at i, or -1 when it does not end.
int string_end(const QByteArray &json, int i)
{
    for (++i; i < json.size(); ++i) {
        if (json.at(i) == '\\')
            ++i;
        else if (json.at(i) == '"')
            return i + 1;
    }
    return -1;
}

// The key as Qt will read it. Escapes are decoded by Qt's parser itself, inside an array so
// that no object is built; an undecodable token makes the whole document fail anyway.
QString key_text(const QByteArray &token)
{
    const QByteArray inner = token.mid(1, token.size() - 2);
    if (!inner.contains('\\'))
        return QString::fromUtf8(inner);
    return QJsonDocument::fromJson('[' + token + ']').array().at(0).toString();
}

// Follows only the nesting and the keys. Where the document is malformed, Qt's parser stops at
// or before the same byte, so what the scan cannot follow is never built either.
Scan scan(const QByteArray &json)
{
    struct Frame
    {
        bool object = false;
        QSet<QString> keys;
    };
    std::vector<Frame> frames;
    bool expect_key = false;
    for (int i = 0; i < json.size(); ++i) {
        switch (json.at(i)) {
        case '{':
        case '[':
            if (frames.size() >= size_t(MAX_DEPTH))
                return Scan::TooDeep;
            frames.push_back(Frame{json.at(i) == '{', {}});
            expect_key = frames.back().object;
            break;
        case '}':
        case ']':
            if (frames.empty())
                return Scan::Plain;
            frames.pop_back();
            expect_key = false;
            break;
        case ',':
            expect_key = !frames.empty() && frames.back().object;
            break;
        case '"': {
            const int end = string_end(json, i);
            if (end < 0)
                return Scan::Plain;
            if (expect_key) {
                QSet<QString> &keys = frames.back().keys;
                const QString key = key_text(json.mid(i, end - i));
                if (keys.contains(key))
                    return Scan::RepeatedKey;
                keys.insert(key);
                expect_key = false;
            }
            i = end - 1;
            break;
        }
        default:
            break;
        }
    }
    return Scan::Plain;
}

} // namespace

QJsonDocument parse_peer_json(const QByteArray &json, QString *error)
{
    QString why;
    switch (scan(json)) {
    case Scan::RepeatedKey:
        why = QStringLiteral("aynı anahtar bir nesnede birden çok kez geçiyor");
        break;
    case Scan::TooDeep:
        why = QStringLiteral("iç içe geçme çok derin");
        break;
    case Scan::Plain: {
        QJsonParseError parse_error;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &parse_error);
        if (parse_error.error == QJsonParseError::NoError)
            return doc;
        why = parse_error.errorString();
        break;
    }
    }
    if (error)
        *error = why;
    return QJsonDocument();
}

} // namespace crypto_protocol
