/*
    The look content builder behind LookModel::buildContent: renders a look's
    palettes, tweaks and effect scripts into a scratch layer of the given engine
    (one that never reaches its outputs) and returns what the layer captured.
    The look model passes the process-wide engine; tests pass a manual-frame one.
    Message thread or the export worker; waits for the Python engine, so the
    caller must hold no engine lock.
*/
#pragma once

#include "engine/LookContent.h"

#include <vector>

class DmxEngine;
class LookModel;

LookContent buildLookContent (LookModel& look, DmxEngine& engine);
// Renders several looks with their scripts in one turn of the scripting
// thread; the contents come back in the looks' order.
std::vector<LookContent> buildLookContents (std::vector<LookModel>& looks, DmxEngine& engine);
