// Fuzzes the host's side of the login as a hostile client drives it: HostLogin runs on one end
// of a socketpair, a scripted client on the other speaks the real protocol up to the step the
// input picks and then sends the input in place of (or patched into) that step's message.
// Records after the hellos are sealed with the agreed keys, so every parser and check of the
// state machine is reached, not only the first one.
//
// Input: byte 0 picks the step, how the input is used and which password the client knows;
// the rest is the message (replace) or [offset][bytes] written over the honest one (patch).
#include <cstddef>
#include <cstdint>
#include <thread>

#include <QTemporaryDir>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/crypto_primitives.h"
#include "components/crypto_protocol/fd_stream.h"
#include "components/crypto_protocol/handshake_link.h"
#include "components/crypto_protocol/handshake_messages.h"
#include "components/crypto_protocol/identity_signer.h"
#include "components/crypto_protocol/key_schedule.h"
#include "components/crypto_protocol/session_secret_cache.h"
#include "components/crypto_protocol/spake2.h"

using namespace crypto_protocol;

namespace {

// Neither side ever waits for the other to time out (the client shuts its end down after the
// hostile step), so the bounds only keep a hang from turning into a stuck fuzzer.
constexpr auto HOST_DEADLINE = std::chrono::milliseconds(2000);
constexpr auto CLIENT_DEADLINE = std::chrono::milliseconds(2000);

const QString SESSION_PASSWORD = QStringLiteral("k7Qm2xWp");
const QString UNATTENDED_PASSWORD = QStringLiteral("unattended-secret-1");

enum class Step { RawStart, Hello, RawRecords, ClientAuth, PakeReply, ClientInfo, Count };
enum class Known { Session, Unattended, Neither, Count };

// Identities and PBKDF2 verifiers are made once: 200,000 iterations per run would leave the
// fuzzer nothing but the key derivation to measure.
struct Fixture
{
    Fixture()
        : host(host_dir.path())
        , client(client_dir.path())
    {
        host.set_unattended_password(UNATTENDED_PASSWORD);
        session_hash = SessionSecretCache::instance().verifier_for(SESSION_PASSWORD).hash;
        unattended_hash = host.unattended_verifier()->hash;
    }

    QTemporaryDir host_dir;
    QTemporaryDir client_dir;
    DeviceIdentity host;
    DeviceIdentity client;
    QByteArray session_hash;
    QByteArray unattended_hash;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

struct Plan
{
    Step step = Step::RawStart;
    bool patch = false;
    Known known = Known::Session;
    QByteArray data;
};

Plan plan_of(const uint8_t *bytes, size_t size)
{
    const int steps = int(Step::Count);
    const int b = bytes[0];
    Plan p;
    p.step = Step(b % steps);
    p.patch = (b / steps) % 2 == 1;
    p.known = Known((b / (steps * 2)) % int(Known::Count));
    p.data = QByteArray(reinterpret_cast<const char *>(bytes) + 1, int(size - 1));
    return p;
}

// Patch mode keeps the message well formed around the change, which reaches the checks
// behind the parser (signatures, group elements, confirmations) far sooner than replacing.
QByteArray hostile(const QByteArray &honest, const Plan &plan)
{
    if (!plan.patch)
        return plan.data;
    QByteArray out = honest;
    if (plan.data.isEmpty())
        return out;
    const int at = int(quint8(plan.data.at(0))) % (honest.size() + 1);
    out.replace(at, plan.data.size() - 1, plan.data.mid(1));
    return out;
}

void serve(socket_platform::NativeSocket fd, Known known)
{
    Fixture &f = fixture();
    try {
        HostLogin login(fd, f.host, SESSION_PASSWORD, HOST_DEADLINE);
        login.handshake();
        const LoginRequest request = login.authenticate();
        if (request.matched == MatchedSecret::None)
            return;
        // A client that knows neither password must never get past the password step, and
        // whatever the host reports as asked for must be a mode it can grant.
        if (known == Known::Neither || !is_session_mode(request.requested_mode))
            __builtin_trap();
        const ChannelPtr channel = login.admit(request.requested_mode);
        channel->recv_packet();
    } catch (const SecurityError &) {
        // Refusing the client is the expected outcome.
    }
}

class ScriptedClient
{
public:
    ScriptedClient(socket_platform::NativeSocket fd, const Plan &plan)
        : m_link(fd)
        , m_raw(socket_platform::duplicate_socket(fd))
        , m_plan(plan)
    {
        m_link.set_timeout(CLIENT_DEADLINE);
    }

