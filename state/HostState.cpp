/*
 * Saves and restores the state the host keeps with its project. write gathers the active slot, the
 * bypass, both preset references, the two flags, both stored slot blobs and each slot's dirty flag
 * and baseline into one XML element, then wraps it in the framework's binary XML. read parses such
 * a document, or first turns a bare parameter tree into one. It fills a working record for each
 * slot and changes nothing until at least one record is valid; it then hands blobs, active slot,
 * live values, bypass and slot info to AbSlots in a fixed order. Both hold the state lock
 * throughout and catch every exception so that none reaches the host.
 */
#include "state/HostState.h"

#include "engine/ParameterTable.h"
#include "state/AbSlots.h"
#include "state/ParameterCompare.h"
#include "state/PresetFiles.h"
#include "state/PresetPaths.h"
#include "state/SlotTrees.h"

#include <cstdlib>

namespace kestrel::hostState
{
// Reads exactly ids::numTracked floats, so values must hold that many; read splits this text at
// the commas and expects the same count back.
juce::String baselineToText (const float* values)
{
    juce::StringArray parts;

    for (int i = 0; i < ids::numTracked; ++i)
        parts.add (juce::String ((double) values[i], 9));  // locale-independent

    return parts.joinIntoString (",");
}

// Accepts the MemoryBlock text form "count.base64". The point must sit at index 1 to 10, so the
// count has one to ten digits and no sign. Example: 16 characters after the point give a capacity
// of 16 * 6 / 8 = 12 bytes, so a count of 12 passes and 13 is refused before the framework decoder
// runs.
bool decodeBase64Block (const juce::String& text, juce::MemoryBlock& out)
{
    const auto dot = text.indexOfChar ('.');

    if (dot <= 0 || dot > 10)
        return false;

    const auto prefix = text.substring (0, dot);

    if (! prefix.containsOnly ("0123456789"))
        return false;

    // Six bits per character after the point: the most bytes the text can carry.
    const auto declared = prefix.getLargeIntValue();
    const auto capacity = (juce::int64) (text.length() - dot - 1) * 6 / 8;

    if (declared > capacity)
        return false;

    return out.fromBase64Encoding (text);
}
} // namespace kestrel::hostState

//==============================================================================
namespace
{
namespace tags
{
const juce::String root { "KestrelState" };
const juce::String ui { "UISTATE" };
} // namespace tags

// Length of the change-suppress window that read opens before applying a restore. read clears it
// once the slot info is set, so this length only bounds a window whose apply stops early.
constexpr int restoreSuppressMs = 300;

// Index 0 is slot A and 1 is slot B; the letters build the element and attribute names such as
// "STATE_A" and "dirtyB".
const char* const slotLetters[2] = { "A", "B" };

// The reader's working record for one slot, filled before anything is applied.
struct SlotLoadRecord
{
    juce::MemoryBlock blob;
    juce::ValueTree tree;
    // Kept when the document names no reference for this slot.
    juce::String presetPath { defaultPresetReference };
    std::vector<float> baseline;
    // Set only after the blob has decoded, passed validation, been applied, been stripped and been
    // re-encoded; an invalid record is later replaced by a copy of the other one.
    bool valid = false;
    // Taken from the document only together with a complete parsed baseline, and false otherwise.
    bool dirty = false;
};
} // namespace

