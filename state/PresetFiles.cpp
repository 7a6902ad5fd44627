// Provisional: replaced by the preset library's own implementation when it lands.
#include "state/PresetFiles.h"

bool parsePresetNumber (const juce::String& text, double& value)
{
    const auto t = text.trim();
    auto p = t.getCharPointer();
    auto isDigit = [] (juce::juce_wchar c) { return c >= '0' && c <= '9'; };

    if (*p == '+' || *p == '-') ++p;
    int digits = 0;
    while (isDigit (*p)) { ++p; ++digits; }
    if (*p == '.') { ++p; while (isDigit (*p)) { ++p; ++digits; } }
    if (digits == 0) return false;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        int expDigits = 0;
        while (isDigit (*p)) { ++p; ++expDigits; }
        if (expDigits == 0) return false;
    }
    if (! p.isEmpty()) return false;
    value = t.getDoubleValue();
    return std::isfinite (value);
}

static const juce::RangedAudioParameter* findParameter (const juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return state.getParameter (id);
}

bool validatePresetXml (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& parameterState,
                        const juce::StringArray& legacyIds)
{
    if (! root.getTagName().equalsIgnoreCase (parameterState.state.getType().toString()))
        return false;

    std::vector<std::pair<juce::String, double>> seen;

    for (auto* child = root.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        const auto tag = child->isTextElement() ? juce::String() : child->getTagName();
        if (! tag.equalsIgnoreCase ("PARAM")) return false;
        if (child->getFirstChildElement() != nullptr) return false;
        if (! child->hasAttribute ("id") || ! child->hasAttribute ("value")) return false;
        const auto id = child->getStringAttribute ("id");
        if (id.isEmpty() || (findParameter (parameterState, id) == nullptr && ! legacyIds.contains (id))) return false;
        double number = 0;
        if (! parsePresetNumber (child->getStringAttribute ("value"), number)) return false;
        bool known = false;
        for (auto& [seenId, seenValue] : seen)
            if (seenId == id) { if (seenValue != number) return false; known = true; }
        if (! known) seen.emplace_back (id, number);
    }
    return true;
}

float legalParameterValue (const juce::RangedAudioParameter& parameter, double v)
{
    const auto& range = parameter.getNormalisableRange();
    const auto clamped = v < range.start ? (double) range.start : std::min (v, (double) range.end);
    return range.snapToLegalValue ((float) clamped);
}

void setParamInTree (juce::ValueTree& tree, const juce::String& parameterId, double v)
{
    auto child = tree.getChildWithProperty ("id", parameterId);
    if (! child.isValid())
    {
        child = juce::ValueTree ("PARAM");
        child.setProperty ("id", parameterId, nullptr);
        tree.appendChild (child, nullptr);
    }
    child.setProperty ("value", v, nullptr);
}

bool applyPresetTree (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameterState,
                      const juce::StringArray& excludedIds)
{
    if (tree.getType() != parameterState.state.getType()) return false;
    auto copy = tree.createCopy();
    juce::StringArray applied;
    for (int i = 0; i < copy.getNumChildren();)
    {
        auto child = copy.getChild (i);
        if (child.getType().toString() != "PARAM") { ++i; continue; }
        const auto id = child.getProperty ("id").toString();
        auto* p = parameterState.getParameter (id);
        if (p != nullptr && ! excludedIds.contains (id) && ! applied.contains (id))
        {
            double number = 0;
            if (! parsePresetNumber (child.getProperty ("value").toString(), number)) return false;
            child.setProperty ("value", legalParameterValue (*p, number), nullptr);
            applied.add (id);
            ++i;
        }
        else
        {
            copy.removeChild (i, nullptr);
        }
    }
    for (auto* param : parameterState.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        if (ranged == nullptr) continue;
        const auto id = ranged->getParameterID();
        if (excludedIds.contains (id) || applied.contains (id)) continue;
        const auto& range = ranged->getNormalisableRange();
        setParamInTree (copy, id, range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, ranged->getDefaultValue()))));
    }
    tree = copy;
    return true;
}
