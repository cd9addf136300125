// Writes the inputs the fuzz targets start from, all made here by our own writers:
//   regress FOLDER  the hostile inputs found so far, one folder per target (committed
//                   under fuzz/regress/);
//   large FOLDER    the same attacks at full size, too large to commit: a 64 MB MIDI
//                   file of tempo events, a MIDI file too long to count in milliseconds
//                   and a 4 MB "CWS" movie that inflates to 4 GB;
//   seeds FOLDER    valid files of every reader: packages from the package writer,
//                   movies, MIDI files, project files and command lines.
// The pictures of the seed corpus come from ImageMagick (make-seeds).
#include "builder/PicturePreparation.h"
#include "builder/WritePackage.h"
#include "package/PackageFormat.h"
#include "platform/PrivateProfile.h"
#include "tests/support/TestMedia.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <zlib.h>

using namespace testmedia;

namespace {

QString g_root;

void put(const QString &target, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(g_root + '/' + target);
    if (!WriteFile(g_root + '/' + target + '/' + name, bytes)) {
        std::fprintf(stderr, "nuvira-fuzz-inputs: cannot write %s/%s\n", qPrintable(target), qPrintable(name));
        std::exit(1);
    }
}

QByteArray trailerBytes(const package::Trailer &t)
{
    const auto b = package::WriteTrailer(t);
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// ---- JPEG headers written by hand: every block's DC and AC code is one bit long, so a
// few bytes of entropy data stand for as many blocks as the header declares.
QByteArray marker(int code, const QByteArray &body)
{
    return QByteArray(1, char(0xFF)) + char(code) + Be(quint32(body.size() + 2), 2) + body;
}

QByteArray jpegBomb(bool progressive, int width, int height)
{
    QByteArray jpeg("\xFF\xD8", 2);
    jpeg += marker(0xE0, QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
    jpeg += marker(0xDB, QByteArray(1, 0) + QByteArray(64, 1));
    QByteArray frame = QByteArray(1, 8) + Be(quint32(height), 2) + Be(quint32(width), 2) + char(3);
    for (int c = 1; c <= 3; ++c) frame += QByteArray(1, char(c)) + char(0x11) + char(0);
    jpeg += marker(progressive ? 0xC2 : 0xC0, frame);
    const QByteArray oneCode = QByteArray(1, 1) + QByteArray(15, 0) + QByteArray(1, 0);
    jpeg += marker(0xC4, QByteArray(1, 0x00) + oneCode); // DC table 0
    jpeg += marker(0xC4, QByteArray(1, 0x10) + oneCode); // AC table 0: end of block
    QByteArray scan(1, 3);
    for (int c = 1; c <= 3; ++c) scan += QByteArray(1, char(c)) + char(0);
    scan += progressive ? QByteArray("\0\0\0", 3) : QByteArray("\0\x3F\0", 3); // DC first scan, or all
    jpeg += marker(0xDA, scan);
    jpeg += QByteArray(progressive ? 64 : 160, '\0');
    return jpeg + QByteArray("\xFF\xD9", 2);
}

QByteArray bmpBomb(int width, int height)
{
    QByteArray info = Le32(40) + Le32(quint32(width)) + Le32(quint32(height)) + Le16(1) + Le16(24) + Le32(0) + Le32(0) +
                      Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
    const QByteArray pixels(64, '\x7F');
    return "BM" + Le32(quint32(14 + info.size() + pixels.size())) + Le32(0) + Le32(quint32(14 + info.size())) + info +
           pixels;
}

QByteArray gifBomb(int width, int height)
{
    QByteArray gif = "GIF89a" + Le16(width) + Le16(height) + char(0x80) + char(0) + char(0);
    gif += QByteArray("\0\0\0\xFF\xFF\xFF", 6); // two colours
    gif += QByteArray(1, 0x2C) + Le16(0) + Le16(0) + Le16(1) + Le16(1) + char(0);
    gif += QByteArray("\x02\x02\x44\x01\x00", 5); // clear, 0, end
    return gif + char(0x3B);
}

// A MIDI file of one track made only of tempo changes, one tick apart, of about the
// given size.
QByteArray tempoFlood(qint64 bytes)
{
    const QByteArray event = MidiTempo(1, 500000);
    QByteArray track;
    track.reserve(bytes);
    while (track.size() + event.size() < bytes) track += event;
    return Smf(0, 96, {track + MidiEndOfTrack()});
}

// A "CWS" movie declaring 4 GB whose zlib body inflates to chunks MiB of zeros. Each
// chunk is compressed once after a full flush, so it can be repeated as it is.
QByteArray zeroMovie(int chunks)
{
    const QByteArray zeros(1 << 20, '\0');
    z_stream z{};
    deflateInit(&z, 9);
    auto deflateChunk = [&](int flush) {
        QByteArray out(1 << 16, '\0');
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        z.avail_in = flush == Z_FINISH ? 0 : uInt(zeros.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, flush);
        out.truncate(out.size() - qsizetype(z.avail_out));
        return out;
    };
    QByteArray body = deflateChunk(Z_FULL_FLUSH); // with the zlib header
    const QByteArray repeated = deflateChunk(Z_FULL_FLUSH);
    deflateEnd(&z);
    uLong adler =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(zeros.constData()), uInt(zeros.size()));
    const uLong one = adler;
    body.reserve(body.size() + repeated.size() * chunks + 16);
    for (int i = 1; i < chunks; ++i) {
        body += repeated;
        adler = adler32_combine(adler, one, z_off_t(zeros.size()));
    }
    body += QByteArray("\x03\x00", 2) + Be(quint32(adler), 4); // empty final block, checksum
    return "CWS" + QByteArray(1, 10) + Le32(0xFFFFFFFFu) + body;
}

// Arguments separated by NUL bytes, as the options target reads them.
template <std::size_t N> QByteArray args(const char (&text)[N]) { return QByteArray(text, N - 1); }

// A package of a fake runtime, the pieces and a trailer.
QByteArray fakePackage(const QByteArray &pieces, const package::Trailer &t)
{
    return QByteArray("VuvivEvid runtime stands here\n") + pieces + trailerBytes(t);
}

void regress()
{
    using namespace package;
    // Point 1: music flag 14 with a music count of 0.
    Trailer noTrack;
    noTrack.musicFlag = MusicPresent;
    noTrack.fileCount = 1;
    noTrack.quitMode = 1;
    noTrack.interval = 5;
    noTrack.effectFlags[1] = 1;
    noTrack.sizes = {4};
    const QByteArray bare = trailerBytes(noTrack); // the count at offset 6 stays 0
    for (const char *target : {"trailer", "extract"}) {
        put(target, "music-flag-14-no-music.trailer", bare);
        put(target, "music-flag-14-no-music.scr", fakePackage("JPEG", noTrack));
    }
    // Point 2: decompression bombs.
    put("picture", "baseline-65500x65500.jpg", jpegBomb(false, 65500, 65500));
    put("picture", "progressive-65500x65500.jpg", jpegBomb(true, 65500, 65500));
    put("picture", "bmp-65500x65500.bmp", bmpBomb(65500, 65500));
    put("picture", "bmp-65500x-65500-top-down.bmp", bmpBomb(65500, -65500));
    put("picture", "gif-65535x65535.gif", gifBomb(65535, 65535));
    // Point 3: a compressed movie that declares 4 GB (4 MB of zeros here; `large` makes
    // the full one).
    put("flash", "cws-declares-4gb.swf", zeroMovie(4));
    // Point 4: tempo events only (1 MB here; `large` makes 64 MB).
    put("midi", "tempo-flood-1mb.mid", tempoFlood(1 << 20));
    // Point 10: an effect flag byte 2, and pieces that do not fit before the trailer.
    Trailer flagTwo;
    flagTwo.fileCount = 1;
    flagTwo.quitMode = 2;
    flagTwo.interval = 5;
    flagTwo.effectFlags[1] = 2;
    flagTwo.effectFlags[3] = 1;
    flagTwo.sizes = {4};
    Trailer tooLarge = flagTwo;
    tooLarge.effectFlags[1] = 1;
    tooLarge.sizes = {1 << 20};
    for (const char *target : {"trailer", "extract"}) {
        put(target, "effect-flag-2.scr", fakePackage("JPEG", flagTwo));
        put(target, "pieces-do-not-fit.scr", fakePackage("JPEG", tooLarge));
    }
    // Point 10: a project-file value ending in CR, then CR LF, kept through a save of
    // another key.
    put("profile", "value-ends-in-cr.smp", "myBuild|OutPath|/tmp\n[myBuild]\r\nOutFileName=name\r\r\nOutType=0\r\n");
    // Command lines at the edges of the numbers: ranges to the end of int, values that
    // overflow, a screen at the largest size the syntax allows.
    put("options", "huge-effect-range", args("--effects\0001-2147483647\0-o\0x\0a.jpg"));
    put("options", "overflowing-numbers", args("--delay\0009999999999\0--quit\0-4294967295\0a.jpg"));
    put("options", "largest-screen", args("--screen\00099999x99999\0--effects\00052-60,1,1\0a.jpg"));
}

// A MIDI file whose events lie 2^28 - 1 ticks apart at the slowest tempo and one tick a
// quarter note: about 12 MB that last longer than a 64-bit count of milliseconds holds.
QByteArray endlessMidi()
{
    const QByteArray event = Vlq(0x0FFFFFFF) + char(0x00); // running status: program 0
    QByteArray track = MidiTempo(0, 0xFFFFFF) + Vlq(0) + QByteArray("\xC0\x00", 2);
    track.reserve(12 << 20);
    for (int i = 0; i < 2500000; ++i) track += event;
    return Smf(0, 1, {track + MidiEndOfTrack()});
}

void large()
{
    put("midi", "tempo-flood-64mb.mid", tempoFlood(64 << 20));
    put("midi", "endless-12mb.mid", endlessMidi());
    put("flash", "cws-declares-4gb-inflates-4gb.swf", zeroMovie(4096));
}

// ---- Seeds.

void packageSeeds()
{
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    QImage picture(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x * 10, y * 15, 128));
    const QStringList pictures{d + "a.jpg", d + "b.jpg"};
    for (const QString &p : pictures) WriteFile(p, EncodeJpeg(picture));
    WriteFile(d + "tune.wav", Wav(20));
    WriteFile(d + "tune.mid", Smf(0, 96, {MidiTempo(0, 500000) + MidiEndOfTrack(96)}));
    WriteFile(d + "one.swf", Swf({}));
    WriteFile(d + "two.swf", Swf({"CWS", 320, 240, 24 << 8, 3, SwfBackground(1, 2, 3), {}}));

    struct Case {
        const char *name;
        SaverType type;
        QStringList sources, music;
        int quit;
        QList<int> effects;
    };
    const QList<Case> cases{
        {"pictures.scr", SaverType::Pictures, pictures, {}, 1, {1, 2, 8}},
        {"pictures-music.scr", SaverType::Pictures, pictures, {d + "tune.wav", d + "tune.mid"}, 4, {52, 60}},
        {"flash.scr", SaverType::Flash, {d + "one.swf", d + "two.swf"}, {}, 3, {}},
    };
    for (const Case &c : cases) {
        const QString out = d + c.name;
        WriteFile(out, "VuvivEvid runtime stands here\n");
        PackageSettings s;
        s.saverType = c.type;
        s.musicFiles = c.music;
        s.quitRule = c.quit;
        s.enabledEffects = c.effects;
        s.mask.checked = false;
        s.screen = QSize(32, 24);
        QFile f(out);
        if (!WritePackage(out, c.sources, s) || !f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "nuvira-fuzz-inputs: the package writer failed for %s\n", c.name);
            std::exit(1);
        }
        const QByteArray bytes = f.readAll();
        put("extract", c.name, bytes);
        put("trailer", c.name, bytes.right(package::TrailerSize));
    }
}

