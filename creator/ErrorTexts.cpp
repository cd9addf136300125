#include "creator/ErrorTexts.h"

#include <QRegularExpression>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <utility>

namespace {

// The system's texts for the errors a user meets with files, in the C locale (the
// words they reach us with when the user's locale has none) and in Spanish.
const std::pair<int, const char *> SystemErrors[] = {
    {ENOENT, "No existe el archivo o el directorio"},
    {EACCES, "Permiso denegado"},
    {EPERM, "Operación no permitida"},
    {EROFS, "Sistema de archivos de solo lectura"},
    {ENOSPC, "No queda espacio en el dispositivo"},
    {EDQUOT, "Se ha superado la cuota de disco"},
    {EISDIR, "Es un directorio"},
    {ENOTDIR, "No es un directorio"},
    {EEXIST, "El archivo ya existe"},
    {ENAMETOOLONG, "Nombre de archivo demasiado largo"},
    {EIO, "Error de entrada/salida"},
    {EFBIG, "Archivo demasiado grande"},
    {EMFILE, "Demasiados archivos abiertos"},
    {ENOMEM, "No hay memoria suficiente"},
    {ELOOP, "Demasiados niveles de enlaces simbólicos"},
    {EBUSY, "Dispositivo o recurso ocupado"},
    {ETXTBSY, "Archivo de texto ocupado"},
    {ENXIO, "No existe el dispositivo o la dirección"},
};

// Our own words and the JPEG decoder's, longest first where one contains another.
const std::pair<const char *, const char *> Phrases[] = {
    {"the data ends before the picture does (cut short or corrupt)",
     "los datos terminan antes que la imagen (archivo cortado o dañado)"},
    {"the data ends before the picture does", "los datos terminan antes que la imagen"},
    {"Not a JPEG file: starts with", "No es un archivo JPEG: empieza por"},
    {"Not a JPEG file", "No es un archivo JPEG"},
    {"Premature end of JPEG file", "El archivo JPEG termina antes de tiempo"},
    {"Corrupt JPEG data", "Datos JPEG dañados"},
    {"Unsupported JPEG process", "Proceso JPEG no admitido"},
    {"Unsupported color conversion request", "Conversión de color no admitida"},
    {"Bogus marker length", "Longitud de marcador no válida"},
    {"too many scans", "demasiados barridos"},
    {"not enough memory for the picture", "no hay memoria suficiente para la imagen"},
    {"empty JPEG data", "datos JPEG vacíos"},
    {"file too large", "archivo demasiado grande"},
    {"Unsupported image format", "Formato de imagen no admitido"},
    {"Unable to read image data", "No se pueden leer los datos de la imagen"},
    {"Unknown error", "Error desconocido"},
};

// Words at the start of a clause ("cannot open <path>: <why>").
const std::pair<const char *, const char *> Verbs[] = {
    {"cannot open", "no se puede abrir"},
    {"cannot read", "no se puede leer"},
    {"cannot write", "no se puede escribir"},
    {"cannot create", "no se puede crear"},
};

QString englishSystemText(int code)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c ? QString::fromLocal8Bit(strerror_l(code, c)) : QString();
}

} // namespace

QString SpanishDetails(const QString &text)
{
    QString out = text;
    for (const auto &[code, spanish] : SystemErrors) {
        const QString english = englishSystemText(code);
        if (!english.isEmpty()) out.replace(english, QString::fromUtf8(spanish));
    }
    for (const auto &[english, spanish] : Phrases) out.replace(QLatin1String(english), QString::fromUtf8(spanish));
    static const QRegularExpression tooLarge(QStringLiteral(
        "picture too large: (\\d+) x (\\d+) needs (\\d+) MB to decode, more than the (\\d+) MB allowed"));
    out.replace(tooLarge,
                QStringLiteral("imagen demasiado grande: \\1 x \\2 necesita \\3 MB para decodificarse, más de los \\4 MB permitidos"));
    out.replace(QLatin1String("picture too large"), QStringLiteral("imagen demasiado grande"));
    for (const auto &[english, spanish] : Verbs) {
        const QRegularExpression clause(QStringLiteral("(^|\\n|: )%1 ").arg(QLatin1String(english)));
        out.replace(clause, QStringLiteral("\\1%1 ").arg(QString::fromUtf8(spanish)));
    }
    return out;
}
