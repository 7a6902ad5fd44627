#pragma once

// The colours that several interface pieces share. Each piece names the ones it
// draws with; a colour used by one piece only stays with that piece.

#include <juce_graphics/juce_graphics.h>

namespace BrenUI::Palette
{
inline const juce::Colour nearBlack  { 0xff1c1c1c };
inline const juce::Colour charcoal   { 0xff2d2d2d };
inline const juce::Colour darkGrey   { 0xff383838 };
inline const juce::Colour midGrey    { 0xff4c4c4c };
inline const juce::Colour lightGrey  { 0xff8e8e8e };
inline const juce::Colour cream      { 0xfff2f0e9 }; // light text
inline const juce::Colour green      { 0xff21833c };
inline const juce::Colour lightGreen { 0xff519d6a };
inline const juce::Colour pink       { 0xffd368ac }; // accent
} // namespace BrenUI::Palette
