/*
 * Wraps one hosted plug-in instance, loaded from a VST3 bundle or adopted from another loader, and
 * drives it by string ids. idOf names each hosted parameter, trying the known Kestrel ids through
 * the numeric ids JUCE's VST3 wrapper derives from them, then the host bypass, LV2 port symbols
 * and finally a '#' number. findParameter, setParameterFromText and describeParameters all go
 * through that naming. loadParameterTree packs a preset tree into the component block of the
 * host's state XML, sets it, and checks that the parameters read back what the tree holds.
 */
#include "PluginHost.h"

#include "engine/ParameterTable.h"
#include "state/PresetFiles.h"

namespace
{
// The numeric VST3 id that JUCE's wrapper gives a parameter with this string id
// (its hash code with the sign bit cleared, for hosts that dislike negative ids).
juce::String vst3IdFor (const juce::String& id)
{
    // hashCode is signed; the cast and mask keep the low 31 bits, so the decimal text is never
    // negative, and idOf compares it with getParameterID.
    const auto hash = static_cast<juce::uint32> (id.hashCode()) & 0x7fffffffu;
    return juce::String (hash);
}

bool looksLikeNumber (const juce::String& text)
{
    // A decimal number with an optional unit after it: "-20", "8", "2.5 kHz", "50%".
    const auto t = text.trim();
    // Traced: "2.5 kHz" takes the digits 2 and 5 and one point, stops at the space and leaves
    // "kHz", all letters, so it passes. "1e3" stops at 'e' and leaves "e3", whose digit fails it;
    // "1.2.3" leaves ".3"; a lone "-" has no digits.
    int i = 0;

    if (t[i] == '+' || t[i] == '-')
        ++i;

    int digits = 0;
    bool point = false;

    for (; i < t.length(); ++i)
    {
        const auto c = t[i];

        if (juce::CharacterFunctions::isDigit (c))
            ++digits;
        else if (c == '.' && ! point)
            point = true;
        else
            break;
    }

    return digits > 0 && t.substring (i).trim().containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ%");
}

juce::String textOf (const juce::AudioProcessorParameter& parameter, float normalised)
{
    // 1024 is the longest text allowed, so value texts are not cut short.
    return parameter.getText (normalised, 1024);
}
} // namespace

PluginHost::PluginHost (std::unique_ptr<juce::AudioPluginInstance> instanceToUse)
    : plugin (std::move (instanceToUse))
{
}

std::unique_ptr<PluginHost> PluginHost::load (const juce::File& bundle, double sampleRate, int blockSize,
                                              juce::String& error)
{
    // exists rather than existsAsFile, as a VST3 bundle is usually a folder.
    if (! bundle.exists())
    {
        error = "plug-in bundle not found: " + bundle.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        error = "not a loadable VST3 bundle: " + bundle.getFullPathName();
        return nullptr;
    }

    juce::String loadError;
    // Only the first type the bundle declares is loaded.
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, loadError);

    if (instance == nullptr)
    {
        error = "the plug-in did not load: " + (loadError.isNotEmpty() ? loadError : bundle.getFullPathName());
        return nullptr;
    }

    return std::unique_ptr<PluginHost> (new PluginHost (std::move (instance)));
}

std::unique_ptr<PluginHost> PluginHost::adopt (std::unique_ptr<juce::AudioPluginInstance> instance)
{
    // A null instance stays null, so the caller reports the loader's own error message.
    return instance == nullptr ? nullptr : std::unique_ptr<PluginHost> (new PluginHost (std::move (instance)));
}

bool PluginHost::setChannelCount (int numChannels, juce::String& error)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono()
                   : numChannels == 2 ? juce::AudioChannelSet::stereo()
                                      : juce::AudioChannelSet::discreteChannels (numChannels);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    // The plug-in needs exactly one input bus and one output bus, both given the same layout; a
    // count that setBusesLayout refuses ends here too.
    if (plugin->getBusCount (true) != 1 || plugin->getBusCount (false) != 1 || ! plugin->setBusesLayout (layout))
    {
        error = "unsupported channel count " + juce::String (numChannels) + ": the plug-in takes "
              + "mono or stereo";
        return false;
    }

    return true;
}

