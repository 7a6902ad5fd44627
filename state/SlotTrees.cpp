/*
 * Works on parameter trees. It reads one parameter value out of stored XML, checks and resets the
 * values in a ValueTree, removes or carries over single PARAM children, and converts trees to and
 * from the framework's binary XML. A value found in XML is passed through legalParameterValue
 * before it is normalised. Trees are edited with no undo manager.
 */
#include "state/SlotTrees.h"

#include "engine/ParameterTable.h"
#include "state/PresetFiles.h"

#include <cmath>

namespace
{
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
} // namespace

bool findParamValueInXml (const juce::XmlElement& element, const juce::String& id, float& out,
                          const juce::RangedAudioParameter* parameter)
{
    if (element.isTextElement())
        return false;

    // The tag matches in any case, but the id only exactly.
    if (element.getTagName().equalsIgnoreCase ("PARAM") && element.getStringAttribute ("id") == id)
    {
        double number = 0.0;

        if (parameter != nullptr && parsePresetNumber (element.getStringAttribute ("value"), number))
        {
            // The number goes through legalParameterValue for this parameter, then the parameter's
            // own range maps it to 0..1.
            out = parameter->convertTo0to1 (legalParameterValue (*parameter, number));
            return true;
        }

        // Returning false lets the caller's loop go on to this element's later siblings; only this
        // element's own children are skipped.
        return false;  // passed over, children included
    }

    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (findParamValueInXml (*child, id, out, parameter))
            return true;

    return false;
}

bool holdsOnlyFiniteValues (const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameterState)
{
    for (const auto& child : tree)
        if (parameterState.getParameter (child.getProperty (idProperty).toString()) != nullptr
            && child.hasProperty (valueProperty) && ! std::isfinite ((double) child.getProperty (valueProperty)))
            return false;

    return true;
}

void resetParamsToDefaults (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameterState)
{
    for (auto child : tree)
    {
        if (child.hasType (paramType))
        {
            if (auto* parameter = parameterState.getParameter (child.getProperty (idProperty).toString()))
            {
                const auto& range = parameter->getNormalisableRange();
                // Example: for a range of 0 to 10 with a normalised default of 0.5,
                // convertFrom0to1 gives 5. That value is snapped to the range and stored as a
                // double.
                const auto normalised = juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue());
                child.setProperty (valueProperty, (double) range.snapToLegalValue (range.convertFrom0to1 (normalised)), nullptr);
            }
        }

        // Every child is searched, PARAM or not, so PARAMs nested at any depth are reached.
        resetParamsToDefaults (child, parameterState);
    }
}

void stripSlotOnlyKeys (juce::ValueTree& tree)
{
    tree.removeProperty (slotMarkerProperty, nullptr);
    removeParamById (tree, kestrel::ids::bypass);
}

void removeParamById (juce::ValueTree& tree, const juce::String& id)
{
    // Counting down keeps the indices of the children not yet visited unchanged after a removal,
    // so every duplicate is removed.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);

        if (child.hasType (paramType) && child.getProperty (idProperty).toString() == id)
            tree.removeChild (i, nullptr);
    }
}

bool carryLiveParam (const juce::ValueTree& live, juce::ValueTree& slotTree, const juce::String& id)
{
    // The slot's old entry goes first, so when live has none the slot ends with none either.
    removeParamById (slotTree, id);

    for (const auto& child : live)
    {
        if (child.hasType (paramType) && child.getProperty (idProperty).toString() == id)
        {
            slotTree.appendChild (child.createCopy(), nullptr);
            return true;
        }
    }

    return false;
}

bool treeToBinary (const juce::ValueTree& tree, juce::MemoryBlock& out)
{
    const auto xml = tree.createXml();

    if (xml == nullptr)
    {
        out.reset();
        return false;
    }

    juce::AudioProcessor::copyXmlToBinary (*xml, out);
    // An empty block also counts as failure.
    return out.getSize() > 0;
}

std::unique_ptr<juce::XmlElement> readBinaryXml (const void* data, size_t sizeInBytes)
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356;  // the framework's wrapper header
    constexpr size_t headerSize = 8;

    // The header is a 4-byte little-endian magic number followed by a 4-byte text length. A block
    // holding only the header is refused.
    if (data == nullptr || sizeInBytes <= headerSize
        || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return nullptr;

    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto* text = static_cast<const char*> (data) + headerSize;

    // The subtraction cannot wrap, because sizeInBytes exceeds headerSize here. Example: 20 bytes
    // leave 12 for the text, so a declared length of 13 is refused. The length is capped at the
    // int maximum for the validity check.
    if (textLength == 0 || textLength > sizeInBytes - headerSize
        || ! juce::CharPointer_UTF8::isValidString (text, (int) std::min (textLength, (size_t) std::numeric_limits<int>::max())))
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (text, (int) textLength));
}
