/*
 * Holds a fixed array of kMaxGauges gauges, all created up front, of which the first count_ slots
 * are in use. Reset clears every slot, and NewGauge then claims slots in order. Values stored with
 * SetPending reach the in-use gauges only when ApplyPending runs. Per-slot rects and window IDs
 * place the gauges; Layout sizes and arranges the tiles, and HitTest maps a point back to a slot.
 */
#include "vantor/live/gauges/GaugeSet.h"

namespace vantor::live {

CGaugeSet::CGaugeSet() {
    for (auto& gauge : gauges_) gauge = std::make_unique<CGauge>();
}

CGauge* CGaugeSet::Gauge(int index) {
    // Every slot below kMaxGauges holds a gauge, even past count_, so only an index outside the
    // array returns null.
    return index >= 0 && index < kMaxGauges ? gauges_[static_cast<std::size_t>(index)].get() : nullptr;
}

const CGauge* CGaugeSet::Gauge(int index) const {
    return index >= 0 && index < kMaxGauges ? gauges_[static_cast<std::size_t>(index)].get() : nullptr;
}

// All slots are cleared, not only those in use; windowCounter_ is left alone, so window IDs keep
// rising across resets.
void CGaugeSet::Reset(bool digital, bool glare) {
    for (int i = 0; i < kMaxGauges; ++i) {
        CGauge& gauge = *gauges_[static_cast<std::size_t>(i)];
        pending_[static_cast<std::size_t>(i)] = 0.0f;
        gauge.Empty();
        // A new script starts from the initial look, not from what the old one left in the slot.
        gauge.Look() = SGaugeLook{};
        gauge.Look().digital = digital;
        gauge.Look().glare = glare;
        gauge.ResetMinMax();
    }
    count_ = 0;
}

int CGaugeSet::NewGauge() {
    // Returns the new slot's index, or -1 when every slot is taken; the rect starts at the origin
    // with the current tile size until Layout places it.
    if (count_ >= kMaxGauges) return -1;
    const auto slot = static_cast<std::size_t>(count_);
    pending_[slot] = 0.0f;
    rects_[slot] = {0, 0, tileWidth_, tileHeight_};
    windowIds_[slot] = kFirstGaugeWindowId + windowCounter_;
    ++count_;
    ++windowCounter_;
    return count_ - 1;
}

int CGaugeSet::WindowId(int index) const {
    // Slots not yet claimed report 0.
    return index >= 0 && index < count_ ? windowIds_[static_cast<std::size_t>(index)] : 0;
}

void CGaugeSet::SetPending(int index, float value) {
    if (index >= 0 && index < kMaxGauges) pending_[static_cast<std::size_t>(index)] = value;
}

float CGaugeSet::Pending(int index) const {
    return index >= 0 && index < kMaxGauges ? pending_[static_cast<std::size_t>(index)] : 0.0f;
}

// Only in-use gauges get values; with the record flag set, each is switched to Record before its
// pending value is applied.
void CGaugeSet::ApplyPending(bool recordFlag, std::int64_t nowMs) {
    for (int i = 0; i < count_; ++i) {
        CGauge& gauge = *gauges_[static_cast<std::size_t>(i)];
        if (recordFlag) gauge.SetState(EGaugeState::Record, nowMs);
        gauge.ApplyValue(pending_[static_cast<std::size_t>(i)], true, nowMs);
    }
}

void CGaugeSet::SetStateAll(EGaugeState state, std::int64_t nowMs) {
    for (int i = 0; i < count_; ++i) gauges_[static_cast<std::size_t>(i)]->SetState(state, nowMs);
}

void CGaugeSet::EmptyAll() {
    // Empties every slot, unclaimed ones included, while the other methods here that act on all
    // gauges stop at count_.
    for (auto& gauge : gauges_) gauge->Empty();
}

void CGaugeSet::ResetMinMaxAll() {
    for (int i = 0; i < count_; ++i) gauges_[static_cast<std::size_t>(i)]->ResetMinMax();
}

void CGaugeSet::FrameDrawnAll() {
    for (int i = 0; i < count_; ++i) gauges_[static_cast<std::size_t>(i)]->FrameDrawn();
}

int CGaugeSet::GaugesWithSamples() const {
    int n = 0;
    for (int i = 0; i < count_; ++i) n += gauges_[static_cast<std::size_t>(i)]->SampleCount() > 0 ? 1 : 0;
    return n;
}

bool CGaugeSet::AnyPlaying() const {
    for (int i = 0; i < count_; ++i) {
        if (gauges_[static_cast<std::size_t>(i)]->State() == EGaugeState::Play) return true;
    }
    return false;
}

const SGaugeRect& CGaugeSet::Rect(int index) const {
    // An out-of-range index gets a shared empty rect, so the returned reference always refers to a
    // live object.
    static const SGaugeRect kNone{};
    return index >= 0 && index < kMaxGauges ? rects_[static_cast<std::size_t>(index)] : kNone;
}

void CGaugeSet::SetRect(int index, const SGaugeRect& rect) {
    if (index >= 0 && index < kMaxGauges) rects_[static_cast<std::size_t>(index)] = rect;
}

void CGaugeSet::Layout(int areaWidth, int areaHeight, int areaRight) {
    // When TileSide gives no size, the previous tile size is kept; PlaceTiles' results overwrite
    // rects from slot 0 on, replacing dragged or restored positions.
    if (const auto side = TileSide(areaWidth, areaHeight, count_)) {
        tileWidth_ = *side;
        tileHeight_ = *side;
    }
    const auto places = PlaceTiles(count_, tileWidth_, tileHeight_, areaRight);
    for (std::size_t i = 0; i < places.size(); ++i) rects_[i] = places[i];
}

int CGaugeSet::HitTest(int x, int y) const {
    // Slots are tested from 0 up, so where tiles overlap the lowest index wins.
    for (int i = 0; i < count_; ++i) {
        if (rects_[static_cast<std::size_t>(i)].Contains(x, y)) return i;
    }
    return -1;
}

}  // namespace vantor::live