juce::String PluginHost::idOf (juce::AudioProcessorParameter& parameter) const
{
    // The order below decides which name a parameter gets: a known Kestrel id first, then the host
    // bypass, then an LV2 symbol, then the raw id.
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
    {
        const auto numericId = hosted->getParameterID();

        // Each parameter is compared with every known id, so findParameter costs the number of
        // parameters times the number of ids.
        for (auto* id : kestrel::ids::all)
            if (vst3IdFor (id) == numericId)
                return id;

        if (&parameter == plugin->getBypassParameter())
            return "(host-bypass)";

        // JUCE's LV2 hosting names a control port "sym:" and its symbol.
        if (numericId.startsWith ("sym:"))
            return numericId.fromFirstOccurrenceOf ("sym:", false, false);

        return "#" + numericId;
    }

    // A parameter without a host-side id is named by its index, e.g. "#3".
    return "#" + juce::String (parameter.getParameterIndex());
}

juce::AudioProcessorParameter* PluginHost::findParameter (const juce::String& id) const
{
    // Linear search with the first match winning; an id must be spelled exactly as --list prints
    // it.
    for (auto* parameter : plugin->getParameters())
        if (idOf (*parameter) == id)
            return parameter;

    return nullptr;
}

bool PluginHost::setParameterFromText (const juce::String& id, const juce::String& text, juce::String& error)
{
    auto* parameter = findParameter (id);

    if (parameter == nullptr)
    {
        error = "unknown parameter id \"" + id + "\" (see --list)";
        return false;
    }

    const auto wanted = text.trim();
    bool understood = false;

    if (parameter->isDiscrete())
    {
        // A choice or switch takes one of its own value texts; a switch shown as
        // On/Off also takes true/false and 1/0.
        const auto numSteps = std::max (2, parameter->getNumSteps());
        juce::StringArray stepTexts;

        for (int step = 0; step < numSteps; ++step)
            stepTexts.add (textOf (*parameter, (float) step / (float) (numSteps - 1)));

        const auto isOnOff = numSteps == 2 && stepTexts[0] == "Off" && stepTexts[1] == "On";
        const auto synonym = wanted.equalsIgnoreCase ("true") || wanted == "1" ? juce::String ("On")
                           : wanted.equalsIgnoreCase ("false") || wanted == "0" ? juce::String ("Off")
                                                                                : juce::String();
        // Step texts match ignoring case; the synonyms count only on a plain Off/On switch, so "1"
        // on a three-way choice is refused.
        const auto matched = stepTexts.contains (wanted, true) ? wanted
                           : (isOnOff && synonym.isNotEmpty()) ? synonym
                                                               : juce::String();

        if (matched.isNotEmpty())
        {
            const auto value = parameter->getValueForText (matched);
            // Checks that getValueForText does not land on another step: the value is set only
            // when its text reads back as the one asked for.
            understood = textOf (*parameter, value).equalsIgnoreCase (matched);

            if (understood)
                parameter->setValueNotifyingHost (value);
        }

        if (! understood)
        {
            error = "parameter \"" + id + "\" refuses \"" + text + "\" (one of: " + stepTexts.joinIntoString (", ") + ")";
            return false;
        }

        return true;
    }

    // A continuous parameter takes a number with an optional unit, or its own text
    // for a value (such as "Off").
    const auto value = parameter->getValueForText (wanted);
    // A number is accepted with whatever value the plug-in parses from it; any other text must
    // read back unchanged, such as "Off" on a parameter that shows that word at one end of its
    // range.
    understood = looksLikeNumber (wanted) || textOf (*parameter, value).equalsIgnoreCase (wanted);

    if (! understood)
    {
        error = "parameter \"" + id + "\" refuses \"" + text + "\": give a number, e.g. " + id + "="
              + textOf (*parameter, parameter->getDefaultValue());
        return false;
    }

    parameter->setValueNotifyingHost (value);
    return true;
}