void mediaSeeds()
{
    put("flash", "plain.swf", Swf({}));
    put("flash", "compressed.swf", Swf({"CWS", 800, 600, 30 << 8, 40, SwfBackground(200, 10, 10), {}}));
    put("flash", "lzma.swf", Swf({"ZWS", 640, 480, 25 << 8, 12, SwfBackground(10, 200, 10), {}}));
    QByteArray hugeDictionary = Swf({"ZWS", 640, 480, 25 << 8, 12, SwfBackground(10, 200, 10), {}});
    hugeDictionary.replace(13, 4, Le32(0xFFFFFFFFu)); // an LZMA dictionary of 4 GB
    put("flash", "lzma-dictionary-4gb.swf", hugeDictionary);
    put("flash", "long-tags.swf",
        Swf({"FWS", 1, 1, 1, 2, SwfTag(77, QByteArray(5, 'x'), true) + SwfTag(9, "\x10\x20\x30", true), {}}));

    const QByteArray notes = Vlq(0) + QByteArray("\xC0\x05", 2) + Vlq(0) + QByteArray("\x90\x3C\x64", 3) + Vlq(240) +
                             QByteArray("\x3C\x00", 2) + Vlq(0) + QByteArray("\xF0\x02\x7E\xF7", 4) +
                             MidiEndOfTrack(480);
    put("midi", "format0.mid", Smf(0, 480, {MidiTempo(0, 600000) + notes}));
    put("midi", "format1.mid", Smf(1, 96, {MidiTempo(0, 500000) + MidiTempo(96, 250000) + MidiEndOfTrack(), notes}));
    QByteArray smpte = Smf(0, 0, {notes});
    smpte[12] = char(0xE7); // -25 frames a second
    smpte[13] = char(40);   // 40 ticks a frame
    put("midi", "smpte.mid", smpte);
    const QByteArray smf = Smf(0, 480, {notes});
    put("midi", "rmid.mid",
        "RIFF" + Le32(quint32(12 + smf.size())) + "RMID" + "data" + Le32(quint32(smf.size())) + smf);
}

