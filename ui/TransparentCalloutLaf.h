#pragma once

// The look-and-feel of the preset menu's and the A/B state menu's call-out
// boxes: no background and no border, since their contents draw their own
// panel. One instance serves the whole process; it is made on first use (a
// global made at load time would be built before JUCE's own static colours)
// and lives until the module unloads.
//
// Message thread only.

#include "ui/BrenGlobalLNF.h"

namespace BrenDialog
{
class TransparentCalloutLaf : public BrenGlobalLNF
{
public:
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override {}
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override { return 0; }
};

TransparentCalloutLaf& transparentCalloutLaf();
} // namespace BrenDialog
