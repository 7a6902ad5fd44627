/*
 * Keeps two A/B copies of the parameter state and tracks, for each slot, whether the live
 * parameters still match that slot's baseline. The active slot lives in the parameter state
 * itself; each slot also has a binary blob, guarded by slotLock, and the active slot's blob may be
 * out of date until a switch or refreshActiveSlotBlob writes the live state into it. Tracked
 * parameter changes set or clear bits in the active slot's dirty mask without a lock, from any
 * thread. update() on the message thread then recomputes that mask under stateLock to repair any
 * races. A timed suppression window makes parameterChanged skip its bit work while a baseline is
 * being taken, and where both locks are held, stateLock is always taken first.
 */
#include "state/AbSlots.h"

#include "state/ParameterCompare.h"
#include "state/PresetFiles.h"
#include "state/PresetPaths.h"
#include "state/SlotTrees.h"

#include <cmath>

namespace kestrel
{
namespace
{
constexpr int baselineCaptureSuppressMs = 200;

// Zero and any negative value map to slot 0, and any positive value maps to 1, so 5 gives 1 and -3
// gives 0.
int clampSlot (int slot) noexcept { return slot <= 0 ? 0 : 1; }

// parameterChanged reads the window on the audio thread.
static_assert (std::atomic<uint64_t>::is_always_lock_free);

// Packs the start into the high 32 bits and the length into the low 32. extendChangeSuppress only
// packs lengths of at least 1, so a real window never equals 0, the "no window" value.
uint64_t packWindow (uint32_t start, uint32_t length) noexcept { return (uint64_t) start << 32 | length; }
uint32_t windowStart (uint64_t window) noexcept { return (uint32_t) (window >> 32); }
uint32_t windowLength (uint64_t window) noexcept { return (uint32_t) window; }

// Milliseconds of the window still to run at 'now'; 0 once it is over.
uint32_t windowRemaining (uint64_t window, uint32_t now) noexcept
{
    // The unsigned subtraction survives clock wraparound: with start 4294967290 and now 10,
    // elapsed is 16, so a 200 ms window still has 184 ms left.
    const auto elapsed = (uint32_t) (now - windowStart (window));
    return elapsed < windowLength (window) ? windowLength (window) - elapsed : 0;
}
} // namespace

//==============================================================================
AbSlots::AbSlots (juce::AudioProcessorValueTreeState& parameterState, juce::CriticalSection& lock,
                  juce::SpinLock& blobLock, std::function<void()> onUpdateNeeded)
    : parameters (parameterState),
      stateLock (lock),
      slotLock (blobLock),
      requestUpdate (std::move (onUpdateNeeded)),
      slotPresetPath { defaultPresetReference, defaultPresetReference }
{
}

// Both slots start as copies of the live state, with the default preset reference. Listeners are
// added only for tracked IDs that have a parameter. The baselines are captured after the loop
// because captureBaselineFromLive reads the trackedParameters that the loop fills in, and the
// result is that both slots start clean.
void AbSlots::startFromLiveState (juce::AudioProcessorValueTreeState::Listener& listener)
{
    const juce::ScopedLock lock (stateLock);

    slotPresetPath[0] = slotPresetPath[1] = defaultPresetReference;
    activeSlotIsA.exchange (true);
    {
        const juce::SpinLock::ScopedLockType slots (slotLock);
        snapshotLiveState (slotBlob[0]);
        snapshotLiveState (slotBlob[1]);
    }

    for (size_t i = 0; i < trackedIds.size(); ++i)
    {
        trackedIds[i] = ids::tracked[i];
        trackedParameters[i] = parameters.getParameter (trackedIds[i]);

        if (trackedParameters[i] != nullptr)
            parameters.addParameterListener (trackedIds[i], &listener);
    }

    captureBaselineFromLive (0);
    captureBaselineFromLive (1);
}

void AbSlots::stopListening (juce::AudioProcessorValueTreeState::Listener& listener)
{
    // IDs that startFromLiveState never filled in are still empty, and they are skipped.
    for (auto& id : trackedIds)
        if (id.isNotEmpty())
            parameters.removeParameterListener (id, &listener);
}

//==============================================================================
bool AbSlots::isSlotDirty (int slot) const noexcept
{
    // This is a plain atomic load with no lock, so the audio thread and the editor can poll it.
    return slotDirty[clampSlot (slot)].load();
}

bool AbSlots::hasSlotBaseline (int slot) const noexcept
{
    return slotHasBaseline[clampSlot (slot)].load();
}

juce::String AbSlots::getSlotPresetPath (int slot) const
{
    const juce::ScopedLock lock (stateLock);
    return slotPresetPath[clampSlot (slot)];
}

std::vector<float> AbSlots::getSlotBaseline (int slot) const
{
    // The caller gets a copy of numTracked values taken under stateLock, so it never sees a
    // baseline half written by another locked operation.
    const juce::ScopedLock lock (stateLock);
    const auto s = clampSlot (slot);
    std::vector<float> values (ids::numTracked);

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = baselines[s][i].load();

    return values;
}

// The dirty flag is stored exactly as given and is not recomputed here.
void AbSlots::setSlotPresetInfo (int slot, const juce::String& presetPath, bool dirty, bool hasBaseline,
                                               const std::vector<float>& values)
{
    const juce::ScopedLock lock (stateLock);
    const auto s = clampSlot (slot);

    slotPresetPath[s] = referenceOrDefault (presetPath);
    slotHasBaseline[s].store (hasBaseline);

    for (size_t i = 0; i < (size_t) ids::numTracked; ++i)
    {
        // Values missing from a short vector become 0, and each value is clamped before it is
        // stored, so 1.3 is stored as 1.0.
        const auto value = i < values.size() ? values[i] : 0.0f;

        // A value that is not a number leaves the one the slot had: it would
        // make the parameter dirty for good and be stored with the slot.
        if (! std::isnan (value))
            baselines[s][i].store (juce::jlimit (0.0f, 1.0f, value));
    }

    slotDirty[s].store (dirty);
    markStateChanged();
}

// This is called once a preset has reached the live state: the live values become the active
// slot's baseline, which leaves the slot clean.
void AbSlots::setActiveSlotPresetPath (const juce::String& presetPath)
{
    const juce::ScopedLock lock (stateLock);
    const auto s = activeSlot();

    slotPresetPath[s] = referenceOrDefault (presetPath);
    captureBaselineFromLive (s);
    clearChangeSuppress();
    markStateChanged();
}

//==============================================================================
void AbSlots::snapshotLiveState (juce::MemoryBlock& out)
{
    // This copies the live state, removes the keys that belong only to slots, and serialises it.
    // It takes stateLock again, which is allowed because the lock is recursive, so callers that
    // already hold it, even with slotLock held inside, keep the lock order.
    const juce::ScopedLock lock (stateLock);
    auto tree = parameters.copyState();
    stripSlotOnlyKeys (tree);
    treeToBinary (tree, out);
}

// The result is an invalid tree if the blob is empty, is not readable binary XML, has a root type
// other than the parameter state's, or holds a non-finite value. Callers test isValid() to tell a
// refused blob from a usable one.
juce::ValueTree AbSlots::slotTreeFromBlob (const juce::MemoryBlock& blob) const
{
    if (blob.isEmpty())
        return {};

    const auto xml = readBinaryXml (blob.getData(), blob.getSize());

    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);

