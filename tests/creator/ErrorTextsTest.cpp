// What the creator tells its user when a lower layer fails: each error and each failed
// build's outcome becomes one Spanish line with the library's words, in Spanish where
// known, as its details.
#include "builder/PicturePreparation.h"
#include "creator/ErrorTexts.h"
#include "platform/MessageService.h"
#include "platform/PrivateProfile.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace {

// Wraps a value in an exception_ptr so that each case hands ErrorTexts the same kind of object a
// catch block would capture with std::current_exception.
template <class E> std::exception_ptr thrown(const E &error) { return std::make_exception_ptr(error); }

// Compares both halves of an ErrorMessage and tags any mismatch with `what`, so a failure names
// the table row it came from.
void expectMessage(const ErrorMessage &got, const QString &text, const QString &details, const char *what)
{
    EXPECT_EQ(got.text, text) << what;
    EXPECT_EQ(got.details, details) << what;
}

} // namespace

TEST(CreatorErrorTexts, AnErrorLeavingAHandlerKeepsOurWordsAndPutsTheLibrarysIntoSpanish)
{
    // Each row pairs a captured error with the text and details it should become; `what` labels
    // the row in failure output.
    const struct {
        const char *what;
        std::exception_ptr error;
        QString text, details;
    } cases[] = {
        {"a message of ours", thrown(ReportedError("No se puede leer la imagen a.jpg", "datos JPEG vacíos")),
         "No se puede leer la imagen a.jpg", "datos JPEG vacíos"},
        {"the project file's refused write", thrown(ProfileWriteError("No se puede escribir temp.smp")),
         "No se puede escribir temp.smp", ""},
        {"a library's English words", thrown(std::runtime_error("cannot open /m/a.mp3: No such file or directory")),
         QString::fromUtf8("no se puede abrir /m/a.mp3: No existe el archivo o el directorio"), ""},
        {"something that is no exception", std::make_exception_ptr(42), "Error", ""},
    };
    // ReportedError keeps its own text and details, and ProfileWriteError keeps its message with
    // empty details. A runtime_error's English words come back translated whole, the system's "No
    // such file or directory" part included. The int 42, which is no std::exception, falls back to
    // the bare word "Error".
    for (const auto &c : cases) expectMessage(ErrorTexts::ForError(c.error), c.text, c.details, c.what);
}

TEST(CreatorErrorTexts, APictureThatCannotBeReadIsNamedAndAnUnsupportedKindKeepsItsMessage)
{
    // Only the base name is kept (bad.jpg from /f/bad.jpg), and the decoder's English message is
    // translated into the details.
    expectMessage(
        ErrorTexts::UnreadablePicture("/f/bad.jpg", thrown(PictureError("Not a JPEG file: starts with 0x74"))),
        "No se puede leer la imagen bad.jpg", "No es un archivo JPEG: empieza por 0x74", "undecodable");
    // An unsupported kind shows the exception's own message as the text, without the file name and
    // with empty details.
    expectMessage(ErrorTexts::UnreadablePicture("/f/a.tif", thrown(UnsupportedPicture("file not support"))),
                  "file not support", "", "unsupported kind");
    // Whatever else the decoding raised is told as any other error.
    expectMessage(ErrorTexts::UnreadablePicture("/f/a.jpg", thrown(std::runtime_error("Unknown error"))),
                  "Error desconocido", "", "another error");
}

TEST(CreatorErrorTexts, EachFailedBuildIsRefusedOrToldWithItsCauseAndTheFileAtFault)
{
    using Failure = BuildOutcome::Failure;
    // Each row gives what the three build texts should be for one failure: a refusal said instead
    // of building, an optional cause said first, and the details of the verdict.
    const struct {
        BuildOutcome outcome;
        std::optional<QString> refusal;    // said instead of building
        std::optional<ErrorMessage> cause; // said before the verdict
        QString verdictDetails;
    } cases[] = {
        {BuildOutcome::fail(Failure::NoSources), "Selecciona imagenes o un archivo Swf primero", {}, ""},
        {BuildOutcome::fail(Failure::NoEffects), "Selecciona al menos un efecto para el proyector scr ", {}, ""},
        {BuildOutcome::fail(Failure::BadOutputPath, "/out/a\tb.scr"),
         "El nombre del protector de pantalla no puede contener caracteres de control",
         {},
         "/out/a\tb.scr"},
        {BuildOutcome::fail(Failure::BeyondLimits, {}, QString::fromUtf8("Más de 100 imágenes")),
         {},
         ErrorMessage{QString::fromUtf8("Más de 100 imágenes"), ""},
         QString::fromUtf8("Más de 100 imágenes")},
        {BuildOutcome::fail(Failure::DiskFull, "/out/a.scr", "/out"),
         {},
         ErrorMessage{"No queda espacio en el disco en /out", ""},
         QString::fromUtf8("/out/a.scr\nEl disco está lleno")},
        {BuildOutcome::fail(Failure::UnsupportedPicture, "/f/a.tif", "file not support"),
         {},
         ErrorMessage{"file not support", "/f/a.tif"},
         "/f/a.tif\nfile not support"},
        {BuildOutcome::fail(Failure::WriteFailed, "/out/a.scr", "cannot write /out/a.scr: Permission denied"),
         {},
         {},
         "/out/a.scr\nno se puede escribir /out/a.scr: Permiso denegado"},
        {BuildOutcome::fail(Failure::RuntimeNotWritten), {}, {}, ""},
    };
    for (const auto &c : cases) {
        // The failure kind is streamed as a number because it identifies the row and the outcome
        // itself is not printable.
        const int kind = int(c.outcome.failure);
        EXPECT_EQ(ErrorTexts::BuildRefusal(c.outcome), c.refusal) << kind;
        const std::optional<ErrorMessage> cause = ErrorTexts::BuildFailureCause(c.outcome);
        // ASSERT rather than EXPECT, because the next line dereferences c.cause, which must not be
        // done on an empty optional.
        ASSERT_EQ(cause.has_value(), c.cause.has_value()) << kind;
        if (cause) expectMessage(*cause, c.cause->text, c.cause->details, "cause");
        // A refused build gets no verdict, so verdict details are checked only for the other rows.
        // For example, DiskFull gives "/out/a.scr\nEl disco está lleno", and RuntimeNotWritten
        // gives nothing at all.
        if (!c.refusal) {
            EXPECT_EQ(ErrorTexts::BuildFailureDetails(c.outcome), c.verdictDetails) << kind;
        }
    }
}
