/*
 * Blurs an image in place: every row, then every column, runs through LineBlur, which replaces
 * each pixel with a triangle-weighted average of the 2r + 1 pixels around it. LineBlur keeps three
 * running sums, so each output costs the same number of additions at any radius. It divides by (r
 * + 1)^2 with a multiply and shift taken from DivisionTable. Pixels beyond either end repeat the
 * end pixel. The three public functions choose how many bytes of each pixel are blurred.
 */
#include "ui/StackBlur.h"

#include <array>
#include <cstdint>
#include <vector>

namespace BrenUI
{
namespace
{
// The published algorithm divides each weighted sum by (radius + 1)^2 as a
// multiply and a shift: shift = 9 + floor(log2((r + 1)^2)), multiplier =
// ceil(2^shift / (r + 1)^2). This reproduces its table of 255 pairs
// (512/9, 512/11, 456/12, 512/13, 328/13, ...).
struct DivisionTable
{
    std::array<std::uint32_t, maximumStackBlurRadius + 1> multiplier {};
    std::array<std::uint32_t, maximumStackBlurRadius + 1> shift {};

    constexpr DivisionTable()
    {
        for (std::uint32_t r = 0; r <= maximumStackBlurRadius; ++r)
        {
            // For r = 4: weightSum is 25, log2 ends at 4 because 25 >> 5 is 0, shift is 13, and
            // the multiplier is ceil(8192 / 25) = 328.
            const std::uint64_t weightSum = (std::uint64_t) (r + 1) * (r + 1);
            std::uint32_t log2 = 0;

            while ((weightSum >> (log2 + 1)) != 0)
                ++log2;

            shift[r] = 9 + log2;
            const std::uint64_t scale = (std::uint64_t) 1 << shift[r];
            // Adding weightSum - 1 before dividing gives the integer ceiling.
            multiplier[r] = (std::uint32_t) ((scale + weightSum - 1) / weightSum);
        }
    }
};

// Built at compile time, so the static_asserts below can check it.
constexpr DivisionTable divisionTable;

static_assert (divisionTable.multiplier[0] == 512 && divisionTable.multiplier[2] == 456
               && divisionTable.multiplier[4] == 328 && divisionTable.multiplier[254] == 259);
static_assert (divisionTable.shift[1] == 11 && divisionTable.shift[4] == 13 && divisionTable.shift[254] == 24);

// Blurs `count` pixels spaced `step` bytes apart, each of Channels bytes.
template <size_t Channels>
class LineBlur
{
public:
    explicit LineBlur (int radiusToUse)
        : radius (radiusToUse),
          ring ((size_t) (2 * radius + 1)),
          multiplier (divisionTable.multiplier[(size_t) radius]),
          shift (divisionTable.shift[(size_t) radius])
    {
    }

    void run (std::uint8_t* first, int count, int step)
    {
        // Indices outside 0..count-1 are clamped, so the edges repeat the border pixel.
        const auto pixel = [&] (int i) { return first + (ptrdiff_t) juce::jlimit (0, count - 1, i) * step; };
        const int ringSize = 2 * radius + 1;
        Sums sum {}, sumIn {}, sumOut {};

        // The ring holds pixels -r..r around the current one; the weights rise
        // from 1 at the edges to r + 1 in the middle.
        for (int i = 0; i <= radius; ++i)
        {
            // The whole left half, centre included, starts as copies of pixel 0 with weights 1 to
            // r + 1; sumOut holds their plain total.
            load (ring[(size_t) i], pixel (0));
            for (size_t c = 0; c < Channels; ++c)
            {
                sum[c] += ring[(size_t) i][c] * (std::uint32_t) (i + 1);
                sumOut[c] += ring[(size_t) i][c];
            }
        }

        for (int i = 1; i <= radius; ++i)
        {
            auto& entry = ring[(size_t) (i + radius)];
            load (entry, pixel (i));
            for (size_t c = 0; c < Channels; ++c)
            {
                // Pixels 1..r get weights r down to 1; sumIn holds their plain total.
                sum[c] += entry[c] * (std::uint32_t) (radius + 1 - i);
                sumIn[c] += entry[c];
            }
        }

        // The index in ring of the centre pixel; slot r holds pixel 0 at the start.
        int ringPosition = radius;

        for (int x = 0; x < count; ++x)
        {
            auto* out = first + (ptrdiff_t) x * step;
            for (size_t c = 0; c < Channels; ++c)
                out[c] = (std::uint8_t) (((std::uint64_t) sum[c] * multiplier) >> shift);

            for (size_t c = 0; c < Channels; ++c)
                sum[c] -= sumOut[c];

            // This slot holds pixel x - r, which leaves the window; its slot is reused for the
            // pixel entering at x + r + 1.
            auto& leaving = ring[(size_t) ((ringPosition + ringSize - radius) % ringSize)];
            for (size_t c = 0; c < Channels; ++c)
                sumOut[c] -= leaving[c];

            load (leaving, pixel (x + radius + 1));
            for (size_t c = 0; c < Channels; ++c)
            {
                sumIn[c] += leaving[c];
                // Adding the updated sumIn raises each right-side pixel by one weight, and the new
                // pixel enters at weight 1.
                sum[c] += sumIn[c];
            }

            ringPosition = (ringPosition + 1) % ringSize;
            const auto& centre = ring[(size_t) ringPosition];
            for (size_t c = 0; c < Channels; ++c)
            {
                // The new centre moves from the rising side to the falling side of the sums.
                sumOut[c] += centre[c];
                sumIn[c] -= centre[c];
            }
        }
    }

private:
    // At most 255 x (254 + 1)^2, well inside 32 bits; the product with the
    // multiplier is taken in 64 bits.
    using Sums = std::array<std::uint32_t, Channels>;
    using Entry = std::array<std::uint32_t, Channels>;

    static void load (Entry& entry, const std::uint8_t* source)
    {
        for (size_t c = 0; c < Channels; ++c)
            entry[c] = source[c];
    }

    const int radius;
    std::vector<Entry> ring;
    const std::uint32_t multiplier, shift;
};

template <size_t Channels>
void stackBlur (juce::Image& image, int radius)
{
    // Radii outside the table's range leave the image unchanged.
    if (! image.isValid() || radius < minimumStackBlurRadius || radius > maximumStackBlurRadius)
        return;

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    // Pixels narrower than the channels being blurred would make the loads run into the next
    // pixel.
    if (pixels.pixelStride < (int) Channels)
        return;

    // One instance serves every row and column: run reloads the whole ring and restarts its sums
    // on each call.
    LineBlur<Channels> blur (radius);

    for (int y = 0; y < pixels.height; ++y)
        blur.run (pixels.getLinePointer (y), pixels.width, pixels.pixelStride);

    for (int x = 0; x < pixels.width; ++x)
        blur.run (pixels.getPixelPointer (x, 0), pixels.height, pixels.lineStride);
}
} // namespace

void stackBlurARGB (juce::Image& image, int radius) { stackBlur<4> (image, radius); }
void stackBlurRGB (juce::Image& image, int radius) { stackBlur<3> (image, radius); }
void stackBlurSingleChannel (juce::Image& image, int radius) { stackBlur<1> (image, radius); }
} // namespace BrenUI
