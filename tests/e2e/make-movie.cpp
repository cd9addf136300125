// Writes a Flash movie for the end-to-end runs.
// usage: make-movie OUT [--cws | --zws] [--frames N] [--rate FPS] [--stage W,H]
//                   [--background R,G,B] [--rect R,G,B] [--moving] [--bomb MIB] [--hog | --busy]
//                   [--text WORDS [--font NAME]] [--sound]
// --rect puts a rectangle of half the stage's size in its middle; --moving slides it
// left and right, one step per frame. --bomb writes a compressed movie whose body
// inflates to MIB mebibytes (a valid header, then zeros). --hog adds a script to the
// first frame that doubles a string for ever (a movie that takes all the memory it can);
// --busy one that loops doing nothing for ever. --text shows WORDS in the device font
// NAME ("_sans" unless told), black, a sixth of the stage high, across its upper half.
// --sound defines a quiet half-second tone and starts it, looping, in the first frame.
#include "tests/support/TestMedia.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <zlib.h>

using namespace testmedia;

namespace {
QList<int> numbers(const QString &s)
{
    QList<int> out;
    for (const QString &part : s.split(u',')) out << part.toInt();
    return out;
}

// ActionScript 1 (a DoAction tag): s = "xxxxxxxx"; for (;;) s = s + s;
QByteArray hog()
{
    const QByteArray name("\0s\0", 3);
    auto push = [](const QByteArray &items) { return QByteArray(1, char(0x96)) + Le16(quint16(items.size())) + items; };
    const char getVariable = 0x1C, setVariable = 0x1D, stringAdd = 0x21;
    QByteArray code = push(name + QByteArray("\0xxxxxxxx\0", 10)) + setVariable;
    QByteArray loop = push(name + name) + getVariable + push(name) + getVariable + stringAdd + setVariable;
    const int back = -(int(loop.size()) + 5); // to the loop's start, from after the jump
    loop += QByteArray(1, char(0x99)) + Le16(2) + Le16(quint16(qint16(back)));
    return SwfTag(12, code + loop + QByteArray(1, '\0'));
}

// ActionScript 1: for (;;) {}
QByteArray busy()
{
    return SwfTag(12, QByteArray(1, char(0x99)) + Le16(2) + Le16(quint16(qint16(-5))) + QByteArray(1, '\0'));
}

// DefineSound (character 9): 16-bit mono little-endian PCM at 11025 Hz, a quiet square wave; then
// StartSound with it looping.
QByteArray sound()
{
    const quint32 samples = 5512;
    QByteArray pcm;
    for (quint32 i = 0; i < samples; ++i) pcm += Le16((i / 25) % 2 ? 500 : -500);
    const char format = (3 << 4) | (1 << 2) | (1 << 1); // uncompressed LE, 11 kHz, 16-bit, mono
    const QByteArray define = Le16(9) + QByteArray(1, format) + Le32(samples) + pcm;
    const QByteArray start = Le16(9) + QByteArray(1, 0x04) + Le16(65535); // loops
    return SwfTag(14, define, true) + SwfTag(15, start);
}

QByteArray bomb(const QByteArray &start, qint64 mib)
{
    const qint64 total = start.size() + mib * 1024 * 1024;
    z_stream zs{};
    deflateInit(&zs, 9);
    QByteArray out;
    QByteArray chunk(1 << 20, '\0');
    auto feed = [&](const QByteArray &in, int flush) {
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        zs.avail_in = uInt(in.size());
        do {
            char buf[65536];
            zs.next_out = reinterpret_cast<Bytef *>(buf);
            zs.avail_out = sizeof buf;
            deflate(&zs, flush);
            out.append(buf, int(sizeof buf - zs.avail_out));
        } while (zs.avail_out == 0);
    };
    feed(start, Z_NO_FLUSH);
    for (qint64 i = 0; i < mib; ++i) feed(chunk, i + 1 == mib ? Z_FINISH : Z_NO_FLUSH);
    deflateEnd(&zs);
    return QByteArray("CWS") + char(10) + Le32(quint32(8 + total)) + out;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: make-movie OUT [options]\n");
        return 2;
    }
    const QString out = args.takeFirst();
    SwfMovie m;
    QList<int> background, rectangle;
    bool moving = false;
    qint64 bombMib = 0;
    QString text;
    QByteArray font = "_sans";
    while (!args.isEmpty()) {
        const QString opt = args.takeFirst();
        if (opt == "--cws")
            m.signature = "CWS";
        else if (opt == "--zws")
            m.signature = "ZWS";
        else if (opt == "--moving")
            moving = true;
        else if (opt == "--hog")
            m.frameTags = [](int frame) { return frame == 0 ? hog() : QByteArray(); };
        else if (opt == "--busy")
            m.frameTags = [](int frame) { return frame == 0 ? busy() : QByteArray(); };
        else if (opt == "--sound")
            m.tagsBeforeFrame += sound();
        else if (args.isEmpty())
            return 2;
        else if (opt == "--frames")
            m.frames = args.takeFirst().toInt();
        else if (opt == "--rate")
            m.rate88 = args.takeFirst().toInt() << 8;
        else if (opt == "--stage") {
            const QList<int> wh = numbers(args.takeFirst());
            m.width = wh.value(0);
            m.height = wh.value(1);
        } else if (opt == "--background")
            background = numbers(args.takeFirst());
        else if (opt == "--rect")
            rectangle = numbers(args.takeFirst());
        else if (opt == "--bomb")
            bombMib = args.takeFirst().toLongLong();
        else if (opt == "--text")
            text = args.takeFirst();
        else if (opt == "--font")
            font = args.takeFirst().toUtf8();
        else
            return 2;
    }
    if (background.size() == 3) m.tagsBeforeFrame += SwfBackground(background[0], background[1], background[2]);
    if (rectangle.size() == 3) {
        const int w = m.width / 2, h = m.height / 2;
        m.tagsBeforeFrame += SwfRectangle(1, w, h, rectangle[0], rectangle[1], rectangle[2]);
        m.tagsBeforeFrame += SwfPlace(1, 1, m.width / 4, m.height / 4);
        if (moving)
            m.frameTags = [w, width = m.width, height = m.height](int frame) {
                const int span = (width - w) / 2, step = frame % (2 * span);
                return SwfMove(1, step < span ? width / 4 + step : width / 4 + 2 * span - step, height / 4);
            };
    }
    if (!text.isEmpty()) {
        m.tagsBeforeFrame += SwfDeviceText(10, 11, m.width, m.height / 2, m.height / 6, text, font);
        m.tagsBeforeFrame += SwfPlace(11, 2, 0, 0);
    }
    QByteArray bytes = Swf(m);
    if (bombMib > 0) {
        SwfMovie head = m;
        head.signature = "FWS";
        head.frames = 0;
        const QByteArray plain = Swf(head); // header, tags, End; the zeros follow
        bytes = bomb(plain.mid(8, plain.size() - 10), bombMib);
    }
    return WriteFile(out, bytes) ? 0 : 1;
}
