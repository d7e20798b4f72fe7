#include <stdexcept>

#include "components/os_bridge.h"

namespace os_bridge {

struct ScreenFrameDecoder::Impl
{
};

ScreenFrameDecoder::ScreenFrameDecoder()
    : m_impl(std::make_unique<Impl>())
{
}

ScreenFrameDecoder::~ScreenFrameDecoder() = default;

std::optional<DecodedImage> ScreenFrameDecoder::decode_packet(const QByteArray &)
{
    throw std::runtime_error("Ekran kod çözücüsü bu derlemede yok.");
}

bool h264_decoder_available()
{
    return false;
}

QStringList get_local_ip_addresses()
{
    return {};
}

DirectoryListing list_directory_entries(const QString &path)
{
    DirectoryListing listing;
    listing.path = path;
    return listing;
}

} // namespace os_bridge
