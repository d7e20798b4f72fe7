// PicturePool - the few BGRX pictures the operator's screen is painted from, used again and
// again: the next frame goes into one that nobody else holds any more, and only the parts of
// it that are out of date are converted.
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QRect>
#include <QVector>

namespace os_bridge {

class PicturePool
{
public:
    /// What the picture acquire() gave lacks: the frames since it was last written changed
    /// these parts of the screen (or all of it).
    struct Staleness
    {
        QVector<QRect> rects;
        bool whole = true;
    };

    /// A width x height picture, 4 bytes a pixel, that no one but the pool holds (a new one
    /// when every picture is still held elsewhere or the size changed), and what it lacks.
    /// Whatever the caller writes into it must then be named in written().
    QByteArray &acquire(int width, int height, Staleness &stale);
    /// The acquired picture now shows the newest frame, which differs from the one before it
    /// by changed (whole: everywhere); every other picture now lacks that too.
    void written(const QVector<QRect> &changed, bool whole);
    /// The picture written last, or nullptr before the first.
    const QByteArray *latest() const;
    /// Pictures allocated so far: a few at the start and after each change of size, never one
    /// per frame.
    int allocations() const { return m_allocations; }

private:
    struct Entry
    {
        QByteArray bytes;
        Staleness stale;
    };

    std::vector<Entry> m_entries;
    std::size_t m_current = 0;
    std::optional<std::size_t> m_latest;
    int m_width = 0;
    int m_height = 0;
    int m_allocations = 0;
};

} // namespace os_bridge
