#pragma once

#include <QApplication>

#include <memory>

#include "app/bridge/ModelChangeBridge.h"
#include "tests/app/modelkit/ModelTestBench.h"

namespace corvanta {

// A started model with its change bridge, as the window holds them, for a view to be shown over.
struct ModelScene {
    ModelTestBench bench;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ModelChangeBridge> bridge;

    ModelScene() {
        model = bench.makeModel();
        bench.executor->runUntilIdle();
        bridge = std::make_unique<ModelChangeBridge>(*model);
    }

    // Sizes and shows the view, with the events its showing posts handled.
    template <typename View>
    static std::unique_ptr<View> shown(std::unique_ptr<View> view, int width, int height) {
        view->resize(width, height);
        view->show();
        QApplication::processEvents();
        return view;
    }
};

}  // namespace corvanta
