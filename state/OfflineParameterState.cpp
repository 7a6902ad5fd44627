/*
 * Attaches its parameter state to itself, without undo manager, using the shared layout.
 */
#include "state/OfflineParameterState.h"

#include "engine/ParameterTable.h"
#include "state/ParameterLayout.h"

OfflineParameterState::OfflineParameterState()
    : parameters (*this, nullptr, kestrel::ids::parameterTreeType, createParameterLayout())
{
}
