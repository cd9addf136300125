// The effects that work by copying rectangles: squeeze, slide, wipe, zoom, unroll, smear
// (1..57) and push (128..135). Each effect performs one to four block copies straight from
// Picture (or within Screen) into Screen; whatever a copy does not reach keeps the old
// screen.
#include "effects/EffectList.h"

#include <algorithm>

namespace {

// Stretch-copies rectangle S of Picture onto rectangle D of Screen.
void copy(const EffectFrame &f, const TRect &D, const TRect &S) { CopyRect(f.Screen, D, f.Picture, S); }
// The whole picture squeezed (or stretched) into D.
void squeeze(const EffectFrame &f, const TRect &D) { copy(f, D, {0, 0, f.W, f.H}); }
void reveal(const EffectFrame &f, const TRect &S) { Reveal(f.Screen, f.Picture, S); }
// The old screen's rectangle S moved into D, then the picture's edge S2 copied into D2.
void push(const EffectFrame &f, const TRect &D, const TRect &S, const TRect &D2, const TRect &S2)
{
    ShiftRect(f.Screen, D, S);
    copy(f, D2, S2);
}

// Width of the roll of the unroll effects at the leading edge: grows with the uncovered
// part at the start, shrinks to nothing at the far edge, W div 10 in between.
int rollWidth(int Size, int Share)
{
    if (Share < Size / 5) return Share / 2;
    if (Size < Share + Size / 5) return (Size - Share) / 2;
    return Size / 10;
}

// Far edge L of the roll for the unroll effects that start at the far side; E is the
// edge of the uncovered part.
int rollStart(int Size, int Share)
{
    const int E = Size - Share;
    if (E + Size / 5 > Size) return E - Share / 2;
    if (Size / 5 > E) return E - E / 2;
    return E - Size / 10;
}

// Unroll along one axis: the uncovered part, and ahead of it the roll showing the mirrored
// strip beyond it. fromStart: from the left (top) edge; vertical: along the height.
void unroll(const EffectFrame &f, bool fromStart, bool vertical)
{
    const int size = vertical ? f.H : f.W, share = vertical ? f.Hp : f.Wp;
    int from, to, srcFrom, srcTo;
    if (fromStart) {
        const int R = share + rollWidth(size, share);
        from = share, to = R, srcFrom = R, srcTo = 2 * R - share;
    } else {
        const int E = size - share, L = rollStart(size, share);
        from = L, to = E, srcFrom = 2 * L - E, srcTo = L;
    }
    const int open0 = fromStart ? 0 : size - share, open1 = fromStart ? share : size;
    if (vertical) {
        MirrorBlt(f.Screen, {0, from, f.W, to}, f.Picture, {0, srcFrom, f.W, srcTo}, false, true);
        reveal(f, {0, open0, f.W, open1});
    } else {
        MirrorBlt(f.Screen, {from, 0, to, f.H}, f.Picture, {srcFrom, 0, srcTo, f.H}, true, false);
        reveal(f, {open0, 0, open1, f.H});
    }
}

// Smear: the uncovered part, the rest filled by the strip beyond its edge, stretched. The
// strip is W div X (H div X) pixels thick. With X = 0 (a tiny picture or step) there is no
// strip to stretch: only the uncovered part is drawn. The same happens when the strip is
// empty because X exceeds the side.
void smear(const EffectFrame &f, bool fromStart, bool vertical)
{
    const int size = vertical ? f.H : f.W, share = vertical ? f.Hp : f.Wp;
    const auto along = [&](int a, int b) { return vertical ? TRect(0, a, f.W, b) : TRect(a, 0, b, f.H); };
    if (fromStart) {
        reveal(f, along(0, share));
        if (f.X != 0) copy(f, along(share, size), along(share, std::min(share + size / f.X, size)));
    } else {
        reveal(f, along(size - share, size));
        if (f.X != 0) copy(f, along(0, size - share), along(std::max(size - share - size / f.X, 0), size - share));
    }
}

constexpr NumberedEffect List[] = {
    // ---- Squeeze, slide, wipe and zoom along the horizontal axis ----------------------------
    NUVIRA_EFFECT(1, "Expand from right", squeeze(f, {W - Wp, 0, W, H})),
    NUVIRA_EFFECT(2, "Expand from left", squeeze(f, {0, 0, Wp, H})),
    NUVIRA_EFFECT(3, "Slide in from right", squeeze(f, {W - Wp, 0, 2 * W - Wp, H})),
    NUVIRA_EFFECT(4, "Slide in from left", squeeze(f, {Wp - W, 0, Wp, H})),
    NUVIRA_EFFECT(5, "Reveal from left", reveal(f, {0, 0, Wp, H})),
    NUVIRA_EFFECT(6, "Reveal from right", reveal(f, {W - Wp, 0, W, H})),
    NUVIRA_EFFECT(7, "Expand in from right", copy(f, {0, 0, 2 * W - Wp, H}, {0, 0, Wp, H})),
    NUVIRA_EFFECT(8, "Expand in from left", copy(f, {Wp - W, 0, W, H}, {W - Wp, 0, W, H})),
    NUVIRA_EFFECT(9, "Expand in to middle", copy(f, {Wp - W, 0, 2 * W - Wp, H}, {(W - Wp) / 2, 0, (W + Wp) / 2, H})),
    NUVIRA_EFFECT(10, "Expand out from middle", squeeze(f, {(W - Wp) / 2, 0, (W + Wp) / 2, H})),
    NUVIRA_EFFECT(11, "Reveal out from middle", reveal(f, {(W - Wp) / 2, 0, (W + Wp) / 2, H})),
    NUVIRA_EFFECT(12, "Reveal in from sides", reveal(f, {0, 0, Wp / 2 + 1, H}); reveal(f, {W - Wp / 2 - 1, 0, W, H})),
    NUVIRA_EFFECT(13, "Expand in from sides", copy(f, {0, 0, Wp / 2 + 1, H}, {0, 0, W / 2 + 1, H});
                  copy(f, {W - Wp / 2 - 1, 0, W, H}, {W / 2, 0, W, H})),
    NUVIRA_EFFECT(14, "Unroll from left", unroll(f, true, false)),
    NUVIRA_EFFECT(15, "Unroll from right", unroll(f, false, false)),
    NUVIRA_EFFECT(16, "Build up from right", smear(f, true, false)),
    NUVIRA_EFFECT(17, "Build up from left", smear(f, false, false)),

    // ---- The same along the vertical axis ---------------------------------------------------
    NUVIRA_EFFECT(18, "Expand from bottom", squeeze(f, {0, H - Hp, W, H})),
    NUVIRA_EFFECT(19, "Expand from top", squeeze(f, {0, 0, W, Hp})),
    NUVIRA_EFFECT(20, "Slide in from bottom", squeeze(f, {0, H - Hp, W, 2 * H - Hp})),
    NUVIRA_EFFECT(21, "Slide in from top", squeeze(f, {0, Hp - H, W, Hp})),
    NUVIRA_EFFECT(22, "Reveal from top", reveal(f, {0, 0, W, Hp})),
    NUVIRA_EFFECT(23, "Reveal from bottom", reveal(f, {0, H - Hp, W, H})),
    NUVIRA_EFFECT(24, "Expand in from bottom", copy(f, {0, 0, W, 2 * H - Hp}, {0, 0, W, Hp})),
    NUVIRA_EFFECT(25, "Expand in from top", copy(f, {0, Hp - H, W, H}, {0, H - Hp, W, H})),
    NUVIRA_EFFECT(26, "Expand in to middle (horiz)",
                  copy(f, {0, Hp - H, W, 2 * H - Hp}, {0, (H - Hp) / 2, W, (H + Hp) / 2})),
    NUVIRA_EFFECT(27, "Expand out from middle (horiz)", squeeze(f, {0, (H - Hp) / 2, W, (H + Hp) / 2})),
    NUVIRA_EFFECT(28, "Reveal from middle (horiz)", reveal(f, {0, (H - Hp) / 2, W, (H + Hp) / 2})),
    NUVIRA_EFFECT(29, "Slide in from top / bottom", reveal(f, {0, 0, W, Hp / 2 + 1});
                  reveal(f, {0, H - Hp / 2 - 1, W, H})),
    NUVIRA_EFFECT(30, "Expand in from top / bottom", copy(f, {0, 0, W, Hp / 2 + 1}, {0, 0, W, H / 2 + 1});
                  copy(f, {0, H - Hp / 2 - 1, W, H}, {0, H / 2, W, H})),
    NUVIRA_EFFECT(31, "Unroll from top", unroll(f, true, true)),
    NUVIRA_EFFECT(32, "Unroll from bottom", unroll(f, false, true)),
    NUVIRA_EFFECT(33, "Expand from bottom", smear(f, true, true)),
    NUVIRA_EFFECT(34, "Expand in from top", smear(f, false, true)),

    // ---- Corners and centre -----------------------------------------------------------------
    NUVIRA_EFFECT(35, "Expand from bottom right", squeeze(f, {W - Wp, H - Hp, W, H})),
    NUVIRA_EFFECT(36, "Expand from top right", squeeze(f, {W - Wp, 0, W, Hp})),
    NUVIRA_EFFECT(37, "Expand from top left", squeeze(f, {0, 0, Wp, Hp})),
    NUVIRA_EFFECT(38, "Expand from bottom left", squeeze(f, {0, H - Hp, Wp, H})),
    NUVIRA_EFFECT(39, "Slide in from bottom right", squeeze(f, {W - Wp, H - Hp, 2 * W - Wp, 2 * H - Hp})),
    NUVIRA_EFFECT(40, "Slide in from top right", squeeze(f, {W - Wp, Hp - H, 2 * W - Wp, Hp})),
    NUVIRA_EFFECT(41, "Slide in from top left", squeeze(f, {Wp - W, Hp - H, Wp, Hp})),
    NUVIRA_EFFECT(42, "Slide in from bottom left", squeeze(f, {Wp - W, H - Hp, Wp, 2 * H - Hp})),
    NUVIRA_EFFECT(43, "Reveal from top left", reveal(f, {0, 0, Wp, Hp})),
    NUVIRA_EFFECT(44, "Reveal from bottom left", reveal(f, {0, H - Hp, Wp, H})),
    NUVIRA_EFFECT(45, "Reveal from bottom right", reveal(f, {W - Wp, H - Hp, W, H})),
    NUVIRA_EFFECT(46, "Reveal from top right", reveal(f, {W - Wp, 0, W, Hp})),
    NUVIRA_EFFECT(47, "Appear and Contract to top left", copy(f, {0, 0, 2 * W - Wp, 2 * H - Hp}, {0, 0, Wp, Hp})),
    NUVIRA_EFFECT(48, "Appear and Contract to bottom left", copy(f, {0, Hp - H, 2 * W - Wp, H}, {0, H - Hp, Wp, H})),
    NUVIRA_EFFECT(49, "Appear and Contract to bottom right", copy(f, {Wp - W, Hp - H, W, H}, {W - Wp, H - Hp, W, H})),
    NUVIRA_EFFECT(50, "Appear and Contract to top right", copy(f, {Wp - W, 0, W, 2 * H - Hp}, {W - Wp, 0, W, Hp})),
    NUVIRA_EFFECT(
        51, "Appear and Contract to middle",
        copy(f, {Wp - W, Hp - H, 2 * W - Wp, 2 * H - Hp}, {(W - Wp) / 2, (H - Hp) / 2, (W + Wp) / 2, (H + Hp) / 2})),
    NUVIRA_EFFECT(52, "Expand out from centre", squeeze(f, {(W - Wp) / 2, (H - Hp) / 2, (W + Wp) / 2, (H + Hp) / 2})),
    NUVIRA_EFFECT(53, "Reveal out from centre", reveal(f, {(W - Wp) / 2, (H - Hp) / 2, (W + Wp) / 2, (H + Hp) / 2})),
    // The side strips are drawn between the top and bottom ones: the same pixels, none twice.
    NUVIRA_EFFECT(54, "Reveal in to centre", reveal(f, {0, 0, W, Hp / 2}); reveal(f, {0, H - Hp / 2, W, H});
                  reveal(f, {0, Hp / 2, Wp / 2, H - Hp / 2}); reveal(f, {W - Wp / 2, Hp / 2, W, H - Hp / 2})),
    NUVIRA_EFFECT(55, "Quarters Reveal in to middle", reveal(f, {0, 0, Wp / 2 + 1, Hp / 2 + 1});
                  reveal(f, {0, H - Hp / 2 - 1, Wp / 2 + 1, H}); reveal(f, {W - Wp / 2 - 1, H - Hp / 2 - 1, W, H});
                  reveal(f, {W - Wp / 2 - 1, 0, W, Hp / 2 + 1})),
    NUVIRA_EFFECT(56, "Quarters Expand to middle",
                  copy(f, {0, 0, Wp / 2 + 1, Hp / 2 + 1}, {0, 0, W / 2 + 1, H / 2 + 1});
                  copy(f, {0, H - Hp / 2, Wp / 2 + 1, H}, {0, H / 2 + 1, W / 2 + 1, H});
                  copy(f, {W - Wp / 2, H - Hp / 2, W, H}, {W / 2 + 1, H / 2 + 1, W, H});
                  copy(f, {W - Wp / 2, 0, W, Hp / 2 + 1}, {W / 2 + 1, 0, W, H / 2 + 1})),
    NUVIRA_EFFECT(57, "Quarters Slide in to middle",
                  copy(f, {(Wp - W) / 2, 0, Wp / 2 + 1, H / 2 + 1}, {0, 0, W / 2 + 1, H / 2 + 1});
                  copy(f, {W / 2 - 1, (Hp - H) / 2, W, Hp / 2 + 1}, {W / 2 - 1, 0, W, H / 2 + 1});
                  copy(f, {W - Wp / 2, H / 2 - 1, W + (W - Wp) / 2, H}, {W / 2 + 1, H / 2 - 1, W, H});
                  copy(f, {0, H - Hp / 2, W / 2 + 1, H + (H - Hp) / 2}, {0, H / 2 + 1, W / 2 + 1, H})),

    // ---- Push: the old screen moves (or is squeezed) first, then the new picture's edge is
    // drawn into the part that was freed. ------------------------------------------------------
    NUVIRA_EFFECT(128, "Push right", push(f, {Wp, 0, W, H}, {0, 0, W - Wp, H}, {0, 0, Wp, H}, {W - Wp, 0, W, H})),
    NUVIRA_EFFECT(129, "Push left", push(f, {0, 0, W - Wp, H}, {Wp, 0, W, H}, {W - Wp, 0, W, H}, {0, 0, Wp, H})),
    NUVIRA_EFFECT(130, "Push and squeeze right",
                  push(f, {Wp, 0, W, H}, {0, 0, W, H}, {0, 0, Wp, H}, {W - Wp, 0, W, H})),
    NUVIRA_EFFECT(131, "Push and squeeze left",
                  push(f, {0, 0, W - Wp, H}, {0, 0, W, H}, {W - Wp, 0, W, H}, {0, 0, Wp, H})),
    NUVIRA_EFFECT(132, "Push down", push(f, {0, Hp, W, H}, {0, 0, W, H - Hp}, {0, 0, W, Hp}, {0, H - Hp, W, H})),
    NUVIRA_EFFECT(133, "Push up", push(f, {0, 0, W, H - Hp}, {0, Hp, W, H}, {0, H - Hp, W, H}, {0, 0, W, Hp})),
    NUVIRA_EFFECT(134, "Push and sqeeze down", push(f, {0, Hp, W, H}, {0, 0, W, H}, {0, 0, W, Hp}, {0, H - Hp, W, H})),
    NUVIRA_EFFECT(135, "Push and sqeeze up",
                  push(f, {0, 0, W, H - Hp}, {0, 0, W, H}, {0, H - Hp, W, H}, {0, 0, W, Hp})),
};

} // namespace

std::span<const NumberedEffect> RectEffects() { return List; }
