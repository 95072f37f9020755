/*
 * Keeps written device memory as separate regions in a map keyed by start address, with no two
 * regions overlapping or touching. write finds every region that overlaps or touches the new
 * bytes, merges them and the new data into one buffer padded with 0xFF, and inserts that buffer
 * again. read fills a 0xFF buffer and copies in whatever parts of the regions fall inside the
 * asked range.
 */
#include "DeviceMemory.h"

#include <algorithm>

void DeviceMemory::write(uint32_t address, QByteArrayView data)
{
    if (data.isEmpty())
        return;
    const uint64_t start = address;
    const uint64_t end = start + static_cast<uint64_t>(data.size());
    // Collect every region that overlaps or touches [start, end) and merge them.
    auto it = m_regions.upperBound(address);
    if (it != m_regions.begin()) {
        auto prev = std::prev(it);
        // The region just before may reach into the write or end exactly at its start: a 16-byte
        // region at 0x100 and a write at 0x110 are joined.
        if (prev.key() + static_cast<uint64_t>(prev.value().size()) >= start)
            it = prev;
    }
    QList<uint32_t> absorbed;
    // A region starting exactly at end touches the write and is absorbed too.
    for (; it != m_regions.end() && it.key() <= end; ++it)
        absorbed.append(it.key());
    uint64_t mergedStart = start;
    uint64_t mergedEnd = end;
    for (uint32_t key : absorbed) {
        mergedStart = std::min<uint64_t>(mergedStart, key);
        mergedEnd = std::max<uint64_t>(mergedEnd, key + static_cast<uint64_t>(m_regions.value(key).size()));
    }
    // Grow the first region in place when it starts the merge: appending
    // chunk after chunk then costs no copy of what is already there.
    QByteArray merged;
    if (!absorbed.isEmpty() && absorbed.first() == mergedStart)
        merged = m_regions.take(absorbed.takeFirst());
    // Gaps between absorbed regions stay 0xFF. The old regions are copied in first and the new
    // data last, so the new bytes win where they overlap.
    merged.resize(static_cast<qsizetype>(mergedEnd - mergedStart), '\xFF');
    for (uint32_t key : absorbed) {
        const QByteArray old = m_regions.take(key);
        std::copy(old.begin(), old.end(), merged.begin() + (key - mergedStart));
    }
    std::copy(data.begin(), data.end(), merged.begin() + (start - mergedStart));
    m_regions.insert(static_cast<uint32_t>(mergedStart), merged);
}

QByteArray DeviceMemory::read(uint32_t address, uint32_t length) const
{
    QByteArray out(static_cast<qsizetype>(length), '\xFF');
    const uint64_t start = address;
    const uint64_t end = start + length;
    auto it = m_regions.upperBound(address);
    if (it != m_regions.begin())
        --it;
    for (; it != m_regions.end() && it.key() < end; ++it) {
        const uint64_t rs = it.key();
        const uint64_t re = rs + static_cast<uint64_t>(it.value().size());
        const uint64_t from = std::max(rs, start);
        const uint64_t to = std::min(re, end);
        if (from < to)
            std::copy(it.value().begin() + (from - rs), it.value().begin() + (to - rs), out.begin() + (from - start));
    }
    return out;
}
