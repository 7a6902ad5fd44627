/*
 * Paints into a cleared ARGB image through a callback, then compares or measures the result. The
 * helpers find the worst per-channel difference between two images or two colours, and the bounds
 * of the pixels above an alpha threshold, from which blankness follows. A PrintTo overload makes
 * gtest show colours by name in failure messages.
 */
#pragma once

// Painting into images and reading the result back, for the toolkit tests.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>

namespace kestrel::test
{
inline juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    // The true argument clears the image, so any pixel not painted stays fully transparent.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

// Largest difference of any channel of any pixel (premultiplied bytes).
inline int maxPixelDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return 256;

    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    int worst = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            for (int c = 0; c < pa.pixelStride; ++c)
                worst = std::max (worst, std::abs ((int) pa.getPixelPointer (x, y)[c] - (int) pb.getPixelPointer (x, y)[c]));

    return worst;
}

// Largest channel difference between two colours, alpha included.
inline int colourDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs ((int) a.getAlpha() - (int) b.getAlpha()), std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()), std::abs ((int) a.getBlue() - (int) b.getBlue()) });
}

// The smallest rectangle holding every pixel whose alpha is above threshold.
inline juce::Rectangle<int> opaqueBounds (const juce::Image& image, int threshold = 0)
{
    // Starts from an inverted box. If no pixel passes, right stays -1, which gives an empty
    // rectangle.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if ((int) image.getPixelAt (x, y).getAlpha() > threshold)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }

    // The + 1 turns the last pixels found into exclusive edges. Worked: a single pixel at (3, 5)
    // gives the rectangle (3, 5, 1, 1).
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

// Blank means that no pixel has an alpha above 0.
inline bool isBlank (const juce::Image& image) { return opaqueBounds (image).isEmpty(); }
} // namespace kestrel::test

namespace juce
{
// gtest finds PrintTo by argument-dependent lookup, so the overload must live in namespace juce.
inline void PrintTo (const Colour& colour, std::ostream* os) { *os << colour.toDisplayString (true); }
} // namespace juce
