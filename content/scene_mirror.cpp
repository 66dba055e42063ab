// Which panels follow the reading direction.
#include "content/scene_mirror.h"

#include "content/scene_core.h"

namespace content {

namespace {

// Everything inside the panel; the panel itself keeps its place beside the tab column.
void MarkInside(GameObject& panel) {
    for (const auto& child : panel.children()) {
        child->mirrored = true;
        MarkInside(*child);
    }
}

} // namespace

void MirrorForRightToLeft(Builder& b) {
    for (const char* panel :
         {"MainMenu/TopBar", "MainMenu/Screen/profilepanel", "MainMenu/Screen/settingspan",
          "MainMenu/medalpan", "MainMenu/rankspan", "MainMenu/dailypan"})
        MarkInside(Made(b, panel));
}

} // namespace content
