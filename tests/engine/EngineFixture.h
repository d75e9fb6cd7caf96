// A manual-frame engine with a loaded patch, and layers that play at once.
#pragma once

#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/PatchLoadedFlag.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class EngineFixture : public ::testing::Test
{
protected:
    EngineFixture()
    {
        DmxEngine::setFrameRate (24.0);
        DmxEngine::setGrandMaster (255);
        engine.setSpeed (10000);
        setPatchLoaded (true);
    }

    ~EngineFixture() override
    {
        for (auto& layer : layers)
            engine.removeLayer (layer.get());
        setPatchLoaded (false);
        // The speed master is process-wide: tests after this one play at normal speed.
        engine.setSpeed (10000);
    }

    // A playing layer at the top of the list.
    DmxEngineLayer& addLayer()
    {
        layers.push_back (std::make_unique<DmxEngineLayer> (&engine));
        auto& layer = *layers.back();
        layer.setStopped (false);
        engine.addLayer (&layer);
        return layer;
    }

    int out (int channel) const { return engine.getOutput()[channel]; }

    // Leaves the channels held at the levels, as a released look does: a layer writes them and goes.
    void holdLevels (std::initializer_list<std::pair<int, int>> levels)
    {
        auto& plain = addLayer();
        for (auto [channel, level] : levels)
            plain.setChannelValue (channel, level);
        engine.mergeLayers();
        engine.removeLayer (&plain);
        engine.mergeLayers();
    }

    DmxEngine engine { DmxEngine::StartMode::manualFrames };
    std::vector<std::unique_ptr<DmxEngineLayer>> layers;
};
