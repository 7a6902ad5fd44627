// The A/B slots of KestrelAudioProcessor: two complete parameter states, one of
// them live, each with a preset reference, a baseline and a dirty flag.
//
// Locks, always in this order: stateLock (recursive), slotLock (spin lock, only
// around blob copies and swaps), the parameter state's own lock. Every operation
// here but parameterChanged and the lock-free reads holds stateLock throughout.

#include "engine/KestrelAudioProcessor.h"

#include "state/ParameterCompare.h"
#include "state/PresetFiles.h"
#include "state/PresetPaths.h"
#include "state/SlotTrees.h"

namespace
{
constexpr int baselineCaptureSuppressMs = 200;

int clampSlot (int slot) noexcept { return slot <= 0 ? 0 : 1; }


uint32_t now() noexcept { return juce::Time::getMillisecondCounter(); }

// Millisecond counters wrap after 49.7 days: compare by signed difference.
bool isBefore (uint32_t a, uint32_t b) noexcept { return static_cast<int32_t> (a - b) < 0; }
} // namespace

//==============================================================================
bool KestrelAudioProcessor::isSlotDirty (int slot) const noexcept
{
    return slotDirty[clampSlot (slot)].load();
}

bool KestrelAudioProcessor::hasSlotBaseline (int slot) const noexcept
{
    return slotHasBaseline[clampSlot (slot)].load();
}

juce::String KestrelAudioProcessor::getSlotPresetPath (int slot) const
{
    const juce::ScopedLock lock (stateLock);
    return slotPresetPath[clampSlot (slot)];
}

std::vector<float> KestrelAudioProcessor::getSlotBaseline (int slot) const
{
    const juce::ScopedLock lock (stateLock);
    const auto s = clampSlot (slot);
    std::vector<float> values (kestrel::ids::numTracked);

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = baselines[s][i].load();

    return values;
}

void KestrelAudioProcessor::setSlotPresetInfo (int slot, const juce::String& presetPath, bool dirty, bool hasBaseline,
                                               const std::vector<float>& values)
{
    const juce::ScopedLock lock (stateLock);
    const auto s = clampSlot (slot);

    slotPresetPath[s] = referenceOrDefault (presetPath);
    slotHasBaseline[s].store (hasBaseline);

    for (size_t i = 0; i < (size_t) kestrel::ids::numTracked; ++i)
        baselines[s][i].store (i < values.size() ? juce::jlimit (0.0f, 1.0f, values[i]) : 0.0f);

    slotDirty[s].store (dirty);
    markStateChanged();
}

void KestrelAudioProcessor::setActiveSlotPresetPath (const juce::String& presetPath)
{
    const juce::ScopedLock lock (stateLock);
    const auto s = activeSlot();

    slotPresetPath[s] = referenceOrDefault (presetPath);
    captureBaselineFromLive (s);
    clearChangeSuppress();
    markStateChanged();
}

//==============================================================================
void KestrelAudioProcessor::snapshotLiveState (juce::MemoryBlock& out)
{
    const juce::ScopedLock lock (stateLock);
    auto tree = parameters.copyState();
    stripSlotOnlyKeys (tree);
    treeToBinary (tree, out);
}

juce::ValueTree KestrelAudioProcessor::slotTreeFromBlob (const juce::MemoryBlock& blob) const
{
    if (blob.isEmpty())
        return {};

    const auto xml = readBinaryXml (blob.getData(), blob.getSize());

    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    return tree.isValid() && tree.getType() == parameters.state.getType() ? tree : juce::ValueTree();
}

bool KestrelAudioProcessor::isValidSlotBlob (const juce::MemoryBlock& blob) const
{
    const juce::ScopedLock lock (stateLock);
    return slotTreeFromBlob (blob).isValid();
}

bool KestrelAudioProcessor::applyActiveSlotBlob (const juce::MemoryBlock& blob)
{
    const juce::ScopedLock lock (stateLock);

    // A foreign tree would leave the parameter state without its parameters' children.
    auto tree = slotTreeFromBlob (blob);

    if (! tree.isValid())
        return false;

    stripSlotOnlyKeys (tree);
    carryLiveParam (parameters.copyState(), tree, kestrel::ids::bypass);

    // Set before the tree is handed over, so the live tree is never seen without it.
    tree.setProperty (slotMarkerProperty, isStateA(), nullptr);
    parameters.replaceState (tree);
    return true;
}

bool KestrelAudioProcessor::loadSlotFromBlob (int slot, const juce::MemoryBlock& blob)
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

bool KestrelAudioProcessor::getSlotBlob (int slot, juce::MemoryBlock& out)
{
    const juce::ScopedLock lock (stateLock);
    const auto s = clampSlot (slot);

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
void KestrelAudioProcessor::switchToStateA() { switchTo (0); }
void KestrelAudioProcessor::switchToStateB() { switchTo (1); }

void KestrelAudioProcessor::switchTo (int incoming)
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

    if (! incomingBlob.isEmpty())
        applyActiveSlotBlob (incomingBlob);

    ensureSlotBaseline (incoming);
    recomputeSlotDirty (incoming);
    clearChangeSuppress();
    markStateChanged();
}

