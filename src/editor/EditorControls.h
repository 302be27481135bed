#pragma once

#include "ControlRow.h"

namespace quorva
{
/** The editor's field controls, one row each, in the order they are made. */
ControlTable editorControls();
} // namespace quorva
