#include "effects/FrameRestore.h"

#include "effects/RegionDraw.h"

namespace {

thread_local FrameRestore *current = nullptr;

} // namespace

FrameRestore::FrameRestore(QImage &Screen, const QImage &Old, EffectRegion Stale)
    : m_screen(Screen), m_old(Old), m_due(std::move(Stale)), m_rects(Screen.rect()), m_outer(current)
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

void NoteCovered(const QImage &Screen, const TRect &R)
{
    FrameRestore *r = FrameRestore::activeFor(Screen);
    if (!r || R.empty())
        return;
    r->m_rects.add(R.toQRect());
    r->m_covered = true;
    if (r->pending())
        r->m_due = r->m_due.subtracted(RectRegion(R.toQRect()));
}

void NoteCovered(const QImage &Screen, const EffectRegion &R, const QRect &Clip)
{
    FrameRestore *r = FrameRestore::activeFor(Screen);
    if (!r || R.isEmpty())
        return;
    EffectRegion covered = Clip.contains(R.boundingRect()) ? R : R.intersected(RectRegion(Clip));
    if (r->pending())
        r->m_due = r->m_due.subtracted(covered);
    r->m_regions.push_back(std::move(covered));
    r->m_covered = true;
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