bool KestrelAudioProcessor::copySlot (int from, int to)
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

bool KestrelAudioProcessor::resetSlotToDefault (int slot)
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

//==============================================================================
void KestrelAudioProcessor::ensureSlotBaseline (int slot)
{
    const juce::ScopedLock lock (stateLock);
    const auto s = clampSlot (slot);

    if (hasSlotBaseline (s))
        return;

    if (s == (activeSlot()) || ! captureBaselineFromSlot (s))
        captureBaselineFromLive (s);
}

void KestrelAudioProcessor::captureBaselineFromLive (int slot)
{
    const juce::ScopedLock lock (stateLock);
    const auto s = clampSlot (slot);

    extendChangeSuppress (baselineCaptureSuppressMs);

    for (size_t i = 0; i < trackedParameters.size(); ++i)
    {
        auto* parameter = trackedParameters[i];
        baselines[s][i].store (parameter != nullptr ? juce::jlimit (0.0f, 1.0f, parameter->getValue()) : 0.0f);
    }

    slotHasBaseline[s].store (true);
    dirtyMask[s].store (0);
    slotDirty[s].store (false);
    clearChangeSuppress();
}

bool KestrelAudioProcessor::captureBaselineFromSlot (int slot)
{
    const juce::ScopedLock lock (stateLock);
    const auto s = clampSlot (slot);

    std::unique_ptr<juce::XmlElement> xml;
    {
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

void KestrelAudioProcessor::recomputeSlotDirty (int slot)
{
    const auto s = clampSlot (slot);

    if (! hasSlotBaseline (s))
    {
        dirtyMask[s].store (0);
        slotDirty[s].store (false);
        return;
    }

    uint32_t bits = 0;

    for (int i = 0; i < kestrel::ids::numTracked; ++i)
    {
        const auto* parameter = trackedParameters[(size_t) i];

        if (parameter == nullptr)
            continue;

        const auto live = kestrel::quantiseTracked (i, parameter, parameter->getValue());
        const auto base = kestrel::quantiseTracked (i, parameter, baselines[s][i].load());

        if (! kestrel::trackedValuesMatch (i, parameter, live, base))
            bits |= 1u << i;
    }

    dirtyMask[s].store (bits);

    if (slotDirty[s].load() != (bits != 0))
    {
        slotDirty[s].store (bits != 0);
        markStateChanged();
    }
}

//==============================================================================
void KestrelAudioProcessor::markStateChanged()
{
    if (! stateChanged.exchange (true))
        poller.raise();
}

void KestrelAudioProcessor::clearChangeSuppress()
{
    changeSuppressEnd.store (0, std::memory_order_release);
}

void KestrelAudioProcessor::extendChangeSuppress (int milliseconds)
{
    auto target = now() + (uint32_t) std::max (milliseconds, 0);

    if (target == 0)
        target = 1;  // 0 means no window

    auto current = changeSuppressEnd.load();

    // Never shortens a window that ends later.
    while (current == 0 || isBefore (current, target))
        if (changeSuppressEnd.compare_exchange_weak (current, target))
            break;
}

bool KestrelAudioProcessor::isChangeSuppressed() const
{
    const auto end = changeSuppressEnd.load (std::memory_order_acquire);
    return end != 0 && isBefore (now(), end);
}

//==============================================================================
void KestrelAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // Whatever happens below, the message thread recomputes at its next tick and
    // repairs any bit this lock-free step skipped or raced with.
    struct RequestRecompute
    {
        KestrelAudioProcessor& owner;
        ~RequestRecompute()
        {
            owner.recomputeRequested.store (true);
            owner.poller.raise();
        }
    } requestRecompute { *this };

    if (isChangeSuppressed())
        return;

    const auto i = kestrel::trackedIndexOf (parameterID);

    if (i < 0 || trackedParameters[(size_t) i] == nullptr)
        return;

    const auto s = activeSlot();

    if (! slotHasBaseline[s].load())
        return;

    const auto* parameter = trackedParameters[(size_t) i];
    const auto live = kestrel::quantiseTracked (i, parameter, parameter->getValue());
    const auto base = kestrel::quantiseTracked (i, parameter, baselines[s][i].load());
    const auto matches = kestrel::trackedValuesMatch (i, parameter, live, base);
    const auto bit = 1u << i;

    auto mask = dirtyMask[s].load();
    uint32_t updated;

    do
    {
        updated = matches ? (mask & ~bit) : (mask | bit);
    } while (! dirtyMask[s].compare_exchange_weak (mask, updated));

    if (slotDirty[s].exchange (updated != 0) != (updated != 0))
        markStateChanged();
}

void KestrelAudioProcessor::handleAsyncUpdate()
{
    if (recomputeRequested.exchange (false))
    {
        const juce::ScopedLock lock (stateLock);
        recomputeSlotDirty (activeSlot());
    }

    if (stateChanged.exchange (false))
        sendChangeMessage();
}
