#include "platform/PictureFile.h"

#include <QFile>
#include <QImageReader>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
// clang-format off: jpeglib.h needs stdio.h first, jerror.h needs jpeglib.h
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <algorithm>
#include <memory>

// RGB32 keeps pixels as 32-bit 0xffRRGGBB words: blue, green, red, unused in memory on a
// little-endian machine, which is libjpeg-turbo's extended BGRX layout.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixel layout assumes little-endian");

namespace {

// libjpeg reports fatal errors through error_exit, which must not return. We jump back
// to the call site, which turns the message into an exception after libjpeg's frames
// are gone.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // Set when the data ended before the picture did but enough of it is there: the rows
    // of the output from coveredRows on are then filled from the row above them.
    bool cutShort;
    JDIMENSION coveredRows;
};

// setjmp's value when the data of a single-scan file ended while its rows were being
// read: the rows read so far are whole, the caller judges whether they are enough.
constexpr int EndedWhileReadingRows = 2;

[[noreturn]] void failWith(j_common_ptr cinfo, const char *text)
{
    auto *err = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "%s", text);
    std::longjmp(err->jump, 1);
}

void onJpegError(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    failWith(cinfo, text);
}

const char *const CutShortMessage = "the data ends before the picture does (cut short or corrupt)";

// Of a multi-scan file whose data ended while its coefficients were being read: the part
// of the picture (from the top, 0 to 1) whose every component has at least its first
// pass. Progressive files bring the DC values of all blocks first, so a file cut in a
// later scan is whole, only less sharp at the bottom. In a sequential file with one
// component a scan, a cut leaves later components without data: nothing counts.
double coveredPart(j_decompress_ptr cinfo)
{
    const double current = double(cinfo->input_iMCU_row) / cinfo->total_iMCU_rows;
    if (!cinfo->progressive_mode) return cinfo->comps_in_scan == cinfo->num_components ? current : 0.0;
    double covered = 1.0;
    for (int ci = 0; ci < cinfo->num_components; ++ci) {
        bool inScan = false;
        for (int i = 0; i < cinfo->comps_in_scan; ++i) inScan |= cinfo->cur_comp_info[i]->component_index == ci;
        double part;
        if (inScan && cinfo->Ss == 0 && cinfo->Ah == 0)
            part = current; // its first DC pass is this scan
        else
            part = cinfo->coef_bits[ci][0] >= 0 ? 1.0 : 0.0; // had it before, or never
        covered = std::min(covered, part);
    }
    return covered;
}

// A picture counts as merely missing its last rows when at least this part of it has
// data; the rest is filled. Less than that, the file declares far more than it holds (a
// few hundred bytes declaring a huge size): decoding it would be seconds of work on
// nothing, so it is refused at once.
constexpr double MinCoveredPart = 0.5;

// Warnings are dropped but one: the entropy decoder ran into a marker (or the end of the
// data) while its scan still needed bits. In a single-scan file the rows read so far are
// kept (the caller fills the rest); in a multi-scan file, libjpeg finishes the picture
// from the coefficients it has, and the rows beyond what they cover are filled.
void onJpegMessage(j_common_ptr cinfo, int level)
{
    auto *err = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    if (level >= 0 || cinfo->err->msg_code != JWRN_HIT_MARKER || !cinfo->is_decompressor || err->cutShort) return;
    auto *d = reinterpret_cast<j_decompress_ptr>(cinfo);
    err->cutShort = true;
    if (!jpeg_has_multiple_scans(d)) std::longjmp(err->jump, EndedWhileReadingRows);
    const double covered = coveredPart(d);
    if (covered < MinCoveredPart) failWith(cinfo, CutShortMessage);
    // Block smoothing and upsampling reach one block row into the missing part.
    const double trusted = std::max(0.0, covered - 1.0 / d->total_iMCU_rows);
    err->coveredRows = covered >= 1.0 ? d->output_height : JDIMENSION(trusted * d->output_height);
}

void onJpegProgress(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > JpegMaxScans)
        failWith(cinfo, "too many scans");
}

void initErrors(JpegErrorManager &err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = onJpegError;
    err.pub.emit_message = onJpegMessage;
    err.message[0] = 0;
    err.cutShort = false;
    err.coveredRows = 0;
}

qint64 roundUp(qint64 value, qint64 step) { return (value + step - 1) / step * step; }

// Bytes decoding takes at once besides the input: the RGB32 picture and, when the file
// has more than one scan, libjpeg's coefficient buffer of the whole picture (one 64-entry
// block of 16-bit values per 8 x 8 block of each component).
qint64 decodingBytes(j_decompress_ptr cinfo, qint64 *pictureBytes)
{
    *pictureBytes = qint64(cinfo->output_width) * cinfo->output_height * 4;
    qint64 coefficients = 0;
    if (jpeg_has_multiple_scans(cinfo))
        for (int ci = 0; ci < cinfo->num_components; ++ci) {
            const jpeg_component_info &c = cinfo->comp_info[ci];
            coefficients += roundUp(c.width_in_blocks, c.h_samp_factor) * roundUp(c.height_in_blocks, c.v_samp_factor) *
                            qint64(sizeof(JBLOCK));
        }
    return *pictureBytes + coefficients;
}

