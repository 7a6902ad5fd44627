#pragma once

// The sidechain high-pass control works in hertz; "HPF_SC" stores a step: 0 is
// off, step n stands for n + 9 Hz (1..241 for 10..250 Hz). These translate
// between the two, whole steps rounded with ties to the even neighbour.

namespace kestrel::editor
{
/** The frequency that a raw "HPF_SC" value stands for; 0 for off. */
float highPassHzForStep (float rawStep);

/** The step for a frequency: 0 (off) below 10 Hz, else 1..241. */
float highPassStepForHz (float hz);
} // namespace kestrel::editor
