// The save controller: packs the player's state into the save record and unpacks it again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/routine.h"
#include "platform/ui.h"
#include "state/SaveData.h"

class SaveLoad : public platform::Component {
    KNIFECASE_COMPONENT(SaveLoad)
public:
    static platform::Ref<SaveLoad> saveload;

    void Awake() override;

    // Builds the record, stores it under "SaveData" and starts its upload.
    void Saving();
    // Unpacks the record under "SaveData" into the settings store and rebuilds the inventory.
    void Loading();
    // Removes the old local inventory file and resets the rank (registered as "delete").
    void Delete();

    // ---- Cross-promotion banner (online/CrossPromotion.cpp) ----
    platform::Ref<platform::GameObject> rekl;    // the banner
    platform::Ref<platform::GameObject> playnow; // its play button
    platform::Ref<platform::Image> reklimage;    // its picture
    // After a kept or sold knife: shows the banner of a promotion not shown yet to players with 50 cases.
    platform::Routine Reklgamecheck();
    platform::Routine Reklurl();
    platform::Routine Reklcor(std::int32_t reklbool);
    void DownloadGameRekl();
    void CloseRekl();

private:
    static void DescribeCrossPromotion(platform::ClassBuilder<SaveLoad>& c);
    void HideRekl();

    // Steps of Saving up to the text: the record from the current state, with "WeapCount" counted
    // and the profile refreshed on the way.
    SaveData Pack();
    void LoadNewPlayer();
    void Unpack(const SaveData& record, bool hasName2);
};

namespace state {

// A save record from its JSON text, and whether that text carries the "name2" field; an error text
// when the text is no such record.
struct ParsedRecord {
    SaveData record;
    bool hasName2 = false;
    std::string error;
};
ParsedRecord ParseRecord(std::string_view text);

// Where the app keeps its private files ($XDG_DATA_HOME/knifecase, else ~/.local/share/knifecase).
std::string PrivateDataFolder();

} // namespace state
