#include "editor/KestrelAudioProcessorEditor.h"

using Layer = KestrelAudioProcessorEditor::ModBackgroundLayer;

Layer::~ModBackgroundLayer()
{
    stopTimer();
}

void Layer::setImage (juce::Image newImage)
{
    image = std::move (newImage);
    repaint();
}

void Layer::setOpacity (float newOpacity)
{
    stopTimer();
    opacity = juce::jlimit (0.0f, 1.0f, newOpacity);
    repaint();
}

void Layer::animateTo (bool visible)
{
    const auto target = visible ? 1.0f : 0.0f;

    // Already there, perhaps in the first moment of a fade the other way (the
    // character switched and switched back within a tick or two): that fade
    // must not carry on and leave the other artwork under these controls.
    if (juce::approximatelyEqual (opacity, target))
    {
        if (isTimerRunning())
            setOpacity (target);

        return;
    }

    opacityFrom = opacity;
    opacityTo = target;
    animationStart = clock();
    startTimer (16);
}

void Layer::timerCallback()
{
    const auto t = juce::jlimit (0.0f, 1.0f, (float) (clock() - animationStart) / (float) fadeMs);
    const auto s = (3.0f - 2.0f * t) * t * t;
    opacity = opacityFrom + (opacityTo - opacityFrom) * s;

    if (s >= 1.0f)
        stopTimer();

    repaint();
}

void Layer::paint (juce::Graphics& g)
{
    if (! image.isValid() || opacity <= 0.001f)
        return;

    // The artwork is stored at twice the editor's base size.
    g.setOpacity (opacity);
    g.drawImageTransformed (image, juce::AffineTransform::scale (0.5f));
}