    // A value that is no finite number would reach the parameter as it is and
    // stay in the stored state; such a blob is refused whole, as the host state
    // and preset readers refuse theirs.
    return tree.isValid() && tree.getType() == parameters.state.getType() && holdsOnlyFiniteValues (tree, parameters)
             ? tree
             : juce::ValueTree();
}

bool AbSlots::isValidSlotBlob (const juce::MemoryBlock& blob) const
{
    const juce::ScopedLock lock (stateLock);
    return slotTreeFromBlob (blob).isValid();
}

// This replaces the live parameter state with the blob's tree. It returns false, and leaves the
// live state unchanged, if the blob is refused.
bool AbSlots::applyActiveSlotBlob (const juce::MemoryBlock& blob)
{
    const juce::ScopedLock lock (stateLock);

    // A foreign tree would leave the parameter state without its parameters' children.
    auto tree = slotTreeFromBlob (blob);

    if (! tree.isValid())
        return false;

    stripSlotOnlyKeys (tree);
    // The bypass entry is taken from the live state through carryLiveParam, given the live copy
    // and ids::bypass, so applying a slot's blob does not bring in that slot's bypass value.
    carryLiveParam (parameters.copyState(), tree, ids::bypass);

    // Set before the tree is handed over, so the live tree is never seen without it.
    tree.setProperty (slotMarkerProperty, isStateA(), nullptr);
    parameters.replaceState (tree);
    return true;
}

