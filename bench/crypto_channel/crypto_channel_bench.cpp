// crypto_channel_bench - what the secure channel costs: login time, and throughput of 64 KiB
// messages over TCP on 127.0.0.1, sealed and raw, beside AES-256-GCM alone on one core.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "components/crypto_protocol.h"

using namespace crypto_protocol;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int MESSAGE_BYTES = 64 * 1024;
constexpr int MESSAGES = 8192; // 512 MiB per run
const QString PASSWORD = QStringLiteral("bench-pass");

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double mb_per_s(double bytes, double secs)
{
    return bytes / secs / 1e6;
}

// A connected TCP pair on 127.0.0.1.
std::pair<int, int> tcp_pair()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        std::abort();
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(client, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        std::abort();
    const int server = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    return {client, server};
}

std::pair<ChannelPtr, ChannelPtr> open_pair(
    const DeviceIdentity &client, const DeviceIdentity &host)
{
    auto [cfd, hfd] = tcp_pair();
    auto host_side = std::async(std::launch::async, [&host, fd = hfd] {
        HostLogin login(fd, host, PASSWORD);
        login.handshake();
        const LoginRequest request = login.authenticate();
        return login.admit(request.requested_mode);
    });
    ClientLoginOptions o;
    o.identity = &client;
    o.password = PASSWORD;
    o.trust_callback = [](const QString &, const QString &) {
        return true;
    };
    ChannelPtr c = open_client_channel(cfd, o);
    return {c, host_side.get()};
}

double raw_socket_rate()
{
    auto [a, b] = tcp_pair();
    const QByteArray msg(MESSAGE_BYTES, 'r');
    auto reader = std::async(std::launch::async, [fd = b] {
        QByteArray buf(MESSAGE_BYTES, '\0');
        qint64 left = qint64(MESSAGE_BYTES) * MESSAGES;
        while (left > 0) {
            const ssize_t n = ::recv(fd, buf.data(), size_t(qMin<qint64>(left, buf.size())), 0);
            if (n <= 0)
                break;
            left -= n;
        }
    });
    const auto start = Clock::now();
    for (int i = 0; i < MESSAGES; ++i) {
        for (qint64 off = 0; off < MESSAGE_BYTES;)
            off += ::send(a, msg.constData() + off, size_t(MESSAGE_BYTES - off), MSG_NOSIGNAL);
    }
    reader.get();
    const double secs = seconds_since(start);
    ::close(a);
    ::close(b);
    return mb_per_s(double(MESSAGE_BYTES) * MESSAGES, secs);
}

double sealed_channel_rate(const ChannelPtr &sender, const ChannelPtr &receiver)
{
    const QByteArray msg(MESSAGE_BYTES, 's');
    auto reader = std::async(std::launch::async, [receiver] {
        for (int i = 0; i < MESSAGES; ++i)
            receiver->recv_packet();
    });
    const auto start = Clock::now();
    for (int i = 0; i < MESSAGES; ++i)
        sender->send_packet(MSG_VIDEO_FRAME, msg);
    reader.get();
    return mb_per_s(double(MESSAGE_BYTES) * MESSAGES, seconds_since(start));
}

double aes_gcm_alone_rate()
{
    unsigned char key[32] = {1};
    unsigned char iv[12] = {2};
    unsigned char tag[16];
    QByteArray in(MESSAGE_BYTES, 'a');
    QByteArray out(MESSAGE_BYTES + 16, '\0');
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nullptr);
    const auto start = Clock::now();
    for (int i = 0; i < MESSAGES; ++i) {
        int n = 0;
        iv[11] = static_cast<unsigned char>(i);
        EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, iv);
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n,
            reinterpret_cast<const unsigned char *>(in.constData()), in.size());
        EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n, &n);
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag);
    }
    const double secs = seconds_since(start);
    EVP_CIPHER_CTX_free(ctx);
    return mb_per_s(double(MESSAGE_BYTES) * MESSAGES, secs);
}

// The machine may be shared; the best of a few runs is the figure least disturbed by others.
template <typename F> double best_of(int runs, F measure)
{
    double best = 0;
    for (int i = 0; i < runs; ++i)
        best = std::max(best, measure());
    return best;
}

} // namespace

int main()
{
    QTemporaryDir client_dir;
    QTemporaryDir host_dir;
    DeviceIdentity client(client_dir.path());
    DeviceIdentity host(host_dir.path());
    host.set_unattended_password(QStringLiteral("unattended-bench"));

    // The first login also derives the host's cached session verifier; report it apart.
    auto start = Clock::now();
    auto [first_client, first_host] = open_pair(client, host);
    const double first_ms = seconds_since(start) * 1000;
    constexpr int LOGINS = 5;
    start = Clock::now();
    for (int i = 0; i < LOGINS; ++i)
        open_pair(client, host);
    const double login_ms = seconds_since(start) * 1000 / LOGINS;

    constexpr int RUNS = 3;
    const double aes = best_of(RUNS, aes_gcm_alone_rate);
    const double raw = best_of(RUNS, raw_socket_rate);
    const double sealed = best_of(RUNS, [&] {
        return sealed_channel_rate(first_client, first_host);
    });

    std::printf("login, first (host derives session verifier): %8.1f ms\n", first_ms);
    std::printf("login, mean of %d (2 x PBKDF2 on the client):  %8.1f ms\n", LOGINS, login_ms);
    std::printf("best of %d runs of %d MiB each:\n", RUNS, MESSAGES * MESSAGE_BYTES / (1 << 20));
    std::printf("AES-256-GCM alone, one core, 64 KiB:          %8.0f MB/s\n", aes);
    std::printf("raw TCP 127.0.0.1, 64 KiB writes:             %8.0f MB/s\n", raw);
    std::printf("sealed channel 127.0.0.1, 64 KiB messages:    %8.0f MB/s  (%.0f %% of AES alone, "
                "%.0f %% of raw)\n",
        sealed, 100 * sealed / aes, 100 * sealed / raw);
    return 0;
}
