// PlainTextBox - the connection centre's message boxes: the shared plain-text boxes, since their
// texts carry device IDs, names and error texts that other machines supply.
#pragma once

#include "components/ui_components.h"

using PlainTextBox = ui_components::PlainTextBox;
