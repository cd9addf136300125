#include "effects/FrameRestore.h"

#include "effects/RegionDraw.h"

namespace {

thread_local FrameRestore *current = nullptr;

} // namespace

FrameRestore::FrameRestore(QImage &Screen, const QImage &Old, const QImage &Picture, ScreenContent Content)
    : m_screen(Screen), m_old(Old), m_picture(Picture), m_due(std::move(Content.Touched)),
      m_held(std::move(Content.Held)), m_rects(Screen.rect()), m_outer(current)
{
    current = this;
}

FrameRestore::~FrameRestore() { current = m_outer; }

FrameRestore *FrameRestore::activeFor(const QImage &Screen)
{
    FrameRestore *r = current;
    return r && &r->m_screen == &Screen ? r : nullptr;
}

void FrameRestore::finish()
{
    if (m_done)
        return;
    m_done = true;
    if (m_due.isEmpty())
        return;
    if (!m_held.isEmpty())
        m_held = m_held.subtracted(m_due);
    // The restore is not part of what the frame drew.
    DrawnArea restored;
    FrameRestore *const self = current;
    current = nullptr;
    ClipAndDraw(m_screen, m_old, m_due);
    current = self;
}

EffectRegion FrameRestore::written() const
{
    EffectRegion all = m_rects.region();
    for (const EffectRegion &r : m_regions)
        all = all.united(r);
    return all;
}

void FrameRestore::covered(const EffectRegion &R)
{
    if (pending())
        m_due = m_due.subtracted(R);
    if (!m_held.isEmpty())
        m_held = m_held.subtracted(R);
}

bool FrameRestore::isPicture(const QImage &Source) const
{
    return Source.constBits() == m_picture.constBits() && Source.size() == m_picture.size() &&
           Source.bytesPerLine() == m_picture.bytesPerLine() && Source.format() == m_picture.format() &&
           Source.size() == m_screen.size();
}

void NoteCovered(const QImage &Screen, const TRect &R)
{
    FrameRestore *r = FrameRestore::activeFor(Screen);
    if (!r || R.empty())
        return;
    r->m_rects.add(R.toQRect());
    r->m_covered = true;
    if (r->pending() || !r->m_held.isEmpty())
        r->covered(RectRegion(R.toQRect()));
}

void NoteCovered(const QImage &Screen, const EffectRegion &R, const QRect &Clip)
{
    FrameRestore *r = FrameRestore::activeFor(Screen);
    if (!r || R.isEmpty())
        return;
    EffectRegion covered = Clip.contains(R.boundingRect()) ? R : R.intersected(RectRegion(Clip));
    r->covered(covered);
    r->m_regions.push_back(std::move(covered));
    r->m_covered = true;
}

std::optional<EffectRegion> CoverWithPicture(const QImage &Screen, const QImage &Source, const EffectRegion &R,
                                             const QRect &Clip)
{
    FrameRestore *r = FrameRestore::activeFor(Screen);
    if (!r || !r->isPicture(Source)) {
        NoteCovered(Screen, R, Clip);
        return std::nullopt;
    }
    if (R.isEmpty())
        return std::nullopt;
    EffectRegion covered = Clip.contains(R.boundingRect()) ? R : R.intersected(RectRegion(Clip));
    std::optional<EffectRegion> todo;
    // Leaving out what holds the picture pays for the region work only where the shape's
    // spans are wide enough (measured over whole transitions at 1920 x 1080: from about 64
    // pixels each, the shreds, criss-crosses and blinds cost a quarter less than with
    // everything copied). Otherwise all of it is copied, and it holds the picture afterwards.
    constexpr std::int64_t kMinPixelsPerSpan = 64;
    const bool wide = covered.area() >= kMinPixelsPerSpan * std::int64_t(covered.spans().size());
    if (wide && !r->m_held.isEmpty()) {
        todo = covered.subtracted(r->m_held);
        // When all that held the picture lies inside what is covered now (a growing
        // shape), the union is what is covered.
        const bool inside = covered.area() - todo->area() == r->m_held.area();
        r->m_held = inside ? covered : r->m_held.united(covered);
    } else {
        r->m_held = covered;
    }
    if (r->pending())
        r->m_due = r->m_due.subtracted(covered);
    r->m_regions.push_back(std::move(covered));
    r->m_covered = true;
    return todo;
}

void NeedOldScreen(const QImage &Screen)
{
    if (FrameRestore *r = FrameRestore::activeFor(Screen))
        r->finish();
}

const QImage *UntouchedOldScreen(const QImage &Screen)
{
    const FrameRestore *r = FrameRestore::activeFor(Screen);
    if (!r || !r->pending() || r->m_covered || r->m_old.size() != Screen.size() ||
        r->m_old.format() != Screen.format())
        return nullptr;
    return &r->m_old;
}

bool TracksCover(const QImage &Screen) { return FrameRestore::activeFor(Screen) != nullptr; }

EffectRegion MayDiffer(const ScreenContent &A, const ScreenContent &B)
{
    // Where everything drawn holds the picture, the two differ only where one of them drew.
    if (A.Touched == A.Held && B.Touched == B.Held)
        return A.Touched.xored(B.Touched);
    return A.Touched.united(B.Touched).subtracted(A.Held.intersected(B.Held));
}
