#include "creator/ErrorTexts.h"
#include "builder/PicturePreparation.h"
#include "media/MediaPlayer.h"
#include "platform/MessageService.h"
#include "platform/PrivateProfile.h"

#include <QFileInfo>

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
    out.replace(
        tooLarge,
        QStringLiteral(
            "imagen demasiado grande: \\1 x \\2 necesita \\3 MB para decodificarse, más de los \\4 MB permitidos"));
    out.replace(QLatin1String("picture too large"), QStringLiteral("imagen demasiado grande"));
    for (const auto &[english, spanish] : Verbs) {
        const QRegularExpression clause(QStringLiteral("(^|\\n|: )%1 ").arg(QLatin1String(english)));
        out.replace(clause, QStringLiteral("\\1%1 ").arg(QString::fromUtf8(spanish)));
    }
    return out;
}

namespace ErrorTexts {

namespace {
QString fileName(const QString &path) { return QFileInfo(path).fileName(); }
} // namespace

ErrorMessage ForError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ReportedError &e) {
        return {e.text(), e.details};
    } catch (const ProfileWriteError &e) {
        return {QString::fromUtf8(e.what()), {}}; // the INI layer's own words, in Spanish
    } catch (const std::exception &e) {
        return {SpanishDetails(QString::fromUtf8(e.what())), {}};
    } catch (...) {
        return {QStringLiteral("Error"), {}};
    }
}

ErrorMessage UnreadablePicture(const QString &path, const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UnsupportedPicture &e) {
        return {QString::fromUtf8(e.what()), {}};
    } catch (const PictureError &e) {
        return {QStringLiteral("No se puede leer la imagen %1").arg(fileName(path)),
                SpanishDetails(QString::fromUtf8(e.what()))};
    } catch (...) {
        return ForError(std::current_exception());
    }
}

ErrorMessage SkippedPicture(const QString &skipped, const QString &shown)
{
    return {QStringLiteral("Se salta la imagen %1, que no se puede leer; la vista previa muestra %2")
                .arg(fileName(skipped), fileName(shown)),
            skipped};
}

ErrorMessage UnplayableSound(const QString &path, const MediaError &error)
{
    return {QStringLiteral("No se puede reproducir el sonido %1").arg(fileName(path)),
            SpanishDetails(QString::fromUtf8(error.what()))};
}

ErrorMessage RefusedDrop(FileKind listTakes, const QStringList &files)
{
    const QString text = listTakes == FileKind::Music ? QStringLiteral("Solo se pueden añadir sonidos MIDI, MP3 o WAV.")
                         : listTakes == FileKind::Pictures
                             ? QStringLiteral("file not support")
                             : QStringLiteral("Solo se pueden añadir películas Flash (*.swf).");
    return {text, files.join(QLatin1Char('\n'))};
}

ErrorMessage NoFlashSounds() { return {QStringLiteral("En Flash no se puede poner sonidos ."), {}}; }

QString BadOutputName(OutputNameProblem problem)
{
    switch (problem) {
    case OutputNameProblem::ControlCharacters:
        return QStringLiteral("El nombre del protector de pantalla no puede contener caracteres de control");
    case OutputNameProblem::Separator:
        return QStringLiteral(
            "El nombre del protector de pantalla no puede contener «/»: se guarda en la carpeta de destino");
    case OutputNameProblem::DotName:
        return QStringLiteral("El nombre del protector de pantalla no puede ser «.» ni «..»");
    case OutputNameProblem::None: break;
    }
    return {};
}

std::optional<QString> BuildRefusal(const BuildOutcome &outcome)
{
    using Failure = BuildOutcome::Failure;
    switch (outcome.failure) {
    case Failure::NoSources: return QStringLiteral("Selecciona imagenes o un archivo Swf primero");
    case Failure::NoEffects: return QStringLiteral("Selecciona al menos un efecto para el proyector scr ");
    case Failure::BadOutputPath: return BadOutputName(OutputNameProblem::ControlCharacters);
    default: return std::nullopt;
    }
}

std::optional<ErrorMessage> BuildFailureCause(const BuildOutcome &outcome)
{
    using Failure = BuildOutcome::Failure;
    switch (outcome.failure) {
    case Failure::BeyondLimits: return ErrorMessage{outcome.detail, {}};
    case Failure::DiskFull:
        return ErrorMessage{QStringLiteral("No queda espacio en el disco en %1").arg(outcome.detail), {}};
    case Failure::UnsupportedPicture: return ErrorMessage{QStringLiteral("file not support"), outcome.file};
    default: return std::nullopt;
    }
}

QString BuildFailureDetails(const BuildOutcome &outcome)
{
    QStringList details;
    const QString cause = outcome.failure == BuildOutcome::Failure::DiskFull ? QStringLiteral("El disco está lleno")
                                                                             : SpanishDetails(outcome.detail);
    for (const QString &part : {outcome.file, cause})
        if (!part.isEmpty()) details << part;
    return details.join(QLatin1Char('\n'));
}

QString InstallFailed(const std::exception &error)
{
    return QStringLiteral("No se pudo instalar el protector de pantalla: ") + QString::fromUtf8(error.what());
}

} // namespace ErrorTexts
