#include "effects/FrameCanvas.h"

#include "effects/RegionDraw.h"

FrameCanvas::FrameCanvas(QImage &Screen, EffectRandom *Random)
    : m_screen(Screen), m_rects(Screen.rect()), m_random(Random)
{
}

FrameCanvas::FrameCanvas(QImage &Screen, const QImage &Old, const QImage &Picture, ScreenContent Content,
                         EffectRandom *Random)
    : m_screen(Screen), m_restoring(true), m_old(&Old), m_picture(&Picture), m_due(std::move(Content.Touched)),
      m_held(std::move(Content.Held)), m_rects(Screen.rect()), m_random(Random)
{
}

void FrameCanvas::noteDrawn(const TRect &R)
{
    if (!R.empty()) m_drawn |= R.toQRect();
}

void FrameCanvas::finish()
{
    if (!m_restoring || m_done) return;
    m_done = true;
    if (m_due.isEmpty()) return;
    if (!m_held.isEmpty()) m_held = m_held.subtracted(m_due);
    // The restore is not part of what the frame drew: a plain copy that notes nothing.
    DrawRegion(m_screen, *m_old, m_due);
}

EffectRegion FrameCanvas::written() const
{
    EffectRegion all = m_rects.region();
    for (const EffectRegion &r : m_regions) all = all.united(r);
    return all;
}

void FrameCanvas::covered(const EffectRegion &R)
{
    if (pending()) m_due = m_due.subtracted(R);
    if (!m_held.isEmpty()) m_held = m_held.subtracted(R);
}

bool FrameCanvas::isPicture(const QImage &Source) const
{
    return Source.constBits() == m_picture->constBits() && Source.size() == m_picture->size() &&
           Source.bytesPerLine() == m_picture->bytesPerLine() && Source.format() == m_picture->format() &&
           Source.size() == m_screen.size();
}

void FrameCanvas::noteCovered(const TRect &R)
{
    if (!m_restoring || R.empty()) return;
    m_rects.add(R.toQRect());
    m_covered = true;
    if (pending() || !m_held.isEmpty()) covered(RectRegion(R.toQRect()));
}

void FrameCanvas::noteCovered(const EffectRegion &R, const QRect &Clip)
{
    if (!m_restoring || R.isEmpty()) return;
    EffectRegion part = Clip.contains(R.boundingRect()) ? R : R.intersected(RectRegion(Clip));
    covered(part);
    m_regions.push_back(std::move(part));
    m_covered = true;
}

std::optional<EffectRegion> FrameCanvas::coverWithPicture(const QImage &Source, const EffectRegion &R,
                                                          const QRect &Clip)
{
    if (!m_restoring || !isPicture(Source)) {
        noteCovered(R, Clip);
        return std::nullopt;
    }
    if (R.isEmpty()) return std::nullopt;
    EffectRegion part = Clip.contains(R.boundingRect()) ? R : R.intersected(RectRegion(Clip));
    std::optional<EffectRegion> todo;
    // Leaving out what holds the picture pays for the region work only where the shape's
    // spans are wide enough (measured over whole transitions at 1920 x 1080: from about 64
    // pixels each, the shreds, criss-crosses and blinds cost a quarter less than with
    // everything copied). Otherwise all of it is copied, and it holds the picture afterwards.
    constexpr std::int64_t kMinPixelsPerSpan = 64;
    const std::int64_t area = part.area();
    const bool wide = area >= kMinPixelsPerSpan * std::int64_t(part.spans().size());
    if (wide && !m_held.isEmpty()) {
        todo = part.subtracted(m_held);
        // When all that held the picture lies inside what is covered now (a growing
        // shape), the union is what is covered.
        const bool inside = area - todo->area() == m_held.area();
        m_held = inside ? part : m_held.united(part);
    } else {
        m_held = part;
    }
    if (pending()) m_due = m_due.subtracted(part);
    m_regions.push_back(std::move(part));
    m_covered = true;
    return todo;
}

const QImage *FrameCanvas::untouchedOldScreen() const
{
    if (!pending() || m_covered || m_old->size() != m_screen.size() || m_old->format() != m_screen.format())
        return nullptr;
    return m_old;
}

EffectRegion MayDiffer(const ScreenContent &A, const ScreenContent &B)
{
    // Where everything drawn holds the picture, the two differ only where one of them drew.
    if (A.Touched == A.Held && B.Touched == B.Held) return A.Touched.xored(B.Touched);
    return A.Touched.united(B.Touched).subtracted(A.Held.intersected(B.Held));
}
