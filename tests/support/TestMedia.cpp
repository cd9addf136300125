#include "tests/support/TestMedia.h"

#include <QFile>
#include <cmath>
#include <numbers>
#include <vector>
#include <lzma.h>
#include <zlib.h>

namespace testmedia {

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray Le16(int v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); }
QByteArray Le32(quint32 v) { return Le16(int(v & 0xFFFF)) + Le16(int(v >> 16)); }

QByteArray Wav(int milliseconds)
{
    const int rate = 22050;
    const int samples = rate * milliseconds / 1000;
    QByteArray data;
    data.reserve(samples * 2);
    for (int i = 0; i < samples; ++i) data += Le16(qint16(3000 * std::sin(2 * std::numbers::pi * 440.0 * i / rate)));
    QByteArray b("RIFF");
    b += Le32(quint32(36 + data.size()));
    b += "WAVEfmt ";
    b += Le32(16);
    b += Le16(1); // PCM
    b += Le16(1); // mono
    b += Le32(rate);
    b += Le32(rate * 2); // bytes per second
    b += Le16(2);        // block align
    b += Le16(16);       // bits
    b += "data";
    b += Le32(quint32(data.size()));
    b += data;
    return b;
}

QByteArray Vlq(quint32 v)
{
    QByteArray out;
    out.prepend(char(v & 0x7F));
    while (v >>= 7) out.prepend(char((v & 0x7F) | 0x80));
    return out;
}

QByteArray Be(quint32 v, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i) out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

QByteArray MidiChunk(const char *id, const QByteArray &body)
{
    return QByteArray(id, 4) + Be(quint32(body.size()), 4) + body;
}

QByteArray Smf(int format, quint16 division, const std::vector<QByteArray> &tracks)
{
    QByteArray out = MidiChunk("MThd", Be(quint32(format), 2) + Be(quint32(tracks.size()), 2) + Be(division, 2));
    for (const QByteArray &t : tracks) out += MidiChunk("MTrk", t);
    return out;
}

QByteArray MidiTempo(quint32 delta, quint32 usPerQuarter)
{
    return Vlq(delta) + QByteArray("\xFF\x51\x03", 3) + Be(usPerQuarter, 3);
}

QByteArray MidiEndOfTrack(quint32 delta) { return Vlq(delta) + QByteArray("\xFF\x2F\x00", 3); }

namespace {
// Bit-packed fields, most significant bit first, as the movie records hold them.
class Bits {
public:
    void put(quint32 v, int n)
    {
        for (int i = n - 1; i >= 0; --i) m_bits.push_back((v >> i) & 1);
    }
    // Width of the signed fields that hold every value.
    static int width(std::initializer_list<int> values)
    {
        int n = 1;
        for (int v : values)
            while (v >= (1 << (n - 1)) || v < -(1 << (n - 1))) ++n;
        return n;
    }
    QByteArray bytes() const
    {
        QByteArray out((int(m_bits.size()) + 7) / 8, '\0');
        for (size_t i = 0; i < m_bits.size(); ++i)
            if (m_bits[i]) out[int(i / 8)] = char(out[int(i / 8)] | (0x80 >> (i % 8)));
        return out;
    }

private:
    std::vector<bool> m_bits;
};

// A RECT record: a 5-bit field width, then xmin, xmax, ymin, ymax.
QByteArray rect(int xmin, int xmax, int ymin, int ymax)
{
    const int n = Bits::width({xmin, xmax, ymin, ymax});
    Bits b;
    b.put(quint32(n), 5);
    for (int v : {xmin, xmax, ymin, ymax}) b.put(quint32(v), n);
    return b.bytes();
}

// A MATRIX record with a translation only (twips).
QByteArray translation(int x, int y)
{
    const int n = Bits::width({x, y});
    Bits b;
    b.put(0, 1); // no scale
    b.put(0, 1); // no rotation
    b.put(quint32(n), 5);
    b.put(quint32(x), n);
    b.put(quint32(y), n);
    return b.bytes();
}
} // namespace

QByteArray SwfRectangle(int id, int width, int height, int r, int g, int b)
{
    const int w = width * 20, h = height * 20;
    QByteArray body = Le16(id) + rect(0, w, 0, h);
    body += char(1);                                           // one fill style:
    body += QByteArray(1, '\0') + char(r) + char(g) + char(b); // solid colour
    body += char(0);                                           // no line style
    Bits e;
    e.put(1, 4); // fill style index bits
    e.put(0, 4); // line style index bits
    // Move to (0, 0) with fill style 1, then four straight edges round the rectangle.
    e.put(0b000101, 6);
    e.put(1, 5);
    e.put(0, 1);
    e.put(0, 1);
    e.put(1, 1);
    const int n = Bits::width({w, h, -w, -h});
    for (auto [vertical, delta] : {std::pair{false, w}, {true, h}, {false, -w}, {true, -h}}) {
        e.put(0b11, 2); // edge, straight
        e.put(quint32(n - 2), 4);
        e.put(0, 1); // not a general line
        e.put(vertical, 1);
        e.put(quint32(delta), n);
    }
    e.put(0, 6); // end of shape
    return SwfTag(2, body + e.bytes());
}

