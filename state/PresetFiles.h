#pragma once

// Preset trees: the strict number parser, the structural check, the legacy
// identifiers of older presets and the completion of a parameter tree. The
// preset loader, the host-state restore and the A/B slots all read stored values
// through these functions, so a value means the same wherever it was stored.
// Free functions, no state of their own; they run on the calling thread and take
// no lock beyond what the parameter state takes itself.

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** The property that the live parameter tree may carry to mark slot A; it is
    never part of a preset. */
inline constexpr const char* slotMarkerProperty = "isStateA";

/** The result of a preset save: code 0 for success, otherwise one of the codes
    below with a message for the user. The editor picks its dialog by the code. */
struct PresetResult
{
    enum Code
    {
        ok = 0,
        notAUserPreset = 1,
        folderNotCreatable = 2,
        notWritable = 3,
        temporaryNotOpened = 4,
        writeFailed = 5,
        replaceFailed = 6,
        notSerialisable = 7
    };

    int code = ok;
    juce::String message;

    bool wasOk() const noexcept { return code == ok; }
};

/** True, with the number in 'value', when the text (blanks around it allowed) is a
    strict decimal number: optional sign, digits with at most one point, an optional
    exponent, nothing else, and a finite result. On false 'value' is unspecified. */
bool parsePresetNumber (const juce::String& text, double& value);

/** True when 'root' has the shape of a stored parameter tree: root tag "PARAMETERS_V2"
    (any case), only empty "PARAM" children (any case) with an "id" that names a
    parameter of the state or one of 'legacyIds', and a "value" that passes
    parsePresetNumber; an identifier given twice must carry the same number. */
bool validatePresetXml (const juce::XmlElement& root,
                        const juce::AudioProcessorValueTreeState& parameterState,
                        const juce::StringArray& legacyIds);

/** The identifiers of older presets that the preset loader accepts and converts. */
const juce::StringArray& legacyPresetIds();

/** v clamped into the parameter's range and snapped to a legal value. */
float legalParameterValue (const juce::RangedAudioParameter& parameter, double v);

/** Sets "value" on the first child (of any type) whose "id" is 'parameterId', or
    appends a new "PARAM" child for it when there is none. */
void setParamInTree (juce::ValueTree& tree, const juce::String& parameterId, double v);

/** Makes 'tree' a complete, legal parameter tree: every parameter of the state but
    the excluded ones exactly once, values clamped and snapped, missing ones at their
    defaults; unknown, excluded, repeated and non-"PARAM" children are dropped. On
    success 'tree' refers to the cleaned copy (its listeners move along); on false
    (wrong root type, a value that does not parse) it is left as it was. */
bool applyPresetTree (juce::ValueTree& tree,
                      const juce::AudioProcessorValueTreeState& parameterState,
                      const juce::StringArray& excludedIds);

/** Rewrites the legacy identifiers of an older preset into their current
    parameters ("InGain", "OutGain", "Clipper", "RatioFloat"); a legacy value wins
    over a value stored under the current identifier. The legacy children stay
    (applyPresetTree drops them). */
void migrateLegacyParameters (juce::ValueTree& tree);

/** The ratio choice index nearest to a legacy ratio value; a tie keeps the lower ratio. */
int ratioIndexForLegacyRatio (double ratio);

/** Reads a preset file the way the loader does: parsed, checked, legacy identifiers
    migrated and completed against the parameter state. Nothing when the file is
    missing, a folder, not XML or not a valid preset. The stored "Bypass" is in the
    result; the loader replaces it with the live one. */
std::optional<juce::ValueTree> readPresetFile (const juce::File& file,
                                               const juce::AudioProcessorValueTreeState& parameterState);

/** Step one of every write into the presets folder: the target's folder exists or
    is created (code 2 otherwise) and the target, when it exists as a file, or else
    its folder, is writable (code 3 otherwise). */
PresetResult preparePresetTarget (const juce::File& target);