    // Runs the honest login up to the planned step; returns after sending the hostile part,
    // or when the host refused earlier.
    void run()
    {
        const EphemeralKey eph = EphemeralKey::generate();
        const QByteArray hello = ClientHello{eph.public_key, random_bytes(32)}.encode();
        if (m_plan.step == Step::RawStart)
            return send_raw(m_plan.data);
        if (m_plan.step == Step::Hello)
            return m_link.send_plain(hostile(hello, m_plan));
        m_link.send_plain(hello);
        if (m_plan.step == Step::RawRecords)
            return send_raw(m_plan.data);
        agree(eph, ClientHello::parse(hello));
        if (send_step(Step::ClientAuth, REC_CLIENT_AUTH, client_auth()))
            return;
        const PakeOffer offer = PakeOffer::parse(m_link.expect_record(REC_PAKE_OFFER, true));
        if (send_step(Step::PakeReply, REC_PAKE_REPLY, pake_reply(offer)))
            return;
        m_link.expect_record(REC_PAKE_RESULT, true);
        const QByteArray info = ClientInfo{QStringLiteral("fuzz"), QStringLiteral("full")}.encode();
        send_step(Step::ClientInfo, REC_CLIENT_INFO, info);
    }

    // Leaves the host nothing more to read and takes whatever it still sends, so that neither
    // side blocks; the host then ends on its own.
    void finish()
    {
        socket_platform::shutdown_sending(m_raw);
        char sink[4096];
        while (socket_platform::receive(m_raw, sink, sizeof sink) > 0) { }
        socket_platform::close_socket(m_raw);
    }

private:
    void send_raw(const QByteArray &bytes)
    {
        if (!bytes.isEmpty()
            && socket_platform::send(m_raw, bytes.constData(), size_t(bytes.size())) < 0)
            return; // the host already hung up
    }

    void agree(const EphemeralKey &eph, const ClientHello &hello)
    {
        const ServerHello server = ServerHello::parse(m_link.recv_plain());
        m_transcript = transcript_hash(hello, server);
        m_host_key = server.identity_key;
        const QByteArray shared = eph.agree(server.ephemeral);
        m_link.install_keys(
            client_to_server_key(shared, m_transcript), server_to_client_key(shared, m_transcript));
    }

    // Sends this step's record, hostile when it is the planned step; true when it was.
    bool send_step(Step step, int type, const QByteArray &honest)
    {
        const bool planned = m_plan.step == step;
        m_link.send_record(type, planned ? hostile(honest, m_plan) : honest);
        return planned;
    }

    QByteArray client_auth() const
    {
        const DeviceIdentity &id = fixture().client;
        return ClientAuth{IdentitySigner::public_key(id),
            IdentitySigner::sign(id, client_signed_message(m_transcript))}
            .encode();
    }

    QByteArray verifier_for(int secret) const
    {
        const Fixture &f = fixture();
        if (secret == SLOT_SESSION && m_plan.known == Known::Session)
            return f.session_hash;
        if (secret == SLOT_UNATTENDED && m_plan.known == Known::Unattended)
            return f.unattended_hash;
        return QByteArray(32, '\x11');
    }

    QByteArray pake_reply(const PakeOffer &offer) const
    {
        const QByteArray own_key = IdentitySigner::public_key(fixture().client);
        PakeReply reply;
        for (const PakeSlot &slot : offer.secrets) {
            Spake2 spake(Spake2::Role::Client, verifier_for(slot.secret), own_key, m_host_key,
                m_transcript + char(slot.secret));
            spake.finish(slot.element);
            reply.answers.append(PakeAnswer{spake.message(), spake.confirmation()});
        }
        return reply.encode();
    }

    HandshakeLink m_link;
    socket_platform::NativeSocket m_raw;
    const Plan &m_plan;
    QByteArray m_transcript;
    QByteArray m_host_key;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 1)
        return 0;
    const Plan plan = plan_of(bytes, size);
    fixture();
    std::optional<socket_platform::SocketPair> pair = socket_platform::connected_pair();
    if (!pair)
        __builtin_trap();
    std::thread host(serve, pair->first.release(), plan.known);
    {
        ScriptedClient client(pair->second.release(), plan);
        try {
            client.run();
        } catch (const SecurityError &) {
            // The host refused before the planned step; what it sent is already read.
        }
        client.finish();
    }
    host.join();
    return 0;
}