void profileSeeds()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/temp.smp";
    PrivateProfile::Profile p(path);
    p.writeString("saverType", "type", "pic");
    p.writeInteger("dataFiles", "filenum", 2);
    p.writeString("dataFiles", "file0", "/home/ana/fotos/playa.jpg");
    p.writeString("dataFiles", "file1", "/home/ana/fotos/año nuevo.gif");
    p.writeInteger("musicFiles", "musicnum", 1);
    p.writeString("musicFiles", "music0", "/home/ana/música/tema.mid");
    p.writeInteger("myOptions", "quitMode", 0);
    p.writeInteger("myOptions", "DelayTime", 5);
    p.writeString("myBuild", "OutPath", "/home/ana/salvapantallas");
    p.writeString("myBuild", "OutFileName", "playa");
    p.writeInteger("myBuild", "OutType", 0);
    p.save();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray project = f.readAll();
    put("profile", "project.smp", "myBuild|OutPath|/tmp/otra carpeta\n" + project);
    put("profile", "new-key.smp", "dataFiles|file2|/home/ana/c.bmp\n" + project);
    put("profile", "new-section.smp", "extra|key| padded value \n" + project);
    QByteArray crlf = project;
    crlf.replace("\n", "\r\n");
    put("profile", "crlf.smp", "myOptions|DelayTime|9\n" + crlf);
    put("profile", "odd-lines.smp",
        "MYBUILD|outpath|x\n; comment\n[ myBuild ]\n  OutPath = spaced "
        "\nnoequals\n=nokey\n[myBuild]\nOutPath=second\n");
}

void optionSeeds()
{
    const QList<QByteArray> lines{
        args("--music\0a.mid\0--music\0b.wav\0--delay\0007\0--quit\0002\0--effects\0001,8,52-60\0--screen\0"
             "640x480\0-o\0out/saver\0a.jpg\0b.bmp\0c.gif"),
        args("--flash\0--exe\0--quit\0003\0-o\0movies\0one.swf\0two.swf"),
        args("--effects\0all\0-o\0x\0p.jpg"),
        args("--inspect\0saver.scr"),
        args("--help"),
    };
    for (int i = 0; i < lines.size(); ++i) put("options", QStringLiteral("args-%1").arg(i), lines[i]);
}

void seeds()
{
    packageSeeds();
    mediaSeeds();
    profileSeeds();
    optionSeeds();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QList<QPair<QString, std::function<void()>>> commands{
        {"regress", regress}, {"large", large}, {"seeds", seeds}};
    for (const auto &[name, run] : commands) {
        if (args.size() == 3 && args[1] == name) {
            g_root = args[2];
            run();
            return 0;
        }
    }
    std::fprintf(stderr, "usage: nuvira-fuzz-inputs regress|large|seeds FOLDER\n");
    return 2;
}
