// Which panels follow the reading direction.
#include "content/scene_mirror.h"

#include <string_view>

#include "content/scene_core.h"

namespace content {

namespace {

// Everything inside the panel but the moving part named; the panel itself keeps its place beside the
// tab column.
void MarkInside(GameObject& panel, std::string_view moving = {}) {
    for (const auto& child : panel.children()) {
        if (child->name == moving) continue;
        child->mirrored = true;
        MarkInside(*child);
    }
}

} // namespace

void MirrorForRightToLeft(Builder& b) {
    for (const char* panel :
         {"MainMenu/TopBar", "MainMenu/Screen/profilepanel", "MainMenu/Screen/settingspan",
          "MainMenu/medalpan", "MainMenu/rankspan", "MainMenu/dailypan", "MainMenu/backuppan",
          "MainMenu/Screen/inventorypan/Filters1", "MainMenu/Screen/inventorypan/Tools1",
          "MainMenu/Screen/Shop/Filters2"})
        MarkInside(Made(b, panel));
    // The colour roulette's wheel turns by its angle; only the columns beside it mirror.
    MarkInside(Made(b, "MainMenu/Screen/tradepan"), "roulette");
}

} // namespace content