namespace kestrel
{
// The bypass value is looked up once here; every reference passed in must outlive this object.
HostState::HostState (juce::AudioProcessorValueTreeState& parameterState, AbSlots& abSlots, juce::CriticalSection& lock,
                      std::atomic<bool>& panelFlag, std::atomic<int32_t>& shortcuts)
    : parameters (parameterState),
      slots (abSlots),
      stateLock (lock),
      optionsPanelOpen (panelFlag),
      shortcutCell (shortcuts),
      bypassValue (parameterState.getRawParameterValue (ids::bypass))
{
}

// False when there is no bypass parameter; read uses it wherever the document gives no bypass of
// its own.
bool HostState::bypassIsAtLeastHalf() const noexcept
{
    return bypassValue != nullptr && bypassValue->load() >= 0.5f;
}

void HostState::write (juce::MemoryBlock& destData)
{
    // Nothing thrown may reach the host; on failure the host gets no data.
    try
    {
        const juce::ScopedLock lock (stateLock);

        juce::XmlElement root (tags::root);
        root.setAttribute ("isStateA", slots.isStateA() ? "1" : "0");
        root.setAttribute ("globalBypassOn", bypassValue != nullptr && bypassValue->load() > 0.5f ? "1" : "0");
        // Each reference is written under both names; read takes the "Path" form first and falls
        // back to the short one.
        root.setAttribute ("presetAPath", slots.getSlotPresetPath (0));
        root.setAttribute ("presetBPath", slots.getSlotPresetPath (1));
        root.setAttribute ("presetA", slots.getSlotPresetPath (0));
        root.setAttribute ("presetB", slots.getSlotPresetPath (1));
        root.setAttribute ("infoPanelVisible", optionsPanelOpen.load() ? "1" : "0");
        // Only bit 0 of the shortcut cell is saved, as 0 or 1; the bit that marks a
        // shared-preference value is not saved.
        root.setAttribute ("uiShortcutsEnabled", juce::String (shortcutCell.load() & 1));
        root.setAttribute ("pluginVersion", hostState::versionWritten);

        // The stored blob of the active slot becomes the live state.
        slots.refreshActiveSlotBlob();

        // STATE_A then STATE_B, each in the base-64 text form that decodeBase64Block reads back.
        for (int s = 0; s < 2; ++s)
            root.createNewChildElement (juce::String ("STATE_") + slotLetters[s])
                ->addTextElement (slots.getStoredBlob (s).toBase64Encoding());

        auto* ui = root.createNewChildElement (tags::ui);
        const std::vector<float> values[2] = { slots.getSlotBaseline (0), slots.getSlotBaseline (1) };

        ui->setAttribute ("dirtyA", slots.isSlotDirty (0) ? 1 : 0);
        ui->setAttribute ("dirtyB", slots.isSlotDirty (1) ? 1 : 0);
        ui->setAttribute ("hasBaselineA", slots.hasSlotBaseline (0) ? 1 : 0);
        ui->setAttribute ("hasBaselineB", slots.hasSlotBaseline (1) ? 1 : 0);
        ui->setAttribute ("baselineA", hostState::baselineToText (values[0].data()));
        ui->setAttribute ("baselineB", hostState::baselineToText (values[1].data()));

        juce::AudioProcessor::copyXmlToBinary (root, destData);
    }
    catch (...)
    {
        destData.reset();
    }
}

void HostState::read (const void* data, int sizeInBytes)
{
    // Every failure is silent and leaves the previous state; nothing thrown may
    // reach the host. All checks run before the first change.
    try
    {
        const juce::ScopedLock lock (stateLock);

        // A size of zero or less skips parsing, and a null root then leaves everything unchanged.
        auto root = sizeInBytes > 0 ? readBinaryXml (data, (size_t) sizeInBytes) : nullptr;

        if (root == nullptr)
            return;

        // The older form is recognised by a root tag equal to the parameter tree's type.
        if (root->hasTagName (parameters.state.getType().toString()))
        {
            // The older form: the bare parameter tree goes into both slots.
            if (! validatePresetXml (*root, parameters, {}))
                return;

            juce::MemoryBlock blob;
            juce::AudioProcessor::copyXmlToBinary (*root, blob);

            auto converted = std::make_unique<juce::XmlElement> (tags::root);
            converted->createNewChildElement ("STATE_A")->addTextElement (blob.toBase64Encoding());
            converted->createNewChildElement ("STATE_B")->addTextElement (blob.toBase64Encoding());
            // The older form carries no bypass, so the current one is written into the converted
            // document and kept. It also has no isStateA, references or UI element, so slot A
            // becomes active, both references stay default and both baselines come from the
            // values.
            converted->setAttribute ("globalBypassOn", bypassIsAtLeastHalf() ? "1" : "0");
            root = std::move (converted);
        }
        else if (! root->hasTagName (tags::root))
        {
            return;
        }

        SlotLoadRecord records[2];
        // May be null. The dirty attribute below is read only after a full baseline was parsed,
        // which needs hasBaseline and so a non-null ui.
        const auto* ui = root->getChildByName (tags::ui);

        for (int s = 0; s < 2; ++s)
        {
            const juce::String letter (slotLetters[s]);
            auto& r = records[s];
            const auto* child = root->getChildByName ("STATE_" + letter);

            // Each continue in this loop leaves the record invalid.
            if (child == nullptr || ! hostState::decodeBase64Block (child->getAllSubText(), r.blob))
                continue;

            const auto element = readBinaryXml (r.blob.getData(), r.blob.getSize());

            if (element == nullptr || ! validatePresetXml (*element, parameters, {}))
                continue;

            r.tree = juce::ValueTree::fromXml (*element);

            if (! applyPresetTree (r.tree, parameters, { ids::bypass }))
                continue;

            // The stored blob is re-encoded from the stripped tree rather than kept as the
            // document's bytes.
            stripSlotOnlyKeys (r.tree);

            if (! treeToBinary (r.tree, r.blob))
                continue;

            r.valid = true;

            const auto hasBaseline = ui != nullptr && ui->getBoolAttribute ("hasBaseline" + letter);

            if (root->hasAttribute ("preset" + letter + "Path"))
                r.presetPath = root->getStringAttribute ("preset" + letter + "Path");
            else if (root->hasAttribute ("preset" + letter))
                r.presetPath = root->getStringAttribute ("preset" + letter);

            juce::StringArray tokens;

            if (ui != nullptr)
                tokens.addTokens (ui->getStringAttribute ("baseline" + letter), ",", "");

            std::vector<float> parsed;

            // A baseline is used only when hasBaseline is set and there are exactly
            // ids::numTracked tokens. A token that fails to parse stops the loop, and the short
            // result is discarded. Example: with 17 tokens of which the 9th fails, parsed holds 8
            // values and the fallback below runs.
            if (hasBaseline && tokens.size() == ids::numTracked)
            {
                for (auto& token : tokens)
                {
                    double number = 0.0;

                    if (! parsePresetNumber (token, number))
                        break;

                    parsed.push_back (juce::jlimit (0.0f, 1.0f, (float) number));
                }
            }

            if (parsed.size() == (size_t) ids::numTracked)
            {
                r.baseline = std::move (parsed);
                r.dirty = ui->getBoolAttribute ("dirty" + letter);
            }
            else
            {
                // No usable baseline: take it from the slot's own values; it restores clean.
                r.baseline.assign (ids::numTracked, 0.0f);

                for (size_t i = 0; i < (size_t) ids::numTracked; ++i)
                {
                    if (auto* parameter = parameters.getParameter (ids::tracked[i]))
                    {
                        // A missing child or value reads as 0.0, which is then snapped to the
                        // range and normalised; a tracked parameter absent from the state keeps 0.
                        const auto value = (double) r.tree.getChildWithProperty ("id", juce::String (ids::tracked[i])).getProperty ("value", 0.0);
                        const auto& range = parameter->getNormalisableRange();
                        r.baseline[i] = range.convertTo0to1 (range.snapToLegalValue ((float) value));
                    }
                }

                r.dirty = false;
            }
        }

        if (! records[0].valid && ! records[1].valid)
            return;

        // Slot B is named only when isStateA is present and false; a missing attribute names slot
        // A.
        const auto named = root->hasAttribute ("isStateA") && ! root->getBoolAttribute ("isStateA") ? 1 : 0;
        // Taken before the copies below, which would otherwise make the named slot look valid.
        const auto namedValid = records[named].valid;

        // Example: A unreadable, B valid, isStateA "1". Both records become B's, named is 0 and
        // not valid, so slot 1 becomes active.
        if (! records[0].valid)
            records[0] = records[1];
        if (! records[1].valid)
            records[1] = records[0];

        const auto bypassOn = root->hasAttribute ("globalBypassOn")
                                ? root->getBoolAttribute ("globalBypassOn")
                                : bypassIsAtLeastHalf();

        // From here on nothing can fail: apply everything in one pass.
        slots.swapStoredBlobs (records[0].blob, records[1].blob);
        // While this window is open, parameter changes caused by the apply below do not set the
        // active slot's dirty bits.
        slots.extendChangeSuppress (restoreSuppressMs);

        const auto active = namedValid ? named : 1 - named;
        slots.setActiveSlot (active);

        // A missing attribute counts as on; std::atoi gives 0 for text that does not start with a
        // number.
        const auto shortcuts = root->hasAttribute ("uiShortcutsEnabled")
                                 ? std::atoi (root->getStringAttribute ("uiShortcutsEnabled").toRawUTF8())
                                 : 1;
        // cell holds the last value seen, and a failed exchange reloads it. The loop ends without
        // writing once bit 1 is seen set. The value written is 0 or 1, so it leaves bit 1 clear.
        auto cell = shortcutCell.load();

        // A value that came from the shared preference file (bit 1) wins over the project.
        while ((cell & 2) == 0 && ! shortcutCell.compare_exchange_weak (cell, shortcuts != 0 ? 1 : 0))
        {
        }

        if (root->hasAttribute ("infoPanelVisible"))
            optionsPanelOpen.exchange (root->getBoolAttribute ("infoPanelVisible"));

        // The live state becomes the blob just stored for the active slot; the result of this call
        // is not checked.
        slots.applyActiveSlotBlob (slots.getStoredBlob (active));

        // Set after the slot blob is applied, since the slot trees were applied with bypass
        // excluded; setValueNotifyingHost also tells the host.
        if (auto* bypass = parameters.getParameter (ids::bypass))
            bypass->setValueNotifyingHost (bypassOn ? 1.0f : 0.0f);

        // Both slots get hasBaseline true, because every record now holds a full baseline, either
        // parsed or derived from its values.
        for (int s = 0; s < 2; ++s)
            slots.setSlotPresetInfo (s, records[s].presetPath, records[s].dirty, true, records[s].baseline);

        // Only the active slot is recomputed, against the live values just applied; the inactive
        // one keeps the dirty flag from the document.
        slots.recomputeSlotDirty (active);
        slots.clearChangeSuppress();
        // Flags a pending state change for the owner's next update tick.
        slots.markStateChanged();
    }
    catch (...)
    {
        // Out of memory while reading: the state stays as it was, or as far as it got.
    }
}
} // namespace kestrel
