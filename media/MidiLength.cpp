#include "media/MidiLength.h"

#include <QFile>
#include <algorithm>
#include <queue>
#include <tuple>
#include <vector>

namespace {

struct Reader {
    const unsigned char *p;
    std::size_t n;
    std::size_t i = 0;

    bool has(std::size_t k) const { return k <= n - i; }
    bool u8(unsigned &v)
    {
        if (!has(1)) return false;
        v = p[i++];
        return true;
    }
    bool be(std::size_t k, std::uint32_t &v)
    {
        if (!has(k)) return false;
        v = 0;
        for (std::size_t j = 0; j < k; ++j) v = (v << 8) | p[i++];
        return true;
    }
    // Variable-length quantity: at most four bytes, seven bits each.
    bool vlq(std::uint32_t &v)
    {
        v = 0;
        for (int j = 0; j < 4; ++j) {
            unsigned b;
            if (!u8(b)) return false;
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool skip(std::size_t k)
    {
        if (!has(k)) return false;
        i += k;
        return true;
    }
};

// Finds the SMF data inside a RIFF RMID file; returns the bytes unchanged otherwise.
QByteArray unwrapRmid(const QByteArray &bytes)
{
    if (bytes.size() < 20 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "RMID") return bytes;
    Reader r{reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<std::size_t>(bytes.size()), 12};
    while (r.has(8)) {
        const std::size_t id = r.i;
        r.i += 4;
        const auto *q = r.p + r.i;
        const std::uint32_t len = q[0] | (q[1] << 8) | (q[2] << 16) | (std::uint32_t(q[3]) << 24);
        r.i += 4;
        if (bytes.mid(static_cast<qsizetype>(id), 4) == "data") {
            const std::size_t avail = std::min<std::size_t>(len, r.n - r.i);
            return bytes.mid(static_cast<qsizetype>(r.i), static_cast<qsizetype>(avail));
        }
        if (!r.skip(std::size_t(len) + (len & 1))) break;
    }
    return {};
}

// Whole milliseconds, rounded; a length beyond what 64 bits count (a file of millions of
// the longest pauses at the slowest tempo) stays at the largest count.
std::int64_t roundedMs(double ms)
{
    constexpr double largest = 9.2e18; // just below 2^63
    return ms < largest ? static_cast<std::int64_t>(ms + 0.5) : static_cast<std::int64_t>(largest);
}

// Walks one track's events in order. next() stops at each tempo change and returns it;
// at the end of the track (its end event, its data, or a broken event) it returns false
// and tick holds the time of the track's last event.
struct TrackCursor {
    Reader r;
    std::uint64_t tick = 0;
    std::uint64_t lastTick = 0;
    unsigned running = 0;

    bool next(std::uint32_t &tempo)
    {
        while (r.has(1)) {
            std::uint32_t delta;
            if (!r.vlq(delta)) break;
            tick += delta;
            unsigned status;
            if (!r.u8(status)) break;
            bool ok = true;
            if (status == 0xFF) {
                unsigned type;
                std::uint32_t mlen;
                if (!r.u8(type) || !r.vlq(mlen) || !r.has(mlen)) break;
                const unsigned char *q = r.p + r.i;
                r.i += mlen;
                lastTick = std::max(lastTick, tick);
                running = 0;
                if (type == 0x2F) break; // end of track
                if (type == 0x51 && mlen >= 3) {
                    tempo = (q[0] << 16) | (q[1] << 8) | q[2];
                    if (tempo > 0) return true;
                }
                continue;
            }
            if (status == 0xF0 || status == 0xF7) {
                std::uint32_t slen;
                ok = r.vlq(slen) && r.skip(slen);
                running = 0;
            } else {
                unsigned data = 0;
                if (status < 0x80) { // running status: this byte is the first data byte
                    if (!running) break;
                    data = 1;
                    status = running;
                } else {
                    running = status;
                }
                const unsigned kind = status & 0xF0;
                const unsigned need = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
                ok = r.skip(need - data);
            }
            if (!ok) break;
            lastTick = std::max(lastTick, tick);
        }
        r.i = r.n;
        return false;
    }
};

} // namespace

std::optional<std::int64_t> midiLengthMs(const QByteArray &input)
{
    const QByteArray bytes = unwrapRmid(input);
    Reader r{reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
    std::uint32_t tag, headerLen, format, tracks, division;
    if (!r.be(4, tag) || tag != 0x4D546864 /* MThd */ || !r.be(4, headerLen) || headerLen < 6 || !r.be(2, format) ||
        !r.be(2, tracks) || !r.be(2, division) || !r.skip(headerLen - 6))
        return std::nullopt;
    if (division == 0) return std::nullopt;

    // The tracks, in file order (unknown chunks are skipped, not counted).
    std::vector<TrackCursor> cursors;
    while (cursors.size() < tracks && r.has(8)) {
        std::uint32_t chunk = 0, len = 0;
        if (!r.be(4, chunk) || !r.be(4, len)) break;
        const std::size_t avail = std::min<std::size_t>(len, r.n - r.i);
        if (chunk == 0x4D54726B /* MTrk */) cursors.push_back(TrackCursor{Reader{r.p + r.i, avail}});
        r.i += avail;
    }
    // The last event of the longest track, in ticks.
    std::uint64_t lastTick = 0;
    for (TrackCursor c : cursors) {
        std::uint32_t ignored;
        while (c.next(ignored)) {
        }
        lastTick = std::max(lastTick, c.lastTick);
    }

    if (division & 0x8000) { // SMPTE: frames per second times ticks per frame
        const int fps = -static_cast<std::int8_t>(division >> 8);
        const int perFrame = division & 0xFF;
        const double ticksPerSecond = (fps == 29 ? 29.97 : fps) * perFrame;
        if (ticksPerSecond <= 0) return std::nullopt;
        return roundedMs(lastTick * 1000.0 / ticksPerSecond);
    }
    // Quarter-note ticks through the tempo changes of all tracks, merged in time order
    // as they are read (120 beats a minute until a change); of changes at one tick the
    // last track's last one wins. Nothing is kept per change, so a file made of nothing
    // but tempo changes costs no memory.
    using Pending = std::tuple<std::uint64_t, std::size_t, std::uint32_t>; // tick, track, tempo
    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> pending;
    for (std::size_t k = 0; k < cursors.size(); ++k)
        if (std::uint32_t t; cursors[k].next(t)) pending.emplace(cursors[k].tick, k, t);
    double us = 0;
    std::uint64_t at = 0;
    std::uint32_t tempo = 500000;
    while (!pending.empty()) {
        const auto [tick, k, next] = pending.top();
        pending.pop();
        if (tick >= lastTick) break;
        us += double(tick - at) * tempo / division;
        at = tick;
        tempo = next;
        if (std::uint32_t t; cursors[k].next(t)) pending.emplace(cursors[k].tick, k, t);
    }
    us += double(lastTick - at) * tempo / division;
    return roundedMs(us / 1000.0);
}

bool looksLikeMidi(const QByteArray &head)
{
    return head.startsWith("MThd") || (head.startsWith("RIFF") && head.mid(8, 4) == "RMID");
}

std::optional<std::int64_t> midiFileLengthMs(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // MIDI files are small; refuse to walk a huge file for this.
    if (f.size() > MidiMaxFileBytes) return std::nullopt;
    // Read in place through a mapping where the file allows one.
    if (const uchar *mapped = f.map(0, f.size()))
        return midiLengthMs(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(f.size())));
    return midiLengthMs(f.readAll());
}
