#include "components/os_bridge/picture_pool.h"

#include <atomic>

namespace os_bridge {

namespace {

// Past this many rectangles a picture is simply brought up to date over their bounding box.
constexpr int MAX_STALE_RECTS = 64;

void add_stale(PicturePool::Staleness &stale, const QVector<QRect> &changed, bool whole)
{
    if (stale.whole) {
        return;
    }
    if (whole) {
        stale.whole = true;
        stale.rects.clear();
        return;
    }
    stale.rects += changed;
    if (stale.rects.size() > MAX_STALE_RECTS) {
        QRect box;
        for (const QRect &r : stale.rects) {
            box |= r;
        }
        stale.rects = {box};
    }
}

} // namespace

QByteArray &PicturePool::acquire(int width, int height, Staleness &stale)
{
    if (width != m_width || height != m_height) {
        // The pictures of the old size go away with their last holder.
        m_entries.clear();
        m_latest.reset();
        m_width = width;
        m_height = height;
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // Other holders are QImages on the GUI thread; once the count is back to one, the
        // fence orders their last reads before the writes that follow.
        if (m_entries[i].bytes.isDetached()) {
            std::atomic_thread_fence(std::memory_order_acquire);
            m_current = i;
            stale = m_entries[i].stale;
            return m_entries[i].bytes;
        }
    }
    Entry fresh;
    // Every byte is written before it is shown: a new picture is stale as a whole.
    fresh.bytes = QByteArray(int(qint64(width) * height * 4), Qt::Uninitialized);
    ++m_allocations;
    m_entries.push_back(std::move(fresh));
    m_current = m_entries.size() - 1;
    stale = m_entries.back().stale;
    return m_entries.back().bytes;
}

const QByteArray *PicturePool::latest() const
{
    return m_latest ? &m_entries[*m_latest].bytes : nullptr;
}

void PicturePool::written(const QVector<QRect> &changed, bool whole)
{
    m_latest = m_current;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (i == m_current) {
            m_entries[i].stale = Staleness{{}, false};
        } else {
            add_stale(m_entries[i].stale, changed, whole);
        }
    }
}

} // namespace os_bridge