// The libjpeg scale (num/8 of the full size) a decode for a box of atLeast uses: the
// smallest that still covers the box; 8 (full size) when no box is given.
unsigned scaleFor(const jpeg_decompress_struct &cinfo, QSize atLeast, bool powersOfTwo)
{
    if (atLeast.isEmpty()) return 8;
    for (unsigned num = 1; num < 8; num = powersOfTwo ? num * 2 : num + 1) {
        const auto scaled = [num](JDIMENSION full) { return (std::uint64_t(full) * num + 7) / 8; };
        if (scaled(cinfo.image_width) >= std::uint64_t(atLeast.width()) &&
            scaled(cinfo.image_height) >= std::uint64_t(atLeast.height()))
            return num;
    }
    return 8;
}

// CMYK and YCCK files (libjpeg gives YCCK as CMYK) come out as ink amounts, four bytes a
// pixel, which are turned into RGB32 in place. Files with Adobe's marker (Photoshop, and
// most that print workflows and scanners write) store the inks inverted, 255 for none.
void cmykToRgb32(unsigned char *row, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, row += 4) {
        unsigned c = row[0], m = row[1], y = row[2], k = row[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        // Blue, green, red, unused: the BGRX layout of RGB32.
        row[0] = static_cast<unsigned char>((y * k + 127) / 255);
        row[1] = static_cast<unsigned char>((m * k + 127) / 255);
        row[2] = static_cast<unsigned char>((c * k + 127) / 255);
        row[3] = 255;
    }
}