// The blob is stored in its cleaned, re-serialised form. If the target is the active slot, the
// same blob is also applied to the live parameters, and the result of that apply is returned.
bool AbSlots::loadSlotFromBlob (int slot, const juce::MemoryBlock& blob)
{
    const juce::ScopedLock lock (stateLock);
    const auto s = clampSlot (slot);

    auto tree = slotTreeFromBlob (blob);

    if (! tree.isValid())
        return false;

    stripSlotOnlyKeys (tree);
    juce::MemoryBlock clean;

    if (! treeToBinary (tree, clean))
        return false;

    {
        const juce::SpinLock::ScopedLockType slots (slotLock);
        slotBlob[s] = clean;
    }

    if (s == (activeSlot()))
        return applyActiveSlotBlob (clean);

    return true;
}

bool AbSlots::getSlotBlob (int slot, juce::MemoryBlock& out)
{
    const juce::ScopedLock lock (stateLock);
    const auto s = clampSlot (slot);

    // The active slot's stored blob can be out of date, so a fresh snapshot of the live state is
    // returned instead.
    if (s == (activeSlot()))
    {
        snapshotLiveState (out);
        return ! out.isEmpty() && isValidSlotBlob (out);
    }

    {
        const juce::SpinLock::ScopedLockType slots (slotLock);
        out = slotBlob[s];
    }

    return isValidSlotBlob (out);
}

//==============================================================================
void AbSlots::switchToStateA() { switchTo (0); }
void AbSlots::switchToStateB() { switchTo (1); }

// When incoming is 1, outgoing is 0. Nothing happens if the incoming slot is already active.
void AbSlots::switchTo (int incoming)
{
    const juce::ScopedLock lock (stateLock);
    const auto outgoing = 1 - incoming;

    if (isStateA() == (incoming == 0))
        return;

    juce::MemoryBlock incomingBlob;
    {
        // The outgoing slot keeps exactly what was live.
        const juce::SpinLock::ScopedLockType slots (slotLock);
        snapshotLiveState (slotBlob[outgoing]);
        incomingBlob = slotBlob[incoming];
    }

    // The flag changes first, so the parameter changes of the switch are compared
    // with the incoming slot's baseline.
    activeSlotIsA.exchange (incoming == 0);

    // An empty incoming blob leaves the live parameters as they are, and the dirty state is then
    // measured against them.
    if (! incomingBlob.isEmpty())
        applyActiveSlotBlob (incomingBlob);

    // This runs after the apply, so a slot with no baseline takes one from the state that has just
    // been applied, and its dirty bits are then worked out afresh.
    ensureSlotBaseline (incoming);
    recomputeSlotDirty (incoming);
    clearChangeSuppress();
    markStateChanged();
}

// This copies the blob, preset path, dirty flag, baseline flag and baseline values from one slot
// to the other. If the target is active, the live parameters change as well, and copying a slot
// onto itself succeeds without doing anything.
bool AbSlots::copySlot (int from, int to)
{
    const juce::ScopedLock lock (stateLock);
    from = clampSlot (from);
    to = clampSlot (to);

    if (from == to)
        return true;

    juce::MemoryBlock blob;

    if (! getSlotBlob (from, blob))
        return false;

    const auto values = getSlotBaseline (from);

    if (! loadSlotFromBlob (to, blob))
        return false;

    setSlotPresetInfo (to, getSlotPresetPath (from), isSlotDirty (from), hasSlotBaseline (from), values);
    return true;
}

// Every parameter is set to its default, but the rest of the live tree is kept. If the reset slot
// is active, the live parameters change too, and its baseline is then taken from them.
bool AbSlots::resetSlotToDefault (int slot)
{
    const juce::ScopedLock lock (stateLock);
    const auto s = clampSlot (slot);

    auto tree = parameters.copyState();
    resetParamsToDefaults (tree, parameters);
    stripSlotOnlyKeys (tree);
    juce::MemoryBlock blob;

    if (! treeToBinary (tree, blob) || ! loadSlotFromBlob (s, blob))
        return false;

    if (s == (activeSlot()))
        captureBaselineFromLive (s);
    else
        slotHasBaseline[s].store (false);  // taken from the blob by ensureSlotBaseline later

    slotPresetPath[s] = defaultPresetReference;
    dirtyMask[s].store (0);
    slotDirty[s].store (false);
    markStateChanged();
    return true;
}

bool AbSlots::pasteSlot (int slot, const juce::MemoryBlock& blob, const juce::String& presetPath, bool dirty,
                         bool hasBaseline, const std::vector<float>& values)
{
    const juce::ScopedLock lock (stateLock);

    // The blob is checked first, so a refused paste leaves both the blob and the slot's preset
    // info untouched.
    if (! isValidSlotBlob (blob) || ! loadSlotFromBlob (slot, blob))
        return false;

    setSlotPresetInfo (slot, presetPath, dirty, hasBaseline, values);
    return true;
}

