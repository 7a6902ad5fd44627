#pragma once

// Stack blur: a box-like blur that approaches a Gaussian, one pass along every
// row and one along every column, in place. The panel shadows use it.

#include <juce_graphics/juce_graphics.h>

namespace BrenUI
{
constexpr int minimumStackBlurRadius = 2;
constexpr int maximumStackBlurRadius = 254;

// Each blurs every channel of the image's pixels (ARGB: four, premultiplied;
// RGB: three; single channel: one). Radius in pixels, 2..254: callers clamp.
void stackBlurARGB (juce::Image& image, int radius);
void stackBlurRGB (juce::Image& image, int radius);
void stackBlurSingleChannel (juce::Image& image, int radius);
} // namespace BrenUI
