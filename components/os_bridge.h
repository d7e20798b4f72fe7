// os_bridge - screen frames (decode on the operator side), local IP addresses and folder listings.
#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace os_bridge {

/// A decoded frame: packed RGB888, rows top to bottom, stride exactly width * 3.
struct DecodedImage
{
    int width = 0;
    int height = 0;
    QByteArray rgb;
};

/// Decodes the payloads of screen-frame messages. One per session, used on one thread.
class ScreenFrameDecoder
{
public:
    ScreenFrameDecoder();
    ~ScreenFrameDecoder();
    ScreenFrameDecoder(const ScreenFrameDecoder &) = delete;
    ScreenFrameDecoder &operator=(const ScreenFrameDecoder &) = delete;

    /// A picture, or no value when the packet gave none. Throws std::runtime_error on a
    /// payload it cannot take at all.
    std::optional<DecodedImage> decode_packet(const QByteArray &payload);

    /// Raised when the stream needs a full frame; the caller clears it after asking for one.
    bool needs_keyframe = false;
    /// Full size of the remote screen, which may exceed the decoded picture.
    int orig_width = 0;
    int orig_height = 0;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

bool h264_decoder_available();
QStringList get_local_ip_addresses();

struct DirectoryEntry
{
    QString name;
    QString path;
    bool is_dir = false;
    qint64 size = 0;
};

struct DirectoryListing
{
    QString path; ///< the folder actually listed
    QVector<DirectoryEntry> entries; ///< folders first
    QString error; ///< empty when the folder could be read
};

/// Lists a local folder. Never throws: an unreadable folder gives no entries and an error text.
DirectoryListing list_directory_entries(const QString &path);

} // namespace os_bridge