//==============================================================================
void AbSlots::ensureSlotBaseline (int slot)
{
    const juce::ScopedLock lock (stateLock);
    const auto s = clampSlot (slot);

    if (hasSlotBaseline (s))
        return;

    // The active slot takes its baseline from the live parameters. An inactive slot reads its own
    // blob, and falls back to the live values if that blob is empty or unreadable.
    if (s == (activeSlot()) || ! captureBaselineFromSlot (s))
        captureBaselineFromLive (s);
}

void AbSlots::captureBaselineFromLive (int slot)
{
    const juce::ScopedLock lock (stateLock);
    const auto s = clampSlot (slot);

    // While the suppression window is open, parameterChanged skips its bit work, so values read
    // during the capture cannot mark the slot dirty.
    extendChangeSuppress (baselineCaptureSuppressMs);

    for (size_t i = 0; i < trackedParameters.size(); ++i)
    {
        auto* parameter = trackedParameters[i];
        // A missing parameter gets a baseline of 0.
        baselines[s][i].store (parameter != nullptr ? juce::jlimit (0.0f, 1.0f, parameter->getValue()) : 0.0f);
    }

    slotHasBaseline[s].store (true);
    dirtyMask[s].store (0);
    slotDirty[s].store (false);
    clearChangeSuppress();
}

bool AbSlots::captureBaselineFromSlot (int slot)
{
    const juce::ScopedLock lock (stateLock);
    const auto s = clampSlot (slot);

    std::unique_ptr<juce::XmlElement> xml;
    {
        // Only the parsing is done under the spin lock; the values are looked up from the parsed
        // XML after the lock is released.
        const juce::SpinLock::ScopedLockType slots (slotLock);

        if (! slotBlob[s].isEmpty())
            xml = readBinaryXml (slotBlob[s].getData(), slotBlob[s].getSize());
    }

    if (xml == nullptr)
        return false;

    extendChangeSuppress (baselineCaptureSuppressMs);

    for (size_t i = 0; i < trackedParameters.size(); ++i)
    {
        auto* parameter = trackedParameters[i];
        float value = 0.0f;

        // A parameter missing from the blob gets its default value, clamped to the range 0 to 1.
        if (! findParamValueInXml (*xml, trackedIds[i], value, parameter))
            value = parameter != nullptr ? juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue()) : 0.0f;

        baselines[s][i].store (juce::jlimit (0.0f, 1.0f, value));
    }

    slotHasBaseline[s].store (true);
    dirtyMask[s].store (0);
    slotDirty[s].store (false);
    clearChangeSuppress();
    return true;
}

// This sets one bit per tracked index, so the mask holds indices 0 to 31. For example, if tracked
// parameters 0 and 3 differ from the baseline, bits becomes 9 and the slot is dirty. The caller
// must hold stateLock.
void AbSlots::recomputeSlotDirty (int slot)
{
    const auto s = clampSlot (slot);

    // A slot without a baseline has nothing to compare against, so it counts as clean.
    if (! hasSlotBaseline (s))
    {
        dirtyMask[s].store (0);
        slotDirty[s].store (false);
        return;
    }

    uint32_t bits = 0;

    for (int i = 0; i < ids::numTracked; ++i)
    {
        const auto* parameter = trackedParameters[(size_t) i];

        if (parameter == nullptr)
            continue;

        const auto live = quantiseTracked (i, parameter, parameter->getValue());
        const auto base = quantiseTracked (i, parameter, baselines[s][i].load());

        if (! trackedValuesMatch (i, parameter, live, base))
            bits |= 1u << i;
    }

    dirtyMask[s].store (bits);

    // A change is signalled only when the slot's overall dirty flag flips, not on every change of
    // a bit.
    if (slotDirty[s].load() != (bits != 0))
    {
        slotDirty[s].store (bits != 0);
        markStateChanged();
    }
}

//==============================================================================
void AbSlots::markStateChanged()
{
    // Only the first change since the last update() calls requestUpdate. Later changes just find
    // the flag already set, and update() clears it again.
    if (! stateChanged.exchange (true))
        requestUpdate();
}

void AbSlots::clearChangeSuppress()
{
    changeSuppressWindow.store (0, std::memory_order_release);
}

