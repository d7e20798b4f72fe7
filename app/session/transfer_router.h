// TransferRouter - hands the file replies and chunks of one session to its running transfers on
// the session's receive thread, so that they never wait behind the GUI thread's events. A
// transfer registers itself while it runs; what no transfer takes is left to the caller.
// Thread-safe.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QJsonObject>

class TransferRouter
{
public:
    /// What a running transfer takes: each returns true only for what carries its own id.
    struct Route
    {
        std::function<bool(const QJsonObject &reply)> take_reply;
        std::function<bool(const QByteArray &chunk)> take_chunk;
    };

    /// Keeps a route registered for as long as it lives; it may outlive the router.
    class Registration
    {
    public:
        Registration() = default;
        ~Registration();
        Registration(Registration &&other) noexcept;
        Registration &operator=(Registration &&other) noexcept;
        Registration(const Registration &) = delete;
        Registration &operator=(const Registration &) = delete;

    private:
        friend class TransferRouter;
        struct Table;
        Registration(std::weak_ptr<Table> table, quint64 key);
        void release();

        std::weak_ptr<Table> m_table;
        quint64 m_key = 0;
    };

    TransferRouter();
    ~TransferRouter();
    TransferRouter(const TransferRouter &) = delete;
    TransferRouter &operator=(const TransferRouter &) = delete;

    /// Registers a route until the returned registration goes. Any thread.
    [[nodiscard]] Registration add(Route route);
    /// Offers a file reply to the routes in the order they came; true when one took it.
    bool route_reply(const QJsonObject &reply) const;
    /// The same for a MSG_FILE_DATA payload, which is handed on as it came.
    bool route_chunk(const QByteArray &payload) const;

private:
    std::shared_ptr<Registration::Table> m_table;
};