QByteArray SwfDeviceText(int fontId, int textId, int width, int height, int pixelHeight, const QString &text,
                         const QByteArray &name)
{
    // DefineFont2 without glyphs: a device font.
    const QByteArray font = Le16(fontId) + char(0) + char(0) + char(name.size()) + name + Le16(0);
    // DefineEditText: has text, read-only, has a text colour, has a font; not selectable,
    // drawn with the device font (no outlines).
    QByteArray body = Le16(textId) + rect(0, width * 20, 0, height * 20);
    body += char(0x80 | 0x08 | 0x04 | 0x01);
    body += char(0x10);
    body += Le16(fontId) + Le16(pixelHeight * 20);
    body += QByteArray("\0\0\0\xff", 4); // black, opaque
    body += char(0);                     // no variable
    body += text.toUtf8() + char(0);
    return SwfTag(48, font, true) + SwfTag(37, body, true);
}

QByteArray SwfPlace(int id, int depth, int x, int y)
{
    return SwfTag(26, QByteArray(1, char(0x06)) + Le16(depth) + Le16(id) + translation(x * 20, y * 20));
}

QByteArray SwfMove(int depth, int x, int y)
{
    return SwfTag(26, QByteArray(1, char(0x05)) + Le16(depth) + translation(x * 20, y * 20));
}

QByteArray SwfTag(int code, const QByteArray &body, bool longForm)
{
    if (!longForm && body.size() < 0x3F) return Le16((code << 6) | int(body.size())) + body;
    return Le16((code << 6) | 0x3F) + Le32(quint32(body.size())) + body;
}

QByteArray SwfBackground(int r, int g, int b) { return SwfTag(9, QByteArray(1, char(r)) + char(g) + char(b)); }

QByteArray Swf(const SwfMovie &m)
{
    QByteArray body = rect(0, m.width * 20, 0, m.height * 20) + Le16(m.rate88) + Le16(m.frames);
    body += m.tagsBeforeFrame;
    for (int i = 0; i < m.frames; ++i) {
        if (m.frameTags) body += m.frameTags(i);
        body += SwfTag(1, {}); // ShowFrame
    }
    body += SwfTag(0, {}); // End
    const quint32 length = quint32(8 + body.size());
    if (m.signature == "CWS") {
        uLongf size = compressBound(uLong(body.size()));
        QByteArray packed(int(size), '\0');
        compress(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(body.constData()),
                 uLong(body.size()));
        packed.truncate(int(size));
        body = packed;
    } else if (m.signature == "ZWS") {
        // LZMA "alone" data: 5 bytes of properties, an 8-byte length, the stream. The
        // movie keeps the properties and the stream, after the stream's packed length.
        lzma_options_lzma options;
        lzma_lzma_preset(&options, 6);
        lzma_stream xs = LZMA_STREAM_INIT;
        if (lzma_alone_encoder(&xs, &options) != LZMA_OK) return {};
        QByteArray packed(int(body.size() + body.size() / 2 + 4096), '\0');
        xs.next_in = reinterpret_cast<const uint8_t *>(body.constData());
        xs.avail_in = size_t(body.size());
        xs.next_out = reinterpret_cast<uint8_t *>(packed.data());
        xs.avail_out = size_t(packed.size());
        while (lzma_code(&xs, LZMA_FINISH) == LZMA_OK) {
        }
        packed.truncate(int(xs.total_out));
        lzma_end(&xs);
        const QByteArray stream = packed.mid(13);
        body = Le32(quint32(stream.size())) + packed.left(5) + stream;
    }
    return m.signature + char(10) + Le32(length) + body;
}

QByteArray WithExifOrientation(const QByteArray &jpeg, int orientation)
{
    QByteArray tiff("II*\0", 4);
    tiff += Le32(8);                // the first directory follows the header
    tiff += Le16(1);                // one entry:
    tiff += Le16(0x0112) + Le16(3); //   Orientation, SHORT
    tiff += Le32(1) + Le16(orientation) + Le16(0);
    tiff += Le32(0); // no next directory
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(body.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    return jpeg.left(2) + segment + body + jpeg.mid(2);
}

} // namespace testmedia