// Decodes into *rows, at full size or, for a box of atLeast, at the smallest scale that
// covers it; returns false with err.message set on failure. Kept free of objects with
// destructors because a libjpeg error jumps out of it.
bool decodeInto(const unsigned char *data, unsigned long size, QSize atLeast, bool powersOfTwo, JpegRowSink *rows,
                JpegErrorManager &err)
{
    jpeg_decompress_struct cinfo;
    jpeg_progress_mgr progress;
    volatile bool begun = false; // read after a jump
    initErrors(err);
    cinfo.err = &err.pub;
    switch (setjmp(err.jump)) {
    case 0: break;
    case EndedWhileReadingRows: {
        const JDIMENSION rowsRead = cinfo.output_scanline, height = cinfo.output_height;
        jpeg_destroy_decompress(&cinfo);
        if (!begun || rowsRead == 0 || double(rowsRead) < MinCoveredPart * height) {
            std::snprintf(err.message, sizeof err.message, "%s", CutShortMessage);
            return false;
        }
        rows->repeatLastFrom(int(rowsRead));
        return true;
    }
    default: jpeg_destroy_decompress(&cinfo); return false;
    }
    jpeg_create_decompress(&cinfo);
    progress.progress_monitor = onJpegProgress;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    cinfo.scale_num = scaleFor(cinfo, atLeast, powersOfTwo);
    cinfo.scale_denom = 8;
    jpeg_calc_output_dimensions(&cinfo);
    qint64 pictureBytes = 0;
    const qint64 needed = qint64(size) + decodingBytes(&cinfo, &pictureBytes);
    if (needed > PictureMemoryBudget) {
        std::snprintf(err.message, sizeof err.message,
                      "picture too large: %u x %u needs %lld MB to decode, more than the %lld MB allowed",
                      cinfo.output_width, cinfo.output_height, needed >> 20, PictureMemoryBudget >> 20);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // libjpeg's own large buffers stay within what is left; past it, it fails cleanly.
    cinfo.mem->max_memory_to_use = long(PictureMemoryBudget - pictureBytes - qint64(size));
    jpeg_start_decompress(&cinfo);
    if (!rows->begin(QSize(int(cinfo.output_width), int(cinfo.output_height)))) {
        std::strcpy(err.message, "not enough memory for the picture");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    begun = true;
    // A multi-scan file has all its data read by now: the rows it does not cover are not
    // decoded but repeat the last one that is.
    const JDIMENSION wanted = err.cutShort ? std::min(err.coveredRows, cinfo.output_height) : cinfo.output_height;
    while (cinfo.output_scanline < wanted) {
        const JDIMENSION y = cinfo.output_scanline;
        JSAMPROW row = rows->row(int(y));
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) cmykToRgb32(row, cinfo.output_width, cinfo.saw_Adobe_marker);
        rows->rowDone(int(y));
    }
    if (wanted < cinfo.output_height) {
        jpeg_destroy_decompress(&cinfo);
        rows->repeatLastFrom(int(wanted));
        return true;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// The whole picture decoded into one QImage.
class ImageRows final : public JpegRowSink {
public:
    bool begin(QSize size) override
    {
        image = QImage(size, QImage::Format_RGB32);
        return !image.isNull();
    }
    unsigned char *row(int y) override { return image.scanLine(y); }
    void rowDone(int) override {}
    void repeatLastFrom(int from) override
    {
        for (int y = std::max(from, 1); y < image.height(); ++y)
            std::memcpy(image.scanLine(y), image.constScanLine(from - 1), std::size_t(image.bytesPerLine()));
    }
    QImage image;
};

// The size the frame header declares; false with err.message set when the header cannot
// be read.
bool readSize(const unsigned char *data, unsigned long size, QSize *pictureSize, JpegErrorManager &err)
{
    jpeg_decompress_struct cinfo;
    initErrors(err);
    cinfo.err = &err.pub;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    *pictureSize = QSize(int(cinfo.image_width), int(cinfo.image_height));
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool encodeFrom(const QImage &image, int quality, unsigned char **out, unsigned long *outSize, JpegErrorManager &err)
{
    jpeg_compress_struct cinfo;
    initErrors(err);
    cinfo.err = &err.pub;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo); // baseline, JFIF, YCbCr colour
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

std::string fileError(const char *what, const QString &path, const QFile &f)
{
    return std::string(what) + " " + path.toStdString() + ": " + f.errorString().toStdString();
}

// The whole file, which counts towards the decoding budget: one larger than the budget
// is refused before it is read.
QByteArray readWholeFile(QFile &f, const QString &path)
{
    if (f.size() > PictureMemoryBudget)
        throw PictureError(path.toStdString() + ": file too large (" + std::to_string(f.size() >> 20) + " MB)");
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) throw PictureError(fileError("cannot read", path, f));
    return data;
}

QImage decodeJpegFile(QFile &f, const QString &path)
{
    const QByteArray data = readWholeFile(f, path);
    try {
        return DecodeJpegData(data);
    } catch (const PictureError &e) {
        throw PictureError(path.toStdString() + ": " + e.what());
    }
}

} // namespace

void DecodeJpegRows(const QByteArray &data, JpegRowSink &rows, QSize atLeast, JpegScales scales)
{
    if (data.isEmpty()) throw PictureError("empty JPEG data");
    JpegErrorManager err;
    if (!decodeInto(reinterpret_cast<const unsigned char *>(data.constData()), (unsigned long)data.size(), atLeast,
                    scales == JpegScales::FastOnly, &rows, err))
        throw PictureError(std::string("JPEG: ") + err.message);
}

QImage DecodeJpegData(const QByteArray &data, QSize atLeast, JpegScales scales)
{
    ImageRows rows;
    DecodeJpegRows(data, rows, atLeast, scales);
    return std::move(rows.image);
}

QSize JpegPictureSize(const QByteArray &data)
{
    if (data.isEmpty()) throw PictureError("empty JPEG data");
    QSize pictureSize;
    JpegErrorManager err;
    if (!readSize(reinterpret_cast<const unsigned char *>(data.constData()), (unsigned long)data.size(), &pictureSize,
                  err))
        throw PictureError(std::string("JPEG: ") + err.message);
    return pictureSize;
}

QByteArray ReadPictureFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw PictureError(fileError("cannot open", path, f));
    return readWholeFile(f, path);
}

QImage DecodeJpeg(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw PictureError(fileError("cannot open", path, f));
    return decodeJpegFile(f, path);
}

QByteArray EncodeJpeg(const QImage &image, int quality)
{
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull() || rgb.width() == 0 || rgb.height() == 0) throw PictureError("nothing to encode");
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    JpegErrorManager err;
    const bool ok = encodeFrom(rgb, quality, &out, &outSize, err);
    std::unique_ptr<unsigned char, decltype(&std::free)> guard(out, &std::free);
    if (!ok) throw PictureError(std::string("JPEG encoding: ") + err.message);
    return QByteArray(reinterpret_cast<const char *>(out), qsizetype(outSize));
}

QImage ReadPicture(const QString &path, const QByteArray &format)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw PictureError(fileError("cannot open", path, f));
    const QByteArray head = f.peek(10);
    if (format.isEmpty() && head.startsWith("\xFF\xD8")) return decodeJpegFile(f, path);

    QImageReader reader(&f, format);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(int(PictureMemoryBudget >> 20));
    // The size the header declares, checked before anything is decoded. For a GIF that
    // is the logical screen's, in its first bytes (Qt's reader tells the first frame's).
    QSize size = reader.size();
    if (head.size() == 10 && head.startsWith("GIF8")) {
        const auto *h = reinterpret_cast<const uchar *>(head.constData());
        size = QSize(h[6] | h[7] << 8, h[8] | h[9] << 8);
    }
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > PictureMemoryBudget)
        throw PictureError(path.toStdString() + ": picture too large: " + std::to_string(size.width()) + " x " +
                           std::to_string(size.height()) + " needs more than the " +
                           std::to_string(PictureMemoryBudget >> 20) + " MB allowed");
    QImage image = reader.read();
    if (image.isNull()) throw PictureError(path.toStdString() + ": " + reader.errorString().toStdString());
    return image;
}
