#include "media/FlashMovie.h"

#include <QFile>
#include <QFileInfo>

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The bytes of LZMA's properties (lc, lp, pb; dictionary size) in a "ZWS" movie.
constexpr int LzmaProperties = 5;

// How a movie's body is stored after its 8-byte file header.
enum class Packing { None, Zlib, Lzma };

// The bytes that follow a movie's file header, read in order: straight from the file
// for "FWS", through zlib for "CWS", through LZMA for "ZWS" (whose own fields - the
// packed length and the 5 bytes of LZMA properties - come first). Reads never go past
// the length it is given, and nothing is allocated in proportion to what the file
// claims: LZMA's dictionary is held to what the reader can ever inflate.
class MovieBody {
public:
    MovieBody(QFile &file, Packing packing, quint64 declared) : m_file(file), m_packing(packing), m_left(declared)
    {
        if (m_packing == Packing::Zlib) {
            std::memset(&m_zs, 0, sizeof m_zs);
            m_zinit = inflateInit(&m_zs) == Z_OK;
            m_ok = m_zinit;
        } else if (m_packing == Packing::Lzma) {
            m_ok = startLzma(declared);
        }
    }
    ~MovieBody()
    {
        if (m_zinit) inflateEnd(&m_zs);
        lzma_end(&m_xs);
    }
    MovieBody(const MovieBody &) = delete;
    MovieBody &operator=(const MovieBody &) = delete;
    // A compressed stream that turned out corrupt in the part read.
    bool broken() const { return m_packing != Packing::None && !m_ok; }

    // Reads up to n bytes into out (nullptr discards them); returns how many came.
    quint64 read(unsigned char *out, quint64 n)
    {
        n = std::min(n, m_left);
        quint64 done = 0;
        unsigned char scratch[16384];
        while (done < n) {
            const quint64 want = std::min<quint64>(n - done, sizeof scratch);
            unsigned char *dst = out ? out + done : scratch;
            const quint64 got = m_packing == Packing::Zlib   ? inflateSome(dst, want)
                                : m_packing == Packing::Lzma ? unpackSome(dst, want)
                                                             : fileSome(dst, want);
            if (got == 0) break;
            done += got;
        }
        m_left -= done;
        return done;
    }

private:
    bool startLzma(quint64 declared)
    {
        unsigned char head[4 + LzmaProperties]; // packed length (unused), properties
        if (m_file.read(reinterpret_cast<char *>(head), sizeof head) != qint64(sizeof head)) return false;
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_properties_decode(&filters[0], nullptr, head + 4, LzmaProperties) != LZMA_OK) return false;
        // Matches reach back at most as far as what was inflated, so a dictionary the
        // size of what is read does: a claim of gigabytes costs no more.
        auto *options = static_cast<lzma_options_lzma *>(filters[0].options);
        options->dict_size = std::clamp<quint64>(declared, LZMA_DICT_SIZE_MIN,
                                                 std::max<quint64>(options->dict_size, LZMA_DICT_SIZE_MIN));
        const bool ok = lzma_raw_decoder(&m_xs, filters) == LZMA_OK;
        free(filters[0].options);
        return ok;
    }
    quint64 fileSome(unsigned char *dst, quint64 n)
    {
        const qint64 got = m_file.read(reinterpret_cast<char *>(dst), static_cast<qint64>(n));
        return got > 0 ? static_cast<quint64>(got) : 0;
    }
    // Refills the input of a stream from the file; false at its end.
    bool refill(const unsigned char *&next, size_t &avail)
    {
        if (avail > 0) return true;
        const qint64 got = m_file.read(m_in, sizeof m_in);
        if (got <= 0) return false;
        next = reinterpret_cast<const unsigned char *>(m_in);
        avail = static_cast<size_t>(got);
        return true;
    }
    quint64 inflateSome(unsigned char *dst, quint64 n)
    {
        if (!m_ok || m_end) return 0;
        m_zs.next_out = dst;
        m_zs.avail_out = static_cast<uInt>(n);
        while (m_zs.avail_out > 0) {
            const unsigned char *next = m_zs.next_in;
            size_t avail = m_zs.avail_in;
            if (!refill(next, avail)) break;
            m_zs.next_in = const_cast<Bytef *>(next);
            m_zs.avail_in = static_cast<uInt>(avail);
            const int rc = inflate(&m_zs, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                m_end = true;
                break;
            }
            if (rc != Z_OK) { // corrupt stream: what came so far is all there is
                m_ok = false;
                break;
            }
        }
        return n - m_zs.avail_out;
    }
    quint64 unpackSome(unsigned char *dst, quint64 n)
    {
        if (!m_ok || m_end) return 0;
        m_xs.next_out = dst;
        m_xs.avail_out = static_cast<size_t>(n);
        while (m_xs.avail_out > 0) {
            if (!refill(m_xs.next_in, m_xs.avail_in)) break;
            const lzma_ret rc = lzma_code(&m_xs, LZMA_RUN);
            if (rc == LZMA_STREAM_END) {
                m_end = true;
                break;
            }
            if (rc != LZMA_OK) {
                m_ok = false;
                break;
            }
        }
        return n - m_xs.avail_out;
    }

    QFile &m_file;
    Packing m_packing;
    quint64 m_left;
    z_stream m_zs;
    lzma_stream m_xs = LZMA_STREAM_INIT;
    bool m_zinit = false;
    bool m_ok = false;
    bool m_end = false;
    char m_in[16384];
};

