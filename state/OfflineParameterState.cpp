#include "state/OfflineParameterState.h"

#include "engine/ParameterIds.h"
#include "engine/ParameterLayout.h"

OfflineParameterState::OfflineParameterState()
    : parameters (*this, nullptr, kestrel::ids::parameterTreeType, createParameterLayout())
{
}
