// The game's scene: every area adds its objects and controllers here, in start-up order.
#include "content/game.h"

#include "content/builder.h"
#include "content/scene_backup.h"
#include "content/scene_contract.h"
#include "content/scene_core.h"
#include "content/scene_fortune.h"
#include "content/scene_history.h"
#include "content/scene_menu.h"
#include "content/scene_mirror.h"
#include "content/scene_online.h"
#include "content/scene_ranks.h"
#include "content/scene_roulette.h"
#include "content/scene_signin.h"
#include "platform/engine.h"
#include "state/Catalogue.h"

namespace content {

// Runs one Builder through a fixed sequence of area builders, handing the loaded content to those
// that need it. Later steps look up objects made by earlier ones, as the backup screen does under
// MainMenu, so the order matters. A BuildError ends the sequence and its text becomes the result,
// while an empty text means success.
std::string BuildGame(platform::Engine& engine) {
    Builder builder(engine);
    try {
        engine.scene.Root().name = "Canvas";
        const Content core = LoadCoreContent(builder);
        engine.scene.Root().AddComponent<Catalogue>()->knifelist = core.knifelist;
        BuildMainMenu(builder, core);
        BuildKnifeShop(builder);
        BuildCaseScreens(builder, core);
        BuildInventoryViews(builder);
        BuildContractScreen(builder);
        BuildRoulette(builder);
        BuildFortune(builder, core);
        BuildSignIn(builder);
        BuildRankList(builder);
        BuildOnline(builder);
        BuildBackup(builder);
        BuildHistory(builder, core);
        MirrorForRightToLeft(builder);
        RaiseConnectionPanel(builder);
    } catch (const BuildError& e) {
        // Objects added before the throw stay in the engine, so the scene is only partly built
        // here.
        return e.what();
    }
    return {};
}

} // namespace content
