/*
 * Reads a JPEG's EXIF orientation with libexif, and turns a decoded picture upright with mirrors
 * and quarter turns.
 */
#include "builder/Orientation.h"

#include <QTransform>
#include <libexif/exif-data.h>

int JpegOrientation(const QByteArray &jpegData)
{
    ExifData *exif = exif_data_new_from_data(reinterpret_cast<const unsigned char *>(jpegData.constData()),
                                             unsigned(jpegData.size()));
    if (!exif) return 1;
    int orientation = 1;
    // Only a single SHORT value is used, read in the EXIF block's own byte order.
    if (ExifEntry *entry = exif_data_get_entry(exif, EXIF_TAG_ORIENTATION);
        entry && entry->format == EXIF_FORMAT_SHORT && entry->components == 1 && entry->size >= 2)
        orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif));
    exif_data_unref(exif);
    // Values outside 1 to 8, such as 0 or 9, count as 1.
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

QImage Upright(const QImage &stored, int orientation)
{
    // Qt turns by exact quarter turns and mirrors without resampling.
    const auto turned = [&stored](int degrees) { return stored.transformed(QTransform().rotate(degrees)); };
    switch (orientation) {
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    // Orientations 5 and 7 combine a quarter turn with a left-right mirror; 6 and 8 are the turns
    // alone.
    case 5: return turned(90).mirrored(true, false);
    case 6: return turned(90);
    case 7: return turned(270).mirrored(true, false);
    case 8: return turned(270);
    default: return stored;
    }
}