class BitReader {
public:
    BitReader(const unsigned char *p, int n) : m_p(p), m_bits(n * 8) {}
    bool bits(int count, quint32 &v)
    {
        if (count < 0 || m_pos + count > m_bits) return false;
        v = 0;
        for (int i = 0; i < count; ++i, ++m_pos) v = (v << 1) | ((m_p[m_pos / 8] >> (7 - m_pos % 8)) & 1);
        return true;
    }
    bool sbits(int count, qint32 &v)
    {
        quint32 u;
        if (!bits(count, u)) return false;
        if (count > 0 && count < 32 && (u & (1u << (count - 1)))) u |= ~0u << count;
        v = static_cast<qint32>(u);
        return true;
    }
    int bytesUsed() const { return (m_pos + 7) / 8; }

private:
    const unsigned char *m_p;
    int m_bits;
    int m_pos = 0;
};

quint32 le32(const unsigned char *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (quint32(p[3]) << 24); }

constexpr int TagEnd = 0;
constexpr int TagShowFrame = 1;
constexpr int TagSetBackgroundColor = 9;

} // namespace

std::optional<FlashMovieInfo> readFlashMovie(const QString &path)
{
    // Only regular files: a folder, a device or a pipe is no movie (and a pipe could
    // keep a read waiting for ever).
    if (path.isEmpty() || !QFileInfo(path).isFile()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;

    unsigned char head[8];
    if (file.read(reinterpret_cast<char *>(head), 8) != 8) return std::nullopt;
    if (head[1] != 'W' || head[2] != 'S') return std::nullopt;
    Packing packing;
    switch (head[0]) {
    case 'F': packing = Packing::None; break;
    case 'C': packing = Packing::Zlib; break;
    case 'Z': packing = Packing::Lzma; break;
    default: return std::nullopt;
    }
    const bool compressed = packing != Packing::None;

    FlashMovieInfo info;
    std::memcpy(info.signature, head, 3);
    info.version = head[3];
    info.fileLength = le32(head + 4);
    if (info.fileLength < 8 || info.fileLength > FlashMaxMovieBytes) return std::nullopt;
    // An uncompressed movie has to be all there: a file cut short plays nothing. For a
    // compressed one only inflating all of it would tell, which costs what the header
    // claims; it is left to the player.
    if (!compressed && static_cast<quint64>(file.size()) < info.fileLength) return std::nullopt;

    // Only the start of the body is read: the fixed fields and the tags before the
    // first frame, as far as FlashHeaderWindow bytes.
    MovieBody body(file, packing, std::min<quint64>(info.fileLength - 8, FlashHeaderWindow));

    // Stage rectangle (5-bit field width, then four signed fields, in twips), frame
    // rate (8.8 fixed point, little-endian) and frame count.
    unsigned char fixed[17 + 4];
    const quint64 got = body.read(fixed, sizeof fixed);
    BitReader bits(fixed, static_cast<int>(got));
    quint32 nbits;
    qint32 xmin, xmax, ymin, ymax;
    if (!bits.bits(5, nbits) || !bits.sbits(int(nbits), xmin) || !bits.sbits(int(nbits), xmax) ||
        !bits.sbits(int(nbits), ymin) || !bits.sbits(int(nbits), ymax))
        return std::nullopt;
    const int used = bits.bytesUsed();
    if (static_cast<quint64>(used) + 4 > got) return std::nullopt;
    const unsigned char *rest = fixed + used;
    info.stageWidth = std::max<qint64>(0, (qint64(xmax) - xmin) / 20);
    info.stageHeight = std::max<qint64>(0, (qint64(ymax) - ymin) / 20);
    info.frameRate = rest[1] + rest[0] / 256.0;
    info.frameCount = rest[2] | (rest[3] << 8);

    // Tags that came with the fixed fields, then the rest of the window: the first
    // SetBackgroundColor before the first frame is shown gives the stage colour.
    QByteArray pending(reinterpret_cast<const char *>(rest + 4), static_cast<qsizetype>(got - used - 4));
    auto take = [&](unsigned char *out, quint64 n) -> bool {
        quint64 fromPending = std::min<quint64>(n, static_cast<quint64>(pending.size()));
        if (out) std::memcpy(out, pending.constData(), fromPending);
        pending.remove(0, static_cast<qsizetype>(fromPending));
        if (fromPending == n) return true;
        return body.read(out ? out + fromPending : nullptr, n - fromPending) == n - fromPending;
    };
    for (;;) {
        unsigned char th[2];
        if (!take(th, 2)) break;
        const int code = (th[0] | (th[1] << 8)) >> 6;
        quint64 length = th[0] & 0x3F;
        if (length == 0x3F) {
            unsigned char l4[4];
            if (!take(l4, 4)) break;
            length = le32(l4);
        }
        if (code == TagEnd || code == TagShowFrame) break;
        if (code == TagSetBackgroundColor && length >= 3) {
            unsigned char rgb[3];
            if (!take(rgb, 3)) break;
            info.background = QColor(rgb[0], rgb[1], rgb[2]);
            break;
        }
        if (!take(nullptr, length)) break;
    }
    if (body.broken()) return std::nullopt;
    return info;
}
