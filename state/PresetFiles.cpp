/*
 * Reads, checks and completes stored parameter trees. A preset file goes through readPresetFile:
 * the XML is parsed, validatePresetXml checks its shape with parsePresetNumber as its number
 * reader, migrateLegacyParameters rewrites legacy identifiers through setParamInTree, and
 * applyPresetTree builds a cleaned copy whose values legalParameterValue clamps and snaps, with
 * missing parameters at their defaults. The anonymous namespace holds the tree's type and property
 * identifiers and the constants of the legacy conversion. preparePresetTarget stands apart: it
 * checks a save target's folder and write access before anything is written.
 */
#include "state/PresetFiles.h"

#include "engine/ParameterTable.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
// setParamInTree gives every new child exactly this type, and applyPresetTree keeps children only
// under it; validation compares against it in any letter case.
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// Older presets stored the gains under other names, the limiter as an on/off
// "Clipper" and the ratio as a number.
constexpr const char* legacyInputGainId = "InGain";
constexpr const char* legacyOutputGainId = "OutGain";
constexpr const char* legacyClipperId = "Clipper";
constexpr const char* legacyRatioId = "RatioFloat";

// Migrated legacy gains are limited to plus or minus 30 dB before they are written under the
// current identifiers: an "InGain" of 42 becomes 30, one of -50 becomes -30.
constexpr double legacyGainLimitDb = 30.0;
constexpr double legacyClipperOnThreshold = 0.5;

// The smallest legacy ratio that counts as "SMASH"; below it the nearest of the
// ratio choices below "SMASH". Legacy ratios are limited to 1.5..100 first.
constexpr double legacySmashRatio = 50.0;
// With legacySmashRatio, every legacy ratio from 50 to 100, or above 100 before the limit, ends up
// as "SMASH".
constexpr double legacyRatioMaximum = 100.0;

// Callers pass indexes from 0 up to smashRatioIndex - 1.
double choiceRatio (int index) noexcept { return kestrel::params::ratioChoices[(size_t) index].ratio; }

// Only the ASCII digits count, so digits of other scripts fail the parser.
bool isDecimalDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

// The state's parameters in the processor's parameter order.
juce::Array<juce::RangedAudioParameter*> parametersOf (const juce::AudioProcessorValueTreeState& parameterState)
{
    juce::Array<juce::RangedAudioParameter*> result;

    // Walks the processor's parameters in its order and keeps a parameter only when the state
    // returns that same object for its id, so parameters the state does not own are skipped.
    for (auto* parameter : parameterState.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (parameterState.getParameter (ranged->paramID) == ranged)
                result.add (ranged);

    return result;
}

std::optional<double> firstValueOf (const juce::ValueTree& tree, const char* parameterId)
{
    // Takes the first child carrying the id, whatever its type. getDoubleValue is lenient, but
    // readPresetFile has already passed every value through parsePresetNumber before migration
    // reads it.
    const auto child = tree.getChildWithProperty (idProperty, juce::String (parameterId));

    if (! child.isValid())
        return std::nullopt;

    return child.getProperty (valueProperty).toString().getDoubleValue();
}
} // namespace

//==============================================================================
bool parsePresetNumber (const juce::String& text, double& value)
{
    // Blanks around the number are dropped here, so " 1.5 " is accepted.
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();

    if (*p == '+' || *p == '-')
        ++p;

    // Digits before and after the point are counted together, so ".5" and "5." pass while ".", "+"
    // and an empty text fail.
    int mantissaDigits = 0;

    for (; isDecimalDigit (*p); ++p)
        ++mantissaDigits;

    if (*p == '.')
        for (++p; isDecimalDigit (*p); ++p)
            ++mantissaDigits;

    if (mantissaDigits == 0)
        return false;

    // An exponent needs at least one digit: "1e-3" passes, "1e" and "1e+" fail.
    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '+' || *p == '-')
            ++p;

        int exponentDigits = 0;

        for (; isDecimalDigit (*p); ++p)
            ++exponentDigits;

        if (exponentDigits == 0)
            return false;
    }

    // Anything left over fails, such as the unit in "1.5dB" or the inner blank in "1 5".
    if (! p.isEmpty())
        return false;

    // The grammar is already checked, so the plain conversion suffices; the finite test rejects
    // any result that is infinite or NaN.
    value = trimmed.getDoubleValue();
    return std::isfinite (value);
}

