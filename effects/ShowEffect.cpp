/*
 * Builds one table indexed by effect number from the rect and region effect lists, then answers
 * number-to-procedure, number-to-name and name-to-number lookups. DrawEffectFrame draws one frame:
 * at Progress 100 or more it copies the whole picture, at 0 or less it draws nothing. The QImage
 * overloads wrap the screen in a FrameCanvas and return what was drawn, cut to the screen's
 * rectangle.
 */
#include "effects/ShowEffect.h"

#include "effects/EffectList.h"
#include "effects/EffectPrimitives.h"
#include "effects/FrameCanvas.h"

#include <initializer_list>

const std::array<TEffect, LastEffectNumber + 1> EffectTable = [] {
    std::array<TEffect, LastEffectNumber + 1> table{};
    table[0] = {"Custom", nullptr};
    // RegionEffects is read after RectEffects, so a number present in both lists keeps the region
    // entry.
    for (const auto list : {RectEffects(), RegionEffects()})
        for (const NumberedEffect &e : list) table[std::size_t(e.Number)] = e.Effect;
    return table;
}();

TEffectProc EffectProcOf(int n)
{
    // Entry 0 ("Custom") has no procedure and is excluded here, though EffectNameOf still accepts
    // 0.
    if (n < 1 || n > LastEffectNumber) return nullptr;
    return EffectTable[n].Proc;
}

QString EffectNameOf(int n)
{
    if (n < 0 || n > LastEffectNumber) return QString();
    return QString::fromLatin1(EffectTable[n].Name);
}

std::optional<int> EffectNumberOf(const QString &Name)
{
    // "Custom" is matched first so it yields 0; the loop then returns the lowest number whose name
    // matches, ignoring case.
    if (Name.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0) return 0;
    for (int n = 1; n <= LastEffectNumber; ++n) {
        if (Name.compare(QLatin1String(EffectTable[n].Name), Qt::CaseInsensitive) == 0) return n;
    }
    return std::nullopt;
}

void DrawEffectFrame(FrameCanvas &Screen, const QImage &Picture, int Style, int Step, int Progress)
{
    if (Progress >= 100) {
        CopyImage(Screen, Picture);
    } else if (Progress > 0) {
        if (const TEffectProc proc = EffectProcOf(Style)) {
            // The formats are settled once here: the primitives then find 32-bit images and
            // a picture in another format is converted once per frame, not once per call.
            Ensure32(Screen.image());
            proc(Screen, As32(Picture), QRect(0, 0, Picture.width(), Picture.height()), Step, Progress);
        }
    }
}

QRect DrawEffectFrame(QImage &Screen, const QImage &Picture, int Style, int Step, int Progress, EffectRandom &Random)
{
    FrameCanvas canvas(Screen, &Random);
    DrawEffectFrame(canvas, Picture, Style, Step, Progress);
    return canvas.drawn() & Screen.rect();
}

QRect DrawEffectFrame(QImage &Screen, const QImage &Picture, int Style, int Step, int Progress, const QImage &OldScreen,
                      ScreenContent &Content, EffectRandom &Random)
{
    FrameCanvas canvas(Screen, OldScreen, Picture, std::move(Content), &Random);
    DrawEffectFrame(canvas, Picture, Style, Step, Progress);
    canvas.finish();
    Content = {canvas.written(), canvas.held()};
    return canvas.drawn() & Screen.rect();
}

QImage RenderEffectFrame(const QImage &OldScreen, const QImage &Picture, int Style, int Step, int Progress,
                         EffectRandom &Random)
{
    // Drawing into a copy leaves OldScreen untouched.
    QImage screen = OldScreen.copy();
    DrawEffectFrame(screen, Picture, Style, Step, Progress, Random);
    return screen;
}