bool PluginHost::loadParameterTree (juce::ValueTree tree, const juce::AudioProcessorValueTreeState& parameterState,
                                    juce::String& error)
{
    // The tree is a copy; writing the plug-in's current bypass into it keeps a preset from
    // switching the bypass. Without a bypass parameter the tree goes in unchanged.
    if (auto* bypass = findParameter (kestrel::ids::bypass))
        setParamInTree (tree, kestrel::ids::bypass, bypass->getValue() >= 0.5f ? 1.0 : 0.0);

    const auto xml = tree.createXml();

    if (xml == nullptr)
    {
        error = "cannot serialise the preset";
        return false;
    }

    juce::MemoryBlock componentState;
    // copyXmlToBinary gives the binary form that getXmlFromBinary reads back.
    juce::AudioProcessor::copyXmlToBinary (*xml, componentState);
    setComponentState (componentState);

    // Every parameter must now read what the tree holds.
    constexpr float tolerance = 1.0e-5f;  // normalised; a float's rounding, far below any step

    // Children whose id the offline parameter state or the plug-in lacks are skipped. The rest are
    // compared in normalised units, with the tree's plain value converted through the offline
    // state's range.
    for (const auto& child : tree)
    {
        const auto id = child.getProperty ("id").toString();
        auto* expected = parameterState.getParameter (id);
        auto* hosted = findParameter (id);

        if (expected == nullptr || hosted == nullptr)
            continue;

        const auto wanted = expected->convertTo0to1 ((float) child.getProperty ("value"));

        if (std::abs (hosted->getValue() - wanted) > tolerance)
        {
            error = "the plug-in did not take the preset (" + id + " reads " + textOf (*hosted, hosted->getValue())
                  + ", not " + textOf (*hosted, wanted) + ")";
            return false;
        }
    }

    return true;
}

// JUCE's VST3 hosting keeps a plug-in's state as base-64 blocks of the VST3
// component and controller inside one XML document. The component's block is
// what the plug-in's own getStateInformation writes; the controller follows it.
namespace
{
constexpr const char* hostStateTag = "VST3PluginState";
constexpr const char* componentStateTag = "IComponent";
} // namespace

juce::MemoryBlock PluginHost::getComponentState()
{
    juce::MemoryBlock data;
    // When the state holds no readable XML or no component block, the result is an empty block.
    plugin->getStateInformation (data);

    juce::MemoryBlock componentState;

    if (const auto hostState = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize()))
        if (auto* block = hostState->getChildByName (componentStateTag))
            componentState.fromBase64Encoding (block->getAllSubText());

    return componentState;
}

void PluginHost::setComponentState (const juce::MemoryBlock& componentState)
{
    // Only the component block is written, with no controller block after it.
    juce::XmlElement hostState (hostStateTag);
    hostState.createNewChildElement (componentStateTag)->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (hostState, data);
    plugin->setStateInformation (data.getData(), (int) data.getSize());
}

juce::String PluginHost::describeParameters() const
{
    juce::String out;
    // Fixed columns of 18, 34 and 14 characters; paddedRight only pads, so a longer text pushes
    // the rest of its row along.
    out << juce::String ("id").paddedRight (' ', 18) << juce::String ("name").paddedRight (' ', 34)
        << juce::String ("value").paddedRight (' ', 14) << "default\n";

    for (auto* parameter : plugin->getParameters())
    {
        out << idOf (*parameter).paddedRight (' ', 18)
            << parameter->getName (64).paddedRight (' ', 34)
            << textOf (*parameter, parameter->getValue()).paddedRight (' ', 14)
            << textOf (*parameter, parameter->getDefaultValue()) << "\n";
    }

    return out;
}