void AbSlots::extendChangeSuppress (int milliseconds)
{
    if (milliseconds <= 0)
        return;

    // For example, with 50 ms left of an old window, a request for 200 ms replaces it; with 300 ms
    // left, the old window stays.
    const auto now = clock();
    const auto wanted = packWindow (now, (uint32_t) milliseconds);
    auto current = changeSuppressWindow.load();

    // Never shortens a window that ends later.
    while (current == 0 || windowRemaining (current, now) < (uint32_t) milliseconds)
        if (changeSuppressWindow.compare_exchange_weak (current, wanted))
            break;
}

bool AbSlots::isChangeSuppressed() const
{
    auto window = changeSuppressWindow.load (std::memory_order_acquire);

    if (window == 0)
        return false;

    if (windowRemaining (window, clock()) > 0)
        return true;

    // Over (an operation that opened it did not get to clear it): forget it. A
    // window opened meanwhile by another thread is left alone.
    changeSuppressWindow.compare_exchange_strong (window, 0);
    return false;
}

//==============================================================================
void AbSlots::parameterChanged (const juce::String& parameterID)
{
    // Whatever happens below, the message thread recomputes at its next tick and
    // repairs any bit this lock-free step skipped or raced with.
    struct RequestRecompute
    {
        // The recompute is requested from a destructor, so every return path below asks the
        // message thread to recompute.
        AbSlots& owner;
        ~RequestRecompute()
        {
            owner.recomputeRequested.store (true);
            owner.requestUpdate();
        }
    } requestRecompute { *this };

    // While a baseline is being taken, changes are ignored here and left to the recompute.
    if (isChangeSuppressed())
        return;

    const auto i = trackedIndexOf (parameterID);

    // Changes to untracked IDs, and to IDs whose parameter was not found, do nothing here.
    if (i < 0 || trackedParameters[(size_t) i] == nullptr)
        return;

    const auto s = activeSlot();

    if (! slotHasBaseline[s].load())
        return;

    const auto* parameter = trackedParameters[(size_t) i];
    const auto live = quantiseTracked (i, parameter, parameter->getValue());
    const auto base = quantiseTracked (i, parameter, baselines[s][i].load());
    const auto matches = trackedValuesMatch (i, parameter, live, base);
    const auto bit = 1u << i;

    auto mask = dirtyMask[s].load();
    uint32_t updated;

    do
    {
        // The compare-exchange loop changes only this parameter's bit, so a change made at the
        // same moment by another thread to a different bit is not lost.
        updated = matches ? (mask & ~bit) : (mask | bit);
    } while (! dirtyMask[s].compare_exchange_weak (mask, updated));

    // The exchange returns the previous flag, so a change is signalled only when the slot goes
    // from clean to dirty or back.
    if (slotDirty[s].exchange (updated != 0) != (updated != 0))
        markStateChanged();
}

bool AbSlots::update()
{
    // This runs on the message thread. The full recompute happens under stateLock, and the return
    // value says whether anything changed since the last call.
    if (recomputeRequested.exchange (false))
    {
        const juce::ScopedLock lock (stateLock);
        recomputeSlotDirty (activeSlot());
    }

    return stateChanged.exchange (false);
}

//==============================================================================
void AbSlots::refreshActiveSlotBlob()
{
    // Writes the live state into the active slot's blob, so a stored copy of that slot matches
    // what is live.
    const juce::ScopedLock lock (stateLock);
    const juce::SpinLock::ScopedLockType slots (slotLock);
    snapshotLiveState (slotBlob[activeSlot()]);
}

juce::MemoryBlock AbSlots::getStoredBlob (int slot) const
{
    // This returns the stored blob even for the active slot, which may be out of date; getSlotBlob
    // returns a live snapshot for the active slot instead.
    const juce::ScopedLock lock (stateLock);
    const juce::SpinLock::ScopedLockType slots (slotLock);
    return slotBlob[clampSlot (slot)];
}

void AbSlots::swapStoredBlobs (juce::MemoryBlock& blobA, juce::MemoryBlock& blobB)
{
    // Both blobs are exchanged in one locked step, and the caller's blocks come back holding the
    // slots' previous blobs.
    const juce::ScopedLock lock (stateLock);
    const juce::SpinLock::ScopedLockType slots (slotLock);
    slotBlob[0].swapWith (blobA);
    slotBlob[1].swapWith (blobB);
}

void AbSlots::setActiveSlot (int slot) noexcept
{
    // This only moves the active flag: no blob is applied, and neither baselines nor dirty bits
    // change.
    activeSlotIsA.exchange (clampSlot (slot) == 0);
}
} // namespace kestrel