bool validatePresetXml (const juce::XmlElement& root,
                        const juce::AudioProcessorValueTreeState& parameterState,
                        const juce::StringArray& legacyIds)
{
    // The root tag must equal the state's type name, ignoring letter case.
    if (! root.getTagName().equalsIgnoreCase (parameterState.state.getType().toString()))
        return false;

    std::vector<std::pair<juce::String, double>> seen;

    // Text children come through as elements with an empty tag, so they fail the tag test.
    for (const auto* child : root.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase (paramType.toString()))
            return false;

        // A PARAM element may carry no nested elements.
        if (child->getNumChildElements() > 0)
            return false;

        if (! child->hasAttribute (idProperty.toString()) || ! child->hasAttribute (valueProperty.toString()))
            return false;

        const auto id = child->getStringAttribute (idProperty.toString());

        // Legacy identifiers pass only here; applyPresetTree later drops their children.
        if (id.isEmpty() || (parameterState.getParameter (id) == nullptr && ! legacyIds.contains (id)))
            return false;

        double number = 0.0;

        if (! parsePresetNumber (child->getStringAttribute (valueProperty.toString()), number))
            return false;

        // A repeated identifier is allowed only with an equal number: "1" and "1.0" both parse to
        // 1.0 and pass, while "1" and "2" reject the whole file.
        const auto previous = std::find_if (seen.begin(), seen.end(), [&id] (const auto& entry) { return entry.first == id; });

        if (previous == seen.end())
            seen.emplace_back (id, number);
        else if (previous->second != number)
            return false;
    }

    return true;
}

const juce::StringArray& legacyPresetIds()
{
    static const juce::StringArray ids { legacyClipperId, legacyInputGainId, legacyOutputGainId, legacyRatioId };
    return ids;
}

float legalParameterValue (const juce::RangedAudioParameter& parameter, double v)
{
    const auto& range = parameter.getNormalisableRange();

    // Written so that NaN, which no comparison holds for, lands on the start.
    const auto clamped = v >= (double) range.start ? std::min (v, (double) range.end) : (double) range.start;
    // A value above the range's end becomes the end and is then snapped onto the range's legal
    // values.
    return range.snapToLegalValue ((float) clamped);
}

void setParamInTree (juce::ValueTree& tree, const juce::String& parameterId, double v)
{
    // Matches the first child of any type, so a non-PARAM child carrying this id receives the
    // value.
    auto child = tree.getChildWithProperty (idProperty, parameterId);

    if (! child.isValid())
    {
        child = juce::ValueTree (paramType);
        child.setProperty (idProperty, parameterId, nullptr);
        tree.appendChild (child, nullptr);
    }

    child.setProperty (valueProperty, v, nullptr);
}

bool applyPresetTree (juce::ValueTree& tree,
                      const juce::AudioProcessorValueTreeState& parameterState,
                      const juce::StringArray& excludedIds)
{
    if (tree.getType() != parameterState.state.getType())
        return false;

    // All edits go to a copy, so on any false return 'tree' still holds its old contents.
    auto copy = tree.createCopy();
    juce::StringArray applied;

    // The index advances only when a child is kept; a removal shifts the next child into slot i.
    for (int i = 0; i < copy.getNumChildren();)
    {
        auto child = copy.getChild (i);

        // Validation takes "param" in any case; apply what it accepted, under the exact type.
        if (! child.hasType (paramType) && child.getType().toString().equalsIgnoreCase (paramType.toString()))
        {
            // The renamed child is inserted at the same position, so child order is preserved.
            juce::ValueTree renamed (paramType);
            renamed.copyPropertiesFrom (child, nullptr);
            copy.removeChild (i, nullptr);
            copy.addChild (renamed, i, nullptr);
            child = renamed;
        }

        const auto id = child.getProperty (idProperty).toString();
        auto* parameter = child.hasType (paramType) ? parameterState.getParameter (id) : nullptr;

        if (parameter == nullptr || excludedIds.contains (id) || applied.contains (id))
        {
            // Unknown (legacy) and excluded identifiers, repeats, and any child that is
            // not a PARAM: the parameter state would otherwise bind a parameter to
            // whichever child carries its id, whatever its type.
            copy.removeChild (i, nullptr);
            continue;
        }

        double number = 0.0;

        // One value that fails the strict parser aborts the whole apply.
        if (! parsePresetNumber (child.getProperty (valueProperty).toString(), number))
            return false;

        // The stored value becomes the clamped and snapped float, replacing the text.
        child.setProperty (valueProperty, legalParameterValue (*parameter, number), nullptr);
        // Recorded so that a later child with the same id is dropped: the first occurrence wins.
        applied.add (id);
        ++i;
    }

    // Second pass: each parameter of the state that no kept child supplied and that is not
    // excluded gets a child with its default.
    for (auto* parameter : parametersOf (parameterState))
    {
        const auto& id = parameter->paramID;

        if (excludedIds.contains (id) || applied.contains (id))
            continue;

        // The normalised default is limited to 0..1 before conversion and then snapped to a legal
        // plain value.
        const auto normalisedDefault = juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue());
        const auto plainDefault = parameter->getNormalisableRange().snapToLegalValue (parameter->convertFrom0to1 (normalisedDefault));
        setParamInTree (copy, id, plainDefault);
    }

    tree = copy;
    return true;
}

int ratioIndexForLegacyRatio (double ratio)
{
    // A ratio below the first choice is raised to it and one above 100 is limited to 100, so 1.0
    // is treated as the first choice's ratio.
    const auto m = ratio < choiceRatio (0) ? choiceRatio (0) : std::min (ratio, legacyRatioMaximum);

    // Anything from 50 upwards, 60 for example, maps straight to "SMASH" without a search.
    if (m >= legacySmashRatio)
        return kestrel::params::smashRatioIndex;

    int nearest = 0;

    // The strict comparison keeps the earlier index on a tie.
    for (int i = 1; i < kestrel::params::smashRatioIndex; ++i)
        if (std::abs (choiceRatio (i) - m) < std::abs (choiceRatio (nearest) - m))
            nearest = i;

    return nearest;
}

void migrateLegacyParameters (juce::ValueTree& tree)
{
    // Each legacy value present overwrites the first child carrying the current identifier or
    // appends one, which is why a legacy value wins.
    if (const auto v = firstValueOf (tree, legacyInputGainId))
        setParamInTree (tree, kestrel::ids::inputGain, juce::jlimit (-legacyGainLimitDb, legacyGainLimitDb, *v));

    if (const auto v = firstValueOf (tree, legacyOutputGainId))
        setParamInTree (tree, kestrel::ids::outputGain, juce::jlimit (-legacyGainLimitDb, legacyGainLimitDb, *v));

    if (const auto v = firstValueOf (tree, legacyClipperId))
        setParamInTree (tree, kestrel::ids::limiterMode, *v >= legacyClipperOnThreshold ? kestrel::params::limiterSafe : kestrel::params::limiterOff);

    if (const auto v = firstValueOf (tree, legacyRatioId))
        setParamInTree (tree, kestrel::ids::ratio, ratioIndexForLegacyRatio (*v));
}

std::optional<juce::ValueTree> readPresetFile (const juce::File& file,
                                               const juce::AudioProcessorValueTreeState& parameterState)
{
    if (! file.existsAsFile())
        return std::nullopt;

    juce::XmlDocument document (file);
    const auto element = document.getDocumentElement();

    // Legacy identifiers are allowed at this stage because migration runs only after validation.
    if (element == nullptr || ! validatePresetXml (*element, parameterState, legacyPresetIds()))
        return std::nullopt;

    auto tree = juce::ValueTree::fromXml (*element);

    if (! tree.isValid())
        return std::nullopt;

    migrateLegacyParameters (tree);
    // The slot marker is removed so that a preset can never carry it into the live state.
    tree.removeProperty (slotMarkerProperty, nullptr);

    // An empty exclusion list means every parameter of the state appears exactly once in the
    // result.
    if (! applyPresetTree (tree, parameterState, {}))
        return std::nullopt;

    return tree;
}

PresetResult preparePresetTarget (const juce::File& target)
{
    const auto folder = target.getParentDirectory();

    // An empty target has no folder of its own: creating "its" folder would
    // create at the file-system root.
    if (target == juce::File() || (! folder.isDirectory() && ! folder.createDirectory().wasOk()))
        return { PresetResult::folderNotCreatable, "Failed to create preset parent directory." };

    // An existing target must itself be writable; a new target needs a writable folder.
    const auto writable = target.existsAsFile() ? target.hasWriteAccess() : folder.hasWriteAccess();

    if (! writable)
        return { PresetResult::notWritable, "Write access denied for preset target." };

    return {};
}
